// Reading how a sheet looks without changing it: hidden columns and the style record of a cell.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/workbook/workbook.h"

using namespace tavo::workbook;

namespace {

// One sheet: B:C of width 0, D shown, E hidden, F and G:I with a format of their own; A1 and B1 share a
// format, C1 has another; row 2 has a row format; D3 wraps its text.
QString writeSheet(const QString& path) {
  lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  lxw_format* boxed = workbook_add_format(wb);
  format_set_border(boxed, LXW_BORDER_THIN);
  lxw_format* amount = workbook_add_format(wb);
  format_set_num_format(amount, "#,##0");
  lxw_format* centred = workbook_add_format(wb);
  format_set_align(centred, LXW_ALIGN_CENTER);
  lxw_row_col_options hidden = {1, 0, 0};
  worksheet_set_column(ws, 1, 2, 0, nullptr);
  worksheet_set_column(ws, 3, 3, 12, nullptr);
  worksheet_set_column_opt(ws, 4, 4, 9, nullptr, &hidden);
  worksheet_set_column(ws, 5, 5, 9, amount);
  worksheet_set_column(ws, 6, 8, 15, amount);
  lxw_format* wrapped = workbook_add_format(wb);
  format_set_text_wrap(wrapped);
  worksheet_write_string(ws, 2, 3, "long", wrapped);
  worksheet_write_number(ws, 0, 0, 1, bold);
  worksheet_write_blank(ws, 0, 1, bold);
  worksheet_write_blank(ws, 0, 2, boxed);
  worksheet_set_row(ws, 1, 20, centred);
  workbook_close(wb);
  return path;
}

class FormatReadTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  QString path_ = writeSheet(dir_.filePath("cols.xlsx"));
};

TEST_F(FormatReadTest, HiddenColumnsAreThoseMarkedHiddenOrOfWidthZero) {
  Workbook wb = Workbook::open(path_);
  Worksheet& ws = wb.worksheet(1);
  const bool expected[] = {false, true, true, false, true, false, false};  // A to G
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(ws.columnHidden(c), expected[c - 1]) << "column " << c;
  EXPECT_THROW(ws.columnHidden(0), WorkbookError);
  EXPECT_THROW(ws.columnHidden(16385), WorkbookError);

  // Writing cells and inserting rows leave the columns as they were, also in the saved file.
  ws.cell(1, 5).setValue(QStringLiteral("x"));
  ws.insertRows(1, 2);
  wb.saveAs(dir_.filePath("out.xlsx"));
  Workbook back = Workbook::open(dir_.filePath("out.xlsx"));
  for (int c = 1; c <= 7; ++c)
    EXPECT_EQ(back.worksheet(1).columnHidden(c), expected[c - 1]) << "column " << c;
}

TEST_F(FormatReadTest, StyleIndexTellsWhichCellsShareAFormat) {
  Workbook wb = Workbook::open(path_);
  Worksheet& ws = wb.worksheet(1);
  const int bold = ws.cell(1, 1).styleIndex();
  EXPECT_NE(bold, 0);
  EXPECT_EQ(ws.cell(1, 2).styleIndex(), bold);
  EXPECT_NE(ws.cell(1, 3).styleIndex(), bold);
  EXPECT_EQ(ws.range("B1:C1").styleIndex(), bold) << "a range answers for its top-left cell";
  // A cell that holds nothing yet reports the format its row or column gives it.
  EXPECT_EQ(ws.cell(5, 6).numberFormat(), QStringLiteral("#,##0"));
  EXPECT_NE(ws.cell(5, 6).styleIndex(), 0);
  EXPECT_EQ(ws.cell(2, 4).horizontalAlignment(), HAlign::Center);
  EXPECT_NE(ws.cell(2, 4).styleIndex(), 0);
  EXPECT_EQ(ws.cell(3, 1).styleIndex(), 0);
  // A format changed on one cell no longer is the one its neighbour shares.
  ws.cell(1, 2).setHorizontalAlignment(HAlign::Right);
  EXPECT_NE(ws.cell(1, 2).styleIndex(), bold);
  EXPECT_EQ(ws.cell(1, 1).styleIndex(), bold);
}

// A width is given to one column: a range of columns is split around it, every part keeping its format,
// and a column without an entry gets one; the file keeps them.
TEST_F(FormatReadTest, AColumnTakesAWidthOfItsOwnAndKeepsItsFormat) {
  Workbook wb = Workbook::open(path_);
  Worksheet& ws = wb.worksheet(1);
  EXPECT_DOUBLE_EQ(ws.columnWidth(4), 12.7109375) << "as stored, padding included";
  EXPECT_DOUBLE_EQ(ws.columnWidth(8), 15.7109375);
  EXPECT_DOUBLE_EQ(ws.columnWidth(20), 9.140625) << "the default of a sheet without its own";
  ws.setColumnWidth(8, 30);  // the middle of G:I
  ws.setColumnWidth(3, 20);  // the end of B:C
  ws.setColumnWidth(12, 4);  // no entry
  EXPECT_THROW(ws.setColumnWidth(0, 10), WorkbookError);
  EXPECT_THROW(ws.setColumnWidth(1, 256), WorkbookError);
  wb.saveAs(dir_.filePath("widths.xlsx"));
  Workbook back = Workbook::open(dir_.filePath("widths.xlsx"));
  Worksheet& b = back.worksheet(1);
  const double expected[] = {9.140625,   0,  20,         12.7109375, 9.7109375, 9.7109375,
                             15.7109375, 30, 15.7109375, 9.140625,   9.140625,  4};
  for (int c = 1; c <= 12; ++c) EXPECT_DOUBLE_EQ(b.columnWidth(c), expected[c - 1]) << "column " << c;
  EXPECT_TRUE(b.columnHidden(2));
  EXPECT_FALSE(b.columnHidden(3));
  EXPECT_TRUE(b.columnHidden(5)) << "a hidden column stays hidden";
  for (int c = 7; c <= 9; ++c) EXPECT_EQ(b.cell(4, c).numberFormat(), QStringLiteral("#,##0")) << c;
  EXPECT_EQ(b.cell(4, 12).numberFormat(), QStringLiteral("General"));
}

TEST_F(FormatReadTest, WrapTextIsReadFromTheCellsFormat) {
  Workbook wb = Workbook::open(path_);
  EXPECT_TRUE(wb.worksheet(1).cell(3, 4).wrapText());
  EXPECT_FALSE(wb.worksheet(1).cell(3, 5).wrapText());
  EXPECT_FALSE(wb.worksheet(1).cell(1, 1).wrapText());
}

// The room across a page is the paper's width in its orientation less the side margins; a paper size
// the layer does not know counts as A4.
TEST(PageSetupRead, PrintableWidthFollowsPaperOrientationAndMargins) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pages.xlsx");
  lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
  struct Case {
    int paper;  // 0: none set
    bool landscape;
    double margin;  // inches each side; 0: none set
    double expected;
  };
  const Case cases[] = {
      {9, false, 0.25, 595.28 - 36}, {9, true, 0.5, 841.89 - 72},   {0, false, 0, 612 - 100.8},
      {8, true, 1, 1190.55 - 144},   {99, false, 0.5, 595.28 - 72},
  };
  for (const Case& c : cases) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    if (c.paper) worksheet_set_paper(ws, c.paper);
    if (c.landscape) worksheet_set_landscape(ws);
    if (c.margin > 0) worksheet_set_margins(ws, c.margin, c.margin, 0.5, 0.5);
  }
  workbook_close(wb);
  Workbook book = Workbook::open(path);
  for (int i = 0; i < int(std::size(cases)); ++i)
    EXPECT_NEAR(book.worksheet(i + 1).pageSetup().printableWidth(), cases[i].expected, 0.01)
        << "sheet " << i + 1;
}

}  // namespace

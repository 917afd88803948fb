// Reading how a sheet looks without changing it: hidden columns and the style record of a cell.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/workbook/workbook.h"

using namespace tavo::workbook;

namespace {

// One sheet: B:C of width 0, D shown, E hidden, F with a format of its own; A1 and B1 share a format,
// C1 has another; row 2 has a row format.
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

}  // namespace

// Templates are files the user can edit or replace: a damaged one is refused as "not a workbook",
// quickly and without reserving memory for what its directory or its positions claim.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "package.h"
#include "platform/workbook/workbook.h"
#include "test_support.h"

using namespace tavo::workbook;

namespace {

const QString kTemplate = tavo::test::dataBuildPath(u"/test/測試範本.xlsx");

// An empty path means the text to replace was not in the part, and a failure naming both is
// recorded.
QString withPartEdited(const QString& to, const std::string& part, const QByteArray& text,
                       const QByteArray& into) {
  const QString path = tavo::test::withPartEdited(kTemplate, to, part, text, into);
  EXPECT_FALSE(path.isEmpty()) << part << " has no " << text.toStdString();
  return path;
}

// Copies the template with the given size claimed for the part; an empty path records a failure.
QString withClaimedSize(const QString& to, const QByteArray& part, quint32 size) {
  const QString path = tavo::test::withClaimedSize(kTemplate, to, part, size);
  EXPECT_FALSE(path.isEmpty()) << part.toStdString();
  return path;
}

TEST(DamagedTemplate, IsRefusedAsNotAWorkbookWithinBoundedMemory) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string sheet = "xl/worksheets/sheet1.xml";
  const struct {
    const char* name;
    QString path;
  } cases[] = {
      {"sheet claims 4 GB",
       withClaimedSize(dir.filePath("big-sheet.xlsx"), "xl/worksheets/sheet1.xml", 0xF0000000u)},
      {"workbook claims 4 GB",
       withClaimedSize(dir.filePath("big-book.xlsx"), "xl/workbook.xml", 0xF0000000u)},
      {"long column",
       withPartEdited(dir.filePath("column.xlsx"), sheet, "<c r=\"B1\" ", "<c r=\"AAAAAAAAA1\" ")},
      {"huge row",
       withPartEdited(dir.filePath("row.xlsx"), sheet, "<row r=\"39\" ", "<row r=\"3000000000\" ")},
      {"negative row", withPartEdited(dir.filePath("minus.xlsx"), sheet, "<row r=\"39\" ", "<row r=\"-2\" ")},
      {"row past the sheet",
       withPartEdited(dir.filePath("past.xlsx"), sheet, "<row r=\"39\" ", "<row r=\"1048577\" ")},
      {"huge page break",
       withPartEdited(dir.filePath("break.xlsx"), sheet, "<brk id=\"39\" ", "<brk id=\"4294967295\" ")},
      {"huge column range",
       withPartEdited(dir.filePath("cols.xlsx"), sheet, "max=\"7\"", "max=\"2147483648\"")},
  };
  // Peak memory is taken before all cases. Any claim honoured by reserving memory would break the
  // 100 MiB bound checked after the loop.
  const long before = tavo::test::peakMemoryKb();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening, reading, inserting or saving may be the step that refuses. Whichever it is, the
    // error must be NotWorkbook, and its message must start with that text and name the file.
    try {
      Workbook wb = Workbook::open(c.path);
      Worksheet& ws = wb.worksheet(1);
      ws.cell(2, 1).value();
      ws.insertRows(3, 2);
      wb.saveAs(dir.filePath("out.xlsx"));
      ADD_FAILURE() << "accepted and saved";
    } catch (const WorkbookError& e) {
      EXPECT_EQ(e.kind(), WorkbookError::Kind::NotWorkbook) << e.message().toStdString();
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("不是活頁簿檔案"))) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
    }
  }
  EXPECT_LT(tavo::test::peakMemoryKb() - before, 100 * 1024) << "kilobytes more at the peak";
  // No case got as far as writing the output.
  EXPECT_FALSE(QFile::exists(dir.filePath("out.xlsx")));

  // A refused sheet stays refused at its next use: it is never used half read.
  Workbook refused = Workbook::open(dir.filePath("row.xlsx"));
  // Opening this file succeeds because it sits outside any try; the refusal comes at use, and the
  // second attempt shows it holds after the first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      refused.worksheet(1).cell(40, 1).setValue(1);
      ADD_FAILURE() << "attempt " << attempt << " wrote into the refused sheet";
    } catch (const WorkbookError& e) {
      EXPECT_EQ(e.kind(), WorkbookError::Kind::NotWorkbook);
    }
  }

  // The edges themselves are positions a template may use.
  const QString edge = withPartEdited(dir.filePath("edge.xlsx"), sheet, "<c r=\"G1\" s=\"2\"/></row>",
                                      "<c r=\"G1\" s=\"2\"/><c r=\"XFD1\"><v>5</v></c></row>");
  // Both edges in one file: XFD1 from the edited copy, plus a last row appended to its sheet data.
  const QString lastRow = dir.filePath("last-row.xlsx");
  {
    tavo::test::PartList parts = tavo::test::readParts(edge);
    for (auto& [name, bytes] : parts)
      if (name == sheet)
        bytes.replace("</sheetData>", "<row r=\"1048576\"><c r=\"A1048576\"><v>7</v></c></row></sheetData>");
    ASSERT_TRUE(tavo::test::writeParts(lastRow, parts));
  }
  Workbook wb = Workbook::open(lastRow);
  // Column 16384 is XFD; row comes first, then column.
  EXPECT_EQ(wb.worksheet(1).cell(1, 16384).value(), QVariant(5.0));
  EXPECT_EQ(wb.worksheet(1).cell(1048576, 1).value(), QVariant(7.0));
  // Rows from 3 down would move, and row 1048576 has nowhere to go.
  EXPECT_THROW(wb.worksheet(1).insertRows(3, 1), WorkbookError) << "the last row cannot move down";
}

}  // namespace

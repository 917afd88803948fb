/*
 * Tests of the workbook layer against the template that the build writes. Each test opens that
 * template, edits it through Worksheet, Range and cell calls, and checks the result in two ways:
 * by reopening the file that saveAs wrote, or by reading raw package parts with readPackage and
 * searching their XML bytes. The fixture gives each test its own temporary folder. Two helpers
 * read saved XML: element cuts one element out by string search, and rowLayout turns sheet rows
 * into short text lines. Bad input is expected to throw WorkbookError, and each case checks its
 * kind. One test converts a result to PDF only when soffice is installed.
 */
#include "platform/workbook/workbook.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>

#include "package.h"
#include "test_support.h"

using namespace tavo::workbook;
using tavo::test::readPackage;

namespace {

// The test template written by the build (data/templates): sheet 封面 with header rows 1-7 (merged title
// A1:G1, placeholders, a picture), output rows 8-37 (height 18, F8 = D8*E8, F9 = D9*E9), footer rows 38-39
// (height 20, F38 = SUM(F8:F37), merged A39:G39), print area A1:G39, print titles $1:$7 and $A:$G, page
// breaks before row 40 and column H, zoom 90; sheet 明細 with B3 = 封面!F38.
QString templatePath() { return tavo::test::dataBuildPath(u"/test/測試範本.xlsx"); }

// Returns the first element whose tag starts with name, from its "<" to the end of its closing
// tag. When no closing tag follows, it ends at the first "/>" after the start, which covers
// self-closing elements such as a drawing reference. It returns an empty array when the tag is
// absent.
QByteArray element(const QByteArray& xml, const char* name) {
  // A plain prefix search, so the match is the first tag whose name begins with these characters.
  const qsizetype from = xml.indexOf(QByteArray("<") + name);
  if (from < 0) return {};
  const QByteArray close = QByteArray("</") + name + ">";
  qsizetype to = xml.indexOf(close, from);
  // With a closing tag, the end moves past that tag's length; without one, it moves past the two
  // characters of "/>".
  to = to < 0 ? xml.indexOf("/>", from) + 2 : to + close.size();
  return xml.mid(from, to - from);
}

// Fixture: SetUp stops the test early if the template was not built or the temporary folder could
// not be made, so later failures are never caused by a missing file.
class WorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo::exists(templatePath())) << "the build writes the test template";
    ASSERT_TRUE(dir_.isValid());
  }
  QString temp(const QString& name) const { return dir_.filePath(name); }
  // Saves into the temporary folder and opens that same file, so the checks read what the file
  // holds rather than the edited copy in memory. The default name "out.xlsx" is the one later
  // tests pass to readPackage.
  Workbook saveAndReopen(Workbook& wb, const QString& name = QStringLiteral("out.xlsx")) {
    wb.saveAs(temp(name));
    return Workbook::open(temp(name));
  }
  QTemporaryDir dir_;
};

// ---- opening

TEST_F(WorkbookTest, OpenReportsMissingNonZipAndNonWorkbookFiles) {
  // A text file with a workbook's extension, expected to fail as NotZip rather than Missing.
  const QString text = tavo::test::writeFile(temp("plain.xlsx"), "not a zip at all");
  QString zipWithoutWorkbook = temp("other.xlsx");
  {
    // Builds a valid zip that holds only hello.txt, so opening it reaches the zip but finds no
    // workbook inside.
    int error = 0;
    zip_t* za =
        zip_open(QFile::encodeName(zipWithoutWorkbook).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // Static, and passed with freep 0, so libzip does not free it and the five bytes still exist
    // when zip_close writes the archive.
    static const char hello[] = "hello";
    zip_file_add(za, "hello.txt", zip_source_buffer(za, hello, 5, 0), 0);
    zip_close(za);
  }
  // A path that does not exist and a folder both count as Missing; each message must also name the
  // path it was given.
  const struct {
    QString path;
    WorkbookError::Kind kind;
  } cases[] = {
      {temp("nothing-here.xlsx"), WorkbookError::Kind::Missing},
      {dir_.path(), WorkbookError::Kind::Missing},
      {text, WorkbookError::Kind::NotZip},
      {zipWithoutWorkbook, WorkbookError::Kind::NotWorkbook},
  };
  // Each case must throw: reaching ADD_FAILURE means open accepted the file.
  for (const auto& c : cases) {
    try {
      Workbook::open(c.path);
      ADD_FAILURE() << "opened " << c.path.toStdString();
    } catch (const WorkbookError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.path.toStdString();
      EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
    }
  }
}

// Reads the template unchanged and checks values, formats, merges, heights, breaks and print
// settings exactly as the build wrote them.
TEST_F(WorkbookTest, ReadsTheTemplateAsItIs) {
  Workbook wb = Workbook::open(templatePath());
  ASSERT_EQ(wb.worksheetCount(), 2);
  Worksheet& cover = wb.worksheet(1);
  EXPECT_EQ(cover.name(), QStringLiteral("封面"));
  // Looking a sheet up by name returns the very object that its index gives, not a copy, so the
  // addresses compare equal.
  EXPECT_EQ(&wb.worksheet(QStringLiteral("明細")), &wb.worksheet(2));
  EXPECT_EQ(cover.cell(2, 1).text(), QStringLiteral("客戶：#客戶名稱#"));
  EXPECT_EQ(cover.cell(8, 6).formula(), QStringLiteral("D8*E8"));
  // A formula cell reads back its stored result, here 0.0, as its value.
  EXPECT_EQ(cover.cell(8, 6).value(), QVariant(0.0));
  // A cell with nothing in it has an invalid value and empty text, not zero.
  EXPECT_FALSE(cover.cell(20, 3).value().isValid());
  EXPECT_EQ(cover.cell(20, 3).text(), QString());
  EXPECT_EQ(cover.range("E8").numberFormat(), QStringLiteral("#,##0;[Red]-#,##0"));
  EXPECT_TRUE(cover.cell(7, 1).font().bold());
  EXPECT_EQ(cover.cell(1, 1).font().size(), 16);
  EXPECT_EQ(cover.cell(8, 1).horizontalAlignment(), HAlign::Center);  // from column A's format
  EXPECT_EQ(cover.cell(7, 3).border(Side::Bottom), BorderWeight::Thin);
  EXPECT_EQ(cover.mergedRanges(), (QStringList{"A1:G1", "A39:G39"}));
  // Any cell inside a merged area reports it as merged, and mergeArea returns the whole A1:G1.
  EXPECT_TRUE(cover.range("C1").isMerged());
  EXPECT_EQ(cover.range("C1").mergeArea().address(), QStringLiteral("A1:G1"));
  EXPECT_EQ(cover.rowHeight(8), 18);
  // Row 100 has no height of its own, so the sheet's default of 15 comes back.
  EXPECT_EQ(cover.rowHeight(100), 15);
  EXPECT_EQ(cover.hPageBreaks().positions(), QList<int>{40});
  // The vertical break before column H is given by its column number, 8.
  EXPECT_EQ(cover.vPageBreaks().positions(), QList<int>{8});
  EXPECT_EQ(cover.pageSetup().zoom(), 90);
  EXPECT_EQ(cover.pageSetup().printTitleRows(), QStringLiteral("$1:$7"));
  EXPECT_EQ(cover.pageSetup().printTitleColumns(), QStringLiteral("$A:$G"));
  EXPECT_EQ(cover.pageSetup().printArea(), QStringLiteral("$A$1:$G$39"));
  // A sheet without a print area reads it as an empty string.
  EXPECT_EQ(wb.worksheet(2).pageSetup().printArea(), QString());
}

// A package as other writers make it: no styles part, rows and cells without positions, a shared
// formula and a calculation chain.
TEST_F(WorkbookTest, HandlesASparsePackageFromAnotherWriter) {
  // Builds a package by hand with libzip. std::map orders the part names, so the archive holds
  // them in sorted order.
  const QString path = temp("sparse.xlsx");
  const std::map<std::string, std::string> parts = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
       R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
       R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)"
       R"(</Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/xl/workbook.xml"/>)"
       R"(</Relationships>)"},
      {"xl/workbook.xml",
       R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
       R"(<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/>)"
       R"(</Relationships>)"},
      {"xl/worksheets/sheet1.xml",
       R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
       R"(<row><c><v>1</v></c><c t="inlineStr"><is><t>x</t></is></c></row>)"
       R"(<row r="3"><c r="A3"><f t="shared" ref="A3:A4" si="0">B3*2</f><v>0</v></c></row>)"
       R"(<row r="4"><c r="A4"><f t="shared" si="0"/><v>0</v></c></row>)"
       R"(</sheetData></worksheet>)"},
      {"xl/calcChain.xml",
       R"(<?xml version="1.0"?><calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
       R"(<c r="A3" i="1"/><c r="A4"/></calcChain>)"},
  };
  {
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(za);
    for (const auto& [name, xml] : parts)
      zip_file_add(za, name.c_str(), zip_source_buffer(za, xml.data(), xml.size(), 0), 0);
    // A failed zip_close would leave no usable file, so the test stops here.
    ASSERT_EQ(zip_close(za), 0);
  }
  Workbook wb = Workbook::open(path);
  Worksheet& ws = wb.worksheet(1);
  // Neither the row nor its cells carry positions, so they take row 1 and columns 1 and 2 in the
  // order they appear.
  EXPECT_EQ(ws.cell(1, 1).value(), QVariant(1.0));
  EXPECT_EQ(ws.cell(1, 2).text(), QStringLiteral("x"));
  // A4 only points to shared formula 0, whose master in A3 is B3*2; moved down one row it reads
  // B4*2.
  EXPECT_EQ(ws.cell(4, 1).formula(), QStringLiteral("B4*2"));
  ws.cell(1, 1).setHorizontalAlignment(HAlign::Right);
  ws.cell(3, 2).setValue(5);
  ws.cell(6, 1).setValue(QStringLiteral("新增"));
  // Called with no count; the shared cell moves from A4 to A5, as the check below it shows.
  ws.insertRows(2);
  EXPECT_EQ(ws.cell(5, 1).formula(), QStringLiteral("B5*2"));

  // After the save, B3's value is now in B4 and A6's text in A7, because the insert moved both
  // down one row.
  Workbook back = saveAndReopen(wb);
  EXPECT_EQ(back.worksheet(1).cell(1, 1).horizontalAlignment(), HAlign::Right);
  EXPECT_EQ(back.worksheet(1).cell(4, 2).value(), QVariant(5.0));
  EXPECT_EQ(back.worksheet(1).cell(7, 1).text(), QStringLiteral("新增"));
  auto saved = readPackage(temp("out.xlsx"));
  // The save adds the styles and shared strings parts with their content types and relationships.
  // It also drops the calculation chain, which no longer matches after the edits.
  EXPECT_TRUE(saved.count("xl/styles.xml"));
  EXPECT_FALSE(saved.count("xl/calcChain.xml"));
  EXPECT_TRUE(saved["[Content_Types].xml"].bytes.contains("/xl/styles.xml"));
  EXPECT_TRUE(saved["[Content_Types].xml"].bytes.contains("/xl/sharedStrings.xml"));
  EXPECT_TRUE(saved["xl/_rels/workbook.xml.rels"].bytes.contains("Target=\"sharedStrings.xml\""));
  EXPECT_FALSE(saved["[Content_Types].xml"].bytes.contains("calcChain"));
  EXPECT_FALSE(saved["xl/_rels/workbook.xml.rels"].bytes.contains("calcChain"));
  // fullCalcOnLoad makes the reader work out every formula again, because stored results may be
  // stale after the edits.
  EXPECT_TRUE(saved["xl/workbook.xml"].bytes.contains("fullCalcOnLoad=\"1\""));
}

// ---- every operation, written and read back from the saved file

TEST_F(WorkbookTest, RoundTripsEveryOperation) {
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  // Swaps the placeholder inside the cell's existing text and writes the whole text back.
  ws.cell(2, 1).setValue(
      ws.cell(2, 1).text().replace(QStringLiteral("#客戶名稱#"), QStringLiteral("王大明")));
  // Leading blanks and the double space must survive the save unchanged.
  ws.cell(8, 2).setValue(QStringLiteral("    合  計"));
  ws.cell(8, 4).setValue(1500.5);
  ws.cell(8, 5).setValue(3);
  // XML markup characters and quotes, which the saved XML has to escape.
  ws.cell(9, 2).setValue(QVariant(QStringLiteral("<&> \"x\"")));
  // A control character and a tab, which must come back as the same characters.
  ws.cell(9, 3).setValue(QStringLiteral("a\u0001b\tc"));
  ws.cell(9, 4).setValue(QVariant(42));
  // An invalid QVariant empties the cell.
  ws.cell(9, 5).setValue(QVariant());
  ws.cell(10, 2).setValue("temporary");
  // An empty string also empties the cell; the check further down expects an invalid value, not
  // empty text.
  ws.cell(10, 2).setValue(QString());
  // 0.1 + 0.2 is not exactly 0.3; the check compares it exactly, so the stored number must keep
  // every digit.
  ws.cell(11, 4).setValue(0.1 + 0.2);
  ws.cell(11, 3).setValue(QVariant(true));
  // The value goes into the cells of the range; B12 is read back with it.
  ws.range("A12:B12").setValue(QStringLiteral("兩格"));
  // Removes both the formula and its stored result, as the checks for F8 expect.
  ws.cell(8, 6).clearContents();

  ws.cell(8, 4).setHorizontalAlignment(HAlign::Right);
  ws.cell(9, 4).setNumberFormat(QStringLiteral("0%"));
  // Copies E8's number format string onto G10.
  ws.cell(10, 7).setNumberFormat(ws.cell(8, 5).numberFormat());
  ws.cell(11, 7).setNumberFormat(QStringLiteral("0.0\"坪\""));
  ws.cell(10, 2).font().setBold(true);
  ws.cell(10, 2).font().setSize(14);
  // Every cell of the block gets all four thin sides, as the table below checks for A40, B41 and
  // C42. The EdgeTop call that follows marks only the top of the top row: E40 gets a top, E41
  // nothing.
  ws.range("A40:C42").setBorders();
  ws.range("E40:F41").setBorder(BorderIndex::EdgeTop);
  ws.range("B45:D45").merge();
  // A1:B1 lies inside the merged A1:G1, and unmerging it removes the whole area, so only the
  // footer and the new B45:D45 remain.
  ws.range("A1:B1").unmerge();
  ws.setRowHeight(40, 33.75);
  // Gives row 41 the template's row 8 height, which is 18.
  ws.setRowHeight(41, ws.rowHeight(8));
  ws.hPageBreaks().add(ws.cell(72, 1));
  // Row 72 is already a break from the line above, so this adds none and the list stays {40, 72}.
  ws.hPageBreaks().add(72);  // twice: one break
  ws.vPageBreaks().clear();
  ws.pageSetup().setZoom(100);
  ws.pageSetup().setPrintTitleRows(QStringLiteral("$1:$6"));
  // Written without dollar signs, read back in the absolute form "$A:$F".
  ws.pageSetup().setPrintTitleColumns(QStringLiteral("A:F"));
  ws.pageSetup().setPrintArea(QStringLiteral("$A:$G"));
  // Title rows on the second sheet, which had none; "1:2" reads back as "$1:$2" and its title
  // columns stay empty.
  wb.worksheet(2).pageSetup().setPrintTitleRows(QStringLiteral("1:2"));

  Workbook back = saveAndReopen(wb);
  Worksheet& rs = back.worksheet(1);
  EXPECT_EQ(rs.cell(2, 1).text(), QStringLiteral("客戶：王大明"));
  EXPECT_EQ(rs.cell(8, 2).text(), QStringLiteral("    合  計"));
  EXPECT_EQ(rs.cell(8, 4).value(), QVariant(1500.5));
  EXPECT_EQ(rs.cell(8, 4).text(), QStringLiteral("1500.5"));
  EXPECT_EQ(rs.cell(8, 5).value(), QVariant(3.0));
  EXPECT_EQ(rs.cell(9, 2).text(), QStringLiteral("<&> \"x\""));
  EXPECT_EQ(rs.cell(9, 3).text(), QStringLiteral("a\u0001b\tc"));
  // The whole number 42 is stored as a number and reads back as the double 42.0.
  EXPECT_EQ(rs.cell(9, 4).value(), QVariant(42.0));
  EXPECT_FALSE(rs.cell(9, 5).value().isValid());
  EXPECT_FALSE(rs.cell(10, 2).value().isValid());
  EXPECT_EQ(rs.cell(11, 4).value().toDouble(), 0.1 + 0.2);
  EXPECT_EQ(rs.cell(11, 3).value(), QVariant(true));
  // A boolean's text is "TRUE".
  EXPECT_EQ(rs.cell(11, 3).text(), QStringLiteral("TRUE"));
  EXPECT_EQ(rs.cell(12, 2).text(), QStringLiteral("兩格"));
  EXPECT_EQ(rs.cell(8, 6).formula(), QString());
  EXPECT_FALSE(rs.cell(8, 6).value().isValid());
  // F9 was not touched, so its template formula is kept.
  EXPECT_EQ(rs.cell(9, 6).formula(), QStringLiteral("D9*E9"));

  EXPECT_EQ(rs.cell(8, 4).horizontalAlignment(), HAlign::Right);
  EXPECT_EQ(rs.cell(9, 4).numberFormat(), QStringLiteral("0%"));
  // G10 was given E8's format string, so the template's number format appears there.
  EXPECT_EQ(rs.cell(10, 7).numberFormat(), QStringLiteral("#,##0;[Red]-#,##0"));
  EXPECT_EQ(rs.cell(11, 7).numberFormat(), QStringLiteral("0.0\"坪\""));
  EXPECT_TRUE(rs.cell(10, 2).font().bold());
  EXPECT_EQ(rs.cell(10, 2).font().size(), 14);
  EXPECT_EQ(rs.cell(10, 2).horizontalAlignment(), HAlign::Left);  // B10's own format kept
  EXPECT_FALSE(rs.cell(10, 3).font().bold());

  // The box and inner lines: each cell carries the sides that touch it.
  const struct {
    const char* cell;
    BorderWeight left, right, top, bottom;
  } borders[] = {
      {"A40", BorderWeight::Thin, BorderWeight::Thin, BorderWeight::Thin, BorderWeight::Thin},
      {"B41", BorderWeight::Thin, BorderWeight::Thin, BorderWeight::Thin, BorderWeight::Thin},
      {"C42", BorderWeight::Thin, BorderWeight::Thin, BorderWeight::Thin, BorderWeight::Thin},
      {"D41", BorderWeight::None, BorderWeight::None, BorderWeight::None, BorderWeight::None},
      {"E40", BorderWeight::None, BorderWeight::None, BorderWeight::Thin, BorderWeight::None},
      {"E41", BorderWeight::None, BorderWeight::None, BorderWeight::None, BorderWeight::None},
  };
  for (const auto& b : borders) {
    Range cell = rs.range(b.cell);
    EXPECT_EQ(cell.border(Side::Left), b.left) << b.cell;
    EXPECT_EQ(cell.border(Side::Right), b.right) << b.cell;
    EXPECT_EQ(cell.border(Side::Top), b.top) << b.cell;
    EXPECT_EQ(cell.border(Side::Bottom), b.bottom) << b.cell;
  }

  EXPECT_EQ(rs.mergedRanges(), (QStringList{"A39:G39", "B45:D45"}));
  EXPECT_EQ(rs.rowHeight(40), 33.75);
  EXPECT_EQ(rs.rowHeight(41), 18);
  EXPECT_EQ(rs.hPageBreaks().positions(), (QList<int>{40, 72}));
  EXPECT_EQ(rs.hPageBreaks().count(), 2);
  EXPECT_EQ(rs.vPageBreaks().count(), 0);
  EXPECT_EQ(rs.pageSetup().zoom(), 100);
  EXPECT_EQ(rs.pageSetup().printTitleRows(), QStringLiteral("$1:$6"));
  EXPECT_EQ(rs.pageSetup().printTitleColumns(), QStringLiteral("$A:$F"));
  EXPECT_EQ(rs.pageSetup().printArea(), QStringLiteral("$A:$G"));
  EXPECT_EQ(back.worksheet(2).pageSetup().printTitleRows(), QStringLiteral("$1:$2"));
  EXPECT_EQ(back.worksheet(2).pageSetup().printTitleColumns(), QString());
}

// An empty string removes a print setting. Title rows and title columns are kept apart: the
// columns survive when the rows are removed.
TEST_F(WorkbookTest, PrintSettingsCanBeRemoved) {
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  ws.pageSetup().setPrintTitleRows(QString());
  ws.pageSetup().setPrintArea(QString());
  ws.hPageBreaks().remove(40);
  Workbook back = saveAndReopen(wb);
  EXPECT_EQ(back.worksheet(1).pageSetup().printTitleRows(), QString());
  EXPECT_EQ(back.worksheet(1).pageSetup().printTitleColumns(), QStringLiteral("$A:$G"));
  EXPECT_EQ(back.worksheet(1).pageSetup().printArea(), QString());
  // The template's only horizontal break was at 40, so removing it leaves none.
  EXPECT_EQ(back.worksheet(1).hPageBreaks().count(), 0);
}

// ---- inserting rows

TEST_F(WorkbookTest, InsertingRowsMovesEverythingBelow) {
  // Inserts three rows before row 10, so everything from row 10 down moves three rows. The check
  // below follows each moved item: text at 10 goes to 13 and the footer goes from 38 to 41.
  // SUM(F8:F37) spans the insertion and grows to F40, and the other sheet's reference F38 becomes
  // F41. The merges go to A42:G42 and C23:D24, the break from 40 to 43, and the print area ends at
  // G42. Title rows 1-7 lie above and stay.
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  ws.cell(10, 2).setValue(QStringLiteral("第三行"));
  ws.range("C20:D21").merge();
  ws.insertRows(10, 3);

  // Run once on the sheet in memory and once on the reopened file, so both the edit and the save
  // must agree.
  auto check = [](Workbook& book) {
    Worksheet& s = book.worksheet(1);
    EXPECT_EQ(s.cell(13, 2).text(), QStringLiteral("第三行"));
    EXPECT_FALSE(s.cell(10, 2).value().isValid());
    EXPECT_EQ(s.cell(41, 2).text(), QStringLiteral("合計"));
    EXPECT_EQ(s.cell(41, 6).formula(), QStringLiteral("SUM(F8:F40)"));
    EXPECT_EQ(s.cell(8, 6).formula(), QStringLiteral("D8*E8"));
    EXPECT_EQ(book.worksheet(2).cell(3, 2).formula(), QStringLiteral("封面!F41"));
    // The order of merged ranges is kept: the template's two first, then the one merged by the
    // test.
    EXPECT_EQ(s.mergedRanges(), (QStringList{"A1:G1", "A42:G42", "C23:D24"}));
    EXPECT_EQ(s.hPageBreaks().positions(), QList<int>{43});
    EXPECT_EQ(s.vPageBreaks().positions(), QList<int>{8});
    EXPECT_EQ(s.pageSetup().printArea(), QStringLiteral("$A$1:$G$42"));
    EXPECT_EQ(s.pageSetup().printTitleRows(), QStringLiteral("$1:$7"));
    // Heights move with their rows; the new rows take the height and formats of the row above.
    EXPECT_EQ(s.rowHeight(41), 20);
    // Row 40 is the old row 37, an output row of height 18.
    EXPECT_EQ(s.rowHeight(40), 18);
    // The new rows 10 to 12 take row 9's height, number format and alignment.
    for (int r = 10; r <= 12; ++r) {
      EXPECT_EQ(s.rowHeight(r), 18) << r;
      EXPECT_EQ(s.cell(r, 5).numberFormat(), QStringLiteral("#,##0;[Red]-#,##0")) << r;
      EXPECT_EQ(s.cell(r, 2).horizontalAlignment(), HAlign::Left) << r;
    }
  };
  check(wb);
  Workbook back = saveAndReopen(wb);
  check(back);
  // The picture in the header rows stays where it was.
  EXPECT_EQ(readPackage(temp("out.xlsx"))["xl/drawings/drawing1.xml"].bytes,
            readPackage(templatePath())["xl/drawings/drawing1.xml"].bytes);
}

// Inserts two rows before row 3, inside the title rows. $1:$7 grows to $1:$9 and the print area
// ends two rows lower, at G41. F8's formula moves to F10 and its references follow it.
TEST_F(WorkbookTest, InsertingRowsAboveTheTitlesMovesThem) {
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  ws.insertRows(3, 2);
  EXPECT_EQ(ws.pageSetup().printTitleRows(), QStringLiteral("$1:$9"));
  EXPECT_EQ(ws.pageSetup().printArea(), QStringLiteral("$A$1:$G$41"));
  EXPECT_EQ(ws.cell(10, 6).formula(), QStringLiteral("D10*E10"));
  EXPECT_EQ(ws.cell(4, 1).text(), QString());
  EXPECT_EQ(ws.cell(5, 1).text(), QStringLiteral("工程：#工程名稱#"));
  // The picture anchored at F3 moves down with its row and keeps its size (rows 3-4 become 5-6).
  wb.saveAs(temp("out.xlsx"));
  // Drawing anchors count rows and columns from zero: column 5 is F, and row 4 is sheet row 5,
  // where the picture's top row 3 moved.
  const QByteArray drawing = readPackage(temp("out.xlsx"))["xl/drawings/drawing1.xml"].bytes;
  EXPECT_TRUE(
      drawing.contains("<xdr:from><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row>"))
      << drawing.constData();
  EXPECT_TRUE(drawing.contains("<xdr:row>5</xdr:row><xdr:rowOff>102109</xdr:rowOff></xdr:to>"))
      << drawing.constData();
}

// ---- styles

TEST_F(WorkbookTest, AFormatChangeLeavesTheCellsThatSharedItAlone) {
  // The number of cell formats in the template, the base for counting the formats the edits add.
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  const int before =
      static_cast<int>(element(readPackage(templatePath())["xl/styles.xml"].bytes, "cellXfs").count("<xf "));
  ws.cell(8, 5).setHorizontalAlignment(HAlign::Right);  // E8 and E9 share one format in the template
  ws.cell(10, 5).setHorizontalAlignment(HAlign::Right);
  // Restating the format E11 already has must not add a cell format.
  ws.cell(11, 5).setNumberFormat(QStringLiteral("#,##0;[Red]-#,##0"));  // the format it already has

  Workbook back = saveAndReopen(wb);
  Worksheet& rs = back.worksheet(1);
  EXPECT_EQ(rs.cell(8, 5).horizontalAlignment(), HAlign::Right);
  EXPECT_EQ(rs.cell(8, 5).numberFormat(), QStringLiteral("#,##0;[Red]-#,##0"));
  // E9 shared E8's format and keeps General alignment: the change made E8 a format of its own.
  EXPECT_EQ(rs.cell(9, 5).horizontalAlignment(), HAlign::General);
  EXPECT_EQ(rs.cell(12, 5).horizontalAlignment(), HAlign::General);
  // E10 asks for the same alignment as E8 and reuses that one new format, which is why the count
  // grows by only one.
  EXPECT_EQ(rs.cell(10, 5).horizontalAlignment(), HAlign::Right);
  // One new format serves both right-aligned cells; restating a format a cell has adds none.
  const QByteArray cellXfs = element(readPackage(temp("out.xlsx"))["xl/styles.xml"].bytes, "cellXfs");
  EXPECT_EQ(cellXfs.count("<xf "), before + 1);
  // The count attribute of cellXfs must match the number of entries written.
  EXPECT_TRUE(cellXfs.startsWith(QByteArray("<cellXfs count=\"") + QByteArray::number(before + 1) + "\""));
}

// Wrapping and shrinking are a cell's own: they survive the save, leave the cells that shared the
// format alone, and one is cleared without the other. Column widths read as the template gives them,
// or the sheet's default.
TEST_F(WorkbookTest, WrapAndShrinkChangeOnlyTheirCellAndColumnWidthsReadBack) {
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  ws.cell(8, 2).setWrapText(true);
  ws.cell(8, 2).setShrinkToFit(true);
  ws.cell(10, 2).setShrinkToFit(true);
  // Wrap is set and then cleared while shrink stays; the two flags are stored apart.
  ws.cell(10, 2).setWrapText(true);
  ws.cell(10, 2).setWrapText(false);

  Workbook back = saveAndReopen(wb);
  Worksheet& rs = back.worksheet(1);
  EXPECT_TRUE(rs.cell(8, 2).wrapText());
  EXPECT_TRUE(rs.cell(8, 2).shrinkToFit());
  EXPECT_FALSE(rs.cell(9, 2).wrapText());
  EXPECT_FALSE(rs.cell(9, 2).shrinkToFit());
  EXPECT_FALSE(rs.cell(10, 2).wrapText());
  EXPECT_TRUE(rs.cell(10, 2).shrinkToFit());
  // Turning on wrap and shrink leaves B8's alignment the same as B9's, read from the sheet still
  // in memory.
  EXPECT_EQ(rs.cell(8, 2).horizontalAlignment(), ws.cell(9, 2).horizontalAlignment());

  EXPECT_NEAR(rs.columnWidth(2), 24.71, 0.01);  // 24 characters and the margin
  EXPECT_NEAR(rs.columnWidth(3), 9.71, 0.01);
  EXPECT_DOUBLE_EQ(rs.columnWidth(20), 9.140625);  // 8.43 characters, the default of a sheet
  // Columns count from 1, so column 0 is a bad argument.
  EXPECT_THROW(rs.columnWidth(0), WorkbookError);
}

// ---- copying blocks

TEST_F(WorkbookTest, CopyCarriesValuesFormulasFormatsAndMerges) {
  // Copies carry text, fonts, borders, formulas with their references moved, number formats and
  // merged areas. The checks run in memory and again after a save.
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  ws.cell(8, 2).setValue(QStringLiteral("品項"));
  // C81 lies inside the copy's destination, and the empty C8 copied over it must clear it.
  ws.cell(81, 3).setValue(QStringLiteral("will be overwritten by an empty cell"));
  // The destination is a single cell that gives the top-left corner, so rows 7-9 land on rows
  // 80-82.
  ws.range("A7:G9").copyTo(ws.range("A80"));
  ws.range("A8:G39").copyTo(ws.cell(40, 1));  // the page block, as the paged prints copy it

  auto check = [](Worksheet& s) {
    EXPECT_EQ(s.cell(80, 1).text(), QStringLiteral("項次"));
    EXPECT_TRUE(s.cell(80, 1).font().bold());
    EXPECT_EQ(s.cell(80, 7).border(Side::Bottom), BorderWeight::Thin);
    EXPECT_EQ(s.cell(81, 2).text(), QStringLiteral("品項"));
    EXPECT_FALSE(s.cell(81, 3).value().isValid());
    // A relative formula moves with the copy: D8*E8 in F8 is shifted 73 rows and becomes D81*E81.
    EXPECT_EQ(s.cell(81, 6).formula(), QStringLiteral("D81*E81"));
    EXPECT_EQ(s.cell(82, 5).numberFormat(), QStringLiteral("#,##0;[Red]-#,##0"));
    EXPECT_EQ(s.cell(40, 2).text(), QStringLiteral("品項"));
    // The footer's SUM(F8:F37), copied down 32 rows, reads SUM(F40:F69).
    EXPECT_EQ(s.cell(70, 6).formula(), QStringLiteral("SUM(F40:F69)"));
    EXPECT_EQ(s.cell(70, 2).text(), QStringLiteral("合計"));
    // The copied footer's merge A71:G71 is added after the template's two merges.
    EXPECT_EQ(s.mergedRanges(), (QStringList{"A1:G1", "A39:G39", "A71:G71"}));
  };
  check(ws);
  Workbook back = saveAndReopen(wb);
  check(back.worksheet(1));
}

// Copies onto a block that overlaps its source, and across sheets.
TEST_F(WorkbookTest, CopyOntoAnOverlappingBlockAndToAnotherSheet) {
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  for (int r = 20; r <= 22; ++r) ws.cell(r, 2).setValue(QStringLiteral("行%1").arg(r));
  // Copied one row down over itself. B22 must get the old B21 and B23 the old B22, so the source
  // is read whole before anything is written; copying row by row would spread the text of B20 down
  // every row.
  ws.range("B20:B22").copyTo(ws.range("B21"));
  EXPECT_EQ(ws.cell(20, 2).text(), QStringLiteral("行20"));
  EXPECT_EQ(ws.cell(21, 2).text(), QStringLiteral("行20"));
  EXPECT_EQ(ws.cell(22, 2).text(), QStringLiteral("行21"));
  EXPECT_EQ(ws.cell(23, 2).text(), QStringLiteral("行22"));

  // Cells beside the destination stay, and the row keeps its cells in column order (read back).
  ws.cell(90, 1).setValue(QStringLiteral("左"));
  ws.cell(90, 4).setValue(QStringLiteral("右"));
  // Copies B20:C21 to B90:C91. C20 and C21 are empty, so C90 and C91 end up empty, and A90 and D90
  // outside the block stay.
  ws.range("B20:C21").copyTo(ws.range("B90"));
  Workbook back = saveAndReopen(wb);
  Worksheet& again = back.worksheet(1);
  EXPECT_EQ(again.cell(90, 1).text(), QStringLiteral("左"));
  EXPECT_EQ(again.cell(90, 2).text(), QStringLiteral("行20"));
  EXPECT_EQ(again.cell(90, 4).text(), QStringLiteral("右"));
  EXPECT_EQ(again.cell(91, 2).text(), QStringLiteral("行20"));

  // A copy into another sheet carries the merge and the font along with the text.
  ws.range("A1:G1").copyTo(wb.worksheet(2).range("A10"));
  EXPECT_EQ(wb.worksheet(2).cell(10, 1).text(), QStringLiteral("#公司名稱# 報價單"));
  EXPECT_EQ(wb.worksheet(2).range("A10").mergeArea().address(), QStringLiteral("A10:G10"));
  EXPECT_EQ(wb.worksheet(2).cell(10, 1).font().size(), 16);
}

// The rows of a saved sheet as "row: columns" lines ("12: 1 2 5"), each cell's own row checked against
// its row's; a cell out of column order or on another row shows as "!".
QStringList rowLayout(const QByteArray& sheetXml) {
  QStringList out;
  static const QRegularExpression rowPattern(
      QStringLiteral("(?s)<row r=\"(\\d+)\"[^>]*?(?:/>|>(.*?)</row>)"));
  static const QRegularExpression cellPattern(QStringLiteral("<c r=\"([A-Z]+)(\\d+)\""));
  for (const auto& row : rowPattern.globalMatch(QString::fromUtf8(sheetXml))) {
    QString line = row.captured(1) + ":";
    // Zero lies below every column number, so the first cell of a row is never marked.
    int last = 0;
    for (const auto& cell : cellPattern.globalMatch(row.captured(2))) {
      int column = 0;
      for (QChar ch : cell.captured(1)) column = column * 26 + (ch.unicode() - 'A' + 1);
      line += QStringLiteral(" %1").arg(column);
      // Marks a cell whose column does not grow from the one before, or whose own row differs from
      // the row it sits in.
      if (column <= last || cell.captured(2) != row.captured(1)) line += QStringLiteral("!");
      last = column;
    }
    out << line;
  }
  return out;
}

TEST_F(WorkbookTest, CellsWrittenInAnyOrderAroundCopiesAndInsertsLandInTheirPlaces) {
  // Each case writes, copies and inserts in an order that a remembered last position could get wrong.
  struct Step {
    enum Kind { Write, Copy, Insert } kind;
    int r = 0, c = 0;   // Write: the cell; Insert: the row and count
    QString range, to;  // Copy: the source and the destination
  };
  // Builders for the three kinds of step. Insert reuses r for the row and c for the count.
  auto write = [](int r, int c) { return Step{Step::Write, r, c, {}, {}}; };
  auto copy = [](const char* range, const char* to) { return Step{Step::Copy, 0, 0, range, to}; };
  auto insert = [](int r, int count) { return Step{Step::Insert, r, count, {}, {}}; };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::map<QString, QString> expected;  // cell address -> text
    QStringList rows;                     // the layout of the rows the case looks at
    int firstRow, lastRow;
  };
  // Each text written is "row,column" at the time of writing, so an expected "60,2" in B50 means
  // that B50 came from the copy of B60, not from a write.
  const std::vector<Case> cases = {
      {"left to right, then back to the left",
       {write(50, 2), write(50, 4), write(50, 3), write(50, 1)},
       {{"A50", "50,1"}, {"B50", "50,2"}, {"C50", "50,3"}, {"D50", "50,4"}},
       {"50: 1 2 3 4"},
       50,
       50},
      {"the last cell written is replaced by a copy",
       {write(50, 1), write(50, 3), copy("B60:C60", "B50"), write(50, 4)},
       {{"A50", "50,1"}, {"B50", "60,2"}, {"C50", "60,3"}, {"D50", "50,4"}},
       {"50: 1 2 3 4"},
       50,
       50},
      {"the last cell written, alone in its row, is replaced by a copy",
       {write(50, 3), copy("B60:C60", "B50"), write(50, 4)},
       {{"B50", "60,2"}, {"C50", "60,3"}, {"D50", "50,4"}},
       {"50: 2 3 4"},
       50,
       50},
      {"rows inserted above the last cell written",
       {write(50, 1), insert(50, 2), write(50, 2), write(52, 3)},
       {{"A52", "50,1"}, {"B50", "50,2"}, {"C52", "52,3"}},
       {"50: 2", "52: 1 3"},
       50,
       52},
      {"down the rows and back up",
       {write(51, 1), write(52, 1), write(50, 2), write(51, 2)},
       {{"A51", "51,1"}, {"A52", "52,1"}, {"B50", "50,2"}, {"B51", "51,2"}},
       {"50: 2", "51: 1 2", "52: 1"},
       50,
       52},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Workbook wb = Workbook::open(templatePath());
    Worksheet& ws = wb.worksheet(1);
    // The copy source, filled before the steps run.
    ws.cell(60, 2).setValue(QStringLiteral("60,2"));
    ws.cell(60, 3).setValue(QStringLiteral("60,3"));
    for (const Step& step : k.steps) {
      switch (step.kind) {
        case Step::Write:
          ws.cell(step.r, step.c).setValue(QStringLiteral("%1,%2").arg(step.r).arg(step.c));
          break;
        case Step::Copy:
          ws.range(step.range).copyTo(ws.range(step.to));
          break;
        case Step::Insert:
          ws.insertRows(step.r, step.c);
          break;
      }
    }
    // Checked in memory first; the saved XML is then checked for row and cell order.
    for (const auto& [address, text] : k.expected)
      EXPECT_EQ(ws.range(address).text(), text) << address.toStdString();
    const QString out = temp(QStringLiteral("order.xlsx"));
    wb.saveAs(out);
    QStringList rows;
    // Keeps only the lines of the rows the case looks at, since the template has rows of its own
    // elsewhere.
    for (const QString& line : rowLayout(readPackage(out)["xl/worksheets/sheet1.xml"].bytes)) {
      const int r = line.section(':', 0, 0).toInt();
      if (r >= k.firstRow && r <= k.lastRow) rows << line;
    }
    EXPECT_EQ(rows, k.rows);
  }
}

TEST_F(WorkbookTest, PageBlocksCopiedOneAfterAnotherKeepTheirBreaksAndMerges) {
  // The paged prints copy the page block again and again below the last: each copy's break and merged
  // footer come at the end of the lists, which must still read and save as whole lists.
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  QList<int> breaks{40};
  QStringList merges{"A1:G1", "A39:G39"};
  for (int page = 1; page <= 4; ++page) {
    // The block is 32 rows high, from 8 to 39: page 1 starts at 40, then 72, 104 and 136, with the
    // footer merge 31 rows below each top.
    const int top = 8 + page * 32;
    ws.range("A8:G39").copyTo(ws.cell(top, 1));
    ws.hPageBreaks().add(top);
    // Row 40 is already the template's break, so adding it changes nothing and the expected list
    // skips it.
    if (top != 40) breaks << top;
    merges << QStringLiteral("A%1:G%1").arg(top + 31);
    if (page == 2) {
      ws.hPageBreaks().add(56);  // between two: the list is written again in order
      ws.hPageBreaks().add(72);  // already there
      // 56 falls between 40 and 72, so the expected list takes it at index 1; positions come back
      // in row order.
      breaks.insert(1, 56);
    }
  }
  // A copy over a merged footer drops it; its own merge comes last.
  ws.range("A38:G39").copyTo(ws.cell(70, 1));
  // The footer copied onto row 70 lands on A71:G71. The old merge is dropped and the copy's own is
  // added, which moves it to the end of the list.
  merges.removeAll(QStringLiteral("A71:G71"));
  merges << QStringLiteral("A71:G71");

  auto check = [&](Worksheet& s) {
    EXPECT_EQ(s.hPageBreaks().positions(), breaks);
    EXPECT_EQ(s.mergedRanges(), merges);
  };
  check(ws);
  const QString out = temp(QStringLiteral("blocks.xlsx"));
  wb.saveAs(out);
  const QByteArray xml = readPackage(out)["xl/worksheets/sheet1.xml"].bytes;
  // Both counts on rowBreaks must equal the number of breaks written, so a reader sees the whole
  // list.
  EXPECT_TRUE(
      element(xml, "rowBreaks")
          .startsWith(
              QStringLiteral("<rowBreaks count=\"%1\" manualBreakCount=\"%1\">").arg(breaks.size()).toUtf8()))
      << element(xml, "rowBreaks").left(80).toStdString();
  EXPECT_EQ(element(xml, "rowBreaks").count("<brk "), breaks.size());
  // The count on mergeCells must match the list as well.
  EXPECT_TRUE(element(xml, "mergeCells")
                  .startsWith(QStringLiteral("<mergeCells count=\"%1\">").arg(merges.size()).toUtf8()));
  Workbook back = Workbook::open(out);
  check(back.worksheet(1));
}

// ---- what the layer leaves alone

TEST_F(WorkbookTest, UntouchedPartsPassThroughByteForByte) {
  // Only the second sheet is filled: the cover with its picture, header and footer, the drawing, the
  // shared strings, the workbook and every other part keep their bytes, compressed ones included.
  Workbook wb = Workbook::open(templatePath());
  // Edits only the second sheet, which changes that sheet, styles and shared strings; every other
  // part must keep its bytes.
  wb.worksheet(2).cell(5, 1).setValue(QStringLiteral("加註"));
  wb.worksheet(2).cell(5, 2).setNumberFormat(QStringLiteral("0%"));
  wb.saveAs(temp("out.xlsx"));
  auto original = readPackage(templatePath());
  auto saved = readPackage(temp("out.xlsx"));
  ASSERT_FALSE(original.empty());
  // The save adds no part and drops none.
  EXPECT_EQ(saved.size(), original.size());
  for (const auto& [name, part] : original) {
    ASSERT_TRUE(saved.count(name)) << name;
    if (name == "xl/worksheets/sheet2.xml" || name == "xl/styles.xml" || name == "xl/sharedStrings.xml")
      continue;
    EXPECT_EQ(saved[name].bytes, part.bytes) << name;
    // Compressed sizes match too, so untouched parts pass through without being compressed again.
    EXPECT_EQ(saved[name].compressedSize, part.compressedSize) << name;
  }
  // The new text is added after the template's own strings, which stay as they were.
  const QByteArray strings = original["xl/sharedStrings.xml"].bytes;
  // The template's string items, from the first <si> up to </sst>. The new text must follow them
  // directly, so existing string indexes stay valid.
  const qsizetype first = strings.indexOf("<si>");
  const QByteArray items = strings.mid(first, strings.indexOf("</sst>") - first);
  EXPECT_TRUE(saved["xl/sharedStrings.xml"].bytes.contains(items + "<si><t>加註</t></si></sst>"));

  // Inside a sheet the program changes, what it did not touch is kept.
  Workbook cover = Workbook::open(templatePath());
  cover.worksheet(1).cell(8, 2).setValue(QStringLiteral("品項"));
  cover.worksheet(1).pageSetup().setZoom(100);
  cover.saveAs(temp("cover.xlsx"));
  const QByteArray before = original["xl/worksheets/sheet1.xml"].bytes;
  const QByteArray after = readPackage(temp("cover.xlsx"))["xl/worksheets/sheet1.xml"].bytes;
  // Guards the equality below: the template does have a header and footer, so two empty results
  // would not pass for a match.
  EXPECT_FALSE(element(before, "headerFooter").isEmpty());
  EXPECT_EQ(element(after, "headerFooter"), element(before, "headerFooter"));
  EXPECT_EQ(element(after, "drawing"), element(before, "drawing"));
  EXPECT_EQ(element(after, "cols"), element(before, "cols"));
  // The detail sheet's formula reads the cover: it is kept, its stale result is not.
  Workbook back = Workbook::open(temp("cover.xlsx"));
  EXPECT_EQ(back.worksheet(2).cell(3, 2).formula(), QStringLiteral("封面!F38"));
  EXPECT_FALSE(back.worksheet(2).cell(3, 2).value().isValid());
}

TEST_F(WorkbookTest, ShowSavesNewFilesInOutputAndNeverWritesTheTemplate) {
  const QByteArray templateBytes = tavo::test::readFile(templatePath());
  const QString output = tavo::test::programFolder() + "/output";
  QDir(output).removeRecursively();
  QStringList saved;
  // Two runs, each saving a new file through show.
  for (int run = 0; run < 2; ++run) {
    Workbook wb = Workbook::open(templatePath());
    wb.worksheet(1).cell(8, 2).setValue(QStringLiteral("第%1次").arg(run + 1));
    // The label holds a slash; the file name has it as "_" and the file still lands directly in
    // output/, as the checks below show.
    saved << wb.show(QStringLiteral("1151212_/甲"));
  }
  EXPECT_EQ(tavo::test::readFile(templatePath()), templateBytes);
  ASSERT_EQ(saved.size(), 2);
  EXPECT_NE(saved[0], saved[1]);
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(QFileInfo(saved[run]).absolutePath(), QFileInfo(output).absoluteFilePath());
    // Names start with the template's name, an underscore, the label with "/" turned into "_", and
    // a further underscore.
    EXPECT_TRUE(QFileInfo(saved[run]).fileName().startsWith(QStringLiteral("測試範本_1151212__甲_")));
    EXPECT_EQ(Workbook::open(saved[run]).worksheet(1).cell(8, 2).text(),
              QStringLiteral("第%1次").arg(run + 1));
  }
  // Exactly the two saved files, with no hidden or temporary file left beside them.
  EXPECT_EQ(QDir(output).entryList(QDir::Files | QDir::Hidden).size(), 2);
  Workbook wb = Workbook::open(templatePath());
  // Saving over the template is refused, and its bytes stay as they were.
  EXPECT_THROW(wb.saveAs(templatePath()), WorkbookError);
  EXPECT_EQ(tavo::test::readFile(templatePath()), templateBytes);
}

TEST_F(WorkbookTest, AFailedSaveLeavesNothingBehind) {
  Workbook wb = Workbook::open(templatePath());
  wb.worksheet(1).cell(1, 1).setValue(1);
  const QString output = tavo::test::programFolder() + "/output";
  QDir(output).removeRecursively();
  // A plain file where the output folder belongs, so show cannot make the folder and must fail
  // with an I/O error.
  tavo::test::writeFile(output, "a file where the folder should be");
  try {
    wb.show();
    ADD_FAILURE() << "show() saved into a file";
  } catch (const WorkbookError& e) {
    EXPECT_EQ(e.kind(), WorkbookError::Kind::Io);
  }
  QFile::remove(output);
  // saveAs does not create missing folders; it throws, makes no folder and leaves no temporary
  // file in the test's folder.
  EXPECT_THROW(wb.saveAs(temp("no/such/folder/out.xlsx")), WorkbookError);
  EXPECT_FALSE(QFileInfo::exists(temp("no")));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
}

TEST_F(WorkbookTest, RefusesWhatItCannotAddress) {
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  // Each call must throw BadArgument. Among them: row 0, column XFE one past XFD (the 16384th
  // column), column 16385, sheet 3 of two, sheet 0, an incomplete range, title rows given as
  // cells, title columns given as rows, a zero-row insert, a NaN value, and a copy whose
  // destination reaches past the last column.
  const std::function<void()> cases[] = {
      [&] { ws.range("A0"); },
      [&] { ws.range("XFE1"); },
      [&] { ws.range("A1:"); },
      [&] { ws.cell(0, 1); },
      [&] { ws.cell(1, 16385); },
      [&] { wb.worksheet(3); },
      [&] { wb.worksheet(0); },
      [&] { wb.worksheet(QStringLiteral("沒有")); },
      [&] { ws.pageSetup().setZoom(5); },
      [&] { ws.pageSetup().setPrintTitleRows(QStringLiteral("A1:B2")); },
      [&] { ws.pageSetup().setPrintTitleColumns(QStringLiteral("$1:$7")); },
      [&] { ws.pageSetup().setPrintArea(QStringLiteral("G")); },
      [&] { ws.hPageBreaks().add(1); },
      [&] { ws.setRowHeight(3, 500); },
      [&] { ws.insertRows(5, 0); },
      [&] { ws.cell(1, 1).setValue(std::nan("")); },
      [&] { ws.range("A1:B1").copyTo(ws.range("XFD1")); },
  };
  int i = 0;
  for (const auto& c : cases) {
    try {
      c();
      // The case index is printed because the lambdas have no names.
      ADD_FAILURE() << "case " << i << " was accepted";
    } catch (const WorkbookError& e) {
      EXPECT_EQ(e.kind(), WorkbookError::Kind::BadArgument) << "case " << i;
    }
    ++i;
  }
}

// ---- a real spreadsheet program opens the result

TEST_F(WorkbookTest, LibreOfficeConvertsAFilledWorkbookToPdf) {
  // Needs a real soffice on the PATH; without one the test is skipped, not failed.
  if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
    GTEST_SKIP() << "soffice is not installed";
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  ws.cell(1, 1).setValue(QStringLiteral("泰禾室內裝修 報價單"));
  ws.cell(8, 2).setValue(QStringLiteral("CHECKWORD 木作天花板"));
  ws.cell(9, 2).setValue(QStringLiteral("控制\u0007字元"));
  ws.cell(8, 4).setValue(12);
  ws.cell(8, 5).setValue(1500);
  ws.cell(9, 4).setNumberFormat(QStringLiteral("0%"));
  ws.cell(9, 4).setValue(0.15);
  ws.range("A40:G42").setBorders();
  // Inserts two rows and copies the page block below, so the converter also sees moved formulas
  // and merges.
  ws.insertRows(10, 2);
  ws.range("A8:G41").copyTo(ws.cell(42, 1));
  ws.hPageBreaks().add(42);
  ws.pageSetup().setZoom(100);
  ws.pageSetup().setPrintArea(QStringLiteral("$A:$G"));
  const QString xlsx = temp("filled.xlsx");
  wb.saveAs(xlsx);

  QString error;
  // A failed conversion prints the converter's error text.
  const QStringList pdfs = tavo::test::convertToPdf({xlsx}, dir_.path(), &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  EXPECT_TRUE(tavo::test::readFile(pdfs[0]).startsWith("%PDF"));
  const QString content = tavo::test::pdfText(pdfs[0]);
  // The content checks run only when pdfText returns text.
  if (!content.isEmpty()) {
    EXPECT_TRUE(content.contains(QStringLiteral("CHECKWORD"))) << content.left(2000).toStdString();
    // D8 is 12 and E8 is 1500, so F8 = D8*E8 is 18,000. That number can appear only if the
    // converter recomputes the formula, because the saved file drops stored results.
    EXPECT_TRUE(content.contains(QStringLiteral("18,000"))) << "the template's formula is computed again";
  }
}

}  // namespace

// ---- listing the used cells

namespace {

// One line per used cell as "row,column=value", with " f:" and the formula after formula cells,
// such as "8,6=0 f:D8*E8".
QStringList listing(Worksheet& ws) {
  QStringList cells;
  for (const UsedCell& c : ws.usedCells())
    cells << QStringLiteral("%1,%2=%3%4")
                 .arg(c.row)
                 .arg(c.column)
                 .arg(c.value.toString(), c.formula.isEmpty() ? QString() : " f:" + c.formula);
  return cells;
}

}  // namespace

TEST_F(WorkbookTest, UsedCellsListValuesAndFormulasButNotFormattedEmptyCells) {
  Workbook wb = Workbook::open(templatePath());
  Worksheet& cover = wb.worksheet(1);
  const QStringList before = listing(cover);
  // The formulas of the output and footer rows, without the formatted empty cells around them.
  EXPECT_TRUE(before.contains("8,6=0 f:D8*E8")) << before.join(" / ").toStdString();
  EXPECT_TRUE(before.contains("38,6=0 f:SUM(F8:F37)")) << before.join(" / ").toStdString();
  // Row 10 holds only formatted empty cells, which must not be listed.
  for (const QString& c : before) EXPECT_FALSE(c.startsWith("10,")) << c.toStdString();

  cover.cell(10, 2).setValue(QStringLiteral("木作"));
  cover.cell(10, 4).setValue(2.5);
  cover.cell(8, 6).setValue(7);  // a value over a formula replaces it
  // Clearing the footer formula removes its entry from the listing.
  cover.cell(38, 6).clearContents();
  Workbook back = saveAndReopen(wb);
  const QStringList after = listing(back.worksheet(1));
  EXPECT_TRUE(after.contains("10,2=木作"));
  EXPECT_TRUE(after.contains("10,4=2.5"));
  EXPECT_TRUE(after.contains("8,6=7"));
  for (const QString& c : after) EXPECT_FALSE(c.startsWith("38,6=")) << c.toStdString();
  // Row by row, left to right.
  const QList<UsedCell> cells = back.worksheet(1).usedCells();
  // Strictly rising (row, column) pairs: the order is row by row, left to right, with no cell
  // listed twice.
  for (int i = 1; i < cells.size(); ++i)
    EXPECT_TRUE(std::pair(cells[i - 1].row, cells[i - 1].column) < std::pair(cells[i].row, cells[i].column));
}

// ---- rows filled below the template

namespace {

// One fill of rows 41-46 below the template: texts (shared, with blanks at the ends, markup and a
// control character), numbers, booleans, an emptied cell, a cleared one and formatted empty ones.
struct FillCell {
  // One cell to fill, with its row, column and value.
  int r, c;
  QVariant value;
};
// Rows 41 to 46: A holds a text, B holds (r-40)*1.5-4 (row 42 gives 2*1.5-4 = -1), and D holds a
// boolean that is true on even rows. E holds 1e20 divided by the row, except row 43, which gets an
// empty string and so stays empty. G44 is written and later cleared.
std::vector<FillCell> belowTemplate() {
  // The first and last texts are the same, so one shared string serves both.
  const QVariant texts[] = {QStringLiteral("木作天花板"),  QStringLiteral(" 前後空白 "),
                            QStringLiteral("a&b<c>\"d\""), QStringLiteral("tab\tin"),
                            QStringLiteral("ctl\x01"),     QStringLiteral("木作天花板")};
  std::vector<FillCell> cells;
  for (int r = 41; r <= 46; ++r) {
    cells.push_back({r, 1, texts[r - 41]});
    cells.push_back({r, 2, (r - 40) * 1.5 - 4});
    cells.push_back({r, 4, r % 2 == 0});
    cells.push_back({r, 5, r == 43 ? QVariant(QString()) : QVariant(1e20 / r)});
  }
  cells.push_back({44, 7, QStringLiteral("cleared")});
  return cells;
}

}  // namespace

TEST_F(WorkbookTest, RowsFilledBelowTheTemplateSaveAsTheDocumentWritesThem) {
  // Filled top down, rows go past the template's last row one after another; filled bottom up or a
  // column at a time, cells and rows land between others. Every order saves the same sheet.
  using Order = std::function<bool(const FillCell&, const FillCell&)>;
  // Three orders of the same cells. std::stable_sort applies each, and every order must give the
  // same sheet and the same bytes.
  const std::pair<const char*, Order> orders[] = {
      {"top down",
       [](const FillCell& a, const FillCell& b) { return std::pair(a.r, a.c) < std::pair(b.r, b.c); }},
      {"bottom up, right to left",
       [](const FillCell& a, const FillCell& b) { return std::pair(a.r, a.c) > std::pair(b.r, b.c); }},
      {"a column at a time",
       [](const FillCell& a, const FillCell& b) { return std::pair(a.c, a.r) < std::pair(b.c, b.r); }},
  };
  std::map<std::string, QByteArray> first;
  QStringList firstListing;
  for (const auto& [name, order] : orders) {
    SCOPED_TRACE(name);
    std::vector<FillCell> cells = belowTemplate();
    std::stable_sort(cells.begin(), cells.end(), order);
    Workbook wb = Workbook::open(templatePath());
    Worksheet& ws = wb.worksheet(1);
    // The texts enter the shared strings in one order whatever the order of the cells.
    for (const FillCell& cell : belowTemplate()) ws.cell(2, 9).setValue(cell.value);
    for (const FillCell& cell : cells) ws.cell(cell.r, cell.c).setValue(cell.value);
    ws.cell(44, 7).clearContents();
    // Borders on A45:H46 create formatted cells that hold no value, such as C45 and H45.
    ws.range("A45:H46").setBorders();
    ws.range("B41:B46").setNumberFormat(QStringLiteral("0%"));
    ws.cell(42, 1).font().setBold(true);
    // Heights of filled rows and of one below them all, which holds nothing.
    for (const auto& [row, height] : {std::pair{42, 30.0}, {46, 24.75}, {48, 12.0}})
      ws.setRowHeight(row, height);

    EXPECT_EQ(ws.rowHeight(42), 30);
    EXPECT_EQ(ws.rowHeight(48), 12);
    // Row 47 was never given a height and reads the default, 15.
    EXPECT_EQ(ws.rowHeight(47), 15);
    EXPECT_EQ(ws.cell(42, 1).text(), QStringLiteral(" 前後空白 "));
    EXPECT_EQ(ws.cell(42, 2).value(), QVariant(-1.0));
    EXPECT_EQ(ws.cell(42, 4).value(), QVariant(true));
    EXPECT_EQ(ws.cell(44, 7).value(), QVariant());
    EXPECT_EQ(ws.cell(45, 8).value(), QVariant());
    EXPECT_TRUE(ws.cell(42, 1).font().bold());
    EXPECT_FALSE(ws.cell(41, 1).font().bold());
    EXPECT_EQ(ws.cell(46, 2).numberFormat(), QStringLiteral("0%"));
    EXPECT_EQ(ws.cell(46, 8).border(Side::Bottom), BorderWeight::Thin);
    // The rows filled; the template's formulas lose their results when the sheet is saved.
    auto filledRows = [](Worksheet& sheet) {
      QStringList cells = listing(sheet);
      cells.erase(std::remove_if(cells.begin(), cells.end(),
                                 [](const QString& c) { return c.section(',', 0, 0).toInt() < 41; }),
                  cells.end());
      return cells;
    };
    const QStringList filled = filledRows(ws);
    EXPECT_EQ(filled.size(), 23);  // E43 emptied, G44 cleared

    const QString out = temp(QStringLiteral("below.xlsx"));
    wb.saveAs(out);
    auto parts = readPackage(out);
    Workbook back = Workbook::open(out);
    EXPECT_EQ(filledRows(back.worksheet(1)), filled) << "the saved file reads back as filled";
    // Formatted empty cells keep their style index through the save.
    EXPECT_EQ(back.worksheet(1).cell(45, 3).styleIndex(), ws.cell(45, 3).styleIndex());
    EXPECT_EQ(back.worksheet(1).cell(43, 5).styleIndex(), ws.cell(43, 5).styleIndex());
    EXPECT_EQ(back.worksheet(1).rowHeight(46), 24.75);
    EXPECT_EQ(back.worksheet(1).rowHeight(48), 12);
    // The first order records the bytes of three parts; each later order must produce them byte
    // for byte.
    if (first.empty()) {
      firstListing = filled;
      for (const char* part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"})
        first[part] = parts[part].bytes;
      // Row 41 is odd, so D41 is false, written as a boolean 0. E41 follows it directly because
      // C41 was never written.
      EXPECT_TRUE(
          first["xl/worksheets/sheet1.xml"].contains("<c r=\"D41\" t=\"b\"><v>0</v></c><c r=\"E41\"><v>"));
      continue;
    }
    EXPECT_EQ(filled, firstListing);
    for (const auto& [part, bytes] : first) EXPECT_EQ(parts[part].bytes, bytes) << part;
  }
}

TEST_F(WorkbookTest, EditsAfterAFillBelowTheTemplateFindEveryFilledRow) {
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  // Rows 41 to 50 filled below the template, in columns A and C.
  for (int r = 41; r <= 50; ++r) {
    ws.cell(r, 1).setValue(QStringLiteral("列%1").arg(r));
    ws.cell(r, 3).setValue(r);
  }
  ws.setRowHeight(43, 30);
  ws.cell(44, 2).setValue(QStringLiteral("after the height"));
  // Two rows inserted before 45: rows 45 to 50 move to 47 to 52, and rows 45 and 46 are new and
  // empty.
  ws.insertRows(45, 2);
  ws.cell(60, 1).setValue(QStringLiteral("below again"));
  // The source rows 41 and 42 lie above the insert and did not move, so their cells are copied to
  // A61:C62.
  ws.range("A41:C42").copyTo(ws.range("A61"));
  ws.insertRows(70, 1);  // below every filled row: nothing moves
  Workbook back = saveAndReopen(wb);
  // The same checks on the sheet in memory and on the reopened file.
  for (Worksheet* sheet : {&ws, &back.worksheet(1)}) {
    EXPECT_EQ(sheet->rowHeight(43), 30);
    EXPECT_EQ(sheet->cell(44, 1).text(), QStringLiteral("列44"));
    EXPECT_EQ(sheet->cell(44, 2).text(), QStringLiteral("after the height"));
    EXPECT_EQ(sheet->cell(45, 1).text(), QString());
    EXPECT_EQ(sheet->cell(47, 1).text(), QStringLiteral("列45"));
    EXPECT_EQ(sheet->cell(52, 3).text(), QStringLiteral("50"));
    EXPECT_EQ(sheet->cell(60, 1).text(), QStringLiteral("below again"));
    EXPECT_EQ(sheet->cell(61, 1).text(), QStringLiteral("列41"));
    EXPECT_EQ(sheet->cell(62, 3).text(), QStringLiteral("42"));
  }
}

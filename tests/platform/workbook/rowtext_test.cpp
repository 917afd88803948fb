// Rows kept as text: the reader of a row's XML against the XML library's own reading and printing, and
// a sheet read that way against the same sheet read whole, edit for edit and byte for byte.
#include "platform/workbook/rowtext.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QTemporaryDir>
#include <pugixml.hpp>
#include <string>

#include "package.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xmlutil.h"

using namespace tavo::workbook;
using namespace tavo::workbook::detail;

namespace {

// The row as the document holds and prints it, without its "spans".
std::string printedByTheDocument(const std::string& row) {
  // The fragment is parsed alone with kParseFlags. spans is removed before printing because
  // scanRow's output leaves it out, as the first plain case shows.
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_buffer(row.data(), row.size(), kParseFlags, pugi::encoding_utf8)) << row;
  doc.first_child().remove_attribute("spans");
  // Collects pugixml's printed output in a string. format_raw adds no indentation or line breaks.
  struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  } writer;
  doc.first_child().print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return writer.out;
}

TEST(RowText, APlainRowReadsAsTheDocumentWouldPrintIt) {
  // first and last are the columns of the first and last cells as written, not the smallest and
  // largest. An empty row gives 0 and 0. In the row 5 case B5 comes before $A$5, which gives first
  // 2, last 1 and ordered false. XFD is column 16384.
  struct Case {
    const char* text;
    int row, first, last;
    bool ordered;
  };
  const Case cases[] = {
      {R"(<row r="1" spans="1:3"><c r="A1" s="2"/><c r="C1" t="s"><v>12</v></c></row>)", 1, 1, 3, true},
      {R"(<row r="7"/>)", 7, 0, 0, true},
      {R"(<row spans="2:2" r="8" ht="20" customHeight="1"><c r="B8"><v>1.5</v></c></row>)", 8, 2, 2, true},
      // As a person or another tool writes it: white space, single quotes, empty elements.
      {"<row  r='3' >\n  <c r='A3' >\r\n <v>1</v> </c>\n  <c r=\"B3\"><v></v></c>\n</row >", 3, 1, 2, true},
      {R"(<row r="4"><c r="A4" t="inlineStr"><is><t xml:space="preserve"> 甲 乙 </t></is></c></row>)", 4, 1,
       1, true},
      {R"(<row r="5"><c r="B5" t="str"><v> </v></c><c r="$A$5"><v>x'y</v></c></row>)", 5, 2, 1, false},
      {R"(<row r="6" x14ac:dyDescent="0.25" a="x>y"><c r="XFD6"/></row>)", 6, 16384, 16384, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "before";
    // A second row follows the first, so the scan must stop at the end of the first: length covers
    // the first row's text alone. out starts as "before" to show that scanRow appends to it.
    const RowScan scan = scanRow(std::string(c.text) + "<row r=\"99\"/>", out);
    ASSERT_EQ(scan.kind, RowScan::Plain);
    EXPECT_EQ(scan.length, std::string_view(c.text).size());
    EXPECT_EQ(out, "before" + printedByTheDocument(c.text));
    EXPECT_EQ(scan.row, c.row);
    EXPECT_EQ(scan.first, c.first);
    EXPECT_EQ(scan.last, c.last);
    EXPECT_EQ(scan.ordered, c.ordered);
  }
}

TEST(RowText, RowsThatTheDocumentMustHoldOrThatItCannotReadAreLeftToIt) {
  // Document rows are well formed but left to the XML document. Examples are formulas, entities, a
  // '>' or control character in text, quotes written as entities or inside other quotes, comments,
  // CDATA, mixed text, a missing r, a cell whose s precedes r, a row whose ht precedes r, row 0 or
  // 1048577, cell A0, extLst, and a c nested in is. Unknown covers a prefixed row, unclosed or
  // unterminated elements, malformed attributes, a commented-out row and a DOCTYPE.
  struct Case {
    const char* text;
    RowScan::Kind kind;
  };
  const Case cases[] = {
      {R"(<row r="1"><c r="A1"><f>B1*2</f><v>0</v></c></row>)", RowScan::Document},
      {R"(<row r="1"><c r="A1"><v>1&amp;2</v></c></row>)", RowScan::Document},
      {R"(<row r="1"><c r="A1"><v>1>2</v></c></row>)", RowScan::Document},
      {R"(<row r="1"><c r="A1" t="str"><v>a)"
       "\x01"
       R"(b</v></c></row>)",
       RowScan::Document},
      {R"(<row r="1"><c r="A1" a="x&quot;y"/></row>)", RowScan::Document},
      {R"(<row r="1"><c r="A1" a='x"y'/></row>)", RowScan::Document},
      {R"(<row r="1"><!-- note --><c r="A1"/></row>)", RowScan::Document},
      {R"(<row r="1"><c r="A1"><v><![CDATA[1]]></v></c></row>)", RowScan::Document},
      {R"(<row r="1"><c r="A1">x<v>1</v></c></row>)", RowScan::Document},
      {R"(<row><c r="A1"/></row>)", RowScan::Document},
      {R"(<row r="1"><c><v>1</v></c></row>)", RowScan::Document},
      {R"(<row r="1"><c s="1" r="A1"/></row>)", RowScan::Document},
      {R"(<row ht="20" r="1"/>)", RowScan::Document},
      {R"(<row r="0"/>)", RowScan::Document},
      {R"(<row r="1048577"/>)", RowScan::Document},
      {R"(<row r="1"><c r="A0"/></row>)", RowScan::Document},
      {R"(<row r="1"><extLst/></row>)", RowScan::Document},
      {R"(<row r="1"><c r="A1"><is><c r="B1"/></is></c></row>)", RowScan::Document},
      {R"(<x:row r="1"/>)", RowScan::Unknown},
      {R"(<row r="1"><c r="A1"></row>)", RowScan::Unknown},
      {R"(<row r="1"><c r="A1"/>)", RowScan::Unknown},
      {R"(<row r="1" r2/>)", RowScan::Unknown},
      {R"(<row r="1"r2="2"/>)", RowScan::Unknown},
      {R"(<!-- <row r="1"/> -->)", RowScan::Unknown},
      {R"(<row r="1"><!DOCTYPE x></row>)", RowScan::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "before";
    const RowScan scan = scanRow(c.text, out);
    EXPECT_EQ(scan.kind, c.kind);
    // Neither refusal appends anything. Only a Document row reports a length, so a caller can step
    // over it.
    EXPECT_EQ(out, "before");
    if (c.kind == RowScan::Document) {
      EXPECT_EQ(scan.length, std::string_view(c.text).size());
    }
  }
}

TEST(RowText, ARowWrittenUnderAnotherNumberRenumbersItselfAndItsCells) {
  const std::string row = R"(<row r="12" ht="20"><c r="A12" s="1"/><c r="$AB$12"><v>12</v></c></row>)";
  std::string out;
  // Written under its own number, the row is copied unchanged.
  appendRow(row, 12, out);
  EXPECT_EQ(out, row);
  out.clear();
  // Under 1048576 the row's r and every cell's r are rewritten. The absolute $AB$12 becomes the
  // plain AB1048576.
  appendRow(row, 1048576, out);
  EXPECT_EQ(out, R"(<row r="1048576" ht="20"><c r="A1048576" s="1"/><c r="AB1048576"><v>12</v></c></row>)");
}

// A sheet of many rows of every kind, large enough for its rows to be kept as text, and the same sheet
// with a comment among its rows, which makes it read whole into the document as every sheet once was.
constexpr int kRows = 16000;

// Each row's shape is chosen by its number, in order. A multiple of 97 (e.g. 194) holds a formula.
// Otherwise a multiple of 50 (e.g. 200, 250) is written with single quotes, white space, height 30
// and the inline text A&B. Otherwise a multiple of 7 is an empty row. Otherwise a number not
// divisible by 3 (e.g. 2) holds three cells with C before B. The remaining multiples of 3 are
// never written.
QByteArray sheetXml(bool readWhole) {
  QByteArray rows;
  for (int r = 1; r <= kRows; ++r) {
    const QByteArray n = QByteArray::number(r);
    if (r % 97 == 0) {
      rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><f>B" + n + "*2</f><v>4</v></c><c r=\"B" + n +
              "\"><v>2</v></c></row>";
    } else if (r % 50 == 0) {
      rows += "\n  <row r='" + n + "' spans='1:3' ht='30' customHeight='1'>\n    <c r='A" + n +
              "' s='1' t='inlineStr'><is><t>A&amp;B</t></is></c>\n  </row>";
    } else if (r % 7 == 0) {
      rows += "<row r=\"" + n + "\"/>";
    } else if (r % 3 != 0) {
      rows += "<row r=\"" + n + "\" spans=\"1:3\"><c r=\"A" + n + "\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"C" +
              n + "\"><v>" + n + ".5</v></c><c r=\"B" + n + "\" s=\"1\"/></row>";
    }
    // The comment is placed after row 350 (a multiple of 50), among the rows inside sheetData.
    if (readWhole && r == 350) rows += "<!-- read whole -->";
  }
  // The merged cells and the row break after sheetData must survive the rewrite of the rows.
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
         R"(<dimension ref="A1:C16000"/><sheetData>)" +
         rows +
         R"(</sheetData><mergeCells count="1"><mergeCell ref="A10:C10"/></mergeCells>)"
         R"(<rowBreaks count="1" manualBreakCount="1"><brk id="99" max="16383" man="1"/></rowBreaks>)"
         R"(</worksheet>)";
}

// A minimal package with one sheet named in workbook.xml. Shared string 0 is the text row 2 reads,
// and cellXfs has two entries, so s="1" gives a thin left border.
tavo::test::PartList templateParts(const QByteArray& sheet) {
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const QByteArray ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  return {
      {"[Content_Types].xml",
       R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" )"
       "ContentType=\"" +
           ct + "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + ct +
           "worksheet+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + ct +
           "sharedStrings+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"" + ct +
           "styles+xml\"/></Types>"},
      {"_rels/.rels",
       R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
       R"(<sheets><sheet name="明細" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
           "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
           "styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet},
      {"xl/sharedStrings.xml",
       R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
       R"(count="1" uniqueCount="1"><si><t>品名</t></si></sst>)"},
      {"xl/styles.xml",
       R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
       R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill>)"
       R"(<patternFill patternType="none"/></fill></fills><borders count="2"><border/><border><left )"
       R"(style="thin"/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf )"
       R"(numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="2"><xf )"
       R"(numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="0" fillId="0" )"
       R"(borderId="1" xfId="0" applyBorder="1"/></cellXfs></styleSheet>)"},
  };
}

// What a print does to a long template: reads and writes cells among its rows, inserts rows, copies a
// block, sets heights, clears a range and fills rows below the last one.
void print(Worksheet& ws) {
  EXPECT_EQ(ws.cell(2, 1).text(), QStringLiteral("品名"));
  EXPECT_EQ(ws.cell(200, 1).text(), QStringLiteral("A&B"));
  EXPECT_EQ(ws.rowHeight(250), 30);
  EXPECT_EQ(ws.cell(194, 1).formula(), QStringLiteral("B194*2"));
  ws.cell(5, 2).setValue(QStringLiteral("第五列"));
  ws.cell(8, 4).setValue(8);
  ws.insertRows(20, 3);
  // Inserting three rows at 20 moves the formula of row 194 to 197 and shifts its reference from
  // B194 to B197.
  EXPECT_EQ(ws.cell(197, 1).formula(), QStringLiteral("B197*2"));
  ws.cell(400, 3).setValue(1.25);
  ws.range("A30:C31").copyTo(ws.range("A600"));
  ws.range("A40:C41").setBorders();
  ws.setRowHeight(500, 24);
  ws.range("A450:C452").clearContents();
  // These rows lie beyond row 16000, so they are filled past the end of the existing rows.
  ws.cell(kRows + 10, 1).setValue(QStringLiteral("合計"));
  ws.cell(kRows + 20, 2).setValue(720);
}

TEST(RowText, ASheetReadWithItsRowsAsTextSavesAsTheSameSheetReadWhole) {
  // 1 << 20 bytes is 1 MiB.
  ASSERT_GT(sheetXml(false).size(), 1 << 20);
  QTemporaryDir dir;
  // Index 0 holds the sheet read with its rows as text, index 1 the sheet read whole.
  QByteArray saved[2];
  QList<UsedCell> used[2];
  for (const bool whole : {false, true}) {
    const QString source = dir.filePath(whole ? "whole.xlsx" : "text.xlsx");
    ASSERT_TRUE(tavo::test::writeParts(source, templateParts(sheetXml(whole))));
    Workbook wb = Workbook::open(source);
    print(wb.worksheet(1));
    const QString out = dir.filePath(whole ? "whole-out.xlsx" : "text-out.xlsx");
    wb.saveAs(out);
    saved[whole] = tavo::test::readPackage(out)["xl/worksheets/sheet1.xml"].bytes;
    // The saved output is reopened, and its used cells are compared pair by pair: position, value
    // and formula.
    used[whole] = Workbook::open(out).worksheet(1).usedCells();
  }
  EXPECT_FALSE(saved[0].isEmpty());
  // The two paths must write identical sheet bytes. For example, row 698 (not divisible by 3, 7,
  // 50 or 97) becomes row 701 after the three inserted rows. Its cells keep their written order, C
  // before B, with the value 698.5.
  EXPECT_TRUE(saved[0] == saved[1]);
  ASSERT_EQ(used[0].size(), used[1].size());
  for (qsizetype i = 0; i < used[0].size(); ++i) {
    EXPECT_EQ(used[0][i].row, used[1][i].row);
    EXPECT_EQ(used[0][i].column, used[1][i].column);
    EXPECT_EQ(used[0][i].value, used[1][i].value);
    EXPECT_EQ(used[0][i].formula, used[1][i].formula);
  }
  // The rows below the inserted ones carry their new positions, the cells theirs.
  EXPECT_TRUE(
      saved[0].contains(R"(<row r="701"><c r="A701" s="1" t="s"><v>0</v></c><c r="C701"><v>698.5</v>)"));
}

TEST(RowText, ARowRefusedAmongRowsKeptAsTextRefusesTheSheet) {
  QTemporaryDir dir;
  QByteArray xml = sheetXml(false);
  // Row 2 is replaced by a row holding cell A0, and row 2's content becomes row 3. Row 3 is never
  // written by sheetXml, since 3 is a multiple of 3, so no row number repeats.
  xml.replace(R"(<row r="2" spans="1:3">)", R"(<row r="2"><c r="A0"/></row><row r="3" spans="1:3">)");
  const QString source = dir.filePath("bad.xlsx");
  ASSERT_TRUE(tavo::test::writeParts(source, templateParts(xml)));
  Workbook wb = Workbook::open(source);
  try {
    // Opening does not throw. The refusal comes at the first cell read, even though A1 itself is
    // ordinary, because the whole sheet is refused.
    wb.worksheet(1).cell(1, 1).value();
    FAIL() << "a cell outside the sheet was read";
  } catch (const WorkbookError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("儲存格位置超出工作表範圍")))
        << e.message().toStdString();
  }
}

}  // namespace

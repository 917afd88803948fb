// Reading how a sheet looks without changing it: hidden columns and the style record of a cell.
#include <gtest/gtest.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "platform/workbook/workbook.h"

using namespace tavo::workbook;

namespace {

// A package with one sheet whose columns B:C have width 0, E is hidden, F has a style of its own; row 2
// carries a row style; A1 and B1 share style 2, C1 has style 3.
QString writeSheet(const QString& path) {
  const std::map<std::string, std::string> parts = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
       R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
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
       R"(</Relationships>)"},
      {"xl/worksheets/sheet1.xml",
       R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
       R"(<cols><col min="2" max="3" width="0" customWidth="1"/><col min="4" max="4" width="12" hidden="0"/>)"
       R"(<col min="5" max="5" width="9" hidden="1"/><col min="6" max="6" width="9" style="4"/></cols><sheetData>)"
       R"(<row r="1"><c r="A1" s="2"><v>1</v></c><c r="B1" s="2"/><c r="C1" s="3"/></row>)"
       R"(<row r="2" s="5" customFormat="1"><c r="A2"/></row>)"
       R"(</sheetData></worksheet>)"},
  };
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, xml] : parts)
    zip_file_add(za, name.c_str(), zip_source_buffer(za, xml.data(), xml.size(), 0), 0);
  zip_close(za);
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
  EXPECT_EQ(ws.cell(1, 1).styleIndex(), 2);
  EXPECT_EQ(ws.cell(1, 2).styleIndex(), ws.cell(1, 1).styleIndex());
  EXPECT_EQ(ws.cell(1, 3).styleIndex(), 3);
  // A cell of a styled row or column that holds nothing yet reports the format it would get.
  EXPECT_EQ(ws.cell(2, 2).styleIndex(), 5);
  EXPECT_EQ(ws.cell(3, 6).styleIndex(), 4);
  EXPECT_EQ(ws.cell(3, 1).styleIndex(), 0);
  // A range answers for its top-left cell.
  EXPECT_EQ(ws.range("C1:F3").styleIndex(), 3);
}

}  // namespace

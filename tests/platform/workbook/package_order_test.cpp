// Templates are files the user may re-save with any tool, and a zip package may list its parts in any
// order: filling and saving must not depend on where the worksheets, shared strings and styles lie.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include "package.h"
#include "platform/workbook/workbook.h"
#include "test_support.h"

using namespace tavo::workbook;

namespace {

// Part names as they appear inside the package. The cases pass them to repack to move those parts
// to the front or the back of the entry list.
const std::string kSheet1 = "xl/worksheets/sheet1.xml";
const std::string kSheet2 = "xl/worksheets/sheet2.xml";
const std::string kStrings = "xl/sharedStrings.xml";
const std::string kStyles = "xl/styles.xml";

// Every cell's text of a block of every worksheet, row by row.
QStringList cellTexts(Workbook& wb) {
  QStringList texts;
  // Only a fixed block is compared, rows 1 to 45 and columns 1 to 8 of each sheet, so cells
  // outside it are never checked.
  for (int s = 1; s <= wb.worksheetCount(); ++s)
    for (int r = 1; r <= 45; ++r)
      for (int c = 1; c <= 8; ++c) texts << wb.worksheet(s).cell(r, c).text();
  return texts;
}

TEST(PackageOrder, AnyEntryOrderIsFilledSavedAndReopened) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Each case names a template and the parts to place first or last. Empty lists keep the order
  // the file was delivered in. The "between" cases end with shared strings, sheet1 and styles, in
  // that order, so the sheet lies between the two parts it refers to.
  const struct {
    const char* name;
    QString source;
    std::vector<std::string> leading, trailing;
  } cases[] = {
      {"list-as-delivered", tavo::test::dataBuildPath(u"/Pother/工程類別.xlsx"), {}, {}},
      {"list-sheet-first", tavo::test::dataBuildPath(u"/Pother/工程類別.xlsx"), {kSheet1}, {}},
      {"list-sheet-last", tavo::test::dataBuildPath(u"/Pother/工程類別.xlsx"), {}, {kSheet1}},
      {"list-sheet-between",
       tavo::test::dataBuildPath(u"/Pother/工程類別.xlsx"),
       {},
       {kStrings, kSheet1, kStyles}},
      {"cover-as-delivered", tavo::test::dataBuildPath(u"/test/測試範本.xlsx"), {}, {}},
      {"cover-sheets-first", tavo::test::dataBuildPath(u"/test/測試範本.xlsx"), {kSheet2, kSheet1}, {}},
      {"cover-sheets-last", tavo::test::dataBuildPath(u"/test/測試範本.xlsx"), {}, {kSheet2, kSheet1}},
      {"cover-sheet-between",
       tavo::test::dataBuildPath(u"/test/測試範本.xlsx"),
       {},
       {kStrings, kSheet1, kStyles}},
  };
  QStringList outputs;
  std::map<QString, QStringList> expected;  // by source: the cells saved from the delivered order
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QFileInfo::exists(c.source)) << "the build writes the templates";
    const QString repacked = dir.filePath(QStringLiteral("%1-template.xlsx").arg(c.name));
    ASSERT_TRUE(tavo::test::repack(c.source, repacked, c.leading, c.trailing));
    const auto parts = tavo::test::readParts(repacked);
    // Checks that repack did what was asked: the last trailing part ends the package and the first
    // leading part opens it.
    if (!c.trailing.empty()) {
      ASSERT_EQ(parts.back().first, c.trailing.back());
    }
    if (!c.leading.empty()) {
      ASSERT_EQ(parts.front().first, c.leading.front());
    }

    const QString output = dir.filePath(QStringLiteral("%1.xlsx").arg(c.name));
    {
      // The inner block ends this workbook's lifetime before the saved output is opened again.
      Workbook wb = Workbook::open(repacked);
      Worksheet& ws = wb.worksheet(1);
      ws.cell(3, 1).setValue(QStringLiteral("甲：木作 %1").arg(c.name));
      ws.cell(3, 2).setValue(1234.5);
      // Inserting two rows at row 3 moves what was just written there down to row 5. C4 is written
      // after the insert, so it stays at row 4, and row 3 is left empty.
      ws.insertRows(3, 2);
      ws.cell(4, 3).setValue(7);
      wb.saveAs(output);
    }
    Workbook back = Workbook::open(output);
    Worksheet& ws = back.worksheet(1);
    EXPECT_EQ(ws.cell(5, 1).text(), QStringLiteral("甲：木作 %1").arg(c.name));
    EXPECT_EQ(ws.cell(5, 2).value(), QVariant(1234.5));
    // The integer 7 is expected back as the double 7.0.
    EXPECT_EQ(ws.cell(4, 3).value(), QVariant(7.0));
    EXPECT_FALSE(ws.cell(3, 1).value().isValid());
    QStringList texts = cellTexts(back);
    // A5 holds the case name, so it is masked with "*" to let every output of one template match.
    texts.replaceInStrings(QString::fromUtf8(c.name), QStringLiteral("*"));
    // The delivered-order case of each template comes first in the list, so its cells become the
    // reference for the rest.
    if (!expected.count(c.source)) {
      expected[c.source] = texts;
    } else {
      EXPECT_EQ(texts, expected[c.source]) << "the same cells whatever the entry order";
    }
    outputs << output;
  }

  // The checks above have already run when the test is skipped here.
  if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
    GTEST_SKIP() << "soffice is not installed";
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(outputs, dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), outputs.size()) << error.toStdString();
  for (int i = 0; i < pdfs.size(); ++i) {
    EXPECT_TRUE(tavo::test::readFile(pdfs[i]).startsWith("%PDF")) << outputs[i].toStdString();
    const QString text = tavo::test::pdfText(pdfs[i]);
    // Text is only checked when pdfText extracts some; an empty extraction is not counted as a
    // failure.
    if (!text.isEmpty()) {
      EXPECT_TRUE(text.contains(QStringLiteral("甲：木作"))) << outputs[i].toStdString();
    }
  }
}

}  // namespace

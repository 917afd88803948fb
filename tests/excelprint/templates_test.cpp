// The delivered quotation templates, read back through the workbook layer and printed by a real
// spreadsheet program: they must fit the print ranges the program delivers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/workbook/workbook.h"
#include "shell/core/settings.h"
#include "test_support.h"

using namespace tavo::workbook;
using tavo::shell::CellRange;
using tavo::shell::PrintRanges;

namespace {

const QStringList kPlaceholders = {"#客戶名稱#",   "#工程名稱#", "#工程地址#", "#客戶電話#", "#客戶傳真#",
                                   "#客戶聯絡人#", "#年#",       "#月#",       "#日#",       "#單號#",
                                   "#業務#",       "#公司名稱#", "#公司地址#", "#公司電話#", "#公司傳真#",
                                   "#公司統編#",   "#公司email#"};

struct Area {
  int top, left, bottom, right;
  bool contains(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
};

Area areaOf(const CellRange& r) {
  return {r.top.toInt(), r.left.at(0).unicode() - 64, r.bottom.toInt(), r.right.at(0).unicode() - 64};
}

struct SheetCase {
  int index;
  QStringList captions;  // row 7 from A
  QString hidden;        // columns hidden among A to J
  Area placeholders;     // where the prints look for placeholders
  bool footer;           // rows 38-39 carry the page footer
};

struct TemplateCase {
  const char* path;
  QList<SheetCase> sheets;
};

const PrintRanges kDelivered;
const QStringList kCover = {"項次", "項目", "單位", "數量", "金額"};
const QStringList kDetail = {"項次", "品名規格", "單位", "數量", "單價", "金額", "備註"};
const QStringList kCostDetail = {"項次", "品名規格", "單位",     "數量", "單價",
                                 "金額", "成本",     "成本複計", "比例", "備註"};

QList<TemplateCase> cases() {
  const Area cover = areaOf(kDelivered.cover.placeholders);
  const Area detail = areaOf(kDelivered.detail.placeholders);
  // The single sheet's placeholders are searched in rows 1 to (first output row - 2) by the continuous
  // print and in the cover range by the others, both from A to G at the least.
  const Area single{1, 1, 6, 7};
  return {
      {"PrintQ/報價單.xlsx", {{1, kCover, "", cover, true}, {2, kDetail, "HIJ", detail, true}}},
      {"PrintS/空白報價單.xlsx", {{1, kCover, "", cover, true}, {2, kDetail, "HIJ", detail, true}}},
      {"PrintC/成本分析.xlsx",
       {{1, kCover + QStringList{"成本", "毛利"}, "", cover, true}, {2, kCostDetail, "", detail, true}}},
      {"PrintNF/單張報價單.xlsx", {{1, kDetail, "HIJ", single, false}}},
  };
}

QString templatePath(const char* relative) {
  return tavo::test::dataBuildPath(u"/") + QString::fromUtf8(relative);
}

TEST(QuotationTemplates, FitTheDeliveredPrintRanges) {
  for (const TemplateCase& t : cases()) {
    SCOPED_TRACE(t.path);
    ASSERT_TRUE(QFileInfo::exists(templatePath(t.path))) << "the build writes the templates";
    Workbook wb = Workbook::open(templatePath(t.path));
    EXPECT_EQ(wb.worksheetCount(), t.sheets.size());
    for (const SheetCase& s : t.sheets) {
      SCOPED_TRACE(s.index);
      Worksheet& ws = wb.worksheet(s.index);

      // Every placeholder once, each inside the range the prints search; none elsewhere.
      QStringList found;
      for (int r = 1; r <= 60; ++r)
        for (int c = 1; c <= 10; ++c) {
          const QString text = ws.cell(r, c).text();
          for (const QString& p : kPlaceholders)
            for (qsizetype at = text.indexOf(p); at >= 0; at = text.indexOf(p, at + 1)) {
              found << p;
              EXPECT_TRUE(s.placeholders.contains(r, c))
                  << p.toStdString() << " in row " << r << " column " << c;
            }
        }
      found.sort();
      QStringList all = kPlaceholders;
      all.sort();
      EXPECT_EQ(found, all);

      for (int c = 0; c < s.captions.size(); ++c) EXPECT_EQ(ws.cell(7, c + 1).text(), s.captions[c]);
      for (int c = 1; c <= 10; ++c)
        EXPECT_EQ(ws.columnHidden(c), s.hidden.contains(QChar(u'A' + c - 1))) << "column " << c;

      // Output rows: empty, no formula, no merge, the same format and height on every row, so the
      // prints' copied page blocks and inserted rows look like the template's.
      for (const QString& merged : ws.mergedRanges()) {
        const Range m = ws.range(merged);
        EXPECT_TRUE(m.lastRow() < 8 || m.row() > 37) << merged.toStdString();
      }
      for (int r = 8; r <= 37; ++r) {
        EXPECT_EQ(ws.rowHeight(r), ws.rowHeight(8)) << "row " << r;
        for (int c = 1; c <= 10; ++c) {
          EXPECT_FALSE(ws.cell(r, c).value().isValid()) << "row " << r << " column " << c;
          EXPECT_TRUE(ws.cell(r, c).formula().isEmpty()) << "row " << r << " column " << c;
          EXPECT_EQ(ws.cell(r, c).styleIndex(), ws.cell(8, c).styleIndex()) << "row " << r << " column " << c;
        }
      }
      EXPECT_NE(ws.cell(8, 5).styleIndex(), 0) << "line cells carry borders and number formats";
      EXPECT_EQ(ws.cell(8, 5).numberFormat(), QStringLiteral("#,##0"));
      EXPECT_EQ(ws.cell(8, 5).border(Side::Bottom), BorderWeight::Thin);

      // The page footer stands in rows 38-39, or nowhere on the sheet.
      QStringList below;
      for (int r = 38; r <= 60; ++r)
        for (int c = 1; c <= 10; ++c)
          if (!ws.cell(r, c).text().isEmpty()) below << QStringLiteral("%1:%2").arg(r).arg(c);
      if (s.footer) {
        EXPECT_FALSE(below.isEmpty());
        for (const QString& cell : below)
          EXPECT_LE(cell.section(':', 0, 0).toInt(), 39) << cell.toStdString();
      } else {
        EXPECT_EQ(below, QStringList());
      }
    }
  }
}

TEST(QuotationTemplates, TheSingleSheetRepeatsItsHeaderAndPrintsAToJ) {
  Workbook wb = Workbook::open(templatePath("PrintNF/單張報價單.xlsx"));
  Worksheet& ws = wb.worksheet(1);
  EXPECT_EQ(ws.pageSetup().printTitleRows(), QStringLiteral("$1:$7"));
  EXPECT_EQ(ws.pageSetup().printArea(), QStringLiteral("$A:$J"));
  // Rows inserted at row 10 take row 9's format: rows 9 and 10 are alike.
  EXPECT_EQ(ws.rowHeight(9), ws.rowHeight(10));
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(ws.cell(9, c).styleIndex(), ws.cell(10, c).styleIndex());
  ws.insertRows(10, 3);
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(ws.cell(11, c).styleIndex(), ws.cell(9, c).styleIndex());
}

// A real spreadsheet program prints each sheet on exactly one page, with the captions and the
// placeholders in a font that holds them.
TEST(QuotationTemplates, LibreOfficePrintsEverySheetOnOnePage) {
  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "soffice is not installed";
  QTemporaryDir dir;
  QStringList files;
  for (const TemplateCase& t : cases()) files << templatePath(t.path);
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(files, dir.path(), &error);
  ASSERT_EQ(pdfs.size(), files.size()) << error.toStdString();
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  const QList<TemplateCase> all = cases();
  for (int i = 0; i < pdfs.size(); ++i) {
    const QString text = tavo::test::pdfText(pdfs[i]);
    SCOPED_TRACE(text.toStdString());
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), all[i].sheets.size()) << all[i].path;
    for (int p = 0; p < pages.size(); ++p) {
      for (const QString& caption : all[i].sheets[p].captions)
        EXPECT_TRUE(pages[p].contains(caption)) << caption.toStdString();
      for (const QString& placeholder : kPlaceholders)
        EXPECT_TRUE(pages[p].contains(placeholder)) << placeholder.toStdString();
    }
  }
}

}  // namespace

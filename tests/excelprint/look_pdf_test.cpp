// How the quotation prints look on paper: every written row keeps the look of a line row however far
// the list runs, the continuous sheet ends with its closing block, and nine-digit amounts are readable.
// The saved workbooks are read back, and LibreOffice prints them to PDF.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include "../../bench/shared/quotation20000.h"
#include "excelprint/printentries.h"
#include "platform/workbook/workbook.h"
#include "print_fixture.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

using workbook::BorderWeight;
using workbook::Side;
using workbook::Workbook;

bool toolsMissing() {
  return QStandardPaths::findExecutable("soffice").isEmpty() ||
         QStandardPaths::findExecutable("pdftotext").isEmpty();
}

QString print(PrintEntry entry, const quotefile::QuotationFileData& data, const QTemporaryDir& dir) {
  quotemodel::QuotationDocument document;
  EXPECT_TRUE(document.fromFileData(data));
  return printAndSave(printEntry(entry), document, false, dir.path()).xlsx;
}

// On every entry the amount in words, its NT figure and each note read as one text across their row,
// not crossed by the column borders: their cells are merged. A grayed tax check, as an old file may
// hold it, says 含稅 in the words as it prints the tax row.
TEST(PrintLook, WordsFigureAndNotesAreMergedAcrossTheirRowsOnEveryEntry) {
  quotefile::ReadResult read = quotefile::readQuotationFile(
      tavo::test::testSourcePath(u"excelprint/cases/single-sheet/quotation.tvo"));
  ASSERT_TRUE(read.ok());
  read.data.checks[2] = 2;
  QTemporaryDir dir;
  for (const PrintEntryRow& row : printEntries()) {
    SCOPED_TRACE(row.name);
    quotemodel::QuotationDocument document;
    ASSERT_TRUE(document.fromFileData(read.data));
    Workbook book = Workbook::open(printAndSave(row, document, false, dir.path()).xlsx);
    int words = 0, notes = 0;
    for (int s = 1; s <= book.worksheetCount(); ++s)
      for (const workbook::UsedCell& c : book.worksheet(s).usedCells()) {
        const QString text = c.value.toString();
        const bool isWords = text.contains(QStringLiteral("總價合計"));
        const bool isNote =
            text.startsWith(QStringLiteral("本報價有效期限")) || text.startsWith(QStringLiteral("付款方式"));
        if (!isWords && !isNote && !text.startsWith(QStringLiteral("NT:$"))) continue;
        auto area = book.worksheet(s).cell(c.row, c.column).mergeArea();
        EXPECT_GT(area.lastColumn(), c.column) << s << " " << c.row << " " << text.toStdString();
        words += isWords;
        notes += isNote;
        if (isWords && text.contains(QStringLiteral("元整"))) {
          EXPECT_TRUE(text.contains(QStringLiteral("含稅")));
        }
      }
    EXPECT_EQ(words, 1);
    EXPECT_EQ(notes, 2);
  }
}

// 5 areas of the same 10 work types, 20 lines each: 1,000 lines.
quotefile::QuotationFileData thousandLines() { return bench::buildQuotationFile({5, 10, 20}); }

// Far past the template's 30 formatted rows, every row of the single sheet down to the words is boxed
// like a line row, and its amounts are grouped (its pages are read with every entry's below).
TEST(PrintLook, AThousandLineSingleSheetBoxesAndGroupsEveryRow) {
  QTemporaryDir dir;
  const QString xlsx = print(PrintEntry::mPs, thousandLines(), dir);
  Workbook book = Workbook::open(xlsx);
  auto& ws = book.worksheet(1);
  int last = 0;
  for (const workbook::UsedCell& c : ws.usedCells()) last = std::max(last, c.row);
  ASSERT_GT(last, 1000);
  ASSERT_TRUE(ws.cell(last, 1).text().startsWith(QStringLiteral("總價合計")));
  for (int row = 8; row < last; ++row)
    for (int column = 1; column <= 7; ++column) {
      auto cell = ws.cell(row, column);
      ASSERT_EQ(cell.border(Side::Bottom), BorderWeight::Thin) << row << " " << column;
      ASSERT_EQ(cell.border(Side::Right), BorderWeight::Thin) << row << " " << column;
      if (column == 5 || column == 6) {
        ASSERT_EQ(cell.numberFormat(), QStringLiteral("#,##0")) << row;
      }
    }
}

// The 1,000-line quotation through every entry, printed by LibreOffice once for every check that reads
// the pages: every page holds a line, a subtotal or a total, and none opens with a 小計 cut from its
// group. On the single sheet, amounts of four digits and more come out grouped on every page that holds
// lines. On the continuous sheet, work types that repeat across the areas merge into one heading each: the
// sheet grows by exactly the rows it writes, so its last page holds the closing block and no page is left
// without a line.
TEST(PrintLook, AThousandLinesPrintOnlyPagesThatHoldLinesOrTotalsOnEveryEntry) {
  if (toolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir dir;
  QStringList files;
  QList<PrintEntry> entries;
  for (const PrintEntryRow& row : printEntries()) {
    quotemodel::QuotationDocument document;
    ASSERT_TRUE(document.fromFileData(thousandLines()));
    files << printAndSave(row, document, false, dir.path()).xlsx;
    entries << row.entry;
  }
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(files, dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), files.size()) << error.toStdString();
  for (int i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(files[i].toStdString());
    EXPECT_EQ(pageFaults(tavo::test::pdfText(pdfs[i], true)), QStringList());
    const QStringList pages = tavo::test::pdfText(pdfs[i]).split(QChar('\f'), Qt::SkipEmptyParts);
    if (entries[i] == PrintEntry::mPs) {
      EXPECT_GE(pages.size(), 25);
      for (int p = 1; p < pages.size() - 1; ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("11,700"))) << p;
      EXPECT_FALSE(pages.join(QString()).contains(QStringLiteral("11700")));
    }
    if (entries[i] == PrintEntry::mPscon) {
      ASSERT_GE(pages.size(), 2);
      EXPECT_TRUE(pages.last().contains(QStringLiteral("總價合計"))) << pages.last().toStdString();
      for (int p = 0; p < pages.size(); ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("木作隔間牆")) ||
                    pages[p].contains(QStringLiteral("合")))
            << p;
    }
  }
}

// A quotation of nine digits (its figures worked out from its lines: 197,261,288 NT$) with a design fee
// and a discount, printed by every entry: no cell shows "#" in place of its figure, and the entries with
// prices show the total and a unit price of eight digits in full.
TEST(PrintLook, NineDigitAmountsPrintInFullOnEveryEntry) {
  if (toolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  quotefile::QuotationFileData data = bench::buildQuotationFile({2, 2, 1});
  for (quotefile::FileRow& row : data.rows) {
    row[4] = QStringLiteral("1");
    row[5] = QStringLiteral("29000000");
    row[6] = QStringLiteral("29000000");
    row[7] = QStringLiteral("25000000.5");
    row[8] = QStringLiteral("25000000.5");
  }
  data.rows[0][5] = data.rows[0][6] = QStringLiteral("99999999");
  data.designFee = {QStringLiteral("設計費"), true, QStringLiteral("186999999"), QStringLiteral("0.01"),
                    QStringLiteral("1869999.99")};
  data.tax = {QStringLiteral("118580000"), QStringLiteral("5%"),       QStringLiteral("5929000"),
              QStringLiteral("124509000"), QStringLiteral("-1052211"), QStringLiteral("123456789")};
  data.checks = {1, 0, 1};
  QTemporaryDir dir;
  QStringList files;
  QList<bool> priced;
  for (const PrintEntryRow& row : printEntries()) {
    quotemodel::QuotationDocument document;
    ASSERT_TRUE(document.fromFileData(data));
    files << printAndSave(row, document, false, dir.path()).xlsx;
    ASSERT_EQ(document.pageEnd().quotedTotal, QStringLiteral("197261288"));
    priced << !entryOptions(row, {}, false, false, false).BlankPrices;
  }
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(files, dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), files.size()) << error.toStdString();
  for (int i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(files[i].toStdString());
    const QString text = tavo::test::pdfText(pdfs[i]);
    EXPECT_FALSE(text.contains(QChar('#'))) << text.toStdString();
    if (priced[i]) {
      EXPECT_TRUE(text.contains(QStringLiteral("197,261,288"))) << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("99,999,999"))) << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace tavo::excelprint

// Every closing block of every spreadsheet print adds up in whole NT$: the listed sums and the fees make
// 合計, 合計 + 稅金 + 折扣 make 總計, and 總計 is the document's 報價總價. Fees of halves and cents, taxed
// and untaxed, discounts with and without cents, and a file of an older version with cents in its captions.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <optional>

#include "../quotemodel/money_cases.h"
#include "excelprint/printentries.h"
#include "platform/text/numerals.h"
#include "platform/workbook/workbook.h"
#include "print_fixture.h"
#include "quotereports/headings.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

using quotemodel::QuotationDocument;
using quotemodel::test::MoneyCase;
using workbook::Workbook;
using workbook::Worksheet;

// The closing block of one sheet as printed: every figure read from its cell.
struct Closing {
  QList<double> listed;  // the group sums of a cover, or the subtotals of a list
  QMap<QString, double> fees;
  QMap<QString, QString> rateFormats;  // a fee by total: the number format of its rate
  std::optional<double> beforeTax, tax, discount, quoted;
  QString words;   // the amount in words
  QString figure;  // "NT:$...-"; empty where the layout has none
  QString dump;    // every cell of the sheet, for a failure's message
};

QString text(Worksheet& sheet, int row, int column) { return sheet.cell(row, column).value().toString(); }

// Cover layouts: labels under 品名 (B), amounts under 複價 (E), groups marked 式. Sheets without a cover:
// amounts under 金額 (F), the listed sums are the 小計 rows, or the lines of a flat list.
Closing readClosing(Worksheet& sheet, bool cover) {
  Closing out;
  const int amountColumn = cover ? 5 : 6;
  int lastRow = 0;
  for (const workbook::UsedCell& c : sheet.usedCells()) {
    lastRow = std::max(lastRow, c.row);
    out.dump += QStringLiteral("%1,%2=%3\n").arg(c.row).arg(c.column).arg(c.value.toString());
  }
  QList<double> items;
  for (int row = 1; row <= lastRow; ++row) {
    const QString name = text(sheet, row, 2);
    const QString label = QString(name).remove(u' ');
    const QVariant amount = sheet.cell(row, amountColumn).value();
    const auto number = [&] { return amount.toDouble(); };
    if (cover && text(sheet, row, 3) == QStringLiteral("式")) out.listed << number();
    if (!cover && label == QStringLiteral("小計")) out.listed << number();
    if (!cover && sheet.cell(row, 1).value().typeId() == QMetaType::Double) items << number();
    for (const QString& fee : {QStringLiteral("設計費"), QStringLiteral("監工費")})
      if (name.startsWith(fee)) {
        out.fees[fee] = number();
        if (text(sheet, row, 3) == QStringLiteral("總價"))
          out.rateFormats[fee] = sheet.cell(row, 4).numberFormat();
      }
    if (label == QStringLiteral("合計")) out.beforeTax = number();
    if (label == QStringLiteral("稅金")) out.tax = number();
    if (label == QStringLiteral("折扣")) out.discount = number();
    if (label == QStringLiteral("總計") || label == QStringLiteral("總價")) out.quoted = number();
    for (int column = 1; column <= 8; ++column) {
      const QString t = text(sheet, row, column);
      if (t.startsWith(QStringLiteral("NT:$"))) out.figure = t;
      if (t.contains(QStringLiteral("新台幣"))) out.words = t;
    }
  }
  if (out.listed.isEmpty()) out.listed = items;
  return out;
}

bool whole(double v) { return v == std::floor(v); }

// The checks every printed closing block passes, against what the case says it must print.
void expectAddsUp(const Closing& got, const MoneyCase& c, const QuotationDocument& document) {
  SCOPED_TRACE(got.dump.toStdString());
  ASSERT_TRUE(got.beforeTax && got.quoted);
  double listed = 0;
  for (const double v : got.listed) {
    EXPECT_TRUE(whole(v)) << v;
    listed += v;
  }
  EXPECT_EQ(listed, c.livingRoom + c.bedroom);
  double fees = 0;
  for (const double v : got.fees) fees += v;
  EXPECT_EQ(got.fees.value(QStringLiteral("設計費")), c.designFee);
  EXPECT_EQ(got.fees.value(QStringLiteral("監工費")), c.supervisionFee);
  EXPECT_EQ(listed + fees, *got.beforeTax) << "the sums and the fees make 合計";
  EXPECT_EQ(*got.beforeTax, c.beforeTax);
  EXPECT_EQ(got.tax.has_value(), c.tax);
  EXPECT_EQ(got.tax.value_or(0), c.taxAmount);
  EXPECT_EQ(got.discount.has_value(), c.discountAmount != 0);
  EXPECT_EQ(got.discount.value_or(0), c.discountAmount);
  EXPECT_EQ(*got.beforeTax + got.tax.value_or(0) + got.discount.value_or(0), *got.quoted)
      << "合計 + 稅金 + 折扣 make 總計";
  EXPECT_EQ(*got.quoted, c.quoted);
  EXPECT_EQ(document.pageEnd().quotedTotal, QString::number(c.quoted, 'f', 0)) << "the window's 報價總價";
  EXPECT_TRUE(got.words.contains(quotereports::AmountInWords(c.quoted))) << got.words.toStdString();
  if (!got.figure.isEmpty()) {
    EXPECT_EQ(got.figure,
              QStringLiteral("NT:$") + text::GroupThousands(static_cast<long long>(c.quoted)) + u'-');
  }
  const QString shown = QString::fromUtf8(c.rateShown);
  for (const QString& format : got.rateFormats)
    EXPECT_EQ(format, shown.contains(u'.') ? QStringLiteral("0.") +
                                                 QString(shown.size() - shown.indexOf(u'.') - 2, u'0') + u'%'
                                           : QStringLiteral("0%"));
}

// Every entry that prints prices, on every case of the table.
TEST(ClosingMoney, EveryClosingBlockAddsUpInWholeNtAndEqualsTheQuotedTotal) {
  for (const MoneyCase& c : quotemodel::test::moneyCases()) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    for (int e = 0; e <= int(PrintEntry::mPwac); ++e) {
      const PrintEntryRow& row = printEntry(PrintEntry(e));
      QuotationDocument document;
      quotemodel::test::loadMoneyCase(document, c);
      const quotemodel::PrintOptions options = entryOptions(row, {}, false, false, false);
      if (options.BlankPrices) continue;  // a blank estimate prints no figure
      SCOPED_TRACE(row.name);
      const SavedPrint saved = printAndSave(row, document, false, dir.path());
      Workbook book = Workbook::open(saved.xlsx);
      expectAddsUp(readClosing(book.worksheet(1), !options.NoCover), c, document);
    }
  }
}

// A file of an older version holds its fee and discount with cents: the print shows and counts them as
// whole NT$, and the block adds up.
TEST(ClosingMoney, AnOlderFileWithCentsInItsCaptionsPrintsWholeFiguresThatAddUp) {
  QTemporaryDir dir;
  const MoneyCase expected{"old file", 600000, 400000, {}, {}, false, "", 30530, 0, 1030530, 0, 0, 1030530};
  for (const PrintEntry e : {PrintEntry::mPa, PrintEntry::mPs, PrintEntry::mPscon, PrintEntry::mWs}) {
    const PrintEntryRow& row = printEntry(e);
    SCOPED_TRACE(row.name);
    QuotationDocument document;
    quotemodel::test::loadOldFileWithCents(document);
    EXPECT_EQ(document.pageEnd().designFee.amount, QStringLiteral("30530"));
    const SavedPrint saved = printAndSave(row, document, false, dir.path());
    Workbook book = Workbook::open(saved.xlsx);
    const bool cover = !entryOptions(row, {}, false, false, false).NoCover;
    expectAddsUp(readClosing(book.worksheet(1), cover), expected, document);
  }
}

bool toolsMissing() {
  return QStandardPaths::findExecutable("soffice").isEmpty() ||
         QStandardPaths::findExecutable("pdftotext").isEmpty();
}

// The figures of the closing block as a spreadsheet program prints them: whole, with the rate 4.5%.
TEST(ClosingMoneyPdf, TheSpreadsheetProgramPrintsTheFiguresTheBlockHolds) {
  if (toolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir dir;
  QStringList xlsx;
  const MoneyCase& perPing = quotemodel::test::moneyCases().at(0);
  const MoneyCase& byTotal = quotemodel::test::moneyCases().at(1);
  for (const auto& [c, e] : {std::pair{&perPing, PrintEntry::mPw}, std::pair{&perPing, PrintEntry::mPs},
                             std::pair{&byTotal, PrintEntry::mPa}, std::pair{&byTotal, PrintEntry::mPscon}}) {
    QuotationDocument document;
    quotemodel::test::loadMoneyCase(document, *c);
    const QString sub = dir.filePath(QString::number(xlsx.size()));
    QDir().mkpath(sub);
    xlsx << printAndSave(printEntry(e), document, false, sub).xlsx;
  }
  // The four files have four names: one LibreOffice run prints them all.
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(xlsx, dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), xlsx.size()) << error.toStdString();
  const auto squeezed = [](const QString& pdf) {
    return tavo::test::pdfText(pdf, true).remove(QRegularExpression(QStringLiteral("\\s")));
  };
  for (int i = 0; i < 2; ++i) {
    const QString t = squeezed(pdfs[i]);
    SCOPED_TRACE(t.toStdString());
    EXPECT_TRUE(t.contains(QStringLiteral("30,530"))) << "the fee";
    EXPECT_FALSE(t.contains(QStringLiteral("30,531")));
    EXPECT_FALSE(t.contains(QStringLiteral("1,030,531"))) << "合計 as the page end holds it";
    EXPECT_TRUE(t.contains(QStringLiteral("合計1,030,530")));
    EXPECT_TRUE(t.contains(QStringLiteral("NT:$1,030,530-")));
  }
  for (int i = 2; i < 4; ++i) {
    const QString t = squeezed(pdfs[i]);
    SCOPED_TRACE(t.toStdString());
    EXPECT_TRUE(t.contains(QStringLiteral("4.5%"))) << "the rate with its decimal";
    for (const char* figure : {"7,922", "183,962", "9,198", "-1,235", "191,925"})
      EXPECT_TRUE(t.contains(QString::fromUtf8(figure))) << figure;
    EXPECT_FALSE(t.contains(QStringLiteral("191,926")));
  }
}

}  // namespace
}  // namespace tavo::excelprint

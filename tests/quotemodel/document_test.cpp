// The quotation document without any widget: its file round trip over every case folder, and the rules of
// the page end as the document works them out and makes them follow the lines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "fixture.h"
#include "money_cases.h"
#include "pageend_cases.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "test_support.h"

namespace tavo::quotemodel::test {
namespace {

using quotefile::QuotationFileData;
using Fee = QuotationDocument::Fee;

QString casesDir() { return tavo::test::testSourcePath(u"quotefile"); }

// Reads a case file into a document; fails the test when the file cannot be read.
void openCase(QuotationDocument& doc, const QString& name) {
  const quotefile::ReadResult read = quotefile::readQuotationFile(casesDir() + "/" + name + "/expected.tvo");
  ASSERT_TRUE(read.ok()) << read.errorText.toStdString();
  ASSERT_TRUE(doc.fromFileData(read.data));
}

const QString kWoodLeaf = QStringLiteral("Ｑ‧客廳‧木作工程");

TEST(PageEndFigures, Table) { expectPageEndTable(); }
TEST(PageEndFigures, FeesAndRateEntry) { expectFeesAndRateEntry(); }

// Every case folder that a read accepts: read, build a document, write it back. A file in today's layout
// comes back byte for byte; an older or odd one as the folder's rewritten.tvo; one holding a value no
// file can hold is refused with the message of the folder's refused.txt.
TEST(DocumentFileCases, ReadThroughTheDocumentAndWrittenBack) {
  QDir root(casesDir());
  ASSERT_TRUE(root.exists());
  int roundTrips = 0;
  for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    SCOPED_TRACE(name.toStdString());
    QString input = root.filePath(name + "/input.tvo");
    if (!QFile::exists(input)) input = root.filePath(name + "/expected.tvo");
    if (!QFile::exists(input)) continue;
    const quotefile::ReadResult read = quotefile::readQuotationFile(input);
    if (!read.ok()) continue;  // a file a read refuses never reaches a document
    QuotationDocument doc;
    ASSERT_TRUE(doc.fromFileData(read.data));
    const QString rewritten = root.filePath(name + "/rewritten.tvo");
    const QByteArray expected = tavo::test::readFile(QFile::exists(rewritten) ? rewritten : input);
    const QString refused = root.filePath(name + "/refused.txt");
    if (QFile::exists(refused)) {
      // A value the file cannot hold (a line break, a "|") is refused, never written broken.
      try {
        quotefile::writeQuotationFile(doc.toFileData());
        ADD_FAILURE() << "the save was not refused";
      } catch (const quotefile::SaveError& e) {
        EXPECT_EQ(e.description() + u'\n', QString::fromUtf8(tavo::test::readFile(refused)));
      }
    } else {
      EXPECT_EQ(quotefile::writeQuotationFile(doc.toFileData()), expected);
    }
    ++roundTrips;
  }
  EXPECT_GT(roundTrips, 0);
}

// The quotation's 合計 worked out in place is the root's after a switch, whatever is on view.
TEST(QuotationModelSum, IsTheRootsTotalWhateverIsShown) {
  QuotationModel m;
  load(m, {"A/x", "A/y", "B"},
       {"A/x|a|||1|10.1|10.1||||", "A/y|b|||2|0.2|0.4||||", "B|c|||1|7|7||||", "A/x|d|||3|1|3||||"});
  auto expectRootsSum = [&m](const char* state) {
    SCOPED_TRACE(state);
    QuotationModel copy = m;
    copy.SwitchNodeView(QuoteTree::RootKey);
    EXPECT_EQ(m.quotationSum(), copy.lineTotals().sum);
  };
  expectRootsSum("root shown");
  m.SwitchNodeView(P("A"));
  expectRootsSum("inner node shown");
  m.SwitchNodeView(P("A/x"));
  m.setCellAndRecalc(1, ColQty, "5");
  m.appendEmptyViewLines(3);
  expectRootsSum("leaf edited, empty lines after");
  for (int row = 1; row <= m.viewRowCount(); ++row)
    for (int col = ColName; col <= ColWork; ++col) m.SetLineCell(row, col, QString());
  expectRootsSum("every line of the leaf emptied");
  m.SwitchNodeView(P("B"));
  m.setCellAndRecalc(1, ColPrice, "8");
  ASSERT_TRUE(m.DeleteTreeNode());
  expectRootsSum("a leaf deleted: its stored lines no longer count");
  QuotationModel fresh;
  EXPECT_EQ(fresh.quotationSum(), QStringLiteral("0"));
}

TEST(QuotationDocument, FileDataCarriesHeaderLinesAndPageEnd) {
  QuotationDocument doc;
  openCase(doc, "two-areas");
  EXPECT_EQ(doc.header().quoteNumber, QStringLiteral("1150301_"));
  EXPECT_EQ(doc.model().NodeKey(), QuoteTree::RootKey);
  EXPECT_EQ(doc.model().tree().nodeCount(), 6);
  EXPECT_EQ(doc.pageEnd().designFee.base, QStringLiteral("107400"));
  EXPECT_EQ(doc.pageEnd().tax, QStringLiteral("6638"));
  EXPECT_EQ(doc.pageEnd().quotedTotal, QStringLiteral("138999"));
  EXPECT_EQ(doc.pageEnd().supervisionFee.byTotal, false);
  EXPECT_TRUE(doc.hasLines());

  // Without a switch the file data is taken on a copy: the leaf and its unsaved edit stay on view.
  doc.SwitchNodeView(kWoodLeaf);
  doc.setCellAndRecalc(1, ColQty, QStringLiteral("11"));
  const QuotationFileData copy = doc.fileDataWithoutSwitch();
  EXPECT_EQ(doc.model().NodeKey(), kWoodLeaf);
  const auto edited = std::find_if(copy.rows.begin(), copy.rows.end(), [](const quotefile::FileRow& r) {
    return r[ColName - 1] == QStringLiteral("平頂天花板");
  });
  ASSERT_NE(edited, copy.rows.end());
  EXPECT_EQ((*edited)[ColQty - 1], QStringLiteral("11"));
  // A save's data shows the root first.
  EXPECT_EQ(doc.toFileData(), copy);
  EXPECT_EQ(doc.model().NodeKey(), QuoteTree::RootKey);
}

// A file of an older version holds a fee and the discount with cents: the document holds them as their
// whole NT$ (half to even), and the figures worked out from them add up.
TEST(QuotationDocument, AnOlderFilesFeeAndDiscountWithCentsCountAsWholeNt) {
  QuotationDocument doc;
  loadOldFileWithCents(doc);
  const PageEnd& p = doc.pageEnd();
  EXPECT_EQ(p.designFee.amount, QStringLiteral("30530"));
  EXPECT_EQ(p.discount, QStringLiteral("0"));
  EXPECT_EQ(p.designFee.base, QStringLiteral("30.5")) << "the base and rate stay as typed";
  EXPECT_EQ(p.totalBeforeTax, QStringLiteral("1030530")) << "worked out whole on opening";
  EXPECT_EQ(p.quotedTotal, QStringLiteral("1030530"));
  doc.RecalcPageEndTotals();
  EXPECT_EQ(p.totalBeforeTax, QStringLiteral("1030530"));
  EXPECT_EQ(p.quotedTotal, QStringLiteral("1030530"));
  EXPECT_EQ(doc.toFileData().designFee.amount, QStringLiteral("30530"));
}

// Each case entered as a user does: the fees and the figures are whole and add up.
TEST(QuotationDocument, EnteredFeesAndDiscountsGiveWholeFiguresThatAddUp) {
  for (const MoneyCase& c : moneyCases()) {
    SCOPED_TRACE(c.name);
    QuotationDocument doc;
    loadMoneyCase(doc, c);
    const PageEnd& p = doc.pageEnd();
    if (c.design.counted) {
      EXPECT_EQ(p.designFee.amount, QString::number(c.designFee, 'f', 0));
    }
    if (c.supervision.counted) {
      EXPECT_EQ(p.supervisionFee.amount, QString::number(c.supervisionFee, 'f', 0));
    }
    EXPECT_EQ(p.totalBeforeTax, QString::number(c.beforeTax, 'f', 0));
    EXPECT_EQ(p.tax, c.tax ? QString::number(c.taxAmount, 'f', 0) : QString());
    EXPECT_EQ(p.quotedTotal, QString::number(c.quoted, 'f', 0));
    if (c.tax) {
      EXPECT_EQ(p.totalWithTax, QString::number(c.beforeTax + c.taxAmount, 'f', 0));
    }
  }
}

// An older file whose stored totals hold cents: opening works them out again in whole NT$ from the lines
// and fees as stored, so what the window shows is what the next save writes. Totals never worked out stay
// empty; a grayed check works nothing out, and its stored totals count whole.
TEST(QuotationDocument, OpeningWorksTheStoredTotalsOutAgainInWholeNt) {
  const auto open = [](QuotationDocument& doc, const quotefile::TaxLine& tax, std::array<int, 3> checks) {
    loadMoneyLines(doc, 50000, 33041);
    QuotationFileData d = doc.fileDataWithoutSwitch();
    d.hasPageEnd = d.hasDesignFee = d.hasSupervisionFee = d.hasTaxLine = d.hasCheckLine = true;
    d.tax = tax;
    d.checks = checks;
    ASSERT_TRUE(doc.fromFileData(d));
  };
  const auto taxLine = [](const QuotationFileData& d) {
    return QStringList{d.tax.totalBeforeTax, d.tax.rate,     d.tax.tax,
                       d.tax.totalWithTax,   d.tax.discount, d.tax.quotedTotal}
        .join(u':');
  };
  QuotationDocument doc;
  open(doc, {"83041", "5%", "4152", "87193", "-1234.5", "85958.5"}, {0, 0, 1});
  EXPECT_EQ(doc.pageEnd().quotedTotal, QStringLiteral("85959"));
  EXPECT_EQ(taxLine(doc.toFileData()), QStringLiteral("83041:5%:4152:87193:-1234:85959"));
  EXPECT_TRUE(
      quotefile::writeQuotationFile(doc.toFileData()).contains("\r\n83041:5%:4152:87193:-1234:85959\r\n"));

  QuotationDocument never;
  open(never, {"", "5%", "", "", "", ""}, {0, 0, 1});
  EXPECT_EQ(taxLine(never.toFileData()), QStringLiteral(":5%::::"));

  QuotationDocument grayed;
  open(grayed, {"83041.5", "5%", "4152.1", "87193.6", "-1234.5", "85958.5"}, {2, 0, 1});
  EXPECT_EQ(taxLine(grayed.toFileData()), QStringLiteral("83042:5%:4152:87194:-1234:85958"));
}

TEST(QuotationDocument, AFileWhoseTreeCannotBeBuiltChangesNothing) {
  QuotationDocument doc;
  openCase(doc, "two-areas");
  const QuotationFileData before = doc.toFileData();
  QuotationFileData bad = before;
  QSignalSpy views(&doc, &QuotationDocument::viewChanged);
  // Each refusal says which path and why.
  const struct {
    QStringList leaves;
    const char* error;
  } cases[] = {
      {{"X‧a"}, "路徑「X‧a」的根節點不是「Ｑ」"},
      {{}, "樹狀結構沒有任何節點"},
      {{"Ｑ‧客廳‧木作", "Ｑ‧客廳‧木作|油漆"}, "路徑「Ｑ‧客廳‧木作|油漆」的名稱含有「|」，無法建立樹狀結構"},
      {{"Ｑ‧A‧\nB"}, "路徑「Ｑ‧A‧\nB」的名稱含有換行，無法建立樹狀結構"},
      {{"Ｑ‧A‧x", "Ｑ‧B", "Ｑ‧A‧y"}, "路徑「Ｑ‧A‧y」順序錯誤，節點會重複建立"},
      {{"Ｑ‧A‧\rB"}, "路徑「Ｑ‧A‧\rB」的名稱含有不能使用的字元，無法建立樹狀結構"},
  };
  for (const auto& c : cases) {
    bad.leafPaths = c.leaves;
    QString error;
    EXPECT_FALSE(doc.fromFileData(bad, &error));
    EXPECT_EQ(error, QString::fromUtf8(c.error));
  }
  EXPECT_EQ(views.count(), 0);
  EXPECT_EQ(doc.toFileData(), before);
}

TEST(QuotationDocument, OpeningEmptiesTheCustomersContactAndResetsWhatTheFileLacks) {
  QuotationDocument doc;
  QuotationHeader h;
  h.customerTel = QStringLiteral("02-1234");
  h.customerContact = QStringLiteral("林小姐");
  doc.newQuotation(h);
  doc.setFeeName(Fee::Design, QStringLiteral("規劃費"));
  doc.setTaxCounted(0);
  doc.setNote(0, QStringLiteral("舊備註"));
  const quotefile::ReadResult read =
      quotefile::readQuotationFile(casesDir() + QStringLiteral("/read-older-1-no-pageend/input.tvo"));
  ASSERT_TRUE(read.ok());
  ASSERT_TRUE(doc.fromFileData(read.data));
  EXPECT_TRUE(doc.header().customerTel.isEmpty());
  EXPECT_TRUE(doc.header().customerContact.isEmpty());
  EXPECT_TRUE(doc.pageEnd().notes[0].isEmpty());
  EXPECT_EQ(doc.pageEnd().designFee.name, QStringLiteral("規劃費"))
      << "a fee line the file lacks keeps its name";
  EXPECT_EQ(doc.pageEnd().taxCounted, 0);
}

TEST(QuotationDocument, WorkedOutFiguresFollowEveryKindOfLineChange) {
  QuotationDocument doc;
  openCase(doc, "two-areas");
  doc.RecalcPageEndTotals();
  doc.takeLinesTotalIntoBases();
  ASSERT_EQ(doc.pageEnd().totalBeforeTax, QStringLiteral("132770"));
  ASSERT_EQ(doc.pageEnd().linesTotal, QStringLiteral("107400"));

  // A typed quantity: 10 → 11 of 3500 adds 3500 to the total.
  doc.SwitchNodeView(kWoodLeaf);
  QSignalSpy pageEnd(&doc, &QuotationDocument::pageEndChanged);
  doc.setCellAndRecalc(1, ColQty, QStringLiteral("11"));
  EXPECT_GT(pageEnd.count(), 0);
  EXPECT_EQ(doc.pageEnd().linesTotal, QStringLiteral("110900"));
  EXPECT_EQ(doc.pageEnd().designFee.base, QStringLiteral("110900"));
  EXPECT_EQ(doc.pageEnd().designFee.amount, QStringLiteral("5545"));
  EXPECT_EQ(doc.pageEnd().totalBeforeTax, QStringLiteral("136445"));
  EXPECT_EQ(doc.pageEnd().supervisionFee.base, QStringLiteral("25")) << "依坪數 keeps its base";

  // A row command: the line deleted.
  doc.setSelRow(1);
  doc.setSelRowEnd(1);
  ASSERT_TRUE(doc.DeleteSelectedLines());
  EXPECT_EQ(doc.pageEnd().linesTotal, QStringLiteral("72400"));
  // The undo snapshot is not involved; the ratio for all scales the leaf's one line left.
  ASSERT_EQ(doc.SetRatioForAll(QStringLiteral("1.5")), AdjustRefusal::None);
  EXPECT_EQ(doc.pageEnd().linesTotal, QStringLiteral("76000"));

  // A leaf removed with its lines.
  ASSERT_TRUE(doc.DeleteTreeNode());
  EXPECT_EQ(doc.pageEnd().linesTotal, QStringLiteral("58000"));
  EXPECT_EQ(doc.pageEnd().designFee.amount, QStringLiteral("2900"));
  EXPECT_EQ(doc.pageEnd().totalBeforeTax, QStringLiteral("80900"));
  EXPECT_EQ(doc.pageEnd().tax, QStringLiteral("4045"));
  EXPECT_EQ(doc.pageEnd().totalWithTax, QStringLiteral("84945"));
}

TEST(QuotationDocument, FiguresNotYetWorkedOutStayEmpty) {
  QuotationDocument doc;
  openCase(doc, "two-areas");
  doc.newQuotation({});
  doc.SetLineCell(1, ColName, QStringLiteral("x"));
  doc.UpdateLineTotals();
  EXPECT_TRUE(doc.pageEnd().totalBeforeTax.isEmpty());
  EXPECT_TRUE(doc.pageEnd().designFee.base.isEmpty());
}

TEST(QuotationDocument, PageEndEntries) {
  QuotationDocument doc;
  doc.newQuotation({});
  doc.RecalcPageEndTotals();
  EXPECT_EQ(doc.pageEnd().totalBeforeTax, QStringLiteral("0"));
  // Design fee by ping: base × rate, counted when ticked.
  doc.setFeeBasis(Fee::Design, false);
  doc.setFeeBase(Fee::Design, "30");
  doc.setFeeRate(Fee::Design, "3000");
  EXPECT_EQ(doc.pageEnd().designFee.amount, QStringLiteral("90000"));
  EXPECT_EQ(doc.pageEnd().totalBeforeTax, QStringLiteral("0"));
  doc.setCounted(Fee::Design, 1);
  EXPECT_EQ(doc.pageEnd().totalBeforeTax, QStringLiteral("90000"));
  EXPECT_EQ(doc.pageEnd().quotedTotal, QStringLiteral("94500"));
  // Emptying the rate empties the fee, which counts 0.
  doc.setFeeRate(Fee::Design, "");
  EXPECT_TRUE(doc.pageEnd().designFee.amount.isEmpty());
  EXPECT_EQ(doc.pageEnd().totalBeforeTax, QStringLiteral("0"));
  doc.setFeeRate(Fee::Design, "3000");
  // A typed rate counts once entered, formatted.
  doc.setTaxRateText("0.1");
  EXPECT_EQ(doc.pageEnd().tax, QStringLiteral("4500"));
  doc.enterTaxRate();
  EXPECT_EQ(doc.pageEnd().taxRate, QStringLiteral("10%"));
  EXPECT_EQ(doc.pageEnd().tax, QStringLiteral("9000"));
  doc.chooseTaxRate("5%");
  EXPECT_EQ(doc.pageEnd().tax, QStringLiteral("4500"));
  doc.setDiscount("-500");
  EXPECT_EQ(doc.pageEnd().quotedTotal, QStringLiteral("94000"));
  // A grayed check changes nothing.
  doc.setCounted(Fee::Supervision, 2);
  doc.setDiscount("-1000");
  EXPECT_EQ(doc.pageEnd().quotedTotal, QStringLiteral("94000"));
  doc.setCounted(Fee::Supervision, 0);
  EXPECT_EQ(doc.pageEnd().quotedTotal, QStringLiteral("93500"));
  // Without tax the tax figures are cleared.
  doc.setTaxCounted(0);
  EXPECT_TRUE(doc.pageEnd().tax.isEmpty());
  EXPECT_TRUE(doc.pageEnd().totalWithTax.isEmpty());
  EXPECT_EQ(doc.pageEnd().quotedTotal, QStringLiteral("89000"));

  // 依總價 takes the lines total into the base.
  doc.setFeeBasis(Fee::Design, true);
  EXPECT_EQ(doc.pageEnd().designFee.base, QStringLiteral("0"));
  EXPECT_EQ(doc.pageEnd().designFee.amount, QStringLiteral("0"));

  // The reset keeps the tax check and the fee names, empties the rest.
  doc.setFeeName(Fee::Supervision, QStringLiteral("管理費"));
  doc.ResetPageEndFields();
  PageEnd expected;
  expected.taxCounted = 0;
  expected.supervisionFee.name = QStringLiteral("管理費");
  EXPECT_EQ(doc.pageEnd(), expected);
}

TEST(QuotationDocument, WhileAFileIsReadEntriesWorkNothingOut) {
  QuotationDocument doc;
  doc.newQuotation({});
  doc.setLoadingFile(true);
  doc.setFeeBasis(Fee::Design, false);
  doc.setFeeBase(Fee::Design, "30");
  doc.setFeeRate(Fee::Design, "3000");
  doc.setCounted(Fee::Design, 1);
  doc.setDiscount("-5");
  EXPECT_TRUE(doc.pageEnd().designFee.amount.isEmpty());
  EXPECT_TRUE(doc.pageEnd().totalBeforeTax.isEmpty());
  doc.setLoadingFile(false);
  doc.setDiscount("-6");
  EXPECT_EQ(doc.pageEnd().totalBeforeTax, QStringLiteral("0")) << "the fee was never worked out";
}

TEST(QuotationDocument, SignalsSayWhatChanged) {
  QuotationDocument doc;
  openCase(doc, "two-areas");
  QSignalSpy lines(&doc, &QuotationDocument::linesChanged);
  QSignalSpy views(&doc, &QuotationDocument::viewChanged);
  QSignalSpy headers(&doc, &QuotationDocument::headerChanged);
  doc.SwitchNodeView(kWoodLeaf);
  EXPECT_EQ(views.count(), 1);
  EXPECT_EQ(lines.count(), 0);
  doc.setCellAndRecalc(2, ColPrice, QStringLiteral("1300"));
  ASSERT_EQ(lines.count(), 1);
  EXPECT_EQ(lines.first(), (QVariantList{2, 2}));
  QuotationHeader h = doc.header();
  doc.setHeader(h);
  EXPECT_EQ(headers.count(), 0) << "an unchanged header is no change";
  h.siteAddress = QStringLiteral("新址");
  doc.setHeader(h);
  EXPECT_EQ(headers.count(), 1);
}

}  // namespace
}  // namespace tavo::quotemodel::test

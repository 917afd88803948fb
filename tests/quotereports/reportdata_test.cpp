/*
 * Checks the writers that fill the print database's tables from a quotation. WriteCoverPrintData
 * fills phead, pfp (one row per group, then fee and closing rows) and the note tables ps0 to ps4.
 * WriteDetailPrintData fills phead and pbody with headings, lines and subtotals. The fixture makes
 * the statistics and print files in a temporary folder, loads a quotation into doc through the
 * shared load helper and reads tables back as "|"-joined rows. content() and fillers() split off
 * the blank rows that pad the last page. Rights arrive as a PrintShows that can withhold every
 * price.
 */
#include "quotereports/reportData.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "db_helpers.h"
#include "fixture.h"
#include "money_cases.h"
#include "platform/db/db.h"
#include "platform/text/numerals.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/headings.h"
#include "shell/core/firstStartDatabases.h"

using namespace tavo::quotereports;
using tavo::db::Database;
using tavo::db::DbError;
using tavo::quotemodel::PageEnd;
using tavo::quotemodel::PrintOptions;
using tavo::quotemodel::QuotationDocument;
using tavo::quotemodel::QuotationHeader;
using tavo::quotemodel::test::load;
using tavo::shell::DeliveredDatabase;

namespace {

// With the first flag set, prices are withheld from every table (see
// NoPriceReachesTheTablesWithoutThePriceRight); with both flags clear, every figure is printed.
const PrintShows kAllRights = PrintShows::ofRights(false, false);
const PrintShows kWithoutPrices = PrintShows::ofRights(true, false);

class ReportDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both databases are made anew in this fixture's own temporary folder, so no test sees another
    // test's files.
    tavo::shell::createDeliveredDatabase(DeliveredDatabase::Statistics, dir.path() + "/sta.mdb");
    tavo::shell::createDeliveredDatabase(DeliveredDatabase::Print, dir.path() + "/pt.mdb");
    sta = tavo::shell::openDeliveredDatabase(DeliveredDatabase::Statistics, dir.path() + "/sta.mdb");
    // The print file is opened through openPrintDatabase, the same call whose refusals
    // PrintDatabaseAndCompanyRowThatCannotServe checks.
    pt = openPrintDatabase(dir.path() + "/pt.mdb");
  }

  // A quotation of leaves and lines ("A/x|name|spec|unit|qty|price|amount|...") shown at its root; the
  // first level holds work types when `noAreaLevel`.
  void quotation(const QStringList& leaves, const QStringList& lines, bool noAreaLevel = true) {
    load(doc, leaves, lines);
    doc.setNoAreaLevel(noAreaLevel);
  }
  // One work type per name, each with one line of the given amount.
  void workTypes(int count, int amount = 100) {
    QStringList leaves, lines;
    for (int i = 1; i <= count; ++i) {
      leaves << QString("W%1").arg(i);
      // There is one line per work type, with quantity 1 and price equal to the amount, so each
      // group's figure is that amount.
      lines << QString("W%1|n%1|||1|%2|%2").arg(i).arg(amount);
    }
    quotation(leaves, lines);
  }
  void pageEnd(const PageEnd& pe) {
    doc.setPageEnd(pe);
    // The page end's totals are recomputed after every change, before any writer reads them.
    doc.RecalcPageEndTotals();
  }

  void cover(const PrintShows& rights = kAllRights) { WriteCoverPrintData(*pt, *sta, doc, company, rights); }
  void detail(PrintOptions::Group mode = PrintOptions::Group::ByLevelOne,
              const PrintShows& rights = kAllRights) {
    PrintOptions options;
    options.GroupMode = mode;
    // Only the grouping mode is set; every other print option keeps its default.
    WriteDetailPrintData(*pt, *sta, doc, options, company, rights);
  }

  // A table's rows, fields joined by "|", an unset field shown as "-".
  QStringList rows(const QString& table) { return tavo::test::rows(*pt, table, {}, QStringLiteral("-")); }
  // The rows before the filler rows, and the number of filler rows.
  QStringList content(const QString& table) {
    // Only trailing filler rows are removed; a filler-shaped row between content rows would be
    // kept.
    QStringList all = rows(table);
    while (!all.isEmpty() && isFiller(all.last())) all.removeLast();
    return all;
  }
  int fillers(const QString& table) { return int(rows(table).size() - content(table).size()); }
  // A filler row is blank except for a single space in its second field. It has five fields on the
  // cover and seven in the detail.
  static bool isFiller(const QString& row) { return row == "-| |-|-|-" || row == "-| |-|-|-|-|-"; }
  QStringList everyTable() {
    QStringList out;
    // The table order is fixed, so comparing two results of everyTable also compares which table
    // each row sits in.
    for (const char* t : {"phead", "pfp", "ps0", "ps1", "ps2", "ps3", "ps4", "pbody"}) out << rows(t);
    return out;
  }

  QTemporaryDir dir;
  std::shared_ptr<Database> sta, pt;
  QuotationDocument doc;
  // These six fields lead the phead row, in this order.
  tavo::shell::Company company{"King's 工坊", "台北市", "02-1234", "02-5678", "12345678", "a@b.tw"};
};

TEST_F(ReportDataTest, HeaderHoldsTheCompanyAndTheQuotationAsTheyAre) {
  workTypes(1);
  QuotationHeader h;
  h.customerName = "O'Brien 林";
  h.caseName = "住宅 \"新\" 裝修";
  h.salesperson = "王小明";
  h.quoteNumber = "1151212_";
  h.siteAddress = "新竹市 100% 路";
  h.quoteDate = "115/12/12";
  h.customerTel = "03 5551234";
  h.customerFax = "03 5555678";
  doc.setHeader(h);
  cover();
  // The company's six fields come first, then customer name, telephone, fax, case, site, date,
  // quote number and salesperson. Each keeps its quotes, blanks and percent sign unchanged.
  const QString expected =
      "King's 工坊|台北市|02-1234|02-5678|12345678|a@b.tw|O'Brien 林|03 5551234|03 5555678|住宅 \"新\" 裝修|"
      "新竹市 100% 路|115/12/12|1151212_|王小明";
  EXPECT_EQ(rows("phead"), QStringList{expected});
  detail();
  // The detail rewrites phead rather than adding a second row.
  EXPECT_EQ(rows("phead"), QStringList{expected}) << "one row, written again by the detail";
}

TEST_F(ReportDataTest, CoverFillsTheLastPageTo22Rows) {
  const struct {
    int groups, fillers;
  } cases[] = {{1, 21}, {21, 1}, {22, 0}, {23, 0}, {28, 0}, {29, 0}, {30, 21}};
  // Up to 22 groups, the fillers bring the rows to 22 (1 + 21, 21 + 1). From 23 to 29 groups none
  // are added, and at 30 the padding is again 21.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.groups);
    // Each pass loads a new quotation and page end, replacing those of the pass before.
    workTypes(c.groups);
    pageEnd(PageEnd());
    cover();
    EXPECT_EQ(fillers("pfp"), c.fillers);
    const QStringList got = content("pfp");
    // The groups are followed by at least three closing rows.
    ASSERT_GE(got.size(), c.groups + 3);
    EXPECT_EQ(got.first(), "壹|W1|式|1|100");
    // A group's numeral is the capital Chinese numeral of its position.
    EXPECT_EQ(got[c.groups - 1].section('|', 0, 1),
              tavo::text::ToChineseCapitalNumerals(c.groups) + QString("|W%1").arg(c.groups));
  }
}

TEST_F(ReportDataTest, CoverListsWorkTypesFeesTotalsAndWords) {
  // With areas, the cover's groups are the work types below them.
  quotation(
      {"客廳/木作", "臥室/木作", "臥室/O'Neil 油漆"},
      {"客廳/木作|櫃|||1|1500|1500", "臥室/木作|門|||2|500|1000", "臥室/O'Neil 油漆|牆|||1|700.5|700.5"},
      false);
  PageEnd pe;
  // Note i goes to table ps<i> with the number i + 1, so notes[1] is printed in ps1 as "2.".
  pe.notes[1] = "付款方式: 簽約30%";
  pe.designCounted = 1;
  pe.designFee = {"設計費", false, "30", "2000", "60000"};
  pe.supervisionCounted = 1;
  // The fee fields after the flag are quantity, rate or unit price, and amount. Here the rate and
  // amount are empty.
  pe.supervisionFee = {"監工費", true, "3200.5", "", ""};
  pe.discount = "-360";
  pageEnd(pe);
  cover();
  // 木作 merges 1,500 from 客廳 and 1,000 from 臥室 into 2,500, and 700.5 prints as 700, half to even.
  // 合計 63,200 = 2,500 + 700 + 60,000; 稅金 3,160 is 5% of it; 總計 63,200 + 3,160 − 360 = 66,000,
  // which is also the amount in words. The by-total supervision fee shows its empty rate as 0% and
  // has no figure.
  EXPECT_EQ(content("pfp"), (QStringList{
                                "壹|木作|式|1|2,500",
                                "貳|O'Neil 油漆|式|1|700",
                                "-|設計費\t2000元/坪|坪|30|60,000",
                                "-|監工費|總價|0%|",
                                "-|    合  計|-|-|63,200",
                                "-|    稅  金|-|-|3,160",
                                "-|    折  扣|-|-|-360",
                                "-|    總  計|-|-|66,000",
                                "-|總價: 新台幣 陸萬陸仟 元整(含稅)|-|-|-",
                            }));
  EXPECT_EQ(fillers("pfp"), 19) << "seven closing rows: the last page keeps room for the notes";
  EXPECT_EQ(rows("ps0"), QStringList());
  EXPECT_EQ(rows("ps1"), QStringList{"2. 付款方式: 簽約30%"}) << "notes keep their own numbers";
  for (const char* t : {"ps2", "ps3", "ps4"}) EXPECT_EQ(rows(t), QStringList()) << t;
}

TEST_F(ReportDataTest, CoverTotalRowsAndWordsFollowTaxAndSign) {
  const struct {
    const char* what;
    int tax;
    const char* discount;
    QStringList expected;
  } cases[] = {
      {"tax off",
       0,
       "",
       {"-|    合  計|-|-|1,500", "-|    總  計|-|-|1,500", "-|總價: 新台幣 壹仟伍佰 元整(未稅)|-|-|-"}},
      {"a percentage fee by total and tax on",
       1,
       "",
       {"-|    合  計|-|-|1,500", "-|    稅  金|-|-|75", "-|    總  計|-|-|1,575",
        "-|總價: 新台幣 壹仟伍佰柒拾伍 元整(含稅)|-|-|-"}},
      {"a discount larger than the quotation",
       0,
       "-2000",
       {"-|    合  計|-|-|1,500", "-|    折  扣|-|-|-2,000", "-|    總  計|-|-|-500",
        "-|總價: 新台幣 負伍佰 元整(未稅)|-|-|-"}},
      {"a discount of cents, shown and counted as whole NT$, half to even",
       1,
       "-2.5",
       {"-|    合  計|-|-|1,500", "-|    稅  金|-|-|75", "-|    折  扣|-|-|-2", "-|    總  計|-|-|1,573",
        "-|總價: 新台幣 壹仟伍佰柒拾參 元整(含稅)|-|-|-"}},
      {"a discount of -0.5 counts as 0 and has no row",
       0,
       "-0.5",
       {"-|    合  計|-|-|1,500", "-|    總  計|-|-|1,500", "-|總價: 新台幣 壹仟伍佰 元整(未稅)|-|-|-"}},
  };
  // With tax counted, 1,500 × 5% = 75. A discount of -2.5 rounds half to even to -2, giving 1,500
  // + 75 − 2 = 1,573. A discount of -0.5 rounds to 0 and so gets no 折扣 row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    quotation({"A"}, {"A|n|||1|1500|1500"});
    PageEnd pe;
    pe.taxCounted = c.tax;
    pe.discount = c.discount;
    pageEnd(pe);
    cover();
    // mid(1) drops the single group row, leaving only the closing rows.
    EXPECT_EQ(content("pfp").mid(1), c.expected);
  }
}

// A fee of cents and a discount: every closing figure is whole NT$ and the block adds up on paper.
TEST_F(ReportDataTest, CoverClosingRowsAddUpInWholeNtWithADiscount) {
  quotation({"A"}, {"A|n|||1|951523|951523"});
  PageEnd pe;
  pe.designCounted = 1;
  pe.designFee = {"設計費", false, "30.5", "1999.9", "60996.95"};
  pe.discount = "-5000";
  pageEnd(pe);
  cover();
  // The fee 30.5 × 1999.9 = 60,996.95 prints as 60,997, so 合計 is 951,523 + 60,997 = 1,012,520. 稅金
  // is 5% of that, 50,626, and 總計 is 1,012,520 + 50,626 − 5,000 = 1,058,146.
  EXPECT_EQ(content("pfp"), (QStringList{
                                "壹|A|式|1|951,523",
                                "-|設計費\t1999.9元/坪|坪|30.5|60,997",
                                "-|    合  計|-|-|1,012,520",
                                "-|    稅  金|-|-|50,626",
                                "-|    折  扣|-|-|-5,000",
                                "-|    總  計|-|-|1,058,146",
                                "-|總價: 新台幣 " + AmountInWords(1058146) + " 元整(含稅)|-|-|-",
                            }));
  double sum = 0;
  // The three rows after the fee are 合計, 稅金 and 折扣. Their printed figures must add exactly to the
  // printed 總計, not merely the unrounded sums.
  const QStringList closing = content("pfp").mid(2, 3);
  for (const QString& row : closing) sum += row.section('|', 4).remove(',').toDouble();
  EXPECT_EQ(sum, 1058146);
}

// The report cover of every case of halves and cents: each figure whole NT$, the groups and fees make
// 合計, 合計 + 稅金 + 折扣 make 總計, which is the document's 報價總價 and the amount in words; a fee by
// total shows its rate with the decimals it has. An older file with cents in its captions adds up too.
TEST_F(ReportDataTest, CoverFiguresAddUpInWholeNtForFeesAndDiscountsWithCents) {
  using tavo::quotemodel::test::MoneyCase;
  std::vector<MoneyCase> cases = tavo::quotemodel::test::moneyCases();
  cases.push_back(
      {"an older file with cents", 600000, 400000, {}, {}, false, "", 30530, 0, 1030530, 0, 0, 1030530});
  for (const MoneyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The appended case is found by its address, so it must stay the last element.
    if (&c == &cases.back())
      tavo::quotemodel::test::loadOldFileWithCents(doc);
    else
      tavo::quotemodel::test::loadMoneyCase(doc, c);
    // Totals are recomputed after each load, before the cover reads them.
    doc.RecalcPageEndTotals();
    cover();
    const auto figure = [](const QString& row) { return row.section('|', 4).remove(',').toDouble(); };
    double listed = 0, fees = 0;
    std::optional<double> beforeTax, tax, discount, quoted;
    QString words;
    QMap<QString, double> feeByName;
    QMap<QString, QString> rateShown;
    for (const QString& row : content("pfp")) {
      SCOPED_TRACE(row.toStdString());
      const QString item = row.section('|', 1, 1);
      const QString label = QString(item).remove(' ');
      // Group rows carry a numeral in the first field; fee and closing rows start with "-".
      if (!row.startsWith("-|")) listed += figure(row);
      for (const QString& name : {QStringLiteral("設計費"), QStringLiteral("監工費")})
        if (item.startsWith(name)) {
          feeByName[name] = figure(row);
          fees += figure(row);
          // A fee's rate column is kept only when its unit column reads 總價, the by-total form.
          if (row.section('|', 2, 2) == "總價") rateShown[name] = row.section('|', 3, 3);
        }
      if (label == "合計") beforeTax = figure(row);
      if (label == "稅金") tax = figure(row);
      if (label == "折扣") discount = figure(row);
      if (label == "總計") quoted = figure(row);
      if (item.startsWith("總價:")) words = item;
      // Every five-field row that has a figure must show a whole number grouped by commas; "-" and
      // empty figures are skipped.
      if (row.count('|') == 4 && !row.section('|', 4).isEmpty() && row.section('|', 4) != "-") {
        EXPECT_TRUE(QRegularExpression("^-?[0-9]{1,3}(,[0-9]{3})*$").match(row.section('|', 4)).hasMatch())
            << "a whole figure";
      }
    }
    ASSERT_TRUE(beforeTax && quoted);
    EXPECT_EQ(listed, c.livingRoom + c.bedroom);
    EXPECT_EQ(feeByName.value("設計費"), c.designFee);
    EXPECT_EQ(feeByName.value("監工費"), c.supervisionFee);
    EXPECT_EQ(listed + fees, *beforeTax);
    EXPECT_EQ(*beforeTax, c.beforeTax);
    EXPECT_EQ(tax.value_or(0), c.taxAmount);
    // A 折扣 row appears exactly when the case's discount amount is non-zero.
    EXPECT_EQ(discount.has_value(), c.discountAmount != 0);
    EXPECT_EQ(discount.value_or(0), c.discountAmount);
    EXPECT_EQ(*beforeTax + tax.value_or(0) + discount.value_or(0), *quoted);
    EXPECT_EQ(*quoted, c.quoted);
    // The document's own quoted total is stored as whole digits and equals the printed 總計.
    EXPECT_EQ(doc.pageEnd().quotedTotal, QString::number(c.quoted, 'f', 0));
    EXPECT_TRUE(words.contains(AmountInWords(c.quoted))) << words.toStdString();
    for (const QString& shown : rateShown) EXPECT_EQ(shown, QString::fromUtf8(c.rateShown));
  }
}

TEST_F(ReportDataTest, DetailListsGroupsWithHeadingsSubtotalsAndFillers) {
  // Lines are "name|spec|unit|qty|price|amount|cost|costamt|ratio|note". The detail joins name and
  // spec, keeps unit, quantity, price, amount and note, and drops the cost fields.
  quotation({"A", "B"},
            {"A|櫃|60cm|座|2|1500|3000|1000|2000|1.5|含五金", "A|門||樘|1|800|800", "B|牆||坪|10|450|4500"});
  detail();
  EXPECT_EQ(content("pbody"), (QStringList{
                                  "壹|A|-|-|-|-|-",
                                  "1|櫃60cm|座|2|1,500|3,000|含五金",
                                  "2|門|樘|1|800|800|",
                                  "-|小計|-|-|-|3,800|-",
                                  "貳|B|-|-|-|-|-",
                                  "1|牆|坪|10|450|4,500|",
                                  "-|小計|-|-|-|4,500|-",
                              }));
  // 7 content rows + 26 fillers = 33, one row short of a 34-row page.
  EXPECT_EQ(fillers("pbody"), 26);
}

TEST_F(ReportDataTest, DetailHeadingsNumberEachLevel) {
  quotation({"A/t1", "A/t2", "B/t1", "B/t2"}, {"A/t1|a", "A/t2|b", "B/t1|c", "B/t2|d"}, false);
  detail(PrintOptions::Group::ByLevelOne);
  QStringList headings;
  for (const QString& row : content("pbody"))
    if (!row.startsWith('-')) headings << row.section('|', 0, 1);
  // Level-2 headings are indented by two blanks, and the lines under each heading are numbered
  // from 1 again.
  EXPECT_EQ(headings, (QStringList{"壹|A", "一|  t1", "1|a", "二|  t2", "1|b", "貳|B", "一|  t1", "1|c",
                                   "二|  t2", "1|d"}));

  // An empty level name is a level: its heading holds the number and the indent alone.
  quotation({"/t", "A/", "A/t"}, {"/t|a", "A/|b", "A/t|c"}, false);
  detail(PrintOptions::Group::ByLevelOne);
  headings.clear();
  for (const QString& row : content("pbody"))
    if (!row.startsWith('-')) headings << row.section('|', 0, 1);
  // The empty area gets 壹 with nothing after it, and the empty work type gets 一 with only its
  // indent.
  EXPECT_EQ(headings, (QStringList{"壹|", "一|  t", "1|a", "貳|A", "一|  ", "1|b", "二|  t", "1|c"}));

  // Five levels: headings for the first four, indented 0, 2, 4 and 6 blanks; the line is still there.
  quotation({"A/b/c/d/e"}, {"A/b/c/d/e|deep|||1|5|5"});
  detail();
  EXPECT_EQ(content("pbody"), (QStringList{"壹|A|-|-|-|-|-", "一|  b|-|-|-|-|-", "A|    c|-|-|-|-|-",
                                           "a|      d|-|-|-|-|-", "1|deep||1|5|5|", "-|小計|-|-|-|5|-"}));
}

TEST_F(ReportDataTest, DetailByWorkTypeMergesTheAreas) {
  quotation({"客廳/木作", "臥室/木作", "臥室/油漆"},
            {"客廳/木作|櫃|||1|100|100", "臥室/木作|門|||1|200|200", "臥室/油漆|牆|||1|300|300"}, false);
  // By work type the areas merge: 木作 collects lines from both areas, each name prefixed by its
  // area and a blank.
  detail(PrintOptions::Group::ByWorkType);
  EXPECT_EQ(content("pbody"), (QStringList{"壹|木作|-|-|-|-|-", "1|客廳 櫃||1|100|100|",
                                           "2|臥室 門||1|200|200|", "-|小計|-|-|-|300|-", "貳|油漆|-|-|-|-|-",
                                           "1|臥室 牆||1|300|300|", "-|小計|-|-|-|300|-"}))
      << "the area stands apart from the name";
  // By the first level the name is the line's own, even where it starts with an area's name.
  quotation({"客廳/木作"}, {"客廳/木作|客廳櫃|||1|100|100"}, false);
  detail(PrintOptions::Group::ByLevelOne);
  EXPECT_TRUE(content("pbody").contains("1|客廳櫃||1|100|100|"));
}

TEST_F(ReportDataTest, DetailNumbersAsTheReportShowsThem) {
  quotation({"A", "O'Neil"}, {"A|q0|||0|617.25|0", "A|q1|||2.5|1000|2500", "A|q2|||1234.5|10|12345",
                              "A|q3|||1500|6667|10000500", "O'Neil|q4|||0.5|500|250"});
  detail();
  // Quantity 0 prints empty and 0.5 prints as .5. Quantities and figures take thousands commas and
  // keep their decimals.
  EXPECT_EQ(content("pbody"), (QStringList{
                                  "壹|A|-|-|-|-|-",
                                  "1|q0|||617.25|0|",
                                  "2|q1||2.5|1,000|2,500|",
                                  "3|q2||1,234.5|10|12,345|",
                                  "4|q3||1,500|6,667|10,000,500|",
                                  "-|小計|-|-|-|10,015,345|-",
                                  "貳|O'Neil|-|-|-|-|-",
                                  "1|q4||.5|500|250|",
                                  "-|小計|-|-|-|250|-",
                              }))
      << "a path with a quote gets its own subtotal";
  // reportQuantity, the quantity formatting, is checked directly here, negative numbers included.
  for (const auto& [text, shown] : std::initializer_list<std::pair<QString, QString>>{
           {"0", ""}, {"2.5", "2.5"}, {"1234.5", "1,234.5"}, {"1500", "1,500"}, {"-1234.5", "-1,234.5"}})
    EXPECT_EQ(reportQuantity(text), shown) << text.toStdString();
}

TEST_F(ReportDataTest, DetailFillsToOneRowShortOfAPage) {
  // Content plus fillers reaches 33, 67 or 101, one short of 34, 68 or 102: 7 + 26, 35 + 32 and 70
  // + 31. At 33, 34 and 68 rows no fillers are added.
  const struct { int rows, fillers; } cases[] = {{7, 26}, {33, 0}, {34, 0}, {35, 32}, {68, 0}, {70, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    QStringList lines;
    for (int i = 0; i < c.rows - 2; ++i)
      lines << QString("A|n%1").arg(i);  // a heading, the lines, a subtotal
    quotation({"A"}, lines);
    detail();
    EXPECT_EQ(content("pbody").size(), c.rows);
    EXPECT_EQ(fillers("pbody"), c.fillers);
  }
}

TEST_F(ReportDataTest, NoPriceReachesTheTablesWithoutThePriceRight) {
  // Each price, cost and fee figure is a distinct number, so the search at the end can find any of
  // them in any table.
  quotation({"A"}, {"A|櫃|60cm|座|2|98765|197530|1000|2000|1.5|含五金"});
  PageEnd pe;
  pe.notes[0] = "本報價有效期限30天";
  pe.designCounted = 1;
  pe.designFee = {"設計費", false, "30", "4321", "129630"};
  pe.supervisionCounted = 1;
  pe.supervisionFee = {"監工費", true, "197530", "0.1", "19753"};
  pageEnd(pe);
  cover(kWithoutPrices);
  detail(PrintOptions::Group::ByLevelOne, kWithoutPrices);
  // The closing rows, the amount in words and the 小計 rows are figures with their captions: without the
  // price right none of them is printed, caption or figure.
  EXPECT_EQ(content("pfp"), (QStringList{"壹|A|式|1|-"}));
  EXPECT_EQ(content("pbody"), (QStringList{"壹|A|-|-|-|-|-", "1|櫃60cm|座|2|-|-|含五金"}));
  // Nor is a discount's.
  pe.discount = "-1000";
  pageEnd(pe);
  cover(kWithoutPrices);
  EXPECT_EQ(content("pfp"), (QStringList{"壹|A|式|1|-"}));
  // The discount is missing in every table and every form, not just from pfp.
  EXPECT_FALSE(everyTable().join('\n').contains("1,000"));
  // Notes carry no prices and are still printed without the price right.
  EXPECT_EQ(rows("ps0"), QStringList{"1. 本報價有效期限30天"});
  const QString all = everyTable().join('\n');
  for (const char* price : {"98765", "98,765", "197530", "197,530", "4321", "129630", "129,630", "19753",
                            "19,753", "10%", "元/坪"})
    EXPECT_FALSE(all.contains(QString::fromUtf8(price))) << price;
}

TEST_F(ReportDataTest, ASecondRunGivesTheSameTables) {
  quotation({"A/t1", "B/t2"}, {"A/t1|a|||1|10|10", "B/t2|b|||2|20|40"}, false);
  PageEnd pe;
  pe.notes[4] = "五";
  pageEnd(pe);
  cover();
  // Writing again over filled tables must give the same rows, not added ones.
  detail(PrintOptions::Group::ByWorkType);
  const QStringList first = everyTable();
  cover();
  detail(PrintOptions::Group::ByWorkType);
  EXPECT_EQ(everyTable(), first);

  // Another quotation replaces every row of the previous one.
  workTypes(1);
  pageEnd(PageEnd());
  cover();
  detail();
  // The previous quotation's fifth note is gone from ps4.
  EXPECT_EQ(rows("ps4"), QStringList());
  EXPECT_EQ(content("pbody"), (QStringList{"壹|W1|-|-|-|-|-", "1|n1||1|100|100|", "-|小計|-|-|-|100|-"}));
}

TEST_F(ReportDataTest, AWriterThatFailsLeavesItsTablesEmpty) {
  workTypes(3);
  pageEnd(PageEnd());
  cover();
  detail();
  ASSERT_FALSE(rows("pbody").isEmpty());
  const QStringList coverRows = rows("pfp");
  // The trigger aborts the insert of the first 小計 row, so the detail fails after writing some of
  // its rows.
  pt->executeScript(
      "CREATE TRIGGER fail BEFORE INSERT ON pbody WHEN NEW.bitem = '小計' BEGIN SELECT RAISE(ABORT, 'full'); "
      "END;");
  EXPECT_THROW(detail(), DbError);
  EXPECT_EQ(rows("pbody"), QStringList()) << "neither half of this quotation nor the previous one";
  EXPECT_EQ(rows("phead"), QStringList());
  EXPECT_EQ(rows("pfp"), coverRows) << "the cover's own tables are not the detail's";

  // The statistics failing fail the cover the same way.
  sta->executeScript("CREATE TRIGGER fail BEFORE INSERT ON 統計 BEGIN SELECT RAISE(ABORT, 'full'); END;");
  EXPECT_THROW(cover(), DbError);
  for (const char* t : {"phead", "pfp", "ps0"}) EXPECT_EQ(rows(t), QStringList()) << t;

  // ClearPrintData empties every table that everyTable reads.
  ClearPrintData(*pt);
  EXPECT_EQ(everyTable(), QStringList());
}

TEST_F(ReportDataTest, PrintDatabaseAndCompanyRowThatCannotServe) {
  try {
    // Each way of failing to open gives its own error number: a missing folder, a missing file,
    // and a file whose user_version is 999.
    openPrintDatabase(dir.path() + "/missing/pt.mdb");
    ADD_FAILURE() << "a missing folder opened";
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), tavo::db::err::InvalidPath);
  }
  try {
    openPrintDatabase(dir.path() + "/none.mdb");
    ADD_FAILURE() << "a missing file opened";
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), tavo::db::err::FileNotFound);
  }
  pt->execute("PRAGMA user_version = 999");
  // The fixture's connection is released before the file is opened again.
  pt.reset();
  try {
    openPrintDatabase(dir.path() + "/pt.mdb");
    ADD_FAILURE() << "a newer file opened";
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), tavo::db::err::NotADatabase);
  }

  tavo::shell::createDeliveredDatabase(DeliveredDatabase::Main, dir.path() + "/tavo3.mdb");
  auto main = Database::open(dir.path() + "/tavo3.mdb");
  main->execute("DELETE FROM company");
  main->execute("INSERT INTO company (co_name) VALUES (?)", {"O'Brien 工坊"});
  // The company name comes back with its apostrophe as written.
  EXPECT_EQ(readCompanyRow(*main).name, "O'Brien 工坊");
  main->execute("DELETE FROM company");
  try {
    readCompanyRow(*main);
    ADD_FAILURE() << "an empty company table read";
  } catch (const DbError& e) {
    // An empty company table throws NoCurrentRecord instead of returning a row.
    EXPECT_EQ(e.number(), tavo::db::err::NoCurrentRecord);
  }
}

}  // namespace

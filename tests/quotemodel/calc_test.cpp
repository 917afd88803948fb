// The line rules, the recomputation each edit makes under the three mode pairs, and the totals row.
#include <gtest/gtest.h>

#include "fixture.h"
#include "quotemodel/linecalc.h"

using namespace tavo::quotemodel;
using namespace tavo::quotemodel::test;

namespace {
// A line from "qty|price|amount|cost|costamt|ratio" (cells 5..10).
QuoteLine numbers(const QString& cells) {
  // Parts are set from ColQty onward, so the text "qty|price|amount|cost|costamt|ratio" fills
  // cells 5 to 10, and a shorter text leaves the later cells as they were.
  QuoteLine line;
  const QStringList parts = cells.split(u'|');
  for (int i = 0; i < parts.size(); ++i) line.setCell(ColQty + i, parts.at(i));
  return line;
}
// Reads the same six cells in the same order, so the result compares directly with the case texts.
QString numbersOf(const QuoteLine& line) {
  QStringList out;
  for (int c = ColQty; c <= ColRatio; ++c) out << line.cell(c);
  return out.join(u'|');
}
}  // namespace

TEST(LineRules, EachCellFollowsItsRule) {
  struct Case {
    const char* line;  // qty|price|amount|cost|costamt|ratio
    int col;
    const char* expected;
  } cases[] = {
      // price = cost × ratio, 0 decimals; cost 0 keeps the price, written as a number
      {"1|999|0|800|0|1.25", ColPrice, "1|1000|0|800|0|1.25"},
      {"1|999|0|||1.3", ColPrice, "1|999|0|||1.3"},
      {"1||0|||1.3", ColPrice, "1|0|0|||1.3"},
      {"1|12abc|0|0||1.3", ColPrice, "1|12|0|0||1.3"},
      {"1|5|0|2.5||1", ColPrice, "1|2|0|2.5||1"},  // 2.5 to even
      // amount = qty × price, 0 decimals, half to even
      {"0.5|5||||", ColAmount, "0.5|5|2|||"},
      {"0.5|7||||", ColAmount, "0.5|7|4|||"},
      {"3|1000||650||", ColAmount, "3|1000|3000|650||"},
      // cost = price ÷ ratio, 2 decimals; ratio 0 leaves the cost
      {"1|1000|||0|1.3", ColCost, "1|1000||769.23|0|1.3"},
      {"1|1000||55|0|", ColCost, "1|1000||55|0|"},
      {"1|1|||0|8", ColCost, "1|1||0.12|0|8"},  // 0.125 to even
      // cost amount = cost × qty, not rounded
      {"3|||1.1||", ColCostAmount, "3|||1.1|3.3|"},
      {"3|1000||650||", ColCostAmount, "3|1000||650|1950|"},
      // ratio = price ÷ cost, 2 decimals; "1" with cost 0 or empty
      {"1|1000||3000||", ColRatio, "1|1000||3000||0.33"},
      {"1|1000||800||", ColRatio, "1|1000||800||1.25"},
      {"1|1000||||7", ColRatio, "1|1000||||1"},
      // columns without a rule
      {"1|2|3|4|5|6", ColQty, "1|2|3|4|5|6"},
      {"1|2|3|4|5|6", ColNote, "1|2|3|4|5|6"},
  };
  // Each case recomputes one column from the others. For example, 800 × 1.25 gives price 1000, 0.5
  // × 7 = 3.5 gives amount 4, 1000 ÷ 1.3 = 769.230… gives cost 769.23, and 1000 ÷ 3000 gives ratio
  // 0.33.
  for (const auto& c : cases) {
    QuoteLine line = numbers(c.line);
    RecalcLineCell(line, c.col);
    EXPECT_EQ(numbersOf(line), QString(c.expected)) << c.line << " col " << c.col;
  }
}

TEST(LineRules, EveryModeAndEditedColumn) {
  using PE = CalcModes::PriceEdit;
  using CE = CalcModes::CostEdit;
  using RE = CalcModes::RatioEdit;
  struct Case {
    const char* what;
    CalcModes modes;
    const char* before;  // qty|price|amount|cost|costamt|ratio
    int col;
    const char* typed;
    const char* after;
  } cases[] = {
      {"quantity", {}, "|1000||650||", ColQty, "3", "3|1000|3000|650|1950|"},
      {"quantity under other modes",
       {PE::mEpCc, CE::mEcCr, RE::mErCc},
       "|1000||650||",
       ColQty,
       "3",
       "3|1000|3000|650|1950|"},
      {"price, mEpCr: ratio follows",
       {PE::mEpCr},
       "2|900|1800|800|1600|1.13",
       ColPrice,
       "1000",
       "2|1000|2000|800|1600|1.25"},
      {"price, mEpCc: cost follows",
       {PE::mEpCc},
       "2|900|1800|800|1600|1.3",
       ColPrice,
       "1000",
       "2|1000|2000|769.23|1538.46|1.3"},
      {"price, mEpCc with ratio 0 keeps the cost",
       {PE::mEpCc},
       "2|900|1800|800|1600|0",
       ColPrice,
       "1000",
       "2|1000|2000|800|1600|0"},
      {"cost, mEcCp: price follows",
       {PE::mEpCr, CE::mEcCp},
       "2|1000|2000|800|1600|1.25",
       ColCost,
       "600",
       "2|750|1500|600|1200|1.25"},
      {"cost, mEcCr: ratio follows, price stays",
       {PE::mEpCr, CE::mEcCr},
       "2|1000|2000|800|1600|1.25",
       ColCost,
       "500",
       "2|1000|2000|500|1000|2"},
      {"cost emptied, mEcCp: price kept",
       {},
       "2|1000|2000|800|1600|1.25",
       ColCost,
       "",
       "2|1000|2000||0|1.25"},
      {"ratio, mErCp: price follows",
       {PE::mEpCr, CE::mEcCp, RE::mErCp},
       "2|1000|2000|800|1600|1.25",
       ColRatio,
       "1.5",
       "2|1200|2400|800|1600|1.5"},
      {"ratio, mErCc: cost follows",
       {PE::mEpCr, CE::mEcCp, RE::mErCc},
       "2|1000|2000|800|1600|1.25",
       ColRatio,
       "2",
       "2|1000|2000|500|1000|2"},
      {"unit: written only", {}, "2|1000|2000|800|1600|1.25", ColUnit, "坪", "2|1000|2000|800|1600|1.25"},
  };
  for (const auto& c : cases) {
    QuotationModel m;
    m.modes = c.modes;
    // The line's path and name come first, then two empty cells, so the six numbers land in cells
    // 5 to 10.
    load(m, {"A"}, {"A|line|||" + QString(c.before)});
    m.SwitchNodeView(P("A"));
    // Checks that loading and switching left the line as written, so the later comparison shows
    // only what the edit changed.
    ASSERT_EQ(numbersOf(m.viewLine(1)), QString(c.before)) << c.what;
    m.setCellAndRecalc(1, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(numbersOf(m.viewLine(1)), QString::fromUtf8(c.after)) << c.what;
    // With a single line in the view, the totals row sum has to equal that line's amount.
    EXPECT_EQ(m.lineTotals().sum, m.GTxM(1, ColAmount)) << c.what << ": the totals follow the edit";
  }
}

TEST(LineRules, RecomputeOrders) {
  using PE = CalcModes::PriceEdit;
  using CE = CalcModes::CostEdit;
  using RE = CalcModes::RatioEdit;
  const CalcModes defaults;
  const CalcModes others{PE::mEpCc, CE::mEcCr, RE::mErCc};
  // The results are column numbers, with 6 for price, 7 for amount, 8 for cost, 9 for cost amount
  // and 10 for ratio. A price edit under the defaults therefore recomputes the ratio and then the
  // amount, and under the other modes it recomputes the cost, the cost amount and then the amount.
  EXPECT_EQ(recalcOrder(ColQty, defaults), (std::vector<int>{7, 9}));
  EXPECT_EQ(recalcOrder(ColPrice, defaults), (std::vector<int>{10, 7}));
  EXPECT_EQ(recalcOrder(ColPrice, others), (std::vector<int>{8, 9, 7}));
  EXPECT_EQ(recalcOrder(ColCost, defaults), (std::vector<int>{6, 7, 9}));
  EXPECT_EQ(recalcOrder(ColCost, others), (std::vector<int>{10, 9}));
  EXPECT_EQ(recalcOrder(ColRatio, defaults), (std::vector<int>{6, 7}));
  EXPECT_EQ(recalcOrder(ColRatio, others), (std::vector<int>{8, 9}));
  // Derived and text columns start no recomputation.
  for (int col : {ColName, ColSpec, ColUnit, ColAmount, ColCostAmount, ColNote, ColWork})
    EXPECT_TRUE(recalcOrder(col, defaults).empty()) << col;
}

// Modes only steer later edits, so the stored line stays inconsistent with the new modes until a
// cell is edited.
TEST(LineRules, ChangingAModeRecomputesNothing) {
  QuotationModel m;
  load(m, {"A"}, {"A|line|||2|1000|2000|800|1600|1.25"});
  m.SwitchNodeView(P("A"));
  m.modes.priceEdit = CalcModes::PriceEdit::mEpCc;
  m.modes.ratioEdit = CalcModes::RatioEdit::mErCc;
  EXPECT_EQ(numbersOf(m.viewLine(1)), "2|1000|2000|800|1600|1.25");
}

// Profit is the sum minus the cost sum, and the ratio is the sum ÷ the cost sum to 2 decimals. For
// example, 3000 ÷ 1950 = 1.538… gives 1.54, and 1 ÷ 8 = 0.125 rounds to even as 0.12.
TEST(LineTotals, SumsOfTheView) {
  struct Case {
    const char* what;
    QStringList rows;  // amount|costamt
    const char* sum;
    const char* cost;
    const char* profit;
    const char* ratio;
  } cases[] = {
      {"empty view", {}, "0", "0", "0", "1"},
      {"one line", {"3000|1950"}, "3000", "1950", "1050", "1.54"},
      {"empty rows add 0", {"1000|800", "|", "500|200"}, "1500", "1000", "500", "1.5"},
      {"cost sum 0 follows the line rule", {"1234.5|"}, "1234.5", "0", "1234.5", "1"},
      {"unrounded cost amounts", {"10|3.3", "10|3.3", "10|3.4"}, "30", "10", "20", "3"},
      {"ratio half to even", {"1|8"}, "1", "8", "-7", "0.12"},
  };
  for (const auto& c : cases) {
    QuotationModel m;
    QStringList rows;
    for (const QString& r : c.rows) {
      const QStringList parts = r.split(u'|');
      // Each row carries the amount in cell 7 and the cost amount in cell 9, with every other
      // number cell empty.
      rows << "A|x|||||" + parts[0] + "||" + parts[1];
    }
    load(m, {"A"}, rows);
    const LineTotals& t = m.lineTotals();
    EXPECT_EQ(t.sum, QString(c.sum)) << c.what;
    EXPECT_EQ(t.costSum, QString(c.cost)) << c.what;
    EXPECT_EQ(t.profit, QString(c.profit)) << c.what;
    EXPECT_EQ(t.ratio, QString(c.ratio)) << c.what;
  }
}

// The sum needs prices shown, the cost sum needs costs shown, and profit and ratio need both.
TEST(LineTotals, RightsHideTheValues) {
  struct Case {
    bool pricesHidden;
    bool costsHidden;
    bool sum, cost, profitAndRatio;
  } cases[] = {
      {false, false, true, true, true},
      {false, true, true, false, false},
      {true, false, false, true, false},
      {true, true, false, false, false},
  };
  for (const auto& c : cases) {
    QuotationModel m;
    m.PricesHidden = c.pricesHidden;
    m.CostsHidden = c.costsHidden;
    const LineTotals& t = m.UpdateLineTotals();
    EXPECT_EQ(t.sumVisible, c.sum);
    EXPECT_EQ(t.costSumVisible, c.cost);
    EXPECT_EQ(t.profitVisible, c.profitAndRatio);
    EXPECT_EQ(t.ratioVisible, c.profitAndRatio);
  }
}

// SetLineCell writes without touching the totals, so lineTotals() keeps the old sum of 100 until
// UpdateLineTotals() works the sum out again.
TEST(LineTotals, OnlyRecomputedWhenAsked) {
  QuotationModel m;
  load(m, {"A"}, {"A|a|||1|100|100"});
  m.SwitchNodeView(P("A"));
  m.SetLineCell(1, ColAmount, "900");
  EXPECT_EQ(m.lineTotals().sum, "100");
  EXPECT_EQ(m.UpdateLineTotals().sum, "900");
}

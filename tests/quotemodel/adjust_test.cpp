// The totals row's bulk changes: one ratio for every line, and every ratio scaled to a target total.
#include "quotemodel/adjust.h"

#include <gtest/gtest.h>

#include "fixture.h"

using namespace tavo::quotemodel;
using namespace tavo::quotemodel::test;

namespace {
// Areas A (work types x, y) and B (a leaf); x holds two lines and an empty one between them.
void fixture(QuotationModel& m) {
  load(m, {"A/x", "A/y", "B"},
       {
           "A/x|tile|||2|0|0|100|200|1||w",  // cost 100, qty 2
           "A/x||||||||||||",                // blank line between two lines
           "A/x|free|||1|500|500|0|0|1||",   // cost 0: the price stays
           "A/y|paint|||1|1000|1000|800|800|1.25||", "B|door|||3|100|300|50|150|2||",
           "Gone|old|||1|10|10|10|10|1||",  // a deleted node's lines
       });
}
QString numbers(const QuoteLine& l) {
  return QStringList{l.cell(ColQty),  l.cell(ColPrice),      l.cell(ColAmount),
                     l.cell(ColCost), l.cell(ColCostAmount), l.cell(ColRatio)}
      .join(u'|');
}
QStringList storeNumbers(const QuotationModel& m) {
  QStringList out;
  for (const QuoteLine& l : m.store().rows()) out << l.cell(ColName) + ':' + numbers(l);
  return out;
}
QStringList viewNumbers(const QuotationModel& m) {
  QStringList out;
  for (const QuoteLine& l : m.viewLines()) out << l.cell(ColName) + ':' + numbers(l);
  return out;
}
}  // namespace

TEST(SetRatioForAll, AtALeafChangesItsLinesAndSkipsBlankOnes) {
  QuotationModel m;
  fixture(m);
  m.SwitchNodeView(P("A/x"));
  m.appendEmptyViewLines(5);  // trailing empty lines are dropped first
  ASSERT_EQ(SetRatioForAll(m, "1.3"), AdjustRefusal::None);
  EXPECT_EQ(viewNumbers(m), QStringList({"tile:2|130|260|100|200|1.3", ":|||||", "free:1|500|500|0|0|1.3"}));
  EXPECT_EQ(m.lineTotals().sum, "760");
  // The store takes the change when the leaf is left; other leaves are untouched.
  m.SwitchNodeView(P("B"));
  EXPECT_EQ(viewNumbers(m), QStringList({"door:3|100|300|50|150|2"}));
}

TEST(SetRatioForAll, AtTheRootChangesEveryStoredLine) {
  QuotationModel m;
  fixture(m);
  ASSERT_EQ(SetRatioForAll(m, "2"), AdjustRefusal::None);
  EXPECT_EQ(storeNumbers(m),
            QStringList({"tile:2|200|400|100|200|2", ":|||||", "free:1|500|500|0|0|2",
                         "paint:1|1600|1600|800|800|2", "door:3|100|300|50|150|2", "old:1|20|20|10|10|2"}));
  // The view shows the same values, and its total counts only the lines of the tree.
  EXPECT_EQ(viewNumbers(m).at(0), "tile:2|200|400|100|200|2");
  EXPECT_EQ(m.lineTotals().sum, "2800");
}

TEST(ScaleToTargetTotal, OneLineReachesTheTarget) {
  QuotationModel m;
  load(m, {"T"}, {"T|paint|||1|1000|1000|800|800|1.25||"});
  m.SwitchNodeView(P("T"));
  ASSERT_EQ(ScaleToTargetTotal(m, 1200), AdjustRefusal::None);
  EXPECT_EQ(viewNumbers(m), QStringList({"paint:1|1200|1200|800|800|1.5"}));
  EXPECT_EQ(m.lineTotals().sum, "1200");
}

TEST(ScaleToTargetTotal, RatiosShowThreeDecimalsAndTheTotalComesClose) {
  QuotationModel m;
  fixture(m);
  // Root total: 0 + 500 + 1000 + 300 = 1800; target 2000 gives factor 1.111...
  ASSERT_EQ(ScaleToTargetTotal(m, 2000), AdjustRefusal::None);
  EXPECT_EQ(storeNumbers(m), QStringList({"tile:2|111|222|100|200|1.111", ":|||||",
                                          "free:1|500|500|0|0|1.111", "paint:1|1111|1111|800|800|1.389",
                                          "door:3|111|333|50|150|2.222", "old:1|11|11|10|10|1.111"}));
  EXPECT_EQ(m.lineTotals().sum, "2166");
}

TEST(Adjustments, AreRefusedWhereTheyCannotWork) {
  struct Case {
    const char* node;
    bool pricesHidden, costsHidden;
    AdjustRefusal expected;
  } cases[] = {
      {"A", false, false, AdjustRefusal::WrongNode},  // an area holding work types
      {"A/x", true, false, AdjustRefusal::RightsHidden}, {"", false, true, AdjustRefusal::RightsHidden},
      {"A/x", false, false, AdjustRefusal::None},        {"", false, false, AdjustRefusal::None},
  };
  for (const auto& c : cases) {
    QuotationModel m;
    fixture(m);
    m.SwitchNodeView(P(c.node));
    m.PricesHidden = c.pricesHidden;
    m.CostsHidden = c.costsHidden;
    const QStringList before = storeNumbers(m) + viewNumbers(m);
    EXPECT_EQ(adjustmentAllowed(m), c.expected) << c.node;
    if (c.expected == AdjustRefusal::None) continue;
    EXPECT_EQ(SetRatioForAll(m, "3"), c.expected);
    EXPECT_EQ(ScaleToTargetTotal(m, 100), c.expected);
    EXPECT_EQ(storeNumbers(m) + viewNumbers(m), before) << "a refusal changes nothing";
    EXPECT_FALSE(adjustRefusalMessage(c.expected).isEmpty());
  }
}

TEST(ScaleToTargetTotal, AZeroTotalIsRefused) {
  QuotationModel m;
  load(m, {"T"}, {"T|free|||1|||||||", "T|||||||||||"});
  m.SwitchNodeView(P("T"));
  EXPECT_EQ(ScaleToTargetTotal(m, 1000), AdjustRefusal::ZeroTotal);
  EXPECT_EQ(viewNumbers(m).at(0), "free:1|||||");
}

TEST(AdjustAnswer, OnlyADecimalNumberCounts) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"1.3", 1.3},
      {" 2 ", 2},
      {"-1.5", -1.5},
      {".5", 0.5},
      {"3.", 3},
      {"abc", std::nullopt},
      {"1.3x", std::nullopt},
      {"", std::nullopt},
      {"1,000", std::nullopt},
      {"1e3", std::nullopt},
      {".", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseAdjustNumber(c.text), c.expected) << c.text;
}

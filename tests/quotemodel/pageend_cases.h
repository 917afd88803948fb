/*
 * Checks the page-end arithmetic against fixed strings. computePageEndTotals runs over a table of
 * inputs and expected totals, then the single-figure helpers are checked: fee amounts, tax-rate
 * entry, percentages and whole amounts. Neither function keeps state or sets a locale, so a caller
 * can choose the C locale first and run them unchanged.
 */
#pragma once
// The page-end figures as a table, run as they are and again under a locale whose decimal point is a
// comma.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "quotemodel/pageEnd.h"

namespace tavo::quotemodel::test {

// As the cases fill PageEndInput, it holds the lines total, then the design, supervision and tax
// check states (0 off, 1 on, 2 grayed), the two fee amounts, the tax rate and the discount. The
// expected figures are 總價, 稅金, 含稅總價 and 報價總價, or nullopt when a grayed box gives no totals. For
// example, 1010 at 5% is 50.5, which rounds to the even 50, and 1030 gives 51.5, which rounds to
// 52.
inline void expectPageEndTable() {
  struct Case {
    const char* name;
    PageEndInput in;
    std::optional<PageEndTotals> out;
  };
  const std::vector<Case> cases = {
      {"no fees, tax, discount",
       {"100000", 0, 0, 1, "", "", "5%", "-5000"},
       {{"100000", "5000", "105000", "100000"}}},
      {"half to even on the tax, down",
       {"1010", 0, 0, 1, "", "", "5%", ""},
       {{"1010", "50", "1060", "1060"}}},
      {"half to even on the tax, up", {"1030", 0, 0, 1, "", "", "5%", ""}, {{"1030", "52", "1082", "1082"}}},
      {"design fee counted",
       {"200000", 1, 0, 1, "20000", "999", "5%", ""},
       {{"220000", "11000", "231000", "231000"}}},
      {"both fees", {"200000", 1, 1, 0, "20000", "90000", "5%", "-10000"}, {{"310000", "", "", "300000"}}},
      {"supervision fee only", {"1000", 0, 1, 0, "5", "90000", "", ""}, {{"91000", "", "", "91000"}}},
      {"fee not a number reads 0", {"1000", 1, 0, 0, "abc", "", "", ""}, {{"1000", "", "", "1000"}}},
      {"empty rate: tax 0", {"1234", 0, 0, 1, "", "", "", ""}, {{"1234", "0", "1234", "1234"}}},
      {"a lines total with cents counts whole",
       {"1234.5", 0, 0, 0, "", "", "", ""},
       {{"1234", "", "", "1234"}}},
      {"fee amounts of cents count whole, half to even",
       {"1000", 1, 1, 1, "0.5", "30530.5", "2.5%", ""},
       {{"31530", "788", "32318", "32318"}}},
      {"two fees of .4 count 0 each", {"2000", 1, 1, 0, "20.4", "10.4", "", ""}, {{"2030", "", "", "2030"}}},
      {"a discount of cents counts whole, half to even",
       {"183962", 0, 0, 1, "", "", "5%", "-1234.5"},
       {{"183962", "9198", "193160", "191926"}}},
      {"an untaxed discount of cents",
       {"1030530", 0, 0, 0, "", "", "5%", "-0.5"},
       {{"1030530", "", "", "1030530"}}},
      {"含稅總價 is 總價 + 稅金 when a half rounds the other way",
       {"5", 0, 0, 1, "", "", "10%", ""},
       {{"5", "0", "5", "5"}}},
      {"rate 500%", {"100", 0, 0, 1, "", "", "500%", ""}, {{"100", "500", "600", "600"}}},
      {"a rate with separators reads whole",
       {"100", 0, 0, 1, "", "", "1,000%", ""},
       {{"100", "1000", "1100", "1100"}}},
      {"rate without its sign reads its part before the last character",
       {"100", 0, 0, 1, "", "", "15", ""},
       {{"100", "1", "101", "101"}}},
      {"tax not counted: tax figures cleared",
       {"100000", 0, 0, 0, "", "", "5%", "-5000"},
       {{"100000", "", "", "95000"}}},
      {"lines total kept as text without fees", {"", 0, 0, 1, "", "", "5%", ""}, {{"", "0", "0", "0"}}},
      {"grayed design box changes nothing", {"100", 2, 0, 1, "", "", "5%", ""}, std::nullopt},
      {"grayed tax box changes nothing", {"100", 0, 0, 2, "", "", "5%", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PageEndTotals> got = computePageEndTotals(c.in);
    // This is a fatal check made before the dereference, so a case expecting nullopt never reads
    // an empty result; a mismatch also ends the remaining cases.
    ASSERT_EQ(got.has_value(), c.out.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.out);
    }
  }
}

inline void expectFeesAndRateEntry() {
  EXPECT_EQ(feeAmount("200000", "0.1"), "20000");
  EXPECT_EQ(feeAmount("30", "3000"), "90000");
  EXPECT_EQ(feeAmount("30.5", "2"), "61");
  // Whole NT$, half to even.
  EXPECT_EQ(feeAmount("30.5", "1001"), "30530");
  // 31.5 × 1001 is 31531.5, which goes up to the even 31532, whereas 30.5 × 1001 = 30530.5 goes
  // down to 30530.
  EXPECT_EQ(feeAmount("31.5", "1001"), "31532");
  EXPECT_EQ(feeAmount("176040", "0.045"), "7922");
  EXPECT_EQ(feeAmount("10.2", "2"), "20");
  // An empty rate leaves the amount empty, while an empty base reads as 0 and gives "0".
  EXPECT_EQ(feeAmount("30", ""), "");
  EXPECT_EQ(feeAmount("", "3000"), "0");
  // formatTaxRateEntry turns a typed fraction, spaces trimmed, into a percentage (0.05 to 5%, 5 to
  // 500%); text already carrying % or empty text gives nullopt.
  EXPECT_EQ(formatTaxRateEntry("0.05"), std::optional<QString>("5%"));
  EXPECT_EQ(formatTaxRateEntry("5"), std::optional<QString>("500%"));
  EXPECT_EQ(formatTaxRateEntry(" 0.1 "), std::optional<QString>("10%"));
  EXPECT_EQ(formatTaxRateEntry("5%"), std::nullopt);
  EXPECT_EQ(formatTaxRateEntry(""), std::nullopt);
  EXPECT_EQ(percentText(0.055), "6%");
  // A fee's rate keeps its decimals, on paper and in the spreadsheet's format.
  for (const auto& [fraction, shown, format] : {std::tuple{0.045, "4.5%", "0.0%"},
                                                {0.05, "5%", "0%"},
                                                {0.1225, "12.25%", "0.00%"},
                                                {0.07, "7%", "0%"},
                                                {1.0, "100%", "0%"},
                                                {0.0, "0%", "0%"}}) {
    // ratePercentText keeps only the decimals the fraction needs, and ratePercentFormat gives as
    // many decimal zeros: 0.1225 shows 12.25% with format 0.00%.
    EXPECT_EQ(ratePercentText(fraction), shown) << fraction;
    EXPECT_EQ(ratePercentFormat(fraction), format) << fraction;
  }
  // Cents round half to even to a whole figure, and -0.5 comes out as 0 with no sign; whole, empty
  // and non-numeric text comes back unchanged.
  EXPECT_EQ(wholeAmountText("-1234.5"), "-1234");
  EXPECT_EQ(wholeAmountText("30530.5"), "30530");
  EXPECT_EQ(wholeAmountText("-0.5"), "0");
  for (const char* kept : {"", "1200", "abc", "-360"}) EXPECT_EQ(wholeAmountText(kept), kept);
}

}  // namespace tavo::quotemodel::test

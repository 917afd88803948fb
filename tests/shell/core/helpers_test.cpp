/*
 * Checks the rights helpers: the bit string of a rights value, which gates a rights value blocks,
 * splitting "first;second" pair texts, and WaitSeconds against a fake clock that wraps at
 * midnight.
 */
#include "shell/core/helpers.h"

#include <gtest/gtest.h>

#include "shell/core/rights.h"

using namespace tavo::shell;

// Bit 0 comes first and at least twelve digits are shown; 6 sets bits 1 and 2 ("011…"), 4096 adds
// a thirteenth digit, and a negative value shows all zeros.
TEST(Rights, RightsStringListsBitsLeastSignificantFirst) {
  EXPECT_EQ(RightsString(0), "000000000000");
  EXPECT_EQ(RightsString(1), "100000000000");
  EXPECT_EQ(RightsString(6), "011000000000");
  EXPECT_EQ(RightsString(2048), "000000000001");
  EXPECT_EQ(RightsString(4095), "111111111111");
  EXPECT_EQ(RightsString(4096), "0000000000001");
  EXPECT_EQ(RightsString(4096 + 4095), "1111111111111");
  EXPECT_EQ(RightsString(-1), "000000000000");
}

// Each case gives a rights value and a gate together with whether that gate is blocked; the final
// loop requires that all twelve low bits (4095) leave every listed gate open.
TEST(Rights, GatesFollowTheTable) {
  struct Case {
    int rights;
    Gate gate;
    bool blocked;
  } cases[] = {
      {0, Gate::ToolbarQuotation, true},        {4, Gate::ToolbarQuotation, false},
      {8, Gate::ToolbarCustomers, false},       {16, Gate::ToolbarCustomers, false},
      {0, Gate::ToolbarCustomers, true},        {16, Gate::CustomersEditHidden, true},
      {8, Gate::CustomersEditHidden, false},    {1024, Gate::ToolbarLibrary, false},
      {1024, Gate::LibraryReadOnly, true},      {1, Gate::CostsHidden, true},
      {1, Gate::PricesHidden, false},           {2, Gate::PricesHidden, true},
      {2048, Gate::ToolbarSettings, false},     {4095 + 4096, Gate::ToolbarSettings, false},
      {4095 + 4096, Gate::PricesHidden, false}, {64, Gate::ToolbarVendors, false},
      {256, Gate::ToolbarStaff, false},         {128, Gate::StaffEditHidden, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(blocked(c.gate, c.rights), c.blocked) << c.rights << " gate " << int(c.gate);
  for (Gate g : {Gate::ToolbarQuotation, Gate::ToolbarCustomers, Gate::ToolbarVendors, Gate::ToolbarStaff,
                 Gate::ToolbarLibrary, Gate::ToolbarSettings, Gate::PricesHidden, Gate::CostsHidden,
                 Gate::LibraryReadOnly})
    EXPECT_FALSE(blocked(g, 4095));
}

// Without a semicolon, both halves are the whole text. With several, only the first splits, and
// the display form shows each semicolon as a space ("a;b;c" becomes "a b c").
TEST(PairText, SplitsAtTheFirstSemicolon) {
  struct Case {
    const char* s;
    const char* first;
    const char* second;
    const char* display;
  } cases[] = {
      {"", "", "", ""},
      {"02", "02", "02", "02"},
      {"02;12345678", "02", "12345678", "02 12345678"},
      {";abc", "", "abc", " abc"},
      {"abc;", "abc", "", "abc "},
      {"a;b;c", "a", "b;c", "a b c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PairFirst(c.s), QString(c.first)) << c.s;
    EXPECT_EQ(PairSecond(c.s), QString(c.second)) << c.s;
    EXPECT_EQ(PairForDisplay(c.s), QString(c.display)) << c.s;
  }
}

TEST(WaitSecondsTest, CountsPastMidnight) {
  // The fake clock starts 1.5 s before midnight. Each reading returns the current time and then
  // advances it by 0.5, wrapping at 86400, so the readings run 86398.5, 86399, 86399.5, 0, 0.5 and
  // onward.
  double now = 86398.5;
  int calls = 0;
  WaitSeconds(3, [&] {
    ++calls;
    const double t = now;
    now += 0.5;
    if (now >= 86400) now -= 86400;
    return t;
  });
  // 1.5 after midnight is exactly 3 seconds and not yet past; the reading 2.0 returns (clock then at 2.5).
  EXPECT_DOUBLE_EQ(now, 2.5);
  EXPECT_GT(calls, 2);
}

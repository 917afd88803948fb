/*
 * Maps each print menu entry, through one constant table, to its name, caption, menu separator,
 * whether it needs an area level, five option flags, the area-cover flag, a grouping, a template
 * folder and file, and the procedure that prints it. entryOptions takes the previous print's
 * options by value, applies the flags and then the grouping to that copy, so a column marked
 * Unchanged keeps what the last print left. printEntry finds a row by linear search over the
 * table.
 */
#include "excelprint/printentries.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tavo::excelprint {

using quotemodel::PrintOptions;
using Group = PrintOptions::Group;

namespace {

// One-letter aliases keep the table's flag columns short; K makes the option the opposite of
// costsHidden.
constexpr Flag C = Flag::Clear, S = Flag::Set, P = Flag::AsPricesHidden, K = Flag::UnlessCostsHidden,
               U = Flag::Unchanged;
constexpr const char* kQ = "PrintQ";
constexpr const char* kS = "PrintS";
constexpr const char* kC = "PrintC";
constexpr const char* kNF = "PrintNF";
constexpr const char* kEstimate = "報價單.xlsx";
constexpr const char* kBlank = "空白報價單.xlsx";
constexpr const char* kCost = "成本分析.xlsx";
constexpr const char* kSingle = "單張報價單.xlsx";
using E = PrintEntry;
using G = Grouping;
using Pr = PrintProcedure;
// Named values for the separator and area-level columns, so each row reads by meaning rather than
// as bare true and false.
constexpr bool Sep = true, NoSep = false, Area = true, AnyLevel = false;

// entry, name, caption, separator above, needs an area level, CostLayout, NoCover, FlatList, BlankPrices,
// CostColumns, AreaCover, GroupMode, folder, template, procedure, blank for the call
constexpr std::array<PrintEntryRow, 16> kEntries{{
    {E::mPscon, "mPscon", "估價(無首頁連續)", NoSep, AnyLevel, C, S, C, P, C, U, G::ByAreaLevel, kNF, kSingle,
     Pr::Continuous},
    {E::mPs, "mPs", "單張估價(無首頁)", Sep, AnyLevel, C, S, C, P, C, C, G::ByAreaLevel, kNF, kSingle,
     Pr::Quotation},
    {E::mPss, "mPss", "單張估價(無首頁無階層)", NoSep, AnyLevel, C, S, S, P, C, C, G::ByAreaLevel, kNF,
     kSingle, Pr::Quotation},
    {E::mPa, "mPa", "區域首頁(估價)", Sep, Area, C, C, C, P, C, S, G::LevelOne, kQ, kEstimate, Pr::Quotation},
    {E::mPnw, "mPnw", "區域首頁(估價)(不印工種)", NoSep, Area, C, C, C, P, C, S, G::Unchanged, kQ, kEstimate,
     Pr::AreaCoverNoTypes},
    {E::mAs, "mAs", "區域分頁", NoSep, Area, C, C, U, P, C, U, G::Unchanged, kQ, kEstimate, Pr::AreaPages},
    {E::mPw, "mPw", "工種首頁(估價)", NoSep, AnyLevel, C, C, C, P, C, C, G::ByAreaLevel, kQ, kEstimate,
     Pr::Quotation},
    {E::mPwa, "mPwa", "工種首頁(估價)(分離區域)", NoSep, Area, C, C, C, P, C, C, G::PerArea, kQ, kEstimate,
     Pr::Quotation},
    {E::mWs, "mWs", "工種分頁", NoSep, AnyLevel, C, C, U, P, C, U, G::ByAreaLevel, kQ, kEstimate,
     Pr::TypePages},
    {E::mPas, "mPas", "區域首頁(空白估價)", Sep, Area, C, C, C, S, C, S, G::LevelOne, kS, kBlank,
     Pr::Quotation},
    {E::mPws, "mPws", "工種首頁(空白估價)", NoSep, AnyLevel, C, C, C, S, C, C, G::ByAreaLevel, kS, kBlank,
     Pr::Quotation},
    {E::mPwaS, "mPwaS", "工種首頁(空白估價)(分離區域)", NoSep, Area, C, C, C, S, C, C, G::PerArea, kS, kBlank,
     Pr::Quotation},
    {E::mPwsb, "mPwsb", "工種分頁(空白估價)", NoSep, AnyLevel, C, C, U, P, C, U, G::ByAreaLevel, kQ,
     kEstimate, Pr::TypePages, true},
    {E::mPac, "mPac", "區域首頁(成本)", Sep, Area, S, C, C, P, K, S, G::LevelOne, kC, kCost, Pr::Quotation},
    {E::mPwc, "mPwc", "工種首頁(成本)", NoSep, AnyLevel, S, C, C, P, K, C, G::ByAreaLevel, kC, kCost,
     Pr::Quotation},
    {E::mPwac, "mPwac", "工種首頁(成本)(分離區域)", NoSep, Area, S, C, C, P, K, C, G::PerArea, kC, kCost,
     Pr::Quotation},
}};

// Clear and Set ignore both hidden states, AsPricesHidden copies pricesHidden, UnlessCostsHidden
// inverts costsHidden, and Unchanged leaves the incoming value, such as the previous print's.
void apply(Flag flag, bool& value, bool pricesHidden, bool costsHidden) {
  switch (flag) {
    case Flag::Clear:
      value = false;
      return;
    case Flag::Set:
      value = true;
      return;
    case Flag::AsPricesHidden:
      value = pricesHidden;
      return;
    case Flag::UnlessCostsHidden:
      value = !costsHidden;
      return;
    case Flag::Unchanged:
      return;
  }
}

}  // namespace

std::span<const PrintEntryRow> printEntries() { return kEntries; }

const PrintEntryRow& printEntry(PrintEntry entry) {
  const auto* row = std::find_if(kEntries.begin(), kEntries.end(),
                                 [entry](const PrintEntryRow& r) { return r.entry == entry; });
  // An entry with no row in the table throws std::out_of_range instead of yielding a default row.
  if (row == kEntries.end()) throw std::out_of_range("print entry");
  return *row;
}

void applyEntryFlags(const PrintEntryRow& row, PrintOptions& options, bool pricesHidden, bool costsHidden) {
  apply(row.CostLayout, options.CostLayout, pricesHidden, costsHidden);
  apply(row.NoCover, options.NoCover, pricesHidden, costsHidden);
  apply(row.FlatList, options.FlatList, pricesHidden, costsHidden);
  apply(row.BlankPrices, options.BlankPrices, pricesHidden, costsHidden);
  apply(row.CostColumns, options.CostColumns, pricesHidden, costsHidden);
  // BlankForm never carries over from the previous options: it is true for rows whose BlankPrices
  // column is Set (mPas, mPws, mPwaS) or whose last column is true (mPwsb), and false for every
  // other row.
  options.BlankForm = row.BlankPrices == Flag::Set || row.blankPricesForTheCall;
}

void applyEntryGrouping(const PrintEntryRow& row, PrintOptions& options, bool noAreaLevel) {
  // The table's AreaCover column holds only C, S and U, none of which reads the hidden states, so
  // false is passed for both.
  apply(row.AreaCover, options.AreaCover, false, false);
  switch (row.GroupMode) {
    case Grouping::LevelOne:
      options.GroupMode = Group::ByLevelOne;
      break;
    case Grouping::PerArea:
      options.GroupMode = Group::ByWorkTypePerArea;
      break;
    case Grouping::ByAreaLevel:
      // On a quote without an area level a ByAreaLevel row such as mPs groups by level one instead
      // of by work type.
      options.GroupMode = noAreaLevel ? Group::ByLevelOne : Group::ByWorkType;
      break;
    case Grouping::Unchanged:
      break;
  }
}

PrintOptions entryOptions(const PrintEntryRow& row, PrintOptions previous, bool pricesHidden,
                          bool costsHidden, bool noAreaLevel) {
  applyEntryFlags(row, previous, pricesHidden, costsHidden);
  applyEntryGrouping(row, previous, noAreaLevel);
  // Only mPwsb has this set; the override lands on the by-value copy, so the caller's options are
  // unchanged until it stores the returned value.
  if (row.blankPricesForTheCall) previous.BlankPrices = true;
  return previous;
}

}  // namespace tavo::excelprint

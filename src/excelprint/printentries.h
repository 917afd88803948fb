#pragma once
// The entries of the quotation window's spreadsheet print menu: how the menu shows each, what each sets in
// the print options, which template it presets, and which print procedure it runs. The window builds its
// menu from this table and the print tests read it too, so an entry behaves alike with and without a window.
#include <QString>
#include <span>

#include "quotemodel/printoptions.h"

namespace tavo::excelprint {

enum class PrintEntry {
  mPscon,
  mPs,
  mPss,
  mPa,
  mPnw,
  mAs,
  mPw,
  mPwa,
  mWs,
  mPas,
  mPws,
  mPwaS,
  mPwsb,
  mPac,
  mPwc,
  mPwac,
};

// The print procedures that share the print frame.
enum class PrintProcedure { Quotation, AreaPages, TypePages, Continuous, AreaCoverNoTypes };

// How an entry sets one switch of the print options.
enum class Flag {
  Clear,
  Set,
  AsPricesHidden,     // set when the user may not see prices
  UnlessCostsHidden,  // set unless the user may not see costs
  Unchanged,          // left as the last print left it
};

// How an entry sets the grouping.
enum class Grouping {
  LevelOne,     // 1
  PerArea,      // 3
  ByAreaLevel,  // 1 without an area level, else 2
  Unchanged,    // the procedure decides (the area-paged print sets 1 itself)
};

struct PrintEntryRow {
  PrintEntry entry;
  const char* name;      // the menu action's object name
  const char* caption;   // the menu text (UTF-8)
  bool separatorBefore;  // a separator line above the entry in the menu
  bool needsAreaLevel;   // disabled while the quotation has no area level
  // Step one, before the empty test.
  Flag CostLayout, NoCover, FlatList, BlankPrices, CostColumns;
  // After the empty test.
  Flag AreaCover;
  Grouping GroupMode;
  const char* folder;        // below the print-template folder
  const char* templateName;  // preset file name
  PrintProcedure procedure;
  bool blankPricesForTheCall = false;  // prices blank for this print only; the flag is put back after it
};

// Every entry, in menu order.
std::span<const PrintEntryRow> printEntries();
const PrintEntryRow& printEntry(PrintEntry entry);

// The flags the entry sets before its empty test (a refused print keeps them).
void applyEntryFlags(const PrintEntryRow& row, quotemodel::PrintOptions& options, bool pricesHidden,
                     bool costsHidden);
// The cover switch and the grouping, set once the quotation passed the empty test.
void applyEntryGrouping(const PrintEntryRow& row, quotemodel::PrintOptions& options, bool noAreaLevel);
// Both steps, and the blank prices of the call: the options the entry's print runs with.
quotemodel::PrintOptions entryOptions(const PrintEntryRow& row, quotemodel::PrintOptions previous,
                                      bool pricesHidden, bool costsHidden, bool noAreaLevel);

}  // namespace tavo::excelprint

#pragma once
// The twelve rights of a user and every place the program gates on them.
#include <QString>

namespace tavo::shell {

// "0"/"1" per bit, least significant first, padded on the right with "0" to 12 characters; a value of
// 4096 or more keeps its higher bits beyond character 12.
QString RightsString(int rights);

// Character k (1-based) of the rights text is "1".
bool hasRight(int rights, int k);

enum class Right {
  PriceVisible = 1,
  CostVisible,
  Quotation,
  CustomersEdit,
  CustomersQuery,
  VendorsEdit,
  VendorsQuery,
  StaffEdit,
  StaffQuery,
  LibraryEdit,
  LibraryQuery,
  Settings
};

// Every gate of the program: when `blocked` is true for the user's rights the gated control is disabled
// or hidden (each window applies the effect its own way).
enum class Gate {
  ToolbarQuotation,     // cmdQ disabled
  ToolbarCustomers,     // cmdC disabled
  ToolbarVendors,       // cmdP disabled
  ToolbarStaff,         // cmdSt disabled
  ToolbarLibrary,       // cmdSa disabled
  ToolbarSettings,      // cmdPws disabled
  PricesHidden,         // quotation window: price columns hidden
  CostsHidden,          // quotation window: cost columns hidden
  CustomersEditHidden,  // customer book: add, edit, delete, print hidden
  VendorsEditHidden,    // vendor book: the same
  StaffEditHidden,      // staff book: the same
  LibraryReadOnly,      // library window: list editors, prints, pop-up menus and in-cell editors off
};

struct GateRule {
  Gate gate;
  int firstChar;  // 1-based character of the rights text
  int charCount;  // 1, or 2 for "both of two neighbouring rights are missing"
};

// The table every window queries.
const GateRule& gateRule(Gate gate);
bool blocked(Gate gate, int rights);

}  // namespace tavo::shell

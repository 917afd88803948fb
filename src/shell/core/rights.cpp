/*
 * Turns the numeric rights into a text of bits, and maps each gate to the characters of that text
 * that must all be "0" for the gate to block.
 */
#include "shell/core/rights.h"

#include <array>
#include <stdexcept>

namespace tavo::shell {
namespace {
constexpr std::array<GateRule, 12> kGates = {{
    {Gate::ToolbarQuotation, 3, 1},
    {Gate::ToolbarCustomers, 4, 2},
    {Gate::ToolbarVendors, 6, 2},
    {Gate::ToolbarStaff, 8, 2},
    {Gate::ToolbarLibrary, 10, 2},
    {Gate::ToolbarSettings, 12, 1},
    {Gate::PricesHidden, 1, 1},
    {Gate::CostsHidden, 2, 1},
    {Gate::CustomersEditHidden, 4, 1},
    {Gate::VendorsEditHidden, 6, 1},
    {Gate::StaffEditHidden, 8, 1},
    {Gate::LibraryReadOnly, 10, 1},
}};
}  // namespace

QString RightsString(int rights) {
  // A negative number (only possible through a foreign write to 權限) grants nothing.
  if (rights < 0) return QString(12, u'0');
  QString t;
  int b = rights;
  // Bits are appended least significant first: 5 gives "101", padded to "101000000000".
  while (b >= 2) {
    t += QChar(u'0' + b % 2);
    b /= 2;
  }
  t += QChar(u'0' + b % 2);
  while (t.size() < 12) t += u'0';
  return t;
}

bool hasRight(int rights, int k) {
  const QString t = RightsString(rights);
  return k >= 1 && k <= t.size() && t.at(k - 1) == u'1';
}

const GateRule& gateRule(Gate gate) {
  for (const GateRule& rule : kGates)
    if (rule.gate == gate) return rule;
  throw std::logic_error("unknown gate");
}

bool blocked(Gate gate, int rights) {
  const GateRule& rule = gateRule(gate);
  // A two-character rule blocks only when both rights are missing: ToolbarCustomers reads
  // characters 4 and 5 and blocks only on "00".
  return RightsString(rights).mid(rule.firstChar - 1, rule.charCount) == QString(rule.charCount, u'0');
}

}  // namespace tavo::shell

/*
 * Holds one quotation line's text cells, addressed 1 to CellCount; the amount and cost-amount
 * columns are also kept parsed whenever set, so number() returns them without reading the text
 * again. Each line takes an id from one shared atomic counter.
 */
#include "quotation/model/quoteline.h"

#include <algorithm>
#include <atomic>

#include "platform/text/numbers.h"

namespace tavo::quotation {
namespace {

// Pre-incremented, so the first id is 1; atomic, so lines built on different threads still get
// distinct ids.
std::atomic<LineId> lastLineId{0};

const QString& emptyText() {
  static const QString empty;
  return empty;
}

}  // namespace

QuoteLine::QuoteLine() : id_(++lastLineId) {}

const QString& QuoteLine::cell(int col) const {
  // A reference to one static empty string, so the reference returned stays valid.
  if (col < 1 || col > CellCount) return emptyText();
  return cells_[col - 1];
}

void QuoteLine::setCell(int col, const QString& text) {
  if (col < 1 || col > CellCount) return;
  cells_[col - 1] = text;
  if (col == ColAmount) amount_ = text::readNumber(text);
  if (col == ColCostAmount) costAmount_ = text::readNumber(text);
}

double QuoteLine::number(int col) const {
  if (col == ColAmount) return amount_;
  if (col == ColCostAmount) return costAmount_;
  return text::readNumber(cell(col));
}

bool QuoteLine::isEmpty(int from, int to) const {
  // The range is clamped to 1..CellCount: isEmpty(0, 99) checks every cell, and an inverted range
  // is empty.
  for (int c = std::max(from, 1); c <= std::min(to, CellCount); ++c)
    if (!cells_[c - 1].isEmpty()) return false;
  return true;
}

void QuoteLine::clear() {
  for (QString& c : cells_) c.clear();
  // Reset together with the cells, so number() stops returning the old amounts.
  amount_ = costAmount_ = 0;
}

}  // namespace tavo::quotation

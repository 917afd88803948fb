/*
 * Keeps a line's cell 1 apart from cells 2..12, which copies share until a write changes them. The
 * amount and cost amount are read as numbers once, when written, so number() returns the stored
 * values for them. Each new line takes the next value of one counter shared by the whole run as
 * its identity.
 */
#include "quotemodel/quoteline.h"

#include <algorithm>
#include <atomic>

#include "platform/text/numbers.h"

namespace tavo::quotemodel {
namespace {

std::atomic<LineId> lastLineId{0};

const QString& emptyText() {
  static const QString empty;
  return empty;
}

}  // namespace

// The counter is incremented before use, so the first id is 1 and 0 names no line.
QuoteLine::QuoteLine() : cells_(new Cells), id_(++lastLineId) {}

const QString& QuoteLine::cell(int col) const {
  if (col < 1 || col > CellCount) return emptyText();
  if (col == ColPath) return path_;
  return cells_->texts[col - 2];
}

void QuoteLine::setCell(int col, const QString& text) {
  if (col < 1 || col > CellCount) return;
  // Comparing through constData leaves the shared cells unshared by a write of the same text; a
  // null and an empty text still count as different.
  if (col == ColPath)
    path_ = text;
  else if (cells_.constData()->texts[col - 2] != text ||
           cells_.constData()->texts[col - 2].isNull() != text.isNull())
    cells_->texts[col - 2] = text;
  if (col == ColAmount) amount_ = text::readNumber(text);
  if (col == ColCostAmount) costAmount_ = text::readNumber(text);
}

double QuoteLine::number(int col) const {
  if (col == ColAmount) return amount_;
  if (col == ColCostAmount) return costAmount_;
  return text::readNumber(cell(col));
}

bool QuoteLine::isEmpty(int from, int to) const {
  for (int c = std::max(from, 1); c <= std::min(to, CellCount); ++c)
    if (!cell(c).isEmpty()) return false;
  return true;
}

void QuoteLine::clear() {
  path_.clear();
  // A fresh Cells block empties this line without touching copies that share the old one.
  cells_ = new Cells;
  amount_ = costAmount_ = 0;
}

}  // namespace tavo::quotemodel

/*
 * Holds the rows as runs of one path each, in store order. Appending from a file keeps file order
 * and opens a new run whenever the path changes from the last run. A path can therefore stand in
 * several runs that are not next to each other. storeBlock, removeBlock and renamePath act on
 * every run of a path, merge runs that become neighbours and keep rowCount_ equal to the number of
 * lines.
 */
#include "quotemodel/linestore.h"

#include <algorithm>

namespace tavo::quotemodel {

LineStore::LineStore() { clear(); }

void LineStore::clear() {
  runs_.clear();
  // One run with an empty path and one empty line: the shape that storeBlock recognises and
  // replaces.
  runs_.push_back(Run{QString(), {QuoteLine()}});
  rowCount_ = 1;
}

void LineStore::clearAll() {
  runs_.clear();
  rowCount_ = 0;
}

QList<QuoteLine> LineStore::rows() const {
  QList<QuoteLine> out;
  out.reserve(rowCount_);
  for (const Run& run : runs_) out.append(run.lines);
  return out;
}

void LineStore::appendRow(const QStringList& cells) {
  QuoteLine line;
  // Cells past the twelfth are ignored; cells missing from a short list stay empty.
  for (int col = 1; col <= CellCount && col <= cells.size(); ++col) line.setCell(col, cells.at(col - 1));
  const QString path = line.cell(ColPath);
  // Only the last run is compared, so a path that comes back after another path opens a new run.
  if (runs_.empty() || runs_.back().path != path) {
    runs_.push_back(Run{path, {}});
    line.setCell(ColPath, runs_.back().path);  // one shared text per run
  } else {
    line.setCell(ColPath, runs_.back().path);
  }
  runs_.back().lines.append(line);
  ++rowCount_;
}

void LineStore::appendRows(const text::ChunkedList<std::array<QString, CellCount>>& rows) {
  for (qsizetype first = 0; first < rows.size();) {
    const QString& path = rows.at(first)[ColPath - 1];
    qsizetype end = first + 1;
    while (end < rows.size() && rows.at(end)[ColPath - 1] == path) ++end;
    // Rows that continue the last run's path, also from an earlier call, join that run.
    if (runs_.empty() || runs_.back().path != path) runs_.push_back(Run{path, {}});
    Run& run = runs_.back();
    run.lines.reserve(run.lines.size() + (end - first));
    for (qsizetype r = first; r < end; ++r) {
      QuoteLine line;
      for (int col = ColName; col <= CellCount; ++col) line.setCell(col, rows.at(r)[col - 1]);
      line.setCell(ColPath, run.path);  // one shared text per run
      run.lines.append(std::move(line));
    }
    rowCount_ += int(end - first);
    first = end;
  }
}

bool LineStore::getD(const QString& path) const {
  return std::any_of(runs_.begin(), runs_.end(), [&](const Run& r) { return r.path == path; });
}

QList<QuoteLine> LineStore::rowsOf(const QString& path) const {
  QList<QuoteLine> out;
  for (const Run& run : runs_)
    if (run.path == path) out.append(run.lines);
  return out;
}

void LineStore::storeBlock(const QString& path, const QList<QuoteLine>& lines) {
  std::erase_if(runs_, [&](const Run& r) { return r.path == path; });
  // After the erase, a lone run holding one empty line, as clear leaves it, is dropped so it does
  // not stand before the new block.
  if (runs_.size() == 1 && runs_.front().lines.size() == 1 && runs_.front().lines.front().isEmpty())
    runs_.clear();
  // Erasing can make two runs of one path neighbours: removing B from A, B, A leaves A, A, which
  // becomes one run.
  mergeNeighbours();
  Run run{path, lines};
  for (QuoteLine& line : run.lines) line.setCell(ColPath, run.path);
  if (!runs_.empty() && runs_.back().path == path)
    runs_.back().lines.append(run.lines);
  else
    runs_.push_back(std::move(run));
  recount();
}

void LineStore::removeBlock(const QString& path) {
  std::erase_if(runs_, [&](const Run& r) { return r.path == path; });
  mergeNeighbours();
  recount();
  // Removing the last rows leaves an empty store, so clear restores the one empty row.
  if (rowCount_ == 0) clear();
}

void LineStore::renamePath(const QString& from, const QString& to) {
  if (from == to) return;
  for (Run& run : runs_) {
    if (run.path != from) continue;
    run.path = to;
    for (QuoteLine& line : run.lines) line.setCell(ColPath, to);
  }
  // A rename can give neighbours the same path: renaming X to Y in runs X, Y joins them.
  mergeNeighbours();
}

void LineStore::mergeNeighbours() {
  for (size_t i = 1; i < runs_.size();) {
    if (runs_[i].path == runs_[i - 1].path) {
      runs_[i - 1].lines.append(runs_[i].lines);
      // i is not advanced, so three neighbours with one path merge into one run.
      runs_.erase(runs_.begin() + qsizetype(i));
    } else {
      ++i;
    }
  }
}

void LineStore::recount() {
  rowCount_ = 0;
  for (const Run& run : runs_) rowCount_ += int(run.lines.size());
}

}  // namespace tavo::quotemodel

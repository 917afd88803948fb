#pragma once
// LineStore: every line of the open quotation in one table, each row carrying the full path of the leaf
// that owns it (cell 1 on every row). The rows of one path form that path's block; blocks stand in the
// order in which they were last stored, and the quotation file is written row by row in this order.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "platform/text/chunkedlist.h"
#include "quotemodel/quoteline.h"

namespace tavo::quotemodel {

class LineStore {
 public:
  // A run of consecutive rows with one path. Neighbouring runs never share a path.
  struct Run {
    QString path;
    QList<QuoteLine> lines;  // cell 1 of each equals path
  };

  // One empty row: the store of an empty quotation.
  LineStore();

  // Back to one empty row.
  void clear();
  // No row at all: the start of reading a quotation file, whose rows are then appended.
  void clearAll();

  int rowCount() const { return rowCount_; }
  // The runs in store order; rows are their lines one after another.
  const std::vector<Run>& runs() const { return runs_; }
  // Every row in store order (what the [Grid] section writes).
  QList<QuoteLine> rows() const;
  // Visits every row in store order and lets it be changed; cell 1 (the path) must be left as it is.
  template <class F>
  void forEachRow(F&& f) {
    for (Run& run : runs_)
      for (QuoteLine& line : run.lines) f(line);
  }

  // Appends a row as read from a file: cells 1..12, missing cells empty, extra cells ignored.
  void appendRow(const QStringList& cells);
  // Appends a file's rows (cells 1..12 each), sharing their texts: every run is held in one allocation
  // of its exact size rather than grown row by row.
  void appendRows(const text::ChunkedList<std::array<QString, CellCount>>& rows);

  // getD: whether any row carries the path.
  bool getD(const QString& path) const;
  // The rows of the path in store order. Every row of the path counts, also rows that a file or an old
  // edit left apart from the others, so no line of a path is ever hidden from its leaf.
  QList<QuoteLine> rowsOf(const QString& path) const;

  // StoreNodeLines: removes every row of `path` and appends `lines` as its block at the end, cell 1 of
  // each set to the path. The one empty row of an empty store is replaced, not kept.
  void storeBlock(const QString& path, const QList<QuoteLine>& lines);
  // Removes every row of the path (a leaf whose lines were all deleted). Keeps at least one row.
  void removeBlock(const QString& path);
  // Every row of `from` gets the path `to` (a leaf's lines moving to its first new child).
  void renamePath(const QString& from, const QString& to);

 private:
  void mergeNeighbours();
  void recount();

  std::vector<Run> runs_;
  int rowCount_ = 0;
};

}  // namespace tavo::quotemodel

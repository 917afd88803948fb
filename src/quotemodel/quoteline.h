#pragma once
// One quotation line: twelve text cells, numbered as the grid columns that show them.
#include <QSharedData>
#include <QString>
#include <array>

namespace tavo::quotemodel {

// Grid columns of a line's cells (column 0 of the grids is the row header and holds nothing).
enum Col : int {
  ColPath = 1,        // 階層: full path of the owning leaf
  ColName = 2,        // 品名
  ColSpec = 3,        // 規格
  ColUnit = 4,        // 單位
  ColQty = 5,         // 數量
  ColPrice = 6,       // 單價
  ColAmount = 7,      // 金額
  ColCost = 8,        // 成本
  ColCostAmount = 9,  // 成本複計
  ColRatio = 10,      // 比例
  ColNote = 11,       // 備註
  ColWork = 12,       // library work name the line was picked from (hidden)
};
inline constexpr int CellCount = 12;

// Identity of a line. It follows the line between the view and the line store and through row moves, so
// that commands taken on a line (undo, paste target, row selection) find that line and no other. Ids are
// never reused within a run, so an id taken before a new or opened quotation matches nothing after it.
using LineId = quint64;

// A line is a value; its cells 2..12 are shared between copies until one of them is written, so that a
// view listing every stored line (the root's) costs little beside the store.
class QuoteLine {
 public:
  // An empty line with a new identity.
  QuoteLine();

  LineId id() const { return id_; }

  // Cell `col` (1..12); any other column reads as empty text.
  const QString& cell(int col) const;
  // Writes cell `col` (1..12); any other column is ignored.
  void setCell(int col, const QString& text);
  // The cell read as a number ("." decimal, empty or non-numeric text reads 0).
  double number(int col) const;

  // No text in cells from..to (inclusive).
  bool isEmpty(int from = ColPath, int to = ColWork) const;
  // Empties every cell; the identity stays.
  void clear();

 private:
  struct Cells : QSharedData {
    std::array<QString, CellCount - 1> texts;  // cells 2..12
  };
  QString path_;  // cell 1: differs between a stored line and its copy in a view
  QSharedDataPointer<Cells> cells_;
  LineId id_;
  // The amount and cost amount are summed over every line of a view at each edit; they are read once
  // when written rather than at every sum.
  double amount_ = 0;
  double costAmount_ = 0;
};

}  // namespace tavo::quotemodel

// The row menu of the line grid (copy, delete, insert, paste, undo) and the line half of the work pick.
// Every command finds its lines by identity, so a selection, a menu target or an undo snapshot taken on
// one line never lands on another after lines moved, another node was shown or another quotation opened.
#include <QHash>
#include <algorithm>

#include "platform/text/numbers.h"
#include "quotemodel/quotationmodel.h"

namespace tavo::quotemodel {

QuotationModel::RowRef QuotationModel::rowRef(int row) const {
  if (row == 0) return {RowMark::Header, 0};
  if (row < 0 || row > view_.size()) return {};
  return {RowMark::Line, view_.at(row - 1).id()};
}

QList<int> QuotationModel::rowsOfLines(const QList<LineId>& ids) const {
  QHash<LineId, int> rowById;
  rowById.reserve(view_.size());
  for (int i = 0; i < view_.size(); ++i) rowById.insert(view_.at(i).id(), i + 1);
  QList<int> rows;
  rows.reserve(ids.size());
  for (LineId id : ids) {
    const int row = rowById.value(id, 0);
    if (row == 0) return {};
    rows.append(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void QuotationModel::setSelRow(int row) {
  selRowPressed_ = row;
  selRow_ = rowRef(row);
  selection_.clear();
}

void QuotationModel::setSelRowEnd(int row) {
  selRowReleased_ = row;
  selection_.clear();
  int anchor = 0;
  if (selRow_.mark == RowMark::None) return;
  if (selRow_.mark == RowMark::Line) {
    anchor = rowOfLine(selRow_.id);
    if (anchor == 0) return;
  }
  const int end = std::clamp(row, 0, int(view_.size()));
  // The header row is never a line: a selection that starts or ends on it begins at line 1.
  const int lo = std::max(1, std::min(anchor, end));
  const int hi = std::max(anchor, end);
  for (int r = lo; r <= hi; ++r) selection_.append(view_.at(r - 1).id());
}

bool QuotationModel::hasSelection() const {
  return !selection_.isEmpty() && !rowsOfLines(selection_).isEmpty();
}

bool QuotationModel::lineSelected(int row) const {
  return row >= 1 && row <= int(view_.size()) && selection_.contains(view_.at(row - 1).id());
}

void QuotationModel::setEditRow(int row) { editRow_ = rowRef(row); }

int QuotationModel::editRow() const { return editRow_.mark == RowMark::Line ? rowOfLine(editRow_.id) : 0; }

bool QuotationModel::CopySelectedLines() {
  const QList<int> rows = rowsOfLines(selection_);
  if (selection_.isEmpty() || rows.isEmpty()) return false;
  rowClip_.clear();
  for (int row : rows) {
    ClipLine clip;
    for (int c = 0; c < 10; ++c) clip[c] = view_.at(row - 1).cell(ColName + c);
    rowClip_.append(clip);
  }
  clipFull_ = true;
  return true;
}

bool QuotationModel::DeleteSelectedLines() {
  if (!canEditLines() || selection_.isEmpty()) return false;
  const QList<int> rows = rowsOfLines(selection_);
  if (rows.isEmpty()) return false;
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) view_.removeAt(*it - 1);
  if (view_.isEmpty()) clearView();
  selection_.clear();
  return true;
}

bool QuotationModel::InsertBlankLine() {
  const int row = editRow();
  if (!canEditLines() || row == 0) return false;
  view_.insert(row - 1, QuoteLine());
  return true;
}

bool QuotationModel::InsertCopiedLines() {
  const int row = editRow();
  if (!canEditLines() || row == 0 || !clipFull_) return false;
  for (int i = 0; i < rowClip_.size(); ++i) {
    QuoteLine line;
    for (int c = 0; c < 10; ++c) line.setCell(ColName + c, rowClip_.at(i)[c]);
    view_.insert(row - 1 + i, line);
  }
  return true;
}

bool QuotationModel::PasteLines() {
  const int row = editRow();
  if (!canEditLines() || row == 0 || !clipFull_) return false;
  const int n = int(rowClip_.size());
  if (viewRowCount() - row + 1 < n) appendEmptyViewLines(n);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 10; ++c) view_[row - 1 + i].setCell(ColName + c, rowClip_.at(i)[c]);
  editRow_ = rowRef(row + n);
  return true;
}

bool QuotationModel::canUndo() const { return undoLine_ != 0 && canEditLines() && rowOfLine(undoLine_) != 0; }

bool QuotationModel::UndoLineEdit() {
  if (!canUndo()) return false;
  QuoteLine& line = view_[rowOfLine(undoLine_) - 1];
  for (int c = 0; c < 10; ++c) line.setCell(ColName + c, undoCells_[c]);
  return true;
}

int QuotationModel::PickWorkIntoLine(int row, const QString& nameText, const QString& work,
                                     const std::optional<LibraryWork>& found) {
  QuoteLine* line = lineAt(row);
  if (!line || !canEditLines()) return 0;
  if (!line->isEmpty(ColName, ColNote)) {
    undoLine_ = line->id();
    for (int c = 0; c < 10; ++c) undoCells_[c] = line->cell(ColName + c);
  } else {
    undoLine_ = 0;
    undoCells_ = {};
  }
  line->setCell(ColName, nameText);
  line->setCell(ColWork, work);
  if (!found) return row;

  line->setCell(ColSpec, QString());
  line->setCell(ColUnit, found->unit);
  line->setCell(ColCost, text::numberText(found->cost));
  line->setCell(ColRatio, text::numberText(found->ratio));
  line->setCell(ColQty, QStringLiteral("1"));
  for (int col : {ColPrice, ColAmount, ColCostAmount}) quotemodel::RecalcLineCell(*line, col);
  const LineId picked = line->id();

  // Lines above the picked one without a name go to the end of the view; the named ones close up.
  for (int i = row - 1; i >= 1; --i)
    if (view_.at(i - 1).cell(ColName).isEmpty()) view_.move(i - 1, view_.size() - 1);
  UpdateLineTotals();
  return rowOfLine(picked);
}

}  // namespace tavo::quotemodel

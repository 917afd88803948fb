#include "quotemodel/quotationmodel.h"

#include <QHash>

#include "platform/text/numbers.h"

namespace tavo::quotemodel {

QuotationModel::QuotationModel() { clearQuotation(); }

void QuotationModel::clearQuotation() {
  tree_.clear();
  NoAreaLevel = false;
  store_.clear();
  clearView();
  nodeKey_ = shownPath_ = QuoteTree::RootKey;
  atLeaf_ = true;
  viewHasData_ = false;
  selRow_ = {};
  selection_.clear();
  editRow_ = {};
  UpdateLineTotals();
}

void QuotationModel::beginLoad() {
  tree_.clear();
  NoAreaLevel = false;
  store_.clearAll();
  clearView();
  nodeKey_ = QuoteTree::RootKey;
  shownPath_.clear();  // equals no path: the next switch builds the view from the store
  atLeaf_ = false;
  viewHasData_ = false;
  selRow_ = {};
  selection_.clear();
  editRow_ = {};
}

void QuotationModel::finishLoad() { SwitchNodeView(QuoteTree::RootKey); }

bool QuotationModel::canEditLines() const { return atLeaf_ && !tree_.isRootAlone() && !shownPath_.isEmpty(); }

void QuotationModel::clearView() {
  view_.clear();
  view_.append(QuoteLine());
}

// The leaf on view is left: its trimmed lines become its block. A view without data is not stored. When
// nothing at all is left of it the user deleted every line, so the old block goes too; otherwise it would
// come back and be saved and printed. A last line without a name but with other cells is no data either,
// yet not a deletion: the old block stays, so a stored line never goes because empty lines were added.
void QuotationModel::leaveShownLeaf(bool trimmed) {
  if (!atLeaf_ || shownPath_.isEmpty()) return;
  if (trimmed ? viewHasData_ : TrimEmptyLines())
    store_.storeBlock(shownPath_, view_);
  else if (view_.size() == 1 && view_.front().isEmpty(ColName, ColWork) && store_.getD(shownPath_))
    store_.removeBlock(shownPath_);
}

void QuotationModel::showNode(const QString& key) {
  clearView();
  LstNd(key);
  nodeKey_ = shownPath_ = key;
  atLeaf_ = !tree_.hasChildren(key);
}

bool QuotationModel::SwitchNodeView(const QString& key) {
  if (!tree_.contains(key)) return false;
  viewHasData_ = false;
  nodeKey_ = key;
  if (shownPath_ != key) {
    leaveShownLeaf();
    clearView();
    LstNd(key);
  }
  UpdateLineTotals();
  atLeaf_ = !tree_.hasChildren(key);
  shownPath_ = key;
  return true;
}

QString QuotationModel::quotationSum() const {
  // Added in the order the root's view lists the lines, so the sum is the root's to the last bit.
  QHash<QString, QList<int>> runsByPath;
  const auto& runs = store_.runs();
  for (int i = 0; i < int(runs.size()); ++i) runsByPath[runs[i].path].append(i);
  const bool leafShown = atLeaf_ && !shownPath_.isEmpty();
  double sum = 0;
  for (const QString& leaf : tree_.leafPaths()) {
    if (leafShown && leaf == shownPath_) {
      // Its trailing empty lines hold no amount: trimmed or not, the leaf adds the same.
      for (const QuoteLine& line : view_) sum += line.number(ColAmount);
      continue;
    }
    const auto it = runsByPath.constFind(leaf);
    if (it == runsByPath.cend()) continue;
    for (int runIndex : *it)
      for (const QuoteLine& stored : runs[runIndex].lines) sum += stored.number(ColAmount);
  }
  return tavo::text::numberText(sum);
}

void QuotationModel::LstNd(const QString& key) {
  const QStringList leaves = tree_.leafPaths(key);
  // Index the runs once: an inner node near the root has hundreds of leaves.
  QHash<QString, QList<int>> runsByPath;
  const auto& runs = store_.runs();
  for (int i = 0; i < int(runs.size()); ++i) runsByPath[runs[i].path].append(i);

  for (const QString& leaf : leaves) {
    auto it = runsByPath.constFind(leaf);
    if (it == runsByPath.cend()) continue;
    if (view_.size() == 1 && view_.front().cell(ColPath).isEmpty() && view_.front().cell(ColName).isEmpty())
      view_.clear();
    bool first = true;
    for (int runIndex : *it) {
      for (const QuoteLine& stored : runs[runIndex].lines) {
        view_.append(stored);
        view_.back().setCell(ColPath, first ? leaf : QString());
        first = false;
      }
    }
  }
}

bool QuotationModel::TrimEmptyLines() {
  viewHasData_ = false;
  do {
    if (!view_.back().isEmpty(ColName, ColWork)) {
      viewHasData_ = true;
      break;
    }
    if (view_.size() > 1) view_.removeLast();
  } while (view_.size() > 1);
  // A line with any cell filled is data even without a name: a typed quantity or price is never dropped.
  if (view_.size() == 1 && !viewHasData_ && !view_.front().isEmpty(ColName, ColWork)) viewHasData_ = true;
  return viewHasData_;
}

NodeEditResult QuotationModel::AddChildNodes(const QStringList& names, bool workTypeList,
                                             const std::function<bool()>& moveLinesToChild) {
  NodeEditResult result;
  const QString parentKey = nodeKey_;
  TrimEmptyLines();

  QStringList accepted;
  for (const QString& name : names) {
    const bool taken = tree_.contains(parentKey + QuoteTree::PathSeparator + name) || accepted.contains(name);
    if (!QuoteTree::isValidName(name) || taken)
      result.refused.append(name);
    else
      accepted.append(name);
  }
  if (accepted.isEmpty() || !tree_.contains(parentKey)) {
    UpdateLineTotals();
    return result;
  }

  const bool rootWasAlone = tree_.isRootAlone();
  const QString firstKey = tree_.addChild(parentKey, accepted.front());
  const bool leafHoldsLines =
      atLeaf_ && shownPath_ == parentKey && (view_.size() > 1 || !view_.front().cell(ColName).isEmpty());
  if (leafHoldsLines) {
    if (!moveLinesToChild || !moveLinesToChild()) {
      tree_.remove(firstKey);
      result.declined = true;
      UpdateLineTotals();
      return result;
    }
    // The lines on view, edits included, become the parent's block, which then passes to the child.
    store_.storeBlock(parentKey, view_);
    store_.renamePath(parentKey, firstKey);
  } else {
    leaveShownLeaf(true);
  }
  result.added.append(firstKey);

  if (rootWasAlone && workTypeList) NoAreaLevel = true;
  for (int i = 1; i < accepted.size(); ++i) result.added.append(tree_.addChild(parentKey, accepted.at(i)));

  // The first new child is shown with every line its path holds, also lines left by a deleted node of
  // the same path, so that storing it later cannot drop them.
  showNode(firstKey);
  UpdateLineTotals();
  return result;
}

QString QuotationModel::TypedChildName(const QString& typed, bool workTypeList) {
  if (!typed.isEmpty()) return typed;
  return workTypeList ? QStringLiteral("未知工種") : QStringLiteral("未知區域");
}

NodeEditResult QuotationModel::InsertSiblingNodes(const QStringList& names) {
  NodeEditResult result;
  for (const QString& name : names) {
    const QString key = tree_.insertBefore(nodeKey_, name);
    if (key.isEmpty())
      result.refused.append(name);
    else
      result.added.append(key);
  }
  return result;
}

QString QuotationModel::RenameNode(const QString& name) {
  const QString oldKey = nodeKey_;
  if (oldKey == QuoteTree::RootKey || !tree_.contains(oldKey) || !QuoteTree::isValidName(name)) return {};
  const QString newKey = tree_.parent(oldKey) + QuoteTree::PathSeparator + name;
  if (newKey == oldKey) return oldKey;
  if (tree_.contains(newKey)) return {};
  leaveShownLeaf();
  const QStringList leaves = tree_.leafPaths(oldKey);
  tree_.rename(oldKey, name);
  for (const QString& leaf : leaves) store_.renamePath(leaf, newKey + leaf.mid(oldKey.size()));
  showNode(newKey);
  UpdateLineTotals();
  return newKey;
}

bool QuotationModel::DeleteTreeNode() {
  const QString key = nodeKey_;
  if (key == QuoteTree::RootKey || !tree_.contains(key)) return false;
  const QString parentKey = tree_.parent(key);
  // The lines of the leaf on view are stored under its path before the path leaves the tree; the view
  // then moves to the parent, so no later edit can store lines under a path that is gone.
  if (shownPath_ == key || shownPath_.startsWith(key + QuoteTree::PathSeparator)) {
    leaveShownLeaf();
    shownPath_.clear();
    atLeaf_ = false;
  }
  tree_.remove(key);
  if (tree_.isRootAlone()) NoAreaLevel = false;
  SwitchNodeView(parentKey);
  return true;
}

const QuoteLine& QuotationModel::viewLine(int row) const {
  static const QuoteLine none;
  if (row < 1 || row > view_.size()) return none;
  return view_.at(row - 1);
}

QuoteLine* QuotationModel::lineAt(int row) {
  if (row < 1 || row > view_.size()) return nullptr;
  return &view_[row - 1];
}

QString QuotationModel::GTxM(int row, int col) const { return viewLine(row).cell(col); }

void QuotationModel::SetLineCell(int row, int col, const QString& value) {
  if (QuoteLine* line = lineAt(row)) line->setCell(col, value);
}

void QuotationModel::SetLineCell(int row, int col, double value) {
  SetLineCell(row, col, text::numberText(value));
}

void QuotationModel::appendEmptyViewLines(int count) {
  for (int i = 0; i < count; ++i) view_.append(QuoteLine());
}

void QuotationModel::moveViewLine(int from, int to) {
  if (from < 1 || from > view_.size() || to < 1 || to > view_.size()) return;
  view_.move(from - 1, to - 1);
}

int QuotationModel::rowOfLine(LineId id) const {
  for (int i = 0; i < view_.size(); ++i)
    if (view_.at(i).id() == id) return i + 1;
  return 0;
}

void QuotationModel::RecalcLineCell(int row, int col) {
  if (QuoteLine* line = lineAt(row)) quotemodel::RecalcLineCell(*line, col);
}

void QuotationModel::setCellAndRecalc(int row, int col, const QString& text) {
  QuoteLine* line = lineAt(row);
  if (!line) return;
  line->setCell(col, text);
  recalcAfterEdit(*line, col, modes);
  UpdateLineTotals();
}

const LineTotals& QuotationModel::UpdateLineTotals() {
  totals_ = computeLineTotals(view_, PricesHidden, CostsHidden);
  return totals_;
}

}  // namespace tavo::quotemodel

/*
 * QuoteTree wraps a one-column QTreeWidget and keeps three tables beside its items: order_ holds
 * the items in the order they were added (the 1-based collection), byKey_ maps keys to items and
 * keys_ maps them back. A TreeNode is a tree pointer plus an item pointer, and every call on it
 * first asks holds(), so a handle whose item left keys_ reads as null. TreeWidget turns mouse and
 * key input into the owner's signals, and NodeDelegate sets row height and the placeholder. add,
 * remove and clear must change the tables and the widget's items together, or handles and indices
 * drift from what is shown.
 */
#include "platform/ui/quotetree.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/conventions.h"
#include "platform/ui/itemrows.h"

namespace tavo::ui {
namespace detail {

// Rows with room above and below their text (the Chinese font fills its whole line), and a grey
// placeholder on the row of a node without a name.
class NodeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Takes the taller of the style's hint and roomyRowHeight; with uniform row heights set on the
  // view, this height is the one every row gets.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), roomyRowHeight(option.font)));
    return size;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only an empty text gets the placeholder, and only in the style option: the item's text stays
    // empty, so text() returns "" and fullPath() joins an empty part.
    if (!option->text.isEmpty()) return;
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->text = kUnnamedNodePlaceholder;
    option->palette.setColor(QPalette::Text, QColor(128, 128, 128));
  }
};

class TreeWidget : public QTreeWidget {
 public:
  explicit TreeWidget(QuoteTree* owner) : QTreeWidget(owner), owner_(owner) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // Mapped from the viewport to the QuoteTree frame, so mouseDown reports twips from the frame's
    // corner, not the viewport's.
    const QPoint p = viewport()->mapTo(owner_, e->position().toPoint());
    // A right press selects the node under the pointer first (as a click would), so that the menu it
    // opens acts on that node; on empty space it leaves the selection as it is.
    if (e->button() == Qt::RightButton) {
      QTreeWidgetItem* hit = itemAt(e->position().toPoint());
      // A right press on the node that is already current raises no second nodeClick.
      if (hit && hit != currentItem()) {
        setCurrentItem(hit);
        emit owner_->nodeClick(owner_->wrap(hit));
      }
    }
    emit owner_->mouseDown(e->button(), e->modifiers(), pixelsToTwipsX(p.x()), pixelsToTwipsY(p.y()));
    // Only the left button reaches Qt's own handling, so no other button selects, drags or expands
    // a node; release and double-click are filtered the same way below.
    if (e->button() == Qt::LeftButton) QTreeWidget::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) QTreeWidget::mouseReleaseEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) QTreeWidget::mouseDoubleClickEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // buttons() must be exactly the left button, so a drag with another button also held is
    // swallowed.
    if (e->buttons() == Qt::LeftButton) QTreeWidget::mouseMoveEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (isContextMenuKey(e)) {
      QTreeWidgetItem* item = currentItem();
      // The part of the current row inside the viewport; with no current item, or one scrolled out
      // of view, it is empty and the whole viewport is used instead.
      QRect shown = item ? visualItemRect(item).intersected(viewport()->rect()) : QRect();
      if (shown.isEmpty()) shown = viewport()->rect();
      // On the node's text, not in the middle of an empty row.
      const QPoint at(std::min(shown.left() + fontMetrics().height(), shown.right()), shown.center().y());
      emit owner_->contextMenuRequested(owner_->wrap(item), viewport()->mapToGlobal(at));
      return;
    }
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
      if (QTreeWidgetItem* item = currentItem()) emit owner_->renameRequested(owner_->wrap(item));
      return;
    }
    // Other keys go to Qt; nodeClick follows only when the current item changed, so an arrow key
    // at the end of the list raises nothing.
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(e);
    if (currentItem() && currentItem() != before) emit owner_->nodeClick(owner_->wrap(currentItem()));
  }

 private:
  QuoteTree* owner_;
};

}  // namespace detail

// ---- TreeNode ----

bool TreeNode::isNull() const { return !tree_ || !item_ || !tree_->holds(item_); }

QString TreeNode::key() const { return isNull() ? QString() : tree_->keys_.value(item_); }

QString TreeNode::text() const { return isNull() ? QString() : item_->text(0); }

void TreeNode::setText(const QString& text) const {
  if (!isNull()) item_->setText(0, text);
}

QString TreeNode::fullPath() const {
  if (isNull()) return {};
  QStringList parts;
  // Walks up from this node and prepends, so the top node comes first: C under B under A with
  // separator "\" gives "A\B\C".
  for (QTreeWidgetItem* i = item_; i; i = i->parent()) parts.prepend(i->text(0));
  return parts.join(tree_->separator_);
}

int TreeNode::index() const {
  if (isNull()) return 0;
  const auto& order = tree_->order_;
  // A linear search of order_; removing an earlier node moves every later index down by one.
  return static_cast<int>(std::find(order.begin(), order.end(), item_) - order.begin()) + 1;
}

TreeNode TreeNode::parent() const { return isNull() ? TreeNode() : tree_->wrap(item_->parent()); }

TreeNode TreeNode::child() const {
  return isNull() || item_->childCount() == 0 ? TreeNode() : tree_->wrap(item_->child(0));
}

namespace {
// The item's siblings: its parent's children, or the top-level items.
QTreeWidgetItem* sibling(QTreeWidgetItem* item, int offset) {
  // A null result when the offset leaves the sibling range: the first child with offset -1 gives j
  // = -1.
  QTreeWidgetItem* parent = item->parent();
  QTreeWidget* tree = item->treeWidget();
  const int i = parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
  const int n = parent ? parent->childCount() : tree->topLevelItemCount();
  const int j = i + offset;
  if (j < 0 || j >= n) return nullptr;
  return parent ? parent->child(j) : tree->topLevelItem(j);
}

QTreeWidgetItem* edgeSibling(QTreeWidgetItem* item, bool first) {
  QTreeWidgetItem* parent = item->parent();
  QTreeWidget* tree = item->treeWidget();
  const int n = parent ? parent->childCount() : tree->topLevelItemCount();
  // The item is one of its own siblings, so n is at least 1 and j is always in range.
  const int j = first ? 0 : n - 1;
  return parent ? parent->child(j) : tree->topLevelItem(j);
}
}  // namespace

TreeNode TreeNode::next() const { return isNull() ? TreeNode() : tree_->wrap(sibling(item_, 1)); }
TreeNode TreeNode::previous() const { return isNull() ? TreeNode() : tree_->wrap(sibling(item_, -1)); }
TreeNode TreeNode::firstSibling() const {
  return isNull() ? TreeNode() : tree_->wrap(edgeSibling(item_, true));
}
TreeNode TreeNode::lastSibling() const {
  return isNull() ? TreeNode() : tree_->wrap(edgeSibling(item_, false));
}
int TreeNode::children() const { return isNull() ? 0 : item_->childCount(); }
bool TreeNode::expanded() const { return !isNull() && item_->isExpanded(); }

void TreeNode::setExpanded(bool expanded) const {
  if (!isNull()) item_->setExpanded(expanded);
}

bool TreeNode::selected() const { return !isNull() && item_->isSelected(); }

void TreeNode::setSelected(bool selected) const {
  if (isNull()) return;
  QTreeWidget* tree = item_->treeWidget();
  // In single selection, making the item current selects it; nothing here emits nodeClick, which
  // comes only from itemClicked and TreeWidget's input handling.
  if (selected) {
    tree->setCurrentItem(item_);
    tree->scrollToItem(item_);
  } else {
    // Only the selection is cleared: the item stays current, and selectedItem() falls back to it.
    item_->setSelected(false);
  }
}

// ---- QuoteTree ----

QuoteTree::QuoteTree(QWidget* parent) : QFrame(parent) {
  tree_ = new detail::TreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setExpandsOnDoubleClick(true);
  tree_->setRootIsDecorated(true);
  // Lets the view size all rows from one delegate hint.
  tree_->setUniformRowHeights(true);
  tree_->setItemDelegate(new detail::NodeDelegate(tree_));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  setFocusProxy(tree_);
  // The holds() check skips an item the tables do not know.
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (holds(item)) emit nodeClick(wrap(item));
  });
}

QuoteTree::~QuoteTree() {
  delete tree_;  // before the node tables it may still read
}

void QuoteTree::setPathSeparator(const QString& separator) { separator_ = separator; }

TreeNode QuoteTree::add(const QString& key, const QString& text) {
  return add(TreeNode(), Relationship::Last, key, text);
}

TreeNode QuoteTree::add(const QString& relativeKey, Relationship relationship, const QString& key,
                        const QString& text) {
  const TreeNode relative = node(relativeKey);
  // An unknown relative key is refused before the new key is looked at.
  if (relative.isNull()) throw TreeError(35601, "no node has the key " + relativeKey.toStdString());
  return add(relative, relationship, key, text);
}

TreeNode QuoteTree::add(const TreeNode& relative, Relationship relationship, const QString& key,
                        const QString& text) {
  // A default TreeNode has no tree and means top level; a handle with a tree but no longer held is
  // a removed node and is refused.
  if (byKey_.contains(key)) throw TreeError(35602, "the tree already holds the key " + key.toStdString());
  if (relative.tree_ && relative.isNull()) throw TreeError(35601, "the relative node is not in the tree");
  if (relative.tree_ && relative.tree_ != this)
    throw TreeError(35601, "the relative node is in another tree");
  auto* item = new QTreeWidgetItem(QStringList{text});
  QTreeWidgetItem* rel = relative.isNull() ? nullptr : relative.item_;
  // With no relative the node is appended at top level, whatever the relationship.
  if (!rel) {
    tree_->addTopLevelItem(item);
  } else if (relationship == Relationship::Child) {
    rel->addChild(item);
  } else {
    QTreeWidgetItem* parent = rel->parent();
    // Placement among rel's siblings: with rel at 2 of 5, First gives 0, Last 5, Next 3, and
    // Previous 2, which pushes rel to 3. Child never gets here.
    const int at = parent ? parent->indexOfChild(rel) : tree_->indexOfTopLevelItem(rel);
    const int n = parent ? parent->childCount() : tree_->topLevelItemCount();
    int pos = n;
    switch (relationship) {
      case Relationship::First:
        pos = 0;
        break;
      case Relationship::Last:
        pos = n;
        break;
      case Relationship::Next:
        pos = at + 1;
        break;
      case Relationship::Previous:
        pos = at;
        break;
      case Relationship::Child:
        break;
    }
    if (parent)
      parent->insertChild(pos, item);
    else
      tree_->insertTopLevelItem(pos, item);
  }
  // Appended to the collection whatever its place in the tree, so index() follows the order of
  // adding, not tree order.
  order_.push_back(item);
  byKey_.insert(key, item);
  keys_.insert(item, key);
  return wrap(item);
}

void QuoteTree::remove(const TreeNode& node) {
  if (node.isNull() || node.tree_ != this) return;
  std::vector<QTreeWidgetItem*> gone{node.item_};
  // Collects the subtree breadth first; the index loop keeps working while push_back grows and may
  // reallocate gone.
  for (size_t i = 0; i < gone.size(); ++i)
    for (int c = 0; c < gone[i]->childCount(); ++c) gone.push_back(gone[i]->child(c));
  // Every node of the subtree leaves the tables before the items are deleted, so no key or index
  // is left pointing at a freed item.
  for (QTreeWidgetItem* item : gone) {
    byKey_.remove(keys_.take(item));
    order_.erase(std::find(order_.begin(), order_.end(), item));
  }
  delete node.item_;  // takes its children with it
}

void QuoteTree::clear() {
  // Emptying keys_ turns every existing handle null.
  order_.clear();
  byKey_.clear();
  keys_.clear();
  tree_->clear();
}

TreeNode QuoteTree::node(int index) const {
  // Anything outside 1 to count(), including 0 and negatives, gives a null node.
  return index >= 1 && index <= count() ? wrap(order_[static_cast<size_t>(index - 1)]) : TreeNode();
}

// A missing key yields a null pointer, which wrap turns into a null node.
TreeNode QuoteTree::node(const QString& key) const { return wrap(byKey_.value(key)); }

TreeNode QuoteTree::selectedItem() const {
  const QList<QTreeWidgetItem*> sel = tree_->selectedItems();
  // The selected item first, else the current one, which setSelected(false) leaves behind.
  return sel.isEmpty() ? wrap(tree_->currentItem()) : wrap(sel.first());
}

std::vector<TreeNode> QuoteTree::nodes() const {
  std::vector<TreeNode> out;
  out.reserve(order_.size());
  for (QTreeWidgetItem* i : order_) out.push_back(wrap(i));
  return out;
}

void QuoteTree::raiseDragOver(QWidget* source, QPoint pos, State state) {
  // Converted to twips like mouseDown's positions.
  emit dragOver(source, pixelsToTwipsX(pos.x()), pixelsToTwipsY(pos.y()), state);
}

}  // namespace tavo::ui

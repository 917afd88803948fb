#pragma once
// The quotation tree, in the vocabulary of the routines that build it: nodes with a unique key and a text,
// full paths joined by a path separator, a node collection counted from 1 in the order nodes were added,
// adding as a child or beside a sibling, removing with the subtree, NodeClick, MouseDown and DragOver.
#include <QFrame>
#include <QHash>
#include <QString>
#include <stdexcept>
#include <vector>

#include "platform/ui/controls.h"

class QTreeWidgetItem;

namespace tavo::ui {

class QuoteTree;
namespace detail {
class TreeWidget;
}

// Raised by the tree: 35602 a key the tree already holds, 35601 a relative node that is not in it.
class TreeError : public std::runtime_error {
 public:
  TreeError(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// A handle to one node, cheap to copy; null when it names no node (also after its node was removed).
// Changing the node through a const handle is fine: the handle, not the node, is const.
class TreeNode {
 public:
  TreeNode() = default;
  bool isNull() const;
  explicit operator bool() const { return !isNull(); }
  bool operator==(const TreeNode& o) const { return isNull() ? o.isNull() : item_ == o.item_; }

  QString key() const;
  QString text() const;
  void setText(const QString& text) const;
  // The texts from the top node down to this one, joined by the tree's path separator.
  QString fullPath() const;
  // Position in the tree's node collection, 1 for the first node added.
  int index() const;
  TreeNode parent() const;
  TreeNode child() const;  // the first child
  TreeNode next() const;   // the next sibling
  TreeNode previous() const;
  TreeNode firstSibling() const;
  TreeNode lastSibling() const;
  int children() const;
  bool expanded() const;
  void setExpanded(bool expanded) const;
  bool selected() const;
  // Selecting a node from the program raises no NodeClick.
  void setSelected(bool selected) const;

 private:
  friend class QuoteTree;
  TreeNode(const QuoteTree* tree, QTreeWidgetItem* item) : tree_(tree), item_(item) {}
  const QuoteTree* tree_ = nullptr;
  QTreeWidgetItem* item_ = nullptr;
};

// A node without a name shows this placeholder in grey on its row, so the row can be seen and chosen; its
// text stays empty.
inline const QString kUnnamedNodePlaceholder = QStringLiteral("(未命名)");

class QuoteTree : public QFrame, public DragOverTarget {
  Q_OBJECT
 public:
  enum class Relationship { First, Last, Next, Previous, Child };

  explicit QuoteTree(QWidget* parent = nullptr);
  ~QuoteTree() override;

  QString pathSeparator() const { return separator_; }
  void setPathSeparator(const QString& separator);

  // Adds a top-level node after the others.
  TreeNode add(const QString& key, const QString& text);
  // Adds a node placed by `relationship` to `relative`: Child after its children, Previous right before it,
  // Next right after it, First and Last as the first or last of its siblings. A key the tree already holds
  // is refused (TreeError 35602), as is a relative that is not in the tree (35601); nothing is added then.
  TreeNode add(const TreeNode& relative, Relationship relationship, const QString& key, const QString& text);
  TreeNode add(const QString& relativeKey, Relationship relationship, const QString& key,
               const QString& text);
  // Removes the node with every node below it.
  void remove(const TreeNode& node);
  void clear();

  int count() const { return static_cast<int>(order_.size()); }
  TreeNode node(int index) const;           // 1-based; null outside
  TreeNode node(const QString& key) const;  // null when no node has the key
  TreeNode selectedItem() const;
  // The nodes in the order of the collection.
  std::vector<TreeNode> nodes() const;

  void raiseDragOver(QWidget* source, QPoint pos, State state) override;

 signals:
  // A node clicked with the left button, or reached with the keyboard.
  void nodeClick(const tavo::ui::TreeNode& node);
  // Positions in twips from the tree's upper-left corner. Raised before a left press selects a node; a
  // right press on a node selects it (raising nodeClick) before this is raised.
  void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void dragOver(QWidget* source, int x, int y, int state);
  // The Menu key or Shift+F10 asks for the context menu of the selected node (null when none is);
  // `globalPos` is where it opens: on the node's row, or in the tree's middle without one.
  void contextMenuRequested(const tavo::ui::TreeNode& node, QPoint globalPos);
  // F2 asks to rename the selected node.
  void renameRequested(const tavo::ui::TreeNode& node);

 private:
  friend class TreeNode;
  friend class detail::TreeWidget;
  bool holds(QTreeWidgetItem* item) const { return keys_.contains(item); }
  TreeNode wrap(QTreeWidgetItem* item) const { return item ? TreeNode(this, item) : TreeNode(); }

  detail::TreeWidget* tree_ = nullptr;
  QString separator_ = QStringLiteral("\\");
  std::vector<QTreeWidgetItem*> order_;
  QHash<QString, QTreeWidgetItem*> byKey_;
  QHash<QTreeWidgetItem*, QString> keys_;
};

}  // namespace tavo::ui

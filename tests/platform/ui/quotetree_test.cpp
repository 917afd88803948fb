/*
 * Drives the quotation tree widget through TreeNode handles and checks what it reports back. It
 * covers the keys, full paths and collection indexes of nodes added by relationship, the refusal
 * of duplicate or dangling keys, and subtree removal. It also covers the signals raised by mouse,
 * keyboard and drag. Every test starts from the fixture's single root, whose key and text are the
 * same string, and builds each child key as parent path, separator and name, so keys and full
 * paths stay equal.
 */
#include "platform/ui/quotetree.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>

#include "platform/ui/conventions.h"

using namespace tavo::ui;
using Rel = QuoteTree::Relationship;

namespace {

// The tree and the key-building helper share this separator; if they differed, a node's key would
// no longer equal its full path.
const QString kSep = QStringLiteral("‧");

class QuoteTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the root is added, so every full path uses it. The size leaves room for the rows
    // in the mouse tests and for empty space below them.
    tree.setPathSeparator(kSep);
    tree.resize(300, 300);
    // Added without a relative, the root takes collection index 1, which the index checks below
    // count from.
    root = tree.add(QStringLiteral("Ｑ"), QStringLiteral("Ｑ"));
  }

  // Adds a child the way the quotation window builds keys: the parent's full path, the separator, the name.
  TreeNode addChild(const TreeNode& parent, const QString& name) {
    return tree.add(parent, Rel::Child, parent.fullPath() + kSep + name, name);
  }

  QStringList childTexts(const TreeNode& parent) {
    QStringList out;
    // Follows the first child and then next siblings until a handle tests false, so texts come in
    // display order, not in the collection's order of adding.
    for (TreeNode n = parent.child(); n; n = n.next()) out << n.text();
    return out;
  }

  QuoteTree tree;
  TreeNode root;
};

TEST_F(QuoteTreeTest, FullPathsJoinTheTextsWithTheSeparatorAndKeysFollowThem) {
  const TreeNode area = addChild(root, QStringLiteral("客廳"));
  const TreeNode type = addChild(area, QStringLiteral("木作"));
  EXPECT_EQ(type.fullPath(), QStringLiteral("Ｑ‧客廳‧木作"));
  EXPECT_EQ(type.key(), type.fullPath());
  EXPECT_EQ(root.fullPath(), QStringLiteral("Ｑ"));
  EXPECT_EQ(tree.node(QStringLiteral("Ｑ‧客廳‧木作")), type);
  EXPECT_EQ(type.parent(), area);
  EXPECT_EQ(area.parent(), root);
  EXPECT_TRUE(root.parent().isNull());
  // Indexes count the order of adding from 1: root 1, the area 2, this node 3.
  EXPECT_EQ(type.index(), 3);
  EXPECT_EQ(tree.node(1), root);
}

TEST_F(QuoteTreeTest, ADuplicateKeyIsRefusedAndNothingIsAdded) {
  addChild(root, QStringLiteral("客廳"));
  try {
    addChild(root, QStringLiteral("客廳"));
    FAIL() << "a second node with the same key was added";
  } catch (const TreeError& e) {
    EXPECT_EQ(e.number(), 35602);
  }
  // Only the root and the first child: the refused add left no node behind.
  EXPECT_EQ(tree.count(), 2);
  EXPECT_EQ(root.children(), 1);
  // Keys compare exactly: another case is another key.
  addChild(root, "a");
  EXPECT_NO_THROW(addChild(root, "A"));
  // The relative is named by a key no node has, so the add is refused.
  EXPECT_THROW(tree.add(QStringLiteral("Ｑ‧無"), Rel::Child, "x", "x"), TreeError);
}

TEST_F(QuoteTreeTest, ChildrenKeepTheirOrderAndInsertingBeforeASiblingKeepsTheListOrder) {
  const TreeNode a = addChild(root, "A");
  addChild(root, "B");
  const TreeNode c = addChild(root, "C");
  // Two entries inserted at C stand before it, in list order.
  for (const QString& name : {QStringLiteral("X"), QStringLiteral("Y")})
    tree.add(c, Rel::Previous, root.fullPath() + kSep + name, name);
  EXPECT_EQ(childTexts(root), (QStringList{"A", "B", "X", "Y", "C"}));
  // First and Last act on the relative's whole sibling list: F goes to the front though C is
  // named, L to the end though A is named.
  tree.add(a, Rel::Next, QStringLiteral("Ｑ‧N"), "N");
  tree.add(c, Rel::First, QStringLiteral("Ｑ‧F"), "F");
  tree.add(a, Rel::Last, QStringLiteral("Ｑ‧L"), "L");
  EXPECT_EQ(childTexts(root), (QStringList{"F", "A", "N", "B", "X", "Y", "C", "L"}));
  EXPECT_EQ(c.firstSibling().text(), "F");
  EXPECT_EQ(a.lastSibling().text(), "L");
  // Previous is the sibling just before, Y. In the collection, root is 1, A 2, B 3, C 4 and X 5,
  // while F, N and L come later.
  EXPECT_EQ(c.previous().text(), "Y");
  // The collection keeps the order of adding, whatever the places.
  EXPECT_EQ(tree.node(5).text(), "X");
}

TEST_F(QuoteTreeTest, RemovingTakesTheSubtreeAndRenumbersTheCollection) {
  const TreeNode a = addChild(root, "A");
  const TreeNode a1 = addChild(a, "1");
  addChild(a1, "deep");
  const TreeNode b = addChild(root, "B");
  // Before removal: root 1, A 2, its child 3, the deep node 4, B 5. Removing A drops three nodes,
  // so B becomes 2 and the count 2.
  tree.remove(a);
  // Handles held to any node of the removed subtree turn null.
  EXPECT_TRUE(a.isNull());
  EXPECT_TRUE(a1.isNull());
  EXPECT_TRUE(tree.node(QStringLiteral("Ｑ‧A‧1‧deep")).isNull());
  EXPECT_EQ(tree.count(), 2);
  EXPECT_EQ(b.index(), 2);
  // The key is free again.
  const TreeNode again = addChild(root, "A");
  // A node added again goes to the end of the collection, index 3, and to the end of the root's
  // children.
  EXPECT_EQ(again.index(), 3);
  EXPECT_EQ(childTexts(root), (QStringList{"B", "A"}));
  tree.clear();
  EXPECT_EQ(tree.count(), 0);
  EXPECT_TRUE(root.isNull());
}

TEST_F(QuoteTreeTest, LeftClickAndRightPressSelectTheNodeUnderThePointer) {
  const TreeNode a = addChild(root, "A");
  const TreeNode b = addChild(root, "B");
  root.setExpanded(true);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));

  QStringList clicks;
  QString selectedAtDown;
  QObject::connect(&tree, &QuoteTree::nodeClick, [&](const TreeNode& n) { clicks << n.text(); });
  QObject::connect(&tree, &QuoteTree::mouseDown, [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    selectedAtDown = tree.selectedItem().text();
  });

  a.setSelected(true);  // from the program: no NodeClick
  EXPECT_TRUE(clicks.isEmpty());
  EXPECT_EQ(tree.selectedItem(), a);

  auto* view = tree.findChild<QTreeWidget*>();
  // Maps a handle to its view row by position: A is the root's first child, B its second, in the
  // order they were added.
  auto pointOf = [&](const TreeNode& n) {
    QTreeWidgetItem* item = view->topLevelItem(0)->child(n == a ? 0 : 1);
    return view->visualItemRect(item).center();
  };
  // A right press on another node selects it before mouseDown, so its menu acts on that node.
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, pointOf(b));
  EXPECT_EQ(tree.selectedItem(), b);
  EXPECT_EQ(selectedAtDown, "B");
  EXPECT_EQ(clicks, QStringList{"B"});
  // Again on the selected node, or on empty space below the nodes: nothing changes.
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, pointOf(b));
  // Three pixels above the viewport's bottom lies under no row, since only root, A and B are shown
  // in a 300-pixel tree.
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(5, view->viewport()->height() - 3));
  EXPECT_EQ(tree.selectedItem(), b);
  EXPECT_EQ(clicks, QStringList{"B"});

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOf(a));
  EXPECT_EQ(clicks, (QStringList{"B", "A"}));
  EXPECT_EQ(tree.selectedItem(), a);
  EXPECT_TRUE(a.selected());

  // Walking with the keyboard shows the node reached, as a click would.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(clicks, (QStringList{"B", "A", "B"}));
}

TEST_F(QuoteTreeTest, MenuKeyAndShiftF10AskForTheSelectedNodesMenu) {
  const TreeNode a = addChild(root, "A");
  const TreeNode b = addChild(root, "B");
  root.setExpanded(true);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  auto* view = tree.findChild<QTreeWidget*>();
  QStringList asked;
  QPoint at;
  QStringList clicks;
  QObject::connect(&tree, &QuoteTree::contextMenuRequested, [&](const TreeNode& n, QPoint p) {
    asked << n.text();
    at = p;
  });
  QObject::connect(&tree, &QuoteTree::nodeClick, [&](const TreeNode& n) { clicks << n.text(); });
  view->setFocus();
  // The keys are tried with A selected and then with B, so the node asked for must follow the
  // selection.
  for (const TreeNode& node : {a, b}) {
    node.setSelected(true);
    for (auto [key, mods] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                             std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
      asked.clear();
      QTest::keyClick(view, key, mods);
      EXPECT_EQ(asked, QStringList{node.text()}) << key;
      QTreeWidgetItem* item = view->topLevelItem(0)->child(node == a ? 0 : 1);
      // The reported point is global; mapped back into the viewport, it must fall inside the
      // selected node's row.
      EXPECT_TRUE(view->visualItemRect(item).contains(view->viewport()->mapFromGlobal(at))) << key;
    }
  }
  // The keys change no selection and click no node.
  EXPECT_EQ(tree.selectedItem(), b);
  EXPECT_TRUE(clicks.isEmpty());
}

TEST_F(QuoteTreeTest, DragOverReportsThePointerInTwips) {
  int x = -1, state = -1;
  QObject::connect(&tree, &QuoteTree::dragOver, [&](QWidget*, int px, int, int s) {
    x = px;
    state = s;
  });
  // An x of 40 pixels must arrive as pixelsToTwipsX(40), and the state must pass through
  // unchanged; the tree need not be shown for the signal.
  tree.raiseDragOver(nullptr, QPoint(40, 5), DragOverTarget::Over);
  EXPECT_EQ(x, pixelsToTwipsX(40));
  EXPECT_EQ(state, DragOverTarget::Over);
}

}  // namespace

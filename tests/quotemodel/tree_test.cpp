/*
 * Keys are full paths from the root key, joined by the separator character, and lndname and depth
 * read a key's last name and level back from it. addChild, insertBefore and rename return the new
 * key, or an empty string when refused. Siblings keep the order they were placed in, and leafPaths
 * walks them depth first. remove takes a node's whole subtree and never the root.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "quotemodel/quotetree.h"

using namespace tavo::quotemodel;
using tavo::quotemodel::test::P;

TEST(QuoteTree, KeysAreFullPathsFromTheRoot) {
  QuoteTree t;
  EXPECT_EQ(QuoteTree::RootKey, QString::fromUtf8("Ｑ"));
  EXPECT_EQ(QuoteTree::PathSeparator, QString(QChar(0x2027)));
  EXPECT_EQ(t.addChild(QuoteTree::RootKey, "客廳"), QString::fromUtf8("Ｑ‧客廳"));
  EXPECT_EQ(t.addChild(QString::fromUtf8("Ｑ‧客廳"), "木作"), QString::fromUtf8("Ｑ‧客廳‧木作"));
  EXPECT_EQ(t.addChild(QString::fromUtf8("Ｑ‧客廳‧木作"), "油漆"), QString::fromUtf8("Ｑ‧客廳‧木作‧油漆"));

  struct Case {
    const char* path;
    const char* name;
    int depth;
  } cases[] = {{"Ｑ", "Ｑ", 0}, {"Ｑ‧A", "A", 1},  {"Ｑ‧A‧B", "B", 2},  {"Ｑ‧A‧B‧C", "C", 3},
               {"Ｑ‧", "", 1},  {"Ｑ‧‧B", "B", 2}, {"Ｑ‧A‧‧C", "C", 3}, {"Ｑ‧A‧", "", 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteTree::lndname(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
    EXPECT_EQ(QuoteTree::depth(QString::fromUtf8(c.path)), c.depth) << c.path;
  }
}

TEST(QuoteTree, ChildrenKeepTheirPlacingOrder) {
  QuoteTree t;
  for (const char* n : {"A", "B", "C"}) t.addChild(QuoteTree::RootKey, n);
  // Inserting places each new node immediately before the sibling given.
  EXPECT_EQ(t.insertBefore(P("B"), "X"), P("X"));
  EXPECT_EQ(t.insertBefore(P("B"), "Y"), P("Y"));
  EXPECT_EQ(t.children(QuoteTree::RootKey), QStringList({P("A"), P("X"), P("Y"), P("B"), P("C")}));
  EXPECT_EQ(t.parent(P("Y")), QuoteTree::RootKey);
  EXPECT_TRUE(t.insertBefore(QuoteTree::RootKey, "Z").isEmpty()) << "the root has no siblings";
}

TEST(QuoteTree, EmptyNamesAreNodesLikeAnyOther) {
  QuoteTree t;
  const QString unnamedArea = QuoteTree::RootKey + QuoteTree::PathSeparator;  // Ｑ‧
  EXPECT_EQ(t.addChild(QuoteTree::RootKey, ""), unnamedArea);
  EXPECT_EQ(t.addChild(unnamedArea, "木作"), P("/木作"));
  EXPECT_EQ(t.addChild(P("/木作"), "天花板"), P("/木作/天花板"));
  EXPECT_EQ(t.addChild(QuoteTree::RootKey, "客廳"), P("客廳"));
  // An empty child of 客廳 has a key ending in the separator. Its child x therefore has two
  // separators in a row, and its own empty child ends in a separator again.
  EXPECT_EQ(t.addChild(P("客廳"), ""), P("客廳/"));
  EXPECT_EQ(t.insertBefore(P("客廳/"), "A"), P("客廳/A"));
  EXPECT_EQ(t.addChild(P("客廳/"), "x"), P("客廳//x"));
  // Siblings stay unique: a second empty name at the same place is refused, another place takes one.
  EXPECT_TRUE(t.addChild(QuoteTree::RootKey, "").isEmpty());
  EXPECT_TRUE(t.insertBefore(P("客廳/A"), "").isEmpty());
  EXPECT_EQ(t.addChild(P("客廳//x"), ""), P("客廳//x/"));
  EXPECT_EQ(t.leafPaths(), QStringList({P("/木作/天花板"), P("客廳/A"), P("客廳//x/")}));
  // Removing the empty-named child of 客廳 also removes x and x's empty child, leaving two leaves.
  EXPECT_TRUE(t.remove(P("客廳/")));
  EXPECT_EQ(t.leafPaths(), QStringList({P("/木作/天花板"), P("客廳/A")}));
}

// A rename keeps the node's place among its siblings and carries every key below it to the new path; an
// unnamed node takes a name like any other, and a name a sibling carries or that breaks a path is refused.
TEST(QuoteTree, RenameCarriesTheKeysBelowAndKeepsThePlace) {
  QuoteTree t;
  const QString unnamed = QuoteTree::RootKey + QuoteTree::PathSeparator;  // Ｑ‧
  t.addChild(QuoteTree::RootKey, "A");
  t.addChild(QuoteTree::RootKey, "");
  t.addChild(QuoteTree::RootKey, "C");
  t.addChild(unnamed, "木作");
  t.addChild(P("/木作"), "天花板");
  // Renaming the unnamed area keeps it second among the root's children and rekeys 木作 and 天花板
  // under the new name.
  EXPECT_EQ(t.rename(unnamed, "客廳"), P("客廳"));
  EXPECT_EQ(t.children(QuoteTree::RootKey), QStringList({P("A"), P("客廳"), P("C")}));
  EXPECT_EQ(t.leafPaths(), QStringList({P("A"), P("客廳/木作/天花板"), P("C")}));
  EXPECT_EQ(t.parent(P("客廳/木作/天花板")), P("客廳/木作"));
  EXPECT_EQ(t.parent(P("客廳/木作")), P("客廳"));
  EXPECT_FALSE(t.contains(unnamed) || t.contains(P("/木作")));
  EXPECT_EQ(t.rename(P("A"), "A"), P("A")) << "the same name changes nothing";
  for (const char* refused : {"C", "a‧b", "a|b", "a\nb"})
    EXPECT_TRUE(t.rename(P("A"), QString::fromUtf8(refused)).isEmpty()) << refused;
  EXPECT_TRUE(t.rename(QuoteTree::RootKey, "R").isEmpty());
  EXPECT_TRUE(t.rename(P("missing"), "R").isEmpty());
  // Six nodes remain: the root, A, 客廳, C, 木作 and 天花板. The refused renames added or removed none.
  EXPECT_EQ(t.nodeCount(), 6);
}

TEST(QuoteTree, RefusesDuplicateKeysAndNamesThatBreakPaths) {
  QuoteTree t;
  t.addChild(QuoteTree::RootKey, "A");
  // Refused names are an existing sibling, the separator, the bar that splits cells in a row, and
  // the line breaks.
  const char* refused[] = {"A", "a‧b", "a|b", "a\nb", "a\rb", "‧"};
  for (const char* name : refused) {
    EXPECT_TRUE(t.addChild(QuoteTree::RootKey, QString::fromUtf8(name)).isEmpty()) << name;
    EXPECT_TRUE(t.insertBefore(P("A"), QString::fromUtf8(name)).isEmpty()) << name;
  }
  EXPECT_TRUE(t.addChild(P("missing"), "B").isEmpty());
  // Only the root and A exist; a missing parent adds nothing.
  EXPECT_EQ(t.nodeCount(), 2);
  // Names compare exactly: another case is another name.
  EXPECT_EQ(t.addChild(QuoteTree::RootKey, "a"), P("a"));
}

TEST(QuoteTree, RemoveTakesTheSubtreeButNeverTheRoot) {
  QuoteTree t;
  t.addChild(QuoteTree::RootKey, "A");
  t.addChild(P("A"), "x");
  t.addChild(P("A/x"), "deep");
  t.addChild(QuoteTree::RootKey, "B");
  EXPECT_FALSE(t.remove(QuoteTree::RootKey));
  // Removing A takes x and deep with it, and removing B then leaves the root alone.
  EXPECT_TRUE(t.remove(P("A")));
  EXPECT_FALSE(t.contains(P("A/x")));
  EXPECT_FALSE(t.contains(P("A/x/deep")));
  EXPECT_EQ(t.children(QuoteTree::RootKey), QStringList{P("B")});
  EXPECT_TRUE(t.remove(P("B")));
  EXPECT_TRUE(t.isRootAlone());
}

TEST(QuoteTree, LeafPathsAreDepthFirstInChildOrder) {
  QuoteTree t;
  // A tree of the root alone lists the root as its only leaf.
  EXPECT_EQ(t.leafPaths(), QStringList{QuoteTree::RootKey}) << "a tree of the root alone writes Ｑ";
  t.addChild(QuoteTree::RootKey, "B");
  t.addChild(P("B"), "y");
  t.addChild(P("B"), "x");
  t.addChild(QuoteTree::RootKey, "A");  // an area without work types is a leaf
  t.insertBefore(P("B/y"), "w");
  t.addChild(P("B/x"), "x2");
  // The order follows child order, not names: w was inserted before y, and A, an area with no
  // children, counts as a leaf.
  EXPECT_EQ(t.leafPaths(), QStringList({P("B/w"), P("B/y"), P("B/x/x2"), P("A")}));
  EXPECT_EQ(t.leafPaths(P("B/x")), QStringList({P("B/x/x2")}));
  // An unknown key lists no leaves.
  EXPECT_TRUE(t.leafPaths(P("none")).isEmpty());
}

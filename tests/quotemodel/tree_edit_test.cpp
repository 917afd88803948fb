// Adding children, inserting siblings and deleting nodes, with what they do to the lines and to the
// area level of the quotation.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace tavo::quotemodel;
using namespace tavo::quotemodel::test;

namespace {
// Answers to the question asked when a leaf with lines gets children: whether its lines move to
// the first new child.
const auto yes = [] { return true; };
const auto no = [] { return false; };
}  // namespace

// On an empty root, a work-type list sets NoAreaLevel and an area list clears it. Deleting down to
// the root alone clears it, and the next first child, given the opposite kind, decides again.
TEST(TreeEdits, FirstChildOfAnEmptyRootDecidesTheAreaLevel) {
  struct Case {
    bool workTypeList;
    bool noAreaLevel;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    QuotationModel m;
    m.AddChildNodes({"first", "second"}, c.workTypeList, nullptr);
    EXPECT_EQ(m.NoAreaLevel, c.noAreaLevel) << c.workTypeList;
    // Deleting the last level-1 node gives the area level back; the next first child decides again.
    m.SwitchNodeView(P("second"));
    m.DeleteTreeNode();
    EXPECT_EQ(m.NoAreaLevel, c.noAreaLevel) << "one level-1 node left";
    m.SwitchNodeView(P("first"));
    m.DeleteTreeNode();
    EXPECT_FALSE(m.NoAreaLevel);
    EXPECT_TRUE(m.tree().isRootAlone());
    m.AddChildNodes({"again"}, !c.workTypeList, nullptr);
    EXPECT_EQ(m.NoAreaLevel, !c.noAreaLevel);
  }
  // Work types below an existing area never change it.
  QuotationModel m;
  // A is already an area, so work types added under it leave NoAreaLevel false.
  m.AddChildNodes({"A"}, false, nullptr);
  m.AddChildNodes({"t"}, true, nullptr);
  EXPECT_FALSE(m.NoAreaLevel);
}

TEST(TreeEdits, AddingSeveralChildrenShowsTheFirstWithAnEmptyView) {
  QuotationModel m;
  load(m, {"A/old"}, {"A/old|o1"});
  m.SwitchNodeView(P("A"));
  // A has a child already, so it is an inner node and no question is asked; the callback fails the
  // test if called. The first added node is then shown with one empty line.
  const NodeEditResult r = m.AddChildNodes({"p", "q", "r"}, true, [] {
    ADD_FAILURE() << "an inner node asks nothing";
    return false;
  });
  EXPECT_EQ(r.added, QStringList({P("A/p"), P("A/q"), P("A/r")}));
  EXPECT_EQ(m.tree().children(P("A")), QStringList({P("A/old"), P("A/p"), P("A/q"), P("A/r")}));
  EXPECT_EQ(m.NodeKey(), P("A/p"));
  EXPECT_EQ(m.shownPath(), P("A/p"));
  EXPECT_TRUE(m.AtLeaf());
  EXPECT_EQ(viewColumn(m), QStringList{""});
  EXPECT_EQ(m.lineTotals().sum, "0");
}

TEST(TreeEdits, NothingTypedGivesTheDefaultNameAnEmptyListEntryStaysEmpty) {
  // An empty typed name gives a default that depends on the work-type flag; a non-empty name is
  // returned unchanged.
  EXPECT_EQ(QuotationModel::TypedChildName("", false), QStringLiteral("未知區域"));
  EXPECT_EQ(QuotationModel::TypedChildName("", true), QStringLiteral("未知工種"));
  EXPECT_EQ(QuotationModel::TypedChildName("x", true), QStringLiteral("x"));

  // The library's area lists may hold an empty name: it becomes a node of its own, once per parent.
  const QString unnamedArea = QuoteTree::RootKey + QuoteTree::PathSeparator;  // Ｑ‧
  QuotationModel m;
  // An empty name gives the key root + separator. The node count of 5 is the root, the two areas
  // and the two work types under the unnamed area.
  NodeEditResult r = m.AddChildNodes({"", "B"}, false, nullptr);
  EXPECT_EQ(r.added, QStringList({unnamedArea, P("B")}));
  EXPECT_EQ(m.shownPath(), unnamedArea) << "the empty-named area is shown";
  EXPECT_FALSE(m.NoAreaLevel);
  m.AddChildNodes({"", "t"}, true, nullptr);
  EXPECT_EQ(m.tree().leafPaths(), QStringList({P("/"), P("/t"), P("B")}));
  m.SwitchNodeView(QuoteTree::RootKey);
  // A second empty name under the root is refused and reported as an empty string in refused.
  // Since nothing was added, the shown node stays the root.
  const NodeEditResult again = m.AddChildNodes({""}, false, nullptr);
  EXPECT_TRUE(again.added.isEmpty());
  EXPECT_EQ(again.refused, QStringList{QString()});
  EXPECT_EQ(m.tree().nodeCount(), 5);
  EXPECT_EQ(m.NodeKey(), QuoteTree::RootKey) << "nothing added, nothing else changes";
}

TEST(TreeEdits, DuplicateAndBrokenNamesAreRefusedOthersAdded) {
  QuotationModel m;
  m.AddChildNodes({"A"}, false, nullptr);
  m.SwitchNodeView(QuoteTree::RootKey);
  // A is refused as existing, the second B as a repeat within the same call, and "C‧D" because it
  // holds the separator. The first added node, B, is shown.
  const NodeEditResult r = m.AddChildNodes({"B", "A", "B", "C‧D", "E"}, false, nullptr);
  EXPECT_EQ(r.added, QStringList({P("B"), P("E")}));
  EXPECT_EQ(r.refused, QStringList({"A", "B", "C‧D"}));
  EXPECT_EQ(m.NodeKey(), P("B"));
}

TEST(TreeEdits, InsertingPlacesSiblingsBeforeTheNodeAndChangesNothingElse) {
  QuotationModel m;
  // Names compare by case, so x and X are two siblings.
  load(m, {"A/x", "A/X"}, {"A/X|line"});
  m.SwitchNodeView(P("A/X"));
  // The new siblings go in order just before X; x is refused as existing. The shown node and its
  // view stay as they were.
  const NodeEditResult r = m.InsertSiblingNodes({"p", "q", "x"});
  EXPECT_EQ(r.added, QStringList({P("A/p"), P("A/q")}));
  EXPECT_EQ(r.refused, QStringList{"x"});
  EXPECT_EQ(m.tree().children(P("A")), QStringList({P("A/x"), P("A/p"), P("A/q"), P("A/X")}));
  EXPECT_EQ(m.NodeKey(), P("A/X"));
  EXPECT_EQ(m.shownPath(), P("A/X"));
  EXPECT_EQ(viewColumn(m), QStringList{"line"});

  m.SwitchNodeView(QuoteTree::RootKey);
  EXPECT_TRUE(m.InsertSiblingNodes({"R"}).added.isEmpty()) << "the root has no siblings";
}

TEST(TreeEdits, AddingAChildToALeafWithLinesMovesThemWhenAsked) {
  QuotationModel m;
  load(m, {"A", "B"}, {"A|a1|||1|100|100", "A|a2|||1|20|20", "B|b1"});
  m.SwitchNodeView(P("A"));
  // This edit is held only in the view: the lines moved must include it.
  m.SetLineCell(2, ColName, "a2 edited");
  m.appendEmptyViewLines(10);

  int asked = 0;
  // The callback runs once even for two children. The lines go to the first new child, A/t, with
  // the ten empty rows trimmed, so the total is 100 + 20 = 120.
  NodeEditResult r = m.AddChildNodes({"t", "u"}, true, [&] {
    ++asked;
    return true;
  });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(r.added, QStringList({P("A/t"), P("A/u")}));
  EXPECT_FALSE(m.NoAreaLevel);
  EXPECT_EQ(m.shownPath(), P("A/t"));
  EXPECT_EQ(viewColumn(m), QStringList({"a1", "a2 edited"})) << "the new child shows the lines, trimmed";
  EXPECT_EQ(m.lineTotals().sum, "120");

  m.SwitchNodeView(P("B"));
  EXPECT_EQ(m.store().rowsOf(P("A/t")).size(), 2);
  // A, now inner, holds no lines of its own.
  EXPECT_FALSE(m.getD(P("A")));
  m.SwitchNodeView(P("A"));
  EXPECT_EQ(viewColumn(m), QStringList({"a1", "a2 edited"}))
      << "the old leaf, now inner, shows them below it";
  // The path cell on row 1 names the leaf the lines moved to.
  EXPECT_EQ(m.GTxM(1, ColPath), P("A/t"));
}

TEST(TreeEdits, AnsweringNoAddsNothingAndKeepsTheLines) {
  QuotationModel m;
  load(m, {"A"}, {"A|a1"});
  m.SwitchNodeView(P("A"));
  // Answering no declines the whole call: no child is added, and A stays a leaf showing its line.
  const NodeEditResult r = m.AddChildNodes({"t", "u"}, true, no);
  EXPECT_TRUE(r.declined);
  EXPECT_TRUE(r.added.isEmpty());
  EXPECT_FALSE(m.tree().hasChildren(P("A")));
  EXPECT_EQ(m.shownPath(), P("A"));
  EXPECT_TRUE(m.AtLeaf());
  EXPECT_EQ(viewColumn(m), QStringList{"a1"});
}

TEST(TreeEdits, AddingAChildToAnEmptyLeafAsksNothing) {
  QuotationModel m;
  load(m, {"A"}, {});
  m.SwitchNodeView(P("A"));
  m.appendEmptyViewLines(10);
  // The ten appended rows are empty, so A holds no data, no question is asked and the child's view
  // is one row.
  const NodeEditResult r = m.AddChildNodes({"t"}, true, [] {
    ADD_FAILURE() << "no lines, no question";
    return false;
  });
  EXPECT_EQ(r.added, QStringList{P("A/t")});
  EXPECT_EQ(m.viewRowCount(), 1);
}

TEST(TreeEdits, ANodeAddedAgainShowsItsOldLines) {
  QuotationModel m;
  load(m, {"A/x", "A/y"}, {"A/x|x1", "A/y|y1"});
  m.SwitchNodeView(P("A/x"));
  // Deleting A/x keeps its lines in the store. Adding x again under A yields the same key, so
  // those lines reappear.
  m.DeleteTreeNode();
  EXPECT_EQ(m.NodeKey(), P("A")) << "the parent of the deleted node is shown";
  m.AddChildNodes({"x"}, true, nullptr);
  EXPECT_EQ(viewColumn(m), QStringList{"x1"});
  // Lines typed now join them instead of replacing them.
  typeLines(m, {"x2"}, 2);
  m.SwitchNodeView(P("A/y"));
  EXPECT_EQ(m.store().rowsOf(P("A/x")).size(), 2);
}

// The view's edits are stored before the leaf is removed. The parent A is then shown as an inner
// node.
TEST(TreeEdits, DeletingTheShownLeafStoresItsEditsFirst) {
  QuotationModel m;
  load(m, {"A/x", "A/y"}, {"A/x|x1"});
  m.SwitchNodeView(P("A/x"));
  typeLines(m, {"x1 edited", "x2"});
  ASSERT_TRUE(m.DeleteTreeNode());
  EXPECT_FALSE(m.tree().contains(P("A/x")));
  EXPECT_EQ(m.shownPath(), P("A"));
  EXPECT_FALSE(m.AtLeaf());
  EXPECT_EQ(storeBlocks(m), QStringList({"A/x:x1 edited", "A/x:x2"}));
  EXPECT_FALSE(QuotationModel().DeleteTreeNode()) << "the root is never removed";
}

// Whatever the user does to the tree, every line typed stays in the store: deleting the shown leaf and
// adding a child to the node selected next keeps that node's lines.
TEST(TreeEdits, NoLineIsLostBySequencesOfTreeEdits) {
  // Show switches the view, Delete removes the shown node, and Add and AddKeep add a child
  // answering yes and no.
  struct Step {
    enum Kind { Show, Delete, Add, AddKeep } kind;
    const char* node;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"delete the shown leaf, add a child to the next leaf (lines moved)",
       {{Step::Show, "A/x"}, {Step::Delete, ""}, {Step::Show, "A/y"}, {Step::Add, "n"}}},
      {"delete the shown leaf, add a child to the node shown next",
       {{Step::Show, "A/x"}, {Step::Delete, ""}, {Step::Add, "n"}, {Step::Show, "A/y"}, {Step::Add, "m"}}},
      {"delete the shown leaf, answer no, then yes",
       {{Step::Show, "A/x"},
        {Step::Delete, ""},
        {Step::Show, "A/y"},
        {Step::AddKeep, "n"},
        {Step::Add, "n"}}},
      {"delete an area with its leaves, add it again",
       {{Step::Show, "A/x"}, {Step::Show, "A"}, {Step::Delete, ""}, {Step::Add, "A"}, {Step::Add, "x"}}},
      {"add below a leaf, delete the new child, add it again",
       {{Step::Show, "B"}, {Step::Add, "b"}, {Step::Delete, ""}, {Step::Show, "B"}, {Step::Add, "b"}}},
  };
  for (const auto& c : cases) {
    QuotationModel m;
    load(m, {"A/x", "A/y", "B"}, {"A/x|x1", "A/y|y1", "A/y|y2", "B|b1"});
    m.SwitchNodeView(P("A/x"));
    typeLines(m, {"x2"}, 2);  // an edit only the view holds
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Show:
          m.SwitchNodeView(P(s.node));
          break;
        case Step::Delete:
          m.DeleteTreeNode();
          break;
        case Step::Add:
          m.AddChildNodes({s.node}, true, yes);
          break;
        case Step::AddKeep:
          m.AddChildNodes({s.node}, true, no);
          break;
      }
    }
    // Showing the root stores the last shown leaf. The names are sorted because the block order
    // depends on the steps.
    m.SwitchNodeView(QuoteTree::RootKey);
    QStringList names = storeColumn(m);
    names.sort();
    EXPECT_EQ(names, QStringList({"b1", "x1", "x2", "y1", "y2"})) << c.what;
  }
}

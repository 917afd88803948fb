// The line store and the view of the node shown: storing a leaf when it is left, building the view of a
// node from the store, flushing to the root.
#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"

using namespace tavo::quotemodel;
using namespace tavo::quotemodel::test;

namespace {
// Ｑ → A → {x, y}, B → {z}; no lines.
void twoAreas(QuotationModel& m) { load(m, {"A/x", "A/y", "B/z"}, {}); }
}  // namespace

TEST(LineStore, EmptyQuotationHoldsOneEmptyRowAndTheFirstLeafReusesIt) {
  QuotationModel m;
  ASSERT_EQ(m.store().rowCount(), 1);
  EXPECT_TRUE(m.store().rows().front().isEmpty());
  EXPECT_EQ(m.viewRowCount(), 1);
  EXPECT_EQ(m.shownPath(), QuoteTree::RootKey);
  EXPECT_TRUE(m.AtLeaf()) << "the root alone counts as a leaf";
  EXPECT_FALSE(m.canEditLines()) << "but no line may be entered there";

  m.AddChildNodes({"A"}, false, nullptr);
  typeLines(m, {"one", "two"});
  m.SwitchNodeView(QuoteTree::RootKey);
  EXPECT_EQ(storeBlocks(m), QStringList({"A:one", "A:two"}));
}

TEST(LineStore, LeafLinesComeBackAndTheBlockMovesToTheEnd) {
  QuotationModel m;
  load(m, {"A/x", "A/y", "B/z"}, {"B/z|z1", "A/y|y1"});
  m.SwitchNodeView(P("A/x"));
  typeLines(m, {"x1", "x2"});
  m.SwitchNodeView(P("A/y"));
  EXPECT_EQ(viewColumn(m), QStringList{"y1"});
  m.SwitchNodeView(P("A/x"));
  EXPECT_EQ(viewColumn(m), QStringList({"x1", "x2"}));
  // y was stored after x, so it stands last; z was never shown and keeps its place.
  EXPECT_EQ(storeBlocks(m), QStringList({"B/z:z1", "A/x:x1", "A/x:x2", "A/y:y1"}));
}

TEST(LineStore, ChangedLeafShowsUnderTheRootInTreeOrder) {
  QuotationModel m;
  load(m, {"A/x", "A/y", "B/z"}, {"A/x|x1", "A/x|x2", "A/x|x3", "B/z|z1", "A/y|y1"});
  m.SwitchNodeView(P("A/x"));
  m.SetLineCell(2, ColName, "x2 changed");
  m.SwitchNodeView(QuoteTree::RootKey);
  EXPECT_EQ(viewColumn(m), QStringList({"x1", "x2 changed", "x3", "y1", "z1"}))
      << "tree order, not store order";
  EXPECT_EQ(viewColumn(m, ColPath), QStringList({P("A/x"), "", "", P("A/y"), P("B/z")}))
      << "the path stands on the first line of each leaf's block only";
  EXPECT_EQ(storeBlocks(m), QStringList({"B/z:z1", "A/y:y1", "A/x:x1", "A/x:x2 changed", "A/x:x3"}));
  for (const QuoteLine& row : m.store().rows())
    EXPECT_FALSE(row.cell(ColPath).isEmpty()) << "path on every row";
  EXPECT_FALSE(m.AtLeaf());
  EXPECT_EQ(m.shownPath(), QuoteTree::RootKey);
  EXPECT_EQ(m.NodeKey(), QuoteTree::RootKey);
}

TEST(LineStore, InnerNodeViewSkipsLeavesWithoutLines) {
  QuotationModel m;
  load(m, {"A/x", "A/y", "B/z"}, {"A/y|y1", "B/z|z1"});
  m.SwitchNodeView(P("A"));
  EXPECT_EQ(viewColumn(m), QStringList{"y1"});
  EXPECT_EQ(m.GTxM(1, ColPath), P("A/y"));
  m.SwitchNodeView(P("A/x"));
  EXPECT_EQ(m.viewRowCount(), 1);
  EXPECT_TRUE(m.viewLine(1).isEmpty());
}

TEST(LineStore, TrimRules) {
  struct Case {
    const char* what;
    QStringList lines;  // cells 2.. of the view lines; "" an empty line
    int keptLines;
    bool hasData;
  } cases[] = {
      {"ten trailing empty lines go", {"a", "b", "", "", "", "", "", "", "", "", "", ""}, 2, true},
      {"an empty line between lines stays", {"a", "", "b", "", ""}, 3, true},
      {"trailing line with a unit only is data", {"a", "||u"}, 2, true},
      {"first line with a quantity, then empty lines: data", {"|||3", "", ""}, 1, true},
      {"the same line alone from the start is data", {"|||3"}, 1, true},
      {"one empty line", {""}, 1, false},
      {"shrunk to a named line", {"a", "", ""}, 1, true},
  };
  for (const auto& c : cases) {
    QuotationModel m;
    twoAreas(m);
    m.SwitchNodeView(P("A/x"));
    typeLines(m, c.lines);
    EXPECT_EQ(m.TrimEmptyLines(), c.hasData) << c.what;
    EXPECT_EQ(m.viewRowCount(), c.keptLines) << c.what;
    // Leaving the leaf stores exactly the trimmed lines, or nothing.
    QuotationModel left;
    twoAreas(left);
    left.SwitchNodeView(P("A/x"));
    typeLines(left, c.lines);
    left.SwitchNodeView(P("A/y"));
    EXPECT_EQ(left.store().rowsOf(P("A/x")).size(), c.hasData ? c.keptLines : 0) << c.what;
  }
}

TEST(LineStore, ViewWithoutDataIsNotStored) {
  QuotationModel m;
  twoAreas(m);
  m.SwitchNodeView(P("A/x"));
  typeLines(m, {"", "", ""});
  m.SwitchNodeView(P("A/y"));
  EXPECT_FALSE(m.getD(P("A/x")));

  // A line with a quantity but no name is data: it is stored, whatever empty lines follow it.
  m.SwitchNodeView(P("A/x"));
  typeLines(m, {"|||3", "", ""});
  m.SwitchNodeView(P("A/y"));
  ASSERT_TRUE(m.getD(P("A/x")));
  EXPECT_EQ(storeColumn(m, ColQty), QStringList{"3"});

  m.SwitchNodeView(P("A/x"));
  typeLines(m, {"|||3"});
  m.SwitchNodeView(P("A/y"));
  ASSERT_TRUE(m.getD(P("A/x")));
  EXPECT_EQ(storeColumn(m, ColQty), QStringList{"3"});
}

TEST(LineStore, LeafWhoseLinesWereAllDeletedLosesItsBlock) {
  QuotationModel m;
  load(m, {"A/x", "A/y"}, {"A/x|x1", "A/x|x2", "A/y|y1"});
  m.SwitchNodeView(P("A/x"));
  m.setSelRow(0);
  m.setSelRowEnd(2);
  ASSERT_TRUE(m.DeleteSelectedLines());
  m.SwitchNodeView(P("A/y"));
  m.SwitchNodeView(P("A/x"));
  EXPECT_EQ(viewColumn(m), QStringList{""}) << "deleted lines do not come back";
  m.SwitchNodeView(QuoteTree::RootKey);
  EXPECT_EQ(storeBlocks(m), QStringList{"A/y:y1"});
}

// A stored line without a name stays in the store when empty lines were added below it (a click on the
// last line adds ten) and its leaf is left.
TEST(LineStore, AStoredLineWithoutANameSurvivesLeavingItsLeaf) {
  const struct {
    const char* how;
    std::function<void(QuotationModel&)> leave;
  } cases[] = {
      {"another leaf shown", [](QuotationModel& m) { m.SwitchNodeView(P("A/y")); }},
      {"the root shown", [](QuotationModel& m) { m.SwitchNodeView(QuoteTree::RootKey); }},
      {"a child added", [](QuotationModel& m) { m.AddChildNodes({"t"}, true, nullptr); }},
  };
  for (const auto& c : cases) {
    QuotationModel m;
    load(m, {"A/x", "A/y"}, {"A/x||||3||||||補漆", "A/y|y1"});
    m.SwitchNodeView(P("A/x"));
    m.appendEmptyViewLines(10);
    c.leave(m);
    ASSERT_EQ(m.store().rowsOf(P("A/x")).size(), 1) << c.how;
    EXPECT_EQ(m.store().rowsOf(P("A/x")).front().cell(ColNote), QStringLiteral("補漆")) << c.how;
  }
}

TEST(LineStore, ShowingTheNodeShownRebuildsNothingButTheTotals) {
  QuotationModel m;
  load(m, {"A/x"}, {"A/x|x1|||1|100|100"});
  m.SwitchNodeView(P("A/x"));
  m.SetLineCell(1, ColAmount, "500");  // not yet in the store
  EXPECT_EQ(m.lineTotals().sum, "100");
  m.SwitchNodeView(P("A/x"));
  EXPECT_EQ(m.GTxM(1, ColAmount), "500") << "the view was not rebuilt from the store";
  EXPECT_EQ(m.store().rows().front().cell(ColAmount), "100") << "nor stored";
  EXPECT_EQ(m.lineTotals().sum, "500");
}

TEST(LineStore, OpeningAFileBuildsTheRootViewAlthoughTheRootWasShown) {
  QuotationModel m;
  ASSERT_EQ(m.shownPath(), QuoteTree::RootKey);
  load(m, {"A"}, {"A|a1|||2|10|20"});
  EXPECT_EQ(viewColumn(m), QStringList{"a1"});
  EXPECT_EQ(m.lineTotals().sum, "20");
  EXPECT_FALSE(m.AtLeaf());

  // A file whose tree is the root alone and whose grid is empty.
  m.beginLoad();
  m.finishLoad();
  EXPECT_EQ(m.store().rowCount(), 0) << "the store holds exactly the rows read";
  EXPECT_EQ(m.viewRowCount(), 1);
  EXPECT_TRUE(m.AtLeaf());
}

TEST(LineStore, RowsKeepTheirTwelveCellsInStoreOrder) {
  QuotationModel m;
  load(m, {"A/x"}, {"A/x|n|s|u|1|2|3|4|5|6|note|w", "|||||||||||", "A/x|short"});
  const QList<QuoteLine> rows = m.store().rows();
  ASSERT_EQ(rows.size(), 3);
  QStringList first;
  for (int c = 1; c <= CellCount; ++c) first << rows[0].cell(c);
  EXPECT_EQ(first, QStringList({P("A/x"), "n", "s", "u", "1", "2", "3", "4", "5", "6", "note", "w"}));
  EXPECT_TRUE(rows[1].isEmpty()) << "a row of eleven bars stays an empty row";
  EXPECT_EQ(rows[2].cell(ColWork), "");
  // Both runs of A/x belong to the leaf: nothing a file holds under a leaf's path is hidden from it.
  m.SwitchNodeView(P("A/x"));
  EXPECT_EQ(viewColumn(m), QStringList({"n", "short"}));
}

TEST(LineStore, LinesOfDeletedNodesAreKeptButNotShownOrCounted) {
  QuotationModel m;
  load(m, {"A/x", "A/y"}, {"A/x|x1|||1|100|100", "A/y|y1|||1|50|50"});
  m.SwitchNodeView(P("A/x"));
  ASSERT_TRUE(m.DeleteTreeNode());
  m.SwitchNodeView(QuoteTree::RootKey);
  EXPECT_EQ(viewColumn(m), QStringList{"y1"});
  EXPECT_EQ(m.lineTotals().sum, "50");
  EXPECT_EQ(storeBlocks(m), QStringList({"A/y:y1", "A/x:x1"})) << "saved with the quotation";
}

TEST(LineStore, NewQuotationKeepsNothingOfTheOldOne) {
  QuotationModel m;
  load(m, {"A/x"}, {"A/x|x1|||1|100|100"});
  m.NoAreaLevel = true;
  m.clearQuotation();
  EXPECT_TRUE(m.tree().isRootAlone());
  EXPECT_FALSE(m.NoAreaLevel);
  EXPECT_EQ(m.store().rowCount(), 1);
  EXPECT_TRUE(m.store().rows().front().isEmpty());
  EXPECT_EQ(m.viewRowCount(), 1);
  EXPECT_EQ(m.lineTotals().sum, "0");
  EXPECT_TRUE(m.AtLeaf());
}

// The view's lines share their texts with the stored ones; an edit on view, or of a copy, still reaches
// nothing else until the leaf is left.
TEST(LineStore, EditsOnViewReachTheStoreOnlyWhenTheLeafIsLeft) {
  QuotationModel m;
  load(m, {"A/x", "A/y"}, {"A/x|one|s", "A/y|two|t"});
  ASSERT_EQ(viewColumn(m), QStringList({"one", "two"}));
  m.SwitchNodeView(P("A/x"));
  m.SetLineCell(1, ColSpec, QStringLiteral("edited"));
  QuoteLine copy = m.viewLine(1);
  copy.setCell(ColName, QStringLiteral("copy"));
  EXPECT_EQ(m.GTxM(1, ColName), "one");
  EXPECT_EQ(storeColumn(m, ColSpec), QStringList({"s", "t"}));
  m.SwitchNodeView(QuoteTree::RootKey);
  EXPECT_EQ(storeBlocks(m), QStringList({"A/y:two", "A/x:one"}));
  EXPECT_EQ(viewColumn(m, ColSpec), QStringList({"edited", "t"}));
  EXPECT_EQ(m.GTxM(1, ColPath), P("A/x")) << "the view's path cell is its own";
  EXPECT_EQ(m.GTxM(2, ColPath), P("A/y"));
}

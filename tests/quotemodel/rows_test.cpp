// The row menu (copy, delete, insert, paste, undo) and the work pick that feeds the undo. Lines are
// found by identity: a command never lands on another line than the one it was taken on.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace tavo::quotemodel;
using namespace tavo::quotemodel::test;

namespace {
// Leaf A with lines l1..ln (library work name w1..wn); leaf B with b1.
void leafWithLines(QuotationModel& m, int n) {
  // Each row is the path, then cells 2..12 split by bars: quantity 1 and price 10 give an amount
  // of 10 per line. So n lines total 10·n, which DeleteLeavesTheTotalsUntilTheNextEdit relies on
  // (3 lines give "30").
  QStringList rows;
  for (int i = 1; i <= n; ++i) rows << QStringLiteral("A|l%1|||1|10|10||||note|w%1").arg(i);
  rows << "B|b1";
  load(m, {"A", "B"}, rows);
  // Showing A puts its lines in the view as rows 1..n. Row 0 is the header cell, which the
  // selection cases below use.
  m.SwitchNodeView(P("A"));
}
// The selection keeps a start and an end row in the order they were pressed. The end may lie above
// the start, and the commands read the pair as a range either way.
void select(QuotationModel& m, int from, int to) {
  m.setSelRow(from);
  m.setSelRowEnd(to);
}
}  // namespace

// The drag 4..2 copies three lines. Inserting at edit row 1 puts them before l1, so the view holds
// l2 l3 l4 and then all five originals, and l1 moves from row 1 to row 4 (1 + 3).
TEST(RowCommands, InsertCopiedLinesBeforeTheLinePressed) {
  QuotationModel m;
  leafWithLines(m, 5);
  select(m, 4, 2);  // dragged from line 4 up to line 2
  ASSERT_TRUE(m.CopySelectedLines());
  EXPECT_EQ(m.clipLineCount(), 3);
  m.setEditRow(1);
  ASSERT_TRUE(m.InsertCopiedLines());
  EXPECT_EQ(viewColumn(m), QStringList({"l2", "l3", "l4", "l1", "l2", "l3", "l4", "l5"}));
  // Inserted copies carry the name, the note and the other cells, but an empty work cell. So rows
  // 1–3 show no work, while the old l1, now at row 4, still shows w1.
  EXPECT_EQ(viewColumn(m, ColWork).mid(0, 4), QStringList({"", "", "", "w1"})) << "cell 12 is not copied";
  EXPECT_EQ(viewColumn(m, ColNote).mid(0, 3), QStringList({"note", "note", "note"}));
  EXPECT_EQ(m.editRow(), 4) << "the line pressed, now after the inserted ones";
}

// Pasting writes over lines from the edit row down. Three copies from row 5 cover l5 and fill rows
// 6 and 7, and the view also gains an empty eighth row.
TEST(RowCommands, PasteAtTheLastLineGrowsTheView) {
  QuotationModel m;
  leafWithLines(m, 5);
  select(m, 1, 3);
  m.CopySelectedLines();
  m.setEditRow(5);
  ASSERT_TRUE(m.PasteLines());
  EXPECT_EQ(viewColumn(m), QStringList({"l1", "l2", "l3", "l4", "l1", "l2", "l3", ""}));
  EXPECT_EQ(m.GTxM(5, ColWork), "w5") << "cell 12 of a line pasted over keeps its text";
  // The surplus empty line goes when the leaf is left.
  m.SwitchNodeView(P("B"));
  // Four kept lines plus three pasted ones give 7. The trailing empty row is trimmed when A is
  // left.
  EXPECT_EQ(m.store().rowsOf(P("A")).size(), 7);
}

TEST(RowCommands, DeleteLines) {
  struct Case {
    const char* what;
    int from, to;
    QStringList left;
  } cases[] = {
      {"lines 2 and 3 of five", 2, 3, {"l1", "l4", "l5"}},
      {"dragged upwards", 3, 2, {"l1", "l4", "l5"}},
      {"every line with the header cell", 0, 5, {""}},
      {"every line by dragging", 1, 5, {""}},
      {"from the last line up into the header", 5, 0, {""}},
      {"from the header to line 2", 0, 2, {"l3", "l4", "l5"}},
  };
  for (const auto& c : cases) {
    QuotationModel m;
    leafWithLines(m, 5);
    select(m, c.from, c.to);
    ASSERT_TRUE(m.hasSelection()) << c.what;
    ASSERT_TRUE(m.DeleteSelectedLines()) << c.what;
    EXPECT_EQ(viewColumn(m), c.left) << c.what;
  }
  // Nothing chosen: a left press outside the header column, or the header cell alone.
  for (auto [from, to] : {std::pair{-1, 3}, std::pair{0, 0}}) {
    // A start of -1 or a header-only pair means no selection: every command refuses and all five
    // lines stay.
    QuotationModel m;
    leafWithLines(m, 5);
    select(m, from, to);
    EXPECT_FALSE(m.hasSelection());
    EXPECT_FALSE(m.DeleteSelectedLines());
    EXPECT_FALSE(m.CopySelectedLines());
    EXPECT_EQ(m.viewRowCount(), 5);
  }
}

// Deleting does not recompute the totals: with two lines of 10 left, the shown "30" is stale until
// an edit that recalculates.
TEST(RowCommands, DeleteLeavesTheTotalsUntilTheNextEdit) {
  QuotationModel m;
  leafWithLines(m, 3);
  ASSERT_EQ(m.lineTotals().sum, "30");
  select(m, 1, 1);
  m.DeleteSelectedLines();
  EXPECT_EQ(m.lineTotals().sum, "30");
  m.setCellAndRecalc(1, ColQty, "2");
  EXPECT_EQ(m.lineTotals().sum, "30");  // 2 × 10 + 10
}

// The blank line goes in at the edit row, so l2 and the lines after it move down by one.
TEST(RowCommands, InsertBlankLine) {
  QuotationModel m;
  leafWithLines(m, 3);
  m.setEditRow(2);
  ASSERT_TRUE(m.InsertBlankLine());
  EXPECT_EQ(viewColumn(m), QStringList({"l1", "", "l2", "l3"}));
}

// The range 0..2 copies both lines of A. Inserting at row 1 of B puts them before b1.
TEST(RowCommands, CopyAtOneLeafPasteAtAnother) {
  QuotationModel m;
  leafWithLines(m, 2);
  select(m, 0, 2);
  m.CopySelectedLines();
  m.SwitchNodeView(P("B"));
  m.setEditRow(1);
  ASSERT_TRUE(m.InsertCopiedLines());
  EXPECT_EQ(viewColumn(m), QStringList({"l1", "l2", "b1"}));
  // The clipboard outlives a new quotation.
  m.clearQuotation();
  EXPECT_TRUE(m.ClipFull());
  m.AddChildNodes({"C"}, false, nullptr);
  m.setEditRow(1);
  ASSERT_TRUE(m.PasteLines());
  EXPECT_EQ(viewColumn(m), QStringList({"l1", "l2", ""}));
}

// The selection belongs to A's lines: at B it is empty and deletes nothing, and back at A it holds
// again.
TEST(RowCommands, CommandsActOnTheLinesChosenNotOnRowNumbers) {
  // A selection taken at one leaf does not act on another leaf's lines.
  QuotationModel m;
  leafWithLines(m, 3);
  select(m, 1, 2);
  m.SwitchNodeView(P("B"));
  EXPECT_FALSE(m.hasSelection());
  EXPECT_FALSE(m.DeleteSelectedLines());
  EXPECT_EQ(viewColumn(m), QStringList{"b1"});
  // Coming back, the same lines are chosen again.
  m.SwitchNodeView(P("A"));
  EXPECT_TRUE(m.hasSelection());

  // The line pressed for the menu is found where it has moved.
  m.setEditRow(2);
  select(m, 1, 1);
  m.DeleteSelectedLines();
  select(m, 1, 1);
  m.CopySelectedLines();  // "l2", now line 1
  ASSERT_EQ(m.editRow(), 1);
  m.PasteLines();
  EXPECT_EQ(viewColumn(m), QStringList({"l2", "l3"}));
  // Row 2 was pressed at A. B has no such line, so the edit row resolves to 0 and the commands
  // that write there refuse.
  m.setEditRow(2);
  m.SwitchNodeView(P("B"));
  EXPECT_EQ(m.editRow(), 0);
  EXPECT_FALSE(m.InsertBlankLine());
  EXPECT_FALSE(m.PasteLines());
}

// Edit row 0 is the header, so nothing is inserted or pasted. The root's view is assembled from
// the leaves and only allows copying.
TEST(RowCommands, HeaderAndInnerNodesAreNeverChanged) {
  QuotationModel m;
  leafWithLines(m, 3);
  select(m, 1, 1);
  m.CopySelectedLines();
  m.setEditRow(0);
  EXPECT_FALSE(m.InsertBlankLine());
  EXPECT_FALSE(m.InsertCopiedLines());
  EXPECT_FALSE(m.PasteLines());

  m.SwitchNodeView(QuoteTree::RootKey);
  const QStringList before = viewColumn(m);
  select(m, 1, 2);
  EXPECT_TRUE(m.CopySelectedLines()) << "copying reads the view only";
  m.setEditRow(1);
  EXPECT_FALSE(m.DeleteSelectedLines());
  EXPECT_FALSE(m.InsertBlankLine());
  EXPECT_FALSE(m.InsertCopiedLines());
  EXPECT_FALSE(m.PasteLines());
  EXPECT_EQ(viewColumn(m), before);

  // The root alone takes no line either.
  QuotationModel empty;
  empty.setEditRow(1);
  EXPECT_FALSE(empty.InsertBlankLine());
}

// Five rows: two named lines and three empty ones. Picking into row 5 sets quantity 1, cost 1000
// and factor 1.3, so price and amount become 1000 × 1.3 = 1300. Unnamed lines then move below the
// named ones, and the returned row is where the picked line ends up (3). The total is 10 + 20 +
// 1300 = 1330.
TEST(WorkPick, FillsTheLineAndMovesUnnamedLinesDown) {
  QuotationModel m;
  load(m, {"A/t"}, {"A/t|one|||1|10|10", "A/t|two|||1|20|20"});
  m.SwitchNodeView(P("A/t"));
  m.appendEmptyViewLines(3);
  const int row = m.PickWorkIntoLine(5, "拆除", "拆除", LibraryWork{"坪", 1000, 1.3});
  EXPECT_EQ(row, 3);
  QStringList cells;
  for (int c = ColName; c <= ColWork; ++c) cells << m.GTxM(3, c);
  EXPECT_EQ(cells, QStringList({"拆除", "", "坪", "1", "1300", "1300", "1000", "1000", "1.3", "", "拆除"}));
  EXPECT_EQ(viewColumn(m), QStringList({"one", "two", "拆除", "", ""}));
  EXPECT_EQ(m.lineTotals().sum, "1330");
  EXPECT_FALSE(m.hasUndoSnapshot()) << "the line was empty: nothing to undo";
  EXPECT_FALSE(m.canUndo());
}

TEST(WorkPick, UnknownWorkWritesOnlyTheNames) {
  QuotationModel m;
  load(m, {"A"}, {"A|||||||||||", "A|old|||2|5|10"});
  m.SwitchNodeView(P("A"));
  EXPECT_EQ(m.PickWorkIntoLine(2, "區A工", "工", std::nullopt), 2) << "no compaction";
  EXPECT_EQ(m.GTxM(2, ColName), "區A工");
  EXPECT_EQ(m.GTxM(2, ColWork), "工");
  EXPECT_EQ(m.GTxM(2, ColQty), "2");
}

// A zero library cost leaves the price at 250. The amount equals that price, as for a quantity of
// 1, and the cost amount becomes 0.
TEST(WorkPick, ZeroLibraryCostKeepsThePrice) {
  QuotationModel m;
  load(m, {"A"}, {"A|old|||4|250|1000"});
  m.SwitchNodeView(P("A"));
  m.PickWorkIntoLine(1, "w", "w", LibraryWork{"式", 0, 1.2});
  EXPECT_EQ(m.GTxM(1, ColPrice), "250");
  EXPECT_EQ(m.GTxM(1, ColAmount), "250");
  EXPECT_EQ(m.GTxM(1, ColCostAmount), "0");
}

TEST(Undo, RestoresTheLineThePickChangedWhereverItMoved) {
  QuotationModel m;
  load(m, {"A"}, {"A|one", "A||spec only", "A|three|s|u|5|7|35|6|30|1.17|n|old work"});
  m.SwitchNodeView(P("A"));
  const int row = m.PickWorkIntoLine(3, "new", "new", LibraryWork{"m", 100, 2});
  ASSERT_EQ(row, 2) << "the unnamed line 2 moved to the end";
  ASSERT_TRUE(m.canUndo());
  ASSERT_TRUE(m.UndoLineEdit());
  QStringList cells;
  for (int c = ColName; c <= ColWork; ++c) cells << m.GTxM(2, c);
  EXPECT_EQ(cells, QStringList({"three", "s", "u", "5", "7", "35", "6", "30", "1.17", "n", "new"}))
      << "cells 2..11 come back, cell 12 keeps the picked work";
  EXPECT_EQ(m.GTxM(3, ColSpec), "spec only") << "the line now at the picked row number is untouched";
  // The snapshot stays: the undo can be repeated.
  m.SetLineCell(2, ColName, "typed");
  EXPECT_TRUE(m.UndoLineEdit());
  EXPECT_EQ(m.GTxM(2, ColName), "three");
}

// The undo acts only while its own line is in the view: another leaf, or the read-only root,
// refuses it.
TEST(Undo, DoesNothingWhenItsLineIsGone) {
  QuotationModel m;
  load(m, {"A", "B"}, {"A|a1|||1|1|1", "B|b1|||1|1|1", "B|b2"});
  m.SwitchNodeView(P("A"));
  m.PickWorkIntoLine(1, "x", "x", LibraryWork{"m", 1, 1});
  ASSERT_TRUE(m.hasUndoSnapshot());

  m.SwitchNodeView(P("B"));
  EXPECT_FALSE(m.canUndo());
  EXPECT_FALSE(m.UndoLineEdit());
  EXPECT_EQ(viewColumn(m), QStringList({"b1", "b2"}));

  m.SwitchNodeView(QuoteTree::RootKey);
  EXPECT_FALSE(m.UndoLineEdit()) << "the root's view is read-only";
  EXPECT_EQ(m.GTxM(1, ColName), "x");

  m.SwitchNodeView(P("A"));
  EXPECT_TRUE(m.canUndo()) << "its own leaf shown again";

  // A new or opened quotation holds other lines, whatever their rows.
  m.clearQuotation();
  m.AddChildNodes({"A"}, false, nullptr);
  typeLines(m, {"fresh"});
  EXPECT_FALSE(m.UndoLineEdit());
  load(m, {"A"}, {"A|a1|||1|1|1"});
  m.SwitchNodeView(P("A"));
  EXPECT_TRUE(m.hasUndoSnapshot());
  EXPECT_FALSE(m.UndoLineEdit());
  EXPECT_EQ(m.GTxM(1, ColName), "a1");
}

/*
 * Checks the formula reference rewriter and the cell address helpers. rewriteReferences passes
 * each reference part, with its sheet qualifier, to a visitor that may change it, and writes #REF!
 * where the visitor returns false.
 */
#include "platform/workbook/cellref.h"

#include <gtest/gtest.h>

using namespace tavo::workbook::detail;

namespace {

// Moves rows from 10 down by 3 on every sheet, as inserting three rows at row 10 does.
std::string shiftRows(const std::string& formula) {
  return rewriteReferences(formula, [](const std::string&, RefPart& p) {
    // Whole-column parts carry no row and are left alone; for example, F37 becomes F40 while F8
    // stays.
    if (p.kind != RefPart::Kind::Column && p.row >= 10) p.row += 3;
    return true;
  });
}

}  // namespace

TEST(FormulaReferences, RowsBelowTheInsertMove) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"SUM(F8:F37)", "SUM(F8:F40)"},
      {"$A$12*B9", "$A$15*B9"},
      {"'封面'!$A:$G,'封面'!$1:$12", "'封面'!$A:$G,'封面'!$1:$15"},
      {"封面!F38+明細!B2", "封面!F41+明細!B2"},
      {"LOG10(A12)", "LOG10(A15)"},
      {"\"A12\"&A12", "\"A12\"&A15"},
      {"'it''s'!C10", "'it''s'!C13"},
      {"IF(TRUE,1.5E+10,稅率)", "IF(TRUE,1.5E+10,稅率)"},
      {"Table1[Amount]+D11", "Table1[Amount]+D14"},
  };
  // Quoted strings, function names such as LOG10, numbers, plain names and table columns are not
  // references and must come through unchanged.
  for (const auto& c : cases) EXPECT_EQ(shiftRows(c.before), c.after) << c.before;
}

TEST(FormulaReferences, MovedPastTheSheetEdgeBecomesRefError) {
  const std::string moved = rewriteReferences("A1+B5", [](const std::string&, RefPart& p) {
    p.row -= 2;
    return p.row >= 1;
  });
  // A1 drops to row -1 and is refused, so it becomes #REF!; B5 goes to B3.
  EXPECT_EQ(moved, "#REF!+B3");
}

TEST(FormulaReferences, SheetQualifierIsPassedToTheVisitor) {
  std::vector<std::string> sheets;
  rewriteReferences("'My Sheet'!A1:B2+C3+Other!D4", [&](const std::string& sheet, RefPart&) {
    sheets.push_back(sheet);
    return true;
  });
  // Each end of A1:B2 is its own part, and both are qualified; C3 has no qualifier and gets an
  // empty one.
  EXPECT_EQ(sheets, (std::vector<std::string>{"My Sheet", "My Sheet", "", "Other"}));
}

TEST(CellAddresses, ParseAndWrite) {
  Rect r;
  ASSERT_TRUE(parseRect("$g$7:a1", r));
  // Lowercase and dollar signs are accepted; the corners come out ordered and without dollars.
  EXPECT_EQ(rectRef(r), "A1:G7");
  EXPECT_TRUE(parseRect("XFD1048576", r));
  EXPECT_FALSE(parseRect("XFE1", r));
  EXPECT_FALSE(parseRect("A0", r));
  EXPECT_FALSE(parseRect("A1:", r));
  EXPECT_FALSE(parseRect("1:7", r));
  // Row comes first; column 27 is AA.
  EXPECT_EQ(cellRef(40, 27), "AA40");
}

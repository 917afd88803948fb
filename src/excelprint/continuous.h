#pragma once
// The continuous print: the whole quotation on worksheet 1 of a one-sheet template, which grows by rows
// inserted at row 10, under numbered headings with a subtotal per path, closed right under the last
// subtotal by the fees, totals, the amount in words and the notes.
#include <QStringList>
#include <vector>

#include "quotefile/headings.h"

namespace tavo::workbook {
class Worksheet;
}

namespace tavo::excelprint {

struct PrintRun;

// Rows the closing block takes below the lines: one left empty, then twelve.
inline constexpr int ContinuousClosingRows = 13;

// One row of the continuous walk, in the order it is written.
struct ContinuousRow {
  enum Kind { Heading, Item, Subtotal } kind = Item;
  quotefile::Heading heading;  // Heading
  int line = -1;               // Item: the index of its line
  int item = 0;                // Item: its number within the path
  QString path;                // Subtotal: the path it sums
};

// The rows the walk writes for lines whose paths are `paths` (in print order): at every change of path
// the previous path's subtotal, the headings of the levels that changed, then the lines numbered from 1;
// the last path's subtotal at the end. No row for no line.
std::vector<ContinuousRow> continuousRows(const QStringList& paths);

// The layout's preparation: LineEstimate, the rows the sheet needs for the lines and the closing block.
// One row per line, per heading and per path (less the areas that GroupMode 2 takes out of the paths),
// never fewer than the walk writes. Throws DbError.
void EstimateContinuousLines(PrintRun& run);

// Worksheet 1: the vertical page break, the growth, the walk and the closing block. Throws DbError and
// WorkbookError.
void writeContinuousSheet(PrintRun& run);

// The closing block below the lines; `r` is the first free row under them, which stays empty.
void WriteContinuousClosingBlock(workbook::Worksheet& sheet, const PrintRun& run, int r);

}  // namespace tavo::excelprint

#pragma once
// The continuous print: the whole quotation on worksheet 1 of a one-sheet template, which grows by rows
// inserted at row 10, under numbered headings with a subtotal per path, closed right under the last
// subtotal by the fees, totals, the amount in words and the notes.
namespace tavo::workbook {
class Worksheet;
}

namespace tavo::excelprint {

struct PrintRun;

// Rows the closing block takes below the lines: one left empty, then twelve; one more for a 折扣 row.
// Without the price right it is the empty row and the notes.
inline constexpr int ContinuousClosingRows = 13;

// The layout's preparation: LineEstimate, the rows the sheet needs: exactly the rows the walk writes
// (headings, lines, subtotals) and the closing block, so the sheet ends where its closing block does.
// Throws DbError.
void EstimateContinuousLines(PrintRun& run);

// Worksheet 1: the vertical page break, the growth, the walk and the closing block. Throws DbError and
// WorkbookError.
void writeContinuousSheet(PrintRun& run);

// The closing block below the lines; `r` is the first free row under them, which stays empty.
void WriteContinuousClosingBlock(workbook::Worksheet& sheet, const PrintRun& run, int r);

}  // namespace tavo::excelprint

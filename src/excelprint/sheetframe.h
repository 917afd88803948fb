#pragma once
// What the layouts share on a sheet: the columns of the cover and of the line lists, the print ranges'
// rows and columns as numbers, the page blocks and page setup, and the closing parts (fee lines, the
// amount in words) that covers, single sheets and the continuous print write alike.
#include <QString>

#include "quotemodel/pageEnd.h"
#include "shell/core/settings.h"

namespace tavo::workbook {
class Worksheet;
}

namespace tavo::excelprint {

// The columns of the line lists, counted from the output range's left column. Without the cost layout
// the note stands in the unit-cost column.
struct DetailCol {
  enum : int {
    Number,
    Name,
    Unit,
    Quantity,
    UnitPrice,
    Amount,
    UnitCost,
    CostAmount,
    Ratio,
    CostLayoutNote,
    Note = UnitCost,
  };
};

// The columns of the cover's group lines, counted from the cover's output left column; the figure of
// the amount in words stands under the cost.
struct CoverCol {
  enum : int { Numeral, Name, Unit, Quantity, Price, Cost, Profit, Figure = Cost };
};

// A print range's row text as a number, and a column letter as its column (A is 1).
int rowNumber(const QString& text);
int columnNumber(const QString& letter);

// Copies rows top..bottom of columns left..right to `destinationRow` with their row heights, and puts a
// horizontal page break before the destination.
void CopyPageBlock(workbook::Worksheet& sheet, const QString& left, const QString& right, int top, int bottom,
                   int destinationRow);
// Zoom 100, print titles from the header range's rows and columns, print area its whole columns.
void setPageSetupFromHeader(workbook::Worksheet& sheet, const shell::CellRange& header);
// The detail sheet's page frame: a vertical break before the column after the output range, and
// `pageCount` - 1 copies of the page block (output and footer rows) below the first.
void setUpDetailPages(workbook::Worksheet& sheet, const shell::SheetRanges& ranges, int pageCount);

// A design or supervision fee line at `row`: by total price the rate as a percentage with the decimals
// it has, by 坪 the rate per 坪 after the name and the base ("base X rate" with `baseTimesRate`); the
// amount, whole NT$ as it counts in the totals, in column c0 + amountColumn.
void writeFeeLine(workbook::Worksheet& sheet, int row, int c0, const quotemodel::FeeLine& fee,
                  int amountColumn, bool baseTimesRate = false);

// The discount as the closing blocks print it, whole NT$ as it counts in the totals; a closing block
// holds a 折扣 row only when it is not 0.
double discountAmount(const quotemodel::PageEnd& pe);
// Whether the words say 含稅: a grayed tax check counts as ticked, as it does for the tax row.
bool taxCountedForWords(const quotemodel::PageEnd& pe);
// "總價合計:新台幣" with the words of `total` and 元整(含稅) or 元整(未稅), as the covers and the single
// sheet print it.
QString totalInWords(double total, const quotemodel::PageEnd& pe);
// Merges columns first..last of `row`, so that a text running over them is not crossed by their borders.
// Columns the template hides at the right end are left out; nothing happens for a single column.
void mergeAcross(workbook::Worksheet& sheet, int row, int first, int last);

}  // namespace tavo::excelprint

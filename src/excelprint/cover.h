#pragma once
// The cover sheet of the quotation prints: one line per group with its sums, the design and supervision
// fees, 合計, 稅金 and 總計, the five page-end notes and the amount in words. Covers that do not fit get
// further page blocks. Also the page-block copy and page setup the cover and the detail sheet share.
#include <QString>
#include <vector>

#include "quotation/model/pageEnd.h"
#include "shell/core/settings.h"

namespace tavo::workbook {
class Worksheet;
}

namespace tavo::excelprint {

struct PrintRun;

// One group line: the name, its price sum, cost sum and profit as the group query gives them.
struct CoverGroup {
  QString name;
  double price = 0;
  double cost = 0;
  double profit = 0;
};

// How one layout writes its cover.
struct CoverStyle {
  bool costCells = true;      // cost and profit cells on the group and 合計 lines under CostColumns
  bool pagedFeeCell = false;  // a fee by 坪 shows "base X rate" in its quantity cell, not the base alone
  bool boldWords = false;     // the words and figure in bold (14 and 12 points) when the cover fits one page
};

// Everything the cover shows.
struct CoverContent {
  std::vector<CoverGroup> groups;
  quotation::PageEnd pageEnd;
  bool blankPrices = false;
  bool costColumns = false;
  double totalCost = 0;
};

// A print range's row text as a number, and a column letter as its column (A is 1).
int rowNumber(const QString& text);
int columnNumber(const QString& letter);

// A design or supervision fee line at `row`: by total price the rate as a percentage, by 坪 the rate per
// 坪 after the name and the base; the amount in column c0 + amountOffset.
void writeFeeLine(workbook::Worksheet& sheet, int row, int c0, const quotation::FeeLine& fee,
                  const CoverStyle& style, int amountOffset = 4);

// The discount as the closing blocks print it; a closing block holds a 折扣 row only when it is not 0.
double discountAmount(const quotation::PageEnd& pe);
// Whether the words say 含稅: a grayed tax check counts as ticked, as it does for the tax row.
bool taxCountedForWords(const quotation::PageEnd& pe);
// "總價合計:新台幣" with the words of `total` and 元整(含稅) or 元整(未稅), as the covers and the single
// sheet print it.
QString totalInWords(double total, const quotation::PageEnd& pe);
// Merges columns first..last of `row`, so that a text running over them is not crossed by their borders.
// Columns the template hides at the right end are left out; nothing happens for a single column.
void mergeAcross(workbook::Worksheet& sheet, int row, int first, int last);

// Writes the cover on `sheet` from the cover ranges. Throws WorkbookError.
void writeCover(workbook::Worksheet& sheet, const shell::SheetRanges& ranges, const CoverContent& content,
                const CoverStyle& style);

// The cover of the print engine on worksheet 1 (nothing under NoCover): the areas or work types by
// AreaCover and the area level, with cost cells. Throws DbError and WorkbookError.
void writeQuotationCover(PrintRun& run);
// The cover of the area cover without work types: only under AreaCover, always the level-1 groups, fee
// lines whenever ticked, the paged fee cell and bold words.
void writeAreaCoverNoTypes(PrintRun& run);
// The cover of the paged prints: the areas (AotS) or the work types, without cost cells.
void writeAreaPagesCover(PrintRun& run);
void writeTypePagesCover(PrintRun& run);

// Copies rows top..bottom of columns left..right to `destinationRow` with their row heights, and puts a
// horizontal page break before the destination.
void CopyPageBlock(workbook::Worksheet& sheet, const QString& left, const QString& right, int top, int bottom,
                   int destinationRow);
// Zoom 100, print titles from the header range's rows and columns, print area its whole columns.
void setPageSetupFromHeader(workbook::Worksheet& sheet, const shell::CellRange& header);

// The detail sheet's page frame: a vertical break before the column after the output range, and
// `pageCount` - 1 copies of the page block (output and footer rows) below the first.
void setUpDetailPages(workbook::Worksheet& sheet, const shell::SheetRanges& ranges, int pageCount);

}  // namespace tavo::excelprint

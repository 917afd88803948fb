#pragma once
// The cover sheet of the quotation prints: one line per group with its sums, the design and supervision
// fees, 合計, 稅金 and 總計, the five page-end notes and the amount in words. Covers that do not fit get
// further page blocks.
#include <QString>
#include <vector>

#include "quotemodel/pageEnd.h"
#include "quotereports/printShows.h"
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
  quotemodel::PageEnd pageEnd;
  // What the cover may show; nothing unless set.
  quotereports::PrintShows shows;
  double totalCost = 0;
};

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

}  // namespace tavo::excelprint

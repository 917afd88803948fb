#pragma once
// The statistics views by area and by work type as rows of texts, and their print into the statistics
// template: widget-free, so the statistics window only shows these rows and the print reads them back.
//
// Reading throws tavo::db::DbError; the print throws tavo::workbook::WorkbookError.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "quotereports/printShows.h"

namespace tavo::db {
class Database;
}
namespace tavo::workbook {
class Worksheet;
}

namespace tavo::quotereports {

enum class StatisticsBy { Area, WorkType };

// The grid of a view: row 0 the headings, then one row per group and, when there is a group, the total
// row " 合 計 ". Each row has the grid's seven cells; cell 0 stays empty.
inline constexpr int kStatisticsColumns = 7;
using StatisticsCells = std::array<QString, kStatisticsColumns>;

struct StatisticsView {
  std::vector<StatisticsCells> rows;
  // The last row is the total row (there was at least one group).
  bool hasTotalRow = false;
  // The work-type view of a quotation without area level: the area view makes no sense there.
  bool areaViewDisabled = false;
  // Columns 1 to 6 the user may see. A hidden column holds no text at all, heading included, so nothing a
  // right hides can reach the screen or the print.
  std::array<bool, kStatisticsColumns> visible{};
};

// The headings of columns 2 to 6 and column 1's heading of each view.
QString statisticsHeading(int column, StatisticsBy by);

// Reads table 統計 (rebuilt by the caller): the groups of Aot (the area view, and the work-type view
// without area level) or T in the query's order, their sums and shares of the total price, and the total
// row from TOTAL. A share is the group's price sum over the total, rounded to 2 decimals half to even and
// shown as a whole percentage; empty when the total is 0.
// Columns the user may not see (`shows`) stay empty.
StatisticsView readStatisticsView(db::Database& sta, StatisticsBy by, bool noAreaLevel,
                                  const PrintShows& shows);

// The print's template, relative to the program folder.
QString statisticsTemplate();
// Writes the view into a worksheet: grid row r to worksheet row r + 1, grid columns 1 to 6 to A to F,
// hidden columns left empty. Texts that are numbers go in as numbers, shares as numbers in "0%"; thin
// lines round and inside the filled block.
void fillStatisticsSheet(workbook::Worksheet& ws, const StatisticsView& view);

}  // namespace tavo::quotereports

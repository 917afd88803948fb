#pragma once
// The rows of the line lists: where the next row goes on a detail sheet's page blocks, and the one
// writer of heading, item and subtotal rows that the paged and continuous prints walk with.
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "quotereports/headings.h"
#include "quotereports/printShows.h"
#include "quotereports/statistics.h"
#include "shell/core/settings.h"

namespace tavo::workbook {
class Worksheet;
}

namespace tavo::excelprint {

using quotereports::PrintedLine;

// Where the next detail row goes. Rows run down the output rows of a page block; on a paged sheet every
// RowsPerPage-th counted row is followed by a jump over the footer rows to the next block.
class DetailRowCounter {
 public:
  DetailRowCounter(const shell::SheetRanges& detail, bool singleSheet);
  int row() const { return top_ + DetailRowOffset; }
  // To the next row without the page-end test; `counted` adds the row to the page count.
  void plainStep(bool counted);
  // To the next row, counting it, with the footer jump at each page end.
  void pageStep();
  // After a group's last row: the rest of its page stays empty and the next row is the first output row
  // of the next page. A last row that ends its page goes straight on, so no empty page follows it.
  void groupEnd();
  // Leaves the rest of the page empty: the next row is the first output row of the next page. Nothing
  // happens at the top of a page or on a single sheet.
  void newPage();
  int rowsPerPage() const { return RowsPerPage; }
  bool paged() const { return !single_; }
  // The rows already on the current page.
  int rowsOnPage() const { return PageRowCount % RowsPerPage; }

  int DetailRowOffset = 0;
  int PageRowCount = 0;

 private:
  int top_;
  int RowsPerPage;
  int footerJump_;
  bool single_;
};

// The height of a detail page block: the output range's top row to the footer's bottom row (at least 1).
int detailBlockHeight(const shell::SheetRanges& detail);

// A heading row: its numeral in the number column, its name after level - 1 blanks.
void writeHeading(workbook::Worksheet& sheet, int row, int c, const quotereports::Heading& heading);

// An item row's number, name, unit and quantity, and its unit price and amount when prices show.
void writeItemCells(workbook::Worksheet& sheet, int row, int c, int item, const QString& name,
                    const QVariant& Uni, const QVariant& Qua, const QVariant& Unp, const QVariant& Top,
                    bool prices);

// How a name too long for its cell stays readable: the template shrinks it, down to kSmallestPoints;
// past that it wraps in a taller row on a sheet that runs on, or is cut at the cell's edge on page
// blocks, whose rows keep their heights. The cell always holds the whole text.
enum class LongText { Wrap, Cut };
constexpr double kSmallestPoints = 8;
void fitLongText(workbook::Worksheet& sheet, int row, int column, LongText longText);

// A subtotal row: "小計" and, when prices show, its amount.
void writeSubtotalRow(workbook::Worksheet& sheet, int row, int c, double amount, bool prices);

// One row of a list of lines, in the order it is written, with the step that follows it.
struct ListRow {
  enum Kind { Heading, Line, Subtotal } kind = Line;
  // Page: counted, with the footer jump at each page end; GroupEnd: the group's page closes; None: the
  // counter stays; Plain and PlainCounted: the next row without the page-end test, uncounted or counted.
  enum Step { Page, GroupEnd, None, Plain, PlainCounted } step = Page;
  quotereports::Heading heading{};
  const PrintedLine* line = nullptr;
  int item = 0;
  // A subtotal's price sum and, where the sheet has cost columns, its cost sum and profit.
  quotereports::PathSums sums{};
};

// The rows of lines grouped by path (in print order): at every change of path the previous path's
// subtotal, the headings of the levels that changed, then the lines numbered from 1 (the first group's
// from `firstItem`); the last path's subtotal at the end; every row with the page step. No row for no
// line. Subtotals carry their path's sums from `sums`, none without it.
std::vector<ListRow> pathListRows(const std::vector<PrintedLine>& lines,
                                  const quotereports::PathSumsTable* sums, int firstItem = 1);

// Leaves out the 小計 rows when `shows` gives them nothing to show (see PrintShows::subtotalRows): a row
// of a bare caption reads as a broken print. The row above a left-out 小計 takes its step, so a group
// still closes its page, and the pages are counted from the rows that are written.
void leaveOutBareSubtotals(std::vector<ListRow>& rows, const quotereports::PrintShows& shows, bool costSums);

// Moves `counter` past a row with `step`.
void stepPast(DetailRowCounter& counter, ListRow::Step step);

// The sheet row of each of `rows` from the counter's row on, moving the counter past each with its step.
// On page blocks a 小計 never opens a page: where the group's last line, with the headings right above
// it, would end a page, they open the next one with their 小計.
std::vector<int> placeListRows(DetailRowCounter& counter, const std::vector<ListRow>& rows);
// The page blocks `rows` reach when placed from the top of a sheet with `ranges`: the block of the last
// row, counted from 1 (1 for no row).
int pagesReached(const std::vector<ListRow>& rows, const shell::SheetRanges& ranges);

// A sheet that runs on (single and continuous sheets) has no page blocks: the spreadsheet program breaks
// its pages. Each page holds at least as many rows below the titles as the template's page block, the
// output and footer rows, is tall; runningPageHeight gives that height, read before any row is written.
double runningPageHeight(workbook::Worksheet& sheet, const shell::SheetRanges& detail);
// Page breaks that fill each page up to `pageHeight` with the rows from `firstRow` to `lastRow`, where
// row firstRow + i holds rows[i] and the closing block follows the list: a 小計 never opens a page (its
// group's last line, with the headings right above that line, goes with it), and the closing block never
// opens one either (the list's last row goes with it).
void breakRunningPages(workbook::Worksheet& sheet, int firstRow, const std::vector<ListRow>& rows,
                       int lastRow, double pageHeight);

// Writes `rows` from the counter's row on: headings, items (number, name, unit, quantity) and subtotals,
// with what `shows` allows: unit prices, amounts and subtotals' sums under `prices`; unit costs, cost
// amounts and subtotals' cost sums under `costs`, ratios under `profit` too; subtotals' profits under
// `costs` and `totals`. A default `shows` writes no figure. Notes go in `noteColumn` (counted from the list's
// first column) when given. `progress` hears of every item written.
void writeListRows(workbook::Worksheet& sheet, int c, DetailRowCounter& counter,
                   const std::vector<ListRow>& rows, const quotereports::PrintShows& shows,
                   std::optional<int> noteColumn, const std::function<void(int done, int total)>& progress);

}  // namespace tavo::excelprint

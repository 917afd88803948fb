#include "excelprint/areacover.h"

#include <QHash>
#include <QVariant>
#include <algorithm>
#include <vector>

#include "excelprint/cover.h"
#include "excelprint/detailrows.h"
#include "excelprint/printrun.h"
#include "excelprint/sheetframe.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "platform/workbook/workbook.h"
#include "quotefile/statistics.h"
#include "shell/core/helpers.h"

namespace tavo::excelprint {

using tavo::workbook::Worksheet;

namespace {

struct Area {
  QString name;
  double SumTop = 0;
};

struct AreaLine {
  QString area;
  QString name;  // Des and Siz joined
  QVariant Uni, Qua, Unp, Top;
};

std::vector<Area> readAreas(db::Database& sta) {
  std::vector<Area> areas;
  for (const quotefile::StatisticsGroup& g : quotefile::readStatisticsGroups(sta, quotefile::GroupQuery::Aot))
    areas.push_back({g.name, g.SumTop});
  return areas;
}

std::vector<AreaLine> readLines(db::Database& sta) {
  std::vector<AreaLine> lines;
  for (quotefile::PrintedLine& line :
       quotefile::readPrintedLines(sta, quotefile::PrintedLineOrder::GroupedWithArea))
    lines.push_back({std::move(line.area), std::move(line.name), line.Uni, line.Qua, line.Unp, line.Top});
  return lines;
}

// The lines of each area, in the order the lines come. A line belongs to the area whose name its own
// area equals under the comparison the area query groups by (a missing area reads as the empty name), so
// every line lands once and the list ends after the last area; a line of no listed area is left out.
std::vector<std::vector<const AreaLine*>> linesByArea(const std::vector<Area>& areas,
                                                      const std::vector<AreaLine>& lines) {
  std::vector<std::vector<const AreaLine*>> byArea(areas.size());
  QHash<QString, int> indexOf;  // a line's exact area text -> its area, -1 for none
  for (const AreaLine& line : lines) {
    auto it = indexOf.constFind(line.area);
    if (it == indexOf.cend()) {
      int found = -1;
      for (std::size_t a = 0; a < areas.size() && found < 0; ++a)
        if (text::compareBig5(areas[a].name, line.area) == 0) found = static_cast<int>(a);
      it = indexOf.insert(line.area, found);
    }
    if (*it >= 0) byArea[static_cast<std::size_t>(*it)].push_back(&line);
  }
  return byArea;
}

// One row of the area list, in the order it is written.
struct Entry {
  ListRow::Kind kind;
  const Area* area = nullptr;
  const AreaLine* line = nullptr;
  int number = 0;  // the heading's numeral or the line's item number
  int row = 0;
};

}  // namespace

void writeAreaDetailSheet(PrintRun& run) {
  const PrintInput& in = run.input;
  const shell::SheetRanges& ranges = in.ranges.detail;
  Worksheet& sheet = run.book->worksheet(2);
  // Unit prices, amounts and subtotals are prices.
  const bool prices = run.shows.prices;

  const std::vector<Area> areas = readAreas(run.sta);
  const std::vector<AreaLine> lines = readLines(run.sta);
  const std::vector<std::vector<const AreaLine*>> byArea = linesByArea(areas, lines);

  // The list with its rows: the first heading steps without the page-end test, every later row with it;
  // nothing follows the final subtotal.
  std::vector<Entry> list;
  int AreaNumber = 1;
  for (std::size_t a = 0; a < areas.size(); ++a) {
    list.push_back({ListRow::Heading, &areas[a], nullptr, AreaNumber++});
    int ItemNumber = a == 0 ? run.ItemNumber : 1;
    for (const AreaLine* line : byArea[a]) list.push_back({ListRow::Line, &areas[a], line, ItemNumber++});
    list.push_back({ListRow::Subtotal, &areas[a]});
  }
  DetailRowCounter rows(ranges, false);
  std::vector<ListRow::Kind> kinds;
  for (const Entry& e : list) kinds.push_back(e.kind);
  const std::vector<int> at = placeListRows(rows, kinds, [](DetailRowCounter& c, std::size_t i) {
    if (i == 0)
      c.plainStep(true);
    else
      c.pageStep();
  });
  for (std::size_t i = 0; i < list.size(); ++i) list[i].row = at[i];

  // The page blocks the list fills.
  const int blocks = blocksReached(at, ranges);
  setUpDetailPages(sheet, ranges, blocks);
  if (list.empty()) return;

  const int c = columnNumber(ranges.output.left);
  const int total = static_cast<int>(lines.size());
  int done = 0;
  for (const Entry& e : list) {
    switch (e.kind) {
      case ListRow::Heading:
        sheet.cell(e.row, c + DetailCol::Number)
            .setValue(shell::ToChineseNumerals(static_cast<long long>(e.number)));
        sheet.cell(e.row, c + DetailCol::Name).setValue(e.area->name);
        fitLongText(sheet, e.row, c + DetailCol::Name, LongText::Cut);
        break;
      case ListRow::Line:
        writeItemCells(sheet, e.row, c, e.number, e.line->name, e.line->Uni, e.line->Qua, e.line->Unp,
                       e.line->Top, prices);
        fitLongText(sheet, e.row, c + DetailCol::Name, LongText::Cut);
        if (run.progress) run.progress(++done, total);
        break;
      case ListRow::Subtotal:
        writeSubtotalRow(sheet, e.row, c, e.area->SumTop, prices);
        break;
    }
  }
  setPageSetupFromHeader(sheet, ranges.header);
}

void writeAreaCoverNoTypesPrint(PrintRun& run) {
  writeAreaCoverNoTypes(run);
  writeAreaDetailSheet(run);
}

}  // namespace tavo::excelprint

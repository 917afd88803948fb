#include "excelprint/areacover.h"

#include <QHash>
#include <algorithm>
#include <vector>

#include "excelprint/cover.h"
#include "excelprint/detailrows.h"
#include "excelprint/printrun.h"
#include "excelprint/sheetframe.h"
#include "platform/db/db.h"
#include "platform/text/numerals.h"
#include "platform/text/text.h"
#include "platform/workbook/workbook.h"
#include "quotereports/statistics.h"

namespace tavo::excelprint {

using tavo::workbook::Worksheet;

namespace {

struct Area {
  QString name;
  double SumTop = 0;
};

std::vector<Area> readAreas(db::Database& sta) {
  std::vector<Area> areas;
  for (const quotereports::StatisticsGroup& g :
       quotereports::readStatisticsGroups(sta, quotereports::GroupQuery::Aot))
    areas.push_back({g.name, g.SumTop});
  return areas;
}

// The lines of each area, in the order the lines come. A line belongs to the area whose name its own
// area equals under the comparison the area query groups by (a missing area reads as the empty name), so
// every line lands once and the list ends after the last area; a line of no listed area is left out.
std::vector<std::vector<const PrintedLine*>> linesByArea(const std::vector<Area>& areas,
                                                         const std::vector<PrintedLine>& lines) {
  std::vector<std::vector<const PrintedLine*>> byArea(areas.size());
  QHash<QString, int> indexOf;  // a line's exact area text -> its area, -1 for none
  for (const PrintedLine& line : lines) {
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

}  // namespace

void writeAreaDetailSheet(PrintRun& run) {
  const PrintInput& in = run.input;
  const shell::SheetRanges& ranges = in.ranges.detail;
  Worksheet& sheet = run.book->worksheet(2);
  const std::vector<Area> areas = readAreas(run.sta);
  const std::vector<PrintedLine> lines =
      quotereports::readPrintedLines(run.sta, quotereports::PrintedLineOrder::GroupedWithArea);
  const std::vector<std::vector<const PrintedLine*>> byArea = linesByArea(areas, lines);

  // The list with its rows: the first heading steps without the page-end test, every later row with it.
  std::vector<ListRow> list;
  int AreaNumber = 1;
  for (std::size_t a = 0; a < areas.size(); ++a) {
    const int number = AreaNumber++;
    list.push_back({ListRow::Heading,
                    a == 0 ? ListRow::PlainCounted : ListRow::Page,
                    {1, number, text::ToChineseNumerals(static_cast<long long>(number)), areas[a].name}});
    int ItemNumber = a == 0 ? run.ItemNumber : 1;
    for (const PrintedLine* line : byArea[a])
      list.push_back({ListRow::Line, ListRow::Page, {}, line, ItemNumber++});
    list.push_back({ListRow::Subtotal, ListRow::Page, {}, nullptr, 0, {areas[a].SumTop}});
  }

  // The sheet has no cost columns: without prices its 小計 rows have nothing to show.
  leaveOutBareSubtotals(list, run.shows, false);

  // The page blocks the list fills.
  setUpDetailPages(sheet, ranges, pagesReached(list, ranges));
  if (list.empty()) return;

  // Unit prices, amounts and subtotals are prices; the sheet has neither cost columns nor notes.
  DetailRowCounter rows(ranges, false);
  writeListRows(sheet, columnNumber(ranges.output.left), rows, list, {.prices = run.shows.prices},
                std::nullopt, run.progress);
  setPageSetupFromHeader(sheet, ranges.header);
}

void writeAreaCoverNoTypesPrint(PrintRun& run) {
  writeAreaCoverNoTypes(run);
  writeAreaDetailSheet(run);
}

}  // namespace tavo::excelprint

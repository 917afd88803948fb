#include "excelprint/pagedprints.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "excelprint/cover.h"
#include "excelprint/detailrows.h"
#include "excelprint/printrun.h"
#include "excelprint/sheetframe.h"
#include "platform/db/db.h"
#include "platform/text/heartbeat.h"
#include "platform/text/text.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"
#include "quotemodel/quotetree.h"
#include "quotereports/headings.h"
#include "quotereports/statistics.h"

namespace tavo::excelprint {

using tavo::workbook::Worksheet;

// The lines a paged print walks, with the rows it writes for them.
struct PagedWalk {
  std::vector<PrintedLine> lines;
  std::vector<ListRow> rows;
};

namespace {

// Texts and numbers of 統計 hold nothing else: null is written as "" and 0.
PrintedLine lineOf(PrintedLine line) {
  line.Uni = line.Uni.toString();
  line.Qua = line.Qua.toDouble();
  line.Unp = line.Unp.toDouble();
  line.Top = line.Top.toDouble();
  line.Rem = line.Rem.toString();
  return line;
}

// Every heading and line takes the page step, every "小計" but the last ends its group. The first line's
// rows take it too: on pages of fewer than five rows they would otherwise run onto the footer.
void assignSteps(std::vector<ListRow>& rows) {
  for (ListRow& row : rows) row.step = row.kind == ListRow::Subtotal ? ListRow::GroupEnd : ListRow::Page;
  if (!rows.empty()) rows.back().step = ListRow::None;
}

// ----- The area walk -----

using quotereports::AreaTotal;
using quotereports::readAreaTotals;

// Areas compare as AotS groups them, so a line always finds its area's row there.
bool sameArea(const QString& a, const QString& b) { return text::compareBig5(a, b) == 0; }

// Every line in line order: an area heading and, below it, the headings of the levels 2 to 4 that changed
// since the area's previous leaf (all of them at the area's first leaf); "小計" with the area's total.
PagedWalk areaWalk(db::Database& sta) {
  PagedWalk walk;
  std::vector<PrintedLine> lines =
      quotereports::readPrintedLines(sta, quotereports::PrintedLineOrder::LineOrder);
  walk.lines.reserve(lines.size());
  for (PrintedLine& line : lines) {
    text::heartbeat();
    if (!line.tre.isEmpty()) walk.lines.push_back(lineOf(std::move(line)));
  }
  lines = {};
  const std::vector<AreaTotal> areas = readAreaTotals(sta);

  const QString root = quotemodel::QuoteTree::RootKey;
  const QString separator = quotemodel::QuoteTree::PathSeparator;
  int areaNumber = 0;
  const PrintedLine* previous = nullptr;
  AreaTotal area;
  quotereports::HeadingNumbers below;
  QString previousSubPath;
  int item = 0;
  for (const PrintedLine& line : walk.lines) {
    const bool newArea = !previous || !sameArea(line.area, previous->area);
    if (newArea) {
      if (previous) walk.rows.push_back({ListRow::Subtotal, ListRow::Page, {}, nullptr, 0, {area.SumTop}});
      const auto found = std::find_if(areas.begin(), areas.end(),
                                      [&](const AreaTotal& a) { return sameArea(a.name, line.area); });
      area = found != areas.end() ? *found : AreaTotal{line.area, 0, 0};
      ++areaNumber;
      walk.rows.push_back({ListRow::Heading,
                           ListRow::Page,
                           {1, areaNumber, quotereports::headingNumeral(1, areaNumber), area.name},
                           nullptr,
                           0});
      below = {};
    }
    // The levels below the area, headed as a path of their own: its level k is the line's level k + 1. An
    // empty work-type name is a level too: Ｑ‧A‧ is not the area A itself.
    const QStringList levelsBelow = quotereports::splitPath(line.tre).mid(2);
    const QString subPath = levelsBelow.isEmpty() ? root : root + separator + levelsBelow.join(separator);
    if (newArea || subPath != previousSubPath) {
      for (const quotereports::Heading& h : below.next(subPath)) {
        const int level = h.level + 1;
        if (level > quotereports::HeadingLevels) break;
        walk.rows.push_back({ListRow::Heading,
                             ListRow::Page,
                             {level, h.number, quotereports::headingNumeral(level, h.number), h.name},
                             nullptr,
                             0});
      }
      item = 1;
      previousSubPath = subPath;
    } else {
      ++item;
    }
    walk.rows.push_back({ListRow::Line, ListRow::Page, {}, &line, item});
    previous = &line;
  }
  if (previous) walk.rows.push_back({ListRow::Subtotal, ListRow::Page, {}, nullptr, 0, {area.SumTop}});
  assignSteps(walk.rows);
  return walk;
}

// ----- The work-type walk -----

// The groups of AlbyP in their numbered order: the headings of every level that changed since the
// previous path, the lines, "小計" with the path's own sum.
PagedWalk typeWalk(db::Database& sta) {
  PagedWalk walk;
  std::vector<PrintedLine> lines = quotereports::readPrintedLines(sta);
  walk.lines.reserve(lines.size());
  for (PrintedLine& line : lines) {
    text::heartbeat();
    if (!line.tre.isEmpty()) walk.lines.push_back(lineOf(std::move(line)));
  }
  lines = {};

  const quotereports::PathSumsTable pathSums(sta);
  walk.rows = pathListRows(walk.lines, &pathSums);
  assignSteps(walk.rows);
  return walk;
}

// ----- Writing -----

void writeWalk(PrintRun& run, const PagedWalk& walk) {
  const PrintInput& in = run.input;
  const shell::SheetRanges& detail = in.ranges.detail;
  Worksheet& sheet = run.book->worksheet(2);
  setUpDetailPages(sheet, detail, run.DetailPageCount);

  DetailRowCounter counter(detail, false);
  // No cost columns on these sheets.
  writeListRows(sheet, columnNumber(detail.output.left), counter, walk.rows, {.prices = run.shows.prices},
                DetailCol::Note, run.progress);
}

// The walk the page count was made with, or a new one where the print was not prepared by the frame. Its
// 小計 rows stay only where they have a figure to show (the sheets have no cost columns).
const PagedWalk& walkOf(PrintRun& run, PagedWalk (*walk)(db::Database&)) {
  if (!run.pagedWalk) {
    PagedWalk made = walk(run.sta);
    leaveOutBareSubtotals(made.rows, run.shows, false);
    run.pagedWalk = std::make_shared<const PagedWalk>(std::move(made));
  }
  return *run.pagedWalk;
}

}  // namespace

void prepareAreaPages(PrintRun& run) {
  run.pagedWalk.reset();
  run.DetailPageCount = pagesReached(walkOf(run, areaWalk).rows, run.input.ranges.detail);
}

void writeAreaPagesPrint(PrintRun& run) {
  writeAreaPagesCover(run);
  writeWalk(run, walkOf(run, areaWalk));
}

void prepareTypePages(PrintRun& run) {
  run.pagedWalk.reset();
  run.DetailPageCount = pagesReached(walkOf(run, typeWalk).rows, run.input.ranges.detail);
}

void writeTypePagesPrint(PrintRun& run) {
  writeTypePagesCover(run);
  writeWalk(run, walkOf(run, typeWalk));
}

}  // namespace tavo::excelprint

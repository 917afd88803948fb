#include "excelprint/pagedprints.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "excelprint/cover.h"
#include "excelprint/detail.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "platform/workbook/workbook.h"
#include "quotation/model/quotationdocument.h"
#include "quotation/model/quotetree.h"
#include "quotefile/headings.h"
#include "quotefile/statistics.h"

namespace tavo::excelprint {

using tavo::db::RecordsetType;
using tavo::workbook::Worksheet;

namespace {
struct PagedLine;
struct PagedRow;
}  // namespace

struct PagedWalk {
  std::vector<PagedLine> lines;
  std::vector<PagedRow> rows;
};

namespace {

// One line as the detail writes it.
struct PagedLine {
  QString tre;
  QString area;  // AoT, the empty text where the line has no area
  QString name;  // Des and Siz joined
  QString Uni;
  double Qua = 0, Unp = 0, Top = 0;
  QString Rem;
};

// One row of the detail in the order the walk writes it, with the step that follows it.
struct PagedRow {
  enum Kind { Heading, Line, Subtotal } kind = Line;
  enum Step { Page, GroupEnd, None } step = Page;
  quotefile::Heading heading;
  const PagedLine* line = nullptr;
  int item = 0;
  double subtotal = 0;
};

// Texts and numbers of 統計 hold nothing else: null reads as "" and 0.
PagedLine lineOf(PrintedLine& line) {
  return {std::move(line.tre), std::move(line.area), std::move(line.name), line.Uni.toString(),
          line.Qua.toDouble(), line.Unp.toDouble(),  line.Top.toDouble(),  line.Rem.toString()};
}

// Every heading and line takes the page step, every "小計" but the last ends its group. The first line's
// rows take it too: on pages of fewer than five rows they would otherwise run onto the footer.
void assignSteps(std::vector<PagedRow>& rows) {
  for (PagedRow& row : rows) row.step = row.kind == PagedRow::Subtotal ? PagedRow::GroupEnd : PagedRow::Page;
  if (!rows.empty()) rows.back().step = PagedRow::None;
}

void step(DetailRowCounter& counter, PagedRow::Step step) {
  if (step == PagedRow::Page)
    counter.pageStep();
  else if (step == PagedRow::GroupEnd)
    counter.groupEnd();
}

// The page blocks the walk reaches: the block of its last row, counted from 1.
int pagesUsed(const PagedWalk& walk, const shell::SheetRanges& detail) {
  DetailRowCounter counter(detail, false);
  int last = 0;
  for (const PagedRow& row : walk.rows) {
    last = counter.DetailRowOffset;
    step(counter, row.step);
  }
  const int blockHeight = std::max(1, rowNumber(detail.footer.bottom) - rowNumber(detail.output.top) + 1);
  return last / blockHeight + 1;
}

int rowsPerPage(const shell::SheetRanges& detail) { return DetailRowCounter(detail, false).rowsPerPage(); }

int pagesFor(int rows, int perPage) { return (rows + perPage - 1) / perPage; }

// ----- The area walk -----

struct AreaTotal {
  QString name;
  double SumTop = 0;
  int Ct = 0;
};

std::vector<AreaTotal> readAreaTotals(db::Database& sta) {
  std::vector<AreaTotal> areas;
  for (auto rs = sta.openRecordset(QStringLiteral("AotS"), {}, RecordsetType::Snapshot); !rs.eof();
       rs.moveNext())
    areas.push_back({rs.text(0), rs.number(1), int(rs.number(QStringLiteral("Ct")))});
  return areas;
}

// Areas compare as AotS groups them, so a line always finds its area's row there.
bool sameArea(const QString& a, const QString& b) { return text::compareBig5(a, b) == 0; }

// Every line in line order: an area heading and, below it, the headings of the levels 2 to 4 that changed
// since the area's previous leaf (all of them at the area's first leaf); "小計" with the area's total.
PagedWalk areaWalk(db::Database& sta) {
  PagedWalk walk;
  for (PrintedLine& line : readPrintedLines(sta, QStringLiteral("SELECT * FROM 統計 ORDER BY sot")))
    if (!line.tre.isEmpty()) walk.lines.push_back(lineOf(line));
  const std::vector<AreaTotal> areas = readAreaTotals(sta);

  const QString root = quotation::QuoteTree::RootKey;
  const QString separator = quotation::QuoteTree::PathSeparator;
  int areaNumber = 0;
  const PagedLine* previous = nullptr;
  AreaTotal area;
  quotefile::HeadingNumbers below;
  QString previousSubPath;
  int item = 0;
  for (const PagedLine& line : walk.lines) {
    const bool newArea = !previous || !sameArea(line.area, previous->area);
    if (newArea) {
      if (previous) walk.rows.push_back({PagedRow::Subtotal, PagedRow::Page, {}, nullptr, 0, area.SumTop});
      const auto found = std::find_if(areas.begin(), areas.end(),
                                      [&](const AreaTotal& a) { return sameArea(a.name, line.area); });
      area = found != areas.end() ? *found : AreaTotal{line.area, 0, 0};
      ++areaNumber;
      walk.rows.push_back({PagedRow::Heading,
                           PagedRow::Page,
                           {1, areaNumber, quotefile::headingNumeral(1, areaNumber), area.name},
                           nullptr,
                           0,
                           0});
      below = {};
    }
    // The levels below the area, headed as a path of their own: its level k is the line's level k + 1. An
    // empty work-type name is a level too: Ｑ‧A‧ is not the area A itself.
    const QStringList levelsBelow = quotefile::splitPath(line.tre).mid(2);
    const QString subPath = levelsBelow.isEmpty() ? root : root + separator + levelsBelow.join(separator);
    if (newArea || subPath != previousSubPath) {
      for (const quotefile::Heading& h : below.next(subPath)) {
        const int level = h.level + 1;
        if (level > quotefile::HeadingLevels) break;
        walk.rows.push_back({PagedRow::Heading,
                             PagedRow::Page,
                             {level, h.number, quotefile::headingNumeral(level, h.number), h.name},
                             nullptr,
                             0,
                             0});
      }
      item = 1;
      previousSubPath = subPath;
    } else {
      ++item;
    }
    walk.rows.push_back({PagedRow::Line, PagedRow::Page, {}, &line, item, 0});
    previous = &line;
  }
  if (previous) walk.rows.push_back({PagedRow::Subtotal, PagedRow::Page, {}, nullptr, 0, area.SumTop});
  assignSteps(walk.rows);
  return walk;
}

// ----- The work-type walk -----

// The groups of AlbyP in their numbered order: the headings of every level that changed since the
// previous path, the lines, "小計" with the path's own sum.
PagedWalk typeWalk(db::Database& sta) {
  PagedWalk walk;
  for (PrintedLine& line : readPrintedLines(sta))
    if (!line.tre.isEmpty()) walk.lines.push_back(lineOf(line));

  const quotefile::PathSumsTable pathSums(sta);
  quotefile::HeadingNumbers headings;
  const PagedLine* previous = nullptr;
  double subtotal = 0;
  int item = 0;
  for (const PagedLine& line : walk.lines) {
    if (!previous || line.tre != previous->tre) {
      if (previous) walk.rows.push_back({PagedRow::Subtotal, PagedRow::Page, {}, nullptr, 0, subtotal});
      subtotal = pathSums.sums(line.tre).SumTop;
      for (const quotefile::Heading& h : headings.next(line.tre))
        walk.rows.push_back({PagedRow::Heading, PagedRow::Page, h, nullptr, 0, 0});
      item = 1;
    } else {
      ++item;
    }
    walk.rows.push_back({PagedRow::Line, PagedRow::Page, {}, &line, item, 0});
    previous = &line;
  }
  if (previous) walk.rows.push_back({PagedRow::Subtotal, PagedRow::Page, {}, nullptr, 0, subtotal});
  assignSteps(walk.rows);
  return walk;
}

// ----- Writing -----

void writeWalk(PrintRun& run, const PagedWalk& walk) {
  const PrintInput& in = run.input;
  const shell::SheetRanges& detail = in.ranges.detail;
  Worksheet& sheet = run.book->worksheet(2);
  setUpDetailPages(sheet, detail, run.DetailPageCount);

  // The rights decide over the flag: amounts are prices.
  const bool blank = in.options.BlankPrices || in.pricesHidden;
  const int c = columnNumber(detail.output.left);
  const int total = static_cast<int>(walk.lines.size());
  int done = 0;
  DetailRowCounter counter(detail, false);
  for (const PagedRow& row : walk.rows) {
    const int r = counter.row();
    switch (row.kind) {
      case PagedRow::Heading:
        writeHeading(sheet, r, c, row.heading);
        break;
      case PagedRow::Line: {
        const PagedLine& line = *row.line;
        writeItemRow(sheet, r, c, row.item, line.name, line.Uni, line.Qua, line.Unp, line.Top, line.Rem,
                     blank);
        if (run.progress) run.progress(++done, total);
        break;
      }
      case PagedRow::Subtotal:
        sheet.cell(r, c + 1).setValue(QStringLiteral("小計"));
        if (!blank) sheet.cell(r, c + 5).setValue(row.subtotal);
        break;
    }
    step(counter, row.step);
  }
}

}  // namespace

namespace {

int areaPages(db::Database& sta, const shell::SheetRanges& detail, const PagedWalk& walk) {
  const int perPage = rowsPerPage(detail);
  const std::vector<AreaTotal> areas = readAreaTotals(sta);
  std::vector<int> rows;
  for (const AreaTotal& area : areas) rows.push_back(area.Ct);
  // SAoT read once; each path counts for every area its level-1 group equals, as a look-up by area would.
  for (auto rs = sta.openRecordset(QStringLiteral("SELECT AoT, Tre FROM SAoT"), {}, RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext()) {
    const QString pathArea = rs.text(0);
    const int levels = quotefile::pathLevels(rs.text(1));
    for (std::size_t a = 0; a < areas.size(); ++a)
      if (sameArea(areas[a].name, pathArea)) rows[a] += levels;
  }
  int pages = 0;
  for (const int L : rows) pages += pagesFor(L + 2, perPage);
  return std::max({1, pages, pagesUsed(walk, detail)});
}

int typePages(db::Database& sta, const shell::SheetRanges& detail, bool byWorkType, const PagedWalk& walk) {
  const int perPage = rowsPerPage(detail);
  int pages = 0;
  for (auto rs = sta.openRecordset(byWorkType ? QStringLiteral("ST") : QStringLiteral("SAoT"), {},
                                   RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    pages += pagesFor(int(rs.number(0)) + quotefile::pathLevels(rs.text(2)) + 1, perPage);
  return std::max({1, pages, pagesUsed(walk, detail)});
}

// The walk the page count was made with, or a new one where the print was not prepared by the frame.
const PagedWalk& walkOf(PrintRun& run, PagedWalk (*walk)(db::Database&)) {
  if (!run.pagedWalk) run.pagedWalk = std::make_shared<const PagedWalk>(walk(run.sta));
  return *run.pagedWalk;
}

}  // namespace

int CountAreaPages(db::Database& sta, const shell::SheetRanges& detail) {
  return areaPages(sta, detail, areaWalk(sta));
}

int CountTypePages(db::Database& sta, const shell::SheetRanges& detail, bool byWorkType) {
  return typePages(sta, detail, byWorkType, typeWalk(sta));
}

void prepareAreaPages(PrintRun& run) {
  run.pagedWalk.reset();
  run.DetailPageCount = areaPages(run.sta, run.input.ranges.detail, walkOf(run, areaWalk));
}

void writeAreaPagesPrint(PrintRun& run) {
  writeAreaPagesCover(run);
  writeWalk(run, walkOf(run, areaWalk));
}

void prepareTypePages(PrintRun& run) {
  run.pagedWalk.reset();
  run.DetailPageCount = typePages(run.sta, run.input.ranges.detail,
                                  run.input.options.GroupMode == quotation::PrintOptions::Group::ByWorkType &&
                                      !run.input.document.model().NoAreaLevel,
                                  walkOf(run, typeWalk));
}

void writeTypePagesPrint(PrintRun& run) {
  writeTypePagesCover(run);
  writeWalk(run, walkOf(run, typeWalk));
}

}  // namespace tavo::excelprint

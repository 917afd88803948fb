/*
 * Places the list rows of the detail and continuous sheets and writes them. pathListRows turns the
 * printed lines into headings, lines and 小計 rows, each tagged with a step. leaveOutBareSubtotals
 * can drop the 小計 rows while keeping their steps. placeListRows drives a DetailRowCounter through
 * those steps to give each row its sheet row, and writeListRows fills the cells there. On a single
 * running sheet, breakRunningPages then sets page breaks by summed row heights. The counter must
 * start fresh for each placing pass, since it keeps its position between calls.
 */
#include "excelprint/detailrows.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "excelprint/printrun.h"
#include "excelprint/sheetframe.h"
#include "platform/text/heartbeat.h"
#include "platform/workbook/workbook.h"

namespace tavo::excelprint {

using tavo::workbook::Worksheet;

// footerJump_ is the footer's rows plus one, the step from a page's last output row to the next
// page's first.
DetailRowCounter::DetailRowCounter(const shell::SheetRanges& detail, bool singleSheet)
    : top_(rowNumber(detail.output.top)),
      RowsPerPage(std::max(1, rowNumber(detail.output.bottom) - rowNumber(detail.output.top) + 1)),
      footerJump_(rowNumber(detail.footer.bottom) - rowNumber(detail.footer.top) + 2),
      single_(singleSheet) {}

// A plain step moves one row and counts it toward the page only when asked; it never skips the
// footer.
void DetailRowCounter::plainStep(bool counted) {
  ++DetailRowOffset;
  if (counted) ++PageRowCount;
}

void DetailRowCounter::pageStep() {
  ++PageRowCount;
  // With 30 rows a page and a 3-row footer, the 30th counted row steps 4 rows: past the footer
  // onto the next page's first output row.
  if (single_ || PageRowCount % RowsPerPage != 0)
    ++DetailRowOffset;
  else
    DetailRowOffset += footerJump_;
}

// A paged group ends its page: the subtotal on a page's row 12 of 30 pads 18 rows and then jumps
// the footer, 22 rows in all, so the next group opens a page.
void DetailRowCounter::groupEnd() {
  ++PageRowCount;
  if (single_) {
    ++DetailRowOffset;
    return;
  }
  if (const int used = PageRowCount % RowsPerPage; used != 0) {
    PageRowCount += RowsPerPage - used;
    DetailRowOffset += RowsPerPage - used;
  }
  DetailRowOffset += footerJump_;
}

// Moves to the next page's first row. With 28 of 30 rows used, the offset grows by 2 + 4 - 1 = 5,
// and an empty page stays as it is.
void DetailRowCounter::newPage() {
  if (single_) return;
  if (const int used = rowsOnPage(); used != 0) {
    PageRowCount += RowsPerPage - used;
    DetailRowOffset += RowsPerPage - used + footerJump_ - 1;
  }
}

// One page block of the detail sheet: its output rows and its footer, at least one row.
int detailBlockHeight(const shell::SheetRanges& detail) {
  return std::max(1, rowNumber(detail.footer.bottom) - rowNumber(detail.output.top) + 1);
}

void writeHeading(Worksheet& sheet, int row, int c, const quotereports::Heading& heading) {
  sheet.cell(row, c + DetailCol::Number).setValue(heading.numeral);
  // Level-1 headings stand flush, and each deeper level is indented one more space.
  sheet.cell(row, c + DetailCol::Name)
      .setValue(QString(std::max(0, heading.level - 1), QLatin1Char(' ')) + heading.name);
}

void writeItemCells(Worksheet& sheet, int row, int c, int item, const QString& name, const QVariant& Uni,
                    const QVariant& Qua, const QVariant& Unp, const QVariant& Top, bool prices) {
  sheet.cell(row, c + DetailCol::Number).setValue(item);
  sheet.cell(row, c + DetailCol::Name).setValue(name);
  sheet.cell(row, c + DetailCol::Unit).setValue(Uni);
  sheet.cell(row, c + DetailCol::Quantity).setValue(Qua);
  // Without the price right, the unit price and the amount are left empty.
  if (prices) {
    sheet.cell(row, c + DetailCol::UnitPrice).setValue(Unp);
    sheet.cell(row, c + DetailCol::Amount).setValue(Top);
  }
}

namespace {

// The printed width of `text` at `points`, in points: East Asian characters take a full em, others half
// of one, as in the Chinese fonts the templates use.
double textWidth(const QString& text, double points) {
  double ems = 0;
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    ems += wide ? 1.0 : 0.5;
  }
  return ems * points;
}

}  // namespace

void fitLongText(Worksheet& sheet, int row, int column, LongText longText) {
  auto cell = sheet.cell(row, column);
  const QString text = cell.text();
  if (text.isEmpty()) return;
  const double points = cell.font().size();
  // A column's width counts characters of the workbook's default font, which the spreadsheet program
  // lays out at about 7 points each with the fonts the program installs.
  const double room = sheet.columnWidth(column) * 7 - 6;
  const double width = textWidth(text, points) * 1.05;
  // The text fits if the shrink-to-fit format can bring it down to kSmallestPoints; past that it
  // is left unshrunk rather than shrunk unreadably small.
  if (room <= 0 || width * kSmallestPoints / points <= room) return;
  cell.setShrinkToFit(false);
  if (longText == LongText::Cut) return;
  cell.setWrapText(true);
  // Lines break between words, so a line may end short of the edge.
  const int lines = static_cast<int>(std::ceil(width * 1.1 / room));
  const double height = std::min(409.0, lines * points * 1.4 + 4);
  // A row is only ever made taller, never shorter.
  if (height > sheet.rowHeight(row)) sheet.setRowHeight(row, height);
}

void writeSubtotalRow(Worksheet& sheet, int row, int c, double amount, bool prices) {
  sheet.cell(row, c + DetailCol::Name).setValue(QStringLiteral("小計"));
  if (prices) sheet.cell(row, c + DetailCol::Amount).setValue(amount);
}

std::vector<ListRow> pathListRows(const std::vector<PrintedLine>& lines,
                                  const quotereports::PathSumsTable* sums, int firstItem) {
  std::vector<ListRow> rows;
  // The extra quarter is only a capacity guess for the headings and subtotals.
  rows.reserve(lines.size() + lines.size() / 4);
  quotereports::HeadingNumbers headings;
  const auto subtotal = [&](const QString& path) {
    ListRow row{ListRow::Subtotal};
    // Without a sums table, the subtotal keeps its default sums.
    if (sums) row.sums = sums->sums(path);
    rows.push_back(row);
  };
  int item = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text::heartbeat();
    const QString& path = lines[i].tre;
    if (i == 0 || path != lines[i - 1].tre) {
      // A new path first closes the previous path with its subtotal, then opens its own headings.
      if (i > 0) subtotal(lines[i - 1].tre);
      for (const quotereports::Heading& h : headings.next(path))
        rows.push_back({ListRow::Heading, ListRow::Page, h});
      // The first group's numbering starts at firstItem (5 gives 4, and the next line takes 5),
      // and every later group's starts at 1.
      item = i == 0 ? firstItem - 1 : 0;
    }
    rows.push_back({ListRow::Line, ListRow::Page, {}, &lines[i], ++item});
  }
  if (!lines.empty()) subtotal(lines.back().tre);
  return rows;
}

void leaveOutBareSubtotals(std::vector<ListRow>& rows, const quotereports::PrintShows& shows, bool costSums) {
  // If the rights let subtotal rows show, the list stays as it is.
  if (shows.subtotalRows(costSums)) return;
  std::vector<ListRow> kept;
  kept.reserve(rows.size());
  for (const ListRow& row : rows) {
    if (row.kind != ListRow::Subtotal) {
      kept.push_back(row);
    } else if (!kept.empty() && row.step != ListRow::Page) {
      kept.back().step = row.step;
    }
  }
  rows = std::move(kept);
}

void stepPast(DetailRowCounter& counter, ListRow::Step step) {
  switch (step) {
    case ListRow::Page:
      counter.pageStep();
      break;
    case ListRow::GroupEnd:
      counter.groupEnd();
      break;
    // None leaves the counter where it is, so the next row is written on the same sheet row.
    case ListRow::None:
      break;
    case ListRow::Plain:
      counter.plainStep(false);
      break;
    case ListRow::PlainCounted:
      counter.plainStep(true);
      break;
  }
}

std::vector<int> placeListRows(DetailRowCounter& counter, const std::vector<ListRow>& rows) {
  std::vector<int> at;
  at.reserve(rows.size());
  const std::size_t n = rows.size();
  const auto kind = [&](std::size_t i) { return rows[i].kind; };
  for (std::size_t i = 0; i < n; ++i) {
    text::heartbeat();
    // At the first row of a run of headings and lines that ends a group: the rows up to the group's
    // last line, and whether a 小計 follows them.
    if (counter.paged() && kind(i) != ListRow::Subtotal && (i == 0 || kind(i - 1) != ListRow::Heading)) {
      std::size_t j = i;
      while (j < n && kind(j) == ListRow::Heading) ++j;
      if (j + 1 < n && kind(j) == ListRow::Line && kind(j + 1) == ListRow::Subtotal) {
        const int tail = static_cast<int>(j - i) + 1;
        const int used = counter.rowsOnPage();
        // If the run up to the group's last line would fill the page exactly, leaving the 小計 alone
        // on the next page, the run starts a new page instead. For example, 27 of 30 rows used and
        // two headings and a line make 30.
        if (used != 0 && used + tail == counter.rowsPerPage()) counter.newPage();
      }
    }
    // Each row's place is read before its step, so the step moves the counter to the following
    // row.
    at.push_back(counter.row());
    stepPast(counter, rows[i].step);
  }
  return at;
}

int pagesReached(const std::vector<ListRow>& rows, const shell::SheetRanges& ranges) {
  if (rows.empty()) return 1;
  DetailRowCounter counter(ranges, false);
  const int last = placeListRows(counter, rows).back();
  // With top 5, a 35-row block and a last row of 75: 70 / 35 + 1 = 3 pages. An empty list still
  // takes 1.
  return std::max(0, last - rowNumber(ranges.output.top)) / detailBlockHeight(ranges) + 1;
}

double runningPageHeight(Worksheet& sheet, const shell::SheetRanges& detail) {
  double height = 0;
  for (int r = rowNumber(detail.output.top); r <= rowNumber(detail.footer.bottom); ++r)
    height += sheet.rowHeight(r);
  return height;
}

void breakRunningPages(Worksheet& sheet, int firstRow, const std::vector<ListRow>& rows, int lastRow,
                       double pageHeight) {
  const auto kindAt = [&](int row) {
    const int i = row - firstRow;
    // List entry i is taken to stand on sheet row firstRow + i, as on a sheet written row after
    // row.
    return i >= 0 && i < static_cast<int>(rows.size()) ? std::optional<ListRow::Kind>(rows[i].kind)
                                                       : std::nullopt;
  };
  int pageStart = firstRow;
  double used = 0;
  for (int r = firstRow; r <= lastRow; ++r) {
    text::heartbeat();
    const double height = sheet.rowHeight(r);
    // A single row taller than a page never breaks before itself on its own page.
    if (used + height > pageHeight && r > pageStart) {
      int at = r;
      // The closing block opens no page: it goes with the list's last row.
      const int lastListRow = firstRow + static_cast<int>(rows.size()) - 1;
      if (at > lastListRow && lastListRow > pageStart) at = lastListRow;
      if (kindAt(at) == ListRow::Subtotal) {
        int moved = at - 1;
        while (moved - 1 > pageStart && kindAt(moved - 1) == ListRow::Heading) --moved;
        if (moved > pageStart) at = moved;
      }
      sheet.hPageBreaks().add(at);
      pageStart = at;
      used = 0;
      // The rows moved onto the new page count toward its height.
      for (int k = at; k < r; ++k) used += sheet.rowHeight(k);
    }
    used += height;
  }
}

void writeListRows(Worksheet& sheet, int c, DetailRowCounter& counter, const std::vector<ListRow>& rows,
                   const quotereports::PrintShows& shows, std::optional<int> noteColumn,
                   const std::function<void(int done, int total)>& progress) {
  const int total = static_cast<int>(
      std::count_if(rows.begin(), rows.end(), [](const ListRow& r) { return r.kind == ListRow::Line; }));
  // All rows are placed before any is written. On paged sheets long names are cut, and on running
  // sheets they wrap.
  const std::vector<int> at = placeListRows(counter, rows);
  const LongText longText = counter.paged() ? LongText::Cut : LongText::Wrap;
  int done = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ListRow& entry = rows[i];
    const int row = at[i];
    switch (entry.kind) {
      case ListRow::Heading:
        writeHeading(sheet, row, c, entry.heading);
        fitLongText(sheet, row, c + DetailCol::Name, longText);
        break;
      case ListRow::Line: {
        const PrintedLine& line = *entry.line;
        writeItemCells(sheet, row, c, entry.item, line.name, line.Uni, line.Qua, line.Unp, line.Top,
                       shows.prices);
        fitLongText(sheet, row, c + DetailCol::Name, longText);
        if (shows.costs) {
          sheet.cell(row, c + DetailCol::UnitCost).setValue(line.Unc);
          sheet.cell(row, c + DetailCol::CostAmount).setValue(line.Toc);
          if (shows.profit) sheet.cell(row, c + DetailCol::Ratio).setValue(line.Rat);
        }
        if (noteColumn) sheet.cell(row, c + *noteColumn).setValue(line.Rem);
        // Progress counts only the lines, out of the lines' total.
        if (progress) progress(++done, total);
        break;
      }
      case ListRow::Subtotal:
        writeSubtotalRow(sheet, row, c, entry.sums.SumTop, shows.prices);
        // A group's cost sum follows the cost right, as the lines' costs do; its profit the price right
        // too, not the blank-price flag.
        if (shows.costs) sheet.cell(row, c + DetailCol::CostAmount).setValue(entry.sums.SumToc);
        if (shows.costs && shows.totals) {
          // The profit is an amount standing in the ratio column.
          auto profit = sheet.cell(row, c + DetailCol::Ratio);
          profit.setValue(entry.sums.Profit);
          profit.setNumberFormat(QStringLiteral("#,##0"));
        }
        break;
    }
  }
}

}  // namespace tavo::excelprint

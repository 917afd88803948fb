#include "excelprint/detail.h"

#include <algorithm>
#include <vector>

#include "excelprint/cover.h"
#include "excelprint/detailrows.h"
#include "excelprint/printrun.h"
#include "excelprint/sheetframe.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/workbook/workbook.h"
#include "quotation/model/quotationdocument.h"
#include "quotefile/statistics.h"
#include "shell/core/helpers.h"

namespace tavo::excelprint {

using tavo::workbook::HAlign;
using tavo::workbook::Worksheet;

namespace {

// One row of AlbyP as the list writes it.
using DetailLine = PrintedLine;

// One row of the detail list, in the order it is written.
struct DetailEntry {
  ListRow::Kind kind = ListRow::Line;
  bool firstGroupHeading = false;  // steps without the page-end test
  quotefile::Heading heading;
  const DetailLine* line = nullptr;
  int item = 0;
  quotefile::PathSums sums;
};

// Headings at every change of path, each group's lines numbered from 1 and closed by its subtotal with
// the sums of every line of its path.
std::vector<DetailEntry> hierarchicalList(const std::vector<DetailLine>& lines, db::Database& sta,
                                          int firstItem) {
  std::vector<DetailEntry> list;
  quotefile::HeadingNumbers headings;
  quotefile::PathSums sums;
  const quotefile::PathSumsTable pathSums(sta);
  int item = firstItem;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const DetailLine& line = lines[i];
    const bool first = i == 0;
    if (first || line.tre != lines[i - 1].tre) {
      if (!first) list.push_back({ListRow::Subtotal, false, {}, nullptr, 0, sums});
      sums = pathSums.sums(line.tre);
      for (const quotefile::Heading& h : headings.next(line.tre))
        list.push_back({ListRow::Heading, first, h, nullptr, 0, {}});
      if (!first) item = 1;
    } else {
      ++item;
    }
    list.push_back({ListRow::Line, false, {}, &line, item, {}});
  }
  if (!lines.empty()) list.push_back({ListRow::Subtotal, false, {}, nullptr, 0, sums});
  return list;
}

std::vector<DetailEntry> flatList(const std::vector<DetailLine>& lines, int firstItem) {
  std::vector<DetailEntry> list;
  int item = firstItem;
  for (const DetailLine& line : lines) list.push_back({ListRow::Line, false, {}, &line, item++, {}});
  return list;
}

void step(DetailRowCounter& rows, const DetailEntry& entry, bool flat) {
  if (flat)
    rows.plainStep(false);
  else if (entry.firstGroupHeading)
    rows.plainStep(true);
  else
    rows.pageStep();
}

// The sheet row of every entry of the list, on the detail sheet's page blocks or running on.
std::vector<int> placeList(DetailRowCounter& rows, const std::vector<DetailEntry>& list, bool flat) {
  std::vector<ListRow::Kind> kinds;
  kinds.reserve(list.size());
  for (const DetailEntry& entry : list) kinds.push_back(entry.kind);
  return placeListRows(rows, kinds, [&](DetailRowCounter& c, std::size_t i) { step(c, list[i], flat); });
}

void writeLine(Worksheet& sheet, int row, int c, const DetailEntry& entry, const quotefile::PrintShows& shows,
               bool costLayout, bool flat) {
  const DetailLine& line = *entry.line;
  writeItemCells(sheet, row, c, entry.item, line.name, line.Uni, line.Qua, line.Unp, line.Top, shows.prices);
  if (flat) return;
  if (shows.costs) {
    sheet.cell(row, c + DetailCol::UnitCost).setValue(line.Unc);
    sheet.cell(row, c + DetailCol::CostAmount).setValue(line.Toc);
    if (shows.profit) sheet.cell(row, c + DetailCol::Ratio).setValue(line.Rat);
  }
  sheet.cell(row, c + (costLayout ? DetailCol::CostLayoutNote : DetailCol::Note)).setValue(line.Rem);
}

void writeSubtotal(Worksheet& sheet, int row, int c, const DetailEntry& entry,
                   const quotefile::PrintShows& shows) {
  writeSubtotalRow(sheet, row, c, entry.sums.SumTop, shows.prices);
  // A group's cost sum and profit follow the price right, not the blank-price flag.
  if (shows.costs && shows.totals) {
    sheet.cell(row, c + DetailCol::CostAmount).setValue(entry.sums.SumToc);
    // The profit is an amount standing in the ratio column.
    auto profit = sheet.cell(row, c + DetailCol::Ratio);
    profit.setValue(entry.sums.Profit);
    profit.setNumberFormat(QStringLiteral("#,##0"));
  }
}

// The rows from the one after the list to the words when they follow the totals: fees, 合計, 稅金, 折扣
// with a discount, 總價, the notes and the words.
int singleSheetClosingRows(const quotation::PageEnd& pe) { return 12 + (discountAmount(pe) != 0 ? 1 : 0); }

// The fees, totals, words and notes below the list of a single sheet; e is the row after the list.
// Returns the last row written.
int writeSingleSheetTotals(Worksheet& sheet, const PrintRun& run, int e) {
  const PrintInput& in = run.input;
  const quotation::PageEnd& pe = in.document.pageEnd();
  const double discount = discountAmount(pe);
  const int d = discount != 0 ? 1 : 0;
  const shell::SheetRanges& detail = in.ranges.detail;
  const int c = columnNumber(detail.output.left);
  const bool hidden = !run.shows.totals;
  // Fee amounts and rates per 坪 are prices; the amounts stand under 金額 with the totals below them.
  if (!hidden) {
    if (pe.designCounted != 0) writeFeeLine(sheet, e + 1, c, pe.designFee, DetailCol::Amount);
    if (pe.supervisionCounted != 0) writeFeeLine(sheet, e + 2, c, pe.supervisionFee, DetailCol::Amount);
  }
  int last = e + 3;
  sheet.cell(e + 3, c + DetailCol::Name).setValue(QStringLiteral("    合  計"));
  if (!hidden) sheet.cell(e + 3, c + DetailCol::Amount).setValue(text::readNumber(pe.totalBeforeTax));
  const bool tax = pe.taxCounted != 0;
  if (tax) {
    last = e + 4;
    sheet.cell(e + 4, c + DetailCol::Name).setValue(QStringLiteral("    稅  金"));
    bool ok = false;
    const double amount = pe.tax.trimmed().toDouble(&ok);
    if (!hidden && ok) sheet.cell(e + 4, c + DetailCol::Amount).setValue(text::roundHalfEven(amount));
  }
  if (d != 0) {
    last = e + 5;
    sheet.cell(e + 5, c + DetailCol::Name).setValue(QStringLiteral("    折  扣"));
    if (!hidden) sheet.cell(e + 5, c + DetailCol::Amount).setValue(discount);
  }
  if (!hidden) {
    last = e + 5 + d;
    sheet.cell(e + 5 + d, c + DetailCol::Name).setValue(QStringLiteral("    總  價"));
    sheet.cell(e + 5 + d, c + DetailCol::Amount).setValue(text::readNumber(pe.quotedTotal));
  }

  // Notes and words keep their rows while the totals end above the notes; a longer list pushes them
  // below its totals rather than over them.
  const int bottom = rowNumber(detail.output.bottom);
  const bool below = last >= bottom - quotefile::NoteCount;
  const int noteRow = below ? e + 6 + d : bottom - quotefile::NoteCount;
  const int wordsRow = below ? e + 11 + d : rowNumber(in.ranges.cover.output.bottom);

  const bool blank = !run.shows.prices;
  const int figureColumn = columnNumber(in.ranges.cover.output.left) + CoverCol::Figure;
  auto words = sheet.cell(wordsRow, 1);
  auto figure = sheet.cell(wordsRow, figureColumn);
  if (blank) {
    words.setValue(QStringLiteral("總價合計:新台幣"));
    figure.setValue(QStringLiteral("NT:$"));
  } else {
    const double total = text::roundHalfEven(text::readNumber(pe.quotedTotal));
    words.setValue(totalInWords(total, pe));
    figure.setValue(QStringLiteral("NT:$") + shell::GroupThousands(static_cast<long long>(total)) +
                    QLatin1Char('-'));
  }
  words.setHorizontalAlignment(HAlign::Left);
  figure.setHorizontalAlignment(HAlign::Right);
  const int lastColumn = columnNumber(detail.output.right);
  mergeAcross(sheet, wordsRow, 1, figureColumn - 1);
  mergeAcross(sheet, wordsRow, figureColumn, lastColumn);

  for (int i = 0; i < quotefile::NoteCount; ++i) {
    auto note = sheet.cell(noteRow + i, c);
    note.setHorizontalAlignment(HAlign::Left);
    note.setValue(pe.notes[i]);
    if (!pe.notes[i].isEmpty()) mergeAcross(sheet, noteRow + i, c, lastColumn);
  }
  return std::max(wordsRow, noteRow + quotefile::NoteCount - 1);
}

}  // namespace

void writeDetailSheet(PrintRun& run) {
  const PrintInput& in = run.input;
  const quotation::PrintOptions& o = in.options;
  const shell::SheetRanges& ranges = in.ranges.detail;
  Worksheet& sheet = run.book->worksheet(o.NoCover ? 1 : 2);
  const bool flat = o.NoCover && o.FlatList;

  const std::vector<DetailLine> lines = quotefile::readPrintedLines(run.sta);
  const std::vector<DetailEntry> list =
      flat ? flatList(lines, run.ItemNumber) : hierarchicalList(lines, run.sta, run.ItemNumber);

  DetailRowCounter rows(ranges, o.NoCover);
  const std::vector<int> at = placeList(rows, list, flat);
  setUpDetailPages(sheet, ranges, o.NoCover ? 1 : blocksReached(at, ranges));

  const int c = columnNumber(ranges.output.left);
  const double pageHeight = runningPageHeight(sheet, ranges);
  if (o.NoCover) {
    // The single sheet runs on below the rows its template formats: every row it writes there looks
    // like a line row.
    const int top = rowNumber(ranges.output.top);
    const int bottom = rowNumber(ranges.output.bottom);
    const int last = top + static_cast<int>(list.size()) + singleSheetClosingRows(in.document.pageEnd()) - 1;
    if (last > bottom)
      sheet.copyRowFormats(std::min(top + 1, bottom), bottom + 1, last, c, columnNumber(ranges.output.right));
  }
  const int total = static_cast<int>(lines.size());
  const LongText longText = o.NoCover ? LongText::Wrap : LongText::Cut;
  int done = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const DetailEntry& entry = list[i];
    const int row = at[i];
    switch (entry.kind) {
      case ListRow::Heading:
        writeHeading(sheet, row, c, entry.heading);
        fitLongText(sheet, row, c + DetailCol::Name, longText);
        break;
      case ListRow::Line:
        writeLine(sheet, row, c, entry, run.shows, o.CostLayout, flat);
        fitLongText(sheet, row, c + DetailCol::Name, longText);
        if (run.progress) run.progress(++done, total);
        break;
      case ListRow::Subtotal:
        writeSubtotal(sheet, row, c, entry, run.shows);
        break;
    }
  }

  if (o.NoCover) {
    const int e = rows.row();
    const int last = writeSingleSheetTotals(sheet, run, e);
    std::vector<ListRow::Kind> kinds;
    kinds.reserve(list.size());
    for (const DetailEntry& entry : list) kinds.push_back(entry.kind);
    breakRunningPages(sheet, rowNumber(ranges.output.top), kinds, last, pageHeight);
  }
}

void writeQuotationPrint(PrintRun& run) {
  writeQuotationCover(run);
  writeDetailSheet(run);
}

}  // namespace tavo::excelprint

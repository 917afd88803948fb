#include "excelprint/detail.h"

#include <algorithm>
#include <vector>

#include "excelprint/cover.h"
#include "excelprint/detailrows.h"
#include "excelprint/printrun.h"
#include "excelprint/sheetframe.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/text/numerals.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/statistics.h"

namespace tavo::excelprint {

using tavo::workbook::HAlign;
using tavo::workbook::Worksheet;

namespace {

// The detail list: numbered headings at every change of path, each group's lines numbered from 1 (the
// first group's from `firstItem`) and closed by its subtotal with the sums of every line of its path. The
// first group's headings step without the page-end test. The flat list numbers the lines alone and runs
// on without counting them.
std::vector<ListRow> detailList(const std::vector<PrintedLine>& lines, db::Database& sta, int firstItem,
                                bool flat) {
  if (flat) {
    std::vector<ListRow> list;
    list.reserve(lines.size());
    int item = firstItem;
    for (const PrintedLine& line : lines) list.push_back({ListRow::Line, ListRow::Plain, {}, &line, item++});
    return list;
  }
  const quotereports::PathSumsTable pathSums(sta);
  std::vector<ListRow> list = pathListRows(lines, &pathSums, firstItem);
  for (ListRow& row : list) {
    if (row.kind != ListRow::Heading) break;
    row.step = ListRow::PlainCounted;
  }
  return list;
}

// The rows from the one after the list to the words when they follow the totals: fees, 合計, 稅金, 折扣
// with a discount, 總價, the notes and the words; without the price right the notes alone, one row
// below the list.
int singleSheetClosingRows(const quotemodel::PageEnd& pe, const quotereports::PrintShows& shows) {
  if (!shows.closingCaptions()) return 1 + quotefile::NoteCount;
  return 12 + (discountAmount(pe) != 0 ? 1 : 0);
}

// The fees, totals, words and notes below the list of a single sheet; e is the row after the list.
// Without the price right every closing row and the words are left out, figures and captions alike: a
// caption without its figure reads as a broken print. Returns the last row written.
int writeSingleSheetTotals(Worksheet& sheet, const PrintRun& run, int e) {
  const PrintInput& in = run.input;
  const quotemodel::PageEnd& pe = in.document.pageEnd();
  const double discount = discountAmount(pe);
  const int d = discount != 0 ? 1 : 0;
  const shell::SheetRanges& detail = in.ranges.detail;
  const int c = columnNumber(detail.output.left);
  const bool hidden = !run.shows.totals;
  const bool captions = run.shows.closingCaptions();
  // Fee amounts and rates per 坪 are prices; the amounts stand under 金額 with the totals below them.
  if (!hidden) {
    if (pe.designCounted != 0) writeFeeLine(sheet, e + 1, c, pe.designFee, DetailCol::Amount);
    if (pe.supervisionCounted != 0) writeFeeLine(sheet, e + 2, c, pe.supervisionFee, DetailCol::Amount);
  }
  // The last row the closing block takes: the empty row below the list where it has none.
  int last = e;
  if (captions) {
    last = e + 3;
    sheet.cell(e + 3, c + DetailCol::Name).setValue(QStringLiteral("    合  計"));
    if (!hidden)
      sheet.cell(e + 3, c + DetailCol::Amount).setValue(quotemodel::wholeAmount(pe.totalBeforeTax));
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
  }
  if (!hidden) {
    last = e + 5 + d;
    sheet.cell(e + 5 + d, c + DetailCol::Name).setValue(QStringLiteral("    總  價"));
    sheet.cell(e + 5 + d, c + DetailCol::Amount).setValue(quotemodel::wholeAmount(pe.quotedTotal));
  }

  // Notes and words keep their rows while the totals end above the notes; a longer list pushes them
  // below its totals rather than over them.
  const int bottom = rowNumber(detail.output.bottom);
  const bool below = last >= bottom - quotefile::NoteCount;
  const int noteRow = below ? (captions ? e + 6 + d : last + 1) : bottom - quotefile::NoteCount;
  const int wordsRow = below ? noteRow + quotefile::NoteCount : rowNumber(in.ranges.cover.output.bottom);

  const bool blank = !run.shows.prices;
  const int figureColumn = columnNumber(in.ranges.cover.output.left) + CoverCol::Figure;
  const int lastColumn = columnNumber(detail.output.right);
  if (captions) {
    auto words = sheet.cell(wordsRow, 1);
    auto figure = sheet.cell(wordsRow, figureColumn);
    if (blank) {
      words.setValue(QStringLiteral("總價合計:新台幣"));
      figure.setValue(QStringLiteral("NT:$"));
    } else {
      const double total = quotemodel::wholeAmount(pe.quotedTotal);
      words.setValue(totalInWords(total, pe));
      figure.setValue(QStringLiteral("NT:$") + text::GroupThousands(static_cast<long long>(total)) +
                      QLatin1Char('-'));
    }
    words.setHorizontalAlignment(HAlign::Left);
    figure.setHorizontalAlignment(HAlign::Right);
    mergeAcross(sheet, wordsRow, 1, figureColumn - 1);
    mergeAcross(sheet, wordsRow, figureColumn, lastColumn);
  }

  for (int i = 0; i < quotefile::NoteCount; ++i) {
    auto note = sheet.cell(noteRow + i, c);
    note.setHorizontalAlignment(HAlign::Left);
    note.setValue(pe.notes[i]);
    if (!pe.notes[i].isEmpty()) mergeAcross(sheet, noteRow + i, c, lastColumn);
  }
  return std::max(captions ? wordsRow : 0, noteRow + quotefile::NoteCount - 1);
}

}  // namespace

void writeDetailSheet(PrintRun& run) {
  const PrintInput& in = run.input;
  const quotemodel::PrintOptions& o = in.options;
  const shell::SheetRanges& ranges = in.ranges.detail;
  Worksheet& sheet = run.book->worksheet(o.NoCover ? 1 : 2);
  const bool flat = o.NoCover && o.FlatList;

  const std::vector<PrintedLine> lines = quotereports::readPrintedLines(run.sta);
  std::vector<ListRow> list = detailList(lines, run.sta, run.ItemNumber, flat);
  leaveOutBareSubtotals(list, run.shows, !flat);
  setUpDetailPages(sheet, ranges, o.NoCover ? 1 : pagesReached(list, ranges));

  const int c = columnNumber(ranges.output.left);
  const double pageHeight = runningPageHeight(sheet, ranges);
  if (o.NoCover) {
    // The single sheet runs on below the rows its template formats: every row it writes there looks
    // like a line row.
    const int top = rowNumber(ranges.output.top);
    const int bottom = rowNumber(ranges.output.bottom);
    const int last =
        top + static_cast<int>(list.size()) + singleSheetClosingRows(in.document.pageEnd(), run.shows) - 1;
    if (last > bottom)
      sheet.copyRowFormats(std::min(top + 1, bottom), bottom + 1, last, c, columnNumber(ranges.output.right));
  }
  // The flat list has neither cost columns nor notes.
  DetailRowCounter rows(ranges, o.NoCover);
  if (flat)
    writeListRows(sheet, c, rows, list, {.prices = run.shows.prices}, std::nullopt, run.progress);
  else
    writeListRows(sheet, c, rows, list, run.shows, o.CostLayout ? DetailCol::CostLayoutNote : DetailCol::Note,
                  run.progress);

  if (o.NoCover) {
    const int e = rows.row();
    const int last = writeSingleSheetTotals(sheet, run, e);
    breakRunningPages(sheet, rowNumber(ranges.output.top), list, last, pageHeight);
  }
}

void writeQuotationPrint(PrintRun& run) {
  writeQuotationCover(run);
  writeDetailSheet(run);
}

}  // namespace tavo::excelprint

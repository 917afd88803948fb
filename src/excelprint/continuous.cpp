#include "excelprint/continuous.h"

#include <memory>
#include <vector>

#include "excelprint/detailrows.h"
#include "excelprint/printrun.h"
#include "excelprint/sheetframe.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/headings.h"
#include "quotereports/statistics.h"

namespace tavo::excelprint {

using tavo::workbook::HAlign;
using tavo::workbook::Worksheet;

namespace {

// The template's rows are inserted here whatever the output range says; the new rows take the format
// of row 9 above them, which the range check holds inside the line rows.
constexpr int kInsertRow = 10;
// A page break left of a column past Z has no address in the template's columns.
constexpr int kLastBreakColumn = 26;

// Without the price right the closing block is the notes alone, below the empty row.
int continuousClosingRows(const quotemodel::PageEnd& pe, const quotereports::PrintShows& shows) {
  if (!shows.closingCaptions()) return 1 + quotefile::NoteCount;
  return ContinuousClosingRows + (discountAmount(pe) != 0 ? 1 : 0);
}

// The list's headings, lines and the 小計 rows that have a figure to show, built once: counted by the
// preparation and written as they are. The sheet has no cost columns.
const std::vector<ListRow>& continuousList(PrintRun& run) {
  if (!run.continuousRows) {
    if (!run.printedLines)
      run.printedLines =
          std::make_shared<const std::vector<PrintedLine>>(quotereports::readPrintedLines(run.sta));
    const quotereports::PathSumsTable pathSums(run.sta);
    auto list = std::make_shared<std::vector<ListRow>>(pathListRows(*run.printedLines, &pathSums));
    leaveOutBareSubtotals(*list, run.shows, false);
    run.continuousRows = std::move(list);
  }
  return *run.continuousRows;
}

// The page-end notes, one a row from `first`, each across the list's columns.
void writeContinuousNotes(Worksheet& sheet, const quotemodel::PageEnd& pe, int c, int lastColumn, int first) {
  for (int i = 0; i < quotefile::NoteCount; ++i) {
    const int row = first + i;
    auto note = sheet.cell(row, c);
    note.setHorizontalAlignment(HAlign::Left);
    note.setValue(pe.notes[static_cast<std::size_t>(i)]);
    if (!pe.notes[static_cast<std::size_t>(i)].isEmpty()) mergeAcross(sheet, row, c, lastColumn);
  }
}

}  // namespace

void EstimateContinuousLines(PrintRun& run) {
  run.continuousRows.reset();
  run.printedLines.reset();
  // The walk itself is counted: a count by tree nodes overcounts wherever nodes merge into one heading,
  // which leaves bordered rows that nothing fills below the closing block.
  run.LineEstimate = static_cast<int>(continuousList(run).size()) +
                     continuousClosingRows(run.input.document.pageEnd(), run.shows);
}

void writeContinuousSheet(PrintRun& run) {
  const PrintInput& in = run.input;
  const shell::SheetRanges& ranges = in.ranges.detail;
  Worksheet& sheet = run.book->worksheet(1);

  const int breakColumn = columnNumber(ranges.footer.right) + 4;
  if (breakColumn <= kLastBreakColumn)
    sheet.vPageBreaks().add(sheet.cell(rowNumber(ranges.footer.bottom), breakColumn));

  const double pageHeight = runningPageHeight(sheet, ranges);
  const int rowsPerPage = rowNumber(ranges.output.bottom) - rowNumber(ranges.output.top) + 1;
  if (run.LineEstimate > rowsPerPage) sheet.insertRows(kInsertRow, run.LineEstimate - rowsPerPage);

  DetailRowCounter rows(ranges, true);
  const std::vector<ListRow>& list = continuousList(run);
  // No cost columns on this sheet.
  writeListRows(sheet, columnNumber(ranges.output.left), rows, list, {.prices = run.shows.prices},
                DetailCol::Note, run.progress);

  const int r = rows.row();
  WriteContinuousClosingBlock(sheet, run, r);

  breakRunningPages(sheet, rowNumber(ranges.output.top), list,
                    r + continuousClosingRows(in.document.pageEnd(), run.shows) - 1, pageHeight);
}

void WriteContinuousClosingBlock(Worksheet& sheet, const PrintRun& run, int r) {
  const PrintInput& in = run.input;
  const quotemodel::PageEnd& pe = in.document.pageEnd();
  const int c = columnNumber(in.ranges.detail.output.left);
  const int lastColumn = columnNumber(in.ranges.detail.output.right);
  const bool hidden = !run.shows.totals;
  const bool captions = run.shows.closingCaptions();
  const double discount = discountAmount(pe);
  const int d = discount != 0 ? 1 : 0;
  // Amounts stand under 金額, where the lines' amounts and the subtotals are.
  constexpr int kAmount = DetailCol::Amount;
  constexpr int kName = DetailCol::Name;

  // Fee amounts and rates per 坪 are prices.
  if (!hidden) {
    if (pe.designCounted != 0) writeFeeLine(sheet, r + 1, c, pe.designFee, kAmount);
    if (pe.supervisionCounted != 0) writeFeeLine(sheet, r + 2, c, pe.supervisionFee, kAmount);
  }
  // Without the price right the closing rows are left out, captions and all, and the notes follow the
  // list: a caption without its figure reads as a broken print.
  if (!captions) {
    writeContinuousNotes(sheet, pe, c, lastColumn, r + 1);
    return;
  }
  sheet.cell(r + 4, c + kName).setValue(QStringLiteral("    合  計"));
  // Every figure whole, as the page end counts it, so the block adds up as printed.
  if (!hidden) sheet.cell(r + 4, c + kAmount).setValue(quotemodel::wholeAmount(pe.totalBeforeTax));
  if (pe.taxCounted != 0) {
    sheet.cell(r + 5, c + kName).setValue(QStringLiteral("    稅  金"));
    if (!hidden) sheet.cell(r + 5, c + kAmount).setValue(quotemodel::wholeAmount(pe.tax));
  }
  if (d != 0) {
    sheet.cell(r + 6, c + kName).setValue(QStringLiteral("    折  扣"));
    if (!hidden) sheet.cell(r + 6, c + kAmount).setValue(discount);
  }
  if (!hidden) {
    const double quoted = quotemodel::wholeAmount(pe.quotedTotal);
    sheet.cell(r + 6 + d, c + kName).setValue(QStringLiteral("    總  價"));
    sheet.cell(r + 6 + d, c + kAmount).setValue(quoted);
    sheet.cell(r + 7 + d, c + DetailCol::Unit)
        .setValue(QStringLiteral("  總價合計:  新台幣 ") + quotereports::AmountInWords(quoted) +
                  (taxCountedForWords(pe) ? QStringLiteral(" 元整(含稅)") : QStringLiteral(" 元整(未稅)")));
    mergeAcross(sheet, r + 7 + d, c + DetailCol::Unit, lastColumn);
  }
  writeContinuousNotes(sheet, pe, c, lastColumn, r + 8 + d);
}

}  // namespace tavo::excelprint

#include "excelprint/continuous.h"

#include <QStringList>
#include <memory>
#include <vector>

#include "excelprint/cover.h"
#include "excelprint/detail.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/workbook/workbook.h"
#include "quotation/model/quotationdocument.h"
#include "quotefile/headings.h"
#include "quotefile/statistics.h"

namespace tavo::excelprint {

using tavo::workbook::HAlign;
using tavo::workbook::Worksheet;

namespace {

// The template's rows are inserted here whatever the output range says; the new rows take the format
// of row 9 above them, which the range check holds inside the line rows.
constexpr int kInsertRow = 10;
// A page break left of a column past Z has no address in the template's columns.
constexpr int kLastBreakColumn = 26;

// One row of the continuous walk, in the order it is written.
struct ContinuousRow {
  enum Kind { Heading, Item, Subtotal } kind = Item;
  quotefile::Heading heading;  // Heading
  int line = -1;               // Item: the index of its line
  int item = 0;                // Item: its number within the path
  QString path;                // Subtotal: the path it sums
};

const std::vector<PrintedLine>& linesOf(PrintRun& run) {
  if (!run.printedLines)
    run.printedLines = std::make_shared<const std::vector<PrintedLine>>(readPrintedLines(run.sta));
  return *run.printedLines;
}

QStringList pathsOf(const std::vector<PrintedLine>& lines) {
  QStringList paths;
  paths.reserve(static_cast<qsizetype>(lines.size()));
  for (const PrintedLine& line : lines) paths << line.tre;
  return paths;
}

// The rows the walk writes for lines whose paths are `paths` (in print order): at every change of path
// the previous path's subtotal, the headings of the levels that changed, then the lines numbered from 1;
// the last path's subtotal at the end. No row for no line.
std::vector<ContinuousRow> continuousRows(const QStringList& paths) {
  std::vector<ContinuousRow> rows;
  quotefile::HeadingNumbers headings;
  int item = 0;
  for (int i = 0; i < paths.size(); ++i) {
    const QString& path = paths[i];
    if (i == 0 || path != paths[i - 1]) {
      if (i > 0) rows.push_back({ContinuousRow::Subtotal, {}, -1, 0, paths[i - 1]});
      for (const quotefile::Heading& h : headings.next(path))
        rows.push_back({ContinuousRow::Heading, h, -1, 0, {}});
      item = 0;
    }
    rows.push_back({ContinuousRow::Item, {}, i, ++item, {}});
  }
  if (!paths.isEmpty()) rows.push_back({ContinuousRow::Subtotal, {}, -1, 0, paths.last()});
  return rows;
}

int continuousClosingRows(const quotation::PageEnd& pe) {
  return ContinuousClosingRows + (discountAmount(pe) != 0 ? 1 : 0);
}

}  // namespace

void EstimateContinuousLines(PrintRun& run) {
  run.printedLines.reset();
  // The walk itself is counted: a count by tree nodes overcounts wherever nodes merge into one heading,
  // which leaves bordered rows that nothing fills below the closing block.
  run.LineEstimate = static_cast<int>(continuousRows(pathsOf(linesOf(run))).size()) +
                     continuousClosingRows(run.input.document.pageEnd());
}

void writeContinuousSheet(PrintRun& run) {
  const PrintInput& in = run.input;
  const shell::SheetRanges& ranges = in.ranges.detail;
  Worksheet& sheet = run.book->worksheet(1);

  const int breakColumn = columnNumber(ranges.footer.right) + 4;
  if (breakColumn <= kLastBreakColumn)
    sheet.vPageBreaks().add(sheet.cell(rowNumber(ranges.footer.bottom), breakColumn));

  const int rowsPerPage = rowNumber(ranges.output.bottom) - rowNumber(ranges.output.top) + 1;
  if (run.LineEstimate > rowsPerPage) sheet.insertRows(kInsertRow, run.LineEstimate - rowsPerPage);

  const std::vector<PrintedLine>& lines = linesOf(run);
  const QStringList paths = pathsOf(lines);

  // The rights decide over the flag: amounts are prices.
  const bool blank = in.options.BlankPrices || in.pricesHidden;
  const int c = columnNumber(ranges.output.left);
  const int total = static_cast<int>(lines.size());
  int done = 0;
  const quotefile::PathSumsTable pathSums(run.sta);
  DetailRowCounter rows(ranges, true);
  for (const ContinuousRow& entry : continuousRows(paths)) {
    const int row = rows.row();
    switch (entry.kind) {
      case ContinuousRow::Heading:
        writeHeading(sheet, row, c, entry.heading);
        break;
      case ContinuousRow::Item: {
        const PrintedLine& line = lines[static_cast<std::size_t>(entry.line)];
        writeItemRow(sheet, row, c, entry.item, line.name, line.Uni, line.Qua, line.Unp, line.Top, line.Rem,
                     blank);
        if (run.progress) run.progress(++done, total);
        break;
      }
      case ContinuousRow::Subtotal:
        sheet.cell(row, c + 1).setValue(QStringLiteral("小計"));
        if (!blank) sheet.cell(row, c + 5).setValue(pathSums.sums(entry.path).SumTop);
        break;
    }
    rows.pageStep();
  }

  WriteContinuousClosingBlock(sheet, run, rows.row());
}

void WriteContinuousClosingBlock(Worksheet& sheet, const PrintRun& run, int r) {
  const PrintInput& in = run.input;
  const quotation::PageEnd& pe = in.document.pageEnd();
  const int c = columnNumber(in.ranges.detail.output.left);
  const int lastColumn = columnNumber(in.ranges.detail.output.right);
  const bool hidden = in.pricesHidden;
  const double discount = discountAmount(pe);
  const int d = discount != 0 ? 1 : 0;
  // Amounts stand under 金額, where the lines' amounts and the subtotals are.
  constexpr int kAmount = 5;

  // Fee amounts and rates per 坪 are prices.
  if (!hidden) {
    if (pe.designCounted != 0) writeFeeLine(sheet, r + 1, c, pe.designFee, CoverStyle{}, kAmount);
    if (pe.supervisionCounted != 0) writeFeeLine(sheet, r + 2, c, pe.supervisionFee, CoverStyle{}, kAmount);
  }
  sheet.cell(r + 4, c + 1).setValue(QStringLiteral("    合  計"));
  if (!hidden) sheet.cell(r + 4, c + kAmount).setValue(text::readNumber(pe.totalBeforeTax));
  if (pe.taxCounted != 0) {
    sheet.cell(r + 5, c + 1).setValue(QStringLiteral("    稅  金"));
    if (!hidden) sheet.cell(r + 5, c + kAmount).setValue(text::roundHalfEven(text::readNumber(pe.tax)));
  }
  if (d != 0) {
    sheet.cell(r + 6, c + 1).setValue(QStringLiteral("    折  扣"));
    if (!hidden) sheet.cell(r + 6, c + kAmount).setValue(discount);
  }
  if (!hidden) {
    const double quoted = text::readNumber(pe.quotedTotal);
    sheet.cell(r + 6 + d, c + 1).setValue(QStringLiteral("    總  價"));
    sheet.cell(r + 6 + d, c + kAmount).setValue(quoted);
    sheet.cell(r + 7 + d, c + 2)
        .setValue(QStringLiteral("  總價合計:  新台幣 ") + quotefile::AmountInWords(quoted) +
                  (taxCountedForWords(pe) ? QStringLiteral(" 元整(含稅)") : QStringLiteral(" 元整(未稅)")));
    mergeAcross(sheet, r + 7 + d, c + 2, lastColumn);
  }
  for (int i = 0; i < quotefile::NoteCount; ++i) {
    const int row = r + 8 + d + i;
    auto note = sheet.cell(row, c);
    note.setHorizontalAlignment(HAlign::Left);
    note.setValue(pe.notes[static_cast<std::size_t>(i)]);
    if (!pe.notes[static_cast<std::size_t>(i)].isEmpty()) mergeAcross(sheet, row, c, lastColumn);
  }
}

}  // namespace tavo::excelprint

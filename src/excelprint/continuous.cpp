#include "excelprint/continuous.h"

#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "excelprint/cover.h"
#include "excelprint/detail.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/workbook/workbook.h"
#include "quotation/quotationdocument.h"
#include "quotefile/headings.h"
#include "quotefile/statistics.h"

namespace tavo::excelprint {

using quotation::PrintOptions;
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

}  // namespace

void EstimateContinuousLines(PrintRun& run) {
  const quotation::QuoteTree& tree = run.input.document.model().tree();
  const int nodes = tree.nodeCount();
  const int rootChildren = static_cast<int>(tree.children(quotation::QuoteTree::RootKey).size());
  const int paths = quotefile::countStatisticsPaths(run.sta);  // LC
  run.printedLines.reset();
  const QStringList linePaths = pathsOf(linesOf(run));
  const int lines = static_cast<int>(linePaths.size());
  // GroupMode 2 has taken the areas out of the paths: they get no heading.
  const int areas = run.input.options.GroupMode == PrintOptions::Group::ByWorkType ? rootChildren : 0;
  const int estimate = lines + nodes - areas + paths - 1 + ContinuousClosingRows;
  // Lines right under an area keep that area as a heading, which the count leaves out: the walk is counted.
  const int walked = static_cast<int>(continuousRows(linePaths).size()) + ContinuousClosingRows;
  run.LineEstimate = std::max(estimate, walked);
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
  const bool hidden = in.pricesHidden;

  // Fee amounts and rates per 坪 are prices.
  if (!hidden) {
    if (pe.designCounted != 0) writeFeeLine(sheet, r + 1, c, pe.designFee, CoverStyle{});
    if (pe.supervisionCounted != 0) writeFeeLine(sheet, r + 2, c, pe.supervisionFee, CoverStyle{});
  }
  sheet.cell(r + 4, c + 1).setValue(QStringLiteral("    合  計"));
  if (!hidden) sheet.cell(r + 4, c + 4).setValue(text::readNumber(pe.totalBeforeTax));
  if (pe.taxCounted != 0) {
    sheet.cell(r + 5, c + 1).setValue(QStringLiteral("    稅  金"));
    if (!hidden) sheet.cell(r + 5, c + 4).setValue(text::roundHalfEven(text::readNumber(pe.tax)));
  }
  if (!hidden) {
    const double quoted = text::readNumber(pe.quotedTotal);
    sheet.cell(r + 6, c + 1).setValue(QStringLiteral("    總  價"));
    sheet.cell(r + 6, c + 4).setValue(quoted);
    sheet.cell(r + 7, c + 2)
        .setValue(QStringLiteral("  總價合計:  新台幣 ") + quotefile::AmountInWords(quoted) +
                  (pe.taxCounted == 1 ? QStringLiteral(" 元整(含稅)") : QStringLiteral(" 元整(未稅)")));
  }
  for (int i = 0; i < quotefile::NoteCount; ++i) {
    auto note = sheet.cell(r + 8 + i, c);
    note.setHorizontalAlignment(HAlign::Left);
    note.setValue(pe.notes[static_cast<std::size_t>(i)]);
  }
}

}  // namespace tavo::excelprint

/*
 * Builds the page frame and closing parts that the print layouts share on a worksheet. Print-range
 * row text and column letters become numbers, page blocks are copied down with breaks and row
 * heights, and page setup is taken from the header range. It also writes fee lines, the total in
 * words and merged text cells. setUpDetailPages builds on rowNumber, columnNumber and
 * CopyPageBlock, and totalInWords uses taxCountedForWords. Each function acts only on the
 * Worksheet it is given and keeps no state between calls.
 */
#include "excelprint/sheetframe.h"

#include "platform/text/numbers.h"
#include "platform/workbook/workbook.h"
#include "quotereports/headings.h"

namespace tavo::excelprint {

using tavo::workbook::HAlign;
using tavo::workbook::Worksheet;

// Text that does not read as an integer gives 0, as QString::toInt does.
int rowNumber(const QString& text) { return text.trimmed().toInt(); }
int columnNumber(const QString& letter) {
  const QString t = letter.trimmed();
  // Only the first character counts: "A" (65) gives 1 and "K" gives 11. An empty letter falls back
  // to column 1.
  return t.isEmpty() ? 1 : t.at(0).unicode() - 64;
}

void CopyPageBlock(Worksheet& sheet, const QString& left, const QString& right, int top, int bottom,
                   int destinationRow) {
  const QString l = left.trimmed();
  // With left "B", top 5, right "K" and bottom 40, this copies "B5:K40" so that its top-left lands
  // at "B<destinationRow>".
  sheet.range(QStringLiteral("%1%2:%3%4").arg(l).arg(top).arg(right.trimmed()).arg(bottom))
      .copyTo(sheet.range(QStringLiteral("%1%2").arg(l).arg(destinationRow)));
  sheet.hPageBreaks().add(destinationRow);
  // Row heights are set row by row at the same offset: with top 5 and destination 41, row 7's
  // height goes to row 43.
  for (int r = top; r <= bottom; ++r) sheet.setRowHeight(destinationRow + r - top, sheet.rowHeight(r));
}

void setPageSetupFromHeader(Worksheet& sheet, const shell::CellRange& header) {
  auto setup = sheet.pageSetup();
  setup.setZoom(100);
  // A header with top "1" and bottom "4" gives "$1:$4", so those rows repeat on every printed
  // page.
  setup.setPrintTitleRows(QStringLiteral("$%1:$%2").arg(header.top.trimmed(), header.bottom.trimmed()));
  const QString columns = QStringLiteral("$%1:$%2").arg(header.left.trimmed(), header.right.trimmed());
  setup.setPrintTitleColumns(columns);
  // The print area is the same whole-column span as the title columns.
  setup.setPrintArea(columns);
}

void setUpDetailPages(Worksheet& sheet, const shell::SheetRanges& ranges, int pageCount) {
  // An output range ending at "K" (11) puts the break before column 12.
  sheet.vPageBreaks().add(columnNumber(ranges.output.right) + 1);
  const int top = rowNumber(ranges.output.top);
  const int bottom = rowNumber(ranges.footer.bottom);
  // With output top 5 and footer bottom 40, a block is 36 rows, so page 2 is copied to row 41 and
  // page 3 to row 77. A pageCount of 1 or less copies nothing.
  const int height = bottom - top + 1;
  for (int page = 1; page < pageCount; ++page)
    CopyPageBlock(sheet, ranges.output.left, ranges.output.right, top, bottom, top + page * height);
}

void writeFeeLine(Worksheet& sheet, int row, int c0, const quotemodel::FeeLine& fee, int amountColumn,
                  bool baseTimesRate) {
  if (fee.byTotal) {
    sheet.cell(row, c0 + DetailCol::Name).setValue(fee.name);
    sheet.cell(row, c0 + DetailCol::Unit).setValue(QStringLiteral("總價"));
    auto rate = sheet.cell(row, c0 + DetailCol::Quantity);
    // In this branch the rate is a fraction, and its number format comes from the same value.
    const double fraction = text::readNumber(fee.rate);
    rate.setValue(fraction);
    rate.setHorizontalAlignment(HAlign::Right);
    rate.setNumberFormat(quotemodel::ratePercentFormat(fraction));
  } else {
    sheet.cell(row, c0 + DetailCol::Name)
        .setValue(fee.name + QLatin1Char('\t') + fee.rate + QStringLiteral("元/坪"));
    sheet.cell(row, c0 + DetailCol::Unit).setValue(QStringLiteral("坪"));
    auto base = sheet.cell(row, c0 + DetailCol::Quantity);
    // With baseTimesRate the cell reads the base, " X ", and the rate rewritten through
    // text::numberText; otherwise it holds the base alone.
    base.setValue(baseTimesRate
                      ? fee.base + QStringLiteral(" X ") + text::numberText(text::readNumber(fee.rate))
                      : fee.base);
    base.setHorizontalAlignment(HAlign::Right);
  }
  // Both branches write the amount through wholeAmount, so the cell matches what the totals count.
  sheet.cell(row, c0 + amountColumn).setValue(quotemodel::wholeAmount(fee.amount));
}

double discountAmount(const quotemodel::PageEnd& pe) { return quotemodel::wholeAmount(pe.discount); }

// Any nonzero taxCounted counts as ticked.
bool taxCountedForWords(const quotemodel::PageEnd& pe) { return pe.taxCounted != 0; }

QString totalInWords(double total, const quotemodel::PageEnd& pe) {
  return QStringLiteral("總價合計:新台幣") + quotereports::AmountInWords(total) +
         (taxCountedForWords(pe) ? QStringLiteral("元整(含稅)") : QStringLiteral("元整(未稅)"));
}

void mergeAcross(Worksheet& sheet, int row, int first, int last) {
  while (last > first && sheet.columnHidden(last)) --last;
  if (last > first) sheet.range(row, first, row, last).merge();
}

}  // namespace tavo::excelprint

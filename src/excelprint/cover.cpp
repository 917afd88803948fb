#include "excelprint/cover.h"

#include <algorithm>

#include "excelprint/detailrows.h"
#include "excelprint/printrun.h"
#include "excelprint/sheetframe.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/text/numerals.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/headings.h"
#include "quotereports/statistics.h"

namespace tavo::excelprint {

using tavo::workbook::HAlign;
using tavo::workbook::Worksheet;

namespace {

// Where the cover's rows lie, worked out once from its ranges.
struct CoverGeometry {
  int c0, top, bottom, footerRows, pageHeight, outputRows;

  explicit CoverGeometry(const shell::SheetRanges& r)
      : c0(columnNumber(r.output.left)),
        top(rowNumber(r.output.top)),
        bottom(rowNumber(r.output.bottom)),
        footerRows(rowNumber(r.footer.bottom) - rowNumber(r.footer.top) + 1),
        pageHeight(rowNumber(r.footer.bottom) - rowNumber(r.output.top) + 1),
        outputRows(std::max(1, rowNumber(r.output.bottom) - rowNumber(r.output.top) + 1)) {}

  // The row of the line with offset k: each page's output rows in turn, its footer rows skipped.
  int lineRow(int k) const { return top + k + (k / outputRows) * footerRows; }
  // The last output row of page n (1-based).
  int lastRow(int pages) const { return bottom + (pages - 1) * pageHeight; }
};

bool counted(int check) { return check != 0; }

// The areas (Aot) or the work types (T) with their sums.
std::vector<CoverGroup> readGroups(db::Database& sta, bool areas) {
  std::vector<CoverGroup> groups;
  for (const quotereports::StatisticsGroup& g : quotereports::readStatisticsGroups(
           sta, areas ? quotereports::GroupQuery::Aot : quotereports::GroupQuery::T))
    groups.push_back({g.name, g.SumTop, g.SumToc, g.Profit});
  return groups;
}

// The areas of AotS: their price sums; the paged covers show no cost.
std::vector<CoverGroup> readAreaTotalGroups(db::Database& sta) {
  std::vector<CoverGroup> groups;
  for (const quotereports::AreaTotal& a : quotereports::readAreaTotals(sta))
    groups.push_back({a.name, a.SumTop, 0, 0});
  return groups;
}

CoverContent contentOf(const PrintRun& run, std::vector<CoverGroup> groups) {
  CoverContent content;
  content.groups = std::move(groups);
  content.pageEnd = run.input.document.pageEnd();
  content.shows = run.shows;
  content.totalCost = run.TotalCost;
  return content;
}

void writeCoverOf(PrintRun& run, std::vector<CoverGroup> groups, const CoverStyle& style) {
  writeCover(run.book->worksheet(1), run.input.ranges.cover, contentOf(run, std::move(groups)), style);
}

}  // namespace

void writeCover(Worksheet& sheet, const shell::SheetRanges& ranges, const CoverContent& content,
                const CoverStyle& style) {
  const CoverGeometry g(ranges);
  const quotemodel::PageEnd& pe = content.pageEnd;
  const int groupCount = static_cast<int>(content.groups.size());
  const bool design = counted(pe.designCounted);
  const bool supervision = counted(pe.supervisionCounted);
  const bool blank = !content.shows.prices;
  const bool costCells = style.costCells && content.shows.costs;
  const bool profitCells = style.costCells && content.shows.profit;
  // A closing row whose figures the rights hide is left out, never printed as a bare caption: without
  // the price right 稅金, 折扣 and 總計 have none, and 合計 has one only in the cost cells. (A blank
  // estimate keeps its rows, bare, for every user: they are there to be filled in by hand.)
  const bool totals = content.shows.closingCaptions();
  const bool sumRowShown = totals || costCells;
  const bool tax = counted(pe.taxCounted) && totals;
  const double discount = discountAmount(pe);
  const int discountRows = discount != 0 && totals ? 1 : 0;

  // The notes keep their rows by index, so reserve every row from the first filled note to the words.
  int noteRows = 0;
  for (int i = 0; i < quotefile::NoteCount; ++i)
    if (!pe.notes[i].isEmpty()) {
      noteRows = quotefile::NoteCount - i;
      break;
    }
  const int tailRows = noteRows + int(design) + int(supervision) + int(sumRowShown) + int(totals) + int(tax) +
                       discountRows + 1;
  const bool overflow = g.outputRows - tailRows < groupCount;

  const int feeLines = blank ? 0 : int(design) + int(supervision);
  int pages = 1;
  if (overflow) {
    // Lines stay above the closing rows of the last page (B - 8 on, B - 9 with a discount); each further
    // page is a copy of the first page's output and footer rows.
    pages = 2;
    const int lines = groupCount + feeLines;
    while (lines > 0 && g.lineRow(lines - 1) >= g.lastRow(pages) - 8 - discountRows) ++pages;
    for (int page = 1; page < pages; ++page)
      CopyPageBlock(sheet, ranges.output.left, ranges.output.right, g.top, g.top + g.pageHeight - 1,
                    g.top + page * g.pageHeight);
    setPageSetupFromHeader(sheet, ranges.header);
  }

  const int c0 = g.c0;
  int k = 0;
  for (const CoverGroup& group : content.groups) {
    const int row = g.lineRow(k++);
    sheet.cell(row, c0 + CoverCol::Numeral)
        .setValue(text::ToChineseCapitalNumerals(static_cast<long long>(k)));
    sheet.cell(row, c0 + CoverCol::Name).setValue(group.name);
    fitLongText(sheet, row, c0 + CoverCol::Name, LongText::Cut);
    sheet.cell(row, c0 + CoverCol::Unit).setValue(QStringLiteral("式"));
    sheet.cell(row, c0 + CoverCol::Quantity).setValue(1.0);
    if (!blank) sheet.cell(row, c0 + CoverCol::Price).setValue(group.price);
    if (costCells) sheet.cell(row, c0 + CoverCol::Cost).setValue(group.cost);
    if (profitCells) sheet.cell(row, c0 + CoverCol::Profit).setValue(group.profit);
  }

  // Fee amounts are prices: never on a cover without prices.
  if (!blank) {
    if (design) writeFeeLine(sheet, g.lineRow(k++), c0, pe.designFee, CoverCol::Price, style.pagedFeeCell);
    if (supervision)
      writeFeeLine(sheet, g.lineRow(k++), c0, pe.supervisionFee, CoverCol::Price, style.pagedFeeCell);
  }

  const int last = g.lastRow(pages);
  // The figures the page end holds, written whole: a figure with cents (one worked out by an older
  // version) would otherwise be rounded by the cell's format, away from the total it adds up to.
  const double beforeTax = quotemodel::wholeAmount(pe.totalBeforeTax);
  const double total = quotemodel::wholeAmount(pe.quotedTotal);
  if (sumRowShown) {
    const int sumRow = overflow ? last - 8 - discountRows : g.lineRow(k++);
    sheet.cell(sumRow, c0 + CoverCol::Name).setValue(QStringLiteral("    合  計"));
    if (!blank) sheet.cell(sumRow, c0 + CoverCol::Price).setValue(beforeTax);
    if (costCells) sheet.cell(sumRow, c0 + CoverCol::Cost).setValue(content.totalCost);
    if (profitCells) sheet.cell(sumRow, c0 + CoverCol::Profit).setValue(beforeTax - content.totalCost);
  }
  if (tax) {
    const int taxRow = overflow ? last - 7 - discountRows : g.lineRow(k++);
    sheet.cell(taxRow, c0 + CoverCol::Name).setValue(QStringLiteral("    稅  金"));
    if (!blank) sheet.cell(taxRow, c0 + CoverCol::Price).setValue(quotemodel::wholeAmount(pe.tax));
  }
  if (discountRows != 0) {
    const int discountRow = overflow ? last - 7 : g.lineRow(k++);
    sheet.cell(discountRow, c0 + CoverCol::Name).setValue(QStringLiteral("    折  扣"));
    if (!blank) sheet.cell(discountRow, c0 + CoverCol::Price).setValue(discount);
  }
  if (totals) {
    const int totalRow = overflow ? last - 6 : g.lineRow(k++);
    sheet.cell(totalRow, c0 + CoverCol::Name).setValue(QStringLiteral("    總  計"));
    if (!blank) sheet.cell(totalRow, c0 + CoverCol::Price).setValue(total);
  }

  // The amount in words is the quoted total: without it (and off a form) the line is left out, and the
  // notes keep their rows above where it would stand.
  const int wordsRow = overflow ? last : g.bottom;
  const int lastColumn = columnNumber(ranges.output.right);
  if (totals) {
    auto words = sheet.cell(wordsRow, 1);
    auto figure = sheet.cell(wordsRow, c0 + CoverCol::Figure);
    if (blank) {
      words.setValue(QStringLiteral("總價合計:新台幣"));
      figure.setValue(QStringLiteral("NT:$"));
    } else {
      words.setValue(totalInWords(total, pe));
      figure.setValue(QStringLiteral("NT:$") + text::GroupThousands(static_cast<long long>(total)) +
                      QLatin1Char('-'));
    }
    mergeAcross(sheet, wordsRow, 1, c0 + CoverCol::Figure - 1);
    mergeAcross(sheet, wordsRow, c0 + CoverCol::Figure, lastColumn);
    if (style.boldWords && !overflow) {
      words.font().setBold(true);
      words.font().setSize(14);
      words.setHorizontalAlignment(HAlign::Left);
      figure.font().setBold(true);
      figure.font().setSize(12);
      figure.setHorizontalAlignment(HAlign::Right);
    } else {
      words.setHorizontalAlignment(HAlign::Left);
      figure.setHorizontalAlignment(HAlign::Right);
    }
  }

  for (int i = 0; i < quotefile::NoteCount; ++i) {
    if (pe.notes[i].isEmpty()) continue;
    const int noteRow = wordsRow - quotefile::NoteCount + i;
    auto note = sheet.cell(noteRow, c0);
    note.setHorizontalAlignment(HAlign::Left);
    note.setValue(pe.notes[i]);
    mergeAcross(sheet, noteRow, c0, lastColumn);
  }
}

void writeQuotationCover(PrintRun& run) {
  const PrintInput& in = run.input;
  if (in.options.NoCover) return;
  writeCoverOf(run, readGroups(run.sta, in.options.AreaCover || in.document.model().NoAreaLevel),
               CoverStyle{});
}

void writeAreaCoverNoTypes(PrintRun& run) {
  if (!run.input.options.AreaCover) return;
  writeCoverOf(run, readGroups(run.sta, true), CoverStyle{true, true, true});
}

void writeAreaPagesCover(PrintRun& run) {
  writeCoverOf(run, readAreaTotalGroups(run.sta), CoverStyle{false, true, false});
}

void writeTypePagesCover(PrintRun& run) {
  writeCoverOf(run, readGroups(run.sta, run.input.document.model().NoAreaLevel),
               CoverStyle{false, true, false});
}

}  // namespace tavo::excelprint

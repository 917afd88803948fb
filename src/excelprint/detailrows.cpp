#include "excelprint/detailrows.h"

#include <algorithm>

#include "excelprint/printrun.h"
#include "excelprint/sheetframe.h"
#include "platform/workbook/workbook.h"

namespace tavo::excelprint {

using tavo::workbook::Worksheet;

DetailRowCounter::DetailRowCounter(const shell::SheetRanges& detail, bool singleSheet)
    : top_(rowNumber(detail.output.top)),
      RowsPerPage(std::max(1, rowNumber(detail.output.bottom) - rowNumber(detail.output.top) + 1)),
      footerJump_(rowNumber(detail.footer.bottom) - rowNumber(detail.footer.top) + 2),
      single_(singleSheet) {}

void DetailRowCounter::plainStep(bool counted) {
  ++DetailRowOffset;
  if (counted) ++PageRowCount;
}

void DetailRowCounter::pageStep() {
  ++PageRowCount;
  if (single_ || PageRowCount % RowsPerPage != 0)
    ++DetailRowOffset;
  else
    DetailRowOffset += footerJump_;
}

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

int detailBlockHeight(const shell::SheetRanges& detail) {
  return std::max(1, rowNumber(detail.footer.bottom) - rowNumber(detail.output.top) + 1);
}

void writeHeading(Worksheet& sheet, int row, int c, const quotefile::Heading& heading) {
  sheet.cell(row, c + DetailCol::Number).setValue(heading.numeral);
  sheet.cell(row, c + DetailCol::Name)
      .setValue(QString(std::max(0, heading.level - 1), QLatin1Char(' ')) + heading.name);
}

void writeItemCells(Worksheet& sheet, int row, int c, int item, const QString& name, const QVariant& Uni,
                    const QVariant& Qua, const QVariant& Unp, const QVariant& Top, bool prices) {
  sheet.cell(row, c + DetailCol::Number).setValue(item);
  sheet.cell(row, c + DetailCol::Name).setValue(name);
  sheet.cell(row, c + DetailCol::Unit).setValue(Uni);
  sheet.cell(row, c + DetailCol::Quantity).setValue(Qua);
  if (prices) {
    sheet.cell(row, c + DetailCol::UnitPrice).setValue(Unp);
    sheet.cell(row, c + DetailCol::Amount).setValue(Top);
  }
}

void writeSubtotalRow(Worksheet& sheet, int row, int c, double amount, bool prices) {
  sheet.cell(row, c + DetailCol::Name).setValue(QStringLiteral("小計"));
  if (prices) sheet.cell(row, c + DetailCol::Amount).setValue(amount);
}

std::vector<ListRow> pathListRows(const std::vector<PrintedLine>& lines,
                                  const quotefile::PathSumsTable* sums) {
  std::vector<ListRow> rows;
  quotefile::HeadingNumbers headings;
  const auto subtotal = [&](const QString& path) {
    rows.push_back({ListRow::Subtotal, ListRow::Page, {}, nullptr, 0, sums ? sums->sums(path).SumTop : 0});
  };
  int item = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QString& path = lines[i].tre;
    if (i == 0 || path != lines[i - 1].tre) {
      if (i > 0) subtotal(lines[i - 1].tre);
      for (const quotefile::Heading& h : headings.next(path))
        rows.push_back({ListRow::Heading, ListRow::Page, h});
      item = 0;
    }
    rows.push_back({ListRow::Line, ListRow::Page, {}, &lines[i], ++item});
  }
  if (!lines.empty()) subtotal(lines.back().tre);
  return rows;
}

void stepPast(DetailRowCounter& counter, ListRow::Step step) {
  if (step == ListRow::Page)
    counter.pageStep();
  else if (step == ListRow::GroupEnd)
    counter.groupEnd();
}

void writeListRows(Worksheet& sheet, int c, DetailRowCounter& counter, const std::vector<ListRow>& rows,
                   bool prices, const std::function<void(int done, int total)>& progress) {
  const int total = static_cast<int>(
      std::count_if(rows.begin(), rows.end(), [](const ListRow& r) { return r.kind == ListRow::Line; }));
  int done = 0;
  for (const ListRow& entry : rows) {
    const int row = counter.row();
    switch (entry.kind) {
      case ListRow::Heading:
        writeHeading(sheet, row, c, entry.heading);
        break;
      case ListRow::Line: {
        const PrintedLine& line = *entry.line;
        writeItemCells(sheet, row, c, entry.item, line.name, line.Uni, line.Qua, line.Unp, line.Top, prices);
        sheet.cell(row, c + DetailCol::Note).setValue(line.Rem);
        if (progress) progress(++done, total);
        break;
      }
      case ListRow::Subtotal:
        writeSubtotalRow(sheet, row, c, entry.subtotal, prices);
        break;
    }
    stepPast(counter, entry.step);
  }
}

}  // namespace tavo::excelprint

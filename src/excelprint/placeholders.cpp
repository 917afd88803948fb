/*
 * Fills the quotation template's header cells: a fixed list of placeholder words is paired index
 * for index with the values built from the quotation header, its split date text and the company,
 * and every cell of a scanned rectangle is tried with each word in that order.
 * replaceTemplatePlaceholders chooses the rectangle from the print's scan mode and does nothing
 * when the header is fixed or no scan is asked for.
 */
#include "excelprint/placeholders.h"

#include <algorithm>

#include "excelprint/rangecheck.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"

namespace tavo::excelprint {

const std::array<QString, kPlaceholderCount>& placeholderWords() {
  // This order must match the braced list in placeholderValues one for one: values[i] replaces
  // words[i], so moving an entry in only one of the two lists pairs a word with another word's
  // value.
  static const std::array<QString, kPlaceholderCount> words{
      QStringLiteral("#客戶名稱#"), QStringLiteral("#工程名稱#"),  QStringLiteral("#工程地址#"),
      QStringLiteral("#客戶電話#"), QStringLiteral("#客戶傳真#"),  QStringLiteral("#客戶聯絡人#"),
      QStringLiteral("#年#"),       QStringLiteral("#月#"),        QStringLiteral("#日#"),
      QStringLiteral("#單號#"),     QStringLiteral("#業務#"),      QStringLiteral("#公司名稱#"),
      QStringLiteral("#公司地址#"), QStringLiteral("#公司電話#"),  QStringLiteral("#公司傳真#"),
      QStringLiteral("#公司統編#"), QStringLiteral("#公司email#"),
  };
  return words;
}

QStringList splitDateParts(const QString& dateText) {
  if (dateText.isEmpty()) return {};
  // KeepEmptyParts keeps positions: "a//b" gives three parts with an empty middle, so the third
  // part stays the day; a text with no "/" gives one part, and the month and day are then absent.
  return dateText.split(QLatin1Char('/'), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

PlaceholderValues placeholderValues(const quotemodel::QuotationHeader& header, const QStringList& dateParts,
                                    const shell::Company& company) {
  // A missing index gives nullopt, not "", so with two parts #日# is skipped and left in the cell.
  auto part = [&dateParts](int i) -> std::optional<QString> {
    if (i < dateParts.size()) return dateParts[i];
    return std::nullopt;
  };
  return {header.customerName,
          header.caseName,
          header.siteAddress,
          header.customerTel,
          header.customerFax,
          header.customerContact,
          part(0),
          part(1),
          part(2),
          header.quoteNumber,
          header.salesperson,
          company.name,
          company.address,
          company.telephone,
          company.fax,
          company.taxNumber,
          company.email};
}

void ReplacePlaceholders(workbook::Worksheet& sheet, int top, int bottom, int left, int right,
                         const PlaceholderValues& values) {
  const auto& words = placeholderWords();
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      workbook::Range cell = sheet.cell(row, column);
      for (int i = 0; i < kPlaceholderCount; ++i) {
        // An absent value is skipped before the cell is read, so that placeholder costs no cell
        // access.
        if (!values[i]) continue;
        // Read afresh: each placeholder sees what the ones before it wrote.
        QString text = cell.text();
        if (!text.contains(words[i], Qt::CaseSensitive)) continue;
        text.replace(words[i], *values[i], Qt::CaseSensitive);
        cell.setValue(text);
      }
    }
}

void replaceTemplatePlaceholders(PlaceholderScan scan, workbook::Workbook& book,
                                 const shell::PrintRanges& ranges, bool fixedHeader,
                                 const PlaceholderValues& values) {
  if (fixedHeader || scan == PlaceholderScan::None) return;
  auto scanRange = [&](int sheet, const shell::CellRange& r) {
    ReplacePlaceholders(book.worksheet(sheet), rangeRow(r.top), rangeRow(r.bottom), rangeColumn(r.left),
                        rangeColumn(r.right), values);
  };
  if (scan == PlaceholderScan::CoverAndDetail) {
    scanRange(1, ranges.cover.placeholders);
    // A one-sheet template gets only its cover range scanned.
    if (book.worksheetCount() >= 2) scanRange(2, ranges.detail.placeholders);
    return;
  }
  // Its header ends two rows above the output: the row right above the output is never scanned.
  ReplacePlaceholders(book.worksheet(1), 1, rangeRow(ranges.detail.output.top) - 2, 1,
                      rangeColumn(ranges.detail.footer.right), values);
}

}  // namespace tavo::excelprint

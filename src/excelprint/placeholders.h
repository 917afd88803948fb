#pragma once
// The placeholder pass of the quotation templates: words such as "#客戶名稱#" in the header cells are
// replaced with the quotation's header values and the company's data before a print writes anything
// else, so the page blocks the layouts copy afterwards carry the replaced texts.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "shell/core/settings.h"

namespace tavo::quotemodel {
struct QuotationHeader;
}
namespace tavo::workbook {
class Workbook;
class Worksheet;
}  // namespace tavo::workbook

namespace tavo::excelprint {

inline constexpr int kPlaceholderCount = 17;

// The placeholders in the order they are tried on every cell.
const std::array<QString, kPlaceholderCount>& placeholderWords();

// The replacement texts in placeholder order. An absent one leaves its placeholder in the cell: a date
// part the date text does not have.
using PlaceholderValues = std::array<std::optional<QString>, kPlaceholderCount>;

// The date text split at every "/"; an empty date has no parts.
QStringList splitDateParts(const QString& dateText);

// The values of one print: the header's customer, case, address, date parts, number and salesperson,
// the customer's telephone, fax and contact as the last pick or file open left them, and the company's
// six texts, all unchanged.
PlaceholderValues placeholderValues(const quotemodel::QuotationHeader& header, const QStringList& dateParts,
                                    const shell::Company& company);

// Rows top..bottom (outer) by columns left..right (inner), each cell tried with every placeholder in
// order: the cell is read afresh as text and written, as one plain string with every occurrence
// replaced, only when the placeholder is in it (exact character codes). A cell without a placeholder is
// never written, so its formula, number and style survive. An inverted range gives no cell. Throws
// WorkbookError.
void ReplacePlaceholders(workbook::Worksheet& sheet, int top, int bottom, int left, int right,
                         const PlaceholderValues& values);

// Which cells a print scans.
enum class PlaceholderScan {
  None,
  // The cover's placeholder range on worksheet 1, then the detail's on worksheet 2 when the template
  // has one.
  CoverAndDetail,
  // Worksheet 1 from row 1 to two rows above the detail output, columns A to the detail footer's right
  // column: the one sheet of the continuous print.
  AboveDetailOutput,
};

// The pass as a print runs it on the template it opened, with checked ranges; nothing when the fixed
// header is set. Throws WorkbookError.
void replaceTemplatePlaceholders(PlaceholderScan scan, workbook::Workbook& book,
                                 const shell::PrintRanges& ranges, bool fixedHeader,
                                 const PlaceholderValues& values);

}  // namespace tavo::excelprint

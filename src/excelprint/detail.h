#pragma once
// The detail sheet of the quotation prints: every line under numbered headings with a subtotal per group
// on the detail sheet's page blocks, or the flat list; on a single sheet the fees, totals, words and notes
// follow the list. The row counter and the heading writer serve every detail walk.
#include <QString>
#include <QVariant>

#include "quotefile/headings.h"
#include "shell/core/settings.h"

namespace tavo::workbook {
class Worksheet;
}

namespace tavo::excelprint {

struct PrintRun;

// Where the next detail row goes. Rows run down the output rows of a page block; on a paged sheet every
// RowsPerPage-th counted row is followed by a jump over the footer rows to the next block.
class DetailRowCounter {
 public:
  DetailRowCounter(const shell::SheetRanges& detail, bool singleSheet);
  int row() const { return top_ + DetailRowOffset; }
  // To the next row without the page-end test; `counted` adds the row to the page count.
  void plainStep(bool counted);
  // To the next row, counting it, with the footer jump at each page end.
  void pageStep();
  // After a group's last row: the rest of its page stays empty and the next row is the first output row
  // of the next page. A last row that ends its page goes straight on, so no empty page follows it.
  void groupEnd();
  int rowsPerPage() const { return RowsPerPage; }

  int DetailRowOffset = 0;
  int PageRowCount = 0;

 private:
  int top_;
  int RowsPerPage;
  int footerJump_;
  bool single_;
};

// A heading row: its numeral in column c, its name in column c + 1 after level - 1 blanks.
void writeHeading(workbook::Worksheet& sheet, int row, int c, const quotefile::Heading& heading);

// An item row of the paged and continuous lists: its number, name, unit and quantity, the unit price and
// amount unless prices are blank, and the remark, from column c on.
void writeItemRow(workbook::Worksheet& sheet, int row, int c, int item, const QString& name,
                  const QVariant& Uni, const QVariant& Qua, const QVariant& Unp, const QVariant& Top,
                  const QVariant& Rem, bool blank);

// The detail sheet of the quotation print, on worksheet 1 under NoCover, else worksheet 2.
// Throws DbError and WorkbookError.
void writeDetailSheet(PrintRun& run);
// The cover (none under NoCover) and then the detail sheet.
void writeQuotationPrint(PrintRun& run);

}  // namespace tavo::excelprint

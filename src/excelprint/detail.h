#pragma once
// The detail sheet of the quotation prints: every line under numbered headings with a subtotal per group
// on the detail sheet's page blocks, or the flat list; on a single sheet the fees, totals, words and notes
// follow the list.
namespace tavo::excelprint {

struct PrintRun;

// The detail sheet of the quotation print, on worksheet 1 under NoCover, else worksheet 2.
// Throws DbError and WorkbookError.
void writeDetailSheet(PrintRun& run);
// The cover (none under NoCover) and then the detail sheet.
void writeQuotationPrint(PrintRun& run);

}  // namespace tavo::excelprint

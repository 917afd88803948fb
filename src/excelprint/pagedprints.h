#pragma once
// The detail sheets of the two paged prints: every area (區域分頁) or every work-type group (工種分頁) starts
// on a new page of the detail sheet, under its numbered headings, and closes with its "小計" row. The walk
// is laid out before the template is opened: the detail sheet gets the page blocks it fills, no more.
namespace tavo::excelprint {

struct PrintRun;

// The steps of the frame: the page count before the dialog, and the cover, the detail page blocks and the
// walk on the open workbook. Throw DbError and WorkbookError.
void prepareAreaPages(PrintRun& run);
void writeAreaPagesPrint(PrintRun& run);
void prepareTypePages(PrintRun& run);
void writeTypePagesPrint(PrintRun& run);

}  // namespace tavo::excelprint

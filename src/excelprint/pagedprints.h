#pragma once
// The detail sheets of the two paged prints: every area (區域分頁) or every work-type group (工種分頁) starts
// on a new page of the detail sheet, under its numbered headings, and closes with its "小計" row. The page
// count runs before the template is opened, so the detail sheet gets its page blocks before the walk.
#include "shell/core/settings.h"

namespace tavo::db {
class Database;
}

namespace tavo::excelprint {

struct PrintRun;

// Detail pages the area print needs: per area its estimated rows (lines, a row for every level of each of
// its paths, the area heading and "小計") over the rows of a page, rounded up; and never fewer than the
// walk uses. Reads AotS, SAoT and 統計 as numbered for the print. Throws DbError.
int CountAreaPages(db::Database& sta, const shell::SheetRanges& detail);
// Detail pages the work-type print needs: per path of SAoT (by level-1 group) or ST (by work type) its
// lines, its "小計" row and a row per level over the rows of a page, rounded up; never fewer than the walk
// uses. Throws DbError.
int CountTypePages(db::Database& sta, const shell::SheetRanges& detail, bool byWorkType);

// The steps of the frame: the page count before the dialog, and the cover, the detail page blocks and the
// walk on the open workbook. Throw DbError and WorkbookError.
void prepareAreaPages(PrintRun& run);
void writeAreaPagesPrint(PrintRun& run);
void prepareTypePages(PrintRun& run);
void writeTypePagesPrint(PrintRun& run);

}  // namespace tavo::excelprint

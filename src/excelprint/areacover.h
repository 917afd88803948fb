#pragma once
// The area cover without work types: the cover lists the areas; the detail sheet lists each area's lines
// under one numbered heading, without work-type headings, each area closed by its subtotal.
namespace tavo::excelprint {

struct PrintRun;

// The cover (only under AreaCover) and then the area list on worksheet 2. Throws DbError and
// WorkbookError.
void writeAreaCoverNoTypesPrint(PrintRun& run);
// The detail sheet alone: its page frame, the areas with their lines and subtotals, and its page setup
// when there is an area.
void writeAreaDetailSheet(PrintRun& run);

}  // namespace tavo::excelprint

#pragma once
// The print ranges are checked before a print changes anything: a text that addresses no cell would
// make the layouts write to wrong cells or copy a million rows.
#include <QString>

#include "excelprint/printentries.h"
#include "shell/core/settings.h"

namespace tavo::excelprint {

// The caption of range text t<number> (1..32) as the print settings window labels its box, e.g.
// "明細設定 輸出範圍 右下 列".
QString rangeBoxCaption(int number);

// Empty when every range text the procedure reads is usable; else the message that names the first bad
// box and its text. A column is one capital letter A-Z, a row a whole number 1..1048576 (blanks around
// either are allowed); a range's first row or column must not follow its last; the placeholder ranges
// count only when the placeholders are replaced; no range and no page block (the output rows down to the
// footer's last row) may span more than 200 rows, the footer must begin below the output rows, and a page
// block must leave room below it for its copy, the next page, before the sheet's last row; the
// continuous print inserts its rows at row 10 with the
// format of row 9, so both must lie inside the detail output rows.
QString checkPrintRanges(PrintProcedure procedure, const shell::PrintRanges& ranges, bool fixedHeader);

// The column number of a checked column text ("A" is 1) and the number of a checked row text.
int rangeColumn(const QString& text);
int rangeRow(const QString& text);

}  // namespace tavo::excelprint

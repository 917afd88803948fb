#pragma once
// The windows' side of a spreadsheet print: its messages shown in the program's message box, the
// spreadsheet-program check and one run of a saved print with the progress shown.
#include <QString>
#include <functional>

#include "shell/core/savedPrint.h"

namespace tavo::shell {

// In a box titled with the program's name: a plain box, an exclamation mark or a stop sign.
void showPrintMessage(const PrintMessage& message);

// The "no spreadsheet program" warning when none is installed; true when the print may go on.
bool spreadsheetProgramPresent();

// runSavedPrint with the progress shown until the workbook is saved (the filling to 80 %, the save the
// rest) and its message shown after.
// True when the workbook was saved and opened; `savedPath` then receives the saved file (else it is
// cleared).
bool runTemplatePrint(
    const QString& templatePath,
    const std::function<workbook::Workbook(const std::function<void(int, int)>& progress)>& fill,
    QString* savedPath = nullptr, const QString& label = {});

}  // namespace tavo::shell

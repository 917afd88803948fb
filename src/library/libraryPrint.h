#pragma once
// The library prints: a part of the library written into its list template of the program folder's
// Pother/ folder, saved as a new workbook in <program folder>/output/ and opened in the spreadsheet
// program. The template itself is never written.
#include <QString>
#include <functional>

#include "library/library.h"

namespace tavo::db {
class Database;
}
namespace tavo::workbook {
class Workbook;
}

namespace tavo::library {

// The whole print command: the "no spreadsheet program" warning, a busy cursor and progress while the
// sheet is filled from `db`, the save and the opening. Every failure is shown to the user here (missing
// template, database or workbook error, a program that cannot be started: its message names the saved
// file) and gives false. True when the workbook was saved and opened (saved only under TAVO3_NO_OPEN=1);
// then `savedPath` receives the saved file.
bool printLibraryList(LibraryPrint which, tavo::db::Database& db, QString* savedPath = nullptr);

// What every list print of the program shares once its rights and spreadsheet checks have passed: the
// template at `templatePath` (full path) must exist ("找不到列印範本"), `fill` builds the workbook from it
// under a busy cursor with progress, and the result is saved and opened. Failures are shown here as
// printLibraryList says and give false; `savedPath` receives the saved file.
bool runTemplatePrint(
    const QString& templatePath,
    const std::function<workbook::Workbook(const std::function<void(int, int)>& progress)>& fill,
    QString* savedPath);

}  // namespace tavo::library

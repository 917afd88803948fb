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

namespace tavo::library {

// The whole print command: the "no spreadsheet program" warning, a busy cursor and progress while the
// sheet is filled from `db`, the save and the opening. Every failure is shown to the user here (missing
// template, database or workbook error, a program that cannot be started: its message names the saved
// file) and gives false. True when the workbook was saved and opened (saved only under TAVO3_NO_OPEN=1);
// then `savedPath` receives the saved file.
bool printLibraryList(LibraryPrint which, tavo::db::Database& db, QString* savedPath = nullptr);

}  // namespace tavo::library

/*
 * Runs one library print. `savedPath` is cleared first, so a return without a spreadsheet program
 * leaves it empty. Otherwise runTemplatePrint opens the list template from the program folder, and
 * the callback fills worksheet 1 from `db`, reporting progress through the function it is given.
 */
#include "library/libraryPrint.h"

#include <functional>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/workbook/workbook.h"
#include "shell/printMessages.h"

namespace tavo::library {

using tavo::db::Database;

bool printLibraryList(LibraryPrint which, Database& db, QString* savedPath) {
  if (savedPath) savedPath->clear();
  if (!shell::spreadsheetProgramPresent()) return false;
  const QString templatePath = tavo::text::programFolder() + QLatin1Char('/') + libraryListTemplate(which);
  return shell::runTemplatePrint(
      templatePath,
      [&](const std::function<void(int, int)>& progress) {
        auto book = tavo::workbook::Workbook::open(templatePath);
        fillLibraryList(which, db, book.worksheet(1), progress);
        return book;
      },
      savedPath);
}

}  // namespace tavo::library

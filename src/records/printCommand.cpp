/*
 * Serves every print of the record books. The caption and the needed right come from the book's
 * windowSpec. runRecordPrint checks the right and the open database, builds the template path
 * under the program folder, and gives shell::runTemplatePrint a callback that calls fill with the
 * database. PrintMailingLabels adds checks for a label book and for a spreadsheet program before
 * the print.
 */
#include "records/printCommand.h"

#include <memory>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/workbook/workbook.h"
#include "records/windowSpec.h"
#include "shell/core/helpers.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"
#include "shell/printMessages.h"

namespace tavo::records {

QString printCaption(Book book) { return windowSpec(book).printCaption; }

bool mayPrint(Book book) { return !shell::blocked(windowSpec(book).editGate, shell::session().user.rights); }

bool runRecordPrint(Book book, const QString& templatePath,
                    const std::function<workbook::Workbook(db::Database&, const PrintProgress&)>& fill,
                    QString* savedPath) {
  // savedPath is cleared first, so every false return leaves it empty.
  if (savedPath) savedPath->clear();
  // This copy of the shared pointer keeps the database alive for the whole print.
  const std::shared_ptr<db::Database> database = shell::session().mainDatabase;
  // The books open only with the main database open; a print reached without the right does nothing.
  if (!mayPrint(book) || !database) return false;
  return shell::runTemplatePrint(
      text::programFolder() + QLatin1Char('/') + templatePath,
      [&](const std::function<void(int, int)>& progress) { return fill(*database, progress); }, savedPath);
}

bool PrintMailingLabels(Book book, QString* savedPath) {
  if (savedPath) savedPath->clear();
  // The && checks stop at the first failure. So the spreadsheet warning shows only for a book with
  // labels and a user with the right.
  if (!windowSpec(book).mailingLabels || !mayPrint(book) || !spreadsheetProgramPresent()) return false;
  return runRecordPrint(
      book, labelTemplate(),
      [book](db::Database& db, const PrintProgress& progress) {
        // book is captured by value, so the callback does not depend on this call's locals.
        return fillMailingLabels(db, book, progress);
      },
      savedPath);
}

}  // namespace tavo::records

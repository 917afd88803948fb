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
  if (savedPath) savedPath->clear();
  const std::shared_ptr<db::Database> database = shell::session().mainDatabase;
  // The books open only with the main database open; a print reached without the right does nothing.
  if (!mayPrint(book) || !database) return false;
  // The percent runs on through the save: at its whole only when the file is written.
  std::function<void(int, int)> report;
  workbook::FillAndSaveProgress progress([&report](int done, int total) {
    if (report) report(done, total);
  });
  return shell::runTemplatePrint(
      text::programFolder() + QLatin1Char('/') + templatePath,
      [&](const std::function<void(int, int)>& toBox) {
        report = toBox;
        return fill(*database, [&progress](int done, int total) { progress.fill(done, total); });
      },
      savedPath);
}

bool PrintMailingLabels(Book book, QString* savedPath) {
  if (savedPath) savedPath->clear();
  if (!windowSpec(book).mailingLabels || !mayPrint(book) || !spreadsheetProgramPresent()) return false;
  return runRecordPrint(
      book, labelTemplate(),
      [book](db::Database& db, const PrintProgress& progress) {
        return fillMailingLabels(db, book, progress);
      },
      savedPath);
}

}  // namespace tavo::records

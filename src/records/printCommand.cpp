#include "records/printCommand.h"

#include <QListWidget>
#include <memory>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/ui/windows.h"
#include "platform/workbook/workbook.h"
#include "records/frmPrt.h"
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
  return shell::runTemplatePrint(
      text::programFolder() + QLatin1Char('/') + templatePath,
      [&](const std::function<void(int, int)>& progress) { return fill(*database, progress); }, savedPath);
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

void showColumnChooser(Book book, QWidget* parent) {
  const std::shared_ptr<db::Database> database = shell::session().mainDatabase;
  if (!database) return;
  QStringList names;
  try {
    names = listPrintFields(*database, book);
  } catch (const db::DbError& e) {
    shell::showPrintMessage({e.numberAndDescription(), shell::PrintMessageKind::Error});
    return;
  }
  frmPrt window(book, parent);
  window.setWindowTitle(printCaption(book));
  window.addAvailableNames(names);
  ui::showModal(&window);
}

}  // namespace tavo::records

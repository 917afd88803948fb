#include "records/printCommand.h"

#include <QListWidget>
#include <memory>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/ui/windows.h"
#include "platform/workbook/workbook.h"
#include "records/frmPrt.h"
#include "records/frmPsel.h"
#include "records/recordBooks.h"
#include "shell/core/helpers.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"
#include "shell/printMessages.h"

namespace tavo::records {

namespace {

shell::Gate editGate(Book book) {
  switch (book) {
    case Book::Customers:
      return shell::Gate::CustomersEditHidden;
    case Book::Vendors:
      return shell::Gate::VendorsEditHidden;
    case Book::Staff:
      break;
  }
  return shell::Gate::StaffEditHidden;
}

}  // namespace

QString printCaption(Book book) {
  switch (book) {
    case Book::Customers:
      return QStringLiteral("客戶資料列印");
    case Book::Vendors:
      return QStringLiteral("廠商資料列印");
    case Book::Staff:
      break;
  }
  return QStringLiteral("員工資料列印");
}

bool mayPrint(Book book) { return !shell::blocked(editGate(book), shell::session().user.rights); }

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
  if (book == Book::Staff || !mayPrint(book) || !spreadsheetProgramPresent()) return false;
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

void RecordEditor::cmdPp_Click() {
  if (!mayPrint(book_)) return;
  if (book_ == Book::Staff) {
    showColumnChooser(Book::Staff, this);
    return;
  }
  frmPsel chooser(book_, this);
  chooser.setWindowTitle(printCaption(book_));
  ui::showModal(&chooser);
}

}  // namespace tavo::records

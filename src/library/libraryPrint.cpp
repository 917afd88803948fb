#include "library/libraryPrint.h"

#include <QApplication>
#include <QFileInfo>
#include <functional>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/ui/busyindicator.h"
#include "platform/ui/dialogs.h"
#include "platform/workbook/workbook.h"
#include "shell/core/helpers.h"

namespace tavo::library {

using tavo::db::Database;
using tavo::ui::BusyIndicator;

namespace {

void warn(const QString& message, tavo::ui::Icon icon = tavo::ui::Icon::Exclamation) {
  tavo::ui::msgBox(message, tavo::ui::Buttons::OK, icon, tavo::ui::kApplicationTitle);
}

}  // namespace

bool printLibraryList(LibraryPrint which, Database& db, QString* savedPath) {
  using tavo::workbook::WorkbookError;
  if (savedPath) savedPath->clear();
  if (!tavo::shell::IsExcelInstalled()) {
    warn(QStringLiteral("系統偵測無 Excel\r\n無法列印"));
    return false;
  }
  const QString templatePath = tavo::text::programFolder() + QLatin1Char('/') + libraryListTemplate(which);
  return runTemplatePrint(
      templatePath,
      [&](const std::function<void(int, int)>& progress) {
        auto book = tavo::workbook::Workbook::open(templatePath);
        fillLibraryList(which, db, book.worksheet(1), progress);
        return book;
      },
      savedPath);
}

bool runTemplatePrint(
    const QString& templatePath,
    const std::function<workbook::Workbook(const std::function<void(int, int)>& progress)>& fill,
    QString* savedPath) {
  using tavo::workbook::WorkbookError;
  if (savedPath) savedPath->clear();
  tavo::ui::BusyIndicator busy;
  try {
    if (!QFileInfo::exists(templatePath)) {
      busy.stop();
      warn(QStringLiteral("找不到列印範本：\r\n%1").arg(templatePath));
      return false;
    }
    tavo::workbook::Workbook book = fill([&busy](int done, int total) { busy.progress(done, total); });
    busy.stop();
    try {
      const QString saved = book.show();
      if (savedPath) *savedPath = saved;
    } catch (const WorkbookError& e) {
      // The file is saved; only the spreadsheet program could not be started. The message names the file.
      if (e.kind() != WorkbookError::Kind::NoSpreadsheetProgram) throw;
      warn(e.message());
      return false;
    }
    return true;
  } catch (const tavo::db::DbError& e) {
    busy.stop();
    warn(e.numberAndDescription(), tavo::ui::Icon::Critical);
  } catch (const WorkbookError& e) {
    busy.stop();
    warn(e.message(), tavo::ui::Icon::Critical);
  } catch (const std::exception& e) {
    busy.stop();
    warn(QString::fromUtf8(e.what()), tavo::ui::Icon::Critical);
  }
  return false;
}

}  // namespace tavo::library

/*
 * Runs one spreadsheet print: checks the template, lets the caller fill a workbook, then saves and
 * opens it, turning each failure into a message. The finished callback runs at most once, before
 * any message is returned.
 */
#include "shell/core/savedPrint.h"

#include <QFileInfo>

#include "platform/db/db.h"
#include "platform/text/heartbeat.h"
#include "platform/workbook/workbook.h"

namespace tavo::shell {

using workbook::WorkbookError;

QString missingTemplateMessage(const QString& path) {
  return QStringLiteral("找不到列印範本：\r\n%1").arg(path);
}

QString failureText(const std::exception& e) {
  if (const auto* dbError = dynamic_cast<const db::DbError*>(&e)) return dbError->numberAndDescription();
  return QString::fromUtf8(e.what());
}

std::optional<QString> failureOf(const std::function<void()>& step) {
  try {
    step();
    return std::nullopt;
  } catch (const std::exception& e) {
    return failureText(e);
  }
}

SavedPrint runSavedPrint(const QString& templatePath, const std::function<workbook::Workbook()>& fill,
                         const QString& label, const std::function<void()>& finished) {
  SavedPrint result;
  bool pending = true;
  // pending makes finished run only on the first call to done, whichever path gets there.
  const auto done = [&] {
    if (pending && finished) finished();
    pending = false;
  };
  if (!QFileInfo::exists(templatePath)) {
    done();
    result.message = PrintMessage{missingTemplateMessage(templatePath), PrintMessageKind::Warning};
    return result;
  }
  try {
    {
      workbook::Workbook book = fill();
      text::heartbeat();  // the fill is done; the save begins
      try {
        result.savedPath = book.show(label);
        result.status = SavedPrintStatus::Saved;
      } catch (const WorkbookError& e) {
        // Only a missing spreadsheet program keeps the saved file as a partial success; any other
        // workbook error is rethrown to the outer handler.
        if (e.kind() != WorkbookError::Kind::NoSpreadsheetProgram) throw;
        result.status = SavedPrintStatus::LaunchFailed;
        result.message = PrintMessage{e.message(), PrintMessageKind::Warning};
      }
    }  // the workbook is freed on a thread of its own: the job does not wait for that
    // Reached only after the workbook has gone out of scope, so the caller's progress display
    // stays up through the save and the hand-over.
    done();
  } catch (const std::exception& e) {
    done();
    result = SavedPrint{SavedPrintStatus::Failed, {}, PrintMessage{failureText(e), PrintMessageKind::Error}};
  }
  return result;
}

}  // namespace tavo::shell

/*
 * Shows print results in the program's message box and wraps runSavedPrint with a busy indicator.
 * The fill's progress passes through a FillAndSaveProgress into the indicator, and runSavedPrint
 * is handed the indicator's stop as a callback. Any message from the run is shown only after
 * runSavedPrint returns.
 */
#include "shell/printMessages.h"

#include "platform/ui/busyindicator.h"
#include "platform/ui/dialogs.h"
#include "platform/workbook/workbook.h"
#include "shell/core/helpers.h"

namespace tavo::shell {

void showPrintMessage(const PrintMessage& message) {
  ui::Icon icon = ui::Icon::None;
  switch (message.kind) {
    case PrintMessageKind::Plain:
      break;
    case PrintMessageKind::Warning:
      icon = ui::Icon::Exclamation;
      break;
    case PrintMessageKind::Error:
      icon = ui::Icon::Critical;
      break;
  }
  ui::msgBox(message.text, ui::Buttons::OK, icon, ui::kApplicationTitle);
}

bool spreadsheetProgramPresent() {
  if (IsExcelInstalled()) return true;
  showPrintMessage({kNoSpreadsheetProgram, PrintMessageKind::Warning});
  return false;
}

bool runTemplatePrint(
    const QString& templatePath,
    const std::function<workbook::Workbook(const std::function<void(int, int)>& progress)>& fill,
    QString* savedPath, const QString& label) {
  // Cleared first so that the caller never keeps a path from an earlier call if the run throws
  // before the result is copied out.
  if (savedPath) savedPath->clear();
  ui::BusyIndicator busy;
  // The percent runs on through the save: at its whole only when the file is written.
  workbook::FillAndSaveProgress percent([&busy](int done, int total) { busy.progress(done, total); });
  const SavedPrint result = runSavedPrint(
      templatePath, [&] { return fill([&percent](int done, int total) { percent.fill(done, total); }); },
      label, [&busy] { busy.stop(); });
  if (result.message) showPrintMessage(*result.message);
  if (savedPath) *savedPath = result.savedPath;
  // Any status other than Saved gives false, even when a message was shown.
  return result.status == SavedPrintStatus::Saved;
}

}  // namespace tavo::shell

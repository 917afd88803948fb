/*
 * Puts the core's start and database opening through the program's dialogs. startProgramFolder
 * shows a critical box on failure, or an exclamation box listing unprepared files.
 * askDatabaseFolder turns an input box into an optional answer, and the parameterless
 * OpenMainDatabase hands both callbacks to the core's overload.
 */
#include "shell/withDialogs.h"

#include <QApplication>
#include <QFont>
#include <optional>

#include "platform/ui/dialogs.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/startup.h"

namespace tavo::shell {

void installFonts() {
  QFont::insertSubstitutions(QStringLiteral("新細明體"),
                             {"AR PL UMing TW", "AR PL UMing TW MBE", "AR PL UMing"});
  QFont font(QStringLiteral("新細明體"));
  font.setPointSize(9);
  QApplication::setFont(font);
}

bool startProgramFolder() {
  QString error;
  QString notPrepared;
  if (!prepareProgramFolder(&error, &notPrepared)) {
    ui::msgBox(QStringLiteral("程式無法啟動：\r\n") + error, ui::Buttons::OK, ui::Icon::Critical);
    return false;
  }
  // Files that could not be prepared still let the start go on; only a failed preparation stops
  // it.
  if (!notPrepared.isEmpty()) ui::msgBox(notPrepared, ui::Buttons::OK, ui::Icon::Exclamation);
  return true;
}

std::optional<QString> askDatabaseFolder(const QString& prompt) {
  const QString answer = ui::inputBox(prompt);
  if (answer.isEmpty()) return std::nullopt;
  return answer;
}

}  // namespace tavo::shell

namespace tavo::shell {

bool OpenMainDatabase() {
  return OpenMainDatabase(tavo::shell::askDatabaseFolder,
                          [](const QString& message) { tavo::ui::msgBox(message); });
}

}  // namespace tavo::shell

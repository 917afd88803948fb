#pragma once
// One run of a spreadsheet print from its template to the saved and opened file, and what its failure
// shows. No widget: the caller shows the message it returns (printMessages.h for the windows, the print
// host for the quotation prints).
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace tavo::workbook {
class Workbook;
}

namespace tavo::shell {

// How a print's message is shown: plain, as a warning (the print was refused or the spreadsheet program
// did not start) or as an error.
enum class PrintMessageKind { Plain, Warning, Error };

struct PrintMessage {
  QString text;
  PrintMessageKind kind = PrintMessageKind::Warning;
  bool operator==(const PrintMessage&) const = default;
};

// The refusal of every print when no spreadsheet program is installed.
inline const QString kNoSpreadsheetProgram = QStringLiteral("系統偵測無 Excel\r\n無法列印");
// A template that is not there: "找不到列印範本：" CR LF and its path.
QString missingTemplateMessage(const QString& path);

// What a failed step shows: a database error as its number CR LF description, any other error its text.
QString failureText(const std::exception& e);
// Runs `step`; nothing when it returned, else what its failure shows.
std::optional<QString> failureOf(const std::function<void()>& step);

enum class SavedPrintStatus {
  Saved,         // saved, and opened unless TAVO3_NO_OPEN=1
  LaunchFailed,  // saved, but the spreadsheet program could not be started (the message names the file)
  Failed,        // nothing is left in output/
};

struct SavedPrint {
  SavedPrintStatus status = SavedPrintStatus::Failed;
  QString savedPath;                    // set when saved and opened
  std::optional<PrintMessage> message;  // what the caller shows; none when saved and opened
};

// A missing `templatePath` is refused with a warning before `fill` runs; `fill` opens the template and
// writes the copy, which is then saved under `label` in output/ and opened. `finished` is called once,
// when the file is saved and handed to the spreadsheet program (or the run has failed), before any
// message is due: the caller's busy cursor and progress stay up for the whole job and are gone before a
// message box. Every error `fill` or the save throws becomes an error message.
SavedPrint runSavedPrint(const QString& templatePath, const std::function<workbook::Workbook()>& fill,
                         const QString& label = {}, const std::function<void()>& finished = {});

}  // namespace tavo::shell

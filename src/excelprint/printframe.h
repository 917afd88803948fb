#pragma once
// The frame every spreadsheet print of the open quotation runs in: the spreadsheet-program test, the
// range check, the statistics rebuilt and numbered, the template dialog, a copy of the chosen template
// filled by the layout's steps and saved as a new file in output/. No widget: the window hands in a host
// that selects the tree's root, asks for the template, shows the messages and the progress; the print
// tests hand in one that does nothing or answers from scripted dialogs.
#include <QString>
#include <optional>

#include "excelprint/printentries.h"
#include "excelprint/printrun.h"
#include "platform/db/db.h"
#include "quotemodel/printoptions.h"
#include "shell/core/savedPrint.h"
#include "shell/core/settings.h"

namespace tavo::quotemodel {
class QuotationDocument;
}
namespace tavo::workbook {
class Workbook;
}

namespace tavo::excelprint {

// The template the entry presets in the dialog.
struct PrintPreset {
  QString folder;    // the print-template folder and the layout's subfolder
  QString fileName;  // the template's name alone
};

// What the window does for a print; the defaults do it without a window: no template is chosen and no
// message is shown.
class PrintHost {
 public:
  virtual ~PrintHost() = default;
  virtual bool spreadsheetProgramInstalled();
  // The template to fill, asked for in the "輸出檔案" dialog (kOutputDialogTitle, kOutputDialogFilter)
  // with `preset`; none when the user cancels.
  virtual std::optional<QString> chooseTemplate(const PrintPreset& /*preset*/) { return std::nullopt; }
  // Every message of the print, shown in a box titled with the program's name.
  virtual void showMessage(const shell::PrintMessage& /*message*/) {}
  // The company row of the main database; empty texts when there is no database or no row.
  virtual shell::Company readCompany();
  // The root shown (the lines on view stored first) and selected.
  virtual void selectRoot(quotemodel::QuotationDocument& document);
  virtual void busyCursor(bool /*on*/) {}
  // The progress box: from the print's start until the template dialog, and again from the choice of the
  // template until the saved file is handed on. Each span shows its box after its own half second.
  virtual void progressStart() {}
  virtual void progress(int /*done*/, int /*total*/) {}
  virtual void progressStop() {}
};

enum class PrintStatus {
  NoSpreadsheetProgram,
  BadRanges,
  NoStatistics,
  Cancelled,
  Failed,        // a message was shown; nothing is left in output/
  Saved,         // saved (and opened unless TAVO3_NO_OPEN=1)
  LaunchFailed,  // saved, but the spreadsheet program could not be started (its message names the file)
};

struct PrintResult {
  PrintStatus status = PrintStatus::Failed;
  QString savedPath;
  // The grouping the print set for itself (the area-paged print groups by level-1 group); the window
  // keeps it as the print left it.
  std::optional<quotemodel::PrintOptions::Group> groupMode;
};

// Runs one print. `sta` null refuses with `staError`. Every message is shown through the host; the busy
// cursor is off again on return.
PrintResult runPrint(PrintProcedure procedure, PrintInput& input, db::Database* sta,
                     const std::optional<db::DbError>& staError, const PrintPreset& preset, PrintHost& host);

// The dialog's title and filter.
inline const QString kOutputDialogTitle = QStringLiteral("輸出檔案");
inline const QString kOutputDialogFilter = QStringLiteral("Excel 活頁簿 (*.xlsx)|*.xlsx");

// The preparation of the frame without the dialog and the workbook: the root, the page-end totals, the
// statistics rebuilt and numbered and the layout's own counts. The print tests and the benchmark start
// here and fill a template with fillTemplate.
void preparePrint(PrintProcedure procedure, PrintRun& run, PrintHost& host,
                  std::optional<quotemodel::PrintOptions::Group>* groupModeSet = nullptr);
// Opens `templatePath` as a template and runs the layout's steps on it; throws WorkbookError and DbError.
workbook::Workbook fillTemplate(PrintProcedure procedure, PrintRun& run, const QString& templatePath);

}  // namespace tavo::excelprint

#pragma once
// The frame every spreadsheet print of the open quotation runs in: the spreadsheet-program test, the
// range check, the statistics rebuilt and numbered, the template dialog, a copy of the chosen template
// filled by the layout's steps and saved as a new file in output/. No widget: the window hands in a host
// that selects the tree's root, asks for the template, shows the messages and the progress; the print
// tests hand in one that does nothing or answers from scripted dialogs.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "excelprint/placeholders.h"
#include "excelprint/printentries.h"
#include "platform/db/db.h"
#include "quotation/model/printoptions.h"
#include "shell/core/settings.h"
#include "shell/core/savedPrint.h"

namespace tavo::quotation {
class QuotationDocument;
}
namespace tavo::workbook {
class Workbook;
}

namespace tavo::excelprint {

// Everything a layout reads besides the statistics database and the workbook. The header, page end,
// tree and area level are the document's; the customer's telephone, fax and contact are in its header
// as the last customer pick or file open left them.
struct PrintInput {
  quotation::QuotationDocument& document;
  quotation::PrintOptions options;
  shell::PrintRanges ranges;
  bool fixedHeader = false;
  shell::Company company;  // read by the frame when the print starts
  bool pricesHidden = false;
  bool costsHidden = false;
};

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
  virtual void selectRoot(quotation::QuotationDocument& document);
  virtual void busyCursor(bool /*on*/) {}
  // The progress box, from the template's opening to the save.
  virtual void progressStart() {}
  virtual void progress(int /*done*/, int /*total*/) {}
  virtual void progressStop() {}
};

// The values one print prepares for its layout steps.
struct PagedWalk;
struct PrintedLine;

struct PrintRun {
  PrintRun(PrintInput& in, db::Database& statistics) : input(in), sta(statistics) {}
  PrintInput& input;
  db::Database& sta;
  workbook::Workbook* book = nullptr;  // set once the chosen template is open
  int LineEstimate = 0;
  double TotalCost = 0;
  // The header's date split at "/" (year, month, day of "ee/mm/dd"), the placeholders' values and the
  // detail counters, set before the dialog.
  QStringList SplitParts;
  PlaceholderValues placeholderValues;
  std::array<int, 4> HeadingNumbers{1, 1, 1, 1};
  int ItemNumber = 1;
  // The detail pages a paged print prepares: the template's page and DetailPageCount - 1 copies.
  int DetailPageCount = 1;
  // The rows a paged print counted its pages by, written as they are; the statistics do not change
  // between the count and the writing.
  std::shared_ptr<const PagedWalk> pagedWalk;
  // The lines the continuous print counted its rows by, written as they are, for the same reason.
  std::shared_ptr<const std::vector<PrintedLine>> printedLines;
  std::function<void(int done, int total)> progress;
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
  std::optional<quotation::PrintOptions::Group> groupMode;
};

// Runs one print. `sta` null refuses with `staError`. Every message is shown through the host; the busy
// cursor is off again on return.
PrintResult runPrint(PrintProcedure procedure, PrintInput& input, db::Database* sta,
                     const std::optional<db::DbError>& staError, const PrintPreset& preset, PrintHost& host);

// The dialog's title and filter.
inline const QString kOutputDialogTitle = QStringLiteral("輸出檔案");
inline const QString kOutputDialogFilter = QStringLiteral("MS Excel Files (*.xlsx)|*.xlsx");

// The preparation of the frame without the dialog and the workbook: the root, the page-end totals, the
// statistics rebuilt and numbered and the layout's own counts. The print tests and the benchmark start
// here and fill a template with fillTemplate.
void preparePrint(PrintProcedure procedure, PrintRun& run, PrintHost& host,
                  std::optional<quotation::PrintOptions::Group>* groupModeSet = nullptr);
// Opens `templatePath` as a template and runs the layout's steps on it; throws WorkbookError and DbError.
workbook::Workbook fillTemplate(PrintProcedure procedure, PrintRun& run, const QString& templatePath);

// AlbyP with the fields the line lists print, at their places in 統計 (tre 0 to Rem 10): reading the other
// four into every row costs a sixth of the read.
inline const QString kPrintedLineList =
    QStringLiteral("SELECT tre, Des, Siz, Uni, Qua, Unp, Top, Unc, Toc, Rat, Rem FROM AlbyP");

// One line of the line lists as the statistics table holds it: numbers stay numbers, texts stay texts,
// null stays null.
struct PrintedLine {
  QString tre;
  QString name;  // Des directly followed by Siz
  QVariant Uni, Qua, Unp, Top, Unc, Toc, Rat, Rem;
  QString area;  // AoT, read only by a statement that has it as its twelfth field; "" where null
};
// Every line `sql` reads, in its order: the fields of kPrintedLineList, and AoT after them where the
// statement has it. Throws DbError.
std::vector<PrintedLine> readPrintedLines(db::Database& sta, const QString& sql = kPrintedLineList);

// The rows of a table or stored query of the statistics database, counted by the database: reading
// them into a record set only to count them costs more. Throws DbError.
int rowsOf(db::Database& sta, const QString& query);

}  // namespace tavo::excelprint

/*
 * Runs one print of the open quotation. runPrint refuses first, each refusal with one warning,
 * when there is no spreadsheet program, a range text is bad or the statistics database is missing.
 * It then calls preparePrint (root, page-end totals, numbered statistics, the procedure's own
 * counts), asks the host for the template, and hands fillTemplate to runSavedPrint, which opens
 * the template and runs the layout. The procedure's row from printProcedure decides the grouping,
 * the numbering, whether a detail sheet is needed and which steps run. BusyCursor and Progress
 * keep the host's cursor and progress calls paired on every return.
 */
#include "excelprint/printframe.h"

#include "excelprint/cover.h"
#include "excelprint/printprocedures.h"
#include "excelprint/rangecheck.h"
#include "excelprint/sheetframe.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/statistics.h"
#include "shell/core/helpers.h"
#include "shell/core/session.h"

namespace tavo::excelprint {

using quotemodel::PrintOptions;
using Group = PrintOptions::Group;
using tavo::db::Database;
using tavo::workbook::Workbook;

namespace {

// Worksheet 2's print titles and print area from the detail header range.
void setDetailPageSetup(Workbook& book, const shell::PrintRanges& ranges) {
  // A template with a single sheet gets no detail page setup rather than a failing call.
  if (book.worksheetCount() < 2) return;
  setPageSetupFromHeader(book.worksheet(2), ranges.detail.header);
}

// Turns the busy cursor off on every way out.
class BusyCursor {
 public:
  // off() clears on_, so turning the cursor off early before a message and again in the destructor
  // reaches the host only once.
  explicit BusyCursor(PrintHost& host) : host_(host) {
    host_.busyCursor(true);
    on_ = true;
  }
  ~BusyCursor() { off(); }
  void off() {
    if (on_) host_.busyCursor(false);
    on_ = false;
  }

 private:
  PrintHost& host_;
  bool on_ = false;
};

// Unlike BusyCursor, nothing shows on construction; start and stop can pair up more than once
// (before the dialog, after the choice), and the destructor stops only a running span.
class Progress {
 public:
  explicit Progress(PrintHost& host) : host_(host) {}
  ~Progress() { stop(); }
  void start() {
    host_.progressStart();
    on_ = true;
  }
  void stop() {
    if (on_) host_.progressStop();
    on_ = false;
  }

 private:
  PrintHost& host_;
  bool on_ = false;
};

}  // namespace

bool PrintHost::spreadsheetProgramInstalled() { return shell::IsExcelInstalled(); }

shell::Company PrintHost::readCompany() {
  const auto& db = shell::session().mainDatabase;
  // Without a main database the company is default-constructed.
  return db ? shell::Company::read(*db) : shell::Company{};
}

void PrintHost::selectRoot(quotemodel::QuotationDocument& document) {
  document.SwitchNodeView(quotemodel::QuoteTree::RootKey);
}

// The order matters: the root is selected and the page-end totals recalculated before the
// statistics are built from the document.
void preparePrint(PrintProcedure procedure, PrintRun& run, PrintHost& host,
                  std::optional<Group>* groupModeSet) {
  const PrintProcedureRow& row = printProcedure(procedure);
  PrintOptions& options = run.input.options;
  quotemodel::QuotationDocument& document = run.input.document;
  host.selectRoot(document);
  document.RecalcPageEndTotals();
  // The grouping is taken before the options change. Example: AreaPages with GroupMode PerArea
  // numbers with ByLevelOne, and alwaysByWorkType gives true.
  const Group groupMode = row.groupsByLevelOneItself ? Group::ByLevelOne : options.GroupMode;
  // The statistics of a large quotation take their time: the box's percent moves through them.
  quotereports::BuildNumberedStatisticsTable(run.sta, document, row.numbersByWorkType(groupMode),
                                             row.pathsAsStored ? Group::ByLevelOne : groupMode,
                                             [&host](int done, int total) { host.progress(done, total); });
  // Written back only after the statistics and reported through groupModeSet, so the caller can
  // keep the grouping the print chose.
  if (row.groupsByLevelOneItself) {
    options.GroupMode = Group::ByLevelOne;
    if (groupModeSet) *groupModeSet = options.GroupMode;
  }
  // The procedure's own counts run once the statistics and the final grouping are in place.
  if (row.prepare) row.prepare(run);
  // The placeholder values use the split date parts, so the split comes first; the item numbering
  // restarts at 1 for each run.
  run.SplitParts = splitDateParts(document.header().quoteDate);
  run.placeholderValues = placeholderValues(document.header(), run.SplitParts, run.input.company);
  run.ItemNumber = 1;
}

Workbook fillTemplate(PrintProcedure procedure, PrintRun& run, const QString& templatePath) {
  const PrintProcedureRow& row = printProcedure(procedure);
  Workbook book = Workbook::open(templatePath);
  // A cover or paged template must have its detail sheet: refused before anything is written.
  if (row.needsDetailSheet(run.input.options)) book.worksheet(2);
  // run.book points at the local workbook only while the steps run, and it is cleared before the
  // workbook is returned.
  run.book = &book;
  replaceTemplatePlaceholders(row.placeholders, book, run.input.ranges, run.input.fixedHeader,
                              run.placeholderValues);
  // The total cost is read only when the print shows cost columns; otherwise it stays 0.
  if (run.input.options.CostColumns) run.TotalCost = quotereports::readStatisticsTotals(run.sta).SumToc;
  if (row.layout) row.layout(run);
  if (row.detailPageSetup) setDetailPageSetup(book, run.input.ranges);
  run.book = nullptr;
  return book;
}

PrintResult runPrint(PrintProcedure procedure, PrintInput& input, Database* sta,
                     const std::optional<db::DbError>& staError, const PrintPreset& preset, PrintHost& host) {
  using shell::PrintMessageKind;
  const auto warn = [&host](const QString& text, PrintMessageKind kind = PrintMessageKind::Warning) {
    host.showMessage({text, kind});
  };
  PrintResult result;
  if (!host.spreadsheetProgramInstalled()) {
    warn(shell::kNoSpreadsheetProgram);
    result.status = PrintStatus::NoSpreadsheetProgram;
    return result;
  }
  if (const QString bad = checkPrintRanges(procedure, input.ranges, input.fixedHeader); !bad.isEmpty()) {
    warn(bad);
    result.status = PrintStatus::BadRanges;
    return result;
  }
  if (!sta) {
    // Without a given error, a file-not-found error naming sta.mdb is shown.
    const db::DbError error =
        staError.value_or(db::DbError(db::err::FileNotFound, QStringLiteral("找不到 sta.mdb")));
    warn(error.numberAndDescription());
    result.status = PrintStatus::NoStatistics;
    return result;
  }

  BusyCursor cursor(host);
  // The progress runs from the print's start: the statistics of a large quotation take their time too.
  Progress progress(host);
  progress.start();
  // PrintRun fixes what the print may show from the options as they stand here.
  PrintRun run(input, *sta);
  run.progress = [&host](int done, int total) { host.progress(done, total); };
  // The company is read inside the guarded block, so a failure there is shown as an error like a
  // failure in the preparation.
  const std::optional<QString> failure = shell::failureOf([&] {
    input.company = host.readCompany();
    preparePrint(procedure, run, host, &result.groupMode);
  });
  // Never over the template dialog or a message.
  progress.stop();
  if (failure) {
    // The cursor goes off before the error box, not at return.
    cursor.off();
    warn(*failure, PrintMessageKind::Error);
    result.status = PrintStatus::Failed;
    return result;
  }
  const std::optional<QString> chosen = host.chooseTemplate(preset);
  if (!chosen) {
    cursor.off();
    warn(QStringLiteral("取消列印"), PrintMessageKind::Plain);
    result.status = PrintStatus::Cancelled;
    return result;
  }
  // Again from the choice of the template until the spreadsheet program has the saved file.
  progress.start();
  // The last callback stops the progress and the cursor; runSavedPrint decides when it runs.
  const shell::SavedPrint saved = shell::runSavedPrint(
      *chosen, [&] { return fillTemplate(procedure, run, *chosen); }, input.document.header().quoteNumber,
      [&] {
        progress.stop();
        cursor.off();
      });
  if (saved.message) host.showMessage(*saved.message);
  result.savedPath = saved.savedPath;
  // Each saved-print status maps to the PrintStatus of the same name.
  switch (saved.status) {
    case shell::SavedPrintStatus::Saved:
      result.status = PrintStatus::Saved;
      break;
    case shell::SavedPrintStatus::LaunchFailed:
      result.status = PrintStatus::LaunchFailed;
      break;
    case shell::SavedPrintStatus::Failed:
      result.status = PrintStatus::Failed;
      break;
  }
  return result;
}

}  // namespace tavo::excelprint

// A print started from the quotation window, as a user starts it: the menu entry 報價單(區域) on a
// 1,000-line quotation, with its template dialog, the busy cursor and the progress box, against the same
// print run by the engine alone (no window, a host that shows nothing). The PATH holds an xdg-mime that
// takes 50 ms and counts its calls, as a desktop with xdg-utils has: the program asks it once at start-up,
// never during a print. Bars: no call during the prints; the window's median at most 1.5x the engine's.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <vector>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "../shared/quotation20000.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/text/paths.h"
#include "platform/ui/scripted_dialogs.h"
#include "quotation/frmQ.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationworkspace.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"

using namespace tavo;
using excelprint::PrintEntry;

namespace {

constexpr double kBarRatio = 1.5;

// Takes the runs by value, so sorting leaves the caller's vector as it was. An odd count gives the
// middle run; an even count gives the mean of the two middle ones: {3, 1, 2, 4} sorts to 1, 2, 3,
// 4 and gives 2.5.
double median(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  const size_t n = runs.size();
  return n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
}

// The owner execute permission lets the script run as a program found through PATH.
QString writeProgram(const QString& path, const QString& script) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(script.toUtf8());
  f.close();
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

// The constructor sets PATH before the background spreadsheet-opener lookup, so that lookup meets
// the counting xdg-mime. waitForDone then waits for every task of the global thread pool, so the
// start-up call is finished and counted before any print. Members are destroyed in reverse order,
// so home outlives the window's workspace and session.
struct Desktop {
  QTemporaryDir home;
  QString calls;
  tavo::shell::SessionGuard session;
  quotemodel::QuotationWorkspace workspace;
  quotation::frmQ* window = nullptr;

  Desktop() {
    qputenv("TAVO3_HOME", home.path().toUtf8());
    qputenv("TAVO3_NO_OPEN", "1");
    QDir().mkpath(home.path() + "/bin");
    calls = home.path() + "/xdg-mime-calls";
    writeProgram(home.path() + "/bin/xdg-mime",
                 QStringLiteral("#!/bin/sh\necho x >> '%1'\nsleep 0.05\necho calc.desktop\n").arg(calls));
    writeProgram(home.path() + "/bin/xdg-open", QStringLiteral("#!/bin/sh\nexit 0\n"));
    qputenv("PATH", (home.path() + "/bin:/usr/bin:/bin").toUtf8());
    // As the program's start does.
    text::lookUpSpreadsheetOpenerInBackground();
    QString error;
    if (!shell::prepareProgramFolder(&error) || !shell::createMissingDatabases(&error))
      qFatal("%s", qPrintable(error));
    QThreadPool::globalInstance()->waitForDone();

    session->user.rights = 0xFFF;
    session->user.chineseName = QStringLiteral("王小明");
    session->autoSave = {false, "0"};
    session->folders = shell::Folders::defaults();
    const QString file = home.path() + "/large.tvo";
    quotefile::saveQuotationFile(file, bench::buildQuotationFile({5, 10, 20}));
    window = static_cast<quotation::frmQ*>(quotation::makeQuotationWindow(workspace));
    window->show();
    ui::ScopedScriptedDialogs dialogs;
    dialogs.choose(file);
    window->OpenQuotationFile();
    QApplication::processEvents();
  }
  // One line per call; a missing file means no call yet.
  int xdgMimeCalls() const {
    QFile f(calls);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
  }
  QString templatePath() const {
    const excelprint::PrintEntryRow& row = excelprint::printEntry(PrintEntry::mPa);
    return session->folders.templates + '/' + QString::fromUtf8(row.folder) + '/' +
           QString::fromUtf8(row.templateName);
  }
  // Emptying the output folder between runs keeps the one-file check of the window's print exact.
  void clearOutput() const { QDir(home.path() + "/output").removeRecursively(); }
};

// A function-local static, built on first use and shared by both benchmarks, so they print from
// the same window and read the same count of calls.
Desktop& desktop() {
  static Desktop d;
  return d;
}

// Kept outside the benchmark so BM_EngineAlone's times are still there when BM_FromTheWindow
// computes its ratio.
std::vector<double>& engineRuns() {
  static std::vector<double> runs;
  return runs;
}

// Answers without any dialog: the spreadsheet program is reported installed and every preset gets
// the same template.
class QuietHost : public excelprint::PrintHost {
 public:
  QString templatePath;
  bool spreadsheetProgramInstalled() override { return true; }
  std::optional<QString> chooseTemplate(const excelprint::PrintPreset&) override { return templatePath; }
};

void BM_EngineAlone(benchmark::State& state) {
  Desktop& d = desktop();
  const excelprint::PrintEntryRow& row = excelprint::printEntry(PrintEntry::mPa);
  QuietHost host;
  host.templatePath = d.templatePath();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    excelprint::PrintInput input{d.window->document(),
                                 excelprint::entryOptions(row, {}, false, false, d.window->NoAreaLevel()),
                                 {},
                                 false,
                                 {}};
    const excelprint::PrintResult result =
        excelprint::runPrint(row.procedure, input, d.window->StatDb(), std::nullopt, {}, host);
    engineRuns().push_back(timer.nsecsElapsed() / 1e6);
    // Paused after the time is stored, so the status check and the cleanup fall outside both the
    // benchmark's clock and the recorded run.
    state.PauseTiming();
    if (result.status != excelprint::PrintStatus::Saved) tavo::bench::fail(state, "the print did not save");
    d.clearOutput();
    state.ResumeTiming();
  }
  state.counters["median_ms"] = median(engineRuns());
}

void BM_FromTheWindow(benchmark::State& state) {
  Desktop& d = desktop();
  ui::ScopedScriptedDialogs dialogs;
  const int callsBefore = d.xdgMimeCalls();
  std::vector<double> runs;
  bool everySaved = true;
  for (auto _ : state) {
    // The template is chosen again on each pass, for the template dialog of that print.
    dialogs.choose(d.templatePath());
    QElapsedTimer timer;
    timer.start();
    d.window->printEntryAction(PrintEntry::mPa)->trigger();
    runs.push_back(timer.nsecsElapsed() / 1e6);
    state.PauseTiming();
    // A saved print is taken to be exactly one file in the output folder.
    const bool saved = QDir(d.home.path() + "/output").entryList(QDir::Files).size() == 1;
    d.clearOutput();
    QApplication::processEvents();
    state.ResumeTiming();
    everySaved = everySaved && saved;
  }
  if (!everySaved) tavo::bench::fail(state, "the print did not save");
  const int calls = d.xdgMimeCalls() - callsBefore;
  // With no engine runs the ratio is 0. Otherwise, a window median of 180 ms over an engine median
  // of 150 ms gives 1.2, under the 1.5 bar.
  const double ratio = engineRuns().empty() ? 0 : median(runs) / median(engineRuns());
  state.counters["median_ms"] = median(runs);
  state.counters["xdg_mime_calls"] = calls;
  state.counters["ratio"] = ratio;
  // Any call to xdg-mime fails the run on its own, and the ratio is then not judged.
  if (calls > 0)
    tavo::bench::fail(state, "xdg-mime was asked during the prints");
  else
    bench::failOver(state, "the print from the window over the engine alone", ratio, kBarRatio, "x");
}

// Registered in this order, so the engine runs fill engineRuns before the window's runs are
// compared with them.
BENCHMARK(BM_EngineAlone)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FromTheWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // The callback deletes the shared window; the static Desktop itself is not deleted here.
  return tavo::bench::runWithApplication<QApplication>(argc, argv, nullptr, [] { delete desktop().window; });
}

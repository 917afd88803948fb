// The quotation window with a 20,000-line quotation open (500 leaves of 40 lines), against the same
// window empty: resident memory after malloc_trim, so only what the window keeps counts. Bar: at most
// 25 MiB above the empty window. The root is shown after the open, the view holding every line.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "../shared/quotation20000.h"
#include "platform/ui/scripted_dialogs.h"
#include "quotation/frmQ.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationworkspace.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"

using namespace tavo;

namespace {

constexpr double kBarMiB = 25;

// malloc_trim(0) first hands free heap pages back to the system, so memory already freed is not
// counted as resident. The second field of /proc/self/statm is resident pages, times the page size
// and over 1024 squared: 12,800 pages of 4,096 bytes give 50 MiB. An unreadable file or a line
// with fewer than two fields gives 0.
double residentMiB() {
  malloc_trim(0);
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void BM_WindowWith20000Lines(benchmark::State& state) {
  QTemporaryDir home;
  // Both variables are set before prepareProgramFolder and createMissingDatabases run, in that
  // order; a failure in either stops the run with its error text.
  qputenv("TAVO3_HOME", home.path().toUtf8());
  qputenv("TAVO3_NO_OPEN", "1");
  QString error;
  if (!shell::prepareProgramFolder(&error) || !shell::createMissingDatabases(&error))
    qFatal("%s", qPrintable(error));
  shell::SessionGuard session;
  session->user.rights = 0xFFF;
  session->autoSave = {false, "0"};
  session->folders = shell::Folders::defaults();
  const QString file = home.path() + "/large.tvo";
  // The file is written once before the loop, so its save is outside both measurements.
  quotefile::saveQuotationFile(file, bench::buildQuotationFile());

  double empty = 0, open = 0;
  for (auto _ : state) {
    quotemodel::QuotationWorkspace workspace;
    auto* window = static_cast<quotation::frmQ*>(quotation::makeQuotationWindow(workspace));
    window->show();
    QApplication::processEvents();
    // Measured after show and processEvents, so the empty window's pending events have already
    // run.
    empty = residentMiB();
    {
      // The scripted choice of file lives only inside the braces and ends before the second
      // measurement.
      ui::ScopedScriptedDialogs dialogs;
      dialogs.choose(file);
      window->OpenQuotationFile();
    }
    QApplication::processEvents();
    open = residentMiB();
    state.counters["viewLines"] = window->document().model().viewRowCount();
    // The events after the delete let deferred deletions finish before the next iteration builds a
    // new workspace.
    delete window;
    QApplication::processEvents();
  }
  state.counters["empty_MiB"] = empty;
  state.counters["open_MiB"] = open;
  state.counters["above_MiB"] = open - empty;
  // The bar is on the difference: 40 MiB empty and 62 MiB open give 22, under 25.
  bench::failOver(state, "the open quotation above the empty window", open - empty, kBarMiB, "MiB");
}
BENCHMARK(BM_WindowWith20000Lines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::runWithApplication<QApplication>(argc, argv); }

// The user's whole wait for a large print, as the window runs it: from the answer that starts the work
// (the template dialog's for mPs and mPac on a 20,000-line quotation, the list's 列印 for the list of all
// 34 fields of 20,000 customers) to the busy box's close, with the moment the spreadsheet program was
// started beside it. The program is a stand-in script on the PATH; when it was started is read from the
// kernel's record of its process (to the clock tick), so no delay of the script itself counts. Bar: the
// box closes within 100 ms of the hand-over (median of the runs), since nothing the user waits for may
// run after it.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <optional>
#include <vector>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "../shared/quotation20000.h"
#include "customers.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/ui/busyindicator.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"
#include "records/printCommand.h"
#include "shell/core/session.h"

using namespace tavo;

namespace {

constexpr int kRuns = 3;
constexpr double kBarAfterHandOverMs = 100;

// Now on the clock the kernel dates processes by (time since boot), in ms.
double bootMs() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The stand-in spreadsheet program, alone on the PATH; it writes its /proc stat line into `moment`.
class StandIn {
 public:
  StandIn() {
    const QString bin = dir_.path() + "/bin";
    QDir().mkpath(bin);
    moment_ = dir_.path() + "/moment.txt";
    QFile script(bin + "/soffice");
    script.open(QIODevice::WriteOnly);
    script.write(QStringLiteral("#!/bin/sh\nread -r stat < /proc/$$/stat\necho \"$stat\" > '%1'\n")
                     .arg(moment_)
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    path_ = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8());
    qunsetenv("TAVO3_NO_OPEN");
  }
  ~StandIn() {
    qputenv("PATH", path_);
    qputenv("TAVO3_NO_OPEN", "1");
  }
  void reset() { QFile::remove(moment_); }
  // When the program's process was made, on bootMs()'s clock; nothing when it did not start in ten s.
  std::optional<double> startedAtMs() const {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
      QFile file(moment_);
      const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
      const qsizetype name = text.lastIndexOf(')');
      const QList<QByteArray> fields = name < 0 ? QList<QByteArray>() : text.mid(name + 2).split(' ');
      // The fields after the name start with the third; the 22nd is the start in clock ticks.
      if (fields.size() > 19) return fields[19].toDouble() * 1e3 / double(sysconf(_SC_CLK_TCK));
      QThread::msleep(5);
    }
    return std::nullopt;
  }

 private:
  QTemporaryDir dir_;
  QString moment_;
  QByteArray path_;
};

// The moments of one run, on bootMs()'s clock.
struct Wait {
  double answered = 0, handedOver = 0, closed = 0;
};

// The runs' figures beside each other, and the bar on the time after the hand-over.
void report(benchmark::State& state, const char* what, const std::vector<Wait>& waits) {
  std::vector<double> whole, handOver, after;
  for (const Wait& w : waits) {
    whole.push_back(w.closed - w.answered);
    handOver.push_back(w.handedOver - w.answered);
    after.push_back(w.closed - w.handedOver);
  }
  if (waits.empty()) return;
  const double medianAfter = bench::Laps::medianOf(after);
  state.counters["wait_ms"] = bench::Laps::medianOf(whole);
  state.counters["handover_ms"] = bench::Laps::medianOf(handOver);
  state.counters["after_handover_ms"] = medianAfter;
  std::fprintf(
      stderr,
      "%s: the box closed %.0f ms after the answer, the program started at %.0f ms: %.0f ms after it\n", what,
      bench::Laps::medianOf(whole), bench::Laps::medianOf(handOver), medianAfter);
  bench::failOver(state, std::string(what) + ": the box's close after the hand-over", medianAfter,
                  kBarAfterHandOverMs);
}

// Runs `once` after a warm-up as often as the benchmark asks and reports the waits; `failure` says what
// went wrong in a run that gave none.
void measure(benchmark::State& state, const char* what, const std::function<std::optional<Wait>()>& once,
             const char* failure) {
  bench::warmUp(once);
  std::vector<Wait> waits;
  for (auto _ : state) {
    if (const std::optional<Wait> wait = once())
      waits.push_back(*wait);
    else
      bench::fail(state, failure);
  }
  report(state, what, waits);
}

// The window's part in a quotation print: the box of the window, and the moments of the answer and
// the box's close.
class WindowHost : public excelprint::PrintHost {
 public:
  QString templatePath;
  Wait wait;
  bool spreadsheetProgramInstalled() override { return true; }
  std::optional<QString> chooseTemplate(const excelprint::PrintPreset&) override {
    wait.answered = bootMs();
    return templatePath;
  }
  void progressStart() override {
    busy_ = std::make_unique<ui::BusyIndicator>();
    percent_ = std::make_unique<workbook::FillAndSaveProgress>([this](int done, int total) {
      if (busy_) busy_->progress(done, total);
    });
  }
  void progress(int done, int total) override {
    if (percent_) percent_->fill(done, total);
  }
  void progressStop() override {
    percent_.reset();
    busy_.reset();
    wait.closed = bootMs();  // the last one ends the job
  }

 private:
  std::unique_ptr<ui::BusyIndicator> busy_;
  std::unique_ptr<workbook::FillAndSaveProgress> percent_;
};

struct Quotation {
  QTemporaryDir home;
  std::shared_ptr<db::Database> sta;
  quotemodel::QuotationDocument document;
  Quotation() {
    qputenv("TAVO3_HOME", home.path().toUtf8());
    const QString path = home.path() + "/sta.mdb";
    shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, path);
    sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, path);
    document.fromFileData(bench::buildQuotationFile());
  }
};

void BM_WaitForTwentyThousandLinePrint(benchmark::State& state, excelprint::PrintEntry entry) {
  static Quotation quotation;
  qputenv("TAVO3_HOME", quotation.home.path().toUtf8());
  const excelprint::PrintEntryRow& row = excelprint::printEntry(entry);
  StandIn standIn;
  const auto once = [&]() -> std::optional<Wait> {
    standIn.reset();
    WindowHost host;
    host.templatePath = QStringLiteral(TAVO3_DATA_BUILD_DIR "/") + row.folder + QLatin1Char('/') +
                        QString::fromUtf8(row.templateName);
    excelprint::PrintInput input{
        quotation.document,
        excelprint::entryOptions(row, {}, false, false, quotation.document.model().NoAreaLevel),
        {},
        false,
        {}};
    const excelprint::PrintResult result =
        excelprint::runPrint(row.procedure, input, quotation.sta.get(), std::nullopt, {}, host);
    const std::optional<double> started = standIn.startedAtMs();
    QDir(quotation.home.path() + "/output").removeRecursively();
    if (result.status != excelprint::PrintStatus::Saved || !started) return std::nullopt;
    host.wait.handedOver = *started;
    return host.wait;
  };
  measure(state, row.name, once, "the print was not handed over");
}

void BM_WaitForTwentyThousandCustomerList(benchmark::State& state) {
  static bench::Customers customers(20000);
  qputenv("TAVO3_HOME", (customers.dir.path() + "/home").toUtf8());
  shell::session().mainDatabase = customers.db;
  shell::session().user.rights = 4095;
  StandIn standIn;
  const auto once = [&]() -> std::optional<Wait> {
    standIn.reset();
    Wait wait;
    wait.answered = bootMs();
    const bool saved = records::runRecordPrint(
        records::Book::Customers, records::listTemplate(records::Book::Customers),
        [&](db::Database& db, const records::PrintProgress& progress) {
          return records::fillRecordList(db, records::Book::Customers, customers.fields, progress);
        });
    wait.closed = bootMs();  // the box closes as the command returns, with no message to show
    const std::optional<double> started = standIn.startedAtMs();
    QDir(customers.dir.path() + "/home/output").removeRecursively();
    if (!saved || !started) return std::nullopt;
    wait.handedOver = *started;
    return wait;
  };
  measure(state, "list of 20,000 customers", once, "the list was not handed over");
  shell::session().mainDatabase.reset();
}

const bool registered = [] {
  for (const excelprint::PrintEntry entry : {excelprint::PrintEntry::mPs, excelprint::PrintEntry::mPac})
    benchmark::RegisterBenchmark(
        (std::string("BM_WaitForTwentyThousandLinePrint/") + excelprint::printEntry(entry).name).c_str(),
        BM_WaitForTwentyThousandLinePrint, entry)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRuns);
  benchmark::RegisterBenchmark("BM_WaitForTwentyThousandCustomerList", BM_WaitForTwentyThousandCustomerList)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kRuns);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return bench::runWithApplication<QApplication>(argc, argv); }

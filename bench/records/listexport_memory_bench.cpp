// Peak memory of the list of all 34 customer fields over 20,000 customers, from the template to the saved
// file: bar 300 MB of resident memory at the peak (the process's high-water mark, reset before the
// export, so the customers' database does not count). Five such exports in one process, as a user makes
// them one after another: each peaks within 10 % of the first, so nothing an export leaves behind piles
// up. The process takes memory as the program does (its start-up setting, in runWithApplication) and
// gives it back only where the program does: the heap trims are counted and reported.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "../shared/trimcount.h"
#include "customers.h"
#include "platform/workbook/workbook.h"

using namespace tavo;
#include "../shared/proc_status.h"

namespace {

constexpr int kCustomers = 20000;

// Starts a new high-water mark at the current resident size.
void resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

void BM_ExportAllCustomerFieldsPeak(benchmark::State& state) {
  bench::Customers customers(kCustomers);
  db::Database* db = customers.db.get();
  const QStringList& fields = customers.fields;
  const QString out = customers.dir.path() + "/list.xlsx";
  double before = 0, peak = 0;
  for (auto _ : state) {
    resetPeak();
    before = statusMb("VmRSS:");
    records::fillRecordList(*db, records::Book::Customers, fields).saveAs(out);
    peak = statusMb("VmHWM:");
  }
  state.counters["rss_before_MB"] = before;
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = double(QFile(out).size()) / (1 << 20);
  if (workbook::Workbook::open(out).worksheet(1).cell(kCustomers + 2, 34).text().isEmpty())
    tavo::bench::fail(state, "not every customer was written");
  std::fprintf(stderr, "list export of %d customers: peak %.0f MB resident (%.0f MB before), bar 300 MB\n",
               kCustomers, peak, before);
  tavo::bench::failOver(state, "the peak of a list export", peak, 300, "MB");
}
BENCHMARK(BM_ExportAllCustomerFieldsPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FiveExportsInOneProcess(benchmark::State& state) {
  bench::Customers customers(kCustomers);
  db::Database* db = customers.db.get();
  const QStringList& fields = customers.fields;
  const QString out = customers.dir.path() + "/list.xlsx";
  std::vector<double> before, peaks;
  const int trimsBefore = bench::heapTrims();
  for (auto _ : state) {
    // Only the high-water mark is reset here: whatever the program keeps or does not give back counts.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    for (int i = 0; i < 5; ++i) {
      if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
        clear.close();
      }
      before.push_back(statusMb("VmRSS:"));
      records::fillRecordList(*db, records::Book::Customers, fields).saveAs(out);
      peaks.push_back(statusMb("VmHWM:"));
    }
  }
  const int trims = bench::heapTrims() - trimsBefore;
  for (size_t i = 0; i < peaks.size(); ++i) {
    state.counters["before" + std::to_string(i + 1) + "_MB"] = before[i];
    state.counters["peak" + std::to_string(i + 1) + "_MB"] = peaks[i];
  }
  const double ratio = *std::max_element(peaks.begin(), peaks.end()) / peaks.front();
  state.counters["highest_over_first"] = ratio;
  state.counters["trims"] = trims;
  std::fprintf(stderr,
               "five list exports: peaks %.0f %.0f %.0f %.0f %.0f MB (before %.0f %.0f %.0f %.0f %.0f MB), "
               "highest/first %.2f, bar 1.10; %d heap trims\n",
               peaks[0], peaks[1], peaks[2], peaks[3], peaks[4], before[0], before[1], before[2], before[3],
               before[4], ratio, trims);
  tavo::bench::failOver(state, "the highest peak of five list exports over the first", ratio, 1.10, "x");
}
BENCHMARK(BM_FiveExportsInOneProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::runWithApplication<QCoreApplication>(argc, argv); }

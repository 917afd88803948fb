// The record prints over 10,000 customers with every field filled: the list of all 34 fields from the
// template to the saved file, bar 3 s; the mailing labels from the template to the saved file, bar 1 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "customers.h"
#include "platform/workbook/workbook.h"

using namespace tavo;

namespace {

// Used both to fill the database and to find the last customer in each check.
constexpr int kCustomers = 10000;

using bench::Customers;

// One shared instance, built on first use: both benchmarks read the same database, and the fill
// happens before any warm-up or lap.
Customers& customers() {
  static Customers c(kCustomers);
  return c;
}

void BM_ExportAllCustomerFields(benchmark::State& state) {
  Customers& c = customers();
  const QString out = c.dir.path() + "/list.xlsx";
  const auto run = [&] { records::fillRecordList(*c.db, records::Book::Customers, c.fields).saveAs(out); };
  bench::warmUp(run);
  bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    run();
  }
  // kCustomers + 2 is the last customer's row (customers start at row 3), and column 34 is the
  // last of the 34 fields.
  if (workbook::Workbook::open(out).worksheet(1).cell(kCustomers + 2, 34).text().isEmpty())
    tavo::bench::fail(state, "not every customer was written");
  else
    bench::failSlowerThan(state, "list of 34 fields over 10,000 customers", laps, 3000);
}
BENCHMARK(BM_ExportAllCustomerFields)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CustomerLabels(benchmark::State& state) {
  Customers& c = customers();
  const QString out = c.dir.path() + "/labels.xlsx";
  const auto run = [&] { records::fillMailingLabels(*c.db, records::Book::Customers).saveAs(out); };
  bench::warmUp(run);
  bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    run();
  }
  // Labels go three to a band of 5 rows from row 2. The last customer, index 9999, sits in band
  // 9999 / 3 = 3333, so lastTop = 2 + 5 × 3333 = 16667. Since 9999 % 3 = 0, it is the first label
  // of its band, in column 1.
  const int lastTop = 2 + 5 * ((kCustomers - 1) / 3);
  if (workbook::Workbook::open(out).worksheet(1).cell(lastTop + 3, 1).text().isEmpty())
    tavo::bench::fail(state, "not every customer was written");
  else
    bench::failSlowerThan(state, "mailing labels of 10,000 customers", laps, 1000);
}
// Five timed runs after the warm-up.
BENCHMARK(BM_CustomerLabels)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::runWithApplication<QCoreApplication>(argc, argv); }

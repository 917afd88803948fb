// Rebuilding table 統計 from a 20,000-line quotation in 500 leaves and numbering its groups, as every
// group print does first, in each group mode, on a sta.mdb as first start creates it. Bar: 100 ms.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "../shared/quotation20000.h"
#include "platform/db/db.h"
#include "quotefile/statistics.h"
#include "shell/core/firstStartDatabases.h"

using namespace tavo::quotefile;

namespace {

// The big quotation, shown at its root, and a sta.mdb as first start creates it.
struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<tavo::db::Database> sta;
  tavo::bench::QuotationModel model;
  Fixture() {
    const QString path = dir.path() + "/sta.mdb";
    tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
    sta = tavo::shell::openDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
    tavo::bench::buildQuotation(model);
  }
};

// What a print runs: the rebuild writes each row numbered.
void BM_RebuildAndNumberStatistics(benchmark::State& state) {
  const auto mode = GroupMode(state.range(0));
  Fixture f;
  for (auto _ : state) BuildNumberedStatisticsTable(*f.sta, f.model, mode != GroupMode::ByLevelOne, mode);
  state.counters["rows"] = f.sta->openRecordset("統計").recordCount();
  state.SetItemsProcessed(state.iterations() * f.model.viewRowCount());
}
BENCHMARK(BM_RebuildAndNumberStatistics)
    ->ArgName("GroupMode")
    ->Arg(int(GroupMode::ByLevelOne))
    ->Arg(int(GroupMode::ByWorkType))
    ->Arg(int(GroupMode::ByWorkTypePerArea))
    ->Unit(benchmark::kMillisecond);

// The rebuild alone, as the report prints run it.
void BM_RebuildOnly(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) BuildStatisticsTable(*f.sta, f.model);
}
BENCHMARK(BM_RebuildOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

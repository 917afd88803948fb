// Rebuilding table 統計 from a 20,000-line quotation in 500 leaves and numbering its groups, as every
// group print does first, in each group mode, on a sta.mdb as first start creates it. Bar: 100 ms.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "../shared/quotation20000.h"
#include "platform/db/db.h"
#include "quotefile/statistics.h"
#include "shell/firstStartDatabases.h"

using namespace tavo::quotefile;

namespace {

void BM_RebuildAndNumberStatistics(benchmark::State& state) {
  const auto mode = GroupMode(state.range(0));
  QTemporaryDir dir;
  const QString path = dir.path() + "/sta.mdb";
  tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
  auto sta = tavo::shell::openDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
  tavo::bench::QuotationModel model;
  tavo::bench::buildQuotation(model);
  for (auto _ : state) {
    BuildStatisticsTable(*sta, model);
    NumberStatisticsGroups(*sta, mode != GroupMode::ByLevel1, model.NoAreaLevel, mode);
  }
  state.counters["rows"] = sta->openRecordset("統計").recordCount();
  state.SetItemsProcessed(state.iterations() * model.viewRowCount());
}
BENCHMARK(BM_RebuildAndNumberStatistics)
    ->ArgName("GroupMode")
    ->Arg(int(GroupMode::ByLevel1))
    ->Arg(int(GroupMode::ByWorkType))
    ->Arg(int(GroupMode::ByWorkTypeThenArea))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

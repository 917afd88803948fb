// Rebuilding table 統計 from a 20,000-line quotation in 500 leaves and numbering its groups, as every
// group print does first, in each group mode, on a sta.mdb as first start creates it and as the program
// opens it. Bar: 50 ms by wall time (the median run; the machine is shared), with no disk sync at all,
// since the rows are rebuilt before every use: a sync is an error, and so is a median over the bar.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "../shared/bars.h"
#include "../shared/quotation20000.h"
#include "platform/db/db.h"
#include "quotereports/statistics.h"
#include "shell/core/firstStartDatabases.h"
#include "synccount.h"

using namespace tavo::quotereports;

namespace {

constexpr double kBarMs = 50;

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

template <typename Rebuild>
void timeRebuilds(benchmark::State& state, Fixture& f, Rebuild rebuild) {
  std::vector<double> runs;
  tavo::test::startCountingSyncs();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    rebuild();
    runs.push_back(timer.nsecsElapsed() / 1e6);
  }
  const qsizetype syncs = tavo::test::syncedFiles().size();
  std::sort(runs.begin(), runs.end());
  const double medianMs = runs[runs.size() / 2];
  state.counters["median_ms"] = medianMs;
  state.counters["syncs"] = double(syncs);
  state.counters["rows"] = f.sta->openRecordset("統計").recordCount();
  state.SetItemsProcessed(state.iterations() * f.model.viewRowCount());
  if (syncs)
    state.SkipWithError("the rebuild waited on the disk");
  else
    tavo::bench::failOver(state, "statistics rebuild, median run", medianMs, kBarMs);
}

// What a print runs: the rebuild writes each row numbered.
void BM_RebuildAndNumberStatistics(benchmark::State& state) {
  const auto mode = GroupMode(state.range(0));
  Fixture f;
  timeRebuilds(state, f,
               [&] { BuildNumberedStatisticsTable(*f.sta, f.model, mode != GroupMode::ByLevelOne, mode); });
}
BENCHMARK(BM_RebuildAndNumberStatistics)
    ->ArgName("GroupMode")
    ->Arg(int(GroupMode::ByLevelOne))
    ->Arg(int(GroupMode::ByWorkType))
    ->Arg(int(GroupMode::ByWorkTypePerArea))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The rebuild alone, as the report prints run it.
void BM_RebuildOnly(benchmark::State& state) {
  Fixture f;
  timeRebuilds(state, f, [&] { BuildStatisticsTable(*f.sta, f.model); });
}
BENCHMARK(BM_RebuildOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

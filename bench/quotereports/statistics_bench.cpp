// Rebuilding table 統計 from a 20,000-line quotation in 500 leaves and numbering its groups, as every
// group print does first, in each group mode, on a sta.mdb as first start creates it and as the program
// opens it. Bar: 40 ms by wall time (the median of kRuns runs after one before the clock; the machine is
// shared), with no disk sync at all, since the rows are rebuilt before every use: a sync is an error, and
// so is a median over the bar.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <string>

#include "../shared/bars.h"
#include "../shared/main.h"
#include "../shared/quotation20000.h"
#include "platform/db/db.h"
#include "quotereports/statistics.h"
#include "shell/core/firstStartDatabases.h"
#include "synccount.h"

using namespace tavo::quotereports;

namespace {

constexpr double kBarMs = 40;
constexpr int kRuns = 15;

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
void timeRebuilds(benchmark::State& state, const std::string& what, Fixture& f, Rebuild rebuild) {
  tavo::test::startCountingSyncs();
  tavo::bench::warmUp(rebuild);
  tavo::bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    rebuild();
  }
  const qsizetype syncs = tavo::test::syncedFiles().size();
  state.counters["syncs"] = double(syncs);
  state.counters["rows"] = f.sta->openRecordset("統計").recordCount();
  state.SetItemsProcessed(state.iterations() * f.model.viewRowCount());
  if (syncs) tavo::bench::fail(state, "the rebuild waited on the disk");
  tavo::bench::failSlowerThan(state, what, laps, kBarMs);
}

// What a print runs: the rebuild writes each row numbered.
void BM_RebuildAndNumberStatistics(benchmark::State& state) {
  const auto mode = GroupMode(state.range(0));
  Fixture f;
  timeRebuilds(state, "statistics rebuilt and numbered in group mode " + std::to_string(int(mode)), f,
               [&] { BuildNumberedStatisticsTable(*f.sta, f.model, mode != GroupMode::ByLevelOne, mode); });
}
BENCHMARK(BM_RebuildAndNumberStatistics)
    ->ArgName("GroupMode")
    ->Arg(int(GroupMode::ByLevelOne))
    ->Arg(int(GroupMode::ByWorkType))
    ->Arg(int(GroupMode::ByWorkTypePerArea))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns)
    ->UseRealTime();

// The rebuild alone, as the report prints run it.
void BM_RebuildOnly(benchmark::State& state) {
  Fixture f;
  timeRebuilds(state, "statistics rebuilt", f, [&] { BuildStatisticsTable(*f.sta, f.model); });
}
BENCHMARK(BM_RebuildOnly)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return tavo::bench::benchmarkMain(argc, argv); }

// The statistics by work type from a 20,000-line quotation in 500 leaves: table 統計 rebuilt, the view's
// rows read, and the statistics workbook filled from the template and saved. Bar: 300 ms.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "../shared/bars.h"
#include "../shared/main.h"
#include "../shared/quotation20000.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "quotereports/statistics.h"
#include "quotereports/statisticsView.h"
#include "shell/core/firstStartDatabases.h"

using namespace tavo::quotereports;

namespace {

// The database and the 20,000-line model are built once, outside the laps. Each run rebuilds 統計
// and reads the view by work type. It then fills sheet 1 of a workbook opened fresh from the
// template and saves it over the same file.
void BM_WorkTypeViewAndPrint(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/sta.mdb";
  tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
  auto sta = tavo::shell::openDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
  tavo::bench::QuotationModel model;
  tavo::bench::buildQuotation(model);
  // TEMPLATES_DIR is a build-time macro, joined to the template's file name.
  const QString templatePath = QStringLiteral(TEMPLATES_DIR "/") + statisticsTemplate();
  const QString saved = dir.path() + "/統計.xlsx";
  size_t rows = 0;
  const auto run = [&] {
    BuildStatisticsTable(*sta, model);
    const StatisticsView view = readStatisticsView(*sta, StatisticsBy::WorkType, model.NoAreaLevel,
                                                   PrintShows::ofRights(false, false));
    auto book = tavo::workbook::Workbook::open(templatePath);
    fillStatisticsSheet(book.worksheet(1), view);
    book.saveAs(saved);
    // The row count of the last run, reported as the grid-rows counter.
    rows = view.rows.size();
  };
  tavo::bench::warmUp(run);
  tavo::bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    run();
  }
  state.counters["grid rows"] = double(rows);
  // Fails when the laps exceed 300 ms.
  tavo::bench::failSlowerThan(state, "statistics by work type, viewed and printed", laps, 300);
}
BENCHMARK(BM_WorkTypeViewAndPrint)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::benchmarkMain(argc, argv); }

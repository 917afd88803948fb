// Both delivered reports of a 1,000-line quotation run to PDF: pt.mdb with 1,291 pbody rows (the detail
// data of about 1,000 lines with their headings, subtotals and fillers: 38 pages) and 30 pfp rows. Bar:
// both reports in at most 1 s. The detail report of the same quotation opens its preview (read, every
// page laid out in the preview window) within 1 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "platform/preview/preview.h"
#include "platform/report/report.h"
#include "report_fixture.h"

namespace {

struct Fixture {
  QTemporaryDir dir;
  QString data;
  Fixture() {
    data = dir.path() + "/pt.mdb";
    auto db = tavo::test::createPrintDatabase(data);
    tavo::test::appendRows(*db, "pfp", tavo::test::coverRows(26));  // 26 work types: 30 rows
    tavo::test::appendRows(*db, "pbody", tavo::test::detailRows(33 + 37 * 34));
  }
};

void BM_CoverAndDetailToPdf(benchmark::State& state) {
  static Fixture fixture;
  int pages = 0;
  const auto run = [&] {
    pages = 0;
    for (const char* report : {"fp.rpt", "pb.rpt"}) {
      tavo::report::ReportRenderer crPt;
      crPt.setPdfFolder(fixture.dir.path() + "/pdf");
      crPt.setDataFile(fixture.data);
      crPt.setReportFile(tavo::test::deliveredReport(report));
      crPt.run();
      pages += crPt.lastPageCount();
    }
  };
  tavo::bench::warmUp(run);
  tavo::bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    run();
  }
  state.counters["pages"] = pages;
  tavo::bench::failSlowerThan(state, "both reports to PDF", laps, 1000);
}
BENCHMARK(BM_CoverAndDetailToPdf)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_DetailPreviewOpens(benchmark::State& state) {
  static Fixture fixture;
  int pages = 0;
  const auto run = [&] {
    tavo::report::ReportRenderer crPt;
    crPt.setDataFile(fixture.data);
    crPt.setReportFile(tavo::test::deliveredReport("pb.rpt"));
    tavo::preview::ReportPreview preview(crPt.prepare(), {});
    pages = preview.view()->pageCount();
  };
  tavo::bench::warmUp(run);
  tavo::bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    run();
  }
  state.counters["pages"] = pages;
  tavo::bench::failSlowerThan(state, "the detail preview", laps, 1000);
}
BENCHMARK(BM_DetailPreviewOpens)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  return tavo::bench::runWithApplication<QApplication>(argc, argv, [] { tavo::test::installReportFonts(); });
}

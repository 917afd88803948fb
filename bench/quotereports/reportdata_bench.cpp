// The report print of a 1,000-line quotation (4 areas of 25 work types, 10 lines each, both fees and
// the notes): the cover and the detail data written into pt.mdb, then both delivered reports run over it
// to PDF, as opening the menu 列印(&R) and its two items do. Bar: at most 1 s for all four.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "platform/db/db.h"
#include "platform/report/report.h"
#include "platform/text/paths.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/reportData.h"
#include "shell/core/firstStartDatabases.h"

using namespace tavo::quotereports;
using namespace tavo::quotefile;
using tavo::quotemodel::QuoteTree;

namespace {

// Built once per benchmark. It owns the temporary folder holding freshly created sta.mdb and
// pt.mdb, their open connections, and a document read from a 1,000-line quotation with both fees
// and two notes.
struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<tavo::db::Database> sta, pt;
  tavo::quotemodel::QuotationDocument document;
  // The company block handed to both writers.
  tavo::shell::Company company{
      "禾豐室內裝修工程有限公司", "台北市信義路三段100號", "02-27001234", "02-27005678", "12345678",
      "service@example.tw"};
  // Both delivered databases are created before either is opened; pt.mdb is opened with
  // openPrintDatabase, unlike sta.mdb.
  Fixture() {
    using tavo::shell::DeliveredDatabase;
    tavo::shell::createDeliveredDatabase(DeliveredDatabase::Statistics, dir.path() + "/sta.mdb");
    tavo::shell::createDeliveredDatabase(DeliveredDatabase::Print, dir.path() + "/pt.mdb");
    sta = tavo::shell::openDeliveredDatabase(DeliveredDatabase::Statistics, dir.path() + "/sta.mdb");
    pt = openPrintDatabase(dir.path() + "/pt.mdb");

    QuotationFileData d;
    d.customerName = QStringLiteral("林美華");
    d.caseName = QStringLiteral("林宅新裝修");
    d.quoteDate = QStringLiteral("115/12/12");
    d.quoteNumber = QStringLiteral("1151212_");
    // 4 areas × 25 work types × 10 lines = 1,000 rows, each leaf path being root, separator, area,
    // separator, work type.
    for (int a = 0; a < 4; ++a)
      for (int t = 0; t < 25; ++t) {
        const QString path = QuoteTree::RootKey + QuoteTree::PathSeparator + QStringLiteral("區域%1").arg(a) +
                             QuoteTree::PathSeparator + QStringLiteral("工種%1").arg(t);
        d.leafPaths << path;
        for (int i = 0; i < 10; ++i) {
          // qty runs 1 to 9, so the quantity is qty + 0.5 and both totals match it; for qty 3:
          // "3.5", 3 × 1300 + 650 = 4550, and 3 × 1000 + 500 = 3500.
          const int qty = 1 + i % 9;
          d.rows << FileRow{path,
                            QStringLiteral("木作隔間牆 %1").arg(i),
                            QStringLiteral("矽酸鈣板 6mm"),
                            QStringLiteral("坪"),
                            QString::number(qty) + QStringLiteral(".5"),
                            QStringLiteral("1300"),
                            QString::number(qty * 1300 + 650),
                            QStringLiteral("1000"),
                            QString::number(qty * 1000 + 500),
                            QStringLiteral("1.3"),
                            QStringLiteral("含五金"),
                            QStringLiteral("木作隔間牆")};
        }
      }
    d.notes[0] = QStringLiteral("本報價有效期限30天");
    d.notes[1] = QStringLiteral("付款方式: 簽約30%, 完工70%");
    d.designFee = {QStringLiteral("設計費"), false, QStringLiteral("30"), QStringLiteral("2000"),
                   QStringLiteral("60000")};
    d.supervisionFee = {QStringLiteral("監工費"), true, {}, QStringLiteral("0.05"), {}};
    d.checks = {1, 1, 1};
    document.fromFileData(d);
    // The lines' total is taken into the fee bases before the page-end figures are worked out.
    document.takeLinesTotalIntoBases();
    document.RecalcPageEndTotals();
  }
};

void BM_ReportDataAndBothReportsToPdf(benchmark::State& state) {
  // A static, so the fixture is built on the first call, outside the laps.
  static Fixture f;
  tavo::quotemodel::PrintOptions options;
  options.GroupMode = tavo::quotemodel::PrintOptions::Group::ByWorkType;
  int pages = 0;
  // Each run rewrites the cover and detail data in pt.mdb, then renders both reports from it.
  // pages is reset so that it ends up holding the page total of the last run only.
  const auto run = [&] {
    WriteCoverPrintData(*f.pt, *f.sta, f.document, f.company, PrintShows::ofRights(false, false));
    WriteDetailPrintData(*f.pt, *f.sta, f.document, options, f.company, PrintShows::ofRights(false, false));
    pages = 0;
    for (const char* report : {"fp.rpt", "pb.rpt"}) {
      // A fresh renderer for each report, writing its PDF into the fixture's folder.
      tavo::report::ReportRenderer crPt;
      crPt.setPdfFolder(f.dir.path() + "/pdf");
      crPt.setDataFile(f.dir.path() + "/pt.mdb");
      crPt.setReportFile(tavo::text::findDataFile(QStringLiteral("reports/") + report));
      crPt.run();
      pages += crPt.lastPageCount();
    }
  };
  // One run before the laps start.
  tavo::bench::warmUp(run);
  tavo::bench::Laps laps;
  for (auto _ : state) {
    // The lap lives for the loop body, so it times run() alone.
    const auto lap = laps.lap();
    run();
  }
  state.counters["pages"] = pages;
  // Counts the detail rows the last run left in table pbody.
  state.counters["pbody"] = f.pt->openRecordset("pbody").recordCount();
  // Fails the benchmark when the laps exceed 1000 ms.
  tavo::bench::failSlowerThan(state, "report data and both reports to PDF", laps, 1000);
}
BENCHMARK(BM_ReportDataAndBothReportsToPdf)->Unit(benchmark::kMillisecond)->Iterations(8);

// The two writers alone, to see where the time goes.
void BM_ReportDataOnly(benchmark::State& state) {
  // Its own static fixture, separate from the one above.
  static Fixture f;
  tavo::quotemodel::PrintOptions options;
  options.GroupMode = tavo::quotemodel::PrintOptions::Group::ByWorkType;
  for (auto _ : state) {
    WriteCoverPrintData(*f.pt, *f.sta, f.document, f.company, PrintShows::ofRights(false, false));
    WriteDetailPrintData(*f.pt, *f.sta, f.document, options, f.company, PrintShows::ofRights(false, false));
  }
}
BENCHMARK(BM_ReportDataOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Inside a QGuiApplication, the font name 新細明體 is mapped to the listed AR PL UMing families, so
  // text in that font can be drawn with one of them.
  return tavo::bench::runWithApplication<QGuiApplication>(argc, argv, [] {
    QFont::insertSubstitutions(QStringLiteral("新細明體"),
                               {"AR PL UMing TW", "AR PL UMing TW MBE", "AR PL UMing"});
  });
}

// Both delivered reports of a 1,000-line quotation run to PDF: pt.mdb with 1,291 pbody rows (the detail
// data of about 1,000 lines with their headings, subtotals and fillers: 38 pages) and 30 pfp rows. Bar:
// both reports in at most 1 s.
// The detail preview as the user opens it: the quotation window's menu 列印 writes the report data, then
// 列印明細 reads it and opens the preview, which draws the page in view. Over a 1,000-line quotation the
// whole of it within 1 s. Over 20,000 lines (about 590 pages) the item alone, from 列印明細 to the first page
// drawn, takes at most 5 us a line (100 ms), where drawing every page would take many times as long: the
// pages out of view are not drawn.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <map>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "../shared/quotation20000.h"
#include "platform/preview/preview.h"
#include "platform/report/report.h"
#include "platform/ui/scripted_dialogs.h"
#include "quotation/frmQ.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationworkspace.h"
#include "report_fixture.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"

namespace {

// The bar of the detail preview over 20,000 lines, per line.
constexpr double kPreviewUsPerLine = 5;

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

// A program folder, a session and a quotation window over a quotation of `lines` lines.
struct QuotationDesk {
  QTemporaryDir home;
  tavo::shell::SessionGuard session;
  tavo::quotemodel::QuotationWorkspace workspace;
  tavo::quotation::frmQ* window = nullptr;

  explicit QuotationDesk(int lines) {
    qputenv("TAVO3_HOME", home.path().toUtf8());
    qputenv("TAVO3_NO_OPEN", "1");
    qunsetenv("TAVO3_REPORT_PDF");
    QString error;
    if (!tavo::shell::prepareProgramFolder(&error) || !tavo::shell::createMissingDatabases(&error))
      qFatal("%s", qPrintable(error));
    session->user.rights = 0xFFF;
    session->user.chineseName = QStringLiteral("王小明");
    session->autoSave = {false, "0"};
    session->folders = tavo::shell::Folders::defaults();
    const QString file = home.path() + "/large.tvo";
    tavo::quotefile::saveQuotationFile(file, tavo::bench::buildQuotationFile({lines / 1000, 25, 40}));
    window = static_cast<tavo::quotation::frmQ*>(tavo::quotation::makeQuotationWindow(workspace));
    window->show();
    tavo::ui::ScopedScriptedDialogs dialogs;
    dialogs.choose(file);
    window->OpenQuotationFile();
    QApplication::processEvents();
  }
  ~QuotationDesk() {
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
  }
  // The menu 列印 opened: the report data written.
  void openReportMenu() const { emit window->findChild<QMenu*>(QStringLiteral("mP"))->aboutToShow(); }
  // 列印明細 chosen and the page in view drawn; false when no preview opened.
  bool previewDetail(int* pages) const {
    window->findChild<QAction*>(QStringLiteral("mPdt"))->trigger();
    tavo::preview::ReportPreview* preview = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<tavo::preview::ReportPreview*>(top); p && p->isVisible()) preview = p;
    if (!preview) return false;
    preview->view()->grab();
    *pages = preview->view()->pageCount();
    delete preview;
    return true;
  }
};

void BM_DetailPreviewThroughTheMenu(benchmark::State& state) {
  QuotationDesk desk(1000);
  int pages = 0;
  bool opened = true;
  const auto run = [&] {
    desk.openReportMenu();
    opened = desk.previewDetail(&pages) && opened;
  };
  tavo::bench::warmUp(run);
  tavo::bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    run();
  }
  state.counters["pages"] = pages;
  if (!opened) tavo::bench::fail(state, "no preview opened");
  tavo::bench::failSlowerThan(state, "the detail preview through the menu, 1,000 lines", laps, 1000);
}
BENCHMARK(BM_DetailPreviewThroughTheMenu)->Unit(benchmark::kMillisecond)->Iterations(8);

// From 列印明細 to the first page drawn, the report data written before: 1,000 lines, then 20,000. The
// growth is judged per line at the larger size, so that the smaller one getting faster cannot fail it.
void BM_DetailPreviewFromTheItem(benchmark::State& state) {
  const int lines = int(state.range(0));
  QuotationDesk desk(lines);
  desk.openReportMenu();
  int pages = 0;
  bool opened = true;
  tavo::bench::warmUp([&] { opened = desk.previewDetail(&pages) && opened; });
  tavo::bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    opened = desk.previewDetail(&pages) && opened;
  }
  state.counters["pages"] = pages;
  state.counters["median_ms"] = laps.median();
  state.counters["us_per_line"] = laps.median() * 1000 / lines;
  if (!opened) tavo::bench::fail(state, "no preview opened");
  if (lines == 20000)
    tavo::bench::failOver(state, "the 20,000-line detail preview per line", laps.median() * 1000 / lines,
                          kPreviewUsPerLine, "us");
}
BENCHMARK(BM_DetailPreviewFromTheItem)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  return tavo::bench::runWithApplication<QApplication>(argc, argv, [] { tavo::test::installReportFonts(); });
}

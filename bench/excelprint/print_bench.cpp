// Every spreadsheet print entry on a 1,000-line quotation (5 areas of 10 work types, 20 lines each) and a
// sta.mdb as first start creates it: from the entry's options to the saved .xlsx, through the whole print
// frame. Bar: 300 ms for the slowest of its runs. The area covers also run on 60 areas, a cover of three
// pages. In the same run the cells of each entry's result are written from scratch, values only, with
// libxlsxwriter, the practical floor for writing a workbook, as many times as the entry runs; each entry
// reports the ratio of its median run to the floor's median run (bar: 3x), like with like, so that one
// slow run of either side (the machine is shared) does not move it. An entry over 300 ms is marked as an
// error, one over 3x is labelled. The placeholder pass alone, over both sheets of the estimate template
// with the delivered ranges, is timed beside them.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "../shared/quotation20000.h"
#include "excelprint/placeholders.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "quotation/model/quotationdocument.h"
#include "shell/core/firstStartDatabases.h"

using namespace tavo::excelprint;

namespace {

constexpr double kBarMs = 300;
constexpr double kBarRatio = 3;
constexpr int kRuns = 10;

double median(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  const size_t n = runs.size();
  return n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
}

class BenchHost : public PrintHost {
 public:
  QString templatePath;
  bool spreadsheetProgramInstalled() override { return true; }
  std::optional<QString> chooseTemplate(const PrintPreset&) override { return templatePath; }
  tavo::shell::Company readCompany() override {
    return {"築夢室內設計", "台北市信義路一段1號", "02-2345-6789", "02-2345-6780",
            "12345678",     "info@example.tw"};
  }
};

struct Fixture {
  QTemporaryDir home;
  std::shared_ptr<tavo::db::Database> sta;
  tavo::quotation::QuotationDocument document;
  explicit Fixture(tavo::bench::QuotationSize size) {
    qputenv("TAVO3_HOME", home.path().toUtf8());
    qputenv("TAVO3_NO_OPEN", "1");
    const QString path = home.path() + "/sta.mdb";
    tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
    sta = tavo::shell::openDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
    document.fromFileData(tavo::bench::buildQuotationFile(size));
  }
  static Fixture& get() {
    static Fixture f({5, 10, 20});
    return f;
  }
  // 60 areas: a cover of three pages.
  static Fixture& longCover() {
    static Fixture f({60, 2, 5});
    return f;
  }
};

// The used cells of a result, written from scratch by libxlsxwriter; the median of kRuns runs, in ms.
double floorMs(const QString& result, const QString& folder) {
  struct Cell {
    int sheet, row, column;
    bool number;
    double value;
    std::string text;
  };
  std::vector<Cell> cells;
  tavo::workbook::Workbook book = tavo::workbook::Workbook::open(result);
  for (int s = 1; s <= book.worksheetCount(); ++s)
    for (const auto& c : book.worksheet(s).usedCells()) {
      const bool number = c.value.typeId() == QMetaType::Double;
      cells.push_back({s, c.row, c.column, number, c.value.toDouble(), c.value.toString().toStdString()});
    }
  const std::string path = (folder + "/floor.xlsx").toStdString();
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    lxw_workbook* wb = workbook_new(path.c_str());
    std::vector<lxw_worksheet*> sheets;
    for (int s = 0; s < book.worksheetCount(); ++s) sheets.push_back(workbook_add_worksheet(wb, nullptr));
    for (const Cell& c : cells) {
      lxw_worksheet* ws = sheets[c.sheet - 1];
      if (c.number)
        worksheet_write_number(ws, c.row - 1, c.column - 1, c.value, nullptr);
      else
        worksheet_write_string(ws, c.row - 1, c.column - 1, c.text.c_str(), nullptr);
    }
    workbook_close(wb);
    runs.push_back(timer.nsecsElapsed() / 1e6);
  }
  return median(runs);
}

void runEntry(benchmark::State& state, Fixture& f, PrintEntry entry) {
  const PrintEntryRow& row = printEntry(entry);
  const QString templatePath = QStringLiteral(TAVO3_DATA_BUILD_DIR "/") + row.folder + QLatin1Char('/') +
                               QString::fromUtf8(row.templateName);
  const QString output = f.home.path() + "/output";
  BenchHost host;
  host.templatePath = templatePath;
  QString saved;
  std::vector<double> runs;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    PrintInput input{
        f.document, entryOptions(row, {}, false, false, f.document.model().NoAreaLevel), {}, false, {}};
    const PrintResult result = runPrint(row.procedure, input, f.sta.get(), std::nullopt, {}, host);
    runs.push_back(timer.nsecsElapsed() / 1e6);
    state.PauseTiming();
    if (result.status != PrintStatus::Saved) {
      state.SkipWithError("the print did not save");
      break;
    }
    if (saved.isEmpty()) {
      saved = f.home.path() + "/keep.xlsx";
      QFile::copy(result.savedPath, saved);
    }
    QDir(output).removeRecursively();
    state.ResumeTiming();
  }
  if (saved.isEmpty()) return;
  const double floor = floorMs(saved, f.home.path());
  const double slowestMs = *std::max_element(runs.begin(), runs.end());
  const double medianMs = median(runs);
  state.counters["floor_ms"] = floor;
  state.counters["median_ms"] = medianMs;
  state.counters["slowest_ms"] = slowestMs;
  state.counters["ratio"] = medianMs / floor;
  QFile::remove(saved);
  if (slowestMs > kBarMs)
    state.SkipWithError("over 300 ms");
  else if (medianMs / floor > kBarRatio)
    state.SetLabel("over 3x the floor");  // a label, so that the figures stay in the report
}

void BM_PrintEntry(benchmark::State& state, PrintEntry entry) { runEntry(state, Fixture::get(), entry); }
void BM_LongCover(benchmark::State& state, PrintEntry entry) { runEntry(state, Fixture::longCover(), entry); }

void BM_PlaceholderPass(benchmark::State& state) {
  const QString templatePath = QStringLiteral(TAVO3_DATA_BUILD_DIR "/PrintQ/報價單.xlsx");
  BenchHost host;
  Fixture& f = Fixture::get();
  const PlaceholderValues values = placeholderValues(
      f.document.header(), splitDateParts(f.document.header().quoteDate), host.readCompany());
  for (auto _ : state) {
    state.PauseTiming();
    tavo::workbook::Workbook book = tavo::workbook::Workbook::open(templatePath);
    state.ResumeTiming();
    replaceTemplatePlaceholders(PlaceholderScan::CoverAndDetail, book, {}, false, values);
    benchmark::DoNotOptimize(book);
  }
}
BENCHMARK(BM_PlaceholderPass)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  for (const PrintEntryRow& row : printEntries())
    benchmark::RegisterBenchmark((std::string("BM_PrintEntry/") + row.name).c_str(), BM_PrintEntry, row.entry)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRuns);
  // The area covers on 60 areas, over three cover pages.
  for (const PrintEntry entry : {PrintEntry::mPa, PrintEntry::mPac, PrintEntry::mPas})
    benchmark::RegisterBenchmark((std::string("BM_LongCover/") + printEntry(entry).name).c_str(),
                                 BM_LongCover, entry)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRuns);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();

// Every spreadsheet print entry on a 1,000-line quotation (5 areas of 10 work types, 20 lines each) and a
// sta.mdb as first start creates it: from the entry's options to the saved .xlsx, through the whole print
// frame, by wall time. In the same run the same workbook is written from scratch with libxlsxwriter, the
// practical floor for writing it: the same cells with the same styles (font, alignment, number format,
// borders), merged areas, row heights and page breaks, saved and synced as the print saves its own, as
// many times as the entry runs. Each entry reports the ratio of its median run to the floor's median run,
// like with like, so that one slow run of either side (the machine is shared) does not move it. Bar:
// 1.5x the floor; an entry over it is labelled, so that its figures stay in the report. Every print must
// sync its saved file and nothing else (the statistics are scratch rows): any other sync is an error. The
// area covers also run on 60 areas, a cover of three pages. The placeholder pass alone, over both sheets
// of the estimate template with the delivered ranges, is timed beside them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "../shared/quotation20000.h"
#include "excelprint/placeholders.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"
#include "shell/core/firstStartDatabases.h"
#include "synccount.h"

using namespace tavo::excelprint;

namespace {

constexpr double kBarRatio = 1.5;
constexpr int kRuns = 15;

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
  tavo::quotemodel::QuotationDocument document;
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

uint8_t lxwAlign(tavo::workbook::HAlign a) {
  using tavo::workbook::HAlign;
  switch (a) {
    case HAlign::Left:
      return LXW_ALIGN_LEFT;
    case HAlign::Center:
      return LXW_ALIGN_CENTER;
    case HAlign::Right:
      return LXW_ALIGN_RIGHT;
    case HAlign::Fill:
      return LXW_ALIGN_FILL;
    case HAlign::Justify:
      return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcrossSelection:
      return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::Distributed:
      return LXW_ALIGN_DISTRIBUTED;
    case HAlign::General:
      break;
  }
  return LXW_ALIGN_NONE;
}

uint8_t lxwBorder(tavo::workbook::BorderWeight w) {
  using tavo::workbook::BorderWeight;
  switch (w) {
    case BorderWeight::Hairline:
      return LXW_BORDER_HAIR;
    case BorderWeight::Thin:
      return LXW_BORDER_THIN;
    case BorderWeight::Medium:
      return LXW_BORDER_MEDIUM;
    case BorderWeight::Thick:
      return LXW_BORDER_THICK;
    case BorderWeight::None:
      break;
  }
  return LXW_BORDER_NONE;
}

// What the floor writes of a result: every cell that holds a value or has a style of its own, each style
// once (font weight and size, alignment, number format, the four borders), merged areas, row heights and
// page breaks, read from the saved result before the clock starts.
struct FloorBook {
  struct Style {
    bool bold;
    double size;
    uint8_t align;
    std::string numberFormat;
    uint8_t left, right, top, bottom;
  };
  struct Cell {
    int row, column, style;  // style: index into styles, -1 for none
    bool number;
    double value;
    std::string text;  // empty and not a number: a formatted blank
  };
  struct Sheet {
    std::vector<Cell> cells;
    std::vector<std::array<int, 4>> merges;
    std::vector<double> rowHeights;  // rows 1..n
    std::vector<lxw_row_t> breaks;
  };
  std::vector<Style> styles;
  std::vector<Sheet> sheets;

  explicit FloorBook(const QString& result) {
    using namespace tavo::workbook;
    Workbook book = Workbook::open(result);
    QHash<int, int> styleOf;  // style record of the result -> index into styles
    for (int s = 1; s <= book.worksheetCount(); ++s) {
      Worksheet& ws = book.worksheet(s);
      Sheet sheet;
      QHash<QPair<int, int>, UsedCell> used;
      int lastRow = 0, lastColumn = 0;
      for (const UsedCell& c : ws.usedCells()) {
        used.insert({c.row, c.column}, c);
        lastRow = std::max(lastRow, c.row);
        lastColumn = std::max(lastColumn, c.column);
      }
      for (const QString& merged : ws.mergedRanges()) {
        const Range r = ws.range(merged);
        sheet.merges.push_back({r.row(), r.column(), r.lastRow(), r.lastColumn()});
        lastRow = std::max(lastRow, r.lastRow());
        lastColumn = std::max(lastColumn, r.lastColumn());
      }
      for (int row = 1; row <= lastRow; ++row) {
        sheet.rowHeights.push_back(ws.rowHeight(row));
        for (int column = 1; column <= lastColumn; ++column) {
          Range cell = ws.cell(row, column);
          const int record = cell.styleIndex();
          const auto value = used.constFind({row, column});
          if (record == 0 && value == used.cend()) continue;
          int style = -1;
          if (record != 0) {
            auto known = styleOf.constFind(record);
            if (known == styleOf.cend()) {
              const Font font = cell.font();
              styles.push_back({font.bold(), font.size(), lxwAlign(cell.horizontalAlignment()),
                                cell.numberFormat().toStdString(), lxwBorder(cell.border(Side::Left)),
                                lxwBorder(cell.border(Side::Right)), lxwBorder(cell.border(Side::Top)),
                                lxwBorder(cell.border(Side::Bottom))});
              known = styleOf.insert(record, int(styles.size()) - 1);
            }
            style = *known;
          }
          Cell out{row, column, style, false, 0, {}};
          if (value != used.cend()) {
            out.number = value->value.typeId() == QMetaType::Double;
            out.value = value->value.toDouble();
            if (!out.number) out.text = value->value.toString().toStdString();
          }
          sheet.cells.push_back(std::move(out));
        }
      }
      for (int row : ws.hPageBreaks().positions()) sheet.breaks.push_back(lxw_row_t(row - 1));
      sheet.breaks.push_back(0);  // the list's end
      sheets.push_back(std::move(sheet));
    }
  }

  // Writes the workbook and syncs it, as the print saves its own.
  void write(const std::string& path) const {
    lxw_workbook* wb = workbook_new(path.c_str());
    std::vector<lxw_format*> formats;
    for (const Style& st : styles) {
      lxw_format* f = workbook_add_format(wb);
      if (st.bold) format_set_bold(f);
      format_set_font_size(f, st.size);
      if (st.align != LXW_ALIGN_NONE) format_set_align(f, st.align);
      if (st.numberFormat != "General") format_set_num_format(f, st.numberFormat.c_str());
      format_set_left(f, st.left);
      format_set_right(f, st.right);
      format_set_top(f, st.top);
      format_set_bottom(f, st.bottom);
      formats.push_back(f);
    }
    for (const Sheet& sheet : sheets) {
      lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
      for (size_t r = 0; r < sheet.rowHeights.size(); ++r)
        worksheet_set_row(ws, lxw_row_t(r), sheet.rowHeights[r], nullptr);
      for (const auto& m : sheet.merges)
        worksheet_merge_range(ws, lxw_row_t(m[0] - 1), lxw_col_t(m[1] - 1), lxw_row_t(m[2] - 1),
                              lxw_col_t(m[3] - 1), "", nullptr);
      for (const Cell& c : sheet.cells) {
        lxw_format* f = c.style < 0 ? nullptr : formats[size_t(c.style)];
        const auto row = lxw_row_t(c.row - 1);
        const auto column = lxw_col_t(c.column - 1);
        if (c.number)
          worksheet_write_number(ws, row, column, c.value, f);
        else if (!c.text.empty())
          worksheet_write_string(ws, row, column, c.text.c_str(), f);
        else
          worksheet_write_blank(ws, row, column, f);
      }
      if (sheet.breaks.size() > 1)
        worksheet_set_h_pagebreaks(ws, const_cast<lxw_row_t*>(sheet.breaks.data()));
    }
    workbook_close(wb);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
};

// Wall and processor time of one run, in ms.
struct Clock {
  QElapsedTimer wall;
  qint64 cpuStart = cpuNs();
  Clock() { wall.start(); }
  static qint64 cpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
  }
  double wallMs() const { return wall.nsecsElapsed() / 1e6; }
  double cpuMs() const { return (cpuNs() - cpuStart) / 1e6; }
};

// One print of the entry; its saved path, or none when it did not save. Counts the syncs other than the
// saved file's own (on the file before it is named in output/).
std::optional<QString> printOnce(Fixture& f, const PrintEntryRow& row, BenchHost& host, int* otherSyncs) {
  tavo::test::startCountingSyncs();
  PrintInput input{
      f.document, entryOptions(row, {}, false, false, f.document.model().NoAreaLevel), {}, false, {}};
  const PrintResult result = runPrint(row.procedure, input, f.sta.get(), std::nullopt, {}, host);
  if (result.status != PrintStatus::Saved) return std::nullopt;
  const QStringList synced = tavo::test::syncedFiles();
  const QString folder = QFileInfo(f.home.path() + "/output").canonicalFilePath() + QLatin1Char('/');
  *otherSyncs += int(synced.size()) - 1;
  for (const QString& file : synced)
    if (!file.startsWith(folder)) ++*otherSyncs;
  return result.savedPath;
}

// Each iteration prints the entry (the benchmark's time) and then, outside it, writes the floor of the
// same workbook, so that both sides of the ratio see the same moment of a shared machine.
void runEntry(benchmark::State& state, Fixture& f, PrintEntry entry) {
  const PrintEntryRow& row = printEntry(entry);
  BenchHost host;
  host.templatePath = QStringLiteral(TAVO3_DATA_BUILD_DIR "/") + row.folder + QLatin1Char('/') +
                      QString::fromUtf8(row.templateName);
  const QString output = f.home.path() + "/output";
  int otherSyncs = 0;
  const std::optional<QString> first = printOnce(f, row, host, &otherSyncs);
  if (!first) {
    state.SkipWithError("the print did not save");
    return;
  }
  const FloorBook floor(*first);
  const std::string floorPath = (f.home.path() + "/floor.xlsx").toStdString();
  QDir(output).removeRecursively();
  std::vector<double> wall, cpu, floorWall, floorCpu;
  for (auto _ : state) {
    {
      const Clock clock;
      const std::optional<QString> saved = printOnce(f, row, host, &otherSyncs);
      wall.push_back(clock.wallMs());
      cpu.push_back(clock.cpuMs());
      if (!saved) {
        state.SkipWithError("the print did not save");
        break;
      }
    }
    state.PauseTiming();
    QDir(output).removeRecursively();
    const Clock clock;
    floor.write(floorPath);
    floorWall.push_back(clock.wallMs());
    floorCpu.push_back(clock.cpuMs());
    state.ResumeTiming();
  }
  if (wall.empty() || floorWall.empty()) return;
  const double ratio = median(wall) / median(floorWall);
  state.counters["median_ms"] = median(wall);
  state.counters["floor_ms"] = median(floorWall);
  state.counters["ratio"] = ratio;
  state.counters["cpu_ratio"] = median(cpu) / median(floorCpu);
  state.counters["slowest_ms"] = *std::max_element(wall.begin(), wall.end());
  state.counters["other_syncs"] = otherSyncs;
  if (otherSyncs != 0)
    state.SkipWithError("a sync other than the saved file's own");
  else if (ratio > kBarRatio)
    state.SetLabel("over 1.5x the floor");  // a label, so that the figures stay in the report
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

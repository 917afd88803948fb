// Fills 50,000 cells (text and numbers, 5 formats) into the test template and saves it, beside
// libxlsxwriter writing the same cells with the same formats to a new file, each the median of kRuns runs
// after one before the clock, in pairs. The workbook layer must take at most half of libxlsxwriter's time,
// and under 1 s. The save alone of such a filled workbook is timed
// beside, for 1,200 rows (a print's size) and all, in wall time (the changed parts are compressed on
// several threads), and the compression of a sheet's text as one stream and in the chunks the save spreads
// over the cores. A million-row fill is saved and opened again.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "../shared/bars.h"
#include "../shared/main.h"
#include "platform/workbook/deflate.h"
#include "platform/workbook/workbook.h"

namespace {

constexpr int kRows = 5000;
constexpr int kColumns = 10;  // 50,000 cells
constexpr int kFirstRow = 8;  // below the template's header rows
constexpr int kRuns = 10;

QString templatePath() { return QStringLiteral(TAVO3_DATA_BUILD_DIR "/test/測試範本.xlsx"); }

// Even columns hold text, odd ones numbers; the format follows the column.
std::vector<QString> texts() {
  std::vector<QString> list;
  for (int i = 0; i < kRows; ++i) list.push_back(QStringLiteral("木作天花板 第%1項").arg(i));
  return list;
}

// The 50,000 cells through the workbook layer, saved to `path`.
void writeThroughTheLayer(const QString& path, const std::vector<QString>& text) {
  using namespace tavo::workbook;
  Workbook wb = Workbook::open(templatePath());
  Worksheet& ws = wb.worksheet(1);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      Range cell = ws.cell(kFirstRow + r, c + 1);
      if (c % 2 == 0)
        cell.setValue(text[r]);
      else
        cell.setValue(r * 10.5 + c);
      switch (c % 5) {
        case 0:
          cell.setHorizontalAlignment(HAlign::Left);
          break;
        case 1:
          cell.setNumberFormat(QStringLiteral("#,##0"));
          break;
        case 2:
          cell.font().setBold(true);
          break;
        case 3:
          cell.setNumberFormat(QStringLiteral("0%"));
          break;
        case 4:
          cell.setHorizontalAlignment(HAlign::Right);
          break;
      }
    }
  }
  wb.saveAs(path);
}

// The same cells and formats written by libxlsxwriter to `path`.
void writeThroughLibxlsxwriter(const std::string& path, const std::vector<std::string>& utf8) {
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  lxw_format* formats[5];
  for (lxw_format*& f : formats) f = workbook_add_format(wb);
  format_set_align(formats[0], LXW_ALIGN_LEFT);
  format_set_num_format(formats[1], "#,##0");
  format_set_bold(formats[2]);
  format_set_num_format(formats[3], "0%");
  format_set_align(formats[4], LXW_ALIGN_RIGHT);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (c % 2 == 0)
        worksheet_write_string(ws, kFirstRow - 1 + r, c, utf8[r].c_str(), formats[c % 5]);
      else
        worksheet_write_number(ws, kFirstRow - 1 + r, c, r * 10.5 + c, formats[c % 5]);
    }
  }
  workbook_close(wb);
}

// Each run of the layer is paired with one of libxlsxwriter writing the same cells, outside the benchmark's
// time, so that both sides of the ratio see the same moment of a shared machine.
void BM_WorkbookLayer(benchmark::State& state) {
  const std::vector<QString> text = texts();
  std::vector<std::string> utf8;
  for (const QString& t : text) utf8.push_back(t.toStdString());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("layer.xlsx"));
  const std::string reference = dir.filePath(QStringLiteral("reference.xlsx")).toStdString();
  tavo::bench::warmUp([&] {
    writeThroughTheLayer(path, text);
    writeThroughLibxlsxwriter(reference, utf8);
  });
  tavo::bench::Laps laps, referenceLaps;
  for (auto _ : state) {
    {
      const auto lap = laps.lap();
      writeThroughTheLayer(path, text);
    }
    state.PauseTiming();
    {
      const auto lap = referenceLaps.lap();
      writeThroughLibxlsxwriter(reference, utf8);
    }
    state.ResumeTiming();
  }
  state.counters["libxlsxwriter_ms"] = referenceLaps.median();
  tavo::bench::failSlowerThan(state, "50,000 cells through the workbook layer", laps, 1000);
  tavo::bench::failOver(state, "the workbook layer over libxlsxwriter",
                        laps.median() / referenceLaps.median(), 0.5, "x");
}

// The cells of the first rows written into a workbook (no save).
void fill(tavo::workbook::Worksheet& ws, const std::vector<QString>& text, int rows = kRows) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (c % 2 == 0)
        ws.cell(kFirstRow + r, c + 1).setValue(text[r]);
      else
        ws.cell(kFirstRow + r, c + 1).setValue(r * 10.5 + c);
    }
  }
}

void BM_SaveBigSheet(benchmark::State& state) {
  using namespace tavo::workbook;
  QTemporaryDir dir;
  Workbook wb = Workbook::open(templatePath());
  fill(wb.worksheet(1), texts(), static_cast<int>(state.range(0)));
  const QString path = dir.filePath(QStringLiteral("saved.xlsx"));
  for (auto _ : state) wb.saveAs(path);
}

// A sheet's text as the save writes it: the largest part of a filled workbook's package.
std::string sheetText() {
  using namespace tavo::workbook;
  QTemporaryDir dir;
  Workbook wb = Workbook::open(templatePath());
  fill(wb.worksheet(1), texts());
  const QString path = dir.filePath(QStringLiteral("saved.xlsx"));
  wb.saveAs(path);
  std::string text;
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  for (zip_int64_t i = 0; za && i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || st.size <= text.size()) continue;
    std::string part(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (f && zip_fread(f, part.data(), st.size) == static_cast<zip_int64_t>(st.size)) text = std::move(part);
    if (f) zip_fclose(f);
  }
  if (za) zip_discard(za);
  return text;
}

// Arg 0: one stream on one thread; otherwise the chunks the save uses.
void BM_DeflateSheet(benchmark::State& state) {
  using namespace tavo::workbook::detail;
  const std::string text = sheetText();
  const std::size_t chunk = state.range(0) == 0 ? text.size() + 1 : kDeflateChunk;
  for (auto _ : state) benchmark::DoNotOptimize(deflateTexts({{text}}, chunk));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// A million rows of a text and a number each, saved and opened again: the layer reopens every file it
// saves. Reports the saved sheet's size.
void BM_MillionRowsReopen(benchmark::State& state) {
  using namespace tavo::workbook;
  constexpr int kMillion = 1000000;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("million.xlsx"));
  for (auto _ : state) {
    Workbook wb = Workbook::open(templatePath());
    Worksheet& ws = wb.worksheet(1);
    for (int r = 0; r < kMillion; ++r) {
      ws.cell(kFirstRow + r, 1).setValue(QStringLiteral("第%1項").arg(r));
      ws.cell(kFirstRow + r, 2).setValue(r * 10.5);
    }
    wb.saveAs(path);
    Workbook back = Workbook::open(path);
    if (back.worksheet(1).cell(kFirstRow + kMillion - 1, 2).value() != QVariant((kMillion - 1) * 10.5))
      tavo::bench::fail(state, "the last row did not read back");
  }
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  zip_stat_t st;
  if (za && zip_stat(za, "xl/worksheets/sheet1.xml", 0, &st) == 0)
    state.counters["sheet_MB"] = double(st.size) / (1 << 20);
  if (za) zip_discard(za);
}

void BM_Libxlsxwriter(benchmark::State& state) {
  std::vector<std::string> utf8;
  for (const QString& t : texts()) utf8.push_back(t.toStdString());
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("reference.xlsx")).toStdString();
  tavo::bench::warmUp([&] { writeThroughLibxlsxwriter(path, utf8); });
  tavo::bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    writeThroughLibxlsxwriter(path, utf8);
  }
  state.counters["median_ms"] = laps.median();
}

BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_WorkbookLayer)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_SaveBigSheet)->Arg(1200)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MillionRowsReopen)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeflateSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::benchmarkMain(argc, argv); }

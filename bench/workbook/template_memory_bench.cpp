// Peak memory of a print through a template of 1,000,000 bordered rows: the template opened, a page of
// cells written, the result saved. Bar: the resident peak above what the process held before stays within
// 5 times the size of the template's sheet XML.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "../shared/bars.h"
#include "../shared/main.h"
#include "../shared/proc_status.h"
#include "platform/workbook/workbook.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kColumns = 7;

// A template whose first sheet has every cell of A1:G1000000 bordered, as a template drawn down to its
// last line would; written in libxlsxwriter's row-at-a-time mode, so making it holds little.
QString makeTemplate(const QString& folder) {
  const QString path = folder + QStringLiteral("/million.xlsx");
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  lxw_format* bordered = workbook_add_format(wb);
  format_set_border(bordered, LXW_BORDER_THIN);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), bordered);
  workbook_close(wb);
  return path;
}

double sheetXmlMb(const QString& path) {
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  zip_stat_t st;
  double mb = -1;
  if (za && zip_stat(za, "xl/worksheets/sheet1.xml", 0, &st) == 0) mb = double(st.size) / (1 << 20);
  if (za) zip_discard(za);
  return mb;
}

void BM_MillionRowTemplatePrintPeak(benchmark::State& state) {
  QTemporaryDir dir;
  const QString source = makeTemplate(dir.path());
  const double xml = sheetXmlMb(source);
  double before = 0, peak = 0;
  for (auto _ : state) {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    before = statusMb("VmRSS:");
    {
      tavo::workbook::Workbook wb = tavo::workbook::Workbook::open(source);
      tavo::workbook::Worksheet& ws = wb.worksheet(1);
      for (int r = 8; r <= 37; ++r)
        for (int c = 1; c <= kColumns; ++c) ws.cell(r, c).setValue(QStringLiteral("第%1列").arg(r));
      wb.saveAs(dir.path() + QStringLiteral("/printed.xlsx"));
    }
    peak = statusMb("VmHWM:");
  }
  const double ratio = (peak - before) / xml;
  state.counters["sheet_xml_MB"] = xml;
  state.counters["peak_above_before_MB"] = peak - before;
  state.counters["ratio"] = ratio;
  std::fprintf(stderr,
               "1,000,000-row template: sheet XML %.0f MB, peak %.0f MB above %.0f MB, %.1fx, bar 5x\n", xml,
               peak - before, before, ratio);
  tavo::bench::failOver(state, "the print's peak over the sheet XML", ratio, 5, "x");
}
BENCHMARK(BM_MillionRowTemplatePrintPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::benchmarkMain(argc, argv); }

// The detail sheet of a print in memory: a page block of the quotation template copied 30 times (with
// its page breaks and row heights), then a 1,000-row list of text and number cells written into the
// copies left to right, row by row. No saving: this is the in-memory writing alone.
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "../shared/main.h"
#include "platform/workbook/workbook.h"

namespace {

constexpr int kTop = 8, kBottom = 47;  // one page: 40 rows
constexpr int kPages = 30;
constexpr int kLines = 1000;
constexpr int kColumns = 10;

QString templatePath() { return QStringLiteral(TAVO3_DATA_BUILD_DIR "/PrintQ/報價單.xlsx"); }

void BM_PageBlocksAndList(benchmark::State& state) {
  using namespace tavo::workbook;
  std::vector<QString> names;
  for (int i = 0; i < kLines; ++i) names.push_back(QStringLiteral("木作天花板 第%1項").arg(i));
  const int height = kBottom - kTop + 1;
  for (auto _ : state) {
    Workbook wb = Workbook::open(templatePath());
    Worksheet& ws = wb.worksheet(2);
    for (int page = 1; page < kPages; ++page) {
      const int destination = kTop + page * height;
      ws.range(QStringLiteral("A%1:J%2").arg(kTop).arg(kBottom))
          .copyTo(ws.range(QStringLiteral("A%1").arg(destination)));
      ws.hPageBreaks().add(destination);
      for (int r = kTop; r <= kBottom; ++r) ws.setRowHeight(destination + r - kTop, ws.rowHeight(r));
    }
    for (int i = 0; i < kLines; ++i) {
      // Skip each page's last rows, as the print leaves its footer alone.
      const int row = kTop + (i / (height - 4)) * height + i % (height - 4);
      for (int c = 1; c <= kColumns; ++c) {
        if (c == 2 || c == 3 || c == 10)
          ws.cell(row, c).setValue(names[i]);
        else
          ws.cell(row, c).setValue(QVariant(i * 10.5 + c));
      }
    }
    benchmark::DoNotOptimize(ws.rowHeight(kTop));
  }
}

}  // namespace

BENCHMARK(BM_PageBlocksAndList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) { return tavo::bench::benchmarkMain(argc, argv); }

// A quotation view of 20,000 lines in the grid: filling it (at most 100 ms), formatting every line as the
// line grid does, and scrolling it from the first line to the last.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "platform/ui/flexgrid.h"

using tavo::ui::FlexGrid;

namespace {

constexpr int kLines = 20000;
constexpr int kCols = 12;

// The texts of the lines, built once, as a line store holds them.
const std::vector<QString>& lineTexts() {
  static const std::vector<QString> texts = [] {
    std::vector<QString> t;
    t.reserve(kLines * kCols);
    for (int r = 0; r < kLines; ++r)
      for (int c = 0; c < kCols; ++c)
        t.push_back(c == 1   ? QStringLiteral("Ｑ‧客廳‧木作工程")
                    : c == 2 ? QStringLiteral("天花板矽酸鈣板 %1").arg(r)
                             : QString::number(r * 7 + c));
    return t;
  }();
  return texts;
}

struct ShownGrid {
  ShownGrid() {
    grid.resize(1000, 700);
    // One column more here and one row more in fill than there are texts: fill writes from row 1
    // and column 1, so row 0 and column 0 get no text.
    grid.setCols(kCols + 1);
    grid.show();
    // Lets the grid be shown and laid out before any timing starts.
    QApplication::processEvents();
  }
  void fill() {
    const auto& texts = lineTexts();
    grid.setRows(kLines + 1);
    size_t i = 0;
    for (int r = 1; r <= kLines; ++r)
      for (int c = 1; c <= kCols; ++c) grid.setTextMatrix(r, c, texts[i++]);
  }
  QTableView* view() { return grid.findChild<QTableView*>(); }
  FlexGrid grid;
};

void BM_FillGrid(benchmark::State& state) {
  ShownGrid g;
  // Builds the static texts here, so their one-time cost falls in neither the warm-up nor the
  // laps.
  lineTexts();
  tavo::bench::warmUp([&] {
    g.fill();
    QApplication::processEvents();
    g.view()->viewport()->repaint();
    // Back to two rows after every fill, so each lap starts from the same small grid.
    g.grid.setRows(2);
    QApplication::processEvents();
  });
  tavo::bench::Laps laps;
  for (auto _ : state) {
    laps.start();
    g.fill();
    QApplication::processEvents();  // laid out and drawn once
    g.view()->viewport()->repaint();
    laps.stop();
    // The shrink stays outside both the benchmark's clock and the laps.
    state.PauseTiming();
    g.grid.setRows(2);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["cells"] = kLines * kCols;
  tavo::bench::failSlowerThan(state, "filling 20,000 lines", laps, 100);
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FormatEveryLine(benchmark::State& state) {
  ShownGrid g;
  g.fill();
  for (auto _ : state) {
    for (int r = 1; r <= kLines; ++r) {
      // Seven cells a line: column 1's background, 2, 3 and 11 left, 4 centred, 7 and 9 red, so
      // 140,000 cell formats before the one repaint.
      g.grid.setRow(r);
      g.grid.setCol(1);
      g.grid.setCellBackColor(QColor(255, 255, 192));
      for (int c : {2, 3, 11}) {
        g.grid.setCol(c);
        g.grid.setCellAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      }
      g.grid.setCol(4);
      g.grid.setCellAlignment(Qt::AlignCenter);
      for (int c : {7, 9}) {
        g.grid.setCol(c);
        g.grid.setCellForeColor(QColor(192, 0, 0));
      }
    }
    g.view()->viewport()->repaint();
  }
}
BENCHMARK(BM_FormatEveryLine)->Unit(benchmark::kMillisecond);

void BM_ScrollEndToEnd(benchmark::State& state) {
  ShownGrid g;
  g.fill();
  QApplication::processEvents();
  QScrollBar* bar = g.view()->verticalScrollBar();
  int pages = 0;
  for (auto _ : state) {
    pages = 0;
    // Steps a page at a time while v stays within the maximum: with maximum 1000 and page step
    // 300, that is 0, 300, 600 and 900, so 4 pages.
    for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
      bar->setValue(v);
      g.view()->viewport()->repaint();
      ++pages;
    }
    // Draws the last page too when the maximum is not a whole number of page steps from 0.
    bar->setValue(bar->maximum());
    g.view()->viewport()->repaint();
    state.PauseTiming();
    // Back to the top outside the clock, so each iteration scrolls the whole way again.
    bar->setValue(0);
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_ScrollEndToEnd)->Unit(benchmark::kMillisecond);

}  // namespace

// Makes the QApplication, on the offscreen platform unless QT_QPA_PLATFORM is set, around every
// run.
int main(int argc, char** argv) { return tavo::bench::runWithApplication<QApplication>(argc, argv); }

/*
 * Collects each benchmark's figures against its bar while the runs go on, and gives one verdict
 * once they are over. failOver and failSlowerThan add figures to a bar keyed by its description,
 * and fail adds a failure, all into one static shared by every call. benchmarkMain runs the
 * benchmarks, inside `around` when one is given, then judge turns the missed bars and failures
 * into the exit status.
 */
#include "main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bars.h"
#include "platform/text/memory.h"

namespace tavo::bench {

namespace {

struct Bar {
  double bar = 0;
  std::string unit;
  std::vector<double> values;  // every run's ms, or every repetition's value
};

struct Verdicts {
  std::map<std::string, Bar> bars;  // by what they measure, in the order of their names
  std::vector<std::string> failures;
};

Verdicts& verdicts() {
  static Verdicts v;
  return v;
}

// The bar and unit of the latest call replace earlier ones under the same description, while the
// values keep accumulating.
Bar& barFor(const std::string& what, double bar, const char* unit) {
  Bar& b = verdicts().bars[what];
  b.bar = bar;
  b.unit = unit;
  return b;
}

// Every bar with the median of all its figures; returns the number missed.
int judge() {
  int missed = 0;
  std::fprintf(stderr, "\nBars, over every run of every repetition:\n");
  for (const auto& [what, b] : verdicts().bars) {
    const double median = Laps::medianOf(b.values);
    // Only a median strictly above the bar misses: figures 40, 55, 70 and 90 give 62.5, over a bar
    // of 60. No figures give 0.
    const bool over = median > b.bar;
    missed += over;
    const double least = b.values.empty() ? 0 : *std::min_element(b.values.begin(), b.values.end());
    std::fprintf(stderr, "  %s: median %.2f %s of %zu (least %.2f), bar %.2f %s%s\n", what.c_str(), median,
                 b.unit.c_str(), b.values.size(), least, b.bar, b.unit.c_str(), over ? "  MISSED" : "");
  }
  for (const std::string& failure : verdicts().failures)
    std::fprintf(stderr, "  FAILED: %s\n", failure.c_str());
  return missed + int(verdicts().failures.size());
}

}  // namespace

bool failOver(benchmark::State&, const std::string& what, double value, double bar, const char* unit) {
  const bool over = value > bar;
  std::fprintf(stderr, "%s: %.2f %s, bar %.2f %s%s\n", what.c_str(), value, unit, bar, unit,
               over ? "  over" : "");
  // One value per call, so the verdict takes the median of the repetitions' values.
  barFor(what, bar, unit).values.push_back(value);
  return over;
}

bool failSlowerThan(benchmark::State&, const std::string& what, const Laps& laps, double barMs) {
  const double median = laps.median();
  const bool over = median > barMs;
  std::fprintf(stderr, "%s: median run %.2f ms of %zu (fastest %.2f), bar %.2f ms%s\n", what.c_str(), median,
               laps.ms().size(), laps.fastest(), barMs, over ? "  over" : "");
  Bar& b = barFor(what, barMs, "ms");
  // Every lap is kept rather than this repetition's median, so the verdict's median spans all runs
  // of all repetitions.
  b.values.insert(b.values.end(), laps.ms().begin(), laps.ms().end());
  return over;
}

void fail(benchmark::State&, const std::string& what) {
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  verdicts().failures.push_back(what);
}

int benchmarkMain(int argc, char** argv, const Around& around) {
  text::keepLargeBlocksOutOfTheHeap();
  bool badArguments = false;
  const auto runAll = [&argc, argv, &badArguments] {
    benchmark::Initialize(&argc, argv);
    if ((badArguments = benchmark::ReportUnrecognizedArguments(argc, argv))) return;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  };
  if (around)
    around(argc, argv, runAll);
  else
    runAll();
  // With bad arguments judge is never called, since || stops at the first true operand; either
  // case exits with 1.
  return badArguments || judge() ? 1 : 0;
}

}  // namespace tavo::bench

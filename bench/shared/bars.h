#pragma once
// What a benchmark with a bar needs: the wall time of each run, and a miss of the bar reported as an
// error, so that the run fails instead of only showing a figure. The figures go to stderr first, since a
// run with an error shows none of its counters.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tavo::bench {

// The wall time of each run, in ms: `const auto lap = laps.lap();` as the first line of the loop's body
// times the rest of it.
class Laps {
 public:
  class Lap {
   public:
    explicit Lap(std::vector<double>& into) : into_(into) { timer_.start(); }
    ~Lap() { into_.push_back(double(timer_.nsecsElapsed()) / 1e6); }
    Lap(const Lap&) = delete;
    Lap& operator=(const Lap&) = delete;

   private:
    std::vector<double>& into_;
    QElapsedTimer timer_;
  };
  Lap lap() { return Lap(ms_); }
  // The same by hand, for a run that ends before its iteration does.
  void start() { timer_.start(); }
  void stop() { ms_.push_back(double(timer_.nsecsElapsed()) / 1e6); }
  bool empty() const { return ms_.empty(); }
  double median() const {
    if (ms_.empty()) return 0;
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  double fastest() const { return ms_.empty() ? 0 : *std::min_element(ms_.begin(), ms_.end()); }

 private:
  std::vector<double> ms_;
  QElapsedTimer timer_;
};

// Reports `what` with its value and bar on stderr and fails the benchmark when the value is over the bar.
inline bool failOver(benchmark::State& state, const std::string& what, double value, double bar,
                     const char* unit = "ms") {
  const bool over = value > bar;
  std::fprintf(stderr, "%s: %.2f %s, bar %.2f %s%s\n", what.c_str(), value, unit, bar, unit,
               over ? "  MISSED" : "");
  if (over) state.SkipWithError((what + " over its bar").c_str());
  return over;
}

// The median run of `laps` against a bar in ms, as a counter and as a pass or a failure.
inline bool failSlowerThan(benchmark::State& state, const std::string& what, const Laps& laps, double barMs) {
  state.counters["median_ms"] = laps.median();
  state.counters["fastest_ms"] = laps.fastest();
  return failOver(state, what + ", median run", laps.median(), barMs);
}

}  // namespace tavo::bench

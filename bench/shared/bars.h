#pragma once
// What a benchmark with a bar needs: the wall time of each run, and its figures handed to the verdict that
// the shared main gives once every run is over (main.h). A run never ends its benchmark with an error, and
// sets no counter in some repetitions only: under --benchmark_repetitions either takes the whole report
// down with it when the first repetition is the odd one. Bars are judged on fixed iterations (Iterations)
// after a warm-up, never on the library's first call that sizes a run.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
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
  const std::vector<double>& ms() const { return ms_; }
  double median() const { return medianOf(ms_); }
  double fastest() const { return ms_.empty() ? 0 : *std::min_element(ms_.begin(), ms_.end()); }

  static double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

 private:
  std::vector<double> ms_;
  QElapsedTimer timer_;
};

// Runs `work` once before the timed runs: the first run pays for caches, pages and lazily built tables
// that the program has long paid for by the time a user asks for the same work.
template <class Work>
auto warmUp(Work&& work) {
  return work();
}

// `value` of this run against its bar: shown on stderr and kept for the verdict, which
// judges the median of the values of every repetition. Returns whether this run is over the bar.
bool failOver(benchmark::State& state, const std::string& what, double value, double bar,
              const char* unit = "ms");

// The runs of `laps` against a bar in ms, shown on stderr. The verdict judges the median of every run of
// every repetition. Returns whether this repetition's median is over the bar.
bool failSlowerThan(benchmark::State& state, const std::string& what, const Laps& laps, double barMs);

// A run that went wrong (a failed read, a wrong count): shown on stderr at once and failing the verdict.
// The benchmark still goes through all its iterations: the library ends the process when one returns
// before they are done (passOver, for one that cannot start).
void fail(benchmark::State& state, const std::string& what);

// The iterations of a benchmark that cannot run, passed without work.
inline void passOver(benchmark::State& state) {
  for (auto _ : state) {
  }
}

}  // namespace tavo::bench

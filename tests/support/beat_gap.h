#pragma once
// Records, on this thread's processor-time clock, the longest stretch of work between two beats of the
// heartbeat (or two progress calls, reported with mark()). A phase that never beats leaves the busy box
// late however fast the machine is; processor time keeps the figure free of waits for the processor, and
// the reference work below keeps it free of the slowdown that busy neighbours bring to the processor time
// itself (shared caches and memory bandwidth).
#include <time.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/heartbeat.h"

namespace tavo::test {

// The processor time, in ms, of a fixed piece of work of the kind the long jobs do between beats (small
// texts made and freed, large blocks copied), the median of five tries. It took kQuietReferenceMs on a
// quiet machine in the sanitizer build.
inline constexpr double kQuietReferenceMs = 15;
double referenceWorkMs();

class BeatGap {
 public:
  BeatGap() : reference_(referenceWorkMs()), last_(now()), listener_([this] { mark(); }) {}

  void mark() {
    const double t = now();
    longest_ = std::max(longest_, t - last_);
    last_ = t;
    ++beats_;
  }
  // The longest stretch so far, the one running up to this call included (the job's hand-over).
  double longestMs() {
    mark();
    return longest_;
  }
  int beats() const { return beats_; }
  // The longest stretch as it would have taken on a quiet machine, by the reference work's slowdown before
  // and after the job (the slower of the two): judged against a bar, it holds beside busy processes and
  // still fails a phase that stopped beating.
  double longestJudgedMs() {
    const double longest = longestMs();
    slowdown_ = std::max(1.0, std::max(reference_, referenceWorkMs()) / kQuietReferenceMs);
    return longest / slowdown_;
  }
  double slowdown() const { return slowdown_; }

  static double now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
  }

 private:
  double reference_;
  double slowdown_ = 1;
  double last_;
  double longest_ = 0;
  int beats_ = 0;
  text::HeartbeatListener listener_;
};

inline double referenceWorkMs() {
  std::vector<double> tries;
  for (int round = 0; round < 5; ++round) {
    const double start = BeatGap::now();
    std::vector<std::string> texts;
    texts.reserve(2000);
    for (int i = 0; i < 2000; ++i) texts.emplace_back(std::string(40 + i % 50, char('a' + i % 26)));
    const size_t size = size_t(1) << 20;
    auto from = std::make_unique<char[]>(size);
    auto to = std::make_unique<char[]>(size);
    std::memset(from.get(), 1, size);
    for (int copy = 0; copy < 2; ++copy) std::memcpy(to.get(), from.get(), size);
    volatile char keep = to[size - 1];
    (void)keep;
    texts.clear();
    tries.push_back(BeatGap::now() - start);
  }
  std::sort(tries.begin(), tries.end());
  return tries[tries.size() / 2];
}

}  // namespace tavo::test

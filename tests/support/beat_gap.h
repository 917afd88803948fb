#pragma once
// Records, on this thread's processor-time clock, the longest stretch of work between two beats of the
// heartbeat (or two progress calls, reported with mark()). A phase that never beats leaves the busy box
// late however fast the machine is; processor time keeps the figure free of the machine's load.
#include <time.h>

#include <algorithm>

#include "platform/text/heartbeat.h"

namespace tavo::test {

class BeatGap {
 public:
  BeatGap() : last_(now()), listener_([this] { mark(); }) {}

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

 private:
  static double now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
  }
  double last_;
  double longest_ = 0;
  int beats_ = 0;
  text::HeartbeatListener listener_;
};

}  // namespace tavo::test

#pragma once
// The beat of a long job on the thread that runs it. The layers that do the work (statements, the
// workbook's save) beat between their steps; the progress display of that thread listens, so it checks
// its clock and comes up on time also in steps that report no progress of their own. A beat on a thread
// with no listener costs a check of one pointer.
#include <functional>

namespace tavo::text {

// Called by the work between its steps.
void heartbeat();

// Listens to the beats of the thread that makes it while it lives. Listeners nest: every beat reaches
// all of them, the first made first.
class HeartbeatListener {
 public:
  explicit HeartbeatListener(std::function<void()> onBeat);
  ~HeartbeatListener();
  HeartbeatListener(const HeartbeatListener&) = delete;
  HeartbeatListener& operator=(const HeartbeatListener&) = delete;

 private:
  void beatOuterFirst();
  std::function<void()> onBeat_;
  HeartbeatListener* outer_;
  friend void heartbeat();
};

}  // namespace tavo::text

#pragma once
// The beat of a long job on the thread that runs it. The layers that do the work (statements, the
// workbook's save, the print's row copies) beat between their steps; the progress display of that thread
// listens, so it checks its clock and comes up on time also in steps that report no progress of their own.
// A beat on a thread with no listener costs a check of one pointer.
//
// A beat from inside a running database statement (its progress handler) comes through
// heartbeatInStatement(). While it is delivered a listener may show and paint its own window, and nothing
// else: no timer, queued signal or posted event may run there, since one that reaches the database would
// use a connection in the middle of a statement. Listeners ask eventsMayRun() and let events run at the
// next beat from outside a statement.
#include <functional>

namespace tavo::text {

// Called by the work between its steps.
void heartbeat();
// Called from inside a running statement; listeners only paint.
void heartbeatInStatement();
// False while a beat from inside a statement is delivered.
bool eventsMayRun();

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
  friend void beat(bool insideStatement);
};

}  // namespace tavo::text

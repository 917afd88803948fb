#pragma once
// The beat of a long job on the thread that runs it. The layers that do the work (statements, the
// workbook's save, the print's row copies) beat between their steps; the progress display of that thread
// listens, so it checks its clock and comes up on time also in steps that report no progress of their own.
// A beat on a thread with no listener costs a check of one pointer.
//
// A listener decides by itself what may run at a beat: while a database statement or transaction of the
// thread is open it only paints (the database layer says so), elsewhere it lets events run.
//
// A wait for another program (a database's busy handler) beats through beatWaiting(): where a job already
// shows its progress that is a beat like any other; where none does, the wait display that the window
// layer installs comes up (the busy cursor at once, a box after a moment) and stays until endWait().
#include <functional>
#include <memory>

namespace tavo::text {

// Called by the work between its steps.
void heartbeat();

// Called while the thread waits for another program. With no listener on the thread, the wait display
// (setWaitDisplay) is made for the wait and hears its beats.
void beatWaiting();
// Whether a wait display is up on this thread.
bool waitShown();
// Ends the wait display of this thread, if any (the wait is over: the save went in or was refused).
void endWait();
// What shows a wait: made on the thread that waits, ended by dropping it. It may give nothing (a thread
// or a program without windows).
using WaitDisplay = std::function<std::shared_ptr<void>()>;
void setWaitDisplay(WaitDisplay make);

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

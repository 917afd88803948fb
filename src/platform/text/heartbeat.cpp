#include "platform/text/heartbeat.h"

#include <mutex>

namespace tavo::text {
namespace {
thread_local HeartbeatListener* innermost = nullptr;
thread_local bool beating = false;
thread_local std::shared_ptr<void> waitDisplay;
thread_local bool makingWaitDisplay = false;

std::mutex waitDisplayMutex;
WaitDisplay& waitDisplayMaker() {
  static WaitDisplay make;
  return make;
}
}  // namespace

HeartbeatListener::HeartbeatListener(std::function<void()> onBeat)
    : onBeat_(std::move(onBeat)), outer_(innermost) {
  innermost = this;
}

HeartbeatListener::~HeartbeatListener() {
  // Taken out of the chain wherever it is, also when an inner listener still lives.
  if (innermost == this) {
    innermost = outer_;
    return;
  }
  for (HeartbeatListener* l = innermost; l; l = l->outer_)
    if (l->outer_ == this) {
      l->outer_ = outer_;
      return;
    }
}

void HeartbeatListener::beatOuterFirst() {
  if (outer_) outer_->beatOuterFirst();
  if (onBeat_) onBeat_();
}

void heartbeat() {
  // A listener may show a window and let events run, which may beat again: that beat is not passed on.
  if (!innermost || beating) return;
  beating = true;
  struct Leave {
    ~Leave() { beating = false; }
  } leave;
  innermost->beatOuterFirst();
}

void beatWaiting() {
  if (!innermost && !waitDisplay && !makingWaitDisplay) {
    WaitDisplay make;
    {
      const std::lock_guard lock(waitDisplayMutex);
      make = waitDisplayMaker();
    }
    if (make) {
      makingWaitDisplay = true;
      struct Leave {
        ~Leave() { makingWaitDisplay = false; }
      } leave;
      waitDisplay = make();
    }
  }
  heartbeat();
}

bool waitShown() { return waitDisplay != nullptr; }

void endWait() {
  // Moved out first: the display's end may beat or end the wait again.
  std::shared_ptr<void> ending = std::move(waitDisplay);
  waitDisplay.reset();
}

void setWaitDisplay(WaitDisplay make) {
  const std::lock_guard lock(waitDisplayMutex);
  waitDisplayMaker() = std::move(make);
}

}  // namespace tavo::text

#include "platform/text/heartbeat.h"

namespace tavo::text {
namespace {
thread_local HeartbeatListener* innermost = nullptr;
thread_local bool beating = false;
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

}  // namespace tavo::text

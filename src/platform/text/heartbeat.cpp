#include "platform/text/heartbeat.h"

namespace tavo::text {
namespace {
thread_local HeartbeatListener* innermost = nullptr;
thread_local bool beating = false;
thread_local bool insideStatement = false;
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

void beat(bool inStatement) {
  // A listener may show a window and let events run, which may beat again: that beat is not passed on.
  if (!innermost || beating) return;
  beating = true;
  insideStatement = inStatement;
  struct Leave {
    ~Leave() { beating = insideStatement = false; }
  } leave;
  innermost->beatOuterFirst();
}

void heartbeat() { beat(false); }
void heartbeatInStatement() { beat(true); }
bool eventsMayRun() { return !insideStatement; }

}  // namespace tavo::text

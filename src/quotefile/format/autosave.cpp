/*
 * Runs periodic autosaves. A tick source, backed here by a Qt timer, calls tick each Interval.
 * Autosave counts ticks against the minutes callback and calls write once the count reaches it.
 * start and stop both reset the count.
 */
#include "quotefile/format/autosave.h"

#include <QTimer>

namespace tavo::quotefile {

QtTickSource::QtTickSource() : timer_(std::make_unique<QTimer>()) {}
QtTickSource::~QtTickSource() = default;

void QtTickSource::start(std::chrono::milliseconds interval, std::function<void()> onTick) {
  // Dropping an earlier start's handler keeps a restart from running two callbacks per timeout.
  timer_->disconnect();
  QObject::connect(timer_.get(), &QTimer::timeout, std::move(onTick));
  timer_->start(interval);
}

void QtTickSource::stop() { timer_->stop(); }
bool QtTickSource::isActive() const { return timer_->isActive(); }

Autosave::Autosave(std::unique_ptr<TickSource> source, std::function<int()> minutes,
                   std::function<void()> write)
    : source_(std::move(source)), minutes_(std::move(minutes)), write_(std::move(write)) {}

void Autosave::start() {
  ticks_ = 0;
  source_->start(Interval, [this] { tick(); });
}

void Autosave::stop() {
  ticks_ = 0;
  source_->stop();
}

void Autosave::tick() {
  // A tick that arrives while write_ runs is ignored, so writes never overlap.
  if (writing_) return;
  // With minutes 3, ticks one to three raise the count to 3, and the fourth tick writes.
  if (ticks_ < minutes_()) {
    ++ticks_;
    return;
  }
  writing_ = true;
  // The destructor also runs when write_ throws, so the flag clears and counting restarts.
  struct Done {
    Autosave* self;
    ~Done() {
      self->writing_ = false;
      self->ticks_ = 0;
    }
  } done{this};
  write_();
}

}  // namespace tavo::quotefile

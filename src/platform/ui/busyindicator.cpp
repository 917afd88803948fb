#include "platform/ui/busyindicator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <algorithm>

#include "platform/ui/dialogs.h"

namespace tavo::ui {
namespace {
int started = 0;
int active = 0;
}  // namespace

int BusyIndicator::startedCount() { return started; }
bool BusyIndicator::anyActive() { return active > 0; }

BusyIndicator::BusyIndicator(Clock clock) : clock_(std::move(clock)) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  active_ = true;
  ++started;
  ++active;
  if (!clock_) {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    clock_ = [timer] { return timer->elapsed(); };
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  heartbeat_ = std::make_unique<text::HeartbeatListener>([this] { checkClock(); });
}

BusyIndicator::~BusyIndicator() { stop(); }

void BusyIndicator::stop() {
  if (!active_) return;
  active_ = false;
  --active;
  heartbeat_.reset();
  dialog_.reset();
  // Painted once now, with whatever the job changed.
  for (const QPointer<QWidget>& window : std::as_const(frozen_))
    if (window) window->setUpdatesEnabled(true);
  frozen_.clear();
  QApplication::restoreOverrideCursor();
}

void BusyIndicator::showBox() {
  dialog_ = std::make_unique<QProgressDialog>(QStringLiteral("列印中，請稍候…"), QString(), 0, 100,
                                              QApplication::activeWindow());
  dialog_->setWindowTitle(kApplicationTitle);
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setMinimumDuration(0);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == dialog_.get() || !window->isVisible() || !window->updatesEnabled()) continue;
    window->setUpdatesEnabled(false);
    frozen_ << window;
  }
  dialog_->setUpdatesEnabled(true);
  dialog_->setValue(std::max(percent_, 0));
  dialog_->show();
  // Once, so the box is painted before the job takes the thread again; the windows behind stay as
  // they are.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BusyIndicator::progress(int done, int total) {
  if (!active_ || total <= 0) return;
  const int percent = static_cast<int>(100LL * std::clamp(done, 0, total) / total);
  if (percent == percent_ && dialog_) return;
  percent_ = percent;
  checkClock();
}

void BusyIndicator::checkClock() {
  if (!active_) return;
  const qint64 now = clock_();
  if (!dialog_) {
    if (now < kShowAfterMs) return;
    lastUpdateMs_ = shownAtMs_ = now;
    showBox();
    return;
  }
  if (now - lastUpdateMs_ < kUpdateEveryMs) return;
  lastUpdateMs_ = now;
  // A modal box lets events run here: the only chance the program has to answer the window system.
  const int value = std::max(percent_, 0);
  if (dialog_->value() != value)
    dialog_->setValue(value);
  else
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tavo::ui

#include "platform/ui/busyindicator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QWindow>
#include <algorithm>

#include "platform/ui/dialogs.h"

namespace tavo::ui {
namespace {
int started = 0;
int active = 0;
}  // namespace

int BusyIndicator::startedCount() { return started; }
bool BusyIndicator::anyActive() { return active > 0; }

BusyIndicator::BusyIndicator(Clock clock)
    : clock_(std::move(clock)), caption_(QStringLiteral("列印中，請稍候…")) {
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
  bar_ = nullptr;
  // Painted once now, with whatever the job changed.
  for (const QPointer<QWidget>& window : std::as_const(frozen_))
    if (window) window->setUpdatesEnabled(true);
  frozen_.clear();
  QApplication::restoreOverrideCursor();
}

void BusyIndicator::setCaption(const QString& caption) {
  caption_ = caption;
  if (dialog_) dialog_->setLabelText(caption);
}

void BusyIndicator::showBox() {
  dialog_ = std::make_unique<QProgressDialog>(caption_, QString(), 0, 100,
                                              QApplication::activeWindow());
  // Our own bar, so the value can be shown without the dialog's setValue, which lets events run.
  bar_ = new QProgressBar;
  dialog_->setBar(bar_);
  dialog_->setWindowTitle(kApplicationTitle);
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setMinimumDuration(0);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  // Filled with the window colour by the window system itself, so its first frame is never blank.
  dialog_->setBackgroundRole(QPalette::Window);
  dialog_->setAutoFillBackground(true);
  // What a dialog closed just before the job uncovered is drawn before the windows are frozen, or it
  // would stay on the screen behind the box for the whole job. Not from inside a statement: a window's
  // paint may read the database.
  if (text::eventsMayRun()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == dialog_.get() || !window->isVisible() || !window->updatesEnabled()) continue;
    window->setUpdatesEnabled(false);
    frozen_ << window;
  }
  dialog_->setUpdatesEnabled(true);
  bar_->setValue(std::max(percent_, 0));
  dialog_->show();
  // Painted once now, before the job takes the thread again; the windows behind stay as they are.
  if (text::eventsMayRun()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    dialog_->repaint();
  } else {
    paintOrRunEvents();
  }
  // A window manager maps the box a moment after it is shown, and what is painted before that never
  // reaches the screen: until then every beat lets the box be drawn, not only every update interval.
  unpainted_ = !exposed();
}

bool BusyIndicator::exposed() const {
  const QWindow* window = dialog_ ? dialog_->windowHandle() : nullptr;
  return window && window->isExposed();
}

void BusyIndicator::paintOrRunEvents() {
  const int value = std::max(percent_, 0);
  if (!text::eventsMayRun()) {
    bar_->setValue(value);
    dialog_->repaint();
    eventsOwed_ = true;
    return;
  }
  eventsOwed_ = false;
  // A modal box lets events run here: the only chance the program has to answer the window system.
  if (dialog_->value() != value)
    dialog_->setValue(value);
  else
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BusyIndicator::progress(int done, int total) {
  if (!active_ || total <= 0) return;
  percent_ = static_cast<int>(100LL * std::clamp(done, 0, total) / total);
  // Also at an unchanged percent: a long step of few percents must still repaint the box on time.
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
  if (unpainted_ && text::eventsMayRun()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!exposed()) return;
    unpainted_ = false;
    bar_->setValue(std::max(percent_, 0));
    dialog_->repaint();
    lastUpdateMs_ = now;
    return;
  }
  // Events held back by a statement run at the first beat after it.
  if (now - lastUpdateMs_ < kUpdateEveryMs && !(eventsOwed_ && text::eventsMayRun())) return;
  lastUpdateMs_ = now;
  paintOrRunEvents();
}

}  // namespace tavo::ui

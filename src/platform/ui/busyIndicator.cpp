/*
 * Shows a wait cursor and a progress box while a print runs: the constructor shows both, progress
 * moves the bar in whole percents, and stop, which the destructor also calls, removes them.
 */
#include "platform/ui/busyIndicator.h"

#include <QApplication>

#include "platform/ui/dialogs.h"

namespace tavo::ui {

BusyIndicator::BusyIndicator() {
  // Without a widget application dialog_ stays null, so stop and progress do nothing.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A range of 0 to 0 shows a busy bar until progress first sets 0 to 100.
  dialog_ = std::make_unique<QProgressDialog>(QStringLiteral("列印中，請稍候…"), QString(), 0, 0,
                                              QApplication::activeWindow());
  dialog_->setWindowTitle(kApplicationTitle);
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setMinimumDuration(0);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->show();
  // Once, so the box is painted before the fill takes the thread.
  QCoreApplication::processEvents();
}

void BusyIndicator::stop() {
  // The null check keeps a second stop, as from the destructor, from restoring the cursor twice.
  if (!dialog_) return;
  dialog_.reset();
  QApplication::restoreOverrideCursor();
}

void BusyIndicator::progress(int done, int total) {
  if (!dialog_ || total <= 0) return;
  // The 64-bit product cannot overflow; done 3 of total 7 gives 42.
  const int percent = static_cast<int>(100LL * done / total);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  if (dialog_->maximum() != 100) dialog_->setRange(0, 100);
  dialog_->setValue(percent);
}

}  // namespace tavo::ui

/*
 * Splits and shows ";"-joined pair texts, tests for a program that opens spreadsheets, and waits
 * while letting window events run.
 */
#include "shell/core/helpers.h"

#include <QCoreApplication>
#include <QThread>
#include <QTime>

#include "platform/text/paths.h"
#include "platform/text/text.h"

namespace tavo::shell {

QString PairFirst(const QString& s) {
  const qsizetype at = s.indexOf(u';');
  return at < 0 ? s : s.left(at);
}

QString PairSecond(const QString& s) {
  const qsizetype at = s.indexOf(u';');
  return at < 0 ? s : s.mid(at + 1);
}

QString PairForDisplay(const QString& s) {
  QString out = s;
  out.replace(u';', u' ');
  return out;
}

bool IsExcelInstalled() { return !text::spreadsheetOpener().isEmpty(); }

double secondsSinceMidnight() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

void WaitSeconds(float seconds, const SecondsClock& clock) {
  const double t0 = clock();
  for (;;) {
    double t = clock();
    // A reading below the start means midnight has passed, so a day of 86400 seconds is added:
    // start 86399.5 and reading 0.7 give 86400.7, so 1.2 seconds have passed.
    if (t < t0) t += 86400;
    if (float(t - t0) > seconds) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

}  // namespace tavo::shell

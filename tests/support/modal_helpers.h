#pragma once
// Driving real Qt dialogs in a test without a person: an inspector runs on a modal dialog as soon as it is
// shown (inside the dialog's own event loop), reads it and closes it. Header only.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tavo::test {

// Runs `inspect` on the next modal window shown other than `besides` (the dialog a nested one opens over);
// the inspector must close it.
template <class F>
void whenModalShown(F inspect, QWidget* besides = nullptr) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, inspect, other = QPointer<QWidget>(besides)] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w != other.data()) {
      timer->stop();
      timer->deleteLater();
      inspect(w);
    }
  });
  timer->start();
}

}  // namespace tavo::test

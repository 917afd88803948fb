#pragma once
// Checks a modal dialog as it stands while the code that opened it waits in it. Shared by the offscreen
// layout tests and those under a real window manager, which differ only in how they wait for a window.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tavo::test {

// Runs `open`, which shows a modal dialog of type D and waits for it; once `shown` says the dialog is on
// the screen, checks it with `checks` and closes it with Esc (a question's No).
template <class D>
QStringList checkModal(const std::function<void()>& open, const std::function<bool(QWidget*)>& shown,
                       const std::function<QStringList(D*)>& checks) {
  QStringList problems;
  bool seen = false;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<D*>(top);
      if (seen || !d || !d->isVisible()) continue;
      seen = true;
      timer.stop();
      if (!shown(d)) problems << "not shown";
      QApplication::processEvents();
      problems << checks(d);
      QTest::keyClick(d, Qt::Key_Escape);
    }
  });
  timer.start();
  open();
  if (!seen)
    problems << QStringLiteral("no %1 opened").arg(QString::fromLatin1(D::staticMetaObject.className()));
  return problems;
}

}  // namespace tavo::test

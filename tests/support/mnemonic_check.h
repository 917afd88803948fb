#pragma once
// Alt+letter on a window, checked key by key: each press clicks its button and no other. The buttons'
// own handlers are taken off first, so the check runs no command and opens no dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <utility>

namespace tavo::test {

inline void expectMnemonics(QWidget* window, const QList<std::pair<Qt::Key, QAbstractButton*>>& presses) {
  QList<QSignalSpy*> spies;
  for (const auto& [key, button] : presses) {
    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    spies << new QSignalSpy(button, &QAbstractButton::clicked);
  }
  for (qsizetype i = 0; i < presses.size(); ++i) {
    const auto& [key, button] = presses[i];
    SCOPED_TRACE(button->objectName().toStdString());
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == window ? focus : window, key, Qt::AltModifier);
    // A mnemonic clicks the button the way the mouse looks, after a short press.
    if (spies[i]->isEmpty()) spies[i]->wait(2000);
    for (qsizetype j = 0; j < presses.size(); ++j)
      EXPECT_EQ(spies[j]->count(), j <= i ? 1 : 0) << presses[j].second->objectName().toStdString();
  }
  qDeleteAll(spies);
}

}  // namespace tavo::test

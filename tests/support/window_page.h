#pragma once
// The base of the page objects: a window's controls found by object name, so tests do not depend on how
// the window holds them. Each lookup fails the test when the control is missing, and gives null.
#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

namespace tavo::test {

class WindowPage {
 public:
  explicit WindowPage(QWidget& window) : window_(&window) {}
  explicit WindowPage(QWidget* window) : window_(window) {}

  QWidget* window() const { return window_; }

 protected:
  template <class T>
  T* find(const QString& name) const {
    T* control = window_->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << "no control named " << name.toStdString();
    return control;
  }
  template <class T>
  T* find(const char* name) const {
    return find<T>(QLatin1String(name));
  }

  QWidget* window_;
};

}  // namespace tavo::test

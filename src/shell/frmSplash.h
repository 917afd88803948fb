#pragma once
#include <QWidget>

class QLabel;
class QTimer;

namespace tavo::shell {

class frmLogin;

// The first window: the version lines, then the login window below it on a one-shot timer.
class frmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit frmSplash(QWidget* parent = nullptr);

  frmLogin* login() const { return login_; }

  static QString versionLine(int major);
  static QString buildLine(int minor, int revision);

 private:
  void Timer1_Timer();

  QWidget* Pic = nullptr;  // the splash picture, holding the two labels
  QLabel* l = nullptr;     // "Version: 3.5"
  QLabel* lb = nullptr;    // "Build: <minor>.<revision>"
  QTimer* Timer1 = nullptr;
  frmLogin* login_ = nullptr;
};

}  // namespace tavo::shell

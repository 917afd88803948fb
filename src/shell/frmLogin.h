#pragma once
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace tavo::shell {

class frmSplash;

// The login window: opens the main database, checks name and password, three failures end the program.
class frmLogin : public QWidget {
  Q_OBJECT
 public:
  explicit frmLogin(frmSplash* splash = nullptr);
  ~frmLogin() override;

  // True from a login that let the user in; a cancel makes it false again.
  bool loginSucceeded() const { return loginSucceeded_; }
  int failures() const { return failures_; }

  void cmdOK_Click();
  void cmdCancel_Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // A login closed by its close box ends the program as its cancel does: the program keeps running only
  // for its own windows, and without the login none would be left.
  void closeEvent(QCloseEvent* event) override;

 private:
  void fail();

  QLineEdit* txtUserName = nullptr;
  QLineEdit* txtPassword = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  // The splash may be gone before the login (the windows deleted in another order): a guarded pointer.
  QPointer<frmSplash> splash_;
  bool loginSucceeded_ = false;
  int failures_ = 0;
  bool ending_ = false;
};

}  // namespace tavo::shell

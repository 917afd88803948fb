/*
 * Builds the login window at fixed twip positions, centred across the screen and below the splash,
 * and opens the main database while it is constructed. cmdOK_Click checks the typed name and
 * password with checkLogin against the session's main database. On success it stores the rights,
 * and for staff the names, in the session, then shows the menu and closes. fail counts wrong
 * attempts and ends the program on the third. Cancel, Escape and the close box also end the
 * program, and ending_ keeps a later closeEvent from calling EndProgram again.
 */
#include "shell/frmLogin.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "platform/db/db.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "shell/appWindows.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/login.h"
#include "shell/core/passwordHash.h"
#include "shell/core/session.h"
#include "shell/frmMenu.h"
#include "shell/frmSplash.h"
#include "shell/withDialogs.h"

namespace tavo::shell {

frmLogin::frmLogin(frmSplash* splash)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), splash_(splash) {
  setObjectName("frmLogin");
  setWindowTitle(QStringLiteral("登入"));
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  setAttribute(Qt::WA_DeleteOnClose);
  ui::resizeWindowTwips(this, 3855, 1545);
  const auto place = ui::placeTwips;
  auto* name = new QLabel(QStringLiteral("使用者名稱(&U):"), this);
  place(name, 105, 150, 1305, 270);  // wide enough for the whole caption, short of the text box
  txtUserName = new QLineEdit(this);
  txtUserName->setObjectName("txtUserName");
  place(txtUserName, 1425, 135, 2325, 345);
  name->setBuddy(txtUserName);
  auto* pass = new QLabel(QStringLiteral("密碼(&P):"), this);
  place(pass, 105, 540, 1080, 270);
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName("txtPassword");
  txtPassword->setEchoMode(QLineEdit::Password);
  txtPassword->setText(roomForPassword());
  place(txtPassword, 1410, 525, 2325, 345);
  pass->setBuddy(txtPassword);
  cmdOK = new QPushButton(QStringLiteral("確定"), this);
  cmdOK->setObjectName("cmdOK");
  place(cmdOK, 495, 1020, 1140, 390);
  cmdCancel = new QPushButton(QStringLiteral("取消"), this);
  cmdCancel->setObjectName("cmdCancel");
  place(cmdCancel, 2220, 1020, 1140, 390);
  ui::installEntryFilter(txtUserName);
  ui::installEntryFilter(txtPassword);
  ui::selectAllOnFocus(txtUserName);
  ui::selectAllOnFocus(txtPassword);
  ui::enterPressesButtons(this);
  connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
  connect(txtUserName, &QLineEdit::returnPressed, this, [this] {
    txtPassword->setFocus();
    txtPassword->selectAll();
  });
  connect(txtPassword, &QLineEdit::returnPressed, this, &frmLogin::cmdOK_Click);

  // Without a splash the window sits at the top of the screen; with one, its top edge is the
  // splash's bottom edge.
  const int left = (ui::screenWidthTwips() - 3855) / 2;
  int top = 0;
  if (splash_) {
    const QRect s = ui::windowRectTwips(splash_);
    top = s.top() + s.height();
  }
  ui::moveWindowTwips(this, left, top);

  tavo::shell::OpenMainDatabase();
}

frmLogin::~frmLogin() {
  // The splash lives as long as the login does; the guarded pointer is null if the splash was
  // already deleted, so it is skipped.
  if (splash_) splash_->deleteLater();
}

void frmLogin::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cmdCancel_Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void frmLogin::closeEvent(QCloseEvent* event) {
  event->accept();
  // A close() after a successful login must leave the program running, and after a cancel or a
  // third failure EndProgram has already been called once.
  if (loginSucceeded_ || ending_) return;
  ending_ = true;
  EndProgram();
}

void frmLogin::fail() {
  ui::msgBox(QStringLiteral("使用者名稱或密碼錯誤，請重新輸入!"), ui::Buttons::OK, ui::Icon::Critical,
             QStringLiteral("登入"));
  txtUserName->setFocus();
  txtUserName->selectAll();
  // Only this line raises the count, so any third failed attempt ends the program, a database
  // error included.
  if (++failures_ == 3) {
    ui::msgBox(QStringLiteral("錯誤三次,結束系統"), ui::Buttons::OK, ui::Icon::Critical,
               ui::kApplicationTitle);
    ending_ = true;
    EndProgram();
  }
}

void frmLogin::cmdOK_Click() {
  // The box gives up the password as it is read, and the one copy is overwritten once checked.
  QString password = txtPassword->text();
  txtPassword->setText(roomForPassword());
  // The guard wipes the copy on every way out of this method, the early returns after a failed
  // check included.
  const auto wipe = qScopeGuard([&] { wipePassword(password); });
  LoginOutcome outcome;
  try {
    outcome = checkLogin(session().mainDatabase.get(), txtUserName->text(), password);
  } catch (const std::exception& e) {
    // A database or password-library failure is told and counts as a failed attempt, never a crash.
    const auto* dbError = dynamic_cast<const tavo::db::DbError*>(&e);
    ui::msgBox(dbError ? dbError->numberAndDescription() : QString::fromUtf8(e.what()), ui::Buttons::OK,
               ui::Icon::Critical, QStringLiteral("登入"));
    fail();
    return;
  }
  if (outcome.kind == LoginOutcome::NoDatabase) {
    ui::msgBox(QStringLiteral("無法開啟資料庫 tavo3.mdb，請檢查 Mdbpath.ini 的資料庫路徑。"), ui::Buttons::OK,
               ui::Icon::Critical, QStringLiteral("登入"));
    fail();
    return;
  }
  if (outcome.kind == LoginOutcome::Failed) {
    fail();
    return;
  }
  // Set before close() below, so closeEvent returns without ending the program.
  loginSucceeded_ = true;
  // Rights are set for every successful kind, names only for Staff; any other kind keeps the names
  // the session already holds.
  session().user.rights = outcome.rights;
  if (outcome.kind == LoginOutcome::Staff) {
    session().user.chineseName = outcome.chineseName;
    session().user.englishName = outcome.englishName;
  }
  failures_ = 0;
  auto* menu = new frmMenu();
  menu->show();
  // WA_DeleteOnClose then deletes this window, and its destructor schedules the splash for
  // deletion.
  close();
}

void frmLogin::cmdCancel_Click() {
  // ending_ is set before hide(), so a closeEvent that comes later does not call EndProgram a
  // second time.
  loginSucceeded_ = false;
  ending_ = true;
  hide();
  EndProgram();
}

}  // namespace tavo::shell

/*
 * Tests the login check, the login window, the toolbar window and the splash screen. The fixture
 * prepares the program folder, opens the main database with callbacks that answer nothing, empties
 * the staff table 員工 and swaps the end-program action for a counter, so a test sees the program
 * would end without it ending; TearDown clears that action and deletes every top-level widget.
 * Scripted dialogs take queued answers and record each box shown, which the tests compare by text,
 * title, icon and buttons. checkLogin is tested directly against a table of exact cases, the
 * windows through their click handlers and key events.
 */
#include "shell/core/login.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/windows.h"
#include "shell/appWindows.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/passwordHash.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"
#include "shell/frmLogin.h"
#include "shell/frmMenu.h"
#include "shell/frmSplash.h"
#include "shell_page.h"

using tavo::test::loginPage;
using tavo::test::splashPage;
using tavo::test::toolbarPage;

using namespace tavo;
using tavo::shell::LoginOutcome;

namespace {

class LoginTest : public ::testing::Test {
 protected:
  // As a member it exists before SetUp and is destroyed after TearDown, around every test.
  shell::SessionGuard session_;
  void SetUp() override {
    ASSERT_TRUE(shell::prepareProgramFolder());
    // Both callbacks answer nothing: the first returns no value for any string, the second ignores
    // its string.
    ASSERT_TRUE(
        tavo::shell::OpenMainDatabase([](const QString&) { return std::nullopt; }, [](const QString&) {}));
    // A raw pointer into the session's database; it stays valid only while the session keeps that
    // database, which one test resets.
    db = tavo::shell::session().mainDatabase.get();
    // With the staff table empty, only the built-in kexo login can succeed until a test adds
    // staff.
    db->execute("delete from 員工");
    ended = 0;
    // Counting instead of ending lets a test check how many times the program would have ended.
    shell::setEndProgramAction([this] { ++ended; });
  }
  void TearDown() override {
    shell::setEndProgramAction({});
    // Deletes every top-level widget, including the login and menu windows the tests create with
    // new and the toolbar a success shows.
    for (QWidget* w : QApplication::topLevelWidgets()) delete w;
  }
  void addStaff(const QString& english, const QString& chinese, const QString& password, int rights) {
    auto rs =
        tavo::shell::session().mainDatabase->openRecordset("員工");  // the login window reopens the database
    rs.addNew();
    rs.setValue("英文姓名", english);
    rs.setValue("中文姓名", chinese);
    // The password is stored through hashPassword, and checkLogin still accepts the typed plain
    // one.
    rs.setValue("pass", shell::hashPassword(password));
    rs.setValue("權限", rights);
    rs.update();
  }
  db::Database* db = nullptr;
  int ended = 0;
};

}  // namespace

TEST_F(LoginTest, SuperUserWithTheDeliveredPasswordAndNoStaff) {
  // kexo with tavo3 is accepted as the super user with rights 4095 even though no staff row
  // exists.
  const LoginOutcome out = shell::checkLogin(db, "kexo", "tavo3");
  EXPECT_EQ(out.kind, LoginOutcome::SuperUser);
  EXPECT_EQ(out.rights, 4095);
}

TEST_F(LoginTest, ComparisonsAreExact) {
  addStaff("amy", QStringLiteral("王小美"), "secret", 6);
  addStaff("o'neil", QStringLiteral("歐尼爾"), "x'y", 16);
  // Names and passwords must match exactly: case, a trailing space and empty strings all fail,
  // quotes inside a stored name or password still match, and a quoted always-true condition fails
  // like any unknown name.
  struct Case {
    const char* name;
    const char* password;
    LoginOutcome::Kind kind;
    int rights;
  } cases[] = {
      {"kexo", "tavo3", LoginOutcome::SuperUser, 4095},
      {"KEXO", "tavo3", LoginOutcome::Failed, 0},
      {"kexo ", "tavo3", LoginOutcome::Failed, 0},
      {"kexo", "tavo3 ", LoginOutcome::Failed, 0},
      {"kexo", "", LoginOutcome::Failed, 0},
      {"", "", LoginOutcome::Failed, 0},
      {"amy", "secret", LoginOutcome::Staff, 6},
      {"Amy", "secret", LoginOutcome::Failed, 0},
      {"amy", "Secret", LoginOutcome::Failed, 0},
      {"amy", "", LoginOutcome::Failed, 0},
      {"o'neil", "x'y", LoginOutcome::Staff, 16},
      {"' or '1'='1", "x", LoginOutcome::Failed, 0},
      {"nobody", "secret", LoginOutcome::Failed, 0},
  };
  for (const auto& c : cases) {
    const LoginOutcome out = shell::checkLogin(db, c.name, c.password);
    EXPECT_EQ(out.kind, c.kind) << c.name << "/" << c.password;
    EXPECT_EQ(out.rights, c.rights) << c.name;
  }
  EXPECT_EQ(shell::checkLogin(db, "amy", "secret").chineseName, QStringLiteral("王小美"));
  // With no database the result is NoDatabase, even for the super user's name and password.
  EXPECT_EQ(shell::checkLogin(nullptr, "kexo", "tavo3").kind, LoginOutcome::NoDatabase);
}

TEST_F(LoginTest, ThreeFailuresEndTheProgramAndASuccessOpensTheToolbar) {
  ui::ScopedScriptedDialogs dialogs;
  auto* login = new shell::frmLogin();
  loginPage(login).txtUserName()->setText("kexo");
  loginPage(login).txtPassword()->setText("wrong");
  // Each failure shows one box, and the third also shows the ending box, so four OK answers cover
  // three clicks and four recorded messages.
  dialogs.answer(ui::Answer::OK).answer(ui::Answer::OK);
  login->cmdOK_Click();
  login->cmdOK_Click();
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(loginPage(login).txtPassword()->text(), "");  // the box gives up the password once it is read
  dialogs.answer(ui::Answer::OK).answer(ui::Answer::OK);
  login->cmdOK_Click();
  EXPECT_EQ(ended, 1);
  const QStringList messages = dialogs.messages();
  ASSERT_EQ(messages.size(), 4);
  EXPECT_EQ(messages[0], QStringLiteral("使用者名稱或密碼錯誤，請重新輸入!"));
  EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("登入"));
  EXPECT_EQ(dialogs.shown()[0].icon, ui::Icon::Critical);
  EXPECT_EQ(messages[3], QStringLiteral("錯誤三次,結束系統"));
  EXPECT_EQ(dialogs.shown()[3].title, QStringLiteral("Tavo III"));
  delete login;

  // A success after two failures logs in.
  addStaff("amy", QStringLiteral("王小美"), "secret", 6);
  // A new window starts its failure count afresh, so two failures then a success log in, and ended
  // stays at 1 from the window before.
  login = new shell::frmLogin();
  loginPage(login).txtUserName()->setText("amy");
  loginPage(login).txtPassword()->setText("nope");
  dialogs.answer(ui::Answer::OK).answer(ui::Answer::OK);
  login->cmdOK_Click();
  login->cmdOK_Click();
  loginPage(login).txtPassword()->setText("secret");
  login->cmdOK_Click();
  EXPECT_TRUE(login->loginSucceeded());
  EXPECT_EQ(tavo::shell::session().user.rights, 6);
  EXPECT_EQ(tavo::shell::session().user.chineseName, QStringLiteral("王小美"));
  EXPECT_EQ(ended, 1);
  // Pending events are handled first so that the toolbar a success shows is already visible when
  // it is looked for.
  QCoreApplication::processEvents();
  bool toolbarShown = false;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "frmMenu" && w->isVisible()) toolbarShown = true;
  EXPECT_TRUE(toolbarShown);
}

TEST_F(LoginTest, ToolbarButtonsFollowTheRights) {
  struct Case {
    int rights;
    // Expected enabled state of each rights-dependent button: 8 and 16 enable only cmdC, 1024 only
    // cmdSa, 4095 all, 0 none; Command1 and Command2 are enabled in every case.
    bool q, c, p, st, sa, pws;
  } cases[] = {
      {0, false, false, false, false, false, false}, {8, false, true, false, false, false, false},
      {16, false, true, false, false, false, false}, {1024, false, false, false, false, true, false},
      {4095, true, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    tavo::shell::session().user.rights = c.rights;
    shell::frmMenu menu;
    EXPECT_EQ(toolbarPage(menu).cmdQ()->isEnabled(), c.q) << c.rights;
    EXPECT_EQ(toolbarPage(menu).cmdC()->isEnabled(), c.c) << c.rights;
    EXPECT_EQ(toolbarPage(menu).cmdP()->isEnabled(), c.p) << c.rights;
    EXPECT_EQ(toolbarPage(menu).cmdSt()->isEnabled(), c.st) << c.rights;
    EXPECT_EQ(toolbarPage(menu).cmdSa()->isEnabled(), c.sa) << c.rights;
    EXPECT_EQ(toolbarPage(menu).cmdPws()->isEnabled(), c.pws) << c.rights;
    EXPECT_TRUE(toolbarPage(menu).Command1()->isEnabled());
    EXPECT_TRUE(toolbarPage(menu).Command2()->isEnabled());
  }
}

// Each button shows a picture and its tool tip and no caption: the desktop theme's icons when the theme has
// all eight, else the program's own set, never a mix of the two.
TEST_F(LoginTest, ToolbarButtonsShowPicturesWithTheirTips) {
  // Restores the global icon search paths and theme name when the test leaves, even by a failed
  // ASSERT, so later tests keep the desktop theme.
  struct ThemeGuard {
    QStringList paths = QIcon::themeSearchPaths();
    QString name = QIcon::themeName();
    ~ThemeGuard() {
      QIcon::setThemeSearchPaths(paths);
      QIcon::setThemeName(name);
    }
  } restoreTheme;
  const QStringList themeNames = {
      "x-office-document",      "x-office-address-book", "network-workgroup", "system-users",
      "accessories-dictionary", "preferences-system",    "application-exit",  "go-up"};
  const QStringList pictures = {"quotation", "customers", "vendors", "staff",
                                "library",   "settings",  "exit",    "hide"};
  const QStringList tips = {"報價單",        "客戶資料", "廠商資料", "員工資料",
                            "工程資料&詞庫", "系統設定", "結束",     "隱藏"};
  // A theme of plain red squares, with the first `count` of the eight names.
  QTemporaryDir folder;
  // Writes an index.theme with one fixed 32-pixel directory and saves red squares under the first
  // count names; an ASSERT failing here returns only from the lambda.
  const auto makeTheme = [&](const QString& theme, int count) {
    const QString dir = folder.path() + "/" + theme + "/32x32/apps";
    QDir().mkpath(dir);
    QFile index(folder.path() + "/" + theme + "/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=" + theme.toUtf8() +
                "\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    for (int i = 0; i < count; ++i) ASSERT_TRUE(red.save(dir + "/" + themeNames[i] + ".png"));
  };
  makeTheme("complete", 8);
  makeTheme("partial", 7);
  // A search path holding no theme at all, so the name complete cannot be found there.
  QDir().mkpath(folder.path() + "/empty");

  const auto imageOf = [](const QIcon& icon) {
    // Both sides are drawn at 32 by 32 in one pixel format, so theme and own pictures compare
    // pixel by pixel.
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  struct Case {
    QString searchPath, theme;
    bool fromTheme;
  } cases[] = {
      {folder.path(), "complete", true},
      {folder.path(), "partial", false},  // one name missing: the program's own set for all eight
      {folder.path() + "/empty", "complete", false},
  };
  tavo::shell::session().user.rights = 4095;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme.toStdString() + " in " + c.searchPath.toStdString());
    QIcon::setThemeSearchPaths({c.searchPath});
    QIcon::setThemeName(c.theme);
    shell::frmMenu menu;
    const QPushButton* buttons[] = {toolbarPage(menu).cmdQ(),     toolbarPage(menu).cmdC(),
                                    toolbarPage(menu).cmdP(),     toolbarPage(menu).cmdSt(),
                                    toolbarPage(menu).cmdSa(),    toolbarPage(menu).cmdPws(),
                                    toolbarPage(menu).Command1(), toolbarPage(menu).Command2()};
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(buttons[i]->objectName().toStdString());
      EXPECT_EQ(buttons[i]->text(), QString());
      EXPECT_EQ(buttons[i]->toolTip(), tips[i]);
      ASSERT_FALSE(buttons[i]->icon().isNull());
      const QImage shown = imageOf(buttons[i]->icon());
      ASSERT_FALSE(shown.isNull());
      if (c.fromTheme) {
        // The center pixel of a theme picture is red, as every square was filled.
        EXPECT_EQ(shown.pixelColor(16, 16), QColor(Qt::red));
      } else {
        const QImage own = imageOf(QIcon(":/icons/" + pictures[i] + ".svg"));
        ASSERT_FALSE(own.isNull()) << "the picture could not be drawn: is Qt's SVG plug-in installed?";
        EXPECT_EQ(shown, own);
      }
    }
  }

  // Without a caption the buttons still take the keys: Space and Enter on 隱藏 shrink and restore.
  shell::frmMenu menu;
  // StrongFocus lets the button take focus by both Tab and click, so keys can reach it without a
  // caption.
  EXPECT_EQ(toolbarPage(menu).Command2()->focusPolicy(), Qt::StrongFocus);
  // Sends a press then a release, as a real key stroke does; the first call shrinks to the strip
  // height, the second restores the full height.
  const auto keyClick = [](QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier), release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  };
  keyClick(toolbarPage(menu).Command2(), Qt::Key_Space);
  EXPECT_EQ(menu.heightTwips(), shell::frmMenu::kStripHeight);
  keyClick(toolbarPage(menu).Command2(), Qt::Key_Return);
  EXPECT_EQ(menu.heightTwips(), shell::frmMenu::kFullHeight);
}

// The splash shows its picture on the back colour, the version lines lying on it.
TEST_F(LoginTest, SplashShowsItsPictureUnderTheVersionLines) {
  shell::frmSplash splash;
  const auto controls = splashPage(splash);
  // The timer is stopped so it cannot fire while the picture is checked.
  controls.Timer1()->stop();
  // The picture covers the whole splash, and both version labels are its children, l without its
  // own background, so the picture shows through.
  ASSERT_EQ(controls.Pic()->geometry(), splash.rect());
  EXPECT_EQ(controls.l()->parentWidget(), controls.Pic());
  EXPECT_EQ(controls.lb()->parentWidget(), controls.Pic());
  EXPECT_FALSE(controls.l()->autoFillBackground());
  const QImage image = controls.Pic()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QColor back(192, 192, 255);
  // The back colour is 192,192,255; the pixel at (2,2) must be plain back colour.
  EXPECT_EQ(image.pixelColor(2, 2), back);
  // Left of the version lines only the picture draws: much of it is not the plain back colour.
  int drawn = 0, all = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < controls.l()->x(); ++x, ++all)
      if (image.pixelColor(x, y) != back) ++drawn;
  EXPECT_GT(drawn, all / 5) << drawn << " of " << all;
}

TEST_F(LoginTest, ToolbarStripAndExit) {
  ui::ScopedScriptedDialogs dialogs;
  tavo::shell::session().user.rights = 4095;
  auto* menu = new shell::frmMenu();
  // Command2 toggles: once to the strip height, once back to the full height.
  menu->Command2_Click();
  EXPECT_EQ(menu->heightTwips(), shell::frmMenu::kStripHeight);
  menu->Command2_Click();
  EXPECT_EQ(menu->heightTwips(), shell::frmMenu::kFullHeight);

  // Answering No keeps the program running; the prompt defaults to No with Yes and No buttons.
  dialogs.answer(ui::Answer::No);
  menu->Command1_Click();
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("是否要結束禾嵐工坊?"));
  EXPECT_EQ(dialogs.last().defaultAnswer(), ui::Answer::No);
  EXPECT_EQ(dialogs.last().buttons, ui::Buttons::YesNo);

  // A shown quotation window that refuses to close keeps the program running.
  struct Refusing : QWidget {
    bool refuse = true;
    // While refuse is set the close is ignored, so the window stays open.
    void closeEvent(QCloseEvent* e) override { refuse ? e->ignore() : e->accept(); }
  };
  auto* q = new Refusing();
  // The registry now builds q for Quotation; exiting tries to close it, and its refusal stops the
  // exit even after Yes.
  shell::registerAppWindow(shell::AppWindow::Quotation, [q] { return q; });
  shell::showAppWindow(shell::AppWindow::Quotation);
  dialogs.answer(ui::Answer::Yes);
  menu->Command1_Click();
  EXPECT_EQ(ended, 0);
  q->refuse = false;
  // An exit check that says no (the library's lists could not be saved) keeps the program running.
  shell::setExitCheck([] { return false; });
  dialogs.answer(ui::Answer::Yes);
  menu->Command1_Click();
  EXPECT_EQ(ended, 0);
  shell::setExitCheck({});
  // Shown again before the last exit; with refuse cleared and no exit check, Yes ends the program
  // once.
  shell::showAppWindow(shell::AppWindow::Quotation);
  dialogs.answer(ui::Answer::Yes);
  menu->Command1_Click();
  EXPECT_EQ(ended, 1);
  // Unregistered so later tests do not get q, which TearDown deletes as a top-level widget.
  shell::registerAppWindow(shell::AppWindow::Quotation, {});
}

TEST_F(LoginTest, ADatabaseThatCannotBeOpenedIsToldAndCountsAsAFailure) {
  // Mdbpath.ini names a folder whose tavo3.mdb is no database: the login opens without one.
  QTemporaryDir broken;
  QFile bad(broken.path() + "/tavo3.mdb");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // 2048 bytes of x make a file that cannot be opened as a database.
  bad.write(QByteArray(2048, 'x'));
  bad.close();
  const QString ini = text::findFileNoCase(text::programFolder(), "Mdbpath.ini");
  const QStringList kept = text::readSettingsLines(ini);
  // All three lines point at the broken folder; the kept lines are written back at the end.
  text::writeSettingsLines(ini, {broken.path(), broken.path(), broken.path()});
  // With no database in the session, frmLogin has to try opening one itself and fail.
  tavo::shell::session().mainDatabase.reset();
  {
    ui::ScopedScriptedDialogs dialogs;
    // Eight answers, one per box recorded; the checked ones are the open failure, the wrong-name
    // text and the ending.
    for (int i = 0; i < 8; ++i) dialogs.answer(ui::Answer::OK);
    auto* login = new shell::frmLogin();
    ASSERT_FALSE(tavo::shell::session().mainDatabase);
    loginPage(login).txtUserName()->setText("kexo");
    loginPage(login).txtPassword()->setText("tavo3");
    // kexo with tavo3 would succeed with a database, yet every attempt fails, and the third ends
    // the program.
    for (int attempt = 1; attempt <= 3; ++attempt) {
      login->cmdOK_Click();
      EXPECT_FALSE(login->loginSucceeded());
      EXPECT_EQ(ended, attempt == 3 ? 1 : 0) << attempt;
    }
    const QStringList messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 8);
    EXPECT_EQ(messages[1], QStringLiteral("無法開啟資料庫 tavo3.mdb，請檢查 Mdbpath.ini 的資料庫路徑。"));
    EXPECT_EQ(messages[2], QStringLiteral("使用者名稱或密碼錯誤，請重新輸入!"));
    EXPECT_EQ(messages[7], QStringLiteral("錯誤三次,結束系統"));
    delete login;
  }
  text::writeSettingsLines(ini, kept);
}

TEST_F(LoginTest, SplashLinesAndTheLoginKeys) {
  // The build number is padded to four digits: 5 gives 0005 after the year and a dot.
  EXPECT_EQ(shell::frmSplash::buildLine(2007, 5), QStringLiteral("Build: 2007.0005"));
  EXPECT_EQ(shell::frmSplash::versionLine(3), QStringLiteral("Version: 3.5"));
  const auto press = [](QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  auto* login = new shell::frmLogin();
  loginPage(login).txtUserName()->setText("kexo");
  loginPage(login).txtPassword()->setText("tavo3");
  // Enter in the name goes on to the password, selected; Enter there logs in.
  press(loginPage(login).txtUserName(), Qt::Key_Return);
  EXPECT_EQ(loginPage(login).txtPassword()->selectedText(), "tavo3");
  press(loginPage(login).txtPassword(), Qt::Key_Return);
  EXPECT_TRUE(login->loginSucceeded());
  EXPECT_EQ(tavo::shell::session().user.rights, 4095);
  EXPECT_EQ(ended, 0);
  // Esc ends the program.
  auto* second = new shell::frmLogin();
  press(second, Qt::Key_Escape);
  EXPECT_FALSE(second->loginSucceeded());
  EXPECT_EQ(ended, 1);
}

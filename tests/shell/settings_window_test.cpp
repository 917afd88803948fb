/*
 * Drives the settings window frmSet against a real main database: the rights grid, the keyboard
 * paths, the password change, the company record, the folder and autosave applies, and a close
 * without any apply. The fixture prepares the program folder and opens the main database. It also
 * empties the staff table and resets the super user's stored hash to that of "tavo3", so every
 * test starts alike. Message and file dialogs are scripted: an answer is queued before the call
 * that shows the box, and shown() and last() record what appeared. Staff rows are written and read
 * straight through the database, so a test can compare what the window saved without going through
 * the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "platform/ui/busyindicator.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/login.h"
#include "shell/core/passwordHash.h"
#include "shell/core/session.h"
#include "shell/core/sessionSettings.h"
#include "shell/core/startup.h"
#include "shell/frmSet.h"
#include "shell_page.h"

using namespace tavo;
using tavo::test::settingsPage;

namespace {

class SettingsWindowTest : public ::testing::Test {
 protected:
  shell::SessionGuard session_;
  void SetUp() override {
    ASSERT_TRUE(shell::prepareProgramFolder());
    // The folder prompt returns no folder, so a main database that cannot be found makes the open
    // fail rather than wait; messages are dropped.
    ASSERT_TRUE(
        tavo::shell::OpenMainDatabase([](const QString&) { return std::nullopt; }, [](const QString&) {}));
    // With the staff table empty, each test's first added person sits on grid row 2 and the second
    // on row 3, below the two header rows.
    tavo::shell::session().mainDatabase->execute("delete from 員工");
    // The hash is bound as a parameter and stored for the super id kexo, which the password tests
    // then log in as.
    tavo::shell::session().mainDatabase->execute("update super set super_pass = ? where super_id = 'kexo'",
                                                 {shell::hashPassword("tavo3")});
  }
  // The English name is the Chinese one plus "x", which is the user name checkLogin takes below;
  // every added person's password is "pw".
  void addStaff(const QString& number, const QString& name, int rights) {
    auto rs = tavo::shell::session().mainDatabase->openRecordset("員工");
    rs.addNew();
    rs.setValue("員工編號", number);
    rs.setValue("中文姓名", name);
    rs.setValue("英文姓名", name + "x");
    rs.setValue("pass", shell::hashPassword("pw"));
    rs.setValue("權限", rights);
    rs.update();
  }
  // Reads the first matching row, with the name bound as a parameter so names containing a quote
  // still match.
  int rightsOf(const QString& name) {
    auto rs = tavo::shell::session().mainDatabase->openRecordset("select 權限 from 員工 where 中文姓名 = ?",
                                                                 {name});
    return int(rs.number(0));
  }
  ui::ScopedScriptedDialogs dialogs;
};

// The grid's sign for a granted right; an empty cell is a right not granted.
QString mark() { return QStringLiteral("★"); }

}  // namespace

TEST_F(SettingsWindowTest, RightsGridShowsTogglesAndApplies) {
  addStaff("A001", QStringLiteral("王小明"), 0);
  // 4095 + 4096 sets all twelve right bits and one bit above them; the quote in the name checks
  // that it reaches the grid unharmed.
  addStaff("A002", "o'neil", 4095 + 4096);
  shell::frmSet w;
  ui::FlexGrid* hfgSec = settingsPage(w).hfgSec();
  ASSERT_EQ(hfgSec->rows(), 4);
  EXPECT_EQ(hfgSec->textMatrix(2, 1), QStringLiteral("王小明"));
  // Columns 2 to 13 are the twelve rights. Column c stands for bit 1 << (c - 2), so column 2 is 1
  // and column 13 is 2048, as the saved 1 + 2048 below shows.
  for (int c = 2; c <= 13; ++c) {
    EXPECT_EQ(hfgSec->textMatrix(2, c), QString());
    EXPECT_EQ(hfgSec->textMatrix(3, c), mark());
  }
  EXPECT_EQ(hfgSec->textMatrix(0, 5), QStringLiteral("客戶資料"));
  EXPECT_EQ(hfgSec->textMatrix(1, 6), QStringLiteral("查詢"));
  EXPECT_EQ(settingsPage(w).SSTab()->currentIndex(), 1);

  // An edit right carries its query right; the query cannot be cleared while the edit is set.
  w.ToggleRightCell(2, 5);
  EXPECT_EQ(hfgSec->textMatrix(2, 5), mark());
  EXPECT_EQ(hfgSec->textMatrix(2, 6), mark());
  w.ToggleRightCell(2, 6);
  EXPECT_EQ(hfgSec->textMatrix(2, 6), mark());
  w.ToggleRightCell(2, 5);
  EXPECT_EQ(hfgSec->textMatrix(2, 5), QString());
  EXPECT_EQ(hfgSec->textMatrix(2, 6), mark());
  w.ToggleRightCell(2, 6);
  EXPECT_EQ(hfgSec->textMatrix(2, 6), QString());
  // Row 2 now holds only columns 2 and 13; the header row and the name column in the next two
  // calls must leave the grid as it is.
  w.ToggleRightCell(2, 2);
  w.ToggleRightCell(2, 13);
  w.ToggleRightCell(0, 2);  // header rows do nothing
  w.ToggleRightCell(2, 1);
  EXPECT_EQ(hfgSec->textMatrix(2, 1), QStringLiteral("王小明"));

  // The answer is queued before SaveRights so the information box it shows is taken at once.
  dialogs.answer(ui::Answer::OK);
  w.SaveRights();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("所做的變更下次啟動才會生效"));
  EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
  EXPECT_EQ(rightsOf(QStringLiteral("王小明")), 1 + 2048);
  EXPECT_EQ(rightsOf("o'neil"), 4095);  // only the twelve low bits are written back

  // The next login reads the applied rights.
  auto out = shell::checkLogin(tavo::shell::session().mainDatabase.get(), QStringLiteral("王小明x"), "pw");
  EXPECT_EQ(out.rights, 2049);
}

// An administrator without a mouse: Ctrl+Tab to the rights, Tab into the grid, the arrows to a right,
// Space to toggle it, Tab to 套用 and Space to apply; the next login reads what the keys set.
TEST_F(SettingsWindowTest, RightsAreGrantedAndTakenBackByKeysAlone) {
  addStaff("A001", QStringLiteral("王小明"), 0);
  addStaff("A002", QStringLiteral("李大同"), 0);
  shell::frmSet w;
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  ui::FlexGrid* hfgSec = settingsPage(w).hfgSec();
  // The key goes to whichever widget holds the focus now, so each press follows the focus as the
  // window moves it.
  const auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
  };
  const auto keys = [&](std::initializer_list<int> ks) {
    for (int k : ks) key(k);
  };
  const auto loginRights = [](const QString& user) {
    return shell::checkLogin(tavo::shell::session().mainDatabase.get(), user, "pw").rights;
  };
  const auto apply = [&] {
    // One Tab from the grid must reach the apply button Command2; the OK answer is queued before
    // Space presses it.
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "Command2");
    dialogs.answer(ui::Answer::OK);
    key(Qt::Key_Space);
    EXPECT_EQ(dialogs.last().prompt, QStringLiteral("所做的變更下次啟動才會生效"));
  };

  // Ctrl+Tab moves from the tab the window opens on (index 1, as the first test shows) to the
  // rights tab at index 0.
  key(Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(settingsPage(w).SSTab()->currentIndex(), 0);
  // Tabs at most five times and stops as soon as the grid's focus proxy holds the focus, so the
  // exact count of controls before the grid does not matter.
  for (int i = 0; i < 5 && QApplication::focusWidget() != hfgSec->focusProxy(); ++i) key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), hfgSec->focusProxy());
  // The focus lands on a right, and the grid marks the current cell: moving it alone changes the picture.
  EXPECT_EQ(std::pair(hfgSec->row(), hfgSec->col()), std::pair(2, 2));
  const QImage before = hfgSec->grab().toImage();
  key(Qt::Key_Right);
  EXPECT_NE(hfgSec->grab().toImage(), before);
  key(Qt::Key_Left);

  // 價格可見 of the first, 客戶資料 編輯 (which brings its 查詢) of the second.
  keys({Qt::Key_Space, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space});
  EXPECT_EQ(hfgSec->textMatrix(3, 6), mark());
  apply();
  EXPECT_EQ(loginRights(QStringLiteral("王小明x")), 1);
  EXPECT_EQ(loginRights(QStringLiteral("李大同x")), 8 + 16);

  // Back into the grid at the same cell: the edit right off, then its query, then the first one's.
  key(Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), hfgSec->focusProxy());
  // Traced: Space at (3,5) clears 8, then Right and Space at (3,6) clear 16, allowed now that the
  // edit right is off. Up and Home reach (2,2), where Space clears 1; Home must stop at column 2,
  // not at the name column.
  keys({Qt::Key_Space, Qt::Key_Right, Qt::Key_Space, Qt::Key_Up, Qt::Key_Home, Qt::Key_Space});
  apply();
  EXPECT_EQ(loginRights(QStringLiteral("王小明x")), 0);
  EXPECT_EQ(loginRights(QStringLiteral("李大同x")), 0);
}

TEST_F(SettingsWindowTest, EscClosesTheWindowFromAnyControl) {
  for (const char* control : {"hfgSec", "opstxt"}) {
    shell::frmSet w;
    w.show();
    auto* target = w.findChild<QWidget*>(control);
    ASSERT_NE(target, nullptr) << control;
    // The key is sent to the focus proxy when there is one, because that is where the grid's focus
    // really sits.
    if (target->focusProxy()) target = target->focusProxy();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &esc);
    EXPECT_FALSE(w.isVisible()) << control;
  }
}

// The window opens at its first box, and Enter walks the boxes in their order: into 新密碼 as soon as the
// typed old password is right (checked at the Enter, not only after a pause in typing), past the closed
// boxes when it is wrong.
TEST_F(SettingsWindowTest, KeyPathsWalkTheBoxesInTheirOrder) {
  // typed is sent as key clicks and may be empty; enters is the number of Return presses that
  // follow.
  const struct {
    const char* name;
    const char* start;  // the box given the focus first; none: as the window opens
    const char* typed;
    int enters;
    const char* lands;
  } cases[] = {
      {"opening", nullptr, "", 0, "opstxt"},
      {"right old password", nullptr, "tavo3", 1, "npstxt"},
      {"new to confirm", nullptr, "tavo3", 2, "cpstxt"},
      {"confirm to change", nullptr, "tavo3", 3, "cmdCp"},
      {"wrong old password", nullptr, "tavo", 1, "ckAutosv"},
      {"company boxes", "txtCo_name", "", 5, "txtCo_email"},
      {"company to its apply", "txtCo_email", "", 1, "Command3"},
      {"print folder to save folder", "txtPrpath", "", 1, "txtFlpath"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window for each case, so no case inherits the focus or the password state of the one
    // before.
    shell::frmSet w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    if (c.start) w.findChild<QWidget*>(c.start)->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), c.typed);
    for (int i = 0; i < c.enters; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.lands);
  }
}

// Tab follows the screen: the password, the autosave below it, the company beside them, the folders
// across the foot.
TEST_F(SettingsWindowTest, TabFollowsTheScreen) {
  shell::frmSet w;
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.findChild<QWidget*>("opstxt")->setFocus();
  QStringList walked{QApplication::focusWidget()->objectName()};
  // Sixteen names are expected: the starting box plus fifteen Tabs. The cap therefore fits exactly
  // and stops a focus cycle that never reaches Command4 from looping forever.
  for (int i = 0; i < 15 && walked.back() != "Command4"; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked << QApplication::focusWidget()->objectName();
  }
  // The new-password boxes and cmdCp are absent from the walk because the old password was never
  // checked.
  EXPECT_EQ(walked, QStringList({"opstxt", "ckAutosv", "txtAutosv", "Command5", "txtCo_name", "txtCo_add",
                                 "txtCo_tel", "txtCo_fax", "txtCo_no", "txtCo_email", "Command3",
                                 "txtMdbPath", "cmdExp", "txtPrpath", "txtFlpath", "Command4"}));
}

TEST_F(SettingsWindowTest, PasswordChange) {
  shell::frmSet w;
  const auto page = settingsPage(w);
  page.opstxt()->setText("wrong");
  w.checkOldPassword();
  EXPECT_FALSE(page.cmdCp()->isEnabled());
  page.opstxt()->setText("tavo3");
  // Typing the right text alone does not open the change; checkOldPassword must run first.
  EXPECT_FALSE(page.cmdCp()->isEnabled());  // until the check ran
  w.checkOldPassword();
  EXPECT_TRUE(page.cmdCp()->isEnabled());
  EXPECT_TRUE(page.npstxt()->isEnabled());

  page.npstxt()->setText("new1");
  page.cpstxt()->setText("new2");
  dialogs.answer(ui::Answer::OK);
  w.cmdCp_Click();
  // A mismatch clears the new box and leaves the stored hash still matching "tavo3".
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("新密碼 和 確定密碼 不同\r\n請重新輸入新密碼 和 確定密碼"));
  EXPECT_EQ(page.npstxt()->text(), QString());
  EXPECT_TRUE(shell::verifyPassword(
      tavo::shell::session().mainDatabase->openRecordset("select super_pass from super").text(0), "tavo3"));

  dialogs.answer(ui::Answer::OK);
  // Both boxes are empty after the mismatch, so the change is refused and an empty password still
  // fails to log in.
  w.cmdCp_Click();  // both empty: refused
  EXPECT_EQ(shell::checkLogin(tavo::shell::session().mainDatabase.get(), "kexo", "").kind,
            shell::LoginOutcome::Failed);

  // A quote in the password checks that it is stored through binding, not spliced into the
  // statement.
  page.npstxt()->setText("n'ew");
  page.cpstxt()->setText("n'ew");
  dialogs.answer(ui::Answer::OK);
  // The hashing shows the busy cursor, and it is gone again by the time the message shows.
  const int busy = ui::BusyIndicator::startedCount();
  w.cmdCp_Click();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("密碼變更完成"));
  // Exactly one busy indicator start during the change, and none still active once the message
  // shows.
  EXPECT_EQ(ui::BusyIndicator::startedCount(), busy + 1);
  EXPECT_FALSE(ui::BusyIndicator::anyActive());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const QString stored =
      tavo::shell::session().mainDatabase->openRecordset("select super_pass from super").text(0);
  // The stored value is a hash, so the plain password never appears in it.
  EXPECT_FALSE(stored.contains("n'ew"));
  EXPECT_EQ(shell::checkLogin(tavo::shell::session().mainDatabase.get(), "kexo", "n'ew").kind,
            shell::LoginOutcome::SuperUser);
  EXPECT_EQ(shell::checkLogin(tavo::shell::session().mainDatabase.get(), "kexo", "tavo3").kind,
            shell::LoginOutcome::Failed);
}

TEST_F(SettingsWindowTest, CompanyRecordRoundTrips) {
  {
    // The inner block destroys the first window before the second opens, so the second window's
    // boxes can only come from the saved record.
    shell::frmSet w;
    const auto page = settingsPage(w);
    page.txtCo_name()->setText(QStringLiteral("禾嵐室內裝修"));
    page.txtCo_add()->setText(QStringLiteral("台北市'中山路"));
    page.txtCo_tel()->setText("02-1234");
    page.txtCo_fax()->setText("02-5678");
    page.txtCo_no()->setText("12345678");
    page.txtCo_email()->setText("a@b.tw");
    dialogs.answer(ui::Answer::OK);
    w.Command3_Click();
    EXPECT_EQ(dialogs.last().prompt, QStringLiteral("變更完成"));
  }
  shell::frmSet again;
  EXPECT_EQ(settingsPage(again).txtCo_name()->text(), QStringLiteral("禾嵐室內裝修"));
  EXPECT_EQ(settingsPage(again).txtCo_add()->text(), QStringLiteral("台北市'中山路"));
  EXPECT_EQ(settingsPage(again).txtCo_email()->text(), "a@b.tw");
  auto rs = tavo::shell::session().mainDatabase->openRecordset("company");
  // The apply leaves exactly one company row rather than adding a second one.
  EXPECT_EQ(rs.recordCount(), 1);
}

TEST_F(SettingsWindowTest, FolderApplyKeepsOldConnectionWhenTheDatabaseIsMissing) {
  shell::frmSet w;
  const auto page = settingsPage(w);
  const QString mdbPath = text::programFolder() + "/Mdbpath.ini";
  const QByteArray before = tavo::test::readFile(mdbPath);
  auto oldDb = tavo::shell::session().mainDatabase;
  page.txtMdbPath()->setText(text::programFolder() + "/nowhere");
  dialogs.answer(ui::Answer::OK);
  // No database lies in "nowhere": one message is shown, and both the session's database object
  // and Mdbpath.ini stay as they were.
  w.Command4_Click();
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(tavo::shell::session().mainDatabase, oldDb);
  EXPECT_EQ(tavo::test::readFile(mdbPath), before);

  // Browse: a cancel changes nothing, a chosen file fills all three boxes with its folder.
  dialogs.cancelFile();
  w.cmdExp_Click();
  EXPECT_EQ(page.txtMdbPath()->text(), text::programFolder() + "/nowhere");
  // Choosing the program folder's tavo3.mdb fills all three boxes with that folder; the save
  // folder is then changed by hand before the apply.
  dialogs.choose(text::programFolder() + "/tavo3.mdb");
  w.cmdExp_Click();
  EXPECT_EQ(page.txtPrpath()->text(), text::programFolder());
  page.txtFlpath()->setText(text::programFolder() + "/quotes");
  w.Command4_Click();
  // A successful apply replaces the session's database object and writes the three boxes as the
  // file's three lines.
  EXPECT_NE(tavo::shell::session().mainDatabase, oldDb);
  EXPECT_EQ(tavo::shell::session().folders.saves, text::programFolder() + "/quotes");
  EXPECT_EQ(text::readSettingsLines(mdbPath),
            (QStringList{text::programFolder(), text::programFolder(), text::programFolder() + "/quotes"}));
}

TEST_F(SettingsWindowTest, AutosaveApplyRewritesAutoIni) {
  shell::frmSet w;
  const auto page = settingsPage(w);
  page.ckAutosv()->setChecked(true);
  page.txtAutosv()->setText("07");
  w.Command5_Click();
  // Looked up regardless of case, since the file may carry either spelling; "07" is written
  // exactly as typed.
  EXPECT_EQ(tavo::test::readFile(text::findFileNoCase(text::programFolder(), "auto.ini")),
            QByteArray("1\r\n07\r\n"));
  // Cleared first so that the next read is what turns autosave back on.
  tavo::shell::session().autoSave.on = false;
  tavo::shell::ReadAutoSaveSettings();
  EXPECT_TRUE(tavo::shell::session().autoSave.on);
  EXPECT_EQ(tavo::shell::session().autoSave.minutes(), 7);
  page.ckAutosv()->setChecked(false);
  page.txtAutosv()->setText("");
  // Unchecked with an empty box writes "0" and an empty line, and the interval reads as 0.
  w.Command5_Click();
  EXPECT_FALSE(tavo::shell::session().autoSave.on);
  EXPECT_EQ(tavo::shell::session().autoSave.minutes(), 0);
  EXPECT_EQ(tavo::test::readFile(text::findFileNoCase(text::programFolder(), "auto.ini")),
            QByteArray("0\r\n\r\n"));
}

TEST_F(SettingsWindowTest, ARightsApplyThatFailsOnOneRowWritesNoRow) {
  addStaff("A001", QStringLiteral("王小明"), 1);
  addStaff("A002", QStringLiteral("李大華"), 2);
  // The trigger aborts any update of the second person's row, so the save fails part-way through
  // the rows.
  tavo::shell::session().mainDatabase->executeScript(
      "create trigger refuse before update on 員工 when new.中文姓名 = '李大華' "
      "begin select raise(abort, 'refused'); end;");
  shell::frmSet w;
  w.ToggleRightCell(2, 13);
  w.ToggleRightCell(3, 13);
  // Two answers are queued: one for the error box and one for whatever else SaveRights shows.
  dialogs.answer(ui::Answer::OK).answer(ui::Answer::OK);
  w.SaveRights();
  EXPECT_EQ(dialogs.shown().size(), 2u) << "the error is shown";
  // Both rows keep their old rights, so the first row's change was not kept either.
  EXPECT_EQ(rightsOf(QStringLiteral("王小明")), 1);
  EXPECT_EQ(rightsOf(QStringLiteral("李大華")), 2);
  // The fixture empties the staff table but keeps triggers, so dropping this one stops it refusing
  // updates in later tests.
  tavo::shell::session().mainDatabase->executeScript("drop trigger refuse;");
}

TEST_F(SettingsWindowTest, ClosingWithoutAnApplyChangesNothing) {
  addStaff("A001", QStringLiteral("王小明"), 3);
  const QString folder = text::programFolder();
  const QByteArray mdbIni = tavo::test::readFile(text::findFileNoCase(folder, "Mdbpath.ini"));
  const QByteArray autoIni = tavo::test::readFile(text::findFileNoCase(folder, "auto.ini"));
  // Gathers the first six columns of every company row, so the before and after lists can be
  // compared.
  const auto rows = [] {
    QStringList out;
    for (auto rs = tavo::shell::session().mainDatabase->openRecordset("company"); !rs.eof(); rs.moveNext())
      for (int i = 0; i < 6; ++i) out << rs.text(i);
    return out;
  };
  const QStringList companyBefore = rows();
  const QString dbFolder = tavo::shell::session().folders.database;
  const int minutes = tavo::shell::session().autoSave.minutes();
  {
    shell::frmSet w;
    const auto page = settingsPage(w);
    w.ToggleRightCell(2, 13);
    page.txtCo_name()->setText("x");
    page.opstxt()->setText("tavo3");
    w.checkOldPassword();
    page.npstxt()->setText("n");
    page.cpstxt()->setText("n");
    page.txtMdbPath()->setText(folder + "/elsewhere");
    page.txtAutosv()->setText("99");
    page.ckAutosv()->setChecked(!page.ckAutosv()->isChecked());
    // Every area has been edited, but Command1 is clicked instead of any apply, and the block then
    // destroys the window.
    page.Command1()->click();
  }
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(rightsOf(QStringLiteral("王小明")), 3);
  EXPECT_EQ(shell::checkLogin(tavo::shell::session().mainDatabase.get(), "kexo", "tavo3").kind,
            shell::LoginOutcome::SuperUser);
  EXPECT_EQ(rows(), companyBefore);
  EXPECT_EQ(tavo::test::readFile(text::findFileNoCase(folder, "Mdbpath.ini")), mdbIni);
  EXPECT_EQ(tavo::test::readFile(text::findFileNoCase(folder, "auto.ini")), autoIni);
  EXPECT_EQ(tavo::shell::session().folders.database, dbFolder);
  EXPECT_EQ(tavo::shell::session().autoSave.minutes(), minutes);
}

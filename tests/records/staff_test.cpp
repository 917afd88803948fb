// The staff book: its detail frame, the save with the reserved login name, the city and date rules, and
// the password frame, offscreen over a delivered main database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "bookfixture.h"
#include "db_helpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "records/recordBooks.h"
#include "shell/core/login.h"
#include "shell/core/passwordHash.h"
#include "shell/core/session.h"
#include "staff_page.h"

using tavo::test::staffPage;

using namespace tavo;
using namespace tavo::records;
using ui::Answer;
using ui::Icon;

namespace {

// Each test starts from two employees. 丁's row fills every field and holds rights 300 and the hash
// of "Old1"; 戊 has only an id and two names, so no password.
class Staff : public test::BookWindowTest {
 protected:
  void SetUp() override {
    BookWindowTest::SetUp();
    // Two-part fields are packed with ';' (city;street, area code;number). The remarks carry a
    // newline from char(10), and both dates are in ROC form, year 70 and year 100.
    files.db->execute(
        "insert into 員工 (員工編號, 中文姓名, 英文姓名, 部門, 地址, 住家電話, 緊急連絡人電話, 生日, "
        "僱用日期, "
        "備註, 權限, pass, 職稱) values ('01001', '丁', 'ding', '工務', '臺中市;中港路', '04;2222', 'abc', "
        "'70/3/5', '100/12/31', 'x' || char(10) || 'y', 300, ?, '經理')",
        {shell::hashPassword("Old1")});
    files.db->execute("insert into 員工 (員工編號, 中文姓名, 英文姓名) values ('05001', '戊', 'wu')");
  }
  // Reads one column of the employee found by Chinese name; the field name is pasted into the SQL
  // while the name is bound as a parameter.
  QString stored(const QString& field, const QString& name) {
    auto rs = files.db->openRecordset(QStringLiteral("select %1 from 員工 where 中文姓名 = ?").arg(field),
                                      {name}, db::RecordsetType::Snapshot);
    return rs.eof() ? QStringLiteral("<none>") : rs.text(0);
  }
  // Every stored field of every employee, to show that nothing was written.
  QStringList everything() { return tavo::test::rows(*files.db, "select * from 員工"); }
  static QLineEdit* edit(RecordEditor& w, const char* name) { return w.field<QLineEdit>(name); }
  // Several tests check which widget has focus, and focus only moves inside an active window, so
  // the window is shown and awaited first.
  static void show(RecordEditor& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }
  // Page mode on an employee, read-only.
  static void select(RecordEditor& w, const QString& name) {
    // The page command reads the selection from the book state, so the name must be set before the
    // click.
    w.state().SelectedName = name;
    staffPage(w).Command2()->click();
  }
  // Within the form, which list mode hides as a whole.
  static bool frameOpen(RecordEditor& w) {
    // Visibility is taken relative to Frame1 rather than the screen. The check therefore also
    // holds for windows that were never shown, and for list mode, which hides Frame1 as a whole.
    const QWidget* form = w.field("Frame1");
    const bool open = w.field("txtOp")->isVisibleTo(form);
    // Every button and box of the password frame must follow txtOp; one out of step is reported by
    // name.
    for (const char* c : {"cmdPass", "cmdCnC", "lbOp", "lbNp", "txtNp", "lbCp", "txtCp"})
      EXPECT_EQ(w.field(c)->isVisibleTo(form), open) << c;
    // cmdPaSet opens the frame and is visible exactly when the frame is closed.
    EXPECT_EQ(w.field("cmdPaSet")->isVisibleTo(form), !open);
    return open;
  }
};

// 薪水 takes an amount as the program's number boxes do: digits and "." are typed, anything else beeps
// and is dropped; a stored text is shown as it is.
TEST_F(Staff, TheSalaryTakesANumberAsTheOtherNumberBoxesDo) {
  // A stored non-number is shown unchanged; the filter applies only to typing.
  files.db->execute("update 員工 set 薪水 = '4萬' where 中文姓名 = '戊'");
  RecordEditor w(Book::Staff, workspace);
  show(w);
  select(w, QStringLiteral("戊"));
  EXPECT_EQ(staffPage(w).T15()->text(), QStringLiteral("4萬"));
  // cmdAdd empties the page for a new record, so T15 starts empty before the typing.
  staffPage(w).cmdAdd()->click();
  staffPage(w).T15()->setFocus();
  const int beeps = ui::beepCount();
  // Of the nine keys, a, ',', the space and x are neither digits nor '.', so there are four beeps
  // and "325.5" remains.
  QTest::keyClicks(staffPage(w).T15(), "3a2,5.5 x");
  EXPECT_EQ(staffPage(w).T15()->text(), "325.5");
  EXPECT_EQ(ui::beepCount(), beeps + 4);
  // Editing keys and shortcuts still work.
  QTest::keyClick(staffPage(w).T15(), Qt::Key_Backspace);
  // Backspace leaves "325.", Ctrl+A selects all of it and Delete clears the box, so none of these
  // keys is filtered.
  QTest::keyClick(staffPage(w).T15(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(staffPage(w).T15(), Qt::Key_Delete);
  EXPECT_EQ(staffPage(w).T15()->text(), "");
}

TEST_F(Staff, TheFrameShowsAnEmployeeByPositionWithoutItsPassword) {
  RecordEditor w(Book::Staff, workspace);
  std::vector<int> positions;
  // Slots are listed by position; the run 0 to 15 is followed by 18, so positions 16 and 17 have
  // no slot in the frame.
  for (const auto& s : w.fieldSlots()) positions.push_back(s.position);
  EXPECT_EQ(positions, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18}));
  // These three never take typing: T1 holds the id, and T13 and T14 are written by the date
  // pickers.
  for (const char* own : {"T1", "T13", "T14"}) EXPECT_FALSE(w.field(own)->isEnabled()) << own;
  EXPECT_EQ(w.field<QPlainTextEdit>("T19")->font().pointSizeF(), 12);
  EXPECT_EQ(edit(w, "T5")->font().pointSizeF(), 9.75);
  EXPECT_FALSE(frameOpen(w)) << "closed when the window opens";
  for (const char* box : {"txtOp", "txtNp", "txtCp"})
    EXPECT_EQ(edit(w, box)->echoMode(), QLineEdit::Password);

  // select goes through Command2, so the employee is shown read-only, with P1 and the remarks
  // disabled.
  select(w, QStringLiteral("丁"));
  EXPECT_TRUE(w.pageMode());
  EXPECT_FALSE(staffPage(w).P1()->isEnabled());
  EXPECT_FALSE(w.field("T19")->isEnabled());
  // The packed fields come back split. '臺中市;中港路' puts the city in cb1 and 中港路 in T5, '04;2222'
  // fills T10 and T11, and 'abc', having no ';', leaves T17 empty with all of it in T18.
  const struct {
    const char* box;
    QString text;
  } shown[] = {{"T1", "01001"}, {"T2", "丁"},    {"T3", "ding"},    {"T4", "工務"},       {"T5", "中港路"},
               {"T10", "04"},   {"T11", "2222"}, {"T13", "70/3/5"}, {"T14", "100/12/31"}, {"T17", ""},
               {"T18", "abc"},  {"T20", "經理"}, {"T8", ""}};
  for (const auto& s : shown) EXPECT_EQ(edit(w, s.box)->text(), s.text) << s.box;
  EXPECT_EQ(staffPage(w).cb1()->currentText(), QStringLiteral("臺中市"));
  EXPECT_EQ(w.field<QPlainTextEdit>("T19")->toPlainText(), "x\ny");
  // ROC year 70 plus 1911 gives 1981, and year 100 gives 2011.
  EXPECT_EQ(w.field<ui::DatePicker>("DTP1")->value(), QDate(1981, 3, 5));
  EXPECT_EQ(w.field<ui::DatePicker>("DTP2")->value(), QDate(2011, 12, 31));
  // No box of the window holds the stored hash.
  for (QLineEdit* e : w.findChildren<QLineEdit*>())
    EXPECT_FALSE(e->text().startsWith("$argon2")) << e->objectName().toStdString();

  // An employee removed from outside leaves the pane as it was.
  files.db->execute("delete from 員工 where 中文姓名 = '戊'");
  // 戊 is deleted before ShowSelected asks for it, so the lookup finds no row; the pane keeps 丁 and
  // no dialog is raised.
  workspace.book(Book::Staff).SelectedName = QStringLiteral("戊");
  w.ShowSelected();
  EXPECT_EQ(staffPage(w).T2()->text(), QStringLiteral("丁"));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Staff, AnEditWritesItsFieldsKeepsRightsAndPasswordAndDatesSurviveTheCalendar) {
  const QString hash = stored("pass", QStringLiteral("丁"));
  RecordEditor w(Book::Staff, workspace);
  show(w);
  workspace.book(Book::Staff).SelectedName = QStringLiteral("丁");
  // The handler is called directly rather than through a button, and EditMode then reads "EditF".
  w.cmdEdit_Click();
  EXPECT_EQ(workspace.book(Book::Staff).EditMode, "EditF");
  // T1 and T2 are disabled while editing, so focus lands on the English name.
  EXPECT_EQ(QApplication::focusWidget(), staffPage(w).T3());
  EXPECT_FALSE(staffPage(w).T1()->isEnabled());
  EXPECT_FALSE(staffPage(w).T2()->isEnabled());
  EXPECT_TRUE(staffPage(w).P1()->isEnabled());
  EXPECT_TRUE(w.field("T19")->isEnabled());
  // Opening and closing each calendar without picking a date must leave the stored ROC text as it
  // was.
  for (const char* picker : {"DTP1", "DTP2"}) {
    w.field<ui::DatePicker>(picker)->openCalendar();
    w.field<ui::DatePicker>(picker)->closeCalendar();
  }
  edit(w, "T4")->setText(QStringLiteral("設計"));
  // With both parts of the emergency phone empty, the save still joins them, so the column holds
  // just ";".
  edit(w, "T17")->clear();
  edit(w, "T18")->clear();
  staffPage(w).cmdY()->click();
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
  EXPECT_EQ(stored("部門", QStringLiteral("丁")), QStringLiteral("設計"));
  EXPECT_EQ(stored("生日", QStringLiteral("丁")), "70/3/5");
  EXPECT_EQ(stored("僱用日期", QStringLiteral("丁")), "100/12/31");
  EXPECT_EQ(stored("緊急連絡人電話", QStringLiteral("丁")), ";");
  // Neither rights nor the hash is among the edited fields, and both must survive the save
  // unchanged.
  EXPECT_EQ(stored("權限", QStringLiteral("丁")), "300");
  EXPECT_EQ(stored("pass", QStringLiteral("丁")), hash);
}

TEST_F(Staff, AGoodSaveListsEveryEmployeeInBrowseModeAndKeepsTheSelection) {
  RecordEditor w(Book::Staff, workspace);
  show(w);
  // When the window opens, the list holds only 丁, whose id starts with 01.
  EXPECT_EQ(names(w), QStringList({QStringLiteral("丁")})) << "the window opens on the 01 walk";
  select(w, QStringLiteral("丁"));
  staffPage(w).cmdAdd()->click();
  staffPage(w).T2()->setText(QStringLiteral("王"));
  // The leading space makes this differ from the reserved name, so the save goes through.
  staffPage(w).T3()->setText(" kexo");  // only the id itself is reserved
  staffPage(w).cmdY()->click();
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
  // The saved row has id 04001; the list below shows 丁, 王, 戊, matching ids 01001, 04001, 05001.
  EXPECT_EQ(stored("員工編號", QStringLiteral("王")), "04001");
  // The birth date is empty because no calendar wrote T13.
  EXPECT_EQ(stored("生日", QStringLiteral("王")), "") << "no picker was opened";
  EXPECT_EQ(stored("權限", QStringLiteral("王")), "0");
  EXPECT_EQ(stored("pass", QStringLiteral("王")), "");
  EXPECT_EQ(names(w), QStringList({QStringLiteral("丁"), QStringLiteral("王"), QStringLiteral("戊")}));
  // After a good save the book leaves edit mode, lists every employee and keeps 丁 as the
  // selection, while the page shows the saved 王 read-only.
  EXPECT_EQ(workspace.book(Book::Staff).EditMode, "");
  EXPECT_EQ(workspace.book(Book::Staff).SelectedName, QStringLiteral("丁"));
  EXPECT_TRUE(w.pageMode());
  EXPECT_EQ(staffPage(w).T2()->text(), QStringLiteral("王"));
  EXPECT_FALSE(staffPage(w).P1()->isEnabled());
  EXPECT_TRUE(staffPage(w).HFG()->isEnabled());
  EXPECT_TRUE(staffPage(w).cmdAdd()->isVisibleTo(&w));
}

TEST_F(Staff, SaveRefusalsKeepTheModeAndWriteNothing) {
  const QStringList before = everything();
  RecordEditor w(Book::Staff, workspace);
  show(w);
  // Each case is a refused save: the reserved name in any letter case, another employee's English
  // name differing only in case, or an empty English name. The reserved name gets no icon; the
  // others get an exclamation.
  const struct {
    const char* what;
    bool adding;
    QString english;
    QString message;
    Icon icon;
  } cases[] = {
      {"reserved on add", true, "kexo", QStringLiteral("不可使用此英文名稱"), Icon::None},
      {"reserved on add, upper case", true, "KEXO", QStringLiteral("不可使用此英文名稱"), Icon::None},
      {"reserved on edit", false, "KeXo", QStringLiteral("不可使用此英文名稱"), Icon::None},
      {"another's English name in another case", true, "WU", QStringLiteral("英文姓名重複"),
       Icon::Exclamation},
      {"English name missing", false, "", QStringLiteral("請輸入員工中文姓名 & 英文名"), Icon::Exclamation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    // An add needs a Chinese name and its number before the save, while an edit starts from 丁.
    if (c.adding) {
      staffPage(w).cmdAdd()->click();
      staffPage(w).T2()->setText(QStringLiteral("新人"));
      w.assignNumber(staffPage(w).T2()->text());
    } else {
      workspace.book(Book::Staff).SelectedName = QStringLiteral("丁");
      staffPage(w).cmdEdit()->click();
    }
    staffPage(w).T3()->setText(c.english);
    edit(w, "T4")->setText(QStringLiteral("改"));
    // Focus is put on cmdN first, so that its move to T3 on refusal can be observed.
    staffPage(w).cmdN()->setFocus();
    dialogs.answer(Answer::OK);
    staffPage(w).cmdY()->click();
    EXPECT_EQ(dialogs.messages(), QStringList({c.message}));
    EXPECT_EQ(dialogs.last().icon, c.icon);
    // The mode stays "AddF" or "EditF" and the 確定 button stays visible, so the user can correct
    // and retry.
    EXPECT_EQ(workspace.book(Book::Staff).EditMode, c.adding ? "AddF" : "EditF");
    EXPECT_TRUE(staffPage(w).cmdY()->isVisibleTo(&w));
    // Every column of every row is compared, so a partial write in any case fails here.
    EXPECT_EQ(everything(), before);
    // Only for the reserved name is T3 focused with its whole text selected, ready to be retyped.
    if (c.message == QStringLiteral("不可使用此英文名稱")) {
      EXPECT_EQ(QApplication::focusWidget(), staffPage(w).T3());
      EXPECT_EQ(staffPage(w).T3()->selectedText(), c.english);
    }
    // Cancel ends the mode so the next case starts from a clean state.
    staffPage(w).cmdN()->click();
  }
}

TEST_F(Staff, ACityPickFillsBothAreaCodesAndTheCalendarsWriteRocDates) {
  RecordEditor w(Book::Staff, workspace);
  show(w);
  staffPage(w).cmdAdd()->click();
  // T6 is typed first to show that the city pick leaves it alone.
  edit(w, "T6")->setText("404");
  const int taipei = staffPage(w).cb1()->findText(QStringLiteral("臺北市"));
  // The list holds the 臺 spelling and not the 台 one, so a lookup must use the former.
  ASSERT_GE(taipei, 0) << "the delivered spelling";
  EXPECT_EQ(staffPage(w).cb1()->findText(QStringLiteral("台北市")), -1);
  staffPage(w).cb1()->setCurrentIndex(taipei);
  // setCurrentIndex alone does not emit activated, so the signal is raised by hand as a user pick
  // would raise it.
  emit staffPage(w).cb1()->activated(taipei);
  // One pick writes area code 02 to both the home phone T10 and the emergency phone T17, then
  // moves focus to the street box T5.
  EXPECT_EQ(staffPage(w).T10()->text(), "02");
  EXPECT_EQ(edit(w, "T17")->text(), "02");
  EXPECT_EQ(edit(w, "T6")->text(), "404");
  EXPECT_EQ(staffPage(w).cb1()->currentText(), QStringLiteral("臺北市"));
  EXPECT_EQ(QApplication::focusWidget(), edit(w, "T5"));

  // Dates are written in ROC years, the Gregorian year minus 1911: 2007 gives 96, 1911 gives 0,
  // and 1900 gives -11, with a minus sign and no padding.
  const struct {
    const char* picker;
    const char* box;
    QDate date;
    QString text;
  } dates[] = {{"DTP1", "T13", {2007, 8, 22}, "96/8/22"},
               {"DTP2", "T14", {1911, 1, 2}, "0/1/2"},
               {"DTP1", "T13", {1900, 12, 1}, "-11/12/1"}};
  for (const auto& d : dates) {
    auto* picker = w.field<ui::DatePicker>(d.picker);
    picker->openCalendar();
    picker->setValue(d.date);
    picker->closeCalendar();
    EXPECT_EQ(edit(w, d.box)->text(), d.text);
  }
  // Enter in the remarks box moves on to 確定; Ctrl+Enter starts a new line.
  auto* remarks = w.field<QPlainTextEdit>("T19");
  // Plain Return must leave the box rather than add a line, while Ctrl+Return inserts the newline
  // seen in "a\nb".
  remarks->setFocus();
  QTest::keyClicks(remarks, "a");
  QTest::keyClick(remarks, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClicks(remarks, "b");
  EXPECT_EQ(remarks->toPlainText(), "a\nb");
  QTest::keyClick(remarks, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), staffPage(w).cmdY());
}

TEST_F(Staff, PasswordSettingWithSearchHitsListedSavesNothingAndOpensTheFrame) {
  const QStringList before = everything();
  RecordEditor w(Book::Staff, workspace);
  show(w);
  select(w, QStringLiteral("丁"));
  // The scripted text answers the search prompt, so Command1 searches for ding and the book enters
  // "QureF".
  dialogs.type("ding");
  staffPage(w).Command1()->click();
  ASSERT_EQ(workspace.book(Book::Staff).EditMode, "QureF");
  // Opening the frame from a search result raises one dialog, ends the search mode and lists both
  // employees without writing any row.
  w.field<QPushButton>("cmdPaSet")->click();
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(workspace.book(Book::Staff).EditMode, "");
  EXPECT_EQ(names(w), QStringList({QStringLiteral("丁"), QStringLiteral("戊")}));
  EXPECT_TRUE(frameOpen(w));
  // Cancel closes it and empties its boxes.
  edit(w, "txtOp")->setText("x");
  // Cancel hides the frame and empties txtOp, so a typed password does not remain in a hidden box.
  w.field<QPushButton>("cmdCnC")->click();
  EXPECT_FALSE(frameOpen(w));
  EXPECT_EQ(edit(w, "txtOp")->text(), "");
  // Without the three names it does not open.
  staffPage(w).cmdAdd()->click();
  dialogs.answer(Answer::OK);
  w.field<QPushButton>("cmdPaSet")->click();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("請先填入中文姓名與英文姓名"));
  EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
  EXPECT_FALSE(frameOpen(w));
}

// 密碼設定 takes the typing into the frame, never leaving it where it was (a password typed in clear into
// another box): the old password first for an employee who has one, else the new one.
TEST_F(Staff, PasswordSettingPutsTheFocusInTheFirstBoxToType) {
  // 丁 has a stored hash, so typing begins at the old password; 戊 has none, so it begins at the new
  // one.
  const struct {
    const char* name;
    const char* focused;
  } cases[] = {{"丁", "txtOp"}, {"戊", "txtNp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordEditor w(Book::Staff, workspace);
    show(w);
    select(w, QString::fromUtf8(c.name));
    ASSERT_EQ(staffPage(w).T2()->text(), QString::fromUtf8(c.name));
    // Combo1 holds focus before the click, and the frame must take it away so the typing lands in
    // a password box.
    w.field("Combo1")->setFocus();
    w.field<QPushButton>("cmdPaSet")->click();
    ASSERT_TRUE(frameOpen(w));
    EXPECT_EQ(QApplication::focusWidget(), w.field(c.focused))
        << QApplication::focusWidget()->objectName().toStdString();
    QTest::keyClicks(QApplication::focusWidget(), "Pw1");
    EXPECT_EQ(edit(w, c.focused)->text(), "Pw1");
  }
}

TEST_F(Staff, TheFrameActsOnlyOnAStoredEmployee) {
  RecordEditor w(Book::Staff, workspace);
  show(w);
  // An add refused as a duplicate: the name is another employee's, so the frame stays closed.
  for (const QString& english : {QStringLiteral("new"), QStringLiteral("Kexo")}) {
    // The first pass reuses 丁's Chinese name and is refused as a duplicate; the second uses the
    // reserved name in mixed case.
    staffPage(w).cmdAdd()->click();
    staffPage(w).T2()->setText(english == "new" ? QStringLiteral("丁") : QStringLiteral("新人"));
    w.assignNumber(staffPage(w).T2()->text());
    staffPage(w).T3()->setText(english);
    dialogs.answer(Answer::OK);
    // During an add the opener first tries the save; when that is refused, the mode stays "AddF"
    // and the frame stays closed.
    w.field<QPushButton>("cmdPaSet")->click();
    EXPECT_EQ(dialogs.last().prompt,
              english == "new" ? QStringLiteral("員工姓名重複") : QStringLiteral("不可使用此英文名稱"));
    EXPECT_FALSE(frameOpen(w)) << english.toStdString();
    EXPECT_EQ(workspace.book(Book::Staff).EditMode, "AddF");
    staffPage(w).cmdN()->click();
  }
  // An edit refused for its English name: T2 still names the stored employee, so the frame opens.
  workspace.book(Book::Staff).SelectedName = QStringLiteral("丁");
  staffPage(w).cmdEdit()->click();
  staffPage(w).T3()->setText("kexo");
  dialogs.answer(Answer::OK);
  // In edit mode the save is refused too, but T2 still names the stored 丁, so the frame opens
  // while the mode stays "EditF".
  w.field<QPushButton>("cmdPaSet")->click();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("不可使用此英文名稱"));
  EXPECT_TRUE(frameOpen(w));
  EXPECT_EQ(workspace.book(Book::Staff).EditMode, "EditF");
  staffPage(w).cmdN()->click();
  w.field<QPushButton>("cmdCnC")->click();

  // A new employee is stored first, and the frame then sets its first password.
  dialogs.clear();
  staffPage(w).cmdAdd()->click();
  staffPage(w).T2()->setText(QStringLiteral("新人"));
  w.assignNumber(staffPage(w).T2()->text());
  staffPage(w).T3()->setText("newbie");
  // With valid names, the opener stores the new employee without any dialog, leaves edit mode and
  // opens the frame.
  w.field<QPushButton>("cmdPaSet")->click();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(stored("英文姓名", QStringLiteral("新人")), "newbie");
  EXPECT_EQ(workspace.book(Book::Staff).EditMode, "");
  ASSERT_TRUE(frameOpen(w));
  for (const char* box : {"txtNp", "txtCp"}) edit(w, box)->setText("First1");
  dialogs.answer(Answer::OK);
  w.field<QPushButton>("cmdPass")->click();
  // checkLogin against the database shows that the first password was stored for newbie in a form
  // login accepts.
  EXPECT_EQ(shell::checkLogin(files.db.get(), "newbie", "First1").kind, shell::LoginOutcome::Staff);
}

TEST_F(Staff, PasswordChangesAreCheckedExactlyAndStoredAsHashes) {
  const QString hash = stored("pass", QStringLiteral("丁"));
  const QString kWrong = QStringLiteral("密碼錯誤");
  const QString kMismatch = QStringLiteral("新密碼與確定密碼不同");
  // Each refused change shows one exclamation message, empties all three boxes and leaves both
  // stored passwords as they were. Comparison is exact, so a case difference in the old password
  // or the confirmation is refused.
  const struct {
    const char* what;
    QString name;
    int rights;
    QString old, next, confirm, message;
  } refused[] = {
      {"wrong old password", "丁", 4095, "Old2", "New1", "New1", kWrong},
      {"old password in another case", "丁", 4095, "old1", "New1", "New1", kWrong},
      {"confirmation in another case", "丁", 4095, "Old1", "New1", "new1", kMismatch},
      {"mismatch", "丁", 4095, "Old1", "New1", "New2", kMismatch},
      {"empty new password", "丁", 4095, "Old1", "", "",
       QStringLiteral("新密碼不可空白\r\n請重新輸入新密碼 和 確定密碼")},
      {"first password without the staff edit right", "戊", 4095 & ~128, "", "P1", "P1",
       QStringLiteral("您沒有修改員工資料的權限")},
      {"first password given an old one", "戊", 4095, "x", "P1", "P1", kWrong},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // Rights are set per case; clearing 128 from 4095 drops the right that the refusal message
    // names.
    session_->user.rights = c.rights;
    dialogs.clear();
    RecordEditor w(Book::Staff, workspace);
    select(w, c.name);
    w.field<QPushButton>("cmdPaSet")->click();
    ASSERT_TRUE(frameOpen(w));
    edit(w, "txtOp")->setText(c.old);
    edit(w, "txtNp")->setText(c.next);
    edit(w, "txtCp")->setText(c.confirm);
    dialogs.answer(Answer::OK);
    w.field<QPushButton>("cmdPass")->click();
    EXPECT_EQ(dialogs.messages(), QStringList({c.message}));
    EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
    EXPECT_TRUE(frameOpen(w));
    for (const char* box : {"txtOp", "txtNp", "txtCp"}) EXPECT_EQ(edit(w, box)->text(), "") << box;
    EXPECT_EQ(stored("pass", QStringLiteral("丁")), hash);
    EXPECT_EQ(stored("pass", QStringLiteral("戊")), "");
  }
  // Without 128, 丁 can still change the password because the old one is given.
  session_->user.rights = 4095 & ~128;  // changing a password needs only the old one
  const struct {
    QString name, english, old, next;
  } changes[] = {{"丁", "ding", "Old1", "New 1"}, {"戊", "wu", "", "P1"}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.english.toStdString());
    // 戊 has no password yet, so the first one needs the right back; the rights then stay 4095.
    if (c.old.isEmpty()) session_->user.rights = 4095;  // the first one needs the staff edit right
    dialogs.clear();
    RecordEditor w(Book::Staff, workspace);
    select(w, c.name);
    w.field<QPushButton>("cmdPaSet")->click();
    edit(w, "txtOp")->setText(c.old);
    edit(w, "txtNp")->setText(c.next);
    edit(w, "txtCp")->setText(c.next);
    dialogs.answer(Answer::OK);
    w.field<QPushButton>("cmdPass")->click();
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("密碼變更完成\r\n下次請使用新密碼登入")}));
    EXPECT_EQ(dialogs.last().icon, Icon::None);
    EXPECT_FALSE(frameOpen(w));
    for (const char* box : {"txtOp", "txtNp", "txtCp"}) EXPECT_EQ(edit(w, box)->text(), "") << box;
    // A short password can occur in the hash's base64 text by chance; the stored text is a hash of it.
    EXPECT_TRUE(stored("pass", c.name).startsWith("$argon2id$")) << "a hash, not the password";
    EXPECT_NE(stored("pass", c.name), c.next);
    // A login with the new password succeeds and, for 丁, one with the old password fails, so the
    // hash was replaced.
    EXPECT_EQ(shell::checkLogin(files.db.get(), c.english, c.next).kind, shell::LoginOutcome::Staff);
    if (!c.old.isEmpty()) {
      EXPECT_EQ(shell::checkLogin(files.db.get(), c.english, c.old).kind, shell::LoginOutcome::Failed);
    }
  }
  // 丁's rights are still 300 although the session's rights changed above.
  EXPECT_EQ(stored("權限", QStringLiteral("丁")), "300") << "only the password is written";
}

TEST_F(Staff, APasswordChangeThatFailsInTheDatabaseWritesNothing) {
  const QString hash = stored("pass", QStringLiteral("丁"));
  // The trigger aborts every update of 員工 with the text locked, so the hash write fails inside the
  // database.
  files.db->execute("create trigger 不准 before update on 員工 begin select raise(abort, 'locked'); end");
  RecordEditor w(Book::Staff, workspace);
  select(w, QStringLiteral("丁"));
  w.field<QPushButton>("cmdPaSet")->click();
  for (const char* box : {"txtOp", "txtNp", "txtCp"})
    edit(w, box)->setText(box == QLatin1String("txtOp") ? "Old1" : "New1");
  dialogs.answer(Answer::OK);
  w.field<QPushButton>("cmdPass")->click();
  // The database error reaches the user as one dialog whose prompt carries the trigger's text.
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.last().title, "Tavo III");
  EXPECT_TRUE(dialogs.last().prompt.contains("locked")) << dialogs.last().prompt.toStdString();
  // Nothing is written, the frame stays open, and the old password still logs in.
  EXPECT_EQ(stored("pass", QStringLiteral("丁")), hash);
  EXPECT_TRUE(frameOpen(w));
  EXPECT_EQ(shell::checkLogin(files.db.get(), "ding", "Old1").kind, shell::LoginOutcome::Staff);
}

}  // namespace

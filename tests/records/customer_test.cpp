// The customer book's detail frame and the commands of the three books, offscreen over a delivered main
// database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "bookfixture.h"
#include "customer_page.h"
#include "db_helpers.h"
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/windows.h"
#include "records/recordBooks.h"
#include "shell/core/session.h"
#include "test_support.h"

using tavo::test::customerPage;

using namespace tavo;
using namespace tavo::records;
using ui::Answer;
using ui::Icon;

namespace {

// Each test starts with two customers: A001 甲, with values whose two halves are joined by ";", and
// 05012 丙, whose fields are empty.
class Customers : public test::BookWindowTest {
 protected:
  void SetUp() override {
    BookWindowTest::SetUp();
    files.customers({{"A001", "甲", QStringLiteral("台北市;中山路1號"), "02;2345", QStringLiteral("林;小姐"),
                      "0912", "VIP"},
                     {"05012", "丙", "", "", "", "", ""}});
  }
  QString value(const QString& sql, const QVariantList& params = {}) {
    auto rs = files.db->openRecordset(sql, params, db::RecordsetType::Snapshot);
    return rs.eof() ? QStringLiteral("<none>") : rs.text(0);
  }
  // The column name is spliced into the SQL and the customer name is bound as a parameter, so
  // names holding a quote such as O'Brien need no escaping.
  QString stored(const QString& field, const QString& name) {
    return value(QStringLiteral("select %1 from 客戶 where 客戶名稱 = ?").arg(field), {name});
  }
  static QLineEdit* edit(RecordEditor& w, const char* name) { return w.field<QLineEdit>(name); }
  // Adds a customer through the window: 新增, the name, 確定 (which numbers it).
  static void add(RecordEditor& w, const QString& name) {
    customerPage(w).cmdAdd()->click();
    customerPage(w).T2()->setText(name);
    customerPage(w).cmdY()->click();
  }
};

TEST_F(Customers, TheFrameHoldsEveryFieldByPositionAndShowsARecordReadOnly) {
  files.db->execute(
      "update 客戶 set 客戶代號 = '甲代', 電話1 = '02;1111', 負責人公司電話 = '03;2222', "
      "連絡人公司電話 = '04;3333', 會計電話 = '05;4444', 施工地址 = '台中市;a;b;c', 公司傳真 = 'abc', "
      "登錄日期 = '97/1/5', 備註 = 'x' || char(10) || 'y' where 客戶名稱 = '甲'");
  // Built over the fixture's workspace; the tests then drive it by clicking its buttons.
  RecordEditor w(Book::Customers, workspace);
  // All 35 fields are registered, and each one's position matches its slot, so a stored row's
  // column i maps to slot i.
  ASSERT_EQ(w.fieldSlots().size(), 35u);
  for (int i = 0; i < 35; ++i) EXPECT_EQ(w.fieldSlots()[size_t(i)].position, i);
  // Before any record is shown, the number and date fields are disabled.
  EXPECT_FALSE(customerPage(w).T1()->isEnabled());
  EXPECT_FALSE(customerPage(w).T34()->isEnabled());
  workspace.book(Book::Customers).SelectedName = "甲";
  // Command2 shows the workspace's selected name as a read-only page.
  customerPage(w).Command2()->click();
  EXPECT_TRUE(w.pageMode());
  EXPECT_FALSE(customerPage(w).P1()->isEnabled());
  EXPECT_FALSE(customerPage(w).T35()->isEnabled());
  // Stored values beat the copies the name and 電話1 make on the way.
  EXPECT_EQ(customerPage(w).T3()->text(), QStringLiteral("甲代"));
  // Each telephone box shows the part after ";" of its stored pair: '02;1111' gives "1111".
  EXPECT_EQ(customerPage(w).T11()->text(), "1111");
  EXPECT_EQ(edit(w, "T19")->text(), "2222");
  EXPECT_EQ(edit(w, "T26")->text(), "3333");
  EXPECT_EQ(edit(w, "T33")->text(), "4444");
  // A pair keeps any further ";" in its second box; one without ";" is all second box.
  EXPECT_EQ(customerPage(w).cb2()->currentText(), QStringLiteral("台中市"));
  EXPECT_EQ(customerPage(w).T8()->text(), "a;b;c");
  // '公司傳真' has no ";", so its area-code box T14 is empty and all of "abc" goes to T15.
  EXPECT_EQ(customerPage(w).T14()->text(), "");
  EXPECT_EQ(customerPage(w).T15()->text(), "abc");
  EXPECT_EQ(customerPage(w).T35()->toPlainText(), "x\ny");
  // The ROC year plus 1911 gives the Gregorian year: 97/1/5 becomes 2008-01-05.
  EXPECT_EQ(customerPage(w).DTP1()->value(), QDate(2008, 1, 5)) << "the calendar opens at the stored date";

  // Edited and stored again: the pair is not doubled, and opening and closing the calendar keeps the date.
  customerPage(w).cmdEdit()->click();
  // The label shows 修改中 while editing, and the name stays locked, so an edit cannot rename the
  // record.
  EXPECT_EQ(customerPage(w).lbf()->text(), QStringLiteral("修改中"));
  EXPECT_FALSE(customerPage(w).T2()->isEnabled());
  customerPage(w).DTP1()->openCalendar();
  customerPage(w).DTP1()->closeCalendar();
  // Opening and closing the calendar rewrites T34 from the calendar's date, which still holds the
  // stored day, so the text does not change.
  EXPECT_EQ(customerPage(w).T34()->text(), "97/1/5");
  customerPage(w).cmdY()->click();
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
  // The pair is stored again with its separator even when the first half is empty, so "abc"
  // becomes ";abc".
  EXPECT_EQ(stored("公司傳真", "甲"), ";abc");
  EXPECT_EQ(stored("施工地址", "甲"), QStringLiteral("台中市;a;b;c"));
  EXPECT_EQ(stored("登錄日期", "甲"), "97/1/5");
  EXPECT_EQ(stored("備註", "甲"), "x\ny");
}

TEST_F(Customers, EntryRulesCopyCityAreaCodesTelephoneShortNameAndDate) {
  RecordEditor w(Book::Customers, workspace);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  customerPage(w).cmdAdd()->click();
  // All seven area-code boxes are preset, so a later copy can be seen overwriting them.
  const char* codes[] = {"T10", "T12", "T14", "T18", "T21", "T32", "T25"};
  for (const char* c : codes) edit(w, c)->setText("089");
  // A typed city copies nothing, even one of the list, left with Enter or Tab.
  for (int key : {Qt::Key_Return, Qt::Key_Tab}) {
    customerPage(w).cb1()->setFocus();
    customerPage(w).cb1()->setEditText(QString());
    for (QChar ch : QStringLiteral("臺北市")) {
      // The name is typed character by character as key events, so the combo box never emits
      // activated, the signal that triggers the copy.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(customerPage(w).cb1(), &press);
    }
    ASSERT_EQ(customerPage(w).cb1()->currentText(), QStringLiteral("臺北市"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // Neither key copied the typed city into the second city box or changed the area codes.
    EXPECT_EQ(customerPage(w).cb2()->currentText(), "") << key;
    EXPECT_EQ(customerPage(w).T10()->text(), "089") << key;
  }
  // A pick from the list fills both cities and overwrites every area code, then moves on.
  const int taipei = customerPage(w).cb1()->findText(QStringLiteral("臺北市"));
  ASSERT_GE(taipei, 0) << "the delivered spelling";
  customerPage(w).cb1()->setCurrentIndex(taipei);
  // setCurrentIndex does not emit activated, so the test emits it itself to act like a pick made
  // by the user.
  emit customerPage(w).cb1()->activated(taipei);
  EXPECT_EQ(customerPage(w).cb2()->currentText(), QStringLiteral("臺北市"));
  EXPECT_EQ(customerPage(w).cb3()->currentText(), QStringLiteral("臺北市"));
  // The picked city's area code "02" replaced the preset "089" in every one of the seven boxes.
  for (const char* c : codes) EXPECT_EQ(edit(w, c)->text(), "02") << c;
  EXPECT_EQ(QApplication::focusWidget(), edit(w, "T5")) << "the next field in tab order";
  // 電話1's number goes to the three office telephones only.
  customerPage(w).T11()->setText("2345");
  for (const char* c : {"T19", "T26", "T33"}) EXPECT_EQ(edit(w, c)->text(), "2345") << c;
  // The fax boxes are not among the copy targets, so they stay empty.
  for (const char* c : {"T13", "T15", "T22"}) EXPECT_EQ(edit(w, c)->text(), "") << c;
  // Short names.
  customerPage(w).T2()->setText(QStringLiteral("大同"));
  // A two-character name is copied whole into the short-name box.
  EXPECT_EQ(customerPage(w).T3()->text(), QStringLiteral("大同"));
  customerPage(w).T2()->setText(QStringLiteral("大同木作裝潢設計有限公"));
  // The eleven-character name is cut to its first four characters for the short name.
  EXPECT_EQ(customerPage(w).T3()->text(), QStringLiteral("大同木作"));
  // The calendar's close writes the ROC date.
  customerPage(w).DTP1()->setValue(QDate(2008, 1, 5));
  customerPage(w).DTP1()->openCalendar();
  customerPage(w).DTP1()->closeCalendar();
  // 2008 minus 1911 gives ROC year 97, written without leading zeros as "97/1/5".
  EXPECT_EQ(customerPage(w).T34()->text(), "97/1/5");
  customerPage(w).T1()->setText("04001");
  customerPage(w).cmdY()->click();
  // The date that the calendar wrote into T34 is the one saved.
  EXPECT_EQ(stored("登錄日期", QStringLiteral("大同木作裝潢設計有限公")), "97/1/5");
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
}

TEST_F(Customers, TheStoreRefusesDuplicatesAndWritesEveryField) {
  RecordEditor w(Book::Customers, workspace);
  // A short name cleared by hand.
  customerPage(w).cmdAdd()->click();
  EXPECT_EQ(customerPage(w).lbf()->text(), QStringLiteral("新增中"));
  // A new record's calendar starts at today's date.
  EXPECT_EQ(customerPage(w).DTP1()->value(), QDate::currentDate());
  customerPage(w).T2()->setText(QStringLiteral("乙"));
  customerPage(w).T1()->setText("01001");
  // The name already copied itself into the short name; clearing the short name leaves one
  // required field empty.
  customerPage(w).T3()->clear();
  // Queues the OK that answers the next message box shown.
  dialogs.answer(Answer::OK);
  customerPage(w).cmdY()->click();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("請輸入客戶名稱&簡稱"));
  EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
  // The refused store keeps the window adding, with 確定 still shown, so the user can correct the
  // entry.
  EXPECT_EQ(workspace.book(Book::Customers).EditMode, "AddF");
  EXPECT_TRUE(customerPage(w).cmdY()->isVisibleTo(&w));
  // A name stored already, then a new one.
  customerPage(w).T2()->setText(QStringLiteral("甲"));
  dialogs.answer(Answer::OK);
  customerPage(w).cmdY()->click();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("客戶名稱重複"));
  EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
  // The duplicate name was refused before anything was written, so the count is unchanged.
  EXPECT_EQ(value("select count(*) from 客戶"), "2");
  customerPage(w).T2()->setText(QStringLiteral("O'Brien"));
  const auto shownBefore = dialogs.shown().size();
  customerPage(w).cmdY()->click();
  // A name holding a quote stores without any message.
  EXPECT_EQ(dialogs.shown().size(), shownBefore);
  EXPECT_EQ(value("select count(*) from 客戶"), "3");
  // All empty but the three required: plain fields "", pairs ";", no date.
  auto rs = files.db->openRecordset(QStringLiteral("select * from 客戶 where 客戶名稱 = ?"), {"O'Brien"},
                                    db::RecordsetType::Snapshot);
  ASSERT_FALSE(rs.eof());
  // From column 3 on, each pair column holds ";" when both halves are empty and each plain column
  // holds "".
  const QList<int> pairs{4, 6, 7, 9, 10, 11, 14, 16, 19, 26};
  for (int pos = 3; pos < 35; ++pos) EXPECT_EQ(rs.text(pos), pairs.contains(pos) ? ";" : "") << pos;
  // The stored record is the one the pane, 修改 and 刪除 name; the list shows the number's prefix.
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "O'Brien");
  // No stored number begins with O, so O'Brien gets the first one, O001.
  EXPECT_EQ(stored("客戶編號", "O'Brien"), "O001");
  // Here the remembered prefix is the number's first two characters, and the list then shows only
  // numbers that begin with it.
  EXPECT_EQ(workspace.book(Book::Customers).RememberedPrefix, "O0");
  EXPECT_EQ(names(w), QStringList({"O'Brien"}));
  EXPECT_FALSE(customerPage(w).P1()->isEnabled());
  EXPECT_TRUE(customerPage(w).HFG()->isEnabled());
  dialogs.answer(Answer::No);
  customerPage(w).cmdDel()->click();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("確定刪除 ( O'Brien )"));
  EXPECT_EQ(dialogs.last().icon, Icon::Question);
  // No is the delete question's default answer, so pressing Enter does not delete.
  EXPECT_EQ(dialogs.last().defaultAnswer(), Answer::No);
  customerPage(w).cmdEdit()->click();
  EXPECT_EQ(customerPage(w).T2()->text(), "O'Brien");

  // An edit trims the invoice street; an add stores it as typed. The list follows the number.
  w.field<QLineEdit>("T7")->setText("  7號 ");
  customerPage(w).cmdY()->click();
  // The edit trimmed "  7號 " to "7號" and stored it after the empty first half's ";".
  EXPECT_EQ(stored("發票地址", "O'Brien"), QStringLiteral(";7號"));
  // With A001 and A011 stored, the next A number follows the highest one: 011 + 1 gives A012. A
  // count of the A records would have given A003.
  files.customers({{"A011", "Ax"}});
  customerPage(w).cmdAdd()->click();
  customerPage(w).T2()->setText("Ant");
  w.field<QLineEdit>("T7")->setText("  8號 ");
  customerPage(w).cmdY()->click();
  EXPECT_EQ(stored("客戶編號", "Ant"), "A012");
  EXPECT_EQ(stored("發票地址", "Ant"), QStringLiteral(";  8號 "));
  // The list shows every number beginning with A0: 甲 A001, Ax A011 and Ant A012.
  EXPECT_EQ(names(w), QStringList({"甲", "Ax", "Ant"})) << "numbers beginning with A0";
  add(w, QStringLiteral("丙公司"));
  // The name starts with 丙, and the number follows 丙's 05012 under the same prefix "05".
  EXPECT_EQ(stored("客戶編號", QStringLiteral("丙公司")), "05013");
  EXPECT_EQ(customerPage(w).Combo1()->currentText(), "05");
  EXPECT_EQ(names(w), QStringList({"丙", QStringLiteral("丙公司")}));
  // After the duplicate refusal, only the delete question was added to the messages shown.
  EXPECT_TRUE(dialogs.shown().size() == shownBefore + 1) << dialogs.messages().join("\n").toStdString();
}

TEST_F(Customers, AnEditKeepsTheTypeAfterACancelledAddAndAWriteProtectedFileRefuses) {
  RecordEditor w(Book::Customers, workspace);
  workspace.book(Book::Customers).SelectedName = "甲";
  customerPage(w).cmdAdd()->click();
  customerPage(w).T2()->setText(QStringLiteral("乙"));
  // 取消 ends the add without storing.
  customerPage(w).cmdN()->click();
  // 取消 leaves the typed values in the disabled panes; the filters an add emptied stay empty.
  EXPECT_EQ(customerPage(w).T2()->text(), QStringLiteral("乙"));
  EXPECT_FALSE(customerPage(w).P1()->isEnabled());
  // The add emptied both filter boxes, and the cancel does not restore them.
  EXPECT_EQ(customerPage(w).Combo1()->currentText(), "");
  EXPECT_EQ(customerPage(w).Combo2()->currentText(), "");
  EXPECT_EQ(value("select count(*) from 客戶"), "2");
  customerPage(w).cmdEdit()->click();
  // 修改 loads the stored type again, even though the cancelled add had emptied the type box.
  EXPECT_EQ(customerPage(w).cbTp()->currentText(), "VIP");
  customerPage(w).T3()->setText(QStringLiteral("新"));
  customerPage(w).cmdY()->click();
  EXPECT_EQ(stored("type", "甲"), "VIP");
  EXPECT_EQ(stored("客戶代號", "甲"), QStringLiteral("新"));
  // Nothing is written to a file that refuses writes; the window stays editing.
  customerPage(w).cmdEdit()->click();
  customerPage(w).T3()->setText(QStringLiteral("不"));
  // query_only makes SQLite refuse every write, as a write-protected file would. It is switched
  // back right after the store so the later checks can read.
  files.db->execute("PRAGMA query_only = 1");
  dialogs.answer(Answer::OK);
  customerPage(w).cmdY()->click();
  files.db->execute("PRAGMA query_only = 0");
  ASSERT_EQ(dialogs.shown().size(), 1u);
  // The message holds the error description alone, without a second line.
  EXPECT_FALSE(dialogs.last().prompt.contains("\n")) << "the description alone";
  EXPECT_EQ(workspace.book(Book::Customers).EditMode, "EditF");
  EXPECT_TRUE(customerPage(w).cmdY()->isVisibleTo(&w));
  // The value stored by the earlier edit is untouched.
  EXPECT_EQ(stored("客戶代號", "甲"), QStringLiteral("新"));
}

TEST_F(Customers, TheQuotationGetsTheShownCustomer) {
  // pickCustomer opens the book modally. The modal runner is replaced by the drive function, which
  // gets the window, and is reset afterwards so later modal windows run normally.
  const auto run = [this](std::function<void(RecordEditor&)> drive) {
    ui::setModalRunner([&](QWidget* w) { drive(*static_cast<RecordEditor*>(w)); });
    std::optional<CustomerPick> pick = pickCustomer(workspace);
    ui::setModalRunner(nullptr);
    return pick;
  };
  // The pick joins the halves of a pair: '臺北市;中山路1號' becomes "臺北市中山路1號", '02;2345' becomes
  // "022345", and the typed 02 + 6789 becomes "026789".
  files.db->execute("update 客戶 set 施工地址 = '臺北市;中山路1號' where 客戶名稱 = '甲'");
  EXPECT_EQ(
      run([](RecordEditor& w) {
        w.state().SelectedName = "甲";
        customerPage(w).Command2()->click();
        customerPage(w).T14()->setText("02");
        customerPage(w).T15()->setText("6789");
        customerPage(w).cmd2Q()->click();
      }),
      (CustomerPick{"甲", QStringLiteral("臺北市中山路1號"), "022345", "026789", QStringLiteral("林;小姐")}));
  EXPECT_EQ(run([](RecordEditor& w) {
              customerPage(w).cmdAdd()->click();
              // A customer typed during an add is handed back without being stored, with its "|"
              // replaced by the full-width "｜".
              customerPage(w).T2()->setText("A|B");
              customerPage(w).cmd2Q()->click();
            })->name,
            QStringLiteral("A｜B"));
  EXPECT_EQ(value("select count(*) from 客戶"), "2") << "a typed customer is not stored";
  dialogs.answer(Answer::OK);
  EXPECT_EQ(run([](RecordEditor& w) {
              customerPage(w).cmdAdd()->click();
              // With an empty name, 2Q refuses with a message and returns nothing, so the window
              // has to be closed.
              customerPage(w).cmd2Q()->click();
              w.close();
            }),
            std::nullopt);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("請先選取表格中一個客戶"));
  // Closing the book without a pick gives no customer.
  EXPECT_EQ(run([](RecordEditor& w) { w.close(); }), std::nullopt);
}

TEST_F(Customers, CustomerBookPickAndGate) {
  session_->user.rights = 16;  // customer query only
  const auto runBook = [this](std::function<void(RecordEditor&)> drive) {
    ui::setModalRunner([&](QWidget* w) { drive(*static_cast<RecordEditor*>(w)); });
    std::optional<CustomerPick> pick = pickCustomer(workspace);
    ui::setModalRunner(nullptr);
    return pick;
  };
  const std::optional<CustomerPick> pick = runBook([](RecordEditor& book) {
    // With query rights only, the book opened for picking hides 新增 but shows the button that hands
    // a customer back.
    EXPECT_FALSE(customerPage(book).cmdAdd()->isVisibleTo(&book));
    EXPECT_TRUE(customerPage(book).cmd2Q()->isVisibleTo(&book));
    customerPage(book).T2()->setText(QStringLiteral("林|先生"));
    customerPage(book).cb2()->setEditText(QStringLiteral("台北市"));
    customerPage(book).T8()->setText(QStringLiteral("中山路1號|2樓"));
    customerPage(book).T10()->setText("02");
    // The area code and number are joined: "02" + "12345678" gives "0212345678".
    customerPage(book).T11()->setText("12345678");
    // A "|" typed in the area-code box is also replaced, giving "02｜87654321".
    customerPage(book).T14()->setText("02|");
    customerPage(book).T15()->setText("87654321");
    customerPage(book).T24()->setText(QStringLiteral("林|小姐"));
    customerPage(book).cmd2Q()->click();
  });
  // The five fields, with the quotation file's cell separator replaced.
  EXPECT_EQ(pick, (CustomerPick{QStringLiteral("林｜先生"), QStringLiteral("台北市中山路1號｜2樓"),
                                "0212345678", QStringLiteral("02｜87654321"), QStringLiteral("林｜小姐")}));
  // Closing the book without handing a customer back gives nothing.
  EXPECT_EQ(runBook([](RecordEditor& book) {
              customerPage(book).T2()->setText(QStringLiteral("林先生"));
              book.close();
            }),
            std::nullopt);

  session_->user.rights = 8;
  // Opened directly instead of through pickCustomer, the book shows 新增 with rights 8 and hides the
  // hand-back button.
  RecordEditor browse(Book::Customers, workspace);
  EXPECT_TRUE(customerPage(browse).cmdAdd()->isVisibleTo(&browse));
  EXPECT_FALSE(customerPage(browse).cmd2Q()->isVisibleTo(&browse));
}

TEST_F(Customers, CommandsByRightsAndTheirRefusalsInTheThreeBooks) {
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('01001', '甲')");
  files.db->execute("insert into 員工 (員工編號, 中文姓名) values ('01001', '甲')");
  const struct {
    Book book;
    int noEditRights;
    QString refusal;
  } books[] = {{Book::Customers, 4095 & ~8, QStringLiteral("請先選取表格中一個客戶")},
               {Book::Vendors, 4095 & ~32, QStringLiteral("請先選取表格中一個廠商")},
               {Book::Staff, 4095 & ~128, QStringLiteral("請先選取表格中一個員工姓名")}};
  for (const auto& b : books) {
    SCOPED_TRACE(int(b.book));
    // Without the right the four buttons never show, whatever the command.
    session_->user.rights = b.noEditRights;
    {
      RecordEditor w(b.book, workspace);
      auto hidden = [&] {
        for (QWidget* c : {customerPage(w).cmdAdd(), customerPage(w).cmdEdit(), customerPage(w).cmdDel(),
                           customerPage(w).cmdPp()})
          if (c->isVisibleTo(&w)) return false;
        return true;
      };
      EXPECT_TRUE(hidden());
      workspace.book(b.book).SelectedName = "甲";
      customerPage(w).Command2()->click();
      EXPECT_TRUE(hidden());
      // Calling the handlers directly, not through the hidden buttons, still shows none of the
      // four buttons.
      w.cmdAdd_Click();
      w.cmdN_Click();
      EXPECT_TRUE(hidden());
      customerPage(w).Command2()->click();
      EXPECT_TRUE(hidden());
    }
    session_->user.rights = 4095;
    workspace.book(b.book).SelectedName.clear();
    dialogs.clear();
    RecordEditor w(b.book, workspace);
    // Two OKs are queued, for the refusals of 修改 and 刪除 when nothing is selected.
    dialogs.answer(Answer::OK).answer(Answer::OK);
    customerPage(w).cmdEdit()->click();
    customerPage(w).cmdDel()->click();
    EXPECT_EQ(dialogs.messages(), QStringList({b.refusal, b.refusal}));
    // The refusal is shown without an icon.
    EXPECT_EQ(dialogs.last().icon, Icon::None);
    // Shown with the form (list mode hides the form as a whole).
    EXPECT_FALSE(customerPage(w).cmdEdit()->isHidden());
    // 修改 then 新增 enables the name again.
    workspace.book(b.book).SelectedName = "甲";
    customerPage(w).cmdEdit()->click();
    EXPECT_FALSE(customerPage(w).T2()->isEnabled());
    EXPECT_EQ(customerPage(w).T2()->text(), "甲");
    customerPage(w).cmdN()->click();
    customerPage(w).cmdAdd()->click();
    EXPECT_TRUE(customerPage(w).T2()->isEnabled());
    EXPECT_EQ(customerPage(w).T2()->text(), "");
    customerPage(w).cmdN()->click();
    // After 取消, the staff book clears its edit mode while the other two keep "AddF".
    EXPECT_EQ(workspace.book(b.book).EditMode, b.book == Book::Staff ? "" : "AddF");
  }
}

TEST_F(Customers, DeleteAnsweredNoRelistsAndYesEndsInSimpleMode) {
  files.customers({{"A002", "乙", "", "", "", "", ""}});
  RecordEditor w(Book::Customers, workspace);
  EXPECT_EQ(names(w), QStringList({"丙"}));
  // The prefix filter is set to "A", so the list holds only A numbers before the delete.
  customerPage(w).Combo1()->activated(customerPage(w).Combo1()->findText("A"));
  workspace.book(Book::Customers).SelectedName = "甲";
  // No: the whole book before the first save.
  dialogs.answer(Answer::No);
  // Answering No relists the whole book when nothing has been saved yet in this window.
  customerPage(w).cmdDel()->click();
  EXPECT_EQ(names(w), QStringList({"丙", "甲", "乙"}));
  // A delete that fails keeps row, list and selection.
  files.db->execute("create trigger keep before delete on 客戶 begin select raise(abort, 'kept'); end");
  customerPage(w).Command2()->click();
  dialogs.answer(Answer::Yes).answer(Answer::OK);
  customerPage(w).cmdDel()->click();
  // The failure message holds exactly one line break.
  EXPECT_EQ(dialogs.last().prompt.count("\n"), 1) << dialogs.last().prompt.toStdString();
  EXPECT_EQ(value("select count(*) from 客戶"), "3");
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "甲");
  EXPECT_EQ(names(w), QStringList({"丙", "甲", "乙"}));
  EXPECT_TRUE(w.pageMode());
  files.db->execute("drop trigger keep");
  // Yes in page mode: gone, nothing selected, simple mode, filters empty but the prefix box.
  dialogs.answer(Answer::Yes);
  customerPage(w).cmdDel()->click();
  EXPECT_EQ(value("select count(*) from 客戶 where 客戶名稱 = '甲'"), "0");
  // The selection is cleared along with the record.
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "");
  EXPECT_FALSE(w.pageMode());
  EXPECT_EQ(customerPage(w).Combo2()->currentText(), "");
  EXPECT_EQ(customerPage(w).Combo1()->currentText(), "05");
  EXPECT_EQ(customerPage(w).T2()->text(), "");
  // After a save, No relists by the saved number's prefix.
  add(w, "Ann");
  dialogs.answer(Answer::No);
  customerPage(w).cmdDel()->click();
  // The No relist shows the A0 numbers: 乙 A002 and Ann A003.
  EXPECT_EQ(names(w), QStringList({"乙", "Ann"}));
  // Yes in simple mode stays there without a message.
  customerPage(w).Command2()->click();
  customerPage(w).Command2()->click();
  dialogs.clear();
  dialogs.answer(Answer::Yes);
  customerPage(w).cmdDel()->click();
  // Only the delete question is shown.
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_FALSE(w.pageMode());
  // A record that has gone: empty panes, and 修改 refuses as with nothing selected.
  workspace.book(Book::Customers).SelectedName = QStringLiteral("無");
  w.ShowSelected();
  EXPECT_EQ(customerPage(w).T2()->text(), "");
  dialogs.answer(Answer::OK);
  customerPage(w).cmdEdit()->click();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("請先選取表格中一個客戶"));
  EXPECT_TRUE(customerPage(w).cmdAdd()->isVisibleTo(&w));
  // A failing read in 修改's load leaves the window browsing.
  workspace.book(Book::Customers).SelectedName = "乙";
  // Renaming the table makes 修改's read of the record fail.
  files.db->execute("alter table 客戶 rename to 客戶舊");
  dialogs.answer(Answer::OK);
  customerPage(w).cmdEdit()->click();
  files.db->execute("alter table 客戶舊 rename to 客戶");
  // The read error's message holds a "\r\n".
  EXPECT_TRUE(dialogs.last().prompt.contains("\r\n"));
  EXPECT_FALSE(customerPage(w).cmdY()->isVisibleTo(&w));
  EXPECT_TRUE(customerPage(w).HFG()->isEnabled());
  // The failed load did not switch the book into edit mode.
  EXPECT_NE(workspace.book(Book::Customers).EditMode, "EditF");
}

TEST_F(Customers, ADeleteNeverLeavesAnEmptyListWhileRecordsRemain) {
  RecordEditor w(Book::Customers, workspace);
  EXPECT_TRUE(dialogs.shown().empty()) << "records are there: the opening lists them without a message";
  add(w, "Ann");  // numbered A002: the remembered prefix becomes "A0"
  ASSERT_EQ(workspace.book(Book::Customers).RememberedPrefix, "A0");
  ASSERT_EQ(names(w), QStringList({QStringLiteral("甲"), "Ann"}));
  // One of two A0 records gone: the other is listed.
  dialogs.answer(Answer::Yes);
  // The delete removes Ann, the record the last store selected.
  customerPage(w).cmdDel()->click();
  EXPECT_EQ(names(w), QStringList({QStringLiteral("甲")}));
  // The last A0 record gone: the walk from "A0" finds no letter after it, yet 丙 remains and is listed.
  workspace.book(Book::Customers).SelectedName = QStringLiteral("甲");
  dialogs.clear();
  dialogs.answer(Answer::Yes);
  customerPage(w).cmdDel()->click();
  EXPECT_EQ(dialogs.shown().size(), 1u) << "the question only";
  EXPECT_EQ(names(w), QStringList({QStringLiteral("丙")}));
  // The prefix box moved to the prefix of the remaining record.
  EXPECT_EQ(customerPage(w).Combo1()->currentText(), "05");
  // The last record gone: the list is empty and says so.
  workspace.book(Book::Customers).SelectedName = QStringLiteral("丙");
  dialogs.answer(Answer::Yes).answer(Answer::OK);
  customerPage(w).cmdDel()->click();
  // The list is empty, so deleting the last record ends with this message.
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("所選編號無記錄"));
  EXPECT_EQ(names(w).join(""), "");
}

TEST_F(Customers, AVendorGoesWithItsLinksAllOrNothing) {
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('01001', '甲'), ('01002', '乙')");
  files.db->execute("insert into 商vs工 (廠商名稱, 工) values ('甲', '木作'), ('乙', '木作')");
  files.db->execute("insert into 商vs料 (廠商名稱, 料) values ('甲', '木材')");
  auto count = [&](const char* table) {
    return value(
        QStringLiteral("select count(*) from %1 where 廠商名稱 = '甲'").arg(QString::fromUtf8(table)));
  };
  RecordEditor w(Book::Vendors, workspace);
  workspace.book(Book::Vendors).SelectedName = "甲";
  // The trigger aborts deletes from 商vs料, so the vendor delete fails on its last link table.
  files.db->execute("create trigger keep before delete on 商vs料 begin select raise(abort, 'kept'); end");
  dialogs.answer(Answer::Yes).answer(Answer::OK);
  customerPage(w).cmdDel()->click();
  // All three tables still hold 甲's rows, so the failed delete was rolled back as a whole.
  for (const char* t : {"廠商", "商vs工", "商vs料"}) EXPECT_EQ(count(t), "1") << t;
  files.db->execute("drop trigger keep");
  dialogs.answer(Answer::Yes);
  customerPage(w).cmdDel()->click();
  // Once the trigger is dropped, the vendor row and all of its links are removed together.
  for (const char* t : {"廠商", "商vs工", "商vs料"}) EXPECT_EQ(count(t), "0") << t;
  EXPECT_EQ(value("select count(*) from 商vs工"), "1") << "the other vendor's link stays";
  EXPECT_EQ(names(w), QStringList({"乙"})) << "relisted from 01";
  // A vendor added later under that name starts without links.
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('01003', '甲')");
  // The links went with the vendor, so a new vendor of the same name starts without any.
  EXPECT_EQ(count("商vs工"), "0");
  EXPECT_EQ(count("商vs料"), "0");
}

TEST_F(Customers, EnterMovesOnInTabOrderExceptInTheRemarksFiltersAndType) {
  RecordEditor w(Book::Customers, workspace);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  customerPage(w).cmdAdd()->click();
  ASSERT_EQ(QApplication::focusWidget(), customerPage(w).T2());
  // The order Enter walks through on a new customer. The calendar button is left with Tab.
  const QStringList order{"T2",  "T3",  "T29", "cb1", "T5",  "T6",  "cb4", "cb2", "T8",  "T10", "T11",
                          "cb5", "cb3", "T7",  "T12", "T13", "cb6", "T4",  "T9",  "T14", "T15", "DTP1",
                          "T16", "T17", "T18", "T19", "T20", "T21", "T22", "T23", "T30", "T31", "T32",
                          "T33", "cb7", "T36", "T37", "T24", "T25", "T26", "T27", "T28", "T35"};
  QStringList walked;
  for (int i = 0; i < order.size(); ++i) {
    QWidget* f = QApplication::focusWidget();
    while (f && f->objectName().isEmpty()) f = f->parentWidget();  // a combo box's own line edit
    ASSERT_NE(f, nullptr);
    walked << f->objectName();
    if (i == order.size() - 1) break;
    if (f->objectName() == "DTP1")
      QTest::keyClick(f, Qt::Key_Tab);  // a button: Enter would press it
    else
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
  }
  // Every focus step in the walk matches the expected order.
  EXPECT_EQ(walked, order);
  // The remarks box takes Enter as a new line.
  ASSERT_EQ(QApplication::focusWidget(), customerPage(w).T35());
  QTest::keyClicks(customerPage(w).T35(), "a");
  // In the remarks box, Enter inserts a new line instead of moving the focus.
  QTest::keyClick(customerPage(w).T35(), Qt::Key_Return);
  QTest::keyClicks(customerPage(w).T35(), "b");
  EXPECT_EQ(customerPage(w).T35()->toPlainText(), "a\nb");
  // Enter in the prefix filter or the type box moves nothing and adds no entry.
  for (QComboBox* box : {customerPage(w).Combo1(), customerPage(w).cbTp()}) {
    const int entries = box->count();
    box->setEnabled(true);
    box->setFocus();
    box->setEditText("ZZ");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    // An editable QComboBox would insert the typed text on Enter; the unchanged count shows the
    // book stops that, and the focus stays in the box or its line edit.
    EXPECT_TRUE(box->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == box)
        << box->objectName().toStdString();
    EXPECT_EQ(box->count(), entries);
  }
}

}  // namespace

namespace {

class Numbering : public Customers {
 protected:
  // A shown customer book adding a record, the focus in its name box.
  void adding(RecordEditor& w) {
    // The window is shown and activated, so key and mouse clicks move real focus, which is what
    // triggers the numbering.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    customerPage(w).cmdAdd()->click();
    ASSERT_EQ(QApplication::focusWidget(), customerPage(w).T2());
  }
};

TEST_F(Numbering, LeavingTheNameBoxNumbersTheNewCustomer) {
  // A041 makes the next A number A042, and each pass stores one more. The O'Neil row gives a
  // stored number that holds a quote.
  files.customers({{"A041", "Amy's"}, {"O'001", "O'Neil"}});
  const struct {
    const char* how;
    std::function<void(RecordEditor&)> leave;
  } ways[] = {
      {"Tab", [](RecordEditor& w) { QTest::keyClick(customerPage(w).T2(), Qt::Key_Tab); }},
      {"Enter", [](RecordEditor& w) { QTest::keyClick(customerPage(w).T2(), Qt::Key_Return); }},
      {"a click on 確定", [](RecordEditor& w) { QTest::mouseClick(customerPage(w).cmdY(), Qt::LeftButton); }},
      {"click() from code", [](RecordEditor& w) { customerPage(w).cmdY()->click(); }},
  };
  int n = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    RecordEditor w(Book::Customers, workspace);
    adding(w);
    const QString name = QStringLiteral("Ann%1").arg(++n);
    customerPage(w).T2()->setText(name);
    way.leave(w);
    QApplication::processEvents();
    // Pass n gets A(41+n): the first gets A042 and the fourth A045, each one above the previous
    // pass's stored number.
    EXPECT_EQ(customerPage(w).T1()->text(), QStringLiteral("A%1").arg(41 + n, 3, 10, QChar(u'0')));
    // Tab and Enter only number the record, so 確定 is still shown and is clicked here to store it.
    if (customerPage(w).cmdY()->isVisible()) customerPage(w).cmdY()->click();
    EXPECT_EQ(stored("客戶編號", name), QStringLiteral("A%1").arg(41 + n, 3, 10, QChar(u'0')));
  }
  // Every way of leaving numbered and stored the record without a message.
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
}

TEST_F(Numbering, EmptyNamesRenumberingEditsAndAFailingQuery) {
  files.customers({{"O'01", "O'Neil"}});
  RecordEditor w(Book::Customers, workspace);
  adding(w);
  // An empty name leaves the number.
  customerPage(w).T1()->setText("X");
  QTest::keyClick(customerPage(w).T2(), Qt::Key_Tab);
  // An empty name does not number the record, so the hand-typed "X" stays.
  EXPECT_EQ(customerPage(w).T1()->text(), "X");
  // A changed first character renumbers; leaving twice gives the same number.
  customerPage(w).T2()->setFocus();
  customerPage(w).T2()->setText("Bob");
  QTest::keyClick(customerPage(w).T2(), Qt::Key_Tab);
  // No stored number begins with B, so Bob gets B001.
  EXPECT_EQ(customerPage(w).T1()->text(), "B001");
  customerPage(w).T2()->setFocus();
  customerPage(w).T2()->setText("O'Brien");
  QTest::keyClick(customerPage(w).T2(), Qt::Key_Tab);
  EXPECT_EQ(customerPage(w).T1()->text(), "O001") << "among stored names holding quotes";
  customerPage(w).T2()->setFocus();
  QTest::keyClick(customerPage(w).T2(), Qt::Key_Tab);
  // Leaving the name box again without storing gives the same number, not O002.
  EXPECT_EQ(customerPage(w).T1()->text(), "O001");
  customerPage(w).cmdY()->click();
  EXPECT_EQ(stored("客戶編號", "O'Brien"), "O001");
  // 修改 never renumbers: the name box is locked and the number stays as stored.
  files.db->execute("update 客戶 set 客戶編號 = 'O777' where 客戶名稱 = 'O''Brien'");
  customerPage(w).cmdEdit()->click();
  EXPECT_EQ(customerPage(w).T1()->text(), "O777");
  customerPage(w).cmdY()->click();
  EXPECT_EQ(stored("客戶編號", "O'Brien"), "O777");
  // A query that fails shows its error and leaves the number; the focus moves on.
  customerPage(w).cmdAdd()->click();
  customerPage(w).T2()->setText("Carl");
  customerPage(w).T1()->setText("kept");
  // Renaming the table makes the numbering query fail when the name box is left.
  files.db->execute("alter table 客戶 rename to 客戶舊");
  dialogs.answer(Answer::OK);
  QTest::keyClick(customerPage(w).T2(), Qt::Key_Tab);
  files.db->execute("alter table 客戶舊 rename to 客戶");
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_TRUE(dialogs.last().prompt.contains("\r\n"));
  EXPECT_EQ(customerPage(w).T1()->text(), "kept");
  // The focus still left the name box after the error.
  EXPECT_NE(QApplication::focusWidget(), customerPage(w).T2());
}

TEST_F(Numbering, VendorAndStaffBooksNumberThroughTheSameRoutine) {
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('01001', '甲'), ('C001', 'Cat')");
  {
    RecordEditor w(Book::Vendors, workspace);
    // The vendor book opens with "01" as its remembered prefix.
    EXPECT_EQ(workspace.book(Book::Vendors).RememberedPrefix, "01");
    customerPage(w).cmdAdd()->click();
    w.assignNumber("Bolt");
    EXPECT_EQ(customerPage(w).T1()->text(), "B001");
    // For vendors, the number B001 leaves the one-character prefix "B".
    EXPECT_EQ(workspace.book(Book::Vendors).RememberedPrefix, "B");
    customerPage(w).cmdN()->click();
    workspace.book(Book::Vendors).SelectedName = "甲";
    dialogs.answer(Answer::No);
    customerPage(w).cmdDel()->click();
    // No B record was stored, so the relist walks on from B to the next prefix that has records
    // and finds Cat under C.
    EXPECT_EQ(names(w), QStringList({"Cat"})) << "relisted from B, walking on to C";
  }
  files.db->execute("insert into 員工 (員工編號, 中文姓名) values ('04003', '王一')");
  RecordEditor staff(Book::Staff, workspace);
  customerPage(staff).cmdAdd()->click();
  staff.assignNumber(QStringLiteral("王二"));
  // 王二 follows 王一's 04003 as 04004.
  EXPECT_EQ(customerPage(staff).T1()->text(), "04004");
  staff.assignNumber(QStringLiteral("丁"));
  // No stored number begins with 02, so 丁 gets the first one, 02001.
  EXPECT_EQ(customerPage(staff).T1()->text(), "02001");
  // In the staff book, numbering leaves the remembered prefix empty.
  EXPECT_EQ(workspace.book(Book::Staff).RememberedPrefix, "");
}

}  // namespace

// The file under the book was changed by another program while the book is open: 確定 shows why nothing was
// saved, the window stays editing with what was typed, and the file stays as the other program left it, also
// on a second try.
class CustomersFileChangedOutside : public Customers,
                                    public ::testing::WithParamInterface<test::OutsideChange> {};

TEST_P(CustomersFileChangedOutside, NothingIsReportedSavedAndTheTypedValuesStay) {
  const QString path = files.db->path();
  RecordEditor w(Book::Customers, workspace);
  workspace.book(Book::Customers).SelectedName = "甲";
  customerPage(w).cmdEdit()->click();
  customerPage(w).T3()->setText(QStringLiteral("改過"));
  // The file's state right after the change from outside; both tries must leave it exactly so.
  const std::optional<QByteArray> left = test::changeFromOutside(path, GetParam());
  // A second 確定 must fail the same way and still write nothing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    dialogs.clear();
    dialogs.answer(Answer::OK);
    customerPage(w).cmdY()->click();
    ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.messages().join(" / ").toStdString();
    EXPECT_TRUE(dialogs.last().prompt.contains(test::outsideChangeWords(GetParam())))
        << dialogs.last().prompt.toStdString();
    EXPECT_TRUE(dialogs.last().prompt.contains(QStringLiteral("沒有儲存")))
        << dialogs.last().prompt.toStdString();
    EXPECT_EQ(workspace.book(Book::Customers).EditMode, "EditF");
    EXPECT_EQ(customerPage(w).T3()->text(), QStringLiteral("改過"));
    // Nothing was written to the file on either try.
    EXPECT_EQ(test::fileNow(path), left);
  }
}

// Runs the test once for each of the four outside changes, naming each run after its change.
INSTANTIATE_TEST_SUITE_P(EachChange, CustomersFileChangedOutside,
                         ::testing::Values(test::OutsideChange::CutShort,
                                           test::OutsideChange::NonDatabaseCopiedOver,
                                           test::OutsideChange::DatabaseMovedOver,
                                           test::OutsideChange::Deleted),
                         [](const auto& info) { return std::string(test::outsideChangeName(info.param)); });

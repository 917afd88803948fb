#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include "bookfixture.h"
#include "customer_page.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/windows.h"
#include "records/recordBooks.h"
#include "records_page.h"
#include "shell/core/session.h"
#include "test_support.h"
#include "vendor_page.h"

using tavo::test::customerPage;
using tavo::test::page;
using tavo::test::vendorPage;

using namespace tavo;
using namespace tavo::records;
using ui::Answer;
using ui::Icon;

namespace {

class Window : public test::BookWindowTest {
 protected:
  void fourCustomers() {
    files.customers({{"A012", "乙", QStringLiteral("台北市;中山路1號"), "02;2345", QStringLiteral("林;小姐"),
                      "0912", "VIP"},
                     {"A001", "甲", "", "", "", "", ""},
                     {"05012", "丙", "", "", "", "", ""},
                     {"A100", "丁", "", "", "", "", "VIP"}});
  }
  static void key(RecordEditor& w, int k) {
    page(w).HFG()->setFocus();
    QTest::keyClick(page(w).HFG()->findChild<QTableView*>(), Qt::Key(k));
  }
};

TEST_F(Window, TheLoadListsFromThe01WalkAndFillsTheGrid) {
  fourCustomers();
  RecordEditor w(Book::Customers, workspace);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.objectName(), "frmCus");
  EXPECT_EQ(names(w), QStringList({"丙"}));
  EXPECT_EQ(page(w).Combo1()->currentText(), "05");
  EXPECT_EQ(page(w).Combo1()->count(), 59);
  EXPECT_TRUE(page(w).HFG()->isVisible());
  page(w).Combo1()->activated(page(w).Combo1()->findText("A"));
  EXPECT_EQ(names(w), QStringList({"甲", "乙", "丁"}));
  EXPECT_EQ(page(w).Combo1()->currentText(), "A");
  EXPECT_EQ(page(w).HFG()->cols(), 7);
  EXPECT_EQ(page(w).HFG()->textMatrix(2, 3), QStringLiteral("台北市 中山路1號"));
  EXPECT_EQ(page(w).HFG()->textMatrix(2, 4), "02 2345");
  EXPECT_EQ(page(w).HFG()->textMatrix(2, 5), QStringLiteral("林 小姐"));
  EXPECT_EQ(page(w).HFG()->textMatrix(0, 2), QStringLiteral("公司名稱"));
  for (int c = 3; c <= 5; ++c) EXPECT_EQ(page(w).HFG()->colAlignment(c), Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_EQ(page(w).HFG()->row(), 3);
  EXPECT_EQ(page(w).HFG()->col(), 5);
  EXPECT_TRUE(dialogs.shown().empty());

  // The type listing keeps the prefix box; a type without records says so and keeps the grid.
  page(w).Combo2()->activated(page(w).Combo2()->findText("VIP"));
  EXPECT_EQ(names(w), QStringList({"乙", "丁"}));
  EXPECT_EQ(page(w).Combo1()->currentText(), "A");
  files.db->execute("update 客戶 set type = 'X' where 客戶名稱 = '甲'");
  page(w).Combo2()->setItemText(0, "none");
  dialogs.answer(Answer::OK);
  page(w).Combo2()->activated(0);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("所選分類無記錄"));
  EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
  EXPECT_EQ(names(w), QStringList({"乙", "丁"}));
  EXPECT_TRUE(page(w).HFG()->isVisible());
  EXPECT_EQ(page(w).Combo1()->currentText(), "A");

  // A typed prefix lists nothing; an entry chosen twice lists twice.
  dialogs.clear();
  page(w).Combo1()->setFocus();
  page(w).Combo1()->setEditText("Z");
  page(w).Command2()->setFocus();
  EXPECT_EQ(names(w), QStringList({"乙", "丁"}));
  dialogs.answer(Answer::OK).answer(Answer::OK);
  page(w).Combo1()->activated(page(w).Combo1()->findText("Z"));
  page(w).Combo1()->activated(page(w).Combo1()->findText("Z"));
  EXPECT_EQ(dialogs.messages(),
            QStringList({QStringLiteral("所選編號無記錄"), QStringLiteral("所選編號無記錄")}));
  EXPECT_EQ(page(w).Combo1()->currentText(), QStringLiteral("編號"));
  EXPECT_EQ(names(w), QStringList({"乙", "丁"}));

  // A listing that fails shows the error over the old rows.
  files.db->execute("alter table 客戶 rename to 客戶舊");
  dialogs.clear();
  dialogs.answer(Answer::OK);
  page(w).Command3()->click();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_TRUE(dialogs.last().prompt.contains("\r\n")) << dialogs.last().prompt.toStdString();
  EXPECT_EQ(names(w), QStringList({"乙", "丁"}));
  EXPECT_TRUE(page(w).HFG()->isVisible());
}

TEST_F(Window, AnEmptyBookSaysSoOnceAfterTheWalkAndOnShowAll) {
  const struct {
    Book book;
    Icon icon;
  } cases[] = {
      {Book::Customers, Icon::Exclamation}, {Book::Vendors, Icon::Exclamation}, {Book::Staff, Icon::None}};
  for (const auto& c : cases) {
    dialogs.clear();
    dialogs.answer(Answer::OK);
    RecordEditor w(c.book, workspace);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().prompt, QStringLiteral("所選編號無記錄"));
    EXPECT_EQ(dialogs.last().icon, c.icon);
    EXPECT_EQ(page(w).Combo1()->currentText(), QStringLiteral("編號"));
    dialogs.answer(Answer::OK);
    page(w).Command3()->click();
    EXPECT_EQ(dialogs.shown().size(), 2u);
  }
}

TEST_F(Window, SelectionByClickDoubleClickAndArrows) {
  fourCustomers();
  RecordEditor w(Book::Customers, workspace);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  page(w).Command3()->click();
  ASSERT_EQ(names(w), QStringList({"丙", "甲", "乙", "丁"}));
  click(page(w).HFG(), 0, 2);
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "") << "the header row selects nothing";
  click(page(w).HFG(), 3, 1);
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "乙");
  EXPECT_EQ(page(w).T2()->text(), "乙");
  EXPECT_EQ(customerPage(w).T11()->text(), "2345");
  EXPECT_FALSE(w.pageMode());
  // Up and Down show the row the cursor reaches.
  key(w, Qt::Key_Up);
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "甲");
  EXPECT_EQ(page(w).HFG()->col(), 2);
  key(w, Qt::Key_Up);
  key(w, Qt::Key_Up);
  EXPECT_EQ(page(w).HFG()->row(), 1) << "Up on row 1 stays";
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "丙");
  page(w).HFG()->setRow(0);
  workspace.book(Book::Customers).SelectedName.clear();
  key(w, Qt::Key_Right);
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "");
  key(w, Qt::Key_Down);
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "丙") << "Down from the header selects row 1";
  // A double-click opens page mode, read-only.
  click(page(w).HFG(), 4, 2, true);
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "丁");
  EXPECT_TRUE(w.pageMode());
  EXPECT_EQ(page(w).Command2()->text(), QStringLiteral("簡單模式<<"));
  EXPECT_FALSE(customerPage(w).P1()->isEnabled());
  page(w).Command2()->click();
  EXPECT_FALSE(w.pageMode());
  EXPECT_TRUE(dialogs.shown().empty());
}

// Esc closes each book as its close box does, from the list and from a box of the detail form, while
// browsing and while a record is added; the book's pick mode (modal) closes the same way.
TEST_F(Window, EscClosesEachBookFromAnyControl) {
  fourCustomers();
  const struct {
    Book book;
    const char* start;  // where the focus is when Esc comes
    bool adding;
  } cases[] = {
      {Book::Customers, "HFG", false}, {Book::Customers, "T2", true},  {Book::Vendors, "HFG", false},
      {Book::Vendors, "T3", true},     {Book::Staff, "Combo1", false}, {Book::Staff, "T2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " of book " + std::to_string(int(c.book)));
    dialogs.clear();
    dialogs.answer(Answer::OK).answer(Answer::OK);  // the empty books say so
    QPointer<QWidget> w = c.book == Book::Customers ? makeCustomerBook(workspace)
                          : c.book == Book::Vendors ? makeVendorBook(workspace)
                                                    : makeStaffBook(workspace);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto& editor = static_cast<RecordEditor&>(*w);
    if (c.adding) page(editor).cmdAdd()->click();
    QWidget* start = c.start == std::string("HFG") ? page(editor).HFG()->findChild<QTableView*>()
                                                   : editor.field(QString::fromLatin1(c.start));
    ASSERT_NE(start, nullptr);
    start->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "closed as the close box closes it, and gone";
    delete w.data();
  }
  ui::setModalRunner([](QWidget* book) {
    QTest::keyClick(book->focusWidget() ? book->focusWidget() : book, Qt::Key_Escape);
    EXPECT_FALSE(book->isVisible());
  });
  EXPECT_EQ(pickCustomer(workspace), std::nullopt);
  ui::setModalRunner(nullptr);
}

TEST_F(Window, PageModeAsksForARecordFirstAndTheSelectionOutlivesTheWindow) {
  const struct {
    Book book;
    QString prompt;
  } cases[] = {{Book::Customers, QStringLiteral("請先選取表格中一個客戶")},
               {Book::Vendors, QStringLiteral("請先選取表格中一個廠商")},
               {Book::Staff, QStringLiteral("請先選取表格中一個員工姓名")}};
  files.db->execute("insert into 客戶 (客戶編號, 客戶名稱) values ('01001', '甲')");
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('01001', '甲')");
  files.db->execute("insert into 員工 (員工編號, 中文姓名) values ('01001', '甲')");
  for (const auto& c : cases) {
    dialogs.clear();
    {
      RecordEditor w(c.book, workspace);
      dialogs.answer(Answer::OK);
      page(w).Command2()->click();
      EXPECT_EQ(dialogs.last().prompt, c.prompt);
      EXPECT_EQ(dialogs.last().icon, Icon::None);
      EXPECT_FALSE(w.pageMode());
      w.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
      click(page(w).HFG(), 1, 1);
      w.close();
    }
    EXPECT_EQ(workspace.book(c.book).SelectedName, "甲");
    RecordEditor again(c.book, workspace);
    page(again).Command2()->click();
    EXPECT_TRUE(again.pageMode());
    EXPECT_EQ(dialogs.shown().size(), 1u);
    if (c.book == Book::Customers) {
      EXPECT_EQ(page(again).T2()->text(), "甲");
    }
    // What a book remembers belongs to its workspace: a window on another one starts afresh.
    RecordsWorkspace other;
    RecordEditor fresh(c.book, other);
    dialogs.answer(Answer::OK);
    page(fresh).Command2()->click();
    EXPECT_FALSE(fresh.pageMode());
    EXPECT_EQ(dialogs.last().prompt, c.prompt);
  }
}

TEST_F(Window, WithoutTheEditRightTheFourButtonsStayHidden) {
  files.db->execute("insert into 客戶 (客戶編號, 客戶名稱) values ('01001', '甲')");
  session_->user.rights = 0;
  auto hidden = [](RecordEditor& w) {
    for (QWidget* b : {page(w).cmdAdd(), page(w).cmdEdit(), page(w).cmdDel(), page(w).cmdPp()})
      if (b->isVisibleTo(&w)) return false;
    return page(w).Command2()->isVisibleTo(&w);
  };
  RecordEditor w(Book::Customers, workspace);
  EXPECT_TRUE(hidden(w));
  workspace.book(Book::Customers).SelectedName = "甲";
  page(w).Command2()->click();
  EXPECT_TRUE(hidden(w));
  page(w).Command3()->click();
  EXPECT_TRUE(hidden(w));
  std::optional<CustomerPick> pick;
  ui::setModalRunner([&](QWidget* book) {
    auto* editor = qobject_cast<RecordEditor*>(book);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(hidden(*editor));
    EXPECT_TRUE(customerPage(*editor).cmd2Q()->isVisibleTo(editor));
    page(*editor).Command2()->click();
    EXPECT_EQ(page(*editor).T2()->text(), "甲");
    customerPage(*editor).cmd2Q()->click();
  });
  pick = pickCustomer(workspace);
  ui::setModalRunner(nullptr);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->name, "甲");
  session_->user.rights = 4095;
  RecordEditor full(Book::Customers, workspace);
  EXPECT_TRUE(page(full).cmdAdd()->isVisibleTo(&full));
  EXPECT_FALSE(customerPage(full).cmd2Q()->isVisibleTo(&full));
}

TEST_F(Window, TheVendorsCrewAndMaterialFiltersFillFromTheLibraryLists) {
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('01001', '甲')");
  files.db->execute("delete from 工班");
  files.db->execute("delete from 材料");
  files.db->execute("insert into 工班 (w_id, 工班) values (2, '水電'), (1, '木作')");
  RecordEditor w(Book::Vendors, workspace);
  EXPECT_EQ(w.objectName(), "frmPrv");
  EXPECT_EQ(vendorPage(w).cbW()->count(), 2);
  EXPECT_EQ(vendorPage(w).cbW()->itemText(0), QStringLiteral("木作"));
  EXPECT_EQ(vendorPage(w).cbW()->currentText(), QStringLiteral("工班"));
  EXPECT_EQ(vendorPage(w).cbP()->count(), 0) << "an empty list keeps the box as it was";
  EXPECT_EQ(vendorPage(w).cbP()->currentText(), QStringLiteral("材料"));
  EXPECT_EQ(workspace.book(Book::Vendors).RememberedPrefix, "01");
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Window, ABookLoadedWithoutTheMainDatabaseOpensItOrRefusesItsListings) {
  session_->mainDatabase.reset();
  const QString inFolder = test::programFolder() + "/tavo3.mdb";
  QFile::remove(inFolder);
  dialogs.cancelInput().answer(Answer::OK).answer(Answer::OK);
  {
    RecordEditor w(Book::Customers, workspace);
    ASSERT_EQ(dialogs.messages().size(), 2) << dialogs.messages().join("\n").toStdString();
    const QString error = dialogs.messages().first();
    EXPECT_EQ(dialogs.messages().last(), error) << "the listing refuses with the open's error";
    EXPECT_EQ(page(w).HFG()->textMatrix(1, 2), "") << "an empty list";
    dialogs.answer(Answer::OK);
    page(w).Command3()->click();
    EXPECT_EQ(dialogs.messages().last(), error);
  }
  files.db->execute("insert into 客戶 (客戶編號, 客戶名稱) values ('01001', '甲')");
  ASSERT_TRUE(QFile::copy(files.db->path(), inFolder));
  dialogs.clear();
  {
    RecordEditor w(Book::Customers, workspace);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
    EXPECT_EQ(names(w), QStringList({"甲"}));
    EXPECT_TRUE(session_->mainDatabase);
  }
  session_->mainDatabase.reset();
  QFile::remove(inFolder);
}

TEST_F(Window, Screenshots) {
  const QString folder = qEnvironmentVariable("TAVO3_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "TAVO3_SCREENSHOT_DIR is not set";
  fourCustomers();
  files.db->execute(
      "insert into 廠商 (廠商編號, 廠商名稱, 公司地址) values ('A001', '大同木作', '台北市;中山路2號')");
  files.db->execute(
      "insert into 員工 (員工編號, 中文姓名, 地址) values ('A001', '王小明', '台北市;民生路3號')");
  QDir().mkpath(folder);
  for (Book b : {Book::Customers, Book::Vendors, Book::Staff}) {
    RecordEditor w(b, workspace);
    page(w).Command3()->click();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.grab().save(folder + "/" + w.objectName() + "-simple.png"));
    workspace.book(b).SelectedName = page(w).HFG()->textMatrix(1, 2);
    page(w).Command2()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(folder + "/" + w.objectName() + "-page.png"));
  }
}

}  // namespace

/*
 * Drives the records editor window for the customer, vendor and staff books, checking its listing,
 * captions, selection, page mode, rights, filters, keyboard use and Esc handling. Each test seeds
 * tables through files, opens a RecordEditor on a Book and the fixture's workspace, then acts on
 * it with clicks, keys and combo activations. It checks the grid, the window title, what the
 * workspace remembers and the message boxes recorded by dialogs. Answers are queued on dialogs
 * ahead of the action that shows the box. Any test that installs a modal runner resets it to null
 * before it ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include "bookfixture.h"
#include "customer_page.h"
#include "mnemonic_check.h"
#include "mouse_watch.h"
#include "platform/ui/conventions.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/windows.h"
#include "records/detailpane.h"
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

// Fixture that adds a four-customer seed and a helper that sends one key to the list grid.
class Window : public test::BookWindowTest {
 protected:
  // Three of the codes start with A and one starts with 05, and the first and last rows carry the
  // VIP type. The ';' inside the first row's address, phone and contact fields is what the grid
  // later shows as a space.
  void fourCustomers() {
    files.customers({{"A012", "乙", QStringLiteral("台北市;中山路1號"), "02;2345", QStringLiteral("林;小姐"),
                      "0912", "VIP"},
                     {"A001", "甲", "", "", "", "", ""},
                     {"05012", "丙", "", "", "", "", ""},
                     {"A100", "丁", "", "", "", "", "VIP"}});
  }
  // Focuses the grid and then sends the key to the grid's inner QTableView, the widget that takes
  // the keystroke.
  static void key(RecordEditor& w, int k) {
    page(w).HFG()->setFocus();
    QTest::keyClick(page(w).HFG()->findChild<QTableView*>(), Qt::Key(k));
  }
};

// No dialog is answered before the window opens, so the load that lands on prefix 05 with its
// single row must show no message at all.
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
  // Emitting activated runs the same slot a user's choice would, without opening the popup.
  page(w).Combo1()->activated(page(w).Combo1()->findText("A"));
  // The A prefix lists its three rows in code order: A001, A012, A100.
  EXPECT_EQ(names(w), QStringList({"甲", "乙", "丁"}));
  EXPECT_EQ(page(w).Combo1()->currentText(), "A");
  EXPECT_EQ(page(w).HFG()->cols(), 7);
  // Row 2 is 乙 (A012), and its stored "台北市;中山路1號" appears with the semicolon turned into a space.
  EXPECT_EQ(page(w).HFG()->textMatrix(2, 3), QStringLiteral("台北市 中山路1號"));
  EXPECT_EQ(page(w).HFG()->textMatrix(2, 4), "02 2345");
  EXPECT_EQ(page(w).HFG()->textMatrix(2, 5), QStringLiteral("林 小姐"));
  EXPECT_EQ(page(w).HFG()->textMatrix(0, 2), QStringLiteral("公司名稱"));
  for (int c = 3; c <= 5; ++c) EXPECT_EQ(page(w).HFG()->colAlignment(c), Qt::AlignLeft | Qt::AlignVCenter);
  // After the listing, the cursor rests on row 3 (丁) in column 5.
  EXPECT_EQ(page(w).HFG()->row(), 3);
  EXPECT_EQ(page(w).HFG()->col(), 5);
  EXPECT_TRUE(dialogs.shown().empty());

  // The type listing keeps the prefix box; a type without records says so and keeps the grid.
  page(w).Combo2()->activated(page(w).Combo2()->findText("VIP"));
  // Choosing the VIP type lists only the two VIP rows and leaves the prefix box on A.
  EXPECT_EQ(names(w), QStringList({"乙", "丁"}));
  EXPECT_EQ(page(w).Combo1()->currentText(), "A");
  files.db->execute("update 客戶 set type = 'X' where 客戶名稱 = '甲'");
  // Renaming item 0 gives it a type that no record carries, so activating it finds nothing.
  page(w).Combo2()->setItemText(0, "none");
  dialogs.answer(Answer::OK);
  page(w).Combo2()->activated(0);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("所選分類無記錄"));
  EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
  // The empty result leaves the previous rows and the grid in place.
  EXPECT_EQ(names(w), QStringList({"乙", "丁"}));
  EXPECT_TRUE(page(w).HFG()->isVisible());
  EXPECT_EQ(page(w).Combo1()->currentText(), "A");

  // A typed prefix lists nothing; an entry chosen twice lists twice.
  dialogs.clear();
  page(w).Combo1()->setFocus();
  page(w).Combo1()->setEditText("Z");
  // Moving focus away after typing Z does not relist, as the unchanged names below show.
  page(w).Command2()->setFocus();
  EXPECT_EQ(names(w), QStringList({"乙", "丁"}));
  // Two answers are queued because each of the two activations shows the same no-records box.
  dialogs.answer(Answer::OK).answer(Answer::OK);
  page(w).Combo1()->activated(page(w).Combo1()->findText("Z"));
  page(w).Combo1()->activated(page(w).Combo1()->findText("Z"));
  EXPECT_EQ(dialogs.messages(),
            QStringList({QStringLiteral("所選編號無記錄"), QStringLiteral("所選編號無記錄")}));
  // After a prefix with no records, the box shows the 編號 caption text rather than the prefix.
  EXPECT_EQ(page(w).Combo1()->currentText(), QStringLiteral("編號"));
  EXPECT_EQ(names(w), QStringList({"乙", "丁"}));

  // A listing that fails shows the error over the old rows.
  files.db->execute("alter table 客戶 rename to 客戶舊");
  dialogs.clear();
  dialogs.answer(Answer::OK);
  page(w).Command3()->click();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  // The error box text spans more than one line, joined by CR LF.
  EXPECT_TRUE(dialogs.last().prompt.contains("\r\n")) << dialogs.last().prompt.toStdString();
  EXPECT_EQ(names(w), QStringList({"乙", "丁"}));
  EXPECT_TRUE(page(w).HFG()->isVisible());
}

// The caption says when the list shows only part of the book, and that the show-all button lists all.
TEST_F(Window, TheCaptionSaysWhenTheListShowsASearch) {
  fourCustomers();
  RecordEditor w(Book::Customers, workspace);
  const QString searched = QStringLiteral("客戶資料 - 顯示搜尋結果，按「全部客戶」顯示全部");
  // The plain title is whatever comes before the first " - " separator.
  const QString plain = w.windowTitle().section(QStringLiteral(" - "), 0, 0);
  EXPECT_EQ(w.windowTitle(), searched) << "opened on the 05 prefix: one of four";
  page(w).Command3()->click();
  EXPECT_EQ(w.windowTitle(), plain);
  page(w).Combo2()->activated(page(w).Combo2()->findText("VIP"));
  EXPECT_EQ(w.windowTitle(), searched);
  page(w).Command3()->click();
  // The queued text answers the input box that the search button asks with.
  dialogs.type(QStringLiteral("甲"));
  page(w).Command1()->click();
  EXPECT_EQ(w.windowTitle(), searched) << "search hits";
  page(w).Command3()->click();
  EXPECT_EQ(w.windowTitle(), plain);
}

// Every header of every book's list shows its caption whole.
TEST_F(Window, ListHeadersAreAsWideAsTheirCaptions) {
  fourCustomers();
  for (const Book book : {Book::Customers, Book::Vendors, Book::Staff}) {
    dialogs.clear();
    // Vendors and Staff have no seeded rows, so opening them shows one no-records box that must be
    // answered.
    if (book != Book::Customers) dialogs.answer(Answer::OK);  // no records: said once
    RecordEditor w(book, workspace);
    tavo::ui::FlexGrid* grid = page(w).HFG();
    for (int c = 1; c < grid->cols(); ++c) {
      const QString caption = grid->textMatrix(0, c);
      // Each header cell, less 6 pixels, must still be at least as wide as its caption's
      // horizontal advance in the grid's font.
      EXPECT_GE(grid->cellRect(0, c).width() - 6, grid->fontMetrics().horizontalAdvance(caption))
          << w.objectName().toStdString() << " " << caption.toStdString();
    }
  }
}

// Nothing is seeded here, so every book is empty. Only Staff's box comes without an icon.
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
    // Show-all repeats the no-records box, bringing the count to two.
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
  // Show-all lists the 05 code first and then the three A codes.
  ASSERT_EQ(names(w), QStringList({"丙", "甲", "乙", "丁"}));
  click(page(w).HFG(), 0, 2);
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "") << "the header row selects nothing";
  // Row 3 is 乙. Its phone, stored as "02;2345", fills T11 with the part after the semicolon.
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
  // The second Up reaches row 1, and the third finds nothing above it.
  EXPECT_EQ(page(w).HFG()->row(), 1) << "Up on row 1 stays";
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "丙");
  // With the cursor on the header row and the selection cleared, Right selects nothing.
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
  // In page mode, Command2's caption becomes the way back to the simple mode.
  EXPECT_EQ(page(w).Command2()->text(), QStringLiteral("簡單模式(&M)<<"));
  // A disabled P1 is how the test sees that the form is read-only.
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
    // Two answers cover the no-records boxes of the empty books. Customers is seeded and leaves
    // them unused.
    dialogs.answer(Answer::OK).answer(Answer::OK);  // the empty books say so
    // The QPointer turns null once the window is deleted, which is how the test sees that it is
    // gone.
    QPointer<QWidget> w = c.book == Book::Customers ? makeCustomerBook(workspace)
                          : c.book == Book::Vendors ? makeVendorBook(workspace)
                                                    : makeStaffBook(workspace);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto& editor = static_cast<RecordEditor&>(*w);
    if (c.adding) page(editor).cmdAdd()->click();
    // For the grid, focus goes to its inner table view. The other stops are looked up by field
    // name.
    QWidget* start = c.start == std::string("HFG") ? page(editor).HFG()->findChild<QTableView*>()
                                                   : editor.field(QString::fromLatin1(c.start));
    ASSERT_NE(start, nullptr);
    start->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    // Flushing deferred deletes destroys a window that closing queued for deletion.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "closed as the close box closes it, and gone";
    // Deleting a null pointer does nothing, so this frees the window only when it was left alive.
    delete w.data();
  }
  // The runner replaces the modal loop: it presses Esc on the pick book's focused control and
  // expects the book to hide.
  ui::setModalRunner([](QWidget* book) {
    QTest::keyClick(book->focusWidget() ? book->focusWidget() : book, Qt::Key_Escape);
    EXPECT_FALSE(book->isVisible());
  });
  // A pick closed with Esc returns no customer.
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
  // One record per book, so row 1 of each list is 甲.
  files.db->execute("insert into 客戶 (客戶編號, 客戶名稱) values ('01001', '甲')");
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('01001', '甲')");
  files.db->execute("insert into 員工 (員工編號, 中文姓名) values ('01001', '甲')");
  for (const auto& c : cases) {
    dialogs.clear();
    {
      RecordEditor w(c.book, workspace);
      dialogs.answer(Answer::OK);
      // With nothing selected, the page-mode button only asks for a record.
      page(w).Command2()->click();
      EXPECT_EQ(dialogs.last().prompt, c.prompt);
      EXPECT_EQ(dialogs.last().icon, Icon::None);
      EXPECT_FALSE(w.pageMode());
      w.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
      // Clicking row 1 selects 甲. The window is closed and destroyed when the block ends.
      click(page(w).HFG(), 1, 1);
      w.close();
    }
    EXPECT_EQ(workspace.book(c.book).SelectedName, "甲");
    RecordEditor again(c.book, workspace);
    // The remembered selection opens page mode without a second prompt, so the box count stays at
    // one.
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
  // Rights of 0 remove the edit right.
  session_->user.rights = 0;
  // True when none of the four edit buttons shows and Command2 still does. isVisibleTo judges
  // visibility relative to the window, so this works before it is shown.
  auto hidden = [](RecordEditor& w) {
    for (QWidget* b : {page(w).cmdAdd(), page(w).cmdEdit(), page(w).cmdDel(), page(w).cmdPp()})
      if (b->isVisibleTo(&w)) return false;
    return page(w).Command2()->isVisibleTo(&w);
  };
  RecordEditor w(Book::Customers, workspace);
  EXPECT_TRUE(hidden(w));
  // Setting the selection directly lets Command2 open page mode.
  workspace.book(Book::Customers).SelectedName = "甲";
  page(w).Command2()->click();
  EXPECT_TRUE(hidden(w));
  page(w).Command3()->click();
  EXPECT_TRUE(hidden(w));
  std::optional<CustomerPick> pick;
  // In pick mode the book keeps the four buttons hidden and shows cmd2Q. Pressing cmd2Q from page
  // mode returns 甲.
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
  // With the full rights value, the add button shows and cmd2Q, which belongs to pick mode, stays
  // hidden.
  session_->user.rights = 4095;
  RecordEditor full(Book::Customers, workspace);
  EXPECT_TRUE(page(full).cmdAdd()->isVisibleTo(&full));
  EXPECT_FALSE(customerPage(full).cmd2Q()->isVisibleTo(&full));
}

TEST_F(Window, TheVendorsCrewAndMaterialFiltersFillFromTheLibraryLists) {
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('01001', '甲')");
  files.db->execute("delete from 工班");
  files.db->execute("delete from 材料");
  // Inserting w_id 2 before 1 shows that the list follows w_id: 木作 (1) comes first.
  files.db->execute("insert into 工班 (w_id, 工班) values (2, '水電'), (1, '木作')");
  RecordEditor w(Book::Vendors, workspace);
  EXPECT_EQ(w.objectName(), "frmPrv");
  EXPECT_EQ(vendorPage(w).cbW()->count(), 2);
  EXPECT_EQ(vendorPage(w).cbW()->itemText(0), QStringLiteral("木作"));
  // After filling, the box shows its 工班 caption rather than an item.
  EXPECT_EQ(vendorPage(w).cbW()->currentText(), QStringLiteral("工班"));
  // The material table was emptied, so its box gets no items and keeps its caption.
  EXPECT_EQ(vendorPage(w).cbP()->count(), 0) << "an empty list keeps the box as it was";
  EXPECT_EQ(vendorPage(w).cbP()->currentText(), QStringLiteral("材料"));
  // The only vendor's code, 01001, leaves 01 as the remembered prefix.
  EXPECT_EQ(workspace.book(Book::Vendors).RememberedPrefix, "01");
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Window, ABookLoadedWithoutTheMainDatabaseOpensItOrRefusesItsListings) {
  // The session has no main database, and no copy sits in the program folder.
  session_->mainDatabase.reset();
  const QString inFolder = test::programFolder() + "/tavo3.mdb";
  QFile::remove(inFolder);
  // The input box is cancelled, and the two OKs answer the open's error and the listing's refusal.
  dialogs.cancelInput().answer(Answer::OK).answer(Answer::OK);
  {
    RecordEditor w(Book::Customers, workspace);
    ASSERT_EQ(dialogs.messages().size(), 2) << dialogs.messages().join("\n").toStdString();
    const QString error = dialogs.messages().first();
    EXPECT_EQ(dialogs.messages().last(), error) << "the listing refuses with the open's error";
    EXPECT_EQ(page(w).HFG()->textMatrix(1, 2), "") << "an empty list";
    dialogs.answer(Answer::OK);
    // Show-all also refuses, repeating the open's error.
    page(w).Command3()->click();
    EXPECT_EQ(dialogs.messages().last(), error);
  }
  files.db->execute("insert into 客戶 (客戶編號, 客戶名稱) values ('01001', '甲')");
  // With a copy in the program folder, the next window opens it with no dialog and lists from it.
  ASSERT_TRUE(QFile::copy(files.db->path(), inFolder));
  dialogs.clear();
  {
    RecordEditor w(Book::Customers, workspace);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
    EXPECT_EQ(names(w), QStringList({"甲"}));
    EXPECT_TRUE(session_->mainDatabase);
  }
  // Both the session's database and the copied file are cleared for later tests.
  session_->mainDatabase.reset();
  QFile::remove(inFolder);
}

// The detail form's caption shows whole in the page mode, at the usual font and at a large one: the text
// fits where the style draws it, inside the frame, with no pane of the form over it, and the window holds
// the whole form.
TEST_F(Window, ThePageModeShowsTheFormsCaptionWhole) {
  fourCustomers();
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('A001', '大同木作')");
  files.db->execute("insert into 員工 (員工編號, 中文姓名) values ('A001', '王小明')");
  const QFont usual = QApplication::font();
  // The check runs at the usual font and at 1.5 times its point size, set application-wide and
  // restored after the loop.
  for (const double scale : {1.0, 1.5}) {
    QFont font = usual;
    font.setPointSizeF(usual.pointSizeF() * scale);
    QApplication::setFont(font);
    for (Book b : {Book::Customers, Book::Vendors, Book::Staff}) {
      RecordEditor w(b, workspace);
      SCOPED_TRACE(w.objectName().toStdString() + " at " + std::to_string(scale));
      page(w).Command3()->click();
      w.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
      // Selecting the first listed name lets Command2 open page mode.
      workspace.book(b).SelectedName = page(w).HFG()->textMatrix(1, 2);
      page(w).Command2()->click();
      QCoreApplication::processEvents();
      auto* frame = w.findChild<QGroupBox*>("Frame1");
      ASSERT_TRUE(frame && frame->isVisible());
      // The caption's rectangle must hold the title's width and line height and lie within the
      // frame.
      const QRect caption = pane::captionRect(frame);
      EXPECT_GE(caption.width(), frame->fontMetrics().horizontalAdvance(frame->title()));
      EXPECT_GE(caption.height(), frame->fontMetrics().height());
      EXPECT_TRUE(frame->rect().contains(caption)) << caption.x() << "," << caption.y();
      // No visible direct child of the frame may overlap the caption.
      for (const QWidget* held : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (held->isVisible()) {
          EXPECT_FALSE(held->geometry().intersects(caption)) << held->objectName().toStdString();
        }
      }
      // The frame's bottom edge must fall inside the window's height.
      EXPECT_LE(frame->geometry().bottom(), w.height() - 1);
    }
  }
  QApplication::setFont(usual);
}

TEST_F(Window, Screenshots) {
  const QString folder = qEnvironmentVariable("TAVO3_SCREENSHOT_DIR");
  // Runs only when the environment names an output folder.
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
    // grab renders the window to a pixmap, saved once in list mode and once in page mode.
    EXPECT_TRUE(w.grab().save(folder + "/" + w.objectName() + "-simple.png"));
    workspace.book(b).SelectedName = page(w).HFG()->textMatrix(1, 2);
    page(w).Command2()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(folder + "/" + w.objectName() + "-page.png"));
  }
}

}  // namespace

namespace {

// The control a stop of the tab ring stands for: the grid for its view, the combo box for its text box.
QWidget* stopOf(RecordEditor& w, QWidget* focus) {
  // Walks up from the focused widget to the window's direct child, so a combo's text box or the
  // grid's view counts as its control. A focus outside the window, or on the window itself, comes
  // back unchanged.
  for (QWidget* p = focus; p && p != &w; p = p->parentWidget())
    if (p->parentWidget() == &w) return p;
  return focus;
}

// The screen's reading order of two controls of the strip: the upper row first, each row from the left.
bool readsBefore(const QWidget* a, const QWidget* b) {
  // Centres at least 150 twips apart vertically count as different rows, and the upper one comes
  // first. Within a row the smaller x comes first.
  const int rowGap = ui::twipsToPixelsY(150);
  if (std::abs(a->geometry().center().y() - b->geometry().center().y()) >= rowGap)
    return a->geometry().center().y() < b->geometry().center().y();
  return a->x() < b->x();
}

}  // namespace

// In list mode Tab walks one ring in the order the controls stand, every stop a control the user sees,
// and comes back where it started; Shift+Tab walks it backwards. The buttons start by their mnemonics.
TEST_F(Window, TheListModeTabRingHoldsEveryControlShownInScreenOrder) {
  fourCustomers();
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('01001', '甲')");
  files.db->execute("insert into 員工 (員工編號, 中文姓名) values ('01001', '甲')");
  for (Book book : {Book::Customers, Book::Vendors, Book::Staff}) {
    SCOPED_TRACE(int(book));
    dialogs.clear();
    RecordEditor w(book, workspace);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The watch counts mouse events, and the test requires zero of them, so everything happens by
    // keys.
    const test::MouseWatch mouse;
    page(w).Combo1()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> ring;
    // Tabs at most 40 times and stops when the first stop comes round again, so the ring holds
    // each stop once.
    for (int i = 0; i < 40; ++i) {
      QWidget* stop = stopOf(w, QApplication::focusWidget());
      if (!ring.isEmpty() && stop == ring.first()) break;
      ring << stop;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList names;
    for (QWidget* stop : ring) names << stop->objectName();
    for (QWidget* stop : ring) {
      EXPECT_TRUE(stop->isVisible()) << stop->objectName().toStdString();
      EXPECT_TRUE(w.rect().contains(QRect(stop->mapTo(&w, QPoint(0, 0)), stop->size())))
          << stop->objectName().toStdString() << " lies inside the window";
    }
    for (QWidget* must :
         {static_cast<QWidget*>(page(w).Combo1()), static_cast<QWidget*>(page(w).HFG()),
          static_cast<QWidget*>(page(w).cmdAdd()), static_cast<QWidget*>(page(w).cmdDel()),
          static_cast<QWidget*>(page(w).cmdPp()), static_cast<QWidget*>(page(w).Command1()),
          static_cast<QWidget*>(page(w).Command3()), static_cast<QWidget*>(page(w).Command2())})
      EXPECT_TRUE(ring.contains(must))
          << must->objectName().toStdString() << " in " << names.join(' ').toStdString();
    // The ring may hold at most 12 stops.
    EXPECT_LE(ring.size(), 12) << names.join(' ').toStdString();
    // Starting from Combo1, each stop must read after the one before it. The wrap back to the
    // start is not checked.
    for (qsizetype i = 1; i < ring.size(); ++i)
      EXPECT_TRUE(readsBefore(ring[i - 1], ring[i])) << names.join(' ').toStdString();
    // Backwards: the same ring the other way round.
    QList<QWidget*> back;
    // Shift+Tab lands on the last stop, then the one before it, and so on back to Combo1.
    // Prepending each stop therefore rebuilds the ring in its forward order.
    for (qsizetype i = 0; i < ring.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
      back.prepend(stopOf(w, QApplication::focusWidget()));
    }
    EXPECT_EQ(back, ring);
    // Alt+A starts an add from anywhere in the ring.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    // A mnemonic presses its button as a click does, shown.
    QTRY_VERIFY_WITH_TIMEOUT(page(w).cmdY()->isVisible(), tavo::test::kHangLimitMs);
    EXPECT_TRUE(page(w).T2()->hasFocus());
    EXPECT_EQ(mouse.events, 0);
  }
}

// Esc while a record is being added or edited asks before what was typed goes, No keeping the edit;
// with nothing typed, and while browsing, it closes the book as the close box does.
TEST_F(Window, EscAfterTypingAsksBeforeTheBookCloses) {
  fourCustomers();
  files.db->execute("insert into 廠商 (廠商編號, 廠商名稱) values ('01001', '甲')");
  files.db->execute("insert into 員工 (員工編號, 中文姓名) values ('01001', '甲')");
  const struct {
    Book book;
    bool edit;  // edit the first record rather than add one
    const char* field;
  } cases[] = {{Book::Customers, false, "T2"},
               {Book::Vendors, false, "T2"},
               {Book::Staff, false, "T2"},
               {Book::Customers, true, "T5"},
               {Book::Staff, true, "T3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.book)) + (c.edit ? " edit" : " add"));
    dialogs.clear();
    // Built on the heap with delete-on-close, so a close destroys it and the QPointer turns null.
    QPointer<RecordEditor> w = new RecordEditor(c.book, workspace);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const test::MouseWatch mouse;
    if (c.edit) {
      page(*w).HFG()->setFocus();
      // Down on the grid selects a record for page mode to show.
      QTest::keyClick(page(*w).HFG()->findChild<QTableView*>(), Qt::Key_Down);
      // Page mode from its button, reached in the tab ring.
      for (int i = 0; i < 15 && !page(*w).Command2()->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTest::keyClick(page(*w).Command2(), Qt::Key_Space);
      QTRY_VERIFY_WITH_TIMEOUT(w->pageMode(), tavo::test::kHangLimitMs);
      // Alt+E starts editing the shown record.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    } else {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    }
    QTRY_VERIFY_WITH_TIMEOUT(page(*w).cmdY()->isVisible(), tavo::test::kHangLimitMs);
    auto* box = w->field<QLineEdit>(QString::fromLatin1(c.field));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // A key press that carries text with key code 0 inserts 新 as committed text.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("新"));
    QApplication::sendEvent(box, &key);
    const QString typed = box->text();
    // No keeps the edit, so the window stays, cmdY still shows and the typed text survives.
    dialogs.answer(Answer::No);
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().prompt, QStringLiteral("資料尚未儲存，是否放棄已輸入的資料並關閉？"));
    // The question offers Yes and No, with No as the default.
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::YesNo);
    EXPECT_EQ(dialogs.last().defaultAnswer(), Answer::No);
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(page(*w).cmdY()->isVisible()) << "still editing";
    EXPECT_EQ(box->text(), typed);
    // Yes drops the typed text and closes the book.
    dialogs.answer(Answer::Yes);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    EXPECT_EQ(mouse.events, 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete w.data();
  }
}

// Alt with the underlined letter presses the book's 全文搜尋 and 全部客戶, keys alone.
TEST_F(Window, AltWithTheUnderlinedLetterPressesTheSearchButtons) {
  fourCustomers();
  const test::MouseWatch mouse;
  RecordEditor w(Book::Customers, workspace);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  page(w).HFG()->setFocus(Qt::TabFocusReason);
  // Alt+S must press Command1 and Alt+L must press Command3.
  test::expectMnemonics(&w, {{Qt::Key_S, page(w).Command1()}, {Qt::Key_L, page(w).Command3()}});
  EXPECT_EQ(mouse.events, 0);
}

// A customer added with the keys alone: Alt+A, the name typed (numbered and shortened as it is left),
// Alt+O stores it and the list shows it; Esc then closes the book without a question.
TEST_F(Window, ACustomerAddedWithTheKeysAlone) {
  fourCustomers();
  QPointer<RecordEditor> w = new RecordEditor(Book::Customers, workspace);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  const test::MouseWatch mouse;
  page(*w).HFG()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
  QTRY_VERIFY_WITH_TIMEOUT(page(*w).T2()->hasFocus(), tavo::test::kHangLimitMs);
  QTest::keyClicks(QApplication::focusWidget(), "Bob Ltd");
  // Leaving the name with Tab fills T1 with B001; no seeded code starts with B.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(page(*w).T1()->text(), "B001");
  // Alt+O stores the record, and cmdY hides once the store is done.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
  QTRY_VERIFY_WITH_TIMEOUT(!page(*w).cmdY()->isVisible(), tavo::test::kHangLimitMs);
  // The store must succeed without showing any message box.
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
  // Reads the stored code back from the table by the typed name.
  auto rs = files.db->openRecordset(QStringLiteral("select 客戶編號 from 客戶 where 客戶名稱 = ?"),
                                    {QStringLiteral("Bob Ltd")}, db::RecordsetType::Snapshot);
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.text(0), "B001");
  EXPECT_TRUE(names(*w).contains("Bob Ltd"));
  // With nothing pending, Esc closes the book without a question, so no answer is queued.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(w.isNull() || !w->isVisible());
  EXPECT_EQ(mouse.events, 0);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete w.data();
}

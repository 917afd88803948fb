// 全文搜尋 in each book's window: the question, the grid of hits, a click on a hit and Cancel; and the
// opening of each book under the busy box.
#include <gtest/gtest.h>

#include <QProgressDialog>
#include <QTest>
#include <QThread>

#include "bookfixture.h"
#include "platform/text/heartbeat.h"
#include "platform/ui/busyindicator.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "records/recordBooks.h"
#include "records_page.h"

using tavo::test::page;

using namespace tavo;
using namespace tavo::records;

namespace {

class BookSearch : public test::BookWindowTest {
 protected:
  void SetUp() override {
    BookWindowTest::SetUp();
    workspace.LastSearchText.clear();
    files.customers({{"01001", QStringLiteral("甲公司"), QStringLiteral("臺北市;信義路"), "", "", "", ""},
                     {"01002", QStringLiteral("乙公司"), "", "", QStringLiteral("信義"), "", ""}});
    files.db->execute(
        "insert into 廠商 (廠商編號, 廠商名稱, 公司地址, 連絡人) values ('01001', '甲廠', '臺北市;信義路', "
        "''), "
        "('01002', '乙廠', '', '信義')");
    files.db->execute(
        "insert into 員工 (員工編號, 中文姓名, 地址, 備註) values ('01001', '甲員', '臺北市;信義路', ''), "
        "('01002', '乙員', '', '信義')");
  }
};

TEST_F(BookSearch, EachBookListsItsHitsSharesTheTextAndCancelKeepsTheGrid) {
  const struct {
    Book book;
    QString header, first, second, firstField;
  } books[] = {{Book::Customers, QStringLiteral("客戶名稱"), QStringLiteral("乙公司"),
                QStringLiteral("甲公司"), QStringLiteral("連絡人")},
               {Book::Vendors, QStringLiteral("廠商名稱"), QStringLiteral("乙廠"), QStringLiteral("甲廠"),
                QStringLiteral("連絡人")},
               {Book::Staff, QStringLiteral("中文姓名"), QStringLiteral("乙員"), QStringLiteral("甲員"),
                QStringLiteral("備註")}};
  for (const auto& b : books) {
    SCOPED_TRACE(int(b.book));
    RecordEditor w(b.book, workspace);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    dialogs.clear();
    // The first book asks with no default; the later ones offer the text the first was given.
    dialogs.type(QStringLiteral("信義"));
    page(w).Command1()->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().prompt, QStringLiteral("請輸入搜尋文字"));
    EXPECT_EQ(dialogs.last().title, "Tavo III");
    EXPECT_EQ(dialogs.last().defaultText, b.book == Book::Customers ? "" : QStringLiteral("信義"));
    EXPECT_EQ(workspace.book(b.book).EditMode, "QureF");
    ASSERT_EQ(page(w).HFG()->cols(), 3);
    EXPECT_EQ(page(w).HFG()->colWidth(0), 300);
    EXPECT_EQ(page(w).HFG()->colWidth(1), 3000);
    EXPECT_EQ(page(w).HFG()->colWidth(2), 6500);
    EXPECT_EQ(page(w).HFG()->textMatrix(0, 1), b.header);
    EXPECT_EQ(page(w).HFG()->textMatrix(0, 2), QStringLiteral("搜尋結果:  (欄位名稱)  -->   找到字串"));
    // In name order (乙 has fewer strokes than 甲), one row per field holding the text.
    ASSERT_EQ(page(w).HFG()->rows(), 3);
    EXPECT_EQ(page(w).HFG()->textMatrix(1, 1), b.first);
    EXPECT_EQ(page(w).HFG()->textMatrix(1, 2),
              QStringLiteral("在 (") + b.firstField + QStringLiteral(") 有  -->    信義"));
    EXPECT_EQ(page(w).HFG()->textMatrix(2, 1), b.second);
    const QString address = b.book == Book::Staff ? QStringLiteral("地址") : QStringLiteral("公司地址");
    // A pair reads as in the list, its two parts apart, without the ";" it is stored with.
    EXPECT_EQ(page(w).HFG()->textMatrix(2, 2),
              QStringLiteral("在 (") + address + QStringLiteral(") 有  -->    臺北市 信義路"));
    EXPECT_EQ(page(w).HFG()->row(), 1);
    EXPECT_EQ(page(w).HFG()->col(), 1);

    // A click on a hit shows its record.
    click(page(w).HFG(), 2, 2);
    EXPECT_EQ(workspace.book(b.book).SelectedName, b.second);
    EXPECT_EQ(page(w).T2()->text(), b.second);

    // Cancel keeps the grid, returns to browsing and forgets the text.
    dialogs.cancelInput();
    page(w).Command1()->click();
    EXPECT_EQ(workspace.book(b.book).EditMode, "");
    EXPECT_EQ(workspace.LastSearchText, "");
    EXPECT_EQ(page(w).HFG()->rows(), 3);
    EXPECT_EQ(page(w).HFG()->textMatrix(1, 1), b.first);
    workspace.LastSearchText = QStringLiteral("信義");
  }
}

TEST_F(BookSearch, NoHitsShowOneNotFoundRowWhateverTheGridHeldBefore) {
  files.customers({{"01003", QStringLiteral("丙公司"), "", "", "", "", ""},
                   {"01004", QStringLiteral("丁公司"), "", "", "", "", ""}});
  RecordEditor w(Book::Customers, workspace);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_EQ(page(w).HFG()->rows(), 5);
  dialogs.type(QStringLiteral("無此字"));
  page(w).Command1()->click();
  ASSERT_EQ(page(w).HFG()->rows(), 2);
  EXPECT_EQ(page(w).HFG()->textMatrix(1, 1), "");
  EXPECT_EQ(page(w).HFG()->textMatrix(1, 2), QStringLiteral("找不到資料"));
  EXPECT_EQ(page(w).HFG()->textMatrix(0, 1), QStringLiteral("客戶名稱"));
  // Choosing that row selects nothing and shows nothing.
  workspace.book(Book::Customers).SelectedName = QStringLiteral("甲公司");
  w.ShowSelected();
  click(page(w).HFG(), 1, 2);
  EXPECT_EQ(workspace.book(Book::Customers).SelectedName, "");
  EXPECT_EQ(page(w).T2()->text(), QStringLiteral("甲公司"));
  // A failing search shows the error and keeps the grid.
  dialogs.type(QStringLiteral("x")).answer(ui::Answer::OK);
  files.db->execute("drop table 客戶");
  page(w).Command1()->click();
  EXPECT_EQ(dialogs.last().kind, ui::ScriptedDialogs::Kind::MessageBox);
  EXPECT_EQ(dialogs.last().title, "Tavo III");
  EXPECT_EQ(page(w).HFG()->textMatrix(1, 2), QStringLiteral("找不到資料"));
}

// An opening held up past half a second at its first database beat shows the busy box while the book goes
// on opening. Held up or not, the box and the busy cursor are gone once the window is
// made, with its list. The box says the book is being read, not printed.
TEST_F(BookSearch, AnOpeningPastHalfASecondShowsTheBusyBoxUntilTheBookIsListed) {
  QString caption;
  auto boxShown = [&caption] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible()) {
        caption = box->labelText();
        return true;
      }
    return false;
  };
  for (const Book book : {Book::Customers, Book::Vendors, Book::Staff}) {
    for (const bool heldUp : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(book) << (heldUp ? " held up" : " quick"));
      int beats = 0;
      bool seen = false;
      // Made before the book, so it hears each beat before the book's busy box does.
      text::HeartbeatListener listener([&] {
        if (beats++ == 0 && heldUp) QThread::msleep(ui::BusyIndicator::kShowAfterMs + 100);
        seen = seen || boxShown();
      });
      const int started = ui::BusyIndicator::startedCount();
      RecordEditor w(book, workspace);
      EXPECT_EQ(ui::BusyIndicator::startedCount(), started + 1);
      if (heldUp) {
        EXPECT_TRUE(seen);
        EXPECT_EQ(caption, QStringLiteral("讀取中，請稍候…"));
      }
      EXPECT_FALSE(ui::BusyIndicator::anyActive());
      EXPECT_FALSE(boxShown());
      EXPECT_EQ(page(w).HFG()->rows(), 3) << "the book opens with its first prefix listed";
    }
  }
}

}  // namespace

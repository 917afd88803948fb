// The customer picked from the quotation header through the customer book, and the program's exit from
// the toolbar while a quotation and the library hold unsaved work.
#include <QDir>
#include <QFileInfo>

#include "customer_page.h"
#include "journey.h"
#include "platform/text/settingsfile.h"
#include "records/recordBooks.h"
#include "records_page.h"

using tavo::test::customerPage;
using tavo::test::page;

namespace tavo::e2e {
namespace {

using namespace quotation;
using C = LibraryContent;

TEST_F(Journey, ACustomerPickedFromTheHeaderThroughTheCustomerBook) {
  shell::frmLogin* l = start();
  ASSERT_NE(l, nullptr);
  seedLibrary();
  shell::session().mainDatabase->execute("insert into 客戶 (客戶編號, 客戶名稱) values ('A001', 'A')");
  shell::frmMenu* menu = login(l, "kexo", "tavo3");
  ASSERT_NE(menu, nullptr);
  frmQ* w = openQuotation(menu);
  ASSERT_NE(w, nullptr);
  const QStringList before = {pageOf(*w).txtCn()->text(), pageOf(*w).cbEcn()->currentText(),
                              pageOf(*w).txtAddr()->text()};

  // The book closed without a pick changes nothing.
  int runs = 0;
  ui::setModalRunner([&](QWidget* book) {
    ++runs;
    book->close();
  });
  QTest::mouseClick(pageOf(*w).cmdC(), Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(QStringList({pageOf(*w).txtCn()->text(), pageOf(*w).cbEcn()->currentText(),
                         pageOf(*w).txtAddr()->text()}),
            before);

  // The book open from the toolbar comes back modal, in pick mode, and returns its customer.
  QTest::mouseClick(toolbarPage(menu).cmdC(), Qt::LeftButton);
  QPointer<QWidget> browsing = shell::openAppWindow(shell::AppWindow::Customers);
  ASSERT_FALSE(browsing.isNull());
  EXPECT_FALSE(
      customerPage(*static_cast<records::RecordEditor*>(browsing.data())).cmd2Q()->isVisibleTo(browsing));
  ui::setModalRunner([&](QWidget* window) {
    ++runs;
    auto* book = qobject_cast<records::RecordEditor*>(window);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->objectName(), "frmCus");
    EXPECT_EQ(QApplication::activeModalWidget(), book) << "no other window takes input meanwhile";
    EXPECT_FALSE(browsing && browsing->isVisible()) << "the book open from the toolbar was closed first";
    ASSERT_TRUE(customerPage(*book).cmd2Q()->isVisible());
    type(page(*book).T2(), QStringLiteral("林美華"));
    type(customerPage(*book).cb2()->lineEdit(), QStringLiteral("台北市"));
    type(customerPage(*book).T8(), QStringLiteral("中山路1號"));
    type(customerPage(*book).T10(), "02");
    type(customerPage(*book).T11(), "2345");
    type(customerPage(*book).T14(), "02");
    type(customerPage(*book).T15(), "5678");
    type(customerPage(*book).T24(), QStringLiteral("林小姐"));
    QTest::mouseClick(customerPage(*book).cmd2Q(), Qt::LeftButton);
    EXPECT_FALSE(book->isVisible());
  });
  QTest::mouseClick(pageOf(*w).cmdC(), Qt::LeftButton);
  ui::setModalRunner(nullptr);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(pageOf(*w).txtCn()->text(), QStringLiteral("林美華"));
  EXPECT_EQ(pageOf(*w).cbEcn()->currentText(), QStringLiteral("林美華")) << "the bare customer name";
  EXPECT_EQ(pageOf(*w).txtAddr()->text(), QStringLiteral("台北市中山路1號"));
  EXPECT_EQ(pageOf(*w).lbConn()->text(), QStringLiteral("林小姐"));
  EXPECT_EQ(pageOf(*w).lbCtel()->text(), "022345");
  EXPECT_EQ(w->document().header().customerFax, "025678");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(browsing.isNull());
  // A case word picked afterwards follows the customer's name.
  pageOf(*w).cbEcn()->setFocus();
  QTest::keyClick(pageOf(*w).cbEcn(), Qt::Key_Down);
  EXPECT_EQ(pageOf(*w).cbEcn()->currentText(), QStringLiteral("林美華新裝修"));
  // The toolbar's customer button opens the book for plain use again.
  QTest::mouseClick(toolbarPage(menu).cmdC(), Qt::LeftButton);
  auto* book = qobject_cast<records::RecordEditor*>(shell::openAppWindow(shell::AppWindow::Customers));
  ASSERT_NE(book, nullptr);
  EXPECT_FALSE(customerPage(*book).cmd2Q()->isVisibleTo(book));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Journey, ExitFromTheToolbarWithUnsavedLinesAsksAndKeepsWhatTheUserKeeps) {
  shell::frmMenu* menu = nullptr;
  frmQ* w = nullptr;
  ASSERT_NO_FATAL_FAILURE(openQuotationWithOneLine(menu, w));
  // The library is open too, with a lookup entry typed and not yet written.
  library::frmEng* lib = openLibrary(menu);
  ASSERT_NE(lib, nullptr);
  const LibraryPage libPage(lib);
  addLookupEntries(*lib, 0, {QStringLiteral("組")});
  QPointer<frmQ> quotation(w);
  QPointer<library::frmEng> library(lib);

  // Cancel at the save question keeps the program running with the quotation as it was.
  dialogs.answer(Answer::Yes).answer(Answer::Cancel);
  QTest::mouseClick(toolbarPage(menu).Command1(), Qt::LeftButton);
  EXPECT_EQ(dialogs.messages(),
            QStringList({QStringLiteral("是否要結束禾嵐工坊?"), QStringLiteral("是否儲存報價單 ?")}));
  EXPECT_EQ(ended, 0);
  ASSERT_FALSE(quotation.isNull());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->model().GTxM(1, ColName), QStringLiteral("平頂天花板"));
  EXPECT_TRUE(lib->isVisible());

  // Yes with the save dialog cancelled: nothing is thrown away, the program keeps running.
  dialogs.clear();
  dialogs.answer(Answer::Yes).answer(Answer::Yes).cancelFile().answer(Answer::OK);
  QTest::mouseClick(toolbarPage(menu).Command1(), Qt::LeftButton);
  EXPECT_EQ(dialogs.messages().value(2), QStringLiteral("取消另存檔案"));
  EXPECT_EQ(ended, 0);
  ASSERT_FALSE(quotation.isNull());
  EXPECT_TRUE(w->isVisible());

  // No at the save question ends the program; the library's typed entry is written on the way out.
  dialogs.clear();
  dialogs.answer(Answer::Yes).answer(Answer::No);
  QTest::mouseClick(toolbarPage(menu).Command1(), Qt::LeftButton);
  EXPECT_EQ(ended, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(quotation.isNull());
  EXPECT_EQ(rows("select u from u order by sort"), C::units + QStringList{QStringLiteral("組")});
  EXPECT_TRUE(QFileInfo::exists(folder() + "/Of.ini")) << "the recent-file list is written at the close";
}

TEST_F(Journey, ExitStopsAtACancelOfTheLibrarysQuestionAndAppliesAtItsYes) {
  shell::frmMenu* menu = nullptr;
  library::frmEng* lib = nullptr;
  ASSERT_NO_FATAL_FAILURE(openSeededLibrary(menu, lib, 0));
  const LibraryPage libPage(lib);
  click(libPage.hfgA(0), 1, 0);
  QTest::mouseClick(libPage.cmdUpA(), Qt::LeftButton);
  ASSERT_TRUE(lib->areasPending());

  dialogs.answer(Answer::Yes).answer(Answer::Cancel);
  QTest::mouseClick(toolbarPage(menu).Command1(), Qt::LeftButton);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("正在編輯中\r\n是否套用?"));
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(lib->isVisible());
  EXPECT_TRUE(lib->areasPending());

  dialogs.answer(Answer::Yes).answer(Answer::Yes);
  QTest::mouseClick(toolbarPage(menu).Command1(), Qt::LeftButton);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(rows("select a from k2a order by sort"), QStringList({C::areas[1], C::areas[0]}));
}

}  // namespace
}  // namespace tavo::e2e

namespace tavo::e2e {
namespace {

using namespace quotation;

TEST_F(Journey, TheToolbarClosedByTheSystemStillAsksTheQuotationAboutItsLines) {
  shell::frmMenu* menu = nullptr;
  frmQ* w = nullptr;
  ASSERT_NO_FATAL_FAILURE(openQuotationWithOneLine(menu, w));

  // No exit question; the quotation's own, whose Cancel keeps everything running.
  dialogs.answer(Answer::Cancel);
  EXPECT_FALSE(menu->close());
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("是否儲存報價單 ?")});
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->model().GTxM(1, ColName), QStringLiteral("平頂天花板"));

  dialogs.answer(Answer::No);
  EXPECT_TRUE(menu->close());
  EXPECT_EQ(ended, 1);
}

TEST_F(Journey, TheLoginClosedByItsCloseBoxEndsTheProgram) {
  shell::frmLogin* l = start();
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->close());
  EXPECT_EQ(ended, 1) << "no window would be left to end it";
  EXPECT_EQ(toolbar(), nullptr);
  EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace
}  // namespace tavo::e2e

// The first start, the library entered through its window and a quotation built from it, saved, closed
// and opened again.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QRadioButton>

#include "journey.h"
#include "platform/text/settingsfile.h"
#include "platform/workbook/workbook.h"
#include "quotation/frmAddw.h"
#include "quotation/frmQ.h"
#include "quotation_dialogs_page.h"
#include "quotefile/quotationfile.h"

namespace tavo::e2e {
namespace {

using namespace quotation;
using C = LibraryContent;

// The first start in an empty folder must create the settings files and the three databases, copy
// the print templates and reach an enabled toolbar through the login; the library then holds
// exactly what enterLibrary put in through its window.
TEST_F(Journey, FirstStartLoginAndTheLibraryEnteredThroughItsWindow) {
  EXPECT_TRUE(QDir(folder()).isEmpty()) << "the journey starts in an empty program folder";
  shell::frmLogin* l = start();
  ASSERT_NE(l, nullptr);
  // Each name is checked on its own, so a failure reports which file the first start did not
  // create.
  for (const char* file : {"Mdbpath.ini", "auto.ini", "Xp.ini", "tavo3.mdb", "sta.mdb", "pt.mdb"})
    EXPECT_TRUE(QFileInfo::exists(folder() + "/" + file)) << file;
  EXPECT_FALSE(QDir(folder() + "/Pother").entryList({"*.xlsx"}, QDir::Files).isEmpty())
      << "the first start copies the print templates the build wrote";
  EXPECT_EQ(l->windowTitle(), QStringLiteral("登入"));
  // The QPointer is taken before login so the test can see the login window deleted, not merely
  // hidden.
  QPointer<shell::frmLogin> loginWindow(l);
  shell::frmMenu* menu = login(l, "kexo", "tavo3");
  ASSERT_NE(menu, nullptr) << "the toolbar appears after the login";
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(loginWindow.isNull()) << "the login window is gone";
  EXPECT_EQ(tavo::shell::session().user.rights, 4095);
  for (QPushButton* b : {toolbarPage(menu).cmdQ(), toolbarPage(menu).cmdC(), toolbarPage(menu).cmdP(),
                         toolbarPage(menu).cmdSt(), toolbarPage(menu).cmdSa(), toolbarPage(menu).cmdPws()})
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
  // Only a splash that is still visible fails this check; a hidden splash among the top-level
  // widgets passes.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<shell::frmSplash*>(w) && w->isVisible()) << "the splash is gone";

  enterLibrary(menu);
  EXPECT_TRUE(dialogs.shown().empty());
  // rows joins each result row's columns with "|", so every expected entry is one row written as
  // text.
  EXPECT_EQ(rows(QStringLiteral("select k_id, k from 別")), QStringList{"1|" + C::category});
  // Queries order by sort wherever order matters, so the expected lists compare position by
  // position.
  EXPECT_EQ(rows("select k, a, sort from k2a order by sort"),
            QStringList({C::category + "|" + C::areas[0] + "|1", C::category + "|" + C::areas[1] + "|2"}));
  EXPECT_EQ(rows(QStringLiteral("select t_id, t from 種")), QStringList{"1|" + C::workType});
  // These costs and ratios are the ones the quotation test below multiplies into prices.
  EXPECT_EQ(rows("select t, w, sort, u, c, s from t2w order by sort"),
            QStringList({C::workType + QStringLiteral("|平頂天花板|2|坪|2800|1.25"),
                         C::workType + QStringLiteral("|造型隔間牆|3|尺|1000|1.3")}));
  EXPECT_EQ(rows("select w, d, c, sort from w2d"), QStringList{C::subItemWork + "|" + C::subItem + "|150|2"});
  EXPECT_EQ(rows("select u from u order by sort"), C::units);
  EXPECT_EQ(rows(QStringLiteral("select 案 from 案 order by sort")), C::caseWords);
  EXPECT_EQ(rows("select sc from sc order by sort"), C::ratios);

  // The library's print, as the program's start wires it: the categories with their areas into a copy
  // of their template. A stand-in spreadsheet program on the PATH; TAVO3_NO_OPEN keeps it from starting.
  QTemporaryDir bin;
  // The soffice script exits at once with status 0. Its folder goes in front of PATH, so the print
  // finds this script before any installed one. PATH is put back right after the click.
  const QString fake = bin.filePath("soffice");
  QFile script(fake);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\nexit 0\n");
  script.close();
  script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", bin.path().toUtf8() + ":" + path);
  library::frmEng* lib = openLibrary(menu);
  ASSERT_NE(lib, nullptr);
  const LibraryPage libPage(lib);
  // The category print button is on the first tab, so that tab is shown before the button's state
  // is checked.
  libPage.Tab1()->setTab(0);
  ASSERT_TRUE(libPage.cmdPrK()->isEnabled());
  QTest::mouseClick(libPage.cmdPrK(), Qt::LeftButton);
  qputenv("PATH", path);
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join(" / ").toStdString();
  // Exactly one workbook in output means the print wrote a single copy of the template, with a
  // name that starts with the category print's prefix.
  const QStringList printed = QDir(folder() + "/output").entryList({"*.xlsx"}, QDir::Files);
  ASSERT_EQ(printed.size(), 1);
  EXPECT_TRUE(printed[0].startsWith(QStringLiteral("工程類別"))) << printed[0].toStdString();
  workbook::Workbook book = workbook::Workbook::open(folder() + "/output/" + printed[0]);
  // Cells are addressed row then column on sheet 1. The category heading is at row 3, column 1,
  // ending in a full-width colon. Its areas run down column 2 from row 3.
  EXPECT_EQ(book.worksheet(1).cell(3, 1).text(), C::category + QStringLiteral("："));
  EXPECT_EQ(book.worksheet(1).cell(3, 2).text(), C::areas[0]);
  EXPECT_EQ(book.worksheet(1).cell(4, 2).text(), C::areas[1]);
  EXPECT_TRUE(lib->close());
  EXPECT_EQ(ended, 0);
}

// The values the page-end panel and the header hold, in one text per control.
QStringList panelValues(const frmQ& w) {
  QStringList out;
  // The order is fixed: first the cbPe combo boxes, then the seven design-fee controls, then the
  // five of the second fee group, then the tax, total and discount values. The save test reads
  // entries by index, so reordering the list breaks it.
  for (QComboBox* note : pageOf(w).cbPe()) out << note->currentText();
  // Check boxes enter through checkValue and radio buttons as 0 or 1, so the whole panel compares
  // as plain text.
  out << QString::number(checkValue(pageOf(w).ckD())) << pageOf(w).tD()->text()
      << QString::number(pageOf(w).Dop1()->isChecked()) << pageOf(w).txtDp()->text()
      << pageOf(w).lbd()->text() << pageOf(w).txtdx()->text() << pageOf(w).txtDt()->text();
  out << QString::number(checkValue(pageOf(w).ckL())) << QString::number(pageOf(w).Lop1()->isChecked())
      << pageOf(w).txtLp()->text() << pageOf(w).txtlx()->text() << pageOf(w).txtLt()->text();
  out << pageOf(w).lbNtax()->text() << QString::number(checkValue(pageOf(w).ckTax()))
      << pageOf(w).cbTax()->currentText() << pageOf(w).lbTax()->text() << pageOf(w).lbHtax()->text()
      << pageOf(w).txtOff()->text() << pageOf(w).lbApr()->text();
  return out;
}
// The header's seven controls, in a fixed order, are compared as a whole after reopening.
QStringList headerValues(const frmQ& w) {
  return {pageOf(w).txtCn()->text(),      pageOf(w).cbEcn()->currentText(), pageOf(w).cbSal()->currentText(),
          pageOf(w).cbK()->currentText(), pageOf(w).txtNo()->text(),        pageOf(w).txtAddr()->text(),
          pageOf(w).txtQD()->text()};
}
// Each store row is cut to the columns ColPath through ColWork inclusive; columns outside that
// range are not compared.
QList<QStringList> storeRows(const frmQ& w) {
  QList<QStringList> out;
  for (const QuoteLine& line : w.model().store().rows()) {
    QStringList cells;
    for (int c = ColPath; c <= ColWork; ++c) cells << line.cell(c);
    out << cells;
  }
  return out;
}

// The quotation is built from the library that enterLibrary filled. It is saved under a typed
// name, closed without a second save and reopened through the recent-file entry. It must come back
// control for control and byte for byte.
TEST_F(Journey, AQuotationFromTheLibrarySavedClosedAndOpenedAgain) {
  shell::frmMenu* menu = startAndLogin("kexo", "tavo3");
  ASSERT_NE(menu, nullptr);
  enterLibrary(menu);
  frmQ* w = openQuotation(menu);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(dialogs.shown().empty()) << "the window opens without a message over a filled library";

  // The pick lists hold what the library now holds.
  EXPECT_EQ(items(pageOf(*w).cbK()), QStringList{C::category});
  EXPECT_EQ(pageOf(*w).cbK()->currentText(), C::category);
  EXPECT_EQ(items(pageOf(*w).LsA()), C::areas);
  EXPECT_EQ(items(pageOf(*w).cbEcn()), C::caseWords);
  EXPECT_EQ(pageOf(*w).cbEcn()->currentText(), C::caseWords[0]) << "the first case word alone";
  EXPECT_EQ(items(pageOf(*w).cbU()), C::units);
  EXPECT_EQ(items(pageOf(*w).cbS()), C::ratios);
  EXPECT_EQ(items(pageOf(*w).cbTax()), QStringList({"125%", "10%"}));
  EXPECT_EQ(pageOf(*w).cbTax()->currentText(), "5%");
  EXPECT_EQ(pageOf(*w).txtCn()->text(), QStringLiteral("新客戶"));
  EXPECT_EQ(pageOf(*w).txtQD()->text(), "115/12/12");
  EXPECT_EQ(pageOf(*w).txtNo()->text(), "1151212_");

  // The tree: both areas, each with the work type.
  treeMenu(*w, pageOf(*w).mAddA());
  // The chooser lists the typed-name entry first, then the library's areas. Choosing both areas
  // adds one node for each.
  EXPECT_EQ(chooserEntries(*w), QStringList({"???..."}) + C::areas);
  choose(*w, C::areas);
  // The work type is added through each area's own node, so the tree ends with two leaves.
  for (const QString& area : C::areas) {
    clickNode(*w, P(area));
    treeMenu(*w, pageOf(*w).mAddT());
    EXPECT_EQ(chooserEntries(*w), QStringList({"???...", C::workType}));
    choose(*w, {C::workType});
  }
  const QString livingRoom = P(C::areas[0] + "/" + C::workType);
  const QString bedroom = P(C::areas[1] + "/" + C::workType);
  // leafPaths lists the leaves in tree order, living room first.
  EXPECT_EQ(w->model().tree().leafPaths(), QStringList({livingRoom, bedroom}));
  EXPECT_TRUE(dialogs.shown().empty());

  // Lines picked from the works: cost and ratio from the library, the price follows.
  clickNode(*w, livingRoom);
  EXPECT_EQ(pageOf(*w).lbPath()->text(), livingRoom);
  EXPECT_EQ(items(pageOf(*w).Ls()),
            QStringList({QStringLiteral("平頂天花板"), QStringLiteral("造型隔間牆")}));
  pickWork(*w, 1, QStringLiteral("平頂天花板"));
  EXPECT_EQ(pageOf(*w).hfgQ()->textMatrix(1, ColUnit), QStringLiteral("坪"));
  // numbers joins quantity, price, amount, cost, cost amount and ratio. The picked work brings
  // cost 2800 and ratio 1.25, so the price is 2800 × 1.25 = 3500, and quantity 1 gives amounts
  // 3500 and 2800.
  EXPECT_EQ(numbers(*w, 1), "1|3500|3500|2800|2800|1.25");
  press(*w, 1, ColQty);
  typeInto(*w, "3");
  // Quantity 3 scales both amounts, 3 × 3500 = 10500 and 3 × 2800 = 8400, while the price and
  // ratio stay the same.
  EXPECT_EQ(numbers(*w, 1), "3|3500|10500|2800|8400|1.25");
  pickWork(*w, 2, QStringLiteral("造型隔間牆"));
  press(*w, 2, ColQty);
  typeInto(*w, "12.5");
  // Cost 1000 × ratio 1.3 gives price 1300. Then 12.5 × 1300 = 16250 and 12.5 × 1000 = 12500, so a
  // decimal quantity is kept exactly.
  EXPECT_EQ(numbers(*w, 2), "12.5|1300|16250|1000|12500|1.3");
  // The leaf totals add both lines: 10500 + 16250 = 26750 and 8400 + 12500 = 20900, a profit of
  // 5850. The ratio 26750 / 20900 ≈ 1.2799 is shown as 1.28.
  EXPECT_EQ(totals(*w), QStringList({"26750", "20900", "5850", "1.28"}));
  // The 規格 list offers the sub-items of the line's work.
  press(*w, 1, ColSpec);
  // Pressing the spec cell raises cbD over the grid. Choosing an entry writes it back into that
  // cell.
  ASSERT_TRUE(pageOf(*w).cbD()->isVisible());
  EXPECT_EQ(items(pageOf(*w).cbD()), QStringList{C::subItem});
  pageOf(*w).cbD()->setCurrentIndex(0);
  EXPECT_EQ(pageOf(*w).hfgQ()->textMatrix(1, ColSpec), C::subItem);

  clickNode(*w, bedroom);
  pickWork(*w, 1, QStringLiteral("平頂天花板"));
  press(*w, 1, ColQty);
  typeInto(*w, "2");
  // The bedroom leaf holds one line: 2 × 3500 = 7000 against 2 × 2800 = 5600, so its ratio is
  // 1.25.
  EXPECT_EQ(totals(*w), QStringList({"7000", "5600", "1400", "1.25"}));

  // The autosave comes while a line is being edited: the user stays where he is.
  ASSERT_NE(FakeTicks::last, nullptr);
  ASSERT_TRUE(FakeTicks::last->active) << "the delivered auto.ini turns the autosave on";
  // Firing one minute past the session's autosave interval makes the save due. The checks after it
  // show that the selected node, the open editor txt and its typed quantity stay as they were.
  FakeTicks::last->fire(tavo::shell::session().autoSave.minutes() + 1);
  EXPECT_TRUE(QFileInfo::exists(quotefile::autosavePath()));
  EXPECT_EQ(pageOf(*w).lbPath()->text(), bedroom);
  EXPECT_TRUE(pageOf(*w).txt()->isVisible());
  EXPECT_EQ(pageOf(*w).hfgQ()->textMatrix(1, ColQty), "2");

  // The root totals every leaf: 26750 + 7000 = 33750 and 20900 + 5600 = 26500, a profit of 7250.
  // The ratio 33750 / 26500 ≈ 1.2736 is shown as 1.27.
  clickNode(*w, P());
  EXPECT_EQ(totals(*w), QStringList({"33750", "26500", "7250", "1.27"}));

  // The header.
  pageOf(*w).txtCn()->clear();
  type(pageOf(*w).txtCn(), QStringLiteral("王小明"));
  pageOf(*w).cbEcn()->setFocus();
  // Down in cbEcn picks the case word built from the customer name just typed; the expected text
  // begins with that name.
  QTest::keyClick(pageOf(*w).cbEcn(), Qt::Key_Down);
  EXPECT_EQ(pageOf(*w).cbEcn()->currentText(), QStringLiteral("王小明新裝修"));
  type(pageOf(*w).txtAddr(), QStringLiteral("台北市中山路1號"));

  // The page-end panel: design fee by total, tax and a discount.
  clickNode(*w, livingRoom);
  QTest::mouseClick(pageOf(*w).cmdPe(), Qt::LeftButton);
  ASSERT_TRUE(pageOf(*w).frmPe()->isVisible());
  EXPECT_EQ(pageOf(*w).cmdPe()->text(), QStringLiteral("頁尾備註 <<"));
  EXPECT_EQ(pageOf(*w).lbPath()->text(), P()) << "opening the panel shows the root";
  EXPECT_EQ(pageOf(*w).txtDp()->text(), "33750");
  EXPECT_EQ(pageOf(*w).lbNtax()->text(), "33750");
  // With ckD checked, the fee is rate times base: 0.1 × 33750 = 3375. The untaxed sum is 33750 +
  // 3375 = 37125. Tax at 5% is 1856.25, shown as 1856, and 37125 + 1856 = 38981 with tax.
  QTest::mouseClick(pageOf(*w).ckD(), Qt::LeftButton);
  EXPECT_EQ(checkValue(pageOf(*w).ckD()), 1);
  QTest::keyClicks(pageOf(*w).txtdx(), "0.1");
  EXPECT_EQ(pageOf(*w).txtDt()->text(), "3375");
  EXPECT_EQ(pageOf(*w).lbNtax()->text(), "37125");
  EXPECT_EQ(pageOf(*w).lbTax()->text(), "1856");
  EXPECT_EQ(pageOf(*w).lbHtax()->text(), "38981");
  // The fee caption and the discount drop the separators of their file lines, so they come back as shown.
  const int beeps = ui::beepCount();
  pageOf(*w).tD()->setFocus();
  pageOf(*w).tD()->selectAll();
  type(pageOf(*w).tD(), QStringLiteral("設計費,含圖"));
  EXPECT_EQ(pageOf(*w).tD()->text(), QStringLiteral("設計費含圖"));
  pageOf(*w).txtOff()->setFocus();
  type(pageOf(*w).txtOff(), "-9:81");
  EXPECT_EQ(pageOf(*w).txtOff()->text(), "-981");
  EXPECT_EQ(ui::beepCount(), beeps + 2);
  // The discount lowers the taxed sum: 38981 − 981 = 38000.
  EXPECT_EQ(pageOf(*w).lbApr()->text(), "38000");
  type(pageOf(*w).cbPe()[0]->lineEdit(), QStringLiteral("本報價有效期限30天"));
  EXPECT_TRUE(dialogs.shown().empty());

  // Save as, then close without saving again.
  const QString path = QDir(folder()).filePath(QStringLiteral("王小明.tvo"));
  // The dialog helper answers the next file request with this name. It is queued before the
  // trigger because the save asks during the trigger.
  dialogs.choose(QDir(folder()).filePath(QStringLiteral("王小明")));
  pageOf(*w).mSaveAs()->trigger();
  ASSERT_TRUE(QFileInfo::exists(path)) << "a name without extension is saved as .tvo";
  EXPECT_EQ(w->CurrentFilePath(), path);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("報價系統 - ") + path);
  EXPECT_EQ(dialogs.last().request.filterIndex, 2);
  // The values are captured after the save and before the close, so the reopened window is
  // compared with the saved state.
  const QStringList header = headerValues(*w);
  const QStringList panel = panelValues(*w);
  const QList<QStringList> store = storeRows(*w);
  const QStringList leaves = w->model().tree().leafPaths();
  // Indices 17 and 23 land on lbNtax and lbApr when cbPe yields five combo boxes: 5 + 7 + 5 puts
  // lbNtax at 17, and lbApr is six entries later.
  EXPECT_EQ(panel.value(17), "37125");
  EXPECT_EQ(panel.value(23), "38000");

  QPointer<frmQ> first(w);
  // No is queued for the close question, so the window closes without writing the file again.
  dialogs.answer(Answer::No);
  pageOf(*w).mClose()->trigger();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("是否儲存報價單 ?"));
  // The closed window is removed by a deferred delete. Flushing those posted events lets the
  // QPointer show it gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  // Of.ini holds one path per line; here it holds only the file just saved.
  EXPECT_EQ(text::readSettingsLines(folder() + "/Of.ini"), QStringList{path});

  // Reopened from the toolbar: a new quotation; the file comes back through the recent-file entry.
  w = openQuotation(menu);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->model().tree().isRootAlone());
  EXPECT_EQ(pageOf(*w).txtCn()->text(), QStringLiteral("新客戶"));
  ASSERT_TRUE(pageOf(*w).mRF()[0]->isVisible());
  EXPECT_EQ(pageOf(*w).mRF()[0]->text(), path);
  // Earlier prompts stay in the shown list, so the test compares the count before and after rather
  // than checking for emptiness.
  const size_t shownBefore = dialogs.shown().size();
  pageOf(*w).mRF()[0]->trigger();
  EXPECT_EQ(dialogs.shown().size(), shownBefore) << dialogs.messages().join(" / ").toStdString();
  EXPECT_EQ(w->CurrentFilePath(), path);
  EXPECT_EQ(headerValues(*w), header);
  EXPECT_EQ(panelValues(*w), panel);
  EXPECT_EQ(storeRows(*w), store);
  EXPECT_EQ(w->model().tree().leafPaths(), leaves);
  EXPECT_EQ(totals(*w), QStringList({"33750", "26500", "7250", "1.27"}));
  EXPECT_EQ(pageOf(*w).tv()->count(), 5);

  // The file bytes equal a second save.
  const QString second = QDir(folder()).filePath("second.tvo");
  dialogs.choose(second);
  pageOf(*w).mSaveAs()->trigger();
  ASSERT_TRUE(QFileInfo::exists(second));
  QFile a(path), b(second);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
  EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace tavo::e2e

namespace tavo::e2e {
namespace {

using namespace quotation;

// The library holds an unapplied reorder while the quotation adds a work name to the same type.
// The apply must write the reorder and keep the work the grid never loaded.
TEST_F(Journey, NamesAddedFromTheQuotationSurviveAnApplyInTheLibraryOpenBesideIt) {
  // The library shows the work type's works, one of them moved and not yet applied.
  shell::frmMenu* menu = nullptr;
  library::frmEng* lib = nullptr;
  // The helper's own failed assertions return only from the helper, so ASSERT_NO_FATAL_FAILURE
  // stops the test here.
  ASSERT_NO_FATAL_FAILURE(openSeededLibrary(menu, lib, 1));
  const LibraryPage libPage(lib);
  // Selecting row 2 and moving it up changes the grid without writing it, and worksPending reports
  // this.
  click(libPage.hfgW(), 2, 0);
  QTest::mouseClick(libPage.cmdUpW(), Qt::LeftButton);
  ASSERT_TRUE(lib->worksPending());

  // Meanwhile the quotation adds a line's name to that work type.
  frmQ* w = openQuotation(menu);
  ASSERT_NE(w, nullptr);
  buildLivingRoomLeaf(*w);
  press(*w, 1, ColName);
  typeInto(*w, QStringLiteral("新做書櫃"));
  // The right click on cell 0,0 readies the grid menu. Hiding mQ closes the popup so mAdd2W can be
  // triggered directly.
  press(*w, 0, 0, Qt::RightButton);
  pageOf(*w).mQ()->hide();
  pageOf(*w).mAdd2W()->trigger();
  ASSERT_NE(frmAddw::instance(), nullptr);
  // One name is reported added, and t2w already holds it at sort 4, behind the stored works.
  EXPECT_EQ(tavo::test::addedNamesPage(frmAddw::instance()).lb2()->text(), QStringLiteral("總共加入1筆"));
  EXPECT_EQ(rows("select w, sort from t2w order by sort"),
            QStringList({QStringLiteral("平頂天花板|2"), QStringLiteral("造型隔間牆|3"),
                         QStringLiteral("新做書櫃|4")}));

  // The library's apply writes its order and keeps the work it had not seen.
  QTest::mouseClick(libPage.cmWp(), Qt::LeftButton);
  EXPECT_EQ(rows("select w, sort from t2w order by sort"),
            QStringList({QStringLiteral("造型隔間牆|2"), QStringLiteral("平頂天花板|3"),
                         QStringLiteral("新做書櫃|4")}));
  EXPECT_EQ(libPage.hfgW()->textMatrix(3, 0), QStringLiteral("新做書櫃"));
  // A work deleted in the library stays deleted.
  dialogs.answer(Answer::Yes);
  popup(libPage.hfgW(), 3, 0, QStringLiteral("刪除"));
  QTest::mouseClick(libPage.cmWp(), Qt::LeftButton);
  EXPECT_EQ(rows("select w from t2w order by sort"),
            QStringList({QStringLiteral("造型隔間牆"), QStringLiteral("平頂天花板")}));
  // The quotation's work list follows the library the next time it is filled.
  clickNode(*w, P());
  clickNode(*w, livingRoom());
  EXPECT_EQ(items(pageOf(*w).Ls()),
            QStringList({QStringLiteral("造型隔間牆"), QStringLiteral("平頂天花板")}));
}

}  // namespace
}  // namespace tavo::e2e

namespace tavo::e2e {
namespace {

using namespace quotation;

// Names that differ from a work of the type only in Latin case or width are that work for the library: the
// quotation's 品名加入施工資料庫 adds neither, and the library applies the type as before. A library that
// already holds such a pair (stored before) refuses its apply naming both rows, loses nothing, and applies
// once one is renamed.
TEST_F(Journey, ANameDifferingOnlyInCaseOrWidthIsKnownAndTheTypeStillApplies) {
  // The works are written straight into the database after the first start and before the login,
  // so they are already stored when the library is read.
  shell::frmLogin* l = start();
  ASSERT_NE(l, nullptr);
  seedLibrary();
  {
    auto db = shell::openMainDatabaseIn(folder());
    std::vector<library::WorkRow> works = library::readWorks(*db, LibraryContent::workType);
    // writeWorks rewrites the type's whole list, so the two appended works get sorts 4 and 5 after
    // the seeded ones.
    works.push_back({"6mm", QStringLiteral("片"), "100", "1.2"});
    works.push_back({QStringLiteral("矽酸鈣板6mm"), QStringLiteral("片"), "300", "1.2"});
    library::writeWorks(*db, LibraryContent::workType, works);
  }
  shell::frmMenu* menu = login(l, "kexo", "tavo3");
  ASSERT_NE(menu, nullptr);
  const QStringList stored = {QStringLiteral("平頂天花板|2"), QStringLiteral("造型隔間牆|3"), "6mm|4",
                              QStringLiteral("矽酸鈣板6mm|5")};
  ASSERT_EQ(rows("select w, sort from t2w order by sort"), stored);

  frmQ* w = openQuotation(menu);
  ASSERT_NE(w, nullptr);
  buildLivingRoomLeaf(*w);
  // The first name differs from a stored work only in case and the second only by a full-width
  // digit. The third is new. Rows 1 to 3 take them in turn.
  const QStringList typed = {"6MM", QStringLiteral("矽酸鈣板６mm"), QStringLiteral("新做書櫃")};
  for (int r = 0; r < typed.size(); ++r) {
    press(*w, r + 1, ColName);
    typeInto(*w, typed[r]);
  }
  press(*w, 0, 0, Qt::RightButton);
  pageOf(*w).mQ()->hide();
  pageOf(*w).mAdd2W()->trigger();
  ASSERT_NE(frmAddw::instance(), nullptr);
  const auto added = tavo::test::addedNamesPage(frmAddw::instance());
  // Only the new name is added, at sort 6. lstW lists the two names that were taken as existing
  // works.
  EXPECT_EQ(added.lb2()->text(), QStringLiteral("總共加入1筆"));
  EXPECT_EQ(items(added.lstW()), typed.mid(0, 2));
  EXPECT_EQ(rows("select w, sort from t2w order by sort"),
            stored + QStringList{QStringLiteral("新做書櫃|6")});

  // The library applies the type, its order changed.
  library::frmEng* lib = openLibrary(menu);
  ASSERT_NE(lib, nullptr);
  const LibraryPage libPage(lib);
  // Tab 1 shows the works grid. Moving row 2 up and applying must pass, because the two Latin
  // works differ in more than case or width.
  libPage.Tab1()->setTab(1);
  click(libPage.hfgW(), 2, 0);
  QTest::mouseClick(libPage.cmdUpW(), Qt::LeftButton);
  QTest::mouseClick(libPage.cmWp(), Qt::LeftButton);
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join('\n').toStdString();
  EXPECT_FALSE(lib->worksPending());
  EXPECT_EQ(rows("select w from t2w order by sort"),
            QStringList({QStringLiteral("造型隔間牆"), QStringLiteral("平頂天花板"), "6mm",
                         QStringLiteral("矽酸鈣板6mm"), QStringLiteral("新做書櫃")}));

  // An older library holding "6MM" beside "6mm": the apply names both rows, and nothing changes.
  shell::openMainDatabaseIn(folder())->execute(
      "insert into t2w (t, w, sort, u, c, s) values (?, ?, 7, '', 0, 0)", {LibraryContent::workType, "6MM"});
  libPage.Command4()->click();
  ASSERT_EQ(libPage.hfgW()->textMatrix(6, 0), "6MM");
  const QStringList before = rows("select w, sort, u, c, s from t2w order by sort");
  // Moving row 6 up makes it item 5, so the refusal names items 3 and 5. OK is queued to dismiss
  // that message.
  click(libPage.hfgW(), 6, 0);
  QTest::mouseClick(libPage.cmdUpW(), Qt::LeftButton);
  dialogs.answer(Answer::OK);
  QTest::mouseClick(libPage.cmWp(), Qt::LeftButton);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(
      dialogs.last().prompt,
      QStringLiteral("3022\r\n施工項目第 3 項「6mm」與第 5 項「6MM」重複（英文大小寫、全形半形視為相同），"
                     "請將其中一個改名後再套用"));
  // The refused apply writes nothing: every compared column of t2w equals the snapshot.
  EXPECT_EQ(rows("select w, sort, u, c, s from t2w order by sort"), before);
  EXPECT_TRUE(lib->worksPending()) << "the grid keeps what was shown, to be corrected";

  // Renamed, the type applies with every other work kept.
  popup(libPage.hfgW(), 5, 0, QStringLiteral("修改"));
  click(libPage.hfgW(), 5, 0);
  ASSERT_TRUE(libPage.txtW()->isVisible());
  libPage.txtW()->setText(QStringLiteral("6MM 板"));
  QTest::mouseClick(libPage.cmWp(), Qt::LeftButton);
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(
      rows("select w from t2w order by sort"),
      QStringList({QStringLiteral("造型隔間牆"), QStringLiteral("平頂天花板"), "6mm",
                   QStringLiteral("矽酸鈣板6mm"), QStringLiteral("6MM 板"), QStringLiteral("新做書櫃")}));
}

// The library as delivered holds no categories or works. Over it, the quotation opens silently,
// takes typed names, saves, starts over and reopens.
TEST_F(Journey, ANewcomerQuotesOverTheEmptyDeliveredLibrary) {
  shell::frmMenu* menu = startAndLogin("kexo", "tavo3");
  ASSERT_NE(menu, nullptr);
  frmQ* w = openQuotation(menu);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(dialogs.shown().empty()) << "empty pick lists are no problem to report";
  EXPECT_EQ(pageOf(*w).cbK()->count(), 0);
  EXPECT_EQ(pageOf(*w).cbEcn()->currentText(), QString());
  EXPECT_EQ(pageOf(*w).cbTax()->currentText(), "5%");

  // Names typed through "???..." where the library has none.
  treeMenu(*w, pageOf(*w).mAddA());
  EXPECT_EQ(chooserEntries(*w), QStringList{"???..."});
  // dialogs.type queues the name that the typed-name entry asks for, so it must come before
  // choose.
  dialogs.type(QStringLiteral("客廳"));
  choose(*w, {"???..."});
  treeMenu(*w, pageOf(*w).mAddT());
  dialogs.type(QStringLiteral("木作"));
  choose(*w, {"???..."});
  const QString leaf = P(QStringLiteral("客廳/木作"));
  EXPECT_EQ(pageOf(*w).lbPath()->text(), leaf);
  press(*w, 1, ColName);
  typeInto(*w, QStringLiteral("拆除"));
  press(*w, 1, ColQty);
  typeInto(*w, "2");
  press(*w, 1, ColPrice);
  typeInto(*w, "100");
  // With no library cost, the line has an empty cost, a cost amount of 0 and ratio 1, and 2 × 100
  // = 200.
  EXPECT_EQ(numbers(*w, 1), "2|100|200||0|1");
  EXPECT_EQ(totals(*w), QStringList({"200", "0", "200", "1"}));

  // The tax rate typed as a fraction, the design fee by ping.
  QTest::mouseClick(pageOf(*w).cmdPe(), Qt::LeftButton);
  pageOf(*w).cbTax()->lineEdit()->setFocus();
  pageOf(*w).cbTax()->lineEdit()->selectAll();
  // A rate typed as 0.1 and confirmed with Return shows as 10%. Tax is 200 × 10% = 20, giving 220
  // with tax, and with no fee or discount the final sum is also 220.
  QTest::keyClicks(pageOf(*w).cbTax()->lineEdit(), "0.1");
  QTest::keyClick(pageOf(*w).cbTax()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(pageOf(*w).cbTax()->currentText(), "10%");
  EXPECT_EQ(QStringList({pageOf(*w).lbNtax()->text(), pageOf(*w).lbTax()->text(), pageOf(*w).lbHtax()->text(),
                         pageOf(*w).lbApr()->text()}),
            QStringList({"200", "20", "220", "220"}));
  // Dop2 switches the design-fee basis, and the unit label lbd changes with it.
  QTest::mouseClick(pageOf(*w).Dop2(), Qt::LeftButton);
  EXPECT_EQ(pageOf(*w).lbd()->text(), QStringLiteral("坪"));

  // 儲存檔案 without a file yet starts in the save folder with no name.
  const QString path = QDir(folder()).filePath("a.tvo");
  dialogs.choose(path);
  // With no current file, mSaveF asks for a name, starting in the program folder with an empty
  // file name.
  pageOf(*w).mSaveF()->trigger();
  EXPECT_EQ(dialogs.last().request.folder, folder());
  EXPECT_EQ(dialogs.last().request.fileName, QString());
  EXPECT_EQ(w->CurrentFilePath(), path);

  // 建立新檔 asks, saves under another name, then starts over.
  const QString copy = QDir(folder()).filePath("b.tvo");
  dialogs.answer(Answer::Yes).choose(copy);
  pageOf(*w).mNew()->trigger();
  // The save question is second from last because the file request for the copy follows it.
  // Afterwards the window is back at its defaults with no file.
  EXPECT_EQ(dialogs.shown().at(dialogs.shown().size() - 2).prompt, QStringLiteral("是否存檔?"));
  EXPECT_TRUE(w->model().tree().isRootAlone());
  EXPECT_EQ(pageOf(*w).cbTax()->currentText(), "5%");
  EXPECT_EQ(pageOf(*w).lbNtax()->text(), QString());
  EXPECT_TRUE(w->CurrentFilePath().isEmpty());

  dialogs.choose(path);
  // Opening a.tvo restores the tree, the 10% rate, the fee basis and the totals entered before.
  pageOf(*w).mOpen()->trigger();
  EXPECT_EQ(w->model().tree().leafPaths(), QStringList{leaf});
  EXPECT_EQ(pageOf(*w).cbTax()->currentText(), "10%");
  EXPECT_TRUE(pageOf(*w).Dop2()->isChecked());
  EXPECT_EQ(pageOf(*w).lbd()->text(), QStringLiteral("坪"));
  EXPECT_EQ(pageOf(*w).lbApr()->text(), "220");
  clickNode(*w, leaf);
  EXPECT_EQ(numbers(*w, 1), "2|100|200||0|1");
  // Both files were saved from the same state, so their bytes must match.
  QFile a(path), b(copy);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
}

}  // namespace
}  // namespace tavo::e2e

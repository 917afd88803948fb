// Rights as a staff member meets them: what the quotation window and the library let him see and do,
// and rights changed in the settings window that the next login reads.
#include <QCheckBox>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>

#include "customer_page.h"
#include "excelprint/printentries.h"
#include "journey.h"
#include "platform/text/numerals.h"
#include "platform/workbook/workbook.h"
#include "quotation/frmCal.h"
#include "records/recordBooks.h"
#include "records_page.h"
#include "shell/frmSet.h"
#include "shell_page.h"
#include "statistics_page.h"
#include "test_support.h"
#include "window_helpers.h"

using tavo::test::customerPage;
using tavo::test::page;
using tavo::test::settingsPage;
using tavo::test::statisticsPage;

namespace tavo::e2e {
namespace {

using namespace quotation;
using C = LibraryContent;

constexpr int kPrices = 1, kCosts = 2, kQuotation = 4, kLibraryQuery = 1024;
constexpr int kCustomersEdit = 8, kCustomersQuery = 16;

// Prices, quotation and library query, without costs: the cost columns and totals hide, prices
// stay, and the library opens read-only with nothing changed.
TEST_F(Journey, AStaffMemberWithPricesOnlySeesNoCostAndTheLibraryReadOnly) {
  shell::frmLogin* l = start();
  ASSERT_NE(l, nullptr);
  seedLibrary();
  addStaff("amy", QStringLiteral("王小美"), "secret", kPrices | kQuotation | kLibraryQuery);
  shell::frmMenu* menu = login(l, "amy", "secret");
  ASSERT_NE(menu, nullptr);
  // The session holds exactly the stored sum, 1029, with no bit added at login.
  EXPECT_EQ(tavo::shell::session().user.rights, kPrices | kQuotation | kLibraryQuery);
  EXPECT_TRUE(toolbarPage(menu).cmdQ()->isEnabled());
  EXPECT_TRUE(toolbarPage(menu).cmdSa()->isEnabled());
  // Customers, print, statistics and settings need rights amy lacks, so each of these toolbar
  // buttons is disabled.
  for (QPushButton* b : {toolbarPage(menu).cmdC(), toolbarPage(menu).cmdP(), toolbarPage(menu).cmdSt(),
                         toolbarPage(menu).cmdPws()})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

  frmQ* w = openQuotation(menu);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->PricesHidden());
  EXPECT_TRUE(w->CostsHidden());
  EXPECT_EQ(pageOf(*w).cbSal()->currentText(), QStringLiteral("王小美"));
  buildLivingRoomLeaf(*w);
  // Picking the work from the library fills row 1 with its cost 2800 and ratio 1.25, so the price
  // is 2800 × 1.25 = 3500.
  pickWork(*w, 1, QStringLiteral("平頂天花板"));
  // The store holds the library's cost and ratio; the grid hides their columns and the totals.
  EXPECT_EQ(w->model().GTxM(1, ColCost), "2800");
  EXPECT_EQ(pageOf(*w).hfgQ()->textMatrix(1, ColPrice), "3500");
  for (int col : {ColCost, ColCostAmount, ColRatio}) EXPECT_EQ(pageOf(*w).hfgQ()->colWidth(col), 0) << col;
  for (int col : {ColPrice, ColAmount}) EXPECT_GT(pageOf(*w).hfgQ()->colWidth(col), 0) << col;
  // With costs hidden, only the price total shows; every other total reads "-".
  EXPECT_EQ(totals(*w), QStringList({"3500", "-", "-", "-"}));

  // The Enter walk passes no hidden column, and no editor shows a hidden value.
  const QStringList hidden = {"2800", "1.25"};
  // Row 1 is walked from the name column with Enter; the walk records each column the editor lands
  // on.
  press(*w, 1, ColName);
  QList<int> walk{pageOf(*w).hfgQ()->col()};
  // At most eight presses: the loop stops early once Enter leaves the column where it was, which
  // is the end of the walk.
  for (int i = 0; i < 8; ++i) {
    QLineEdit* box = editorBox(*w);
    // An editor must be open on every stop of the walk, and it may never hold 2800 or 1.25.
    ASSERT_TRUE(box->isVisible()) << pageOf(*w).hfgQ()->col();
    EXPECT_FALSE(hidden.contains(box->text()))
        << "column " << pageOf(*w).hfgQ()->col() << " shows " << box->text().toStdString();
    EXPECT_FALSE(pageOf(*w).cbS()->isVisible());
    QTest::keyClick(box, Qt::Key_Return);
    if (pageOf(*w).hfgQ()->col() == walk.back()) break;
    walk << pageOf(*w).hfgQ()->col();
  }
  // Cost, cost amount, ratio and amount are never visited: the walk jumps from price straight to
  // the note.
  EXPECT_EQ(walk, QList<int>({ColName, ColSpec, ColUnit, ColQty, ColPrice, ColNote}));
  // A press where the hidden columns are opens none of their editors.
  w->HideCellEditors();
  // Each press on a hidden column must land elsewhere, and any text box it opens may not show a
  // hidden value.
  for (int col : {ColCost, ColCostAmount, ColRatio}) {
    press(*w, 1, col);
    EXPECT_NE(pageOf(*w).hfgQ()->col(), ColCost) << "pressed at column " << col;
    EXPECT_NE(pageOf(*w).hfgQ()->col(), ColRatio) << "pressed at column " << col;
    EXPECT_FALSE(pageOf(*w).cbS()->isVisible());
    if (pageOf(*w).txt()->isVisible()) {
      EXPECT_FALSE(hidden.contains(pageOf(*w).txt()->text()));
    }
  }
  // The totals-row adjustments and the names into the library are refused.
  dialogs.answer(Answer::OK);
  // The double click asks for a ratio change; the queued OK answers the refusal message, and the
  // stored ratio stays 1.25.
  QTest::mouseDClick(pageOf(*w).lbSc(), Qt::LeftButton);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("您沒有檢視單價及成本的權限,無法修改比例"));
  EXPECT_EQ(w->model().GTxM(1, ColRatio), "1.25");
  // A right click on the first cell opens the grid menu; it is hidden again so the check below
  // reads the menu item's state alone.
  press(*w, 0, 0, Qt::RightButton);
  pageOf(*w).mQ()->hide();
  EXPECT_FALSE(pageOf(*w).mAdd2W()->isEnabled());

  // The library for the query right alone: it shows and changes nothing.
  library::frmEng* lib = openLibrary(menu);
  ASSERT_NE(lib, nullptr);
  const LibraryPage libPage(lib);
  // With the query right alone the library is read-only, its editing buttons disabled and its
  // print buttons hidden.
  EXPECT_TRUE(lib->readOnly());
  EXPECT_FALSE(libPage.cmEdK()->isEnabled());
  EXPECT_FALSE(libPage.Command2()->isEnabled());
  for (QPushButton* b : {libPage.cmdPrK(), libPage.cmdPrt(), libPage.cmdPrd(), libPage.cmdPo()})
    EXPECT_TRUE(b->isHidden());
  // A click in the units grid opens no edit box, and the grid's rows match the seeded units.
  click(libPage.hfgS(0), 0, 0);
  EXPECT_FALSE(libPage.txtS()->isVisible());
  EXPECT_EQ(libPage.hfgS(0)->rows(), C::units.size());
  libPage.Tab1()->setTab(0);
  EXPECT_EQ(libPage.cbK()->currentText(), C::category);
  // Right clicks on the grids must open no menu, which libraryMenusShown confirms after the
  // clicks.
  click(libPage.hfgA(0), 0, 0, Qt::RightButton);
  libPage.Tab1()->setTab(1);
  EXPECT_EQ(libPage.hfgW()->textMatrix(1, 0), QStringLiteral("平頂天花板"));
  click(libPage.hfgW(), 1, 0, Qt::RightButton);
  click(libPage.hfgW(), 1, 2);
  EXPECT_FALSE(libPage.txtW()->isVisible());
  EXPECT_EQ(libraryMenusShown(), 0);
  EXPECT_TRUE(lib->close());
  // After closing, the units and the work-type list hold their seeded rows and order, so nothing
  // was written.
  EXPECT_EQ(rows("select u from u order by sort"), C::units);
  EXPECT_EQ(rows("select w, sort from t2w order by sort"),
            QStringList({QStringLiteral("平頂天花板|2"), QStringLiteral("造型隔間牆|3")}));
  // Every queued dialog answer was used, so no prompt went unanswered or unseen.
  EXPECT_EQ(dialogs.pending(), 0);
}

// Costs without prices: the page-end panel still computes its figures but shows only its notes.
TEST_F(Journey, WithoutThePriceRightThePageEndShowsItsNotesAndNoPriceFigure) {
  shell::frmMenu* menu = nullptr;
  frmQ* w = nullptr;
  openQuotationWithOneLine(menu, w, "bob", QStringLiteral("林大同"), kCosts | kQuotation);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(w->PricesHidden());
  // Here the cost total 2800 is the one figure shown; the price totals read "-".
  EXPECT_EQ(totals(*w), QStringList({"-", "2800", "-", "-"}));

  QTest::mouseClick(pageOf(*w).cmdPe(), Qt::LeftButton);
  ASSERT_TRUE(pageOf(*w).frmPe()->isVisible());
  // The label is hidden yet still holds 3500, so the panel's arithmetic goes on behind the screen.
  EXPECT_EQ(pageOf(*w).lbNtax()->text(), "3500") << "the panel still works out its figures";
  // Every figure of the panel comes from the prices: none is on screen, the notes are.
  for (QComboBox* note : pageOf(*w).cbPe()) EXPECT_TRUE(note->isVisible());
  for (QWidget* figure : std::initializer_list<QWidget*>{
           pageOf(*w).lbNtax(), pageOf(*w).lbTax(), pageOf(*w).lbHtax(), pageOf(*w).lbApr(),
           pageOf(*w).txtDp(), pageOf(*w).txtDt(), pageOf(*w).txtLp(), pageOf(*w).txtLt(),
           pageOf(*w).txtOff(), pageOf(*w).cbTax()})
    EXPECT_FALSE(figure->isVisible()) << figure->objectName().toStdString();
  // Any visible label or line edit is scanned: "35" catches 3500 and 3,500, and "367" catches a
  // taxed total such as 3675.
  for (QWidget* shown : pageOf(*w).frmPe()->findChildren<QWidget*>()) {
    if (!shown->isVisible()) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(shown)) text = label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(shown)) text = edit->text();
    EXPECT_FALSE(text.contains("35") || text.contains("367")) << shown->objectName().toStdString();
  }
  type(pageOf(*w).cbPe()[0]->lineEdit(), QStringLiteral("含五金"));
  EXPECT_EQ(pageOf(*w).cbPe()[0]->currentText(), QStringLiteral("含五金"));

  // Saved, replaced by a new quotation and opened again: still nothing of the prices on screen.
  const QString path = QDir(folder()).filePath("bob.tvo");
  // Dialog answers are queued before the action that shows them: the path for Save As, a No for
  // New's question, then the path again for Open.
  dialogs.choose(path);
  pageOf(*w).mSaveAs()->trigger();
  dialogs.answer(Answer::No);
  pageOf(*w).mNew()->trigger();
  dialogs.choose(path);
  pageOf(*w).mOpen()->trigger();
  // The reopened file keeps the typed note and the computed 3500, still hidden.
  EXPECT_EQ(pageOf(*w).cbPe()[0]->currentText(), QStringLiteral("含五金"));
  EXPECT_EQ(pageOf(*w).lbNtax()->text(), "3500");
  EXPECT_FALSE(pageOf(*w).lbNtax()->isVisible());
  EXPECT_FALSE(pageOf(*w).lbApr()->isVisible());
  // Both the root node and the living-room node hide the price, amount and ratio columns and show
  // the same totals.
  for (const QString& node : {P(), livingRoom()}) {
    clickNode(*w, node);
    for (int col : {ColPrice, ColAmount, ColRatio}) EXPECT_EQ(pageOf(*w).hfgQ()->colWidth(col), 0) << col;
    EXPECT_EQ(totals(*w), QStringList({"-", "2800", "-", "-"}));
  }
}

// What the price right hides stays out of the spreadsheet prints: the estimate and the cost analysis of
// the area cover, the area and work-type pages, the single sheet and the area list without work types, in
// every cell and in the PDF a real spreadsheet program makes of them.
TEST_F(Journey, WithoutThePriceRightTheSpreadsheetPrintsShowNoAmount) {
  // This test needs the real spreadsheet program to make PDFs, so it is skipped without it.
  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "soffice is not installed";
  shell::frmMenu* menu = nullptr;
  frmQ* w = nullptr;
  openQuotationWithOneLine(menu, w, "cat", QStringLiteral("陳小貓"), kCosts | kQuotation);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(w->PricesHidden());
  ASSERT_EQ(w->model().GTxM(1, ColAmount), "3500");

  // The output folder is emptied first, so the count of files below counts only these six prints.
  QDir(folder() + "/output").removeRecursively();
  const excelprint::PrintEntry entries[] = {excelprint::PrintEntry::mPa, excelprint::PrintEntry::mPac,
                                            excelprint::PrintEntry::mWs, excelprint::PrintEntry::mPs,
                                            excelprint::PrintEntry::mAs, excelprint::PrintEntry::mPnw};
  for (const excelprint::PrintEntry id : entries) {
    const auto& row = excelprint::printEntry(id);
    QAction* entry = tavo::test::actionNamed(*w, row.name);
    // Each print asks for its template through a file dialog, answered with the entry's own folder
    // and template name.
    dialogs.choose(folder() + "/" + row.folder + "/" + QString::fromUtf8(row.templateName));
    entry->trigger();
    // Each print entry sets BlankPrices because the window hides prices.
    EXPECT_TRUE(w->printOptions().BlankPrices) << entry->objectName().toStdString();
  }
  QStringList outputs;
  for (const QString& f : QDir(folder() + "/output").entryList(QDir::Files))
    outputs << folder() + "/output/" + f;
  ASSERT_EQ(outputs.size(), std::size(entries)) << dialogs.messages().join("\n").toStdString();
  // 3500 is searched plain, with a thousands comma and in capital numerals.
  const QStringList amounts = {"3500", "3,500", QStringLiteral("參仟伍佰")};
  for (const QString& saved : outputs) {
    auto book = workbook::Workbook::open(saved);
    for (int s = 1; s <= book.worksheetCount(); ++s)
      for (const workbook::UsedCell& c : book.worksheet(s).usedCells())
        for (const QString& amount : amounts)
          EXPECT_FALSE(c.value.toString().contains(amount))
              << saved.toStdString() << " " << s << "!" << c.row << "," << c.column;
  }
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(outputs, folder() + "/pdf", &error);
  ASSERT_EQ(pdfs.size(), outputs.size()) << error.toStdString();
  for (const QString& pdf : pdfs) {
    const QString text = tavo::test::pdfText(pdf, true);
    // No group sum, fee or total anywhere, and no caption left standing without its figure: no words of
    // the total, no closing row, and a 小計 only with the cost sum of the cost print.
    EXPECT_TRUE(text.contains(QStringLiteral("平頂天花板"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("總價合計"))) << text.toStdString();
    // A line holding no digit but a sum caption is a caption left bare; "小 計" alone matches, "小計
    // 2,800" does not.
    static const QRegularExpression bare(QStringLiteral("^\\D*(小\\s*計|合\\s*計|總\\s*[計價])\\D*$"),
                                         QRegularExpression::MultilineOption);
    EXPECT_FALSE(bare.match(text).hasMatch()) << bare.match(text).captured().toStdString();
    for (const QString& amount : amounts) EXPECT_FALSE(text.contains(amount)) << amount.toStdString();
  }
}

// The statistics of a quotation whose price, cost, profit and ratio are distinct numbers, seen and
// printed by a staff member without the price right: only the costs reach the screen, the workbook and
// what a spreadsheet program prints of it.
TEST_F(Journey, WithoutThePriceRightTheStatisticsAndTheirPrintShowNoPrice) {
  shell::frmMenu* menu = nullptr;
  frmQ* w = nullptr;
  openQuotationWithOneLine(menu, w, "bob", QStringLiteral("林大同"), kCosts | kQuotation);
  if (HasFatalFailure()) return;
  // Row 1 holds price 3500, amount 3500, cost 2800, cost amount 2800 and ratio 1.25 = 3500 / 2800;
  // the profit is 700.
  ASSERT_EQ(numbers(*w, 1).split('|').mid(1), QStringList({"3500", "3500", "2800", "2800", "1.25"}));
  // Price, amount, profit, ratio and share: none may show.
  const QStringList priced = {"3500", "3,500", "700", "1.25", "%"};
  // clean is true when a text holds none of the priced figures; "%" stands for any share.
  auto clean = [&](const QString& text) {
    for (const QString& p : priced)
      if (text.contains(p)) return false;
    return true;
  };

  // The print needs a spreadsheet program: the real one where installed, else one that does nothing.
  const QByteArray path = qgetenv("PATH");
  const bool realProgram = !QStandardPaths::findExecutable("soffice").isEmpty();
  QTemporaryDir bin;
  // Without the real program, a do-nothing script is put first on PATH so the print still runs.
  if (!realProgram) {
    const QString fake = tavo::test::writeFile(bin.path() + "/soffice", "#!/bin/sh\n");
    QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
  }
  QString saved;
  int shown = 0;
  // The modal runner is called instead of showing the statistics window modally; the old runner is
  // kept and restored after the menu action.
  auto previous = ui::setModalRunner([&](QWidget* window) {
    auto* cal = qobject_cast<frmCal*>(window);
    ASSERT_NE(cal, nullptr);
    ++shown;
    for (QPushButton* view : {statisticsPage(cal).Command1(), statisticsPage(cal).Command2()}) {
      view->click();
      // In every row only columns 1 and 3 may hold text; columns 2, 4, 5 and 6 stay empty and zero
      // wide.
      for (int r = 0; r < statisticsPage(cal).hfgC()->rows(); ++r)
        for (int c = 1; c < 7; ++c) {
          const QString text = statisticsPage(cal).hfgC()->textMatrix(r, c);
          EXPECT_TRUE(clean(text)) << r << "," << c << ": " << text.toStdString();
          EXPECT_EQ(text.isEmpty(), c != 1 && c != 3) << r << "," << c;
        }
      // Row 2 column 3 holds the cost 2800.
      EXPECT_EQ(statisticsPage(cal).hfgC()->textMatrix(2, 3), "2800");
      for (int c : {2, 4, 5, 6}) EXPECT_EQ(statisticsPage(cal).hfgC()->colWidth(c), 0) << c;
    }
    // PrintStatistics returns the saved workbook's path, which is checked once the window is gone.
    saved = cal->PrintStatistics();
    statisticsPage(cal).cmdExit()->click();
  });
  treeMenu(*w, pageOf(*w).mCalA());
  ui::setModalRunner(previous);
  // PATH is restored before any assertion can leave the test early.
  qputenv("PATH", path);
  EXPECT_EQ(shown, 1);
  ASSERT_FALSE(saved.isEmpty());

  auto book = workbook::Workbook::open(saved);
  // The first four rows and eight columns of the first sheet must hold no priced figure, while
  // cell (3, 3) shows the cost.
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 8; ++c) {
      const QString text = book.worksheet(1).cell(r, c).text();
      EXPECT_TRUE(clean(text)) << r << "," << c << ": " << text.toStdString();
    }
  EXPECT_EQ(book.worksheet(1).cell(3, 3).text(), "2800");

  // The workbook checks run in both cases; only the PDF part needs the real program.
  if (!realProgram) GTEST_SKIP() << "soffice is not installed";
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf({saved}, folder() + "/pdf", &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  const QString text = tavo::test::pdfText(pdfs[0], true);
  // An empty text means pdftotext is missing, so the PDF check is skipped rather than failed.
  if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  // The PDF shows the cost with a thousands comma.
  EXPECT_TRUE(text.contains("2,800")) << text.toStdString();
  EXPECT_TRUE(clean(text)) << text.toStdString();
}

TEST_F(Journey, RightsChangedInTheSettingsWindowCountFromTheNextLogin) {
  shell::frmLogin* l = start();
  ASSERT_NE(l, nullptr);
  seedLibrary();
  addStaff("amy", QStringLiteral("王小美"), "secret", kQuotation);
  addStaff("bob", QStringLiteral("林大同"), "pw", kQuotation | kLibraryQuery);
  // kexo holds all twelve rights, 4095, and may open the settings window.
  shell::frmMenu* menu = login(l, "kexo", "tavo3");
  ASSERT_NE(menu, nullptr);

  QTest::mouseClick(toolbarPage(menu).cmdPws(), Qt::LeftButton);
  auto* settings = qobject_cast<shell::frmSet*>(shell::openAppWindow(shell::AppWindow::Settings));
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
  settingsPage(settings).SSTab()->setTab(0);
  ui::FlexGrid* g = settingsPage(settings).hfgSec();
  ASSERT_EQ(g->rows(), 4);
  // amy may be on row 2 or row 3, so her row is found by her name.
  const int amy = g->textMatrix(2, 1) == QStringLiteral("王小美") ? 2 : 3;
  EXPECT_EQ(g->textMatrix(amy, 1), QStringLiteral("王小美"));
  EXPECT_EQ(g->textMatrix(amy, 4), QStringLiteral("★"));
  // Prices visible, and the library's edit right, which marks its query right with it.
  click(g, amy, 2);
  click(g, amy, 11);
  EXPECT_EQ(g->textMatrix(amy, 2), QStringLiteral("★"));
  EXPECT_EQ(g->textMatrix(amy, 11), QStringLiteral("★"));
  EXPECT_EQ(g->textMatrix(amy, 12), QStringLiteral("★"));
  dialogs.answer(Answer::OK);
  // Saving stores the new rights at once but warns they count from the next start; the running
  // login keeps 4095.
  QTest::mouseClick(settingsPage(settings).Command2(), Qt::LeftButton);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("所做的變更下次啟動才會生效"));
  EXPECT_EQ(tavo::shell::session().user.rights, 4095) << "the running login keeps its rights";
  EXPECT_EQ(rows(QStringLiteral("select 中文姓名, 權限 from 員工 order by 中文姓名")),
            QStringList({QStringLiteral("王小美|1541"), QStringLiteral("林大同|1028")}));
  // The guard tracks the window; delivering the deferred deletes after the close shows the window
  // is deleted.
  QPointer<shell::frmSet> guard(settings);
  QTest::mouseClick(settingsPage(settings).Command1(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());

  // The program ends and starts again; amy's next login has the new rights.
  delete menu;
  l = start();
  ASSERT_NE(l, nullptr);
  menu = login(l, "amy", "secret");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(tavo::shell::session().user.rights, 1541);
  EXPECT_EQ(tavo::shell::session().user.chineseName, QStringLiteral("王小美"));
  EXPECT_TRUE(toolbarPage(menu).cmdSa()->isEnabled());
  // amy still has no settings right, so its button stays disabled.
  EXPECT_FALSE(toolbarPage(menu).cmdPws()->isEnabled());
  frmQ* w = openQuotation(menu);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->PricesHidden());
  EXPECT_TRUE(w->CostsHidden());
  library::frmEng* lib = openLibrary(menu);
  ASSERT_NE(lib, nullptr);
  const LibraryPage libPage(lib);
  EXPECT_FALSE(lib->readOnly());
  EXPECT_TRUE(libPage.cmEdK()->isEnabled());
}

TEST_F(Journey, CustomersForAStaffMemberWhoMayOnlyLookAndForOneWhoMayAdd) {
  shell::frmLogin* l = start();
  ASSERT_NE(l, nullptr);
  seedLibrary();
  // Address and phone parts are stored joined by ";"; the quotation header shows them without it.
  shell::session().mainDatabase->execute(
      "insert into 客戶 (客戶編號, 客戶名稱, 施工地址, 電話1, 連絡人) values ('A001', 'Acme', "
      "'臺北市;中山路1號', "
      "'02;2345', '林小姐')");
  addStaff("amy", QStringLiteral("王小美"), "secret", kQuotation | kCustomersQuery);
  addStaff("bob", QStringLiteral("林大同"), "pw", kQuotation | kCustomersQuery | kCustomersEdit);
  // editing is true when any add, edit, delete or print button shows in the book.
  auto editing = [](records::RecordEditor& book) {
    for (QWidget* b : {page(book).cmdAdd(), page(book).cmdEdit(), page(book).cmdDel(), page(book).cmdPp()})
      if (b->isVisibleTo(&book)) return true;
    return false;
  };
  shell::frmMenu* menu = login(l, "amy", "secret");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(toolbarPage(menu).cmdC()->isEnabled());
  QTest::mouseClick(toolbarPage(menu).cmdC(), Qt::LeftButton);
  auto* browsing = qobject_cast<records::RecordEditor*>(shell::openAppWindow(shell::AppWindow::Customers));
  ASSERT_NE(browsing, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(browsing));
  EXPECT_FALSE(editing(*browsing));
  click(page(*browsing).HFG(), 1, 2);
  QTest::mouseClick(page(*browsing).Command2(), Qt::LeftButton);
  EXPECT_EQ(page(*browsing).T2()->text(), "Acme");
  EXPECT_FALSE(editing(*browsing));
  browsing->close();

  // The customer button of the quotation's header opens the book modal, shown, with `drive` acting in it.
  int runs = 0;
  // The customer button opens the book through the modal runner; the runner is cleared after the
  // click, and runs counts each opening.
  auto pickThroughBook = [&](frmQ& quotation, const std::function<void(records::RecordEditor*)>& drive) {
    ui::setModalRunner([&](QWidget* window) {
      ++runs;
      auto* book = qobject_cast<records::RecordEditor*>(window);
      ASSERT_NE(book, nullptr);
      book->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(book));
      book->activateWindow();
      drive(book);
    });
    QTest::mouseClick(pageOf(quotation).cmdC(), Qt::LeftButton);
    ui::setModalRunner(nullptr);
  };
  frmQ* w = openQuotation(menu);
  ASSERT_NE(w, nullptr);
  pickThroughBook(*w, [&](records::RecordEditor* book) {
    EXPECT_FALSE(editing(*book));
    click(page(*book).HFG(), 1, 2);
    EXPECT_FALSE(editing(*book));
    QTest::mouseClick(customerPage(*book).cmd2Q(), Qt::LeftButton);
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(pageOf(*w).txtCn()->text(), "Acme");
  // The stored "臺北市;中山路1號" and "02;2345" reach the header as one address and one number.
  EXPECT_EQ(pageOf(*w).txtAddr()->text(), QStringLiteral("臺北市中山路1號"));
  EXPECT_EQ(pageOf(*w).lbCtel()->text(), "022345");
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();

  // Bob may add: a new customer typed and stored in the pick, then returned.
  delete menu;
  l = start();
  ASSERT_NE(l, nullptr);
  menu = login(l, "bob", "pw");
  ASSERT_NE(menu, nullptr);
  w = openQuotation(menu);
  ASSERT_NE(w, nullptr);
  pickThroughBook(*w, [&](records::RecordEditor* book) {
    ASSERT_TRUE(page(*book).cmdAdd()->isVisible());
    QTest::mouseClick(page(*book).cmdAdd(), Qt::LeftButton);
    type(page(*book).T2(), QStringLiteral("Best裝潢"));
    enter(page(*book).T2());
    // Entering the name makes the book fill in the code B001.
    EXPECT_EQ(page(*book).T1()->text(), "B001");
    // The city from the list, with the arrow keys: the second pick is the one that stays.
    for (int i = 0; i < 2; ++i) {
      customerPage(*book).cb1()->setFocus();
      QTest::keyClick(customerPage(*book).cb1(), Qt::Key_Down);
    }
    EXPECT_EQ(customerPage(*book).cb2()->currentText(), QStringLiteral("臺北市"));
    EXPECT_EQ(customerPage(*book).T10()->text(), "02");
    type(customerPage(*book).T8(), QStringLiteral("民生路2號"));
    type(customerPage(*book).T11(), "27001234");
    // Saving hides the save button, which shows the record was stored before it is picked.
    QTest::mouseClick(page(*book).cmdY(), Qt::LeftButton);
    EXPECT_FALSE(page(*book).cmdY()->isVisible());
    QTest::mouseClick(customerPage(*book).cmd2Q(), Qt::LeftButton);
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(pageOf(*w).txtCn()->text(), QStringLiteral("Best裝潢"));
  EXPECT_EQ(pageOf(*w).txtAddr()->text(), QStringLiteral("臺北市民生路2號"));
  // The header phone joins the area code 02 and the number 27001234.
  EXPECT_EQ(pageOf(*w).lbCtel()->text(), "0227001234");
  EXPECT_EQ(rows(QStringLiteral("select 客戶編號, 施工地址 from 客戶 where 客戶名稱 = 'Best裝潢'")),
            QStringList({QStringLiteral("B001|臺北市;民生路2號")}));
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
}

// The continuous sheet printed from the menu by a staff member without the price right, with a fee per 坪
// on the page end: the lines, the fee, the totals and their words stay out of every cell and out of what a
// spreadsheet program prints; the names and the notes are there.
TEST_F(Journey, WithoutThePriceRightTheContinuousSheetShowsNoAmount) {
  shell::frmMenu* menu = nullptr;
  frmQ* w = nullptr;
  openQuotationWithOneLine(menu, w, "dan", QStringLiteral("張大千"), kCosts | kQuotation);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(w->PricesHidden());
  PageEnd pe = w->document().pageEnd();
  // The supervision fee is 7 坪 at 913 a 坪, so 7 × 913 = 6391.
  pe.supervisionCounted = 1;
  pe.supervisionFee = {QStringLiteral("監工費"), false, "7", "913", "6391"};
  pe.notes[0] = QStringLiteral("保固一年");
  w->document().setPageEnd(pe);

  QDir(folder() + "/output").removeRecursively();
  const auto& row = excelprint::printEntry(excelprint::PrintEntry::mPscon);
  dialogs.choose(folder() + "/" + row.folder + "/" + QString::fromUtf8(row.templateName));
  tavo::test::actionNamed(*w, "mPscon")->trigger();
  EXPECT_TRUE(w->printOptions().BlankPrices);
  const QStringList outputs = QDir(folder() + "/output").entryList(QDir::Files);
  ASSERT_EQ(outputs.size(), 1) << dialogs.messages().join("\n").toStdString();
  const QString saved = folder() + "/output/" + outputs[0];

  const PageEnd& printed = w->document().pageEnd();
  // The price, the rate and the fee, plain and with commas, must appear nowhere.
  QStringList figures = {"3500", "3,500", "913", "6391", "6,391"};
  // Each page-end total is added as its text, its whole part with commas and in capital numerals.
  for (const QString& total : {printed.totalBeforeTax, printed.tax, printed.quotedTotal}) {
    ASSERT_FALSE(total.isEmpty());
    const auto whole = static_cast<long long>(total.toDouble());
    figures << total << text::GroupThousands(whole) << text::ToChineseCapitalNumerals(whole);
  }
  figures << text::ToChineseCapitalNumerals(3500);
  // leak returns the first figure found, or an empty text, so a failure names what leaked.
  auto leak = [&](const QString& text) {
    for (const QString& f : figures)
      if (text.contains(f)) return f;
    return QString();
  };
  auto book = workbook::Workbook::open(saved);
  QString cells;
  // All used cells of the sheet are joined, one per line, so one search covers the whole sheet.
  for (const workbook::UsedCell& c : book.worksheet(1).usedCells())
    cells += book.worksheet(1).cell(c.row, c.column).text() + "\n";
  EXPECT_TRUE(cells.contains(QStringLiteral("平頂天花板"))) << cells.toStdString();
  EXPECT_TRUE(cells.contains(QStringLiteral("保固一年")));
  EXPECT_EQ(leak(cells), QString()) << cells.toStdString();

  // The cell checks above run always; the PDF check only where soffice is installed.
  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "soffice is not installed";
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf({saved}, folder() + "/pdf", &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  const QString text = tavo::test::pdfText(pdfs[0]);
  if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_TRUE(text.contains(QStringLiteral("平頂天花板"))) << text.toStdString();
  EXPECT_EQ(leak(text), QString()) << text.toStdString();
}

}  // namespace
}  // namespace tavo::e2e

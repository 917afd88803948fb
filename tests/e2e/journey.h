#pragma once
// End-to-end journeys: the program as a user meets it, from the first start in an empty program folder
// through the login and the toolbar to the windows it opens. Every dialog is answered from a script,
// every modal window and pop-up menu is driven by the test, and the windows are found as the user finds
// them: through the toolbar.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "app/registerWindows.h"
#include "db_helpers.h"
#include "library/data/librarydata.h"
#include "library/frmEm.h"
#include "library/frmEng.h"
#include "library/library.h"
#include "library_page.h"
#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/quotetree.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ.h"
#include "quotefile/autosave.h"
#include "records/core/recordsworkspace.h"
#include "shell/appWindows.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/passwordHash.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"
#include "shell/frmLogin.h"
#include "shell/frmMenu.h"
#include "shell/frmSplash.h"
#include "shell_page.h"
#include "window_helpers.h"

namespace tavo::e2e {

using quotation::frmQ;
using quotemodel::QuoteTree;
using ui::Answer;

using tavo::test::clickNode;
using tavo::test::FakeTicks;
using tavo::test::LibraryPage;
using tavo::test::listEditorPage;
using tavo::test::loginPage;
using tavo::test::toolbarPage;
using tavo::test::treeItem;
using tavo::test::treeMenu;
using tavo::test::treeWidget;

// The full path of a node below the root, parts given with "/".
inline QString P(const QString& rel = {}) {
  return rel.isEmpty() ? QuoteTree::RootKey
                       : QuoteTree::RootKey + QuoteTree::PathSeparator +
                             QString(rel).replace(u'/', QuoteTree::PathSeparator);
}

// What the library of the journeys holds once the user has entered it through the library window.
struct LibraryContent {
  static inline const QString category = QStringLiteral("室內裝修");
  static inline const QStringList areas = {QStringLiteral("客廳"), QStringLiteral("主臥室")};
  static inline const QString workType = QStringLiteral("木作工程");
  // name, unit, cost, ratio
  static inline const QList<QStringList> works = {
      {QStringLiteral("平頂天花板"), QStringLiteral("坪"), "2800", "1.25"},
      {QStringLiteral("造型隔間牆"), QStringLiteral("尺"), "1000", "1.3"},
  };
  static inline const QString subItemWork = QStringLiteral("平頂天花板");
  static inline const QString subItem = QStringLiteral("矽酸鈣板 6mm");
  static inline const QString subItemMarkup = "150";
  static inline const QStringList units = {QStringLiteral("坪"), QStringLiteral("尺"), QStringLiteral("式")};
  static inline const QStringList caseWords = {QStringLiteral("住宅"), QStringLiteral("新裝修")};
  static inline const QStringList ratios = {"1.25", "0.1"};
};

class Journey : public ::testing::Test {
 protected:
  shell::SessionGuard session_;
  void SetUp() override {
    // A program folder of its own, empty: the program's first start fills it.
    ASSERT_TRUE(home_.isValid());
    qputenv("TAVO3_HOME", home_.path().toUtf8());
    ended = 0;
    shell::setEndProgramAction([this] { ++ended; });
    frmQ::setToday([] { return QDate(2026, 12, 12); });
    frmQ::setTickSourceFactory([] { return std::make_unique<FakeTicks>(); });
    previousPopupRunner_ = library::setPopupRunner([this](QMenu* menu) { runLibraryMenu(menu); });
    app::registerWindows(quotationWorkspace_, recordsWorkspace_);
  }

  void TearDown() override {
    ui::setModalRunner(nullptr);
    library::setPopupRunner(previousPopupRunner_);
    library::setLibraryPrintHandler(nullptr);
    shell::setExitCheck({});
    shell::setEndProgramAction({});
    // Windows are deleted, never closed: a close would ask its questions. Those already closed go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && !w->parentWidget()) delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialogs.pending(), 0) << "answers left unused";
    frmQ::setToday(nullptr);
    frmQ::setTickSourceFactory(nullptr);
  }

  QString folder() const { return text::programFolder(); }

  // ----- Start, login, toolbar -----

  // The first start as main() runs it: the program folder filled, then the splash, which opens the login.
  shell::frmLogin* start() {
    QString error;
    EXPECT_TRUE(shell::prepareProgramFolder(&error)) << error.toStdString();
    auto* splash = new shell::frmSplash();
    splash->show();
    for (int i = 0; i < 500 && !splash->login(); ++i) QTest::qWait(10);
    EXPECT_NE(splash->login(), nullptr) << "the splash opens the login";
    return splash->login();
  }

  // Types the name and the password and presses Enter; returns the toolbar that appears, or null.
  shell::frmMenu* login(shell::frmLogin* window, const QString& name, const QString& password) {
    QPointer<shell::frmLogin> guard(window);
    QTest::keyClicks(loginPage(window).txtUserName(), name);
    QTest::keyClick(loginPage(window).txtUserName(), Qt::Key_Return);
    QTest::keyClicks(loginPage(window).txtPassword(), password);
    QTest::keyClick(loginPage(window).txtPassword(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return toolbar();
  }

  // Start and login in one, for the journeys that do not look at the login itself.
  shell::frmMenu* startAndLogin(const QString& name, const QString& password) {
    shell::frmLogin* l = start();
    if (!l) return nullptr;
    return login(l, name, password);
  }

  static shell::frmMenu* toolbar() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<shell::frmMenu*>(w); m && m->isVisible()) return m;
    return nullptr;
  }

  // A staff member in table 員工 with a hashed password, as the staff book stores one.
  static void addStaff(const QString& english, const QString& chinese, const QString& password, int rights) {
    auto db = shell::openMainDatabaseIn(text::programFolder());
    auto rs = db->openRecordset(QStringLiteral("員工"));
    rs.addNew();
    rs.setValue(QStringLiteral("英文姓名"), english);
    rs.setValue(QStringLiteral("中文姓名"), chinese);
    rs.setValue("pass", shell::hashPassword(password));
    rs.setValue(QStringLiteral("權限"), rights);
    rs.update();
  }

  // Rows of a statement on the program's main database file, fields joined by "|".
  QStringList rows(const QString& sql, const QVariantList& params = {}) {
    return tavo::test::rows(*shell::openMainDatabaseIn(folder()), sql, params);
  }

  // ----- Library window -----

  library::frmEng* openLibrary(shell::frmMenu* menu) {
    EXPECT_TRUE(toolbarPage(menu).cmdSa()->isEnabled());
    QTest::mouseClick(toolbarPage(menu).cmdSa(), Qt::LeftButton);
    auto* w = qobject_cast<library::frmEng*>(shell::openAppWindow(shell::AppWindow::Library));
    if (w) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    return w;
  }

  static void click(ui::FlexGrid* g, int r, int c, Qt::MouseButton button = Qt::LeftButton) {
    tavo::test::clickGridCell(g, r, c, button);
  }
  // A right click answered by choosing an entry of the pop-up menu that opens.
  void popup(ui::FlexGrid* g, int r, int c, const QString& entry) {
    tavo::test::popupGridCell(g, r, c, menuChoice_, entry);
  }
  int libraryMenusShown() const { return libraryMenus_; }

  // Types text key by key, as a keyboard or an input method delivers it.
  static void type(QWidget* editor, const QString& text) {
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, ch.isDigit() ? Qt::Key_0 + ch.digitValue() : 0, Qt::NoModifier,
                      QString(ch));
      QApplication::sendEvent(editor, &press);
      QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
      QApplication::sendEvent(editor, &release);
    }
  }
  static void enter(QWidget* editor) { QTest::keyClick(editor, Qt::Key_Return); }

  // Runs the list editor that `button` opens modally, with `script` acting in it.
  void listEditor(QPushButton* button, const std::function<void(library::frmEm&)>& script) {
    bool ran = false;
    ui::setModalRunner([&](QWidget* editor) {
      auto* em = qobject_cast<library::frmEm*>(editor);
      ASSERT_NE(em, nullptr);
      EXPECT_TRUE(editor->isModal());
      ran = true;
      script(*em);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ui::setModalRunner(nullptr);
    EXPECT_TRUE(ran) << "the list editor did not open";
  }

  // Entries typed at the end of a lookup list of the third tab.
  void addLookupEntries(library::frmEng& w, int list, const QStringList& texts) {
    const LibraryPage page(w);
    ui::FlexGrid* g = page.hfgS(list);
    for (const QString& t : texts) {
      // A click on a filled last entry adds an empty row after it; a click on that row opens the editor.
      if (g->rows() > 0) click(g, g->rows() - 1, 0);
      click(g, std::max(g->rows() - 1, 0), 0);
      ASSERT_TRUE(page.txtS()->isVisible());
      ASSERT_EQ(g->row(), g->rows() - 1);
      type(page.txtS(), t);
    }
  }

  // The library of LibraryContent written through the library's own data functions, for the journeys
  // that do not enter it through the window. Needs the program folder (start()).
  void seedLibrary() {
    using C = LibraryContent;
    auto db = shell::openMainDatabaseIn(folder());
    library::addName(*db, library::ListKind::Categories, 1, C::category);
    library::writeAreas(*db, C::category, C::areas);
    library::addName(*db, library::ListKind::WorkTypes, 1, C::workType);
    std::vector<library::WorkRow> works;
    for (const QStringList& w : C::works) works.push_back({w[0], w[1], w[2], w[3]});
    library::writeWorks(*db, C::workType, works);
    library::writeSubItems(*db, C::subItemWork, {{C::subItem, C::subItemMarkup}});
    library::LookupTexts lists;
    lists[0] = C::units;
    lists[8] = C::caseWords;
    lists[12] = C::ratios;
    library::writeLookupLists(*db, lists);
  }

  // The whole library of LibraryContent entered through the library window opened from the toolbar, the
  // window closed at the end (which writes the lookup lists).
  void enterLibrary(shell::frmMenu* menu);

  // ----- Quotation window -----

  frmQ* openQuotation(shell::frmMenu* menu) {
    EXPECT_TRUE(toolbarPage(menu).cmdQ()->isEnabled());
    QTest::mouseClick(toolbarPage(menu).cmdQ(), Qt::LeftButton);
    auto* w = qobject_cast<frmQ*>(shell::openAppWindow(shell::AppWindow::Quotation));
    if (!w) return nullptr;
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w;
  }

  static void press(frmQ& w, int r, int c, Qt::MouseButton button = Qt::LeftButton) {
    tavo::test::pressGridCell(pageOf(w).hfgQ(), r, c, button);
  }
  static QLineEdit* editorBox(frmQ& w) { return tavo::test::editorBox(w); }
  static void typeInto(frmQ& w, const QString& text) { tavo::test::typeIntoEditor(w, text); }
  // Picks a work from the name cell's drop-down list.
  static void pickWork(frmQ& w, int row, const QString& work) {
    press(w, row, quotemodel::ColName);
    ASSERT_TRUE(pageOf(w).c()->isVisible());
    QTest::mouseClick(pageOf(w).c(), Qt::LeftButton);
    ASSERT_TRUE(pageOf(w).Ls()->isVisible());
    QListWidgetItem* i = pageOf(w).Ls()->findItems(work, Qt::MatchExactly).value(0);
    ASSERT_NE(i, nullptr) << work.toStdString();
    QTest::mouseClick(pageOf(w).Ls()->viewport(), Qt::LeftButton, {},
                      pageOf(w).Ls()->visualItemRect(i).center());
  }
  // Quantity|price|amount|cost|cost amount|ratio of a grid row.
  static QString numbers(const frmQ& w, int row) {
    QStringList out;
    for (int c = quotemodel::ColQty; c <= quotemodel::ColRatio; ++c)
      out << pageOf(w).hfgQ()->textMatrix(row, c);
    return out.join('|');
  }
  // The totals labels; "-" for a hidden one.
  static QStringList totals(const frmQ& w) {
    QStringList out;
    for (QLabel* l : {pageOf(w).lbSumT(), pageOf(w).lbCsumT(), pageOf(w).lbProT(), pageOf(w).lbScT()})
      out << (l->isVisible() ? l->text() : "-");
    return out;
  }
  // kexo logged in over the seeded library, the quotation window open from the toolbar and one line
  // picked into the living room's leaf: the start of the exit journeys. Fails the test on the way if a
  // step does not come.
  void openQuotationWithOneLine(shell::frmMenu*& menu, frmQ*& w) {
    openQuotationWithOneLine(menu, w, QString(), QString(), 0);
  }
  // The same as a staff member of these rights, added before the login (kexo when `english` is empty).
  void openQuotationWithOneLine(shell::frmMenu*& menu, frmQ*& w, const QString& english,
                                const QString& chinese, int rights) {
    shell::frmLogin* l = start();
    ASSERT_NE(l, nullptr);
    seedLibrary();
    if (!english.isEmpty()) addStaff(english, chinese, "pw", rights);
    menu = english.isEmpty() ? login(l, "kexo", "tavo3") : login(l, english, "pw");
    ASSERT_NE(menu, nullptr);
    w = openQuotation(menu);
    ASSERT_NE(w, nullptr);
    buildLivingRoomLeaf(*w);
    pickWork(*w, 1, QStringLiteral("平頂天花板"));
  }
  // kexo logged in over the seeded library and the library window open from the toolbar on tab `tab`.
  // Fails the test on the way if a step does not come.
  void openSeededLibrary(shell::frmMenu*& menu, library::frmEng*& lib, int tab) {
    shell::frmLogin* l = start();
    ASSERT_NE(l, nullptr);
    seedLibrary();
    menu = login(l, "kexo", "tavo3");
    ASSERT_NE(menu, nullptr);
    lib = openLibrary(menu);
    ASSERT_NE(lib, nullptr);
    LibraryPage(lib).Tab1()->setTab(tab);
  }
  // A leaf 客廳‧木作工程 made through the tree menu and the chooser, shown.
  void buildLivingRoomLeaf(frmQ& w) {
    treeMenu(w, pageOf(w).mAddA());
    choose(w, {LibraryContent::areas[0]});
    clickNode(w, P(LibraryContent::areas[0]));
    treeMenu(w, pageOf(w).mAddT());
    choose(w, {LibraryContent::workType});
    clickNode(w, livingRoom());
  }
  static QString livingRoom() { return P(LibraryContent::areas[0] + "/" + LibraryContent::workType); }

  static QStringList items(const QComboBox* cb) {
    QStringList out;
    for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
    return out;
  }
  static QStringList items(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }

  ui::ScopedScriptedDialogs dialogs;
  int ended = 0;

 private:
  void runLibraryMenu(QMenu* menu) {
    ++libraryMenus_;
    tavo::test::chooseMenuEntry(menu, menuChoice_);
  }

  QTemporaryDir home_;
  // The open quotation of the run, as the program makes it.
  quotemodel::QuotationWorkspace quotationWorkspace_;
  records::RecordsWorkspace recordsWorkspace_;
  QString menuChoice_;
  int libraryMenus_ = 0;
  library::PopupRunner previousPopupRunner_;
};

inline void Journey::enterLibrary(shell::frmMenu* menu) {
  using C = LibraryContent;
  library::frmEng* w = openLibrary(menu);
  ASSERT_NE(w, nullptr);
  const LibraryPage page(w);
  EXPECT_EQ(page.Tab1()->tab(), 2) << "the library opens on its lookup lists";

  // Lookup lists: units, case words and ratios, written when the window closes.
  addLookupEntries(*w, 0, C::units);
  addLookupEntries(*w, 8, C::caseWords);
  addLookupEntries(*w, 12, C::ratios);

  // A category through the list editor, then its two areas.
  page.Tab1()->setTab(0);
  listEditor(page.cmEdK(), [&](library::frmEm& em) {
    EXPECT_EQ(em.windowTitle(), QStringLiteral("編輯 工程類別"));
    QTest::mouseClick(listEditorPage(em).cmdNew(), Qt::LeftButton);
    type(listEditorPage(em).txt(), C::category);
    QTest::mouseClick(listEditorPage(em).cmdY(), Qt::LeftButton);
    EXPECT_EQ(items(listEditorPage(em).LsM()), QStringList{C::category});
    QTest::mouseClick(listEditorPage(em).Command1(), Qt::LeftButton);
  });
  ASSERT_EQ(page.cbK()->currentText(), C::category);
  popup(page.hfgA(0), 0, 0, QStringLiteral("新增"));
  ASSERT_TRUE(page.txtA()->isVisible());
  type(page.txtA(), C::areas[0]);
  enter(page.txtA());  // Enter in the area editor adds the next area at the end
  type(page.txtA(), C::areas[1]);
  EXPECT_TRUE(page.cmAp()->isEnabled());
  QTest::mouseClick(page.cmAp(), Qt::LeftButton);
  EXPECT_FALSE(page.cmAp()->isEnabled());

  // A work type through its list editor, then its works with unit, cost and ratio.
  page.Tab1()->setTab(1);
  listEditor(page.Command2(), [&](library::frmEm& em) {
    EXPECT_EQ(em.windowTitle(), QStringLiteral("編輯 工程種類"));
    QTest::mouseClick(listEditorPage(em).cmdNew(), Qt::LeftButton);
    type(listEditorPage(em).txt(), C::workType);
    QTest::mouseClick(listEditorPage(em).cmdY(), Qt::LeftButton);
    QTest::mouseClick(listEditorPage(em).Command1(), Qt::LeftButton);
  });
  ASSERT_EQ(page.cbT()->currentText(), C::workType);
  popup(page.hfgW(), 1, 0, QStringLiteral("新增"));
  for (const QStringList& work : C::works) {
    ASSERT_TRUE(page.txtW()->isVisible());
    type(page.txtW(), work[0]);
    enter(page.txtW());
    ASSERT_TRUE(page.cbW()->isVisible());
    type(page.cbW()->lineEdit(), work[1]);
    enter(page.cbW()->lineEdit());
    page.txtW()->selectAll();
    type(page.txtW(), work[2]);
    enter(page.txtW());
    page.txtW()->selectAll();
    type(page.txtW(), work[3]);
    enter(page.txtW());  // Enter on the ratio while adding appends the next work
  }
  QTest::mouseClick(page.cmWp(), Qt::LeftButton);
  EXPECT_FALSE(page.cmWp()->isEnabled());

  // A sub-item of the first work, with its markup.
  click(page.hfgW(), 1, 0);
  ASSERT_EQ(page.selectedWork(), C::subItemWork);
  popup(page.hfgD(), 1, 0, QStringLiteral("新增"));
  ASSERT_TRUE(page.txtD()->isVisible());
  type(page.txtD(), C::subItem);
  enter(page.txtD());
  page.txtD()->selectAll();
  type(page.txtD(), C::subItemMarkup);
  enter(page.txtD());
  QTest::mouseClick(page.cmDp(), Qt::LeftButton);
  EXPECT_FALSE(page.cmDp()->isEnabled());

  QPointer<library::frmEng> guard(w);
  EXPECT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull()) << "the library window is deleted when it closes";
  EXPECT_EQ(shell::openAppWindow(shell::AppWindow::Library), nullptr);
}

}  // namespace tavo::e2e

// The editing half driven through the quotation window with the mouse and the keyboard: the tree menu
// and the chooser, the grid's gates, the in-cell editors and the Enter walk under each rights case, the
// work pick, the row menu, navigation by double-click, the totals-row adjustments and the names added to
// the library.
#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "../window/frmq_fixture.h"
#include "mouse_watch.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/quotetree.h"
#include "quotation/frmAddw.h"
#include "quotation/frmQ_edit.h"
#include "quotation_dialogs_page.h"
#include "shell/core/startup.h"
#include "shell/withDialogs.h"
#include "window_helpers.h"

namespace tavo::quotation::test {
namespace {

using tavo::test::addedNamesPage;
using tavo::test::clickNode;
using tavo::test::treeItem;
using tavo::test::treeMenu;
using tavo::test::treeWidget;
using tavo::ui::Answer;

const QString Q = QuoteTree::RootKey;
QString P(const QString& rel) {
  return rel.isEmpty() ? Q
                       : Q + QuoteTree::PathSeparator + QString(rel).replace(u'/', QuoteTree::PathSeparator);
}

class Editing : public FrmQTest {
 protected:
  frmQ& show(int rights = 0xFFF) {
    tavo::shell::session().user.rights = rights;
    frmQ& w = open();
    w.setWindowState(Qt::WindowNoState);
    w.resize(1280, 800);
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    return w;
  }
  static EditingController& edit(frmQ& w) { return *EditingController::of(w); }

  // ----- Tree -----
  // The node `key` selected, then its tree menu popped up by a right click and put away again, so that
  // the entries it offers can be read and triggered.
  static void readTreeMenu(frmQ& w, const QString& key) {
    clickNode(w, key);
    clickNode(w, key, Qt::RightButton);
    ASSERT_TRUE(pageOf(w).mTV()->isVisible());
    pageOf(w).mTV()->hide();
  }
  // Two areas, 客廳 with two work types and 主臥室 with one typed in.
  void buildTree(frmQ& w) {
    treeMenu(w, pageOf(w).mAddA());
    choose(w, {"客廳", "主臥室"});
    clickNode(w, P("客廳"));
    treeMenu(w, pageOf(w).mAddT());
    choose(w, {"木作工程", "油漆工程"});
    clickNode(w, P("主臥室"));
    treeMenu(w, pageOf(w).mAddT());
    dialogs.type("O'Neil 工種");
    choose(w, {"???..."});
  }

  // ----- Grid -----
  static void mouse(frmQ& w, QTest::MouseAction action, Qt::MouseButton button, int r, int c) {
    tavo::test::gridMouse(pageOf(w).hfgQ(), action, button, r, c);
  }
  static void press(frmQ& w, int r, int c, Qt::MouseButton button = Qt::LeftButton) {
    tavo::test::pressGridCell(pageOf(w).hfgQ(), r, c, button);
  }
  // A left press on the header of row `from`, dragged to row `to`.
  static void selectRows(frmQ& w, int from, int to) {
    mouse(w, QTest::MousePress, Qt::LeftButton, from, 0);
    const QPoint p = pageOf(w).hfgQ()->cellRect(to, 0).center();
    QWidget* target = pageOf(w).hfgQ()->childAt(p);
    QMouseEvent move(QEvent::MouseMove, QPointF(target->mapFrom(pageOf(w).hfgQ(), p)),
                     target->mapToGlobal(target->mapFrom(pageOf(w).hfgQ(), p)), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(target, &move);
    mouse(w, QTest::MouseRelease, Qt::LeftButton, to, 0);
  }
  // The row menu from a right press on the header of row `r`, then one of its entries.
  static void rowMenu(frmQ& w, int r, QAction* entry) {
    press(w, r, 0, Qt::RightButton);
    ASSERT_TRUE(pageOf(w).mQ()->isVisible());
    pageOf(w).mQ()->hide();
    ASSERT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    entry->trigger();
  }
  static QLineEdit* editorBox(frmQ& w) { return tavo::test::editorBox(w); }
  // A new quotation of one work type whose leaf holds the lines "l1" to "l5", typed into their name
  // cells; the editors put away.
  frmQ& showFiveLines() {
    frmQ& w = show();
    treeMenu(w, pageOf(w).mAddT());
    choose(w, {"木作工程"});
    for (int r = 1; r <= 5; ++r) {
      press(w, r, ColName);
      typeInto(w, QString("l%1").arg(r));
    }
    w.HideCellEditors();
    return w;
  }
  // Line 1 of the leaf shown: "a", 1 at cost 800 and ratio 1.25, so price 1000.
  static void fillOneLine(frmQ& w) {
    QuotationDocument& doc = w.document();
    doc.SetLineCell(1, ColName, "a");
    doc.SetLineCell(1, ColQty, "1");
    doc.SetLineCell(1, ColCost, "800");
    doc.SetLineCell(1, ColRatio, "1.25");
    doc.RecalcLineCell(1, ColPrice);
    doc.RecalcLineCell(1, ColAmount);
  }
  static void typeInto(frmQ& w, const QString& text) { tavo::test::typeIntoEditor(w, text); }
  static QString numbers(const frmQ& w, int row) {
    QStringList out;
    for (int c = ColQty; c <= ColRatio; ++c) out << pageOf(w).hfgQ()->textMatrix(row, c);
    return out.join('|');
  }
  static QStringList gridColumn(const frmQ& w, int col = ColName) {
    QStringList out;
    for (int r = 1; r < pageOf(w).hfgQ()->rows(); ++r) out << pageOf(w).hfgQ()->textMatrix(r, col);
    return out;
  }
  // The four figures of the status row, "-" for one hidden; a caption stands only beside its figure.
  static QStringList totals(const frmQ& w) {
    QStringList out;
    const std::pair<QLabel*, QLabel*> pairs[] = {{pageOf(w).lbSum(), pageOf(w).lbSumT()},
                                                 {pageOf(w).lbCsum(), pageOf(w).lbCsumT()},
                                                 {pageOf(w).lbPro(), pageOf(w).lbProT()},
                                                 {pageOf(w).lbSc(), pageOf(w).lbScT()}};
    for (const auto& [caption, value] : pairs) {
      EXPECT_EQ(caption->isVisible(), value->isVisible()) << caption->objectName().toStdString();
      if (value->isVisible()) {
        EXPECT_LT(value->geometry().right(), pageOf(w).client()->width()) << "inside the row";
      }
      out << (value->isVisible() ? value->text() : "-");
    }
    return out;
  }
};

TEST_F(Editing, TwoAreasAndThreeWorkTypesThroughTheChooser) {
  frmQ& w = show();
  // The empty root offers both kinds of level 1.
  clickNode(w, Q, Qt::RightButton);
  pageOf(w).mTV()->hide();
  EXPECT_TRUE(pageOf(w).mAddA()->isEnabled());
  EXPECT_TRUE(pageOf(w).mAddT()->isEnabled());
  EXPECT_FALSE(pageOf(w).mInsN()->menuAction()->isEnabled());
  EXPECT_FALSE(pageOf(w).mDelN()->isEnabled());
  EXPECT_FALSE(pageOf(w).mCal()->menuAction()->isEnabled());

  treeMenu(w, pageOf(w).mAddA());
  EXPECT_EQ(chooserEntries(w), QStringList({"???...", "客廳", "主臥室"}));
  EXPECT_FALSE(pageOf(w).chooserInserts());
  EXPECT_FALSE(pageOf(w).chooserAddsWorkTypes());
  EXPECT_EQ(pageOf(w).lstAK()->x(), pageOf(w).tv()->x() + pageOf(w).tv()->width());
  choose(w, {"客廳", "主臥室"});
  EXPECT_FALSE(pageOf(w).lstAK()->isVisible());
  EXPECT_EQ(w.model().tree().children(Q), QStringList({P("客廳"), P("主臥室")}));
  EXPECT_EQ(pageOf(w).lbPath()->text(), P("客廳")) << "the first new area is shown";
  EXPECT_TRUE(pageOf(w).tv()->node(P("客廳")).selected());
  EXPECT_FALSE(w.NoAreaLevel());
  for (QAction* a : tavo::test::areaPrintEntries(w)) EXPECT_TRUE(a->isEnabled());

  // Once areas exist the root takes areas only; a used area is not offered again.
  readTreeMenu(w, Q);
  EXPECT_FALSE(pageOf(w).mAddT()->isEnabled());
  pageOf(w).mAddA()->trigger();
  EXPECT_EQ(chooserEntries(w), QStringList({"???..."}));
  QTest::keyClick(pageOf(w).lstAK(), Qt::Key_Escape);
  EXPECT_FALSE(pageOf(w).lstAK()->isVisible());

  clickNode(w, P("客廳"));
  treeMenu(w, pageOf(w).mAddT());
  EXPECT_TRUE(pageOf(w).chooserAddsWorkTypes());
  EXPECT_EQ(chooserEntries(w), QStringList({"???...", "木作工程", "油漆工程"}));
  choose(w, {"木作工程", "油漆工程"});
  clickNode(w, P("主臥室"));
  treeMenu(w, pageOf(w).mAddT());
  dialogs.type("O'Neil 工種");
  choose(w, {"???..."});
  EXPECT_EQ(dialogs.last().prompt, "請輸入名稱工種名稱");
  EXPECT_EQ(dialogs.last().title, "輸入 ???... = ?");
  EXPECT_EQ(w.model().tree().leafPaths(),
            QStringList({P("客廳/木作工程"), P("客廳/油漆工程"), P("主臥室/O'Neil 工種")}));
  EXPECT_EQ(pageOf(w).tv()->count(), 6);
  EXPECT_EQ(pageOf(w).lbPath()->text(), P("主臥室/O'Neil 工種"));

  // Inserting at a work type offers the other types, before it, the node staying selected.
  readTreeMenu(w, P("客廳/油漆工程"));
  EXPECT_FALSE(pageOf(w).mInsA()->isEnabled());
  EXPECT_TRUE(pageOf(w).mInsT()->isEnabled());
  pageOf(w).mInsT()->trigger();
  EXPECT_TRUE(pageOf(w).chooserInserts());
  EXPECT_EQ(chooserEntries(w), QStringList()) << "both types are used among the siblings";
  pageOf(w).mADakC()->trigger();
  clickNode(w, P("主臥室"));
  treeMenu(w, pageOf(w).mInsA());
  EXPECT_EQ(chooserEntries(w), QStringList());
  pageOf(w).mADakC()->trigger();
}

TEST_F(Editing, EmptyLevelNamesOpenAreShownAndComeFromTheChooser) {
  // An area list of the library may hold an empty name.
  tavo::db::Database::open(mainDbPath())
      ->execute(QStringLiteral("insert into k2a (k, a, sort) values (?, ?, ?)"), {"室內裝修", "", 3});
  frmQ& w = show();
  openFile(w, casesDir() + "/read-empty-level-names/input.tvo");
  ASSERT_TRUE(dialogs.messages().isEmpty());
  EXPECT_EQ(pageOf(w).tv()->count(), 8);
  const QString unnamedArea = Q + QuoteTree::PathSeparator;
  for (const QString& key : {unnamedArea, P("/木作/"), P("客廳/")}) {
    SCOPED_TRACE(key.toStdString());
    ASSERT_FALSE(pageOf(w).tv()->node(key).isNull());
    EXPECT_TRUE(pageOf(w).tv()->node(key).text().isEmpty());
    treeWidget(w)->scrollToItem(treeItem(w, key));
    EXPECT_GT(treeWidget(w)->visualItemRect(treeItem(w, key)).height(), 0) << "a row the mouse can reach";
  }
  // The unnamed leaf is selected, shown and edited like any other.
  clickNode(w, P("/木作/"));
  EXPECT_EQ(pageOf(w).lbPath()->text(), P("/木作/"));
  EXPECT_EQ(gridColumn(w), QStringList({"批土 面漆", ""})) << "and the empty line a leaf offers";
  clickNode(w, unnamedArea);
  EXPECT_EQ(gridColumn(w), QStringList({"平頂天花板", "造型隔間牆", "批土 面漆"}));

  // The empty entry of the area list adds an unnamed area without a question; "???..." with nothing
  // typed still gives the default name.
  dialogs.answer(Answer::No);  // 是否存檔?
  w.NewQuotation();
  dialogs.clear();
  treeMenu(w, pageOf(w).mAddA());
  EXPECT_EQ(chooserEntries(w), QStringList({"???...", "客廳", "主臥室", ""}));
  choose(w, {""});
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(w.model().tree().children(Q), QStringList{unnamedArea});
  EXPECT_EQ(pageOf(w).lbPath()->text(), unnamedArea);
  EXPECT_TRUE(pageOf(w).tv()->node(unnamedArea).selected());
  clickNode(w, Q);
  treeMenu(w, pageOf(w).mAddA());
  EXPECT_EQ(chooserEntries(w), QStringList({"???...", "客廳", "主臥室"})) << "the empty name is used";
  dialogs.type("");
  choose(w, {"???..."});
  EXPECT_EQ(w.model().tree().children(Q), QStringList({unnamedArea, P("未知區域")}));
}

TEST_F(Editing, NamesWithQuotesWorkInTheChooserTheNameBoxAndTheWorkList) {
  frmQ& w = show();
  pageOf(w).cbK()->setCurrentIndex(pageOf(w).cbK()->findText("King's 工程"));
  treeMenu(w, pageOf(w).mAddA());
  EXPECT_EQ(chooserEntries(w), QStringList({"???...", "O'Hare 區"}));
  choose(w, {"O'Hare 區"});
  treeMenu(w, pageOf(w).mAddT());
  dialogs.type("O'Neil 工種");
  choose(w, {"???..."});
  EXPECT_EQ(pageOf(w).lbPath()->text(), P("O'Hare 區/O'Neil 工種"));
  press(w, 1, ColName);
  QTest::mouseClick(pageOf(w).c(), Qt::LeftButton);
  ASSERT_EQ(pageOf(w).Ls()->count(), 1);
  QTest::mouseClick(pageOf(w).Ls()->viewport(), Qt::LeftButton, {},
                    pageOf(w).Ls()->visualItemRect(pageOf(w).Ls()->item(0)).center());
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(1, ColName), "一號工項");
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(1, ColUnit), "式");
  EXPECT_EQ(numbers(w, 1), "1|1|1|1|1|1");
}

TEST_F(Editing, AQuotationWithoutAreasStartsWithAWorkType) {
  frmQ& w = show();
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程"});
  EXPECT_TRUE(w.NoAreaLevel());
  for (QAction* a : tavo::test::areaPrintEntries(w)) EXPECT_FALSE(a->isEnabled());
  readTreeMenu(w, Q);
  EXPECT_FALSE(pageOf(w).mAddA()->isEnabled());
  EXPECT_TRUE(pageOf(w).mAddT()->isEnabled());
  EXPECT_FALSE(pageOf(w).mCalA()->isEnabled());
  pageOf(w).mAddT()->trigger();
  choose(w, {"油漆工程"});
  // Level 1 holds work types: inserting there offers work types.
  readTreeMenu(w, P("木作工程"));
  EXPECT_FALSE(pageOf(w).mInsA()->isEnabled());
  EXPECT_TRUE(pageOf(w).mInsT()->isEnabled());

  // Deleting every level-1 node gives the area level back.
  for (const char* name : {"木作工程", "油漆工程"}) {
    clickNode(w, P(name));
    dialogs.answer(Answer::Yes);
    treeMenu(w, pageOf(w).mDelN());
    EXPECT_EQ(dialogs.last().prompt, "確定刪除 (" + P(name) + ")");
    EXPECT_EQ(dialogs.last().defaultAnswer(), Answer::No);
  }
  EXPECT_TRUE(w.model().tree().isRootAlone());
  EXPECT_FALSE(w.NoAreaLevel());
  for (QAction* a : tavo::test::areaPrintEntries(w)) EXPECT_TRUE(a->isEnabled());
  EXPECT_EQ(pageOf(w).tv()->count(), 1);
}

TEST_F(Editing, RefusalsCarryTheirMessages) {
  frmQ& w = show();
  dialogs.answer(Answer::OK);
  press(w, 1, ColName);
  ASSERT_EQ(dialogs.messages(), QStringList({"請在左方建立區域或工種"}));
  EXPECT_EQ(dialogs.last().title, "Tavo3");
  EXPECT_EQ(dialogs.last().icon, tavo::ui::Icon::Exclamation);
  press(w, 0, ColName);  // the header row is no line: nothing to refuse
  EXPECT_EQ(dialogs.shown().size(), 1u);

  buildTree(w);
  dialogs.clear();
  clickNode(w, P("客廳"));
  dialogs.answer(Answer::OK);
  press(w, 1, ColQty);
  ASSERT_EQ(dialogs.messages(), QStringList({"以下還有階層 無法修改\r\n請點取最低階層\r\n再行修改 OK "}));
  EXPECT_EQ(dialogs.last().title, "Tavo III");
  EXPECT_FALSE(pageOf(w).txt()->isVisible());

  // A typed name already used at that place is refused with a message, not added twice.
  clickNode(w, P("主臥室"));
  treeMenu(w, pageOf(w).mAddT());
  dialogs.type("O'Neil 工種").answer(Answer::OK);
  choose(w, {"???..."});
  EXPECT_TRUE(dialogs.last().prompt.startsWith("下列名稱已經存在"));
  EXPECT_EQ(w.model().tree().children(P("主臥室")).size(), 1);

  // Deleting answered No changes nothing.
  dialogs.answer(Answer::No);
  treeMenu(w, pageOf(w).mDelN());
  EXPECT_EQ(pageOf(w).tv()->count(), 6);
  // The root cannot be deleted.
  readTreeMenu(w, Q);
  EXPECT_FALSE(pageOf(w).mDelN()->isEnabled());
}

TEST_F(Editing, AWorkPickedIntoALineMovesItUp) {
  frmQ& w = show();
  buildTree(w);
  clickNode(w, P("客廳/木作工程"));
  EXPECT_EQ(gridColumn(w).size(), 1);
  // A press on the last line adds ten; the lines are typed in their name cells.
  press(w, 1, ColName);
  EXPECT_EQ(pageOf(w).hfgQ()->rows(), 12);
  ASSERT_TRUE(pageOf(w).T()->isVisible());
  typeInto(w, "拆除舊地板");
  press(w, 2, ColName);
  typeInto(w, "清運");
  EXPECT_EQ(w.model().GTxM(2, ColName), "清運");

  press(w, 5, ColName);
  ASSERT_TRUE(pageOf(w).c()->isVisible());
  EXPECT_FALSE(pageOf(w).ca()->isVisible());
  QTest::mouseClick(pageOf(w).c(), Qt::LeftButton);
  ASSERT_TRUE(pageOf(w).Ls()->isVisible());
  QListWidgetItem* work = pageOf(w).Ls()->findItems("平頂天花板", Qt::MatchExactly).value(0);
  ASSERT_NE(work, nullptr);
  QTest::mouseClick(pageOf(w).Ls()->viewport(), Qt::LeftButton, {},
                    pageOf(w).Ls()->visualItemRect(work).center());

  EXPECT_EQ(gridColumn(w).mid(0, 5), QStringList({"拆除舊地板", "清運", "平頂天花板", "", ""}));
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(3, ColSpec), "");
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(3, ColUnit), "坪");
  EXPECT_EQ(numbers(w, 3), "1|3500|3500|2800|2800|1.25");
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(3, ColWork), "平頂天花板");
  EXPECT_FALSE(pageOf(w).T()->isVisible());
  EXPECT_FALSE(pageOf(w).Ls()->isVisible());
  EXPECT_EQ(totals(w), QStringList({"3500", "2800", "700", "1.25"}));
  // The picked line was empty: nothing to undo.
  press(w, 3, 0, Qt::RightButton);
  pageOf(w).mQ()->hide();
  EXPECT_FALSE(pageOf(w).mUndo()->isEnabled());

  // A second pick over the line keeps it for the undo.
  press(w, 3, ColQty);
  typeInto(w, "4");
  press(w, 3, ColName);
  QTest::mouseClick(pageOf(w).c(), Qt::LeftButton);
  work = pageOf(w).Ls()->findItems("造型隔間牆", Qt::MatchExactly).value(0);
  QTest::mouseClick(pageOf(w).Ls()->viewport(), Qt::LeftButton, {},
                    pageOf(w).Ls()->visualItemRect(work).center());
  EXPECT_EQ(numbers(w, 3), "1|1200|1200|1000|1000|1.2");
  rowMenu(w, 3, pageOf(w).mUndo());
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(3, ColName), "平頂天花板");
  EXPECT_EQ(numbers(w, 3), "4|3500|14000|2800|11200|1.25");
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(3, ColWork), "造型隔間牆")
      << "the library work name is not restored";

  // The 規格 list offers the sub-items of the line's work.
  press(w, 1, ColName);
  QTest::mouseClick(pageOf(w).c(), Qt::LeftButton);
  work = pageOf(w).Ls()->findItems("平頂天花板", Qt::MatchExactly).value(0);
  QTest::mouseClick(pageOf(w).Ls()->viewport(), Qt::LeftButton, {},
                    pageOf(w).Ls()->visualItemRect(work).center());
  press(w, 1, ColSpec);
  ASSERT_TRUE(pageOf(w).cbD()->isVisible());
  EXPECT_EQ(pageOf(w).cbD()->count(), 1);
  EXPECT_EQ(pageOf(w).cbD()->itemText(0), "矽酸鈣板 6mm");
}

TEST_F(Editing, WithoutAnAreaLevelTheAreaListPrefixesTheName) {
  frmQ& w = show();
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程"});
  press(w, 1, ColName);
  ASSERT_TRUE(pageOf(w).ca()->isVisible());
  QTest::mouseClick(pageOf(w).ca(), Qt::LeftButton);
  ASSERT_TRUE(pageOf(w).LsA()->isVisible());
  QListWidgetItem* area = pageOf(w).LsA()->findItems("主臥室", Qt::MatchExactly).value(0);
  QTest::mouseClick(pageOf(w).LsA()->viewport(), Qt::LeftButton, {},
                    pageOf(w).LsA()->visualItemRect(area).center());
  EXPECT_EQ(pageOf(w).T()->text(), "主臥室");
  QTest::mouseClick(pageOf(w).c(), Qt::LeftButton);
  QListWidgetItem* work = pageOf(w).Ls()->findItems("造型隔間牆", Qt::MatchExactly).value(0);
  QTest::mouseClick(pageOf(w).Ls()->viewport(), Qt::LeftButton, {},
                    pageOf(w).Ls()->visualItemRect(work).center());
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(1, ColName), "主臥室造型隔間牆");
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(1, ColWork), "造型隔間牆");
}

TEST_F(Editing, TheEnterWalkFollowsTheRights) {
  const struct {
    int rights;
    QList<int> walk;
    QStringList totals;
  } cases[] = {
      {0xFFF, {2, 3, 4, 5, 6, 8, 10, 11}, {"2000", "1600", "400", "1.25"}},
      {0xFFF & ~1, {2, 3, 4, 5, 8, 11}, {"-", "1600", "-", "-"}},
      {0xFFF & ~2, {2, 3, 4, 5, 6, 11}, {"2000", "-", "-", "-"}},
      {0xFFF & ~3, {2, 3, 4, 5, 11}, {"-", "-", "-", "-"}},
  };
  for (const auto& c : cases) {
    frmQ& w = show(c.rights);
    treeMenu(w, pageOf(w).mAddT());
    choose(w, {"木作工程"});
    press(w, 1, ColName);
    w.document().SetLineCell(1, ColQty, "2");
    w.document().SetLineCell(1, ColPrice, "1000");
    w.document().SetLineCell(1, ColCost, "800");
    QList<int> walk{pageOf(w).hfgQ()->col()};
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(editorBox(w), Qt::Key_Return);
      if (pageOf(w).hfgQ()->col() == walk.back()) break;
      walk << pageOf(w).hfgQ()->col();
    }
    EXPECT_EQ(walk, c.walk) << c.rights;
    // Typing the quantity again recomputes the line and shows the totals the rights allow.
    press(w, 1, ColQty);
    typeInto(w, "2");
    EXPECT_EQ(totals(w), c.totals) << c.rights;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    dialogs.answer(Answer::No);
    w.close();
  }
}

TEST_F(Editing, TypingUnderEachModeUpdatesTheLineAndTheTotals) {
  frmQ& w = show();
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程"});
  struct Step {
    int col;
    QAction* mode;
    const char* typed;
    const char* line;  // qty|price|amount|cost|costamt|ratio
    QStringList totals;
  } steps[] = {
      {ColQty, nullptr, "3", "3||0||0|", {"0", "0", "0", "1"}},
      {ColPrice, pageOf(w).mEpCr(), "1000", "3|1000|3000||0|1", {"3000", "0", "3000", "1"}},
      {ColCost, pageOf(w).mEcCp(), "650", "3|650|1950|650|1950|1", {"1950", "1950", "0", "1"}},
      {ColPrice, pageOf(w).mEpCr(), "1000", "3|1000|3000|650|1950|1.54", {"3000", "1950", "1050", "1.54"}},
      {ColPrice,
       pageOf(w).mEpCc(),
       "1300",
       "3|1300|3900|844.16|2532.48|1.54",
       {"3900", "2532.48", "1367.52", "1.54"}},
      {ColCost, pageOf(w).mEcCr(), "1000", "3|1300|3900|1000|3000|1.3", {"3900", "3000", "900", "1.3"}},
      {ColRatio, pageOf(w).mErCp(), "1.5", "3|1500|4500|1000|3000|1.5", {"4500", "3000", "1500", "1.5"}},
      {ColRatio, pageOf(w).mErCc(), "2", "3|1500|4500|750|2250|2", {"4500", "2250", "2250", "2"}},
  };
  for (const auto& s : steps) {
    if (s.mode) s.mode->trigger();
    press(w, 1, s.col);
    typeInto(w, s.typed);
    EXPECT_EQ(numbers(w, 1), s.line) << s.col << " " << s.typed;
    EXPECT_EQ(totals(w), s.totals) << s.col << " " << s.typed;
  }
  // A mode entry chosen again stays checked; its partner stays unchecked.
  pageOf(w).mErCc()->trigger();
  EXPECT_TRUE(pageOf(w).mErCc()->isChecked());
  EXPECT_FALSE(pageOf(w).mErCp()->isChecked());
}

TEST_F(Editing, ARightPressOnAnotherNodeActsOnThatNode) {
  frmQ& w = show();
  buildTree(w);
  clickNode(w, P("客廳/木作工程"));
  // A work type added from the menu of an unselected area lands under that area.
  clickNode(w, P("主臥室"), Qt::RightButton);
  ASSERT_TRUE(pageOf(w).mTV()->isVisible());
  pageOf(w).mTV()->hide();
  EXPECT_EQ(pageOf(w).lbPath()->text(), P("主臥室")) << "the node under the pointer is shown";
  EXPECT_TRUE(pageOf(w).tv()->node(P("主臥室")).selected());
  ASSERT_TRUE(pageOf(w).mAddT()->isEnabled());
  pageOf(w).mAddT()->trigger();
  choose(w, {"木作工程"});
  EXPECT_EQ(w.model().tree().children(P("主臥室")),
            QStringList({P("主臥室/O'Neil 工種"), P("主臥室/木作工程")}));
  EXPECT_EQ(w.model().tree().children(P("客廳")).size(), 2);

  clickNode(w, P("客廳/木作工程"));
  clickNode(w, P("客廳/油漆工程"), Qt::RightButton);
  pageOf(w).mTV()->hide();
  dialogs.answer(Answer::Yes);
  pageOf(w).mDelN()->trigger();
  EXPECT_EQ(dialogs.last().prompt, "確定刪除 (" + P("客廳/油漆工程") + ")");
  EXPECT_FALSE(w.model().tree().contains(P("客廳/油漆工程")));
  EXPECT_TRUE(w.model().tree().contains(P("客廳/木作工程")));
}

TEST_F(Editing, APressBelowTheLastLineEditsNoLine) {
  frmQ& w = show();
  buildTree(w);
  clickNode(w, P("客廳/木作工程"));
  for (int r = 1; r <= 3; ++r) {
    press(w, r, ColName);
    typeInto(w, QString("l%1").arg(r));
  }
  // Back on the leaf its lines are followed by an empty one, as a new leaf offers.
  clickNode(w, P("客廳/油漆工程"));
  clickNode(w, P("客廳/木作工程"));
  EXPECT_EQ(gridColumn(w), QStringList({"l1", "l2", "l3", ""}));

  // With an editor open over l3, a press below the lines puts it away; what is typed next starts a new
  // line in the empty one and leaves every filled line as it was.
  press(w, 3, ColName);
  ASSERT_TRUE(pageOf(w).T()->isVisible());
  tavo::test::clickGridCell(pageOf(w).hfgQ(), pageOf(w).hfgQ()->rows(), ColName);
  EXPECT_FALSE(pageOf(w).T()->isVisible());
  EXPECT_EQ(pageOf(w).hfgQ()->row(), 4);
  QTest::keyClicks(w.focusWidget(), "x");
  EXPECT_EQ(gridColumn(w).mid(0, 4), QStringList({"l1", "l2", "l3", "x"}));
  // Saved and shown again, the leaf holds its four lines and offers a fifth.
  clickNode(w, P("客廳/油漆工程"));
  clickNode(w, P("客廳/木作工程"));
  EXPECT_EQ(gridColumn(w), QStringList({"l1", "l2", "l3", "x", ""}));
}

TEST_F(Editing, TheTotalsRowFollowsEveryRowCommandAtOnce) {
  frmQ& w = show();
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程"});
  for (int r = 1; r <= 3; ++r) {
    press(w, r, ColName);
    typeInto(w, QString("l%1").arg(r));
    press(w, r, ColQty);
    typeInto(w, "1");
    press(w, r, ColPrice);
    typeInto(w, QString::number(r * 100));
  }
  w.HideCellEditors();
  ASSERT_EQ(totals(w).first(), "600");
  const auto documentTotals = [&w] {
    const LineTotals t = computeLineTotals(w.model().viewLines(), false, false);
    return QStringList({t.sum, t.costSum, t.profit, t.ratio});
  };
  selectRows(w, 2, 2);
  rowMenu(w, 2, pageOf(w).mDelQ());
  EXPECT_EQ(totals(w), documentTotals());
  EXPECT_EQ(totals(w).first(), "400");
  selectRows(w, 1, 1);
  rowMenu(w, 1, pageOf(w).mCpq());
  rowMenu(w, 2, pageOf(w).mInsQcp());
  EXPECT_EQ(totals(w), documentTotals());
  EXPECT_EQ(totals(w).first(), "500");
}

TEST_F(Editing, TheKeyboardOpensMovesAndCancelsTheEditors) {
  frmQ& w = show();
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程"});
  w.document().SetLineCell(1, ColName, "櫃");
  auto* view = pageOf(w).hfgQ()->findChild<QTableView*>();
  // One key pressed on `target` as the keyboard gives it, with its text.
  const auto key = [](QWidget* target, int k, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
  };
  const auto focusCell = [&](int r, int c) {
    pageOf(w).hfgQ()->setRow(r);
    pageOf(w).hfgQ()->setCol(c);
    view->setFocus();
  };
  // A digit on the current quantity cell starts its editor with that digit.
  focusCell(1, ColQty);
  key(view, Qt::Key_1, "1");
  ASSERT_TRUE(pageOf(w).txt()->isVisible());
  QTest::keyClicks(pageOf(w).txt(), "2");
  EXPECT_EQ(w.model().GTxM(1, ColQty), "12");
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(1, ColQty), "12");
  // Enter walks on to the price; Esc there gives the line back what it had.
  const QStringList before = totals(w);
  const QString amountBefore = w.model().GTxM(1, ColAmount);
  key(pageOf(w).txt(), Qt::Key_Return, "\r");
  EXPECT_EQ(pageOf(w).hfgQ()->col(), ColPrice);
  QTest::keyClicks(pageOf(w).txt(), "300");
  EXPECT_EQ(w.model().GTxM(1, ColAmount), "3600");
  key(pageOf(w).txt(), Qt::Key_Escape);
  EXPECT_FALSE(pageOf(w).txt()->isVisible());
  EXPECT_EQ(w.model().GTxM(1, ColPrice), "");
  EXPECT_EQ(w.model().GTxM(1, ColAmount), amountBefore);
  EXPECT_EQ(w.model().GTxM(1, ColQty), "12");
  EXPECT_EQ(totals(w), before);
  EXPECT_TRUE(view->hasFocus());

  // F2 and Enter open the editor with the cell's text; a letter is refused by the number box.
  for (Qt::Key open : {Qt::Key_F2, Qt::Key_Return}) {
    focusCell(1, ColQty);
    key(view, open);
    ASSERT_TRUE(pageOf(w).txt()->isVisible()) << open;
    EXPECT_EQ(pageOf(w).txt()->text(), "12");
    key(pageOf(w).txt(), Qt::Key_Escape);
  }
  focusCell(1, ColQty);
  key(view, Qt::Key_A, "a");
  EXPECT_EQ(w.model().GTxM(1, ColQty), "12");

  // Tab leaves the name box for the next cell, the typed name kept; the arrows move from there.
  focusCell(1, ColName);
  key(view, Qt::Key_F2);
  ASSERT_TRUE(pageOf(w).T()->isVisible());
  key(pageOf(w).T(), Qt::Key_unknown, "門");
  key(pageOf(w).T(), Qt::Key_Tab);
  EXPECT_FALSE(pageOf(w).T()->isVisible());
  EXPECT_EQ(w.model().GTxM(1, ColName), "門");
  EXPECT_EQ(pageOf(w).hfgQ()->col(), ColName + 1);
  key(view, Qt::Key_Down);
  EXPECT_EQ(pageOf(w).hfgQ()->row(), 2);

  // Keys on cells without an editor open none.
  for (int col : {ColAmount, ColCostAmount}) {
    focusCell(1, col);
    key(view, Qt::Key_5, "5");
    EXPECT_FALSE(pageOf(w).txt()->isVisible()) << col;
  }
  // An inner node refuses as a press does.
  clickNode(w, Q);
  focusCell(1, ColQty);
  dialogs.answer(Answer::OK);
  key(view, Qt::Key_5, "5");
  EXPECT_EQ(dialogs.last().prompt, "以下還有階層 無法修改\r\n請點取最低階層\r\n再行修改 OK ");
  EXPECT_FALSE(pageOf(w).txt()->isVisible());
}

TEST_F(Editing, ControlSSavesThroughTheFileMenu) {
  frmQ& w = show();
  EXPECT_EQ(pageOf(w).mSaveF()->shortcut(), QKeySequence(QKeySequence::Save));
  const QString path = folder() + "/by-keys.tvo";
  dialogs.choose(path);
  pageOf(w).hfgQ()->setFocus();
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(w.CurrentFilePath(), path);
  for (QAction* a : {pageOf(w).mNew(), pageOf(w).mOpen()})
    EXPECT_FALSE(a->shortcut().isEmpty()) << a->text().toStdString();
}

TEST_F(Editing, PressesOnTheAmountColumnsOpenNoEditor) {
  frmQ& w = show();
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程"});
  ASSERT_EQ(pageOf(w).hfgQ()->rows(), 2);
  press(w, 1, ColQty);
  EXPECT_EQ(pageOf(w).hfgQ()->rows(), 12) << "a press on the last line gives ten more";
  for (int col : {ColAmount, ColCostAmount}) {
    press(w, 1, ColQty);
    ASSERT_TRUE(pageOf(w).txt()->isVisible());
    press(w, 1, col);
    EXPECT_FALSE(pageOf(w).txt()->isVisible()) << col;
    EXPECT_EQ(w.model().SelRow(), -1) << col;
    EXPECT_EQ(pageOf(w).hfgQ()->rows(), 12) << col;
  }
}

TEST_F(Editing, ThePageEndFollowsWhatIsTyped) {
  frmQ& w = show();
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程"});
  w.TogglePageEndPanel();
  ASSERT_EQ(pageOf(w).lbNtax()->text(), "0");
  clickNode(w, P("木作工程"));
  w.document().SetLineCell(1, ColName, "櫃");  // a line without a name is not kept
  press(w, 1, ColQty);
  typeInto(w, "2");
  press(w, 1, ColPrice);
  typeInto(w, "1000");
  EXPECT_EQ(pageOf(w).txtDp()->text(), "2000") << "the base 依總價";
  EXPECT_EQ(pageOf(w).lbNtax()->text(), "2000");
  EXPECT_EQ(pageOf(w).lbApr()->text(), "2100");
}

TEST_F(Editing, EnteringAnEmptyCostTakesThePrice) {
  frmQ& w = show();
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程"});
  press(w, 1, ColQty);
  typeInto(w, "3");
  press(w, 1, ColPrice);
  typeInto(w, "1200");
  ASSERT_EQ(totals(w), QStringList({"3600", "0", "3600", "1"}));
  press(w, 1, ColCost);
  EXPECT_EQ(pageOf(w).txt()->text(), "1200");
  EXPECT_EQ(numbers(w, 1), "3|1200|3600|1200|3600|1");
  EXPECT_EQ(totals(w), QStringList({"3600", "3600", "0", "1"})) << "the totals row follows at once";
}

TEST_F(Editing, RowsThroughTheRowMenu) {
  frmQ& w = showFiveLines();

  // A data cell opens no menu; a row's header offers copy and delete for that row, paste only after a
  // copy.
  press(w, 2, ColName, Qt::RightButton);
  EXPECT_FALSE(pageOf(w).mQ()->isVisible());
  press(w, 2, 0, Qt::RightButton);
  pageOf(w).mQ()->hide();
  EXPECT_TRUE(pageOf(w).mCpq()->isEnabled());
  EXPECT_TRUE(pageOf(w).mDelQ()->isEnabled());
  EXPECT_FALSE(pageOf(w).mPstQ()->isEnabled());

  // Lines 2 to 4 dragged from 4 up to 2, copied, inserted before line 1.
  selectRows(w, 4, 2);
  EXPECT_EQ(w.model().SelRow(), 4);
  EXPECT_EQ(w.model().SelRowEnd(), 2);
  rowMenu(w, 4, pageOf(w).mCpq());
  rowMenu(w, 1, pageOf(w).mInsQcp());
  EXPECT_EQ(gridColumn(w).mid(0, 8), QStringList({"l2", "l3", "l4", "l1", "l2", "l3", "l4", "l5"}));

  // Delete two lines, insert an empty one, paste over the last lines.
  selectRows(w, 2, 3);
  rowMenu(w, 2, pageOf(w).mDelQ());
  EXPECT_EQ(gridColumn(w).mid(0, 6), QStringList({"l2", "l1", "l2", "l3", "l4", "l5"}));
  rowMenu(w, 2, pageOf(w).mInsQ());
  EXPECT_EQ(gridColumn(w).mid(0, 7), QStringList({"l2", "", "l1", "l2", "l3", "l4", "l5"}));
  const int last = w.model().viewRowCount();
  rowMenu(w, last, pageOf(w).mPstQ());
  EXPECT_EQ(gridColumn(w).mid(last - 1, 3), QStringList({"l2", "l3", "l4"}));

  // Every line through the header's corner cell, deleted: one empty line is left.
  press(w, 0, 0);
  rowMenu(w, 0, pageOf(w).mDelQ());
  EXPECT_EQ(gridColumn(w), QStringList({""}));
}

// The row menu acts on the row under the pointer: a right press on the header of a row outside the
// lines chosen chooses that row, one inside them keeps them all.
TEST_F(Editing, ARightPressOnARowHeaderChoosesThatRow) {
  const struct {
    int from, to;  // rows chosen by a left drag on the headers first
    int pressed;   // then the header pressed with the right button
    QStringList left;
  } cases[] = {
      {2, 2, 4, {"l1", "l2", "l3", "l5"}},
      {4, 2, 2, {"l1", "l5"}},
      {1, 3, 5, {"l1", "l2", "l3", "l4"}},
  };
  for (const auto& c : cases) {
    frmQ& w = showFiveLines();
    selectRows(w, c.from, c.to);
    press(w, c.pressed, 0, Qt::RightButton);
    ASSERT_TRUE(pageOf(w).mQ()->isVisible()) << c.pressed;
    pageOf(w).mQ()->hide();
    ASSERT_TRUE(pageOf(w).mDelQ()->isEnabled()) << c.pressed;
    pageOf(w).mDelQ()->trigger();
    EXPECT_EQ(gridColumn(w).mid(0, c.left.size()), c.left) << c.pressed;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    dialogs.answer(Answer::No);
    w.close();
  }
}

using tavo::test::MouseWatch;

// The window's key paths, from the tree through a line entered with a work from the library and the
// context menus: every key goes to the control that has the focus (or to the menu shown), no mouse.
TEST_F(Editing, TheKeyPathsOfTheQuotationWindow) {
  frmQ& w = show();
  buildTree(w);
  clickNode(w, P("客廳/木作工程"));
  QWidget* grid = pageOf(w).hfgQ()->focusProxy();
  ASSERT_NE(grid, nullptr);
  treeWidget(w)->setFocus(Qt::OtherFocusReason);
  const MouseWatch mouse;

  const auto focusIn = [&w](const QWidget* control) {
    return w.focusWidget() == control || (control && control->isAncestorOf(w.focusWidget()));
  };
  const auto cell = [&w](int r, int c) { return pageOf(w).hfgQ()->textMatrix(r, c); };
  const auto at = [&w](int r, int c) { return pageOf(w).hfgQ()->row() == r && pageOf(w).hfgQ()->col() == c; };
  QMenu* const mTV = pageOf(w).mTV();
  QMenu* const mQ = pageOf(w).mQ();
  const struct Step {
    const char* what;
    QWidget* target;  // nullptr: the window's focus widget
    int key;
    Qt::KeyboardModifiers mods;
    std::function<bool()> then;
  } steps[] = {
      {"Menu key on the tree", nullptr, Qt::Key_Menu, {}, [&] { return mTV->isVisible(); }},
      {"Esc puts it away", mTV, Qt::Key_Escape, {}, [&] { return !mTV->isVisible(); }},
      {"Shift+F10 on the tree", nullptr, Qt::Key_F10, Qt::ShiftModifier,
       [&] { return mTV->isVisible() && pageOf(w).mDelN()->isEnabled(); }},
      {"Esc again", mTV, Qt::Key_Escape, {}, [&] { return !mTV->isVisible(); }},
      {"Tab from the tree", nullptr, Qt::Key_Tab, {}, [&] { return focusIn(grid) && at(1, ColName); }},
      {"a typed character opens the name box",
       nullptr,
       Qt::Key_X,
       {},
       [&] { return focusIn(pageOf(w).T()) && pageOf(w).T()->text() == "x"; }},
      {"Alt+Down drops the work list", nullptr, Qt::Key_Down, Qt::AltModifier,
       [&] {
         return focusIn(pageOf(w).Ls()) && pageOf(w).Ls()->currentItem() &&
                pageOf(w).Ls()->currentItem()->text() == "平頂天花板";
       }},
      {"Esc puts the list away",
       nullptr,
       Qt::Key_Escape,
       {},
       [&] {
         return !pageOf(w).Ls()->isVisible() && focusIn(pageOf(w).T()) && pageOf(w).T()->text() == "x";
       }},
      {"F4 drops it again", nullptr, Qt::Key_F4, {}, [&] { return focusIn(pageOf(w).Ls()); }},
      {"Down moves in the list",
       nullptr,
       Qt::Key_Down,
       {},
       [&] { return pageOf(w).Ls()->currentItem()->text() == "造型隔間牆"; }},
      {"Enter picks the work: the grid, on the next cell",
       nullptr,
       Qt::Key_Return,
       {},
       [&] {
         return cell(1, ColName) == "造型隔間牆" && cell(1, ColUnit) == "尺" && cell(1, ColCost) == "1000" &&
                !pageOf(w).Ls()->isVisible() && !pageOf(w).T()->isVisible() && focusIn(grid) &&
                at(1, ColSpec);
       }},
      {"Enter edits that cell",
       nullptr,
       Qt::Key_Return,
       {},
       [&] { return pageOf(w).cbD()->isVisible() && focusIn(pageOf(w).cbD()); }},
      {"Esc back to the grid",
       nullptr,
       Qt::Key_Escape,
       {},
       [&] { return !pageOf(w).cbD()->isVisible() && focusIn(grid) && at(1, ColSpec); }},
      {"Shift+F10 on the line: its row menu, the line chosen", nullptr, Qt::Key_F10, Qt::ShiftModifier,
       [&] {
         return mQ->isVisible() && pageOf(w).mDelQ()->isEnabled() && pageOf(w).mCpq()->isEnabled() &&
                w.model().lineSelected(1) && !w.model().lineSelected(2);
       }},
      {"Esc puts the row menu away", mQ, Qt::Key_Escape, {}, [&] { return !mQ->isVisible(); }},
      {"Down, then the Menu key", nullptr, Qt::Key_Down, {}, [&] { return at(2, ColSpec); }},
      {"the Menu key on line 2",
       nullptr,
       Qt::Key_Menu,
       {},
       [&] { return mQ->isVisible() && w.model().lineSelected(2) && !w.model().lineSelected(1); }},
      {"Esc", mQ, Qt::Key_Escape, {}, [&] { return !mQ->isVisible() && focusIn(grid); }},
  };
  for (const Step& step : steps) {
    QWidget* target = step.target ? step.target : w.focusWidget();
    ASSERT_NE(target, nullptr) << step.what;
    QTest::keyClick(target, Qt::Key(step.key), step.mods);
    EXPECT_TRUE(step.then()) << step.what << " (focus: "
                             << (w.focusWidget() ? w.focusWidget()->objectName().toStdString() : "none")
                             << ")";
  }
  EXPECT_EQ(mouse.events, 0);
}

// Tab walks the controls a user works with, each once, in the order they stand; in the grid it walks the
// cells shown, starting from the first line's, and leaves it past the last.
TEST_F(Editing, TheTabStopsOfTheQuotationWindow) {
  frmQ& w = show();
  buildTree(w);
  clickNode(w, P("客廳/木作工程"));
  pageOf(w).cmdC()->setFocus(Qt::TabFocusReason);
  tavo::ui::FlexGrid* grid = pageOf(w).hfgQ();
  QStringList stops;
  for (int i = 0; i < 60 && (stops.isEmpty() || stops.last() != "cmdC" || stops.size() == 1); ++i) {
    QWidget* focus = w.focusWidget();
    ASSERT_NE(focus, nullptr);
    // The control a user sees: the tree and the grid for the views inside them.
    QWidget* control = focus;
    for (QWidget* outer : std::initializer_list<QWidget*>{pageOf(w).tv(), grid})
      if (outer->isAncestorOf(focus)) control = outer;
    if (control == grid) {
      EXPECT_GE(grid->row(), 1) << "a line's cell, not a heading";
      EXPECT_GT(grid->colWidth(grid->col()), 0) << "a cell shown, col " << grid->col();
    }
    if (stops.isEmpty() || stops.last() != control->objectName()) stops << control->objectName();
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  EXPECT_EQ(stops, QStringList({"cmdC", "txtCn", "cbEcn", "cbSal", "cmdK", "cbK", "txtNo", "txtAddr", "DTP",
                                "tv", "hfgQ", "cmdPe", "cmdC"}));
}

TEST_F(Editing, ADoubleClickOnAPathOpensThatLeaf) {
  frmQ& w = show();
  buildTree(w);
  clickNode(w, P("客廳/油漆工程"));
  press(w, 1, ColName);
  typeInto(w, "面漆");
  clickNode(w, P("主臥室/O'Neil 工種"));
  press(w, 1, ColName);
  typeInto(w, "特殊工項");
  clickNode(w, Q);
  EXPECT_EQ(gridColumn(w), QStringList({"面漆", "特殊工項"}));
  ASSERT_EQ(pageOf(w).hfgQ()->textMatrix(2, ColPath), P("主臥室/O'Neil 工種"));
  // The tooltip of the path column follows the row under the pointer.
  const QRect cell = pageOf(w).hfgQ()->cellRect(2, ColPath);
  edit(w).hfgQ_MouseMove(tavo::ui::pixelsToTwipsX(cell.center().x()),
                         tavo::ui::pixelsToTwipsY(cell.center().y()));
  EXPECT_EQ(pageOf(w).hfgQ()->toolTip(), P("主臥室/O'Neil 工種"));

  dialogs.clear();
  const QPoint p = pageOf(w).hfgQ()->cellRect(2, ColPath).center();
  QWidget* target = pageOf(w).hfgQ()->childAt(p);
  QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(pageOf(w).hfgQ(), p));
  EXPECT_TRUE(dialogs.shown().empty()) << "the press before the double click refuses nothing";
  EXPECT_EQ(pageOf(w).lbPath()->text(), P("主臥室/O'Neil 工種"));
  EXPECT_TRUE(pageOf(w).tv()->node(P("主臥室/O'Neil 工種")).selected());
  EXPECT_EQ(gridColumn(w), QStringList({"特殊工項", ""})) << "and the empty line a leaf offers";
}

TEST_F(Editing, TheTooltipRowFollowsTheScroll) {
  frmQ& w = show();
  treeMenu(w, pageOf(w).mAddA());
  choose(w, {"客廳"});
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程", "油漆工程"});
  for (const char* leaf : {"客廳/木作工程", "客廳/油漆工程"}) {
    clickNode(w, P(leaf));
    w.document().appendEmptyViewLines(39);
    for (int r = 1; r <= 40; ++r) w.document().SetLineCell(r, ColName, QString("%1-%2").arg(leaf).arg(r));
  }
  clickNode(w, Q);
  QCoreApplication::processEvents();
  pageOf(w).hfgQ()->setTopRow(35);
  QCoreApplication::processEvents();
  const QRect cell = pageOf(w).hfgQ()->cellRect(41, ColPath);
  ASSERT_TRUE(pageOf(w).hfgQ()->rect().contains(cell.center()));
  edit(w).hfgQ_MouseMove(tavo::ui::pixelsToTwipsX(cell.center().x()),
                         tavo::ui::pixelsToTwipsY(cell.center().y()));
  EXPECT_EQ(pageOf(w).hfgQ()->toolTip(), P("客廳/油漆工程"));
}

TEST_F(Editing, RatioAndTotalAdjustmentsFromTheTotalsRow) {
  frmQ& w = show();
  buildTree(w);
  clickNode(w, P("客廳/木作工程"));
  fillOneLine(w);

  dialogs.type("abc").answer(Answer::OK).type("1.5");
  QTest::mouseDClick(pageOf(w).lbSc(), Qt::LeftButton);
  EXPECT_EQ(dialogs.messages(), QStringList({"請輸入數字"}));
  EXPECT_EQ(numbers(w, 1), "1|1200|1200|800||1.5");
  EXPECT_EQ(pageOf(w).lbSumT()->text(), "1200");

  dialogs.type("1500");
  QTest::mouseDClick(pageOf(w).lbSum(), Qt::LeftButton);
  EXPECT_EQ(numbers(w, 1), "1|1500|1500|800||1.875");
  dialogs.cancelInput();
  QTest::mouseDClick(pageOf(w).lbSum(), Qt::LeftButton);
  EXPECT_EQ(numbers(w, 1), "1|1500|1500|800||1.875");

  // At an area holding work types both are refused.
  dialogs.clear();
  clickNode(w, P("客廳"));
  dialogs.answer(Answer::OK).answer(Answer::OK);
  QTest::mouseDClick(pageOf(w).lbSc(), Qt::LeftButton);
  QTest::mouseDClick(pageOf(w).lbSum(), Qt::LeftButton);
  EXPECT_EQ(dialogs.messages(),
            QStringList({"修改比例只能在最上層或最底層修改 OK ", "修改比例只能在最上層或最底層修改 OK "}));

  // A leaf without amounts: no total to scale.
  dialogs.clear();
  clickNode(w, P("客廳/油漆工程"));
  dialogs.answer(Answer::OK);
  QTest::mouseDClick(pageOf(w).lbSum(), Qt::LeftButton);
  EXPECT_EQ(dialogs.messages(), QStringList({"合計為 0,無法依金額調整比例"}));
}

TEST_F(Editing, ABlankAnswerEndsEitherAdjustment) {
  frmQ& w = show();
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程"});
  fillOneLine(w);
  for (QLabel* label : {pageOf(w).lbSc(), pageOf(w).lbSum()}) {
    dialogs.type("  ");
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << label->objectName().toStdString();
    EXPECT_EQ(numbers(w, 1), "1|1000|1000|800||1.25");
  }
}

TEST_F(Editing, AdjustmentsAreRefusedWhilePricesOrCostsAreHidden) {
  frmQ& w = show(0xFFF & ~2);
  treeMenu(w, pageOf(w).mAddT());
  choose(w, {"木作工程"});
  dialogs.answer(Answer::OK).answer(Answer::OK);
  QTest::mouseDClick(pageOf(w).lbSc(), Qt::LeftButton);
  QTest::mouseDClick(pageOf(w).lbSum(), Qt::LeftButton);
  EXPECT_EQ(dialogs.messages().size(), 2);
  EXPECT_EQ(dialogs.messages().value(0), "您沒有檢視單價及成本的權限,無法修改比例");
}

TEST_F(Editing, NamesOnViewGoIntoTheLibrary) {
  frmQ& w = show();
  buildTree(w);
  clickNode(w, P("客廳/木作工程"));
  const char* names[] = {"平頂天花板", "新做書櫃", "", "新做鞋櫃"};
  for (int r = 0; r < 4; ++r) {
    press(w, r + 1, ColName);
    typeInto(w, names[r]);
  }
  rowMenu(w, 1, pageOf(w).mAdd2W());
  frmAddw* result = frmAddw::instance();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(addedNamesPage(result).lb2()->text(), "總共加入2筆");
  ASSERT_EQ(addedNamesPage(result).lstW()->count(), 1);
  EXPECT_EQ(addedNamesPage(result).lstW()->item(0)->text(), "平頂天花板");
  result->close();
  // The new works follow the type's works.
  auto rs = tavo::shell::session().mainDatabase->openRecordset(
      "select w, sort from t2w where t = ? order by sort", {"木作工程"});
  QStringList works;
  for (; !rs.eof(); rs.moveNext()) works << rs.text(0) + ":" + rs.text(1);
  EXPECT_EQ(works, QStringList({"平頂天花板:2", "造型隔間牆:3", "新做書櫃:4", "新做鞋櫃:5"}));

  // Without the library edit right the entry is disabled, and the command refuses.
  frmQ& w2 = show(0xFFF & ~(1 << 9));
  press(w2, 0, 0, Qt::RightButton);
  pageOf(w2).mQ()->hide();
  EXPECT_FALSE(pageOf(w2).mAdd2W()->isEnabled());
}

// A quotation with the number box open over a cell, for a look by eye (run under Xvfb for a real screen).
TEST_F(Editing, ScreenshotWithAnEditorOpen) {
  tavo::shell::installFonts();
  frmQ& w = show();
  buildTree(w);
  clickNode(w, P("客廳/木作工程"));
  press(w, 1, ColName);
  QTest::mouseClick(pageOf(w).c(), Qt::LeftButton);
  QListWidgetItem* work = pageOf(w).Ls()->findItems("平頂天花板", Qt::MatchExactly).value(0);
  QTest::mouseClick(pageOf(w).Ls()->viewport(), Qt::LeftButton, {},
                    pageOf(w).Ls()->visualItemRect(work).center());
  press(w, 2, ColName);
  typeInto(w, "拆除舊地板");
  press(w, 2, ColQty);
  typeInto(w, "12");
  QCoreApplication::processEvents();
  ASSERT_TRUE(pageOf(w).txt()->isVisible());
  // The number box lies over the quantity cell of line 2, two pixels inside it.
  const QRect cell = pageOf(w).hfgQ()->cellRect(2, ColQty, pageOf(w).txt()->parentWidget());
  EXPECT_EQ(pageOf(w).txt()->geometry().topLeft(), cell.topLeft() + QPoint(2, 2));
  EXPECT_EQ(pageOf(w).txt()->width(), cell.width());
  const QImage image = w.grab().toImage();
  ASSERT_FALSE(image.isNull());
  // TAVO3_SCREENSHOT_DIR=/tmp keeps the picture.
  const QString dir = qEnvironmentVariable("TAVO3_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    EXPECT_TRUE(image.save(dir + "/frmq_editing.png"));
  }
}

}  // namespace
}  // namespace tavo::quotation::test

namespace tavo::quotation::test {
namespace {

// Keys sent to the control that holds the focus, or to the pop-up menu that is open.
void keyTo(frmQ& w, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
  QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : w.focusWidget();
  ASSERT_NE(target, nullptr);
  QTest::keyClick(target, k, mods);
}

// Walks an open pop-up menu with the arrows to each caption in turn: Right opens a submenu, Enter
// chooses the last entry.
void menuPath(frmQ& w, const QStringList& captions) {
  for (int i = 0; i < captions.size(); ++i) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu open for " << captions[i].toStdString();
    for (int guard = 0; guard < 20 && !(menu->activeAction() && menu->activeAction()->text() == captions[i]);
         ++guard)
      QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_TRUE(menu->activeAction() && menu->activeAction()->text() == captions[i])
        << captions[i].toStdString();
    QTest::keyClick(menu, i + 1 < captions.size() ? Qt::Key_Right : Qt::Key_Return);
  }
  (void)w;
}

// The chooser's entry of that text made current with the arrows, then Enter.
void chooseByKeys(frmQ& w, const QString& entry) {
  QListWidget* list = pageOf(w).lstAK();
  ASSERT_TRUE(list->hasFocus());
  QTest::keyClick(list, Qt::Key_Home);
  for (int guard = 0; guard < 30 && list->currentItem()->text() != entry; ++guard)
    QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->currentItem()->text(), entry);
  QTest::keyClick(list, Qt::Key_Return);
}

// The tree's current node moved with the arrows to `key`.
void treeTo(frmQ& w, const QString& key) {
  QWidget* view = treeWidget(w);
  ASSERT_TRUE(view->hasFocus());
  QTest::keyClick(view, Qt::Key_Home);
  for (int guard = 0; guard < 30 && w.model().NodeKey() != key; ++guard) QTest::keyClick(view, Qt::Key_Down);
  ASSERT_EQ(w.model().NodeKey(), key);
}

}  // namespace

// A quotation of three areas, one of them the library's unnamed one, each with a work type and a line,
// made and renamed with the keys alone: the tree menu and the chooser from the Menu key, the focus back
// on the new node, F6 between the panes, Alt+Down on a name cell, F2 to rename.
TEST_F(Editing, AQuotationOfThreeAreasOneUnnamedMadeWithTheKeysAlone) {
  tavo::db::Database::open(mainDbPath())
      ->execute(QStringLiteral("insert into k2a (k, a, sort) values (?, ?, ?)"), {"室內裝修", "", 3});
  frmQ& w = show();
  treeWidget(w)->setFocus(Qt::OtherFocusReason);
  const MouseWatch mouse;
  QWidget* grid = pageOf(w).hfgQ()->focusProxy();
  const auto focusIn = [&w](const QWidget* control) {
    return w.focusWidget() == control || (control && control->isAncestorOf(w.focusWidget()));
  };
  const struct {
    QString area, type, line;
  } areas[] = {{"客廳", "木作工程", "天花板"}, {"主臥室", "油漆工程", "面漆"}, {"", "木作工程", "隔間"}};
  for (const auto& a : areas) {
    SCOPED_TRACE(a.area.toStdString());
    treeTo(w, Q);
    keyTo(w, Qt::Key_Menu);
    menuPath(w, {"新增", "新增區域"});
    chooseByKeys(w, a.area);
    const QString area = Q + QuoteTree::PathSeparator + a.area;
    EXPECT_EQ(w.model().NodeKey(), area);
    EXPECT_TRUE(focusIn(pageOf(w).tv())) << "the keys are back on the tree";
    EXPECT_TRUE(pageOf(w).tv()->node(area).selected());
    EXPECT_GT(treeWidget(w)->visualItemRect(treeItem(w, area)).height(), 0);
    keyTo(w, Qt::Key_F10, Qt::ShiftModifier);
    menuPath(w, {"新增", "新增工種"});
    chooseByKeys(w, a.type);
    const QString leaf = area + QuoteTree::PathSeparator + a.type;
    EXPECT_EQ(w.model().NodeKey(), leaf);
    EXPECT_TRUE(focusIn(pageOf(w).tv()));
    keyTo(w, Qt::Key_F6);
    ASSERT_TRUE(focusIn(grid));
    keyTo(w, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(pageOf(w).T()->isVisible()) << "Alt+Down on the name cell opens its editor";
    EXPECT_TRUE(focusIn(pageOf(w).Ls())) << "with the work list dropped";
    keyTo(w, Qt::Key_Escape);
    pageOf(w).T()->selectAll();
    for (QChar c : a.line) {
      QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w.focusWidget(), &typed);
    }
    keyTo(w, Qt::Key_F6);
    EXPECT_FALSE(pageOf(w).T()->isVisible());
    EXPECT_TRUE(focusIn(pageOf(w).tv())) << "F6 from the line back to the tree";
    keyTo(w, Qt::Key_F6);
    EXPECT_TRUE(focusIn(grid));
    keyTo(w, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(focusIn(pageOf(w).tv())) << "Shift+Tab from the first cell";
    EXPECT_EQ(w.model().GTxM(1, ColName), a.line);
  }
  const QString unnamed = Q + QuoteTree::PathSeparator;
  EXPECT_EQ(w.model().tree().children(Q), QStringList({P("客廳"), P("主臥室"), unnamed}));

  // F2 renames 主臥室; its work type and line follow.
  treeTo(w, P("主臥室"));
  dialogs.type("主臥房");
  keyTo(w, Qt::Key_F2);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("請輸入新的名稱"));
  EXPECT_EQ(w.model().tree().children(Q), QStringList({P("客廳"), P("主臥房"), unnamed}));
  EXPECT_EQ(pageOf(w).tv()->node(P("主臥房")).text(), "主臥房");
  treeTo(w, P("主臥房/油漆工程"));
  EXPECT_EQ(w.model().GTxM(1, ColName), "面漆");
  // A name a sibling carries is refused; nothing changes.
  treeTo(w, P("主臥房"));
  dialogs.clear();
  dialogs.type("客廳").answer(Answer::OK);
  keyTo(w, Qt::Key_F2);
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(w.model().NodeKey(), P("主臥房"));

  // The unnamed area shows its placeholder row and is chosen with the arrows like any other.
  treeTo(w, unnamed + QuoteTree::PathSeparator + "木作工程");
  EXPECT_EQ(w.model().GTxM(1, ColName), "隔間");
  treeTo(w, Q);
  EXPECT_EQ(w.model().viewRowCount(), 3);
  EXPECT_EQ(mouse.events, 0);
}

// The chooser takes the keys as it shows: opened by the keys, it has the focus and its window is active,
// and what is typed at once where the focus was (a window manager may hand the focus over late) reaches
// it. Tab takes the focus away, and with it the keys; once it is put away the tree has them again.
TEST_F(Editing, TheChooserTakesTheKeysTypedAsItShows) {
  frmQ& w = show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  treeWidget(w)->setFocus(Qt::OtherFocusReason);
  const MouseWatch mouse;
  QListWidget* const list = pageOf(w).lstAK();
  const auto open = [&] {
    treeTo(w, Q);
    QTest::keyClick(treeWidget(w), Qt::Key_Menu);
    QApplication::processEvents();  // the menu comes up
    ASSERT_NE(pageOf(w).mTV()->activeAction(), nullptr);
    EXPECT_EQ(pageOf(w).mTV()->activeAction()->text(), "新增") << "the first entry highlighted";
    menuPath(w, {"新增", "新增區域"});
    ASSERT_TRUE(list->isVisible());
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(QApplication::activeWindow(), &w);
  };
  const auto type = [](QWidget* to, const QString& text) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(to, &key);
  };
  open();
  type(treeWidget(w), "主");
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->text(), "主臥室");
  QTest::keyClick(treeWidget(w), Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(w.model().tree().children(Q), QStringList{P("主臥室")});
  EXPECT_EQ(w.focusWidget(), treeWidget(w));
  EXPECT_EQ(w.model().NodeKey(), P("主臥室"));
  QTest::keyClick(treeWidget(w), Qt::Key_Up);
  EXPECT_EQ(w.model().NodeKey(), Q) << "put away, the chooser leaves the keys to the tree";

  open();
  QTest::keyClick(list, Qt::Key_Tab);
  ASSERT_FALSE(list->hasFocus());
  QWidget* next = w.focusWidget();
  QTest::keyClick(next, Qt::Key_Escape);
  EXPECT_TRUE(list->isVisible()) << "after Tab the keys are the focused control's";
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(mouse.events, 0);
}

// A menu the keyboard opens highlights its first enabled entry, so Enter chooses it: the line's row menu
// from Shift+F10 and the Menu key, and the chooser's menu (確定 is off until an entry is selected).
TEST_F(Editing, MenusTheKeyboardOpensHighlightTheirFirstEnabledEntry) {
  frmQ& w = show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  buildTree(w);
  treeWidget(w)->setFocus(Qt::OtherFocusReason);
  treeTo(w, P("客廳/木作工程"));
  keyTo(w, Qt::Key_Tab);
  ASSERT_TRUE(pageOf(w).hfgQ()->isAncestorOf(w.focusWidget()));
  const auto firstEnabled = [](const QMenu* menu) -> QAction* {
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible() && a->isEnabled()) return a;
    return nullptr;
  };
  const struct {
    const char* what;
    std::function<void()> open;
    QMenu* menu;
  } cases[] = {
      {"Shift+F10 on a line", [&] { keyTo(w, Qt::Key_F10, Qt::ShiftModifier); }, pageOf(w).mQ()},
      {"the Menu key on a line", [&] { keyTo(w, Qt::Key_Menu); }, pageOf(w).mQ()},
      {"the Menu key on the chooser",
       [&] {
         keyTo(w, Qt::Key_F6);
         treeTo(w, P("客廳"));
         keyTo(w, Qt::Key_Menu);
         menuPath(w, {"新增", "新增工種"});
         keyTo(w, Qt::Key_Menu);
       },
       pageOf(w).mADAK()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    QApplication::processEvents();  // the menu comes up
    ASSERT_TRUE(c.menu->isVisible());
    ASSERT_NE(firstEnabled(c.menu), nullptr);
    EXPECT_EQ(c.menu->activeAction(), firstEnabled(c.menu));
    QTest::keyClick(c.menu, Qt::Key_Escape);
    EXPECT_FALSE(c.menu->isVisible());
  }
  EXPECT_EQ(pageOf(w).mADAK()->activeAction(), nullptr);
  EXPECT_FALSE(pageOf(w).mADakO()->isEnabled());
}

// 頁尾備註>> is a stop of the Tab ring with a focus that shows, and Space opens and closes the panel.
TEST_F(Editing, ThePageEndButtonTakesTheFocusByTabAndSpacePressesIt) {
  frmQ& w = show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QPushButton* const button = pageOf(w).cmdPe();
  const QImage unfocused = button->grab().toImage();
  treeWidget(w)->setFocus(Qt::OtherFocusReason);
  for (int guard = 0; guard < 40 && w.focusWidget() != button; ++guard) keyTo(w, Qt::Key_Tab);
  ASSERT_EQ(w.focusWidget(), button);
  EXPECT_NE(button->grab().toImage(), unfocused) << "the focus shows on the button";
  const bool shown = pageOf(w).frmPe()->isVisible();
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_NE(pageOf(w).frmPe()->isVisible(), shown);
  QTest::keyClick(w.focusWidget(), Qt::Key_Space);
  EXPECT_EQ(pageOf(w).frmPe()->isVisible(), shown);
}

// The ratio and total adjustments of the totals row from the menu bar, without a double-click.
TEST_F(Editing, RatioAndTotalAdjustmentsFromTheMenu) {
  frmQ& w = show();
  buildTree(w);
  clickNode(w, P("客廳/木作工程"));
  fillOneLine(w);
  const MouseWatch mouse;
  auto* ratio = w.findChild<QAction*>("mRatioAll");
  auto* total = w.findChild<QAction*>("mScaleTotal");
  ASSERT_TRUE(ratio && total);
  EXPECT_TRUE(pageOf(w).mCalset()->actions().contains(ratio));
  dialogs.type("1.5");
  ratio->trigger();
  EXPECT_EQ(numbers(w, 1), "1|1200|1200|800||1.5");
  dialogs.type("1500");
  total->trigger();
  EXPECT_EQ(numbers(w, 1), "1|1500|1500|800||1.875");
  EXPECT_EQ(mouse.events, 0);
}

}  // namespace tavo::quotation::test

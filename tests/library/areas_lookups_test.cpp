// The library window's frame, its areas tab and its lookup-lists tab.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "library/frmEm.h"
#include "windowfixture.h"

namespace tavo::test {
namespace {

// Gathers the areas in reading order by joining the text of each grid from the first to the last
// visible one; hidden grids past lastVisibleAreaGrid are skipped. For 22 areas, grid 0 gives A1 to
// A20 and grid 1 gives A21 and A22.
QStringList areasOf(library::frmEng& w) {
  QStringList all;
  const LibraryPage page(w);
  for (int g = 0; g <= w.lastVisibleAreaGrid(); ++g) all << column(page.hfgA(g));
  return all;
}

// Both ends are included, so (2, 4) gives A2, A3 and A4. This is the naming the tests compare the
// seeded areas against.
QStringList expectedAreas(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << QString("A%1").arg(i);
  return out;
}

}  // namespace

// The window opens on tab 2, the lookup lists. The area apply buttons start disabled, and the
// lists are written only when the window closes.
TEST_F(LibraryWindowTest, OpensOnTheLookupListsAndSavesTypedEntriesWhenClosed) {
  seedNames("u", {"式", "m"});
  seedNames(QStringLiteral("工班"), {"水電"});
  auto& w = open();
  const LibraryPage page(w);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("工程資料"));
  EXPECT_EQ(page.Tab1()->tab(), 2);
  EXPECT_EQ(page.Tab1()->tabText(2), QStringLiteral("其他詞庫"));
  EXPECT_FALSE(page.cmAp()->isEnabled());
  EXPECT_FALSE(page.cmWp()->isEnabled());
  EXPECT_FALSE(page.cmDp()->isEnabled());
  ui::FlexGrid* units = page.hfgS(0);
  ASSERT_EQ(column(units), (QStringList{"式", "m"}));
  EXPECT_EQ(page.lbS(0)->text(), QStringLiteral("單位："));

  // The first click on a filled list adds an empty row; clicking it opens the editor there.
  click(units, 0, 0);
  // Two stored entries plus the one empty row added by the first click.
  ASSERT_EQ(units->rows(), 3);
  // Row 2 is the empty row just added, so this click opens the editor instead of adding a row.
  click(units, 2, 0);
  EXPECT_EQ(units->rows(), 3) << "a second click must not add another empty row";
  ASSERT_TRUE(page.txtS()->isVisible());
  type(page.txtS(), QStringLiteral("組"));
  EXPECT_EQ(units->textMatrix(2, 0), QStringLiteral("組"));
  // Clearing a middle entry keeps its place as an empty entry.
  click(units, 1, 0);
  // The list is full again now that 組 fills row 2, so this click adds one more empty row. That
  // trailing row is not stored on close, as the three rows checked below show.
  EXPECT_EQ(units->rows(), 4);
  page.txtS()->clear();
  // An empty list gets its first row on a click; left unused, the list stays empty.
  click(page.hfgS(4), 0, 0);
  EXPECT_EQ(page.hfgS(4)->rows(), 1);
  // A right click adds no row and opens no editor.
  ui::FlexGrid* crews = page.hfgS(6);
  // The crews list holds one seeded entry, so a left click would have made two rows.
  click(crews, 0, 0, Qt::RightButton);
  EXPECT_EQ(crews->rows(), 1);

  ASSERT_TRUE(w.close());
  // 式 keeps sort 1. The cleared 'm' stays at sort 2 as an empty entry. 組 gets sort 3, and the
  // unused fourth row is dropped.
  EXPECT_EQ(rows("select sort, u from u"), (QStringList{"1|式", "2|", "3|組"}));
  EXPECT_EQ(rows(QStringLiteral("select w_id, 工班 from 工班")), QStringList{QStringLiteral("1|水電")});
  // Neither the untouched crews list nor the payment list gets rows written, and no message box is
  // raised on close.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from 付款")), QStringList{"0"});
  EXPECT_TRUE(dialogs.shown().empty());
}

// Clicking at row index rows(), just past the last entry, appends an empty entry. This is done
// twice so the second click lands below the entry typed in the first pass.
TEST_F(LibraryWindowTest, AClickBelowTheEntriesStartsANewOneAndNeverEditsTheLast) {
  seedNames("u", {QStringLiteral("式"), "m"});
  auto& w = open();
  const LibraryPage page(w);
  ui::FlexGrid* units = page.hfgS(0);
  for (const QString& entry : {QStringLiteral("組"), QStringLiteral("坪")}) {
    // The editor must open empty here; it must not open over the previous last entry.
    click(units, units->rows(), 0);
    ASSERT_TRUE(page.txtS()->isVisible());
    EXPECT_TRUE(page.txtS()->text().isEmpty()) << "the editor lies over the new, empty row";
    type(page.txtS(), entry);
  }
  EXPECT_EQ(column(units),
            (QStringList{QStringLiteral("式"), "m", QStringLiteral("組"), QStringLiteral("坪")}));
}

// The program-exit hook returns true with no library window open. With a window open, it writes
// that window's typed entries, here into list 12, stored in table sc.
TEST_F(LibraryWindowTest, ProgramExitSavesTheLookupListsOfAnOpenWindow) {
  EXPECT_TRUE(library::saveOpenLibraryLists()) << "no window open: nothing to do";
  auto& w = open();
  const LibraryPage page(w);
  click(page.hfgS(12), 0, 0);
  type(page.txtS(), "1.2");
  EXPECT_TRUE(library::saveOpenLibraryLists());
  EXPECT_EQ(rows("select sort, sc from sc"), QStringList{"1|1.2"});
}

// Rights 1024 make the user read-only. Setting every unit's sort to 7 makes any rewrite visible,
// because a save renumbers from 1, as the first test shows.
TEST_F(LibraryWindowTest, ReadOnlyUserChangesNothing) {
  tavo::shell::session().user.rights = 1024;
  seedNames(QStringLiteral("別"), {"甲"});
  seedAreas("甲", 3);
  seedNames("u", {"式"});
  db->execute("update u set sort = 7");
  int prints = 0;
  // Counts every print request. The hidden buttons below must leave it at zero.
  library::setLibraryPrintHandler([&prints](library::LibraryPrint) { ++prints; });
  auto& w = open();
  const LibraryPage page(w);
  EXPECT_FALSE(page.cmEdK()->isEnabled());
  EXPECT_FALSE(page.Command2()->isEnabled());
  for (QPushButton* b : {page.cmdPrK(), page.cmdPrt(), page.cmdPrd(), page.cmdPo()}) {
    EXPECT_TRUE(b->isHidden());
    b->click();  // a hidden button clicked another way still prints nothing
  }
  EXPECT_EQ(prints, 0);
  for (QToolButton* b :
       {page.cmdUpA(), page.cmdDnA(), page.cmdUpW(), page.cmdDnW(), page.cmUpD(), page.cmDnD()})
    EXPECT_FALSE(b->isEnabled());
  // For the read-only user a click on a filled list adds no empty row and opens no editor.
  click(page.hfgS(0), 0, 0);
  EXPECT_EQ(page.hfgS(0)->rows(), 1);
  EXPECT_FALSE(page.txtS()->isVisible());
  page.Tab1()->setTab(0);
  // Right clicks on an area grid and on the other tab's grid would open a popup menu for an
  // editing user. Here the recorded menu list must stay empty.
  click(page.hfgA(0), 1, 0, Qt::RightButton);
  page.Tab1()->setTab(1);
  click(page.hfgW(), 0, 0, Qt::RightButton);
  EXPECT_TRUE(menus.isEmpty());
  // Even a routine reached another way writes nothing.
  w.cmdUpA_Click();
  w.mDelA_Click();
  EXPECT_FALSE(w.areasPending());
  EXPECT_FALSE(w.ApplyAreas());
  ASSERT_TRUE(w.close());
  // The sort is still 7, so closing rewrote nothing, and the category still has its three areas.
  EXPECT_EQ(rows("select sort, u from u"), QStringList{"7|式"});
  EXPECT_EQ(rows("select count(*) from k2a"), QStringList{"3"});
  // The handler is set through a free function and outlives the window, so it is cleared before
  // the next test.
  library::setLibraryPrintHandler(nullptr);
}

// Without a registered print, the four print buttons are shown but disabled. After registering, a
// second window sends one request per click, and the kind depends on the button.
TEST_F(LibraryWindowTest, PrintButtonsCallTheRegisteredPrint) {
  auto& w = open();
  const LibraryPage page(w);
  for (QPushButton* b : {page.cmdPrK(), page.cmdPrt(), page.cmdPrd(), page.cmdPo()}) {
    EXPECT_FALSE(b->isHidden());
    EXPECT_FALSE(b->isEnabled()) << "no print registered yet";
  }
  w.close();
  QList<library::LibraryPrint> printed;
  library::setLibraryPrintHandler([&](library::LibraryPrint k) { printed << k; });
  auto& w2 = open();
  const LibraryPage page2(w2);
  page2.cmdPo()->click();
  page2.Tab1()->setTab(0);
  page2.cmdPrK()->click();
  library::setLibraryPrintHandler(nullptr);
  EXPECT_EQ(printed, (QList<library::LibraryPrint>{library::LibraryPrint::LookupLists,
                                                   library::LibraryPrint::Categories}));
}

// Areas fill grids of twenty rows each, side by side. Switching categories reuses grids already
// made and hides the surplus, so the grid count only grows.
TEST_F(LibraryWindowTest, AreasShowAsNewspaperColumnsOfTwenty) {
  seedNames(QStringLiteral("別"), {"二十", "廿一", "四十", "空"});
  seedAreas(QStringLiteral("二十"), 20);
  seedAreas(QStringLiteral("廿一"), 21);
  seedAreas(QStringLiteral("四十"), 40);
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  EXPECT_EQ(page.cbK()->currentText(), QStringLiteral("二十"));
  EXPECT_EQ(w.lastVisibleAreaGrid(), 0);
  EXPECT_EQ(page.hfgA(0)->rows(), 20);
  EXPECT_EQ(page.hfgA(0)->topRow(), 0);
  EXPECT_TRUE(page.hfgA(0)->cellRect(19, 0).bottom() < page.hfgA(0)->height())
      << "20 rows fit without scrolling";

  // lastGrid is the index of the last visible grid, rowsPerGrid gives the expected rows of each
  // visible grid, and gridsMade is the number of grids created so far in this window.
  struct Case {
    QString category;
    int lastGrid;
    QList<int> rowsPerGrid;
    int gridsMade;
  };
  // 21 areas split as 20 + 1. Forty areas need only two visible grids, yet three exist afterwards.
  // The empty category shows one blank row, and returning to twenty hides everything past grid 0.
  for (const Case& c :
       {Case{QStringLiteral("廿一"), 1, {20, 1}, 2}, Case{QStringLiteral("四十"), 1, {20, 20}, 3},
        Case{QStringLiteral("空"), 0, {1}, 3}, Case{QStringLiteral("二十"), 0, {20}, 3}}) {
    page.cbK()->setCurrentText(c.category);
    w.cbK_Click();
    EXPECT_EQ(w.lastVisibleAreaGrid(), c.lastGrid) << c.category.toStdString();
    EXPECT_EQ(page.areaGridsMade(), c.gridsMade) << c.category.toStdString();
    for (int g = 0; g < c.rowsPerGrid.size(); ++g)
      EXPECT_EQ(page.hfgA(g)->rows(), c.rowsPerGrid[g]) << c.category.toStdString() << " grid " << g;
    for (int g = c.lastGrid + 1; g < page.areaGridsMade(); ++g) EXPECT_TRUE(page.hfgA(g)->isHidden());
    // With two visible grids each takes just under half the frame, and the second starts where the
    // first ends.
    if (c.lastGrid == 1) {
      // Two grids share the frame: each half of it, side by side.
      EXPECT_NEAR(page.hfgA(0)->width(), page.hfgA(1)->width(), 1);
      EXPECT_LT(page.hfgA(0)->width(), page.Frame1()->width() / 2);
      EXPECT_GE(page.hfgA(1)->x(), page.hfgA(0)->x() + page.hfgA(0)->width() - 1);
    }
  }
  EXPECT_EQ(areasOf(w), expectedAreas(1, 20));
  EXPECT_EQ(column(page.hfgA(0)), expectedAreas(1, 20));
}

// 60 areas fill grids 0 to 2. Deleting A1 shifts every later area back one cell: grid 0 then reads
// A2 to A21, grid 1 ends at A41, and grid 2 holds 19 rows.
TEST_F(LibraryWindowTest, DeletingTheFirstOfSixtyShiftsTheRestAndApplyStoresOneToN) {
  seedNames(QStringLiteral("別"), {"甲"});
  seedAreas("甲", 60);
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  ASSERT_EQ(w.lastVisibleAreaGrid(), 2);
  // The Yes answer is queued before the popup, because the delete asks for confirmation, with No
  // as the default.
  dialogs.answer(ui::Answer::Yes);
  popup(page.hfgA(0), 0, 0, QStringLiteral("刪除"));
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("確定刪除?"));
  EXPECT_EQ(dialogs.last().defaultAnswer(), ui::Answer::No);
  EXPECT_EQ(page.hfgA(0)->textMatrix(0, 0), "A2");
  EXPECT_EQ(page.hfgA(0)->textMatrix(19, 0), "A21");
  EXPECT_EQ(page.hfgA(1)->textMatrix(19, 0), "A41");
  EXPECT_EQ(page.hfgA(2)->rows(), 19);
  EXPECT_EQ(areasOf(w), expectedAreas(2, 60));
  EXPECT_TRUE(w.areasPending());

  page.cmAp()->click();
  EXPECT_FALSE(w.areasPending());
  QStringList stored;
  // After the delete, A2 to A60 are renumbered from 1, so area Ai is stored with sort i-1, for
  // example A60 with 59.
  for (int i = 2; i <= 60; ++i) stored << QString("A%1|%2").arg(i).arg(i - 1);
  EXPECT_EQ(rows("select a, sort from k2a where k = ? order by rowid", {"甲"}), stored);
}

// 21 areas put A21 alone in grid 1. Deleting it hides grid 1 and gives grid 0 back the full width.
TEST_F(LibraryWindowTest, DeletingTheOnlyAreaOfTheLastGridHidesIt) {
  seedNames(QStringLiteral("別"), {"甲"});
  seedAreas("甲", 21);
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  const int halfWidth = page.hfgA(0)->width();
  dialogs.answer(ui::Answer::Yes);
  popup(page.hfgA(1), 0, 0, QStringLiteral("刪除"));
  EXPECT_TRUE(page.hfgA(1)->isHidden());
  EXPECT_EQ(w.lastVisibleAreaGrid(), 0);
  EXPECT_GT(page.hfgA(0)->width(), halfWidth);
  EXPECT_EQ(areasOf(w), expectedAreas(1, 20));
}

// With 22 areas, grid 1 row 0 holds A21. Moving it up swaps it with A20 in grid 0 row 19, and the
// selection follows it across grids. Moving down at A22 or up at A1 only beeps.
TEST_F(LibraryWindowTest, MovesCrossGridsAndBeepAtTheEnds) {
  seedNames(QStringLiteral("別"), {"甲"});
  seedAreas("甲", 22);
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  click(page.hfgA(1), 0, 0);
  EXPECT_EQ(page.selectedAreaGrid(), 1);
  page.cmdUpA()->click();
  EXPECT_EQ(page.selectedAreaGrid(), 0);
  EXPECT_EQ(page.hfgA(0)->row(), 19);
  EXPECT_EQ(page.hfgA(0)->textMatrix(19, 0), "A21");
  EXPECT_EQ(page.hfgA(1)->textMatrix(0, 0), "A20");
  page.cmdDnA()->click();
  EXPECT_EQ(page.selectedAreaGrid(), 1);
  EXPECT_EQ(areasOf(w), expectedAreas(1, 22));

  const int beeps = ui::beepCount();
  click(page.hfgA(1), 1, 0);
  page.cmdDnA()->click();
  click(page.hfgA(0), 0, 0);
  page.cmdUpA()->click();
  EXPECT_EQ(ui::beepCount(), beeps + 2);
  EXPECT_EQ(areasOf(w), expectedAreas(1, 22));
  // The pending flag is set by any move, including the two that only beeped.
  EXPECT_TRUE(w.areasPending()) << "a move enables the apply even when it only beeps";

  // Nothing selected: the message, and no pending edit.
  page.cmdCancel()->click();
  page.cbK()->setCurrentText(QStringLiteral("沒有"));
  w.cbK_Click();
  EXPECT_EQ(page.selectedAreaGrid(), 0) << "the first grid, empty";
  dialogs.answer(ui::Answer::OK);
  // The OK answer queued above meets the message shown when nothing is selected, which has no
  // icon.
  page.cmdUpA()->click();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("請先選取 再行調整順序"));
  EXPECT_EQ(dialogs.last().icon, ui::Icon::None);
  EXPECT_FALSE(w.areasPending());
}

// 新增 appends at the end whatever row was clicked, so 19 areas become 20. Enter on the full first
// grid opens grid 1 with one row and moves the selection there.
TEST_F(LibraryWindowTest, AddingAreasOpensTheNextGridAndEnterAppends) {
  seedNames(QStringLiteral("別"), {"甲"});
  seedAreas("甲", 19);
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  popup(page.hfgA(0), 3, 0, QStringLiteral("新增"));
  EXPECT_EQ(page.hfgA(0)->rows(), 20);
  ASSERT_TRUE(page.txtA()->isVisible());
  type(page.txtA(), QStringLiteral("陽台"));
  EXPECT_EQ(page.hfgA(0)->textMatrix(19, 0), QStringLiteral("陽台"));
  QTest::keyClick(page.txtA(), Qt::Key_Return);
  EXPECT_EQ(w.lastVisibleAreaGrid(), 1);
  EXPECT_EQ(page.selectedAreaGrid(), 1);
  EXPECT_EQ(page.hfgA(1)->rows(), 1);
  EXPECT_NEAR(page.hfgA(0)->width(), page.hfgA(1)->width(), 1);
  // Quotes in an area name must be stored as typed, as the check after the apply shows.
  type(page.txtA(), "x'y\"z");
  // 修改 of a middle cell, then Enter: the new area still goes to the end.
  popup(page.hfgA(0), 2, 0, QStringLiteral("修改"));
  click(page.hfgA(0), 2, 0);
  ASSERT_TRUE(page.txtA()->isVisible());
  page.txtA()->setText(QStringLiteral("客廳"));
  QTest::keyClick(page.txtA(), Qt::Key_Return);
  EXPECT_EQ(page.hfgA(1)->rows(), 2);
  EXPECT_TRUE(page.hfgA(1)->textMatrix(1, 0).isEmpty());

  // The one trailing empty cell is dropped by the apply.
  page.cmAp()->click();
  // The 19 seeded areas with row 2 renamed, then the two typed areas. The empty last cell is not
  // stored, so sort runs 1 to 21.
  QStringList stored = expectedAreas(1, 19);
  stored[2] = QStringLiteral("客廳");
  stored << QStringLiteral("陽台") << "x'y\"z";
  EXPECT_EQ(rows("select a from k2a where k = ? order by sort", {"甲"}), stored);
  EXPECT_EQ(rows("select max(sort), count(*) from k2a"), QStringList{"21|21"});
}

// The trigger aborts any insert of A1, so the apply fails partway. The stored rows stay unchanged,
// and the grid keeps the swapped order with the edit still pending.
TEST_F(LibraryWindowTest, AFailingApplyKeepsTheOldRowsAndTheEdits) {
  seedNames(QStringLiteral("別"), {"甲"});
  seedAreas("甲", 2);
  db->executeScript(
      "create trigger refuse before insert on k2a when new.a = 'A1' "
      "begin select raise(abort, 'refused'); end;");
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  // Selecting A2 and moving it up gives A2, A1, which the apply then tries to store.
  click(page.hfgA(0), 1, 0);
  page.cmdUpA()->click();
  dialogs.answer(ui::Answer::OK);
  page.cmAp()->click();
  ASSERT_FALSE(dialogs.shown().empty());
  EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
  EXPECT_TRUE(w.areasPending());
  EXPECT_EQ(column(page.hfgA(0)), (QStringList{"A2", "A1"}));
  EXPECT_EQ(rows("select a, sort from k2a"), (QStringList{"A1|1", "A2|2"}));
}

// The main database was changed by another program while the window is open: 套用 shows why nothing was
// saved, keeps the edits pending in the grid, and leaves the file as the other program left it, also when it
// is pressed again.
class LibraryFileChangedOutside : public LibraryWindowTest,
                                  public ::testing::WithParamInterface<OutsideChange> {};

// before holds the file as it was, for restoring afterwards. left holds the file as the outside
// change left it, and every apply must leave it that way.
TEST_P(LibraryFileChangedOutside, ApplyIsNeverReportedDoneAndKeepsTheEdits) {
  seedNames(QStringLiteral("別"), {"甲"});
  seedAreas("甲", 2);
  const QString path = db->path();
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  click(page.hfgA(0), 1, 0);
  page.cmdUpA()->click();
  const std::optional<QByteArray> before = fileNow(path);
  const std::optional<QByteArray> left = changeFromOutside(path, GetParam());
  // A second press must fail the same way and still leave the file untouched.
  for (int attempt = 0; attempt < 2; ++attempt) {
    dialogs.clear();
    dialogs.answer(ui::Answer::OK);
    page.cmAp()->click();
    ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.messages().join(" / ").toStdString();
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
    EXPECT_TRUE(dialogs.last().prompt.contains(outsideChangeWords(GetParam())))
        << dialogs.last().prompt.toStdString();
    EXPECT_TRUE(w.areasPending());
    EXPECT_EQ(column(page.hfgA(0)), (QStringList{"A2", "A1"}));
    EXPECT_EQ(fileNow(path), left);
  }
  // The program folder's database goes back as it was for the tests after this one.
  delete window.data();
  db.reset();
  session_->mainDatabase.reset();
  QFile::remove(path);
  QFile file(path);
  ASSERT_TRUE(before && file.open(QIODevice::WriteOnly));
  file.write(*before);
}

// One test per outside change, each named by outsideChangeName.
INSTANTIATE_TEST_SUITE_P(EachChange, LibraryFileChangedOutside,
                         ::testing::Values(OutsideChange::CutShort, OutsideChange::NonDatabaseCopiedOver,
                                           OutsideChange::DatabaseMovedOver, OutsideChange::Deleted),
                         [](const auto& info) { return std::string(outsideChangeName(info.param)); });

// An area typed twice in one category, in another case or width, is refused as a duplicate with a warning;
// the grid keeps what was typed so it can be corrected.
TEST_F(LibraryWindowTest, AnAreaTwiceInOneCategoryIsRefusedAsADuplicate) {
  seedNames(QStringLiteral("別"), {"甲"});
  seedAreas("甲", 2);
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  // Added after A1 and A2, this becomes entry 3. The full-width ａ１ counts as the same name as A1.
  popup(page.hfgA(0), 1, 0, QStringLiteral("新增"));
  ASSERT_TRUE(page.txtA()->isVisible());
  type(page.txtA(), QStringLiteral("ａ１"));
  dialogs.answer(ui::Answer::OK);
  page.cmAp()->click();
  ASSERT_FALSE(dialogs.shown().empty());
  const QString prompt = dialogs.last().prompt;
  EXPECT_EQ(prompt,
            QStringLiteral("3022\r\n區域第 1 項「A1」與第 3 項「ａ１」重複（英文大小寫、全形半形視為相同），"
                           "請將其中一個改名後再套用"));
  EXPECT_EQ(dialogs.last().icon, ui::Icon::Exclamation);
  EXPECT_TRUE(w.areasPending());
  EXPECT_EQ(column(page.hfgA(0)), (QStringList{"A1", "A2", QStringLiteral("ａ１")}));
  EXPECT_EQ(rows("select a, sort from k2a"), (QStringList{"A1|1", "A2|2"}));
}

// The pending-edit question comes with Yes, No and Cancel. Cancel stays put, No drops the edits,
// and Yes applies them to the category they were made in.
TEST_F(LibraryWindowTest, PendingAreasAreAskedForWhenLeavingTheTabChangingCategoryOrClosing) {
  seedNames(QStringLiteral("別"), {"甲", "乙"});
  seedAreas("甲", 3);
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  click(page.hfgA(0), 2, 0);
  page.cmdUpA()->click();

  // Cancel stays on the tab with the edits; No to a delete question keeps them too.
  dialogs.answer(ui::Answer::Cancel);
  page.Tab1()->setTab(2);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("正在編輯中\r\n是否套用?"));
  EXPECT_EQ(dialogs.last().buttons, ui::Buttons::YesNoCancel);
  EXPECT_EQ(page.Tab1()->tab(), 0);
  // No here answers the delete confirmation, so nothing is deleted and the pending edit remains.
  dialogs.answer(ui::Answer::No);
  popup(page.hfgA(0), 0, 0, QStringLiteral("刪除"));
  EXPECT_TRUE(w.areasPending());

  // Another category: Yes applies the edits to the category they were made in.
  dialogs.answer(ui::Answer::Yes);
  page.cbK()->setCurrentIndex(1);
  w.cbK_Click();
  EXPECT_EQ(rows("select a from k2a where k = ? order by sort", {"甲"}), (QStringList{"A1", "A3", "A2"}));
  // 乙 has no areas and shows a single empty cell.
  EXPECT_TRUE(column(page.hfgA(0)) == QStringList{""});

  // Closing: Cancel keeps the window open, No drops the edits and closes.
  page.cbK()->setCurrentIndex(0);
  w.cbK_Click();
  // Moving A1 down makes a new pending edit. Dropping it with No on close leaves the stored A1,
  // A3, A2 unchanged.
  click(page.hfgA(0), 0, 0);
  page.cmdDnA()->click();
  dialogs.answer(ui::Answer::Cancel);
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  dialogs.answer(ui::Answer::No);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(rows("select a from k2a where k = ? order by sort", {"甲"}), (QStringList{"A1", "A3", "A2"}));
  // Every queued answer was used, so each expected question was asked.
  EXPECT_EQ(dialogs.pending(), 0);
}

// A category name with quotes is added through the list editor and given areas. Deleting it
// removes only that category and its own areas; the other categories keep theirs.
TEST_F(LibraryWindowTest, CategoryWithQuotesIsAddedAndDeletedAlone) {
  seedNames(QStringLiteral("別"), {"甲", "乙"});
  seedAreas("甲", 2);
  seedAreas("乙", 1);
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  // The modal runner receives the editor widget, and the lambda drives it by calling its slots
  // directly.
  ui::setModalRunner([&](QWidget* editor) {
    auto* em = qobject_cast<library::frmEm*>(editor);
    ASSERT_NE(em, nullptr);
    EXPECT_EQ(em->windowTitle(), QStringLiteral("編輯 工程類別"));
    em->cmdNew_Click();
    listEditorPage(*em).txt()->setText(kInjection);
    em->cmdY_Click();
  });
  page.cmEdK()->click();
  EXPECT_EQ(rows(QStringLiteral("select k_id, k from 別")), (QStringList{"1|甲", "2|乙", "3|" + kInjection}));
  // The new category gets areas of its own.
  page.cbK()->setCurrentIndex(2);
  w.cbK_Click();
  popup(page.hfgA(0), 0, 0, QStringLiteral("新增"));
  page.txtA()->setText(QStringLiteral("玄關"));
  page.cmAp()->click();
  EXPECT_EQ(rows("select a from k2a where k = ?", {kInjection}), QStringList{QStringLiteral("玄關")});
  EXPECT_EQ(page.cbK()->currentText(), kInjection);

  dialogs.answer(ui::Answer::Yes);
  ui::setModalRunner([&](QWidget* editor) {
    auto* em = static_cast<library::frmEm*>(editor);
    listEditorPage(*em).LsM()->setCurrentRow(2);
    em->cmdDel_Click();
  });
  page.cmEdK()->click();
  // Cleared so later editors are no longer handed to this lambda.
  ui::setModalRunner(nullptr);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("確定刪除【") + kInjection +
                                       QStringLiteral("】\r\n如果刪除會將所包含的區域一並刪除"));
  EXPECT_EQ(rows(QStringLiteral("select k_id, k from 別")), (QStringList{"1|甲", "2|乙"}));
  EXPECT_EQ(rows("select k, a from k2a order by rowid"), (QStringList{"甲|A1", "甲|A2", "乙|A1"}));
  // After the editor the combo shows the first category with its areas.
  EXPECT_EQ(page.cbK()->currentText(), QStringLiteral("甲"));
  EXPECT_EQ(column(page.hfgA(0)), (QStringList{"A1", "A2"}));
}

// List 8 holds the case words, stored in table 案. Clearing its only entry is refused with a
// message on close, while clearing the only unit is stored as an empty entry.
TEST_F(LibraryWindowTest, TheCaseWordListIsNeverEmptiedWhileOtherListsMayBe) {
  // The quotation window starts on the first case word; units may go empty.
  const int caseWords = 8;
  ASSERT_EQ(library::lookupLists()[caseWords].table, QStringLiteral("案"));
  seedNames(QStringLiteral("案"), {"新建"});
  seedNames("u", {"式"});
  auto& w = open();
  const LibraryPage page(w);
  for (int list : {caseWords, 0}) {
    click(page.hfgS(list), 0, 0);
    ASSERT_TRUE(page.txtS()->isVisible());
    page.txtS()->clear();
  }
  dialogs.answer(ui::Answer::OK);
  ASSERT_TRUE(w.close());
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("工程案名至少須保留一項，原有的項目已保留")});
  EXPECT_EQ(rows(QStringLiteral("select sort, 案 from 案")), QStringList{QStringLiteral("1|新建")});
  EXPECT_EQ(rows("select sort, u from u"), QStringList{"1|"}) << "units keep the cleared entry, empty";
}

// The editor is built directly for a read-only user. Shifting k_id by 5 makes any renumbering or
// rewrite visible as ids other than 6 and 7.
TEST_F(LibraryWindowTest, ListEditorReachedWithoutTheEditRightWritesNothing) {
  tavo::shell::session().user.rights = 1024;
  seedNames(QStringLiteral("別"), {"甲", "乙"});
  seedAreas(QStringLiteral("甲"), 2);
  db->execute(QStringLiteral("update 別 set k_id = k_id + 5"));
  {
    library::frmEm em(library::ListKind::Categories, QColor(192, 192, 255));
    for (QWidget* b : std::initializer_list<QWidget*>{
             listEditorPage(em).cmdNew(), listEditorPage(em).cmdDel(), listEditorPage(em).cmdEdit(),
             listEditorPage(em).cmdUp(), listEditorPage(em).cmdDn()})
      EXPECT_FALSE(b->isEnabled());
    // The slots are called even though their buttons are disabled. None of them may write, ask
    // anything or delete the category's two areas.
    listEditorPage(em).LsM()->setCurrentRow(0);
    em.cmdDn_Click();
    em.cmdEdit_Click();
    listEditorPage(em).txt()->setText(QStringLiteral("丙"));
    em.cmdY_Click();
    em.cmdDel_Click();
    em.close();
  }
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(rows(QStringLiteral("select k_id, k from 別 order by k_id")),
            (QStringList{QStringLiteral("6|甲"), QStringLiteral("7|乙")}));
  EXPECT_EQ(rows("select count(*) from k2a where k = ?", {QStringLiteral("甲")}), QStringList{"2"});
}

}  // namespace tavo::test

// The works and sub-items grids of the library window and the list editor of categories and work types.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include "library/frmEm.h"
#include "mnemonic_check.h"
#include "mouse_watch.h"
#include "windowfixture.h"

namespace tavo::test {
namespace {
const QString kQuoted = QStringLiteral("門\"窗\"");

// Fixture for the works tab. It seeds t2w and w2d straight through db and opens the library window
// on tab 1, where hfgW lists the works of the chosen type and hfgD lists the sub-items of the
// chosen work.
class WorksTest : public LibraryWindowTest {
 protected:
  // Inserts one t2w row in the column order type, work, sort, unit, cost, ratio. The unit is
  // always 式, and cost and ratio default to 0.
  void seedWork(const QString& type, const QString& work, int sort, double cost = 0, double ratio = 0) {
    db->execute("insert into t2w values (?, ?, ?, ?, ?, ?)",
                {type, work, sort, QStringLiteral("式"), cost, ratio});
  }
  // Gives a work n sub-items D1..Dn in w2d as (work, name, cost, sort), with cost 10·i and sort
  // i+1. For n = 2 that is D1 with cost 10 and sort 2, and D2 with cost 20 and sort 3, so sub-item
  // sorts start at 2 like the works' sorts.
  void seedSubItems(const QString& work, int n) {
    for (int i = 1; i <= n; ++i)
      db->execute("insert into w2d values (?, ?, ?, ?)", {work, QString("D%1").arg(i), 10 * i, i + 1});
  }
  // Switches to the works tab. With a type given, it sets cbT's text and calls cbT_Click itself,
  // so the works grid is loaded for that type before the test reads it.
  library::frmEng& openOnWorks(const QString& type = {}) {
    auto& w = open();
    const LibraryPage page(w);
    page.Tab1()->setTab(1);
    if (!type.isEmpty()) {
      page.cbT()->setCurrentText(type);
      w.cbT_Click();
    }
    return w;
  }
  // Return is sent to the editor widget itself rather than to whatever has focus. It is the key
  // that moves a grid editor on to its next cell.
  static void enter(QWidget* editor) { QTest::keyClick(editor, Qt::Key_Return); }
};

}  // namespace

// Adding works on a type that has none: sorts start at 2 and grow by one per row. An empty unit
// stays empty, while an empty cost or ratio is stored as 0.
TEST_F(WorksTest, AddedWorksGetSortsFromTwoAndZeroForMissingNumbers) {
  seedNames(QStringLiteral("種"), {"水電"});
  seedNames("u", {QStringLiteral("式"), "m"});
  auto& w = openOnWorks();
  const LibraryPage page(w);
  // A type with no works shows the header plus one blank row, and cbW holds the two seeded units.
  ASSERT_EQ(page.hfgW()->rows(), 2);
  EXPECT_EQ(column(page.hfgW(), 0, 0), (QStringList{QStringLiteral("施工"), ""}));
  EXPECT_EQ(page.cbW()->count(), 2);

  // 新增 on a type without works edits its one empty row.
  popup(page.hfgW(), 1, 0, QStringLiteral("新增"));
  EXPECT_EQ(page.hfgW()->rows(), 2);
  // While editing, the apply button is enabled and the sub-items grid is disabled.
  EXPECT_TRUE(page.cmWp()->isEnabled());
  EXPECT_FALSE(page.hfgD()->isEnabled());
  ASSERT_TRUE(page.txtW()->isVisible());
  type(page.txtW(), QStringLiteral("配線"));
  enter(page.txtW());
  // After the name, Enter moves the edit to the unit column, which uses the cbW combo box in place
  // of txtW.
  ASSERT_TRUE(page.cbW()->isVisible());
  EXPECT_FALSE(page.txtW()->isVisible());
  type(page.cbW()->lineEdit(), QStringLiteral("式"));
  enter(page.cbW()->lineEdit());
  EXPECT_EQ(page.hfgW()->textMatrix(1, 2), "0") << "an empty cost becomes 0 when the editor reaches it";
  // Enter in the cost moves on to the ratio, the last editable column.
  enter(page.txtW());
  enter(page.txtW());
  // The ratio column while adding: Enter appends the next work.
  EXPECT_EQ(page.hfgW()->rows(), 3);
  EXPECT_EQ(page.editedCell(page.hfgW()), std::make_pair(2, 0));
  // The second work has a quoted name, an empty unit passed straight through cbW, and a cost of
  // 1.3.
  type(page.txtW(), kQuoted);
  enter(page.txtW());
  enter(page.cbW()->lineEdit());
  type(page.txtW(), "1.3");
  enter(page.txtW());
  const int beeps = ui::beepCount();
  // Of "a-1", the letter and the minus sign each beep and are dropped, so there are two beeps and
  // the ratio cell keeps only 1.
  type(page.txtW(), "a-1");
  EXPECT_EQ(ui::beepCount(), beeps + 2);
  EXPECT_EQ(page.hfgW()->textMatrix(2, 3), "1") << "letters and signs are refused";
  enter(page.txtW());
  // Enter on the ratio appends one more blank row below the two new works.
  EXPECT_EQ(page.hfgW()->rows(), 4);

  // Applying stores the works with sorts 2 and 3. The trailing blank row is neither stored nor
  // kept, leaving the header plus two rows.
  page.cmWp()->click();
  EXPECT_EQ(
      rows("select t, w, sort, u, c, s from t2w"),
      (QStringList{QStringLiteral("水電|配線|2|式|0|0"), QStringLiteral("水電|") + kQuoted + "|3||1.3|1"}));
  EXPECT_FALSE(page.cmWp()->isEnabled());
  EXPECT_TRUE(page.hfgD()->isEnabled());
  EXPECT_FALSE(page.txtW()->isVisible());
  ASSERT_EQ(page.hfgW()->rows(), 3);
  EXPECT_EQ(page.hfgW()->textMatrix(2, 2), "1.3");
}

TEST_F(WorksTest, EditingExistingRowsMovesDownAndStoresNumbersOrZero) {
  seedNames(QStringLiteral("種"), {"木作"});
  seedWork("木作", "A", 2, 1200, 1.2);
  seedWork("木作", "B", 3, 5, 1);
  auto& w = openOnWorks();
  const LibraryPage page(w);
  // 修改 enters edit mode without opening an editor. The click on a cell then opens txtW holding
  // that cell's text.
  popup(page.hfgW(), 1, 0, QStringLiteral("修改"));
  EXPECT_FALSE(page.txtW()->isVisible()) << "修改 shows the editor only at the next click";
  click(page.hfgW(), 1, 3);
  ASSERT_TRUE(page.txtW()->isVisible());
  EXPECT_EQ(page.txtW()->text(), "1.2");
  // Clearing the editor updates the cell at once, and an empty number shows as 0.
  page.txtW()->clear();
  EXPECT_EQ(page.hfgW()->textMatrix(1, 3), "0");
  // Enter on the ratio of row 1 moves to the name cell of the next row.
  enter(page.txtW());
  EXPECT_EQ(page.hfgW()->row(), 2);
  EXPECT_EQ(page.editedCell(page.hfgW()), std::make_pair(2, 0));
  click(page.hfgW(), 2, 2);
  // "1.2.3" typed over B's cost of 5 is not one number, and the figure stored for it on apply is
  // 0.
  type(page.txtW(), "1.2.3");
  enter(page.txtW());
  // The first Enter moves from cost to ratio. The second, on the last row, wraps back to that
  // row's name.
  enter(page.txtW());
  EXPECT_EQ(page.hfgW()->row(), 2) << "on the last row Enter goes back to its name";
  EXPECT_EQ(page.editedCell(page.hfgW()), std::make_pair(2, 0));
  // Applied directly rather than through a button. A keeps 1200 and gets ratio 0 from the cleared
  // cell; B gets cost 0 and keeps ratio 1.
  w.ApplyWorks();
  EXPECT_EQ(rows("select w, sort, c, s from t2w"), (QStringList{"A|2|1200|0", "B|3|0|1"}));
}

TEST_F(WorksTest, MovesDeletesAndTheQuestionsThatKeepEdits) {
  seedNames(QStringLiteral("種"), {"木作"});
  // Three works, W1..W3, with sorts 2, 3 and 4.
  for (int i = 1; i <= 3; ++i) seedWork("木作", QString("W%1").arg(i), i + 1);
  auto& w = openOnWorks();
  const LibraryPage page(w);
  // Moving W3 up from row 3 swaps it with W2, and the current row follows it to row 2.
  click(page.hfgW(), 3, 0);
  page.cmdUpW()->click();
  EXPECT_EQ(column(page.hfgW(), 0, 1), (QStringList{"W1", "W3", "W2"}));
  EXPECT_EQ(page.hfgW()->row(), 2);
  const int beeps = ui::beepCount();
  // Row 1 is the top work, so moving it up beeps once and leaves the header row as it was.
  click(page.hfgW(), 1, 0);
  page.cmdUpW()->click();
  EXPECT_EQ(ui::beepCount(), beeps + 1);
  EXPECT_EQ(page.hfgW()->textMatrix(0, 0), QStringLiteral("施工"));

  // The question names the right-clicked work, not the one last clicked.
  click(page.hfgW(), 1, 0);
  // answer queues the reply for the next question shown. Here it is No to deleting W2.
  dialogs.answer(ui::Answer::No);
  popup(page.hfgW(), 3, 0, QStringLiteral("刪除"));
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("確定刪除? 【W2】\r\n如刪除會將所有加成一並刪除"));
  EXPECT_TRUE(w.worksPending()) << "No keeps the pending move";
  // With Yes, the delete of row 3 removes W2 from the grid.
  dialogs.answer(ui::Answer::Yes);
  popup(page.hfgW(), 3, 0, QStringLiteral("刪除"));
  EXPECT_EQ(column(page.hfgW(), 0, 1), (QStringList{"W1", "W3"}));
  // The header is no work: a delete asked on it does nothing.
  popup(page.hfgW(), 0, 0, QStringLiteral("刪除"));
  // Still three rows: the header, W1 and W3.
  EXPECT_EQ(page.hfgW()->rows(), 3);

  // Leaving the tab: Yes applies.
  dialogs.answer(ui::Answer::Yes);
  // Leaving the tab with pending edits asks first. The queued Yes stores the new order with sorts
  // renumbered from 2, so W3 gets 3 in place of its seeded 4, and the tab change goes through.
  page.Tab1()->setTab(2);
  EXPECT_EQ(rows("select w, sort from t2w"), (QStringList{"W1|2", "W3|3"}));
  EXPECT_EQ(page.Tab1()->tab(), 2);
}

TEST_F(WorksTest, SubItemsAreSharedByWorkNameAndWarnWhileTheNameIsTyped) {
  seedNames(QStringLiteral("種"), {"甲", "乙"});
  // kQuoted is a work under both 甲 and 乙, while its sub-items are stored once under the name.
  // "one" exists only under 甲 and has a single sub-item.
  seedWork("甲", kQuoted, 2);
  seedWork("甲", "one", 3);
  seedWork("乙", "x", 2);
  seedWork("乙", kQuoted, 3);
  seedSubItems(kQuoted, 2);
  seedSubItems("one", 1);
  auto& w = openOnWorks(QStringLiteral("乙"));
  const LibraryPage page(w);

  // Before any work is chosen the sub-items grid has no menu.
  dialogs.answer(ui::Answer::OK);
  // A right click on hfgD before any work is chosen brings up a message titled TavoIII. menus
  // staying empty shows no popup was raised.
  click(page.hfgD(), 1, 0, Qt::RightButton);
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("請選取一施工項目"));
  EXPECT_EQ(dialogs.last().title, "TavoIII");
  EXPECT_TRUE(menus.isEmpty());

  // Under 乙, row 2 is kQuoted. A click on any of its cells chooses it, loads its sub-items and
  // puts its name before 的 in the caption.
  click(page.hfgW(), 2, 1);
  EXPECT_EQ(page.selectedWork(), kQuoted);
  EXPECT_EQ(page.lbl2()->text(), kQuoted + QStringLiteral(" 的"));
  EXPECT_EQ(column(page.hfgD(), 0, 1), (QStringList{"D1", "D2"}));
  EXPECT_EQ(column(page.hfgD(), 1, 1), (QStringList{"10", "20"}));

  // Edit them under 乙: 甲 shows the same sub-items.
  popup(page.hfgD(), 1, 0, QStringLiteral("新增"));
  // While a sub-item is being added, hfgW is disabled, so the chosen work cannot change under the
  // edit.
  EXPECT_FALSE(page.hfgW()->isEnabled());
  type(page.txtD(), QStringLiteral("把手"));
  enter(page.txtD());
  // The x is refused, which leaves 150 as the figure.
  type(page.txtD(), "15x0");
  enter(page.txtD());
  // Enter after the figure appends a blank row, giving the header, D1, D2, 把手 and the blank row: 5
  // rows.
  EXPECT_EQ(page.hfgD()->rows(), 5);
  // Applying stores 把手 with sort 4, after the 2 and 3 of D1 and D2, and enables hfgW again.
  page.cmDp()->click();
  EXPECT_TRUE(page.hfgW()->isEnabled());
  EXPECT_EQ(rows("select d, c, sort from w2d where w = ? order by sort", {kQuoted}),
            (QStringList{"D1|10|2", "D2|20|3", QStringLiteral("把手|150|4")}));
  // Under 甲, kQuoted is row 1 and shows the same three sub-items, since w2d rows are keyed by the
  // work name alone.
  page.cbT()->setCurrentText(QStringLiteral("甲"));
  w.cbT_Click();
  click(page.hfgW(), 1, 0);
  EXPECT_EQ(column(page.hfgD(), 0, 1), (QStringList{"D1", "D2", QStringLiteral("把手")}));

  // Typing into the name of a work with two or more sub-items warns at every key; with one it does not.
  popup(page.hfgW(), 1, 0, QStringLiteral("修改"));
  click(page.hfgW(), 1, 0);
  // clear drops the record of earlier prompts, so messages() holds only this typing's warnings.
  // One OK is queued per key.
  dialogs.clear();
  dialogs.answer(ui::Answer::OK).answer(ui::Answer::OK);
  type(page.txtW(), "ab");
  ASSERT_EQ(dialogs.messages(), (QStringList{"此工種包含細項加成", "此工種包含細項加成"}));
  EXPECT_EQ(dialogs.last().icon, ui::Icon::Exclamation);
  // Command4 leaves the edit without storing it; the final query shows 甲's names unchanged.
  page.Command4()->click();
  click(page.hfgW(), 2, 0);
  // "one" has a single sub-item: the header plus one row.
  ASSERT_EQ(page.hfgD()->rows(), 2);
  popup(page.hfgW(), 2, 0, QStringLiteral("修改"));
  click(page.hfgW(), 2, 0);
  dialogs.clear();
  type(page.txtW(), "z");
  EXPECT_TRUE(dialogs.shown().empty());
  page.Command4()->click();
  EXPECT_EQ(rows("select w from t2w where t = ? order by sort", {QStringLiteral("甲")}),
            (QStringList{kQuoted, "one"}));
}

TEST_F(WorksTest, DeletingAWorkTakesItsSubItemsWhenNoOtherTypeHasIt) {
  seedNames(QStringLiteral("種"), {"甲", "乙"});
  // Deleting "alone" takes its two sub-items with it. "shared" keeps its sub-items after its
  // delete, because 乙 still lists a work of that name.
  seedWork("甲", "shared", 2);
  seedWork("甲", "alone", 3);
  seedWork("乙", "shared", 2);
  seedSubItems("shared", 2);
  seedSubItems("alone", 2);
  auto& w = openOnWorks(QStringLiteral("甲"));
  const LibraryPage page(w);
  // One Yes per delete. Row 2 goes first, so row 1 still holds "shared" when it is deleted.
  dialogs.answer(ui::Answer::Yes).answer(ui::Answer::Yes);
  popup(page.hfgW(), 2, 0, QStringLiteral("刪除"));
  popup(page.hfgW(), 1, 0, QStringLiteral("刪除"));
  // Only the header remains; no blank row is added after deletes.
  EXPECT_EQ(page.hfgW()->rows(), 1);
  page.cmWp()->click();
  EXPECT_EQ(rows("select count(*) from t2w where t = ?", {QStringLiteral("甲")}), QStringList{"0"});
  EXPECT_EQ(rows("select distinct w from w2d"), QStringList{"shared"});
}

TEST_F(WorksTest, LeavingTheTabAsksForWorksAndThenForSubItems) {
  seedNames(QStringLiteral("種"), {"甲"});
  seedWork("甲", "A", 2);
  seedWork("甲", "B", 3);
  seedSubItems("A", 2);
  auto& w = openOnWorks();
  const LibraryPage page(w);
  click(page.hfgW(), 1, 0);
  // Moving D1 down marks the sub-items pending, while the works stay as they were.
  click(page.hfgD(), 1, 0);
  page.cmDnD()->click();
  EXPECT_EQ(column(page.hfgD(), 0, 1), (QStringList{"D2", "D1"}));
  EXPECT_TRUE(w.subItemsPending());
  EXPECT_FALSE(w.worksPending()) << "a sub-item move leaves the works' apply as it was";
  // Row 1 is set directly rather than clicked, and then moved down to make the works pending as
  // well.
  page.hfgW()->setRow(1);
  page.cmdDnW()->click();
  ASSERT_TRUE(w.worksPending());

  // Cancel to the first question returns to the tab; the second is still asked.
  dialogs.answer(ui::Answer::Cancel).answer(ui::Answer::Yes);
  page.Tab1()->setTab(0);
  EXPECT_EQ(dialogs.messages(), (QStringList{"正在編輯中\r\n是否套用?", "正在編輯中\r\n是否套用?"}));
  // Cancel keeps the window on tab 1 with the works still pending. The Yes stored the sub-items as
  // D2 with sort 2 and D1 with sort 3, while t2w still holds A, B.
  EXPECT_EQ(page.Tab1()->tab(), 1);
  EXPECT_TRUE(w.worksPending());
  EXPECT_FALSE(w.subItemsPending());
  EXPECT_EQ(rows("select d, sort from w2d order by sort"), (QStringList{"D2|2", "D1|3"}));
  EXPECT_EQ(rows("select w from t2w order by sort"), (QStringList{"A", "B"}));

  // Choosing another work with pending sub-items asks too; No drops them.
  page.cmUpD()->click();
  dialogs.answer(ui::Answer::No);
  // Row 1 now holds B, because A was moved down. After No drops the pending sub-item move, the
  // click chooses B.
  click(page.hfgW(), 1, 0);
  EXPECT_FALSE(w.subItemsPending());
  EXPECT_EQ(page.selectedWork(), "B");

  // No to the works question lets the tab change go through and drops the move, so t2w keeps A, B.
  // pending() of 0 shows that every queued answer was used.
  dialogs.answer(ui::Answer::No);
  page.Tab1()->setTab(2);
  EXPECT_EQ(page.Tab1()->tab(), 2);
  EXPECT_EQ(rows("select w from t2w order by sort"), (QStringList{"A", "B"}));
  EXPECT_EQ(dialogs.pending(), 0);
}

// The list editor, driven as the user drives it, for one kind at a time.
class ListEditorTest : public LibraryWindowTest {
 protected:
  // Opens the editor from the library window's button and runs `script` while it is shown.
  void edit(library::frmEng& w, QPushButton* button, std::function<void(library::frmEm&)> script) {
    // The modal runner replaces the editor's modal loop. When the button opens the editor, the
    // lambda gets it and runs the script while it is still shown. script is captured by reference
    // and stays alive through button->click.
    ui::setModalRunner([&](QWidget* editor) {
      auto* em = qobject_cast<library::frmEm*>(editor);
      ASSERT_NE(em, nullptr);
      script(*em);
    });
    button->click();
    // Cleared afterwards, so later modal windows in the same test open without this script.
    ui::setModalRunner(nullptr);
  }
  static void select(library::frmEm& em, const QString& name) {
    // Exactly one exact match is required, so a missing or duplicated name fails here with the
    // name in the message.
    const auto found = listEditorPage(em).LsM()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    listEditorPage(em).LsM()->setCurrentItem(found.first());
  }
};

TEST_F(ListEditorTest, WorkTypesAddRenameDeleteWithTheirWorks) {
  seedNames(QStringLiteral("種"), {"甲", "乙", kInjection, "丙"});
  // kInjection owns works b and c, and b has one sub-item in w2d.
  db->execute("insert into t2w values (?, ?, 2, '', 0, 0)", {QStringLiteral("甲"), "a"});
  db->execute("insert into t2w values (?, ?, 2, '', 0, 0)", {kInjection, "b"});
  db->execute("insert into t2w values (?, ?, 3, '', 0, 0)", {kInjection, "c"});
  db->execute("insert into w2d values ('b', 'd', 1, 2)");
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(1);

  // Command2 on the works tab opens the editor for work types. fm, the entry panel, starts hidden.
  edit(w, page.Command2(), [&](library::frmEm& em) {
    EXPECT_EQ(em.windowTitle(), QStringLiteral("編輯 工程種類"));
    EXPECT_EQ(em.kind(), library::ListKind::WorkTypes);
    EXPECT_TRUE(listEditorPage(em).fm()->isHidden());
    // Refusals without a selection or a name.
    for (int i = 0; i < 4; ++i) dialogs.answer(ui::Answer::OK);
    em.cmdEdit_Click();
    em.cmdDel_Click();
    em.cmdUp_Click();
    em.cmdNew_Click();
    EXPECT_FALSE(listEditorPage(em).fm()->isHidden());
    EXPECT_EQ(listEditorPage(em).lb2()->text(), QStringLiteral(" 至   工程種類"));
    em.cmdY_Click();
    EXPECT_EQ(dialogs.messages(),
              (QStringList{"請先選取", "請先選取", "請先選取 再行調整順序", "請在空格中輸入 工程種類"}));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::None);
    EXPECT_FALSE(listEditorPage(em).fm()->isHidden());
    listEditorPage(em).txt()->setText(QStringLiteral("油漆"));
    // A typed name is appended to the list and the panel hides: four names plus 油漆 make 5.
    em.cmdY_Click();
    EXPECT_TRUE(listEditorPage(em).fm()->isHidden());
    EXPECT_EQ(listEditorPage(em).LsM()->count(), 5);

    // The rename applies to the entry chosen when it began, whatever is selected at 確定.
    select(em, QStringLiteral("甲"));
    em.cmdEdit_Click();
    EXPECT_EQ(listEditorPage(em).lb1()->text(), QStringLiteral("修改【甲】成為："));
    EXPECT_EQ(listEditorPage(em).txt()->text(), QStringLiteral("甲"));
    // Selecting 乙 before 確定 does not change the target. The stored rows show 甲 renamed to kQuoted,
    // while 乙 is kept.
    select(em, QStringLiteral("乙"));
    listEditorPage(em).txt()->setText(kQuoted);
    em.cmdY_Click();

    // Yes to the delete question, whose default button is No.
    dialogs.answer(ui::Answer::Yes);
    select(em, kInjection);
    em.cmdDel_Click();
    EXPECT_EQ(dialogs.last().prompt, QStringLiteral("確定刪除【") + kInjection +
                                         QStringLiteral("】\r\n如果刪除會將所包含的施工一並刪除"));
    EXPECT_EQ(dialogs.last().defaultAnswer(), ui::Answer::No);

    // Moves live in the list until the editor closes.
    select(em, QStringLiteral("油漆"));
    // The list is now kQuoted, 乙, 丙, 油漆. Two moves bring 油漆 from index 3 to index 1.
    em.cmdUp_Click();
    em.cmdUp_Click();
    const int beeps = ui::beepCount();
    select(em, kQuoted);
    // kQuoted is at the top, so its move up beeps once.
    em.cmdUp_Click();
    EXPECT_EQ(ui::beepCount(), beeps + 1);
  });
  // On close, 種 is rewritten in list order with t_id numbered from 1.
  EXPECT_EQ(rows(QStringLiteral("select t_id, t from 種")),
            (QStringList{"1|" + kQuoted, QStringLiteral("2|油漆"), QStringLiteral("3|乙"),
                         QStringLiteral("4|丙")}));
  // a follows its type's rename to kQuoted, while b and c went with the deleted type.
  EXPECT_EQ(rows("select t, w from t2w order by rowid"), QStringList{kQuoted + "|a"});
  EXPECT_EQ(rows("select w from w2d"), QStringList{"b"}) << "sub-items belong to the work name and stay";
  // The library window shows the first work type of the rewritten list with its works.
  EXPECT_EQ(page.cbT()->currentText(), kQuoted);
  EXPECT_EQ(column(page.hfgW(), 0, 1), QStringList{"a"});
}

TEST_F(ListEditorTest, CategoriesRenameCarriedIntoAreasAndAMoveLostByAnAdd) {
  seedNames(QStringLiteral("別"), {"甲", "乙"});
  seedAreas(QStringLiteral("甲"), 2);
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  // cmEdK on the categories tab opens the editor for categories in the window colour checked
  // below.
  edit(w, page.cmEdK(), [&](library::frmEm& em) {
    EXPECT_EQ(em.windowTitle(), QStringLiteral("編輯 工程類別"));
    EXPECT_EQ(em.palette().color(QPalette::Window), QColor(192, 192, 255));
    select(em, QStringLiteral("甲"));
    em.cmdEdit_Click();
    listEditorPage(em).txt()->setText(QStringLiteral("甲一"));
    em.cmdY_Click();
    select(em, QStringLiteral("乙"));
    // After the move 乙 is first, but the add that follows leaves the stored order 甲一, 乙, 丙, so the
    // move is lost.
    em.cmdUp_Click();
    EXPECT_EQ(listEditorPage(em).LsM()->item(0)->text(), QStringLiteral("乙"));
    em.cmdNew_Click();
    listEditorPage(em).txt()->setText(QStringLiteral("丙"));
    em.cmdY_Click();
  });
  EXPECT_EQ(rows(QStringLiteral("select k_id, k from 別")), (QStringList{"1|甲一", "2|乙", "3|丙"}));
  // k2a rows follow the rename and keep their area names and sorts.
  EXPECT_EQ(rows("select k, a, sort from k2a"), (QStringList{"甲一|A1|1", "甲一|A2|2"}));
  EXPECT_EQ(column(page.hfgA(0)), (QStringList{"A1", "A2"}));
}

TEST_F(ListEditorTest, TheLastCategoryIsKeptAndTheLastWorkTypeMayGo) {
  // The quotation window starts on the first category; work types may all go.
  struct Case {
    // Per kind: the table, its name column, the tab whose button opens the editor, and whether its
    // last entry must be kept.
    QString table, nameField;
    int tab;
    bool kept;
  };
  for (const Case& c :
       {Case{QStringLiteral("別"), "k", 0, true}, Case{QStringLiteral("種"), "t", 1, false}}) {
    SCOPED_TRACE(c.table.toStdString());
    seedNames(c.table, {kInjection});
    auto& w = open();
    const LibraryPage page(w);
    page.Tab1()->setTab(c.tab);
    // For the kept category, OK answers the refusal; for the work type, Yes answers the delete
    // question.
    dialogs.answer(c.kept ? ui::Answer::OK : ui::Answer::Yes);
    edit(w, c.tab == 0 ? page.cmEdK() : page.Command2(), [&](library::frmEm& em) {
      select(em, kInjection);
      em.cmdDel_Click();
    });
    if (c.kept) {
      EXPECT_EQ(dialogs.last().prompt, QStringLiteral("工程類別至少須保留一項，無法刪除"));
    }
    // The category remains, and the work-type table ends up empty.
    EXPECT_EQ(rows(QStringLiteral("select %1 from %2").arg(c.nameField, c.table)),
              c.kept ? QStringList{kInjection} : QStringList{});
    EXPECT_EQ(dialogs.pending(), 0);
    // The window of this round is destroyed so the next round opens a new one.
    delete window.data();
  }
}

// A name equal to a listed one under the database's comparison is refused with the list's own message;
// the typed name stays in the entry box to be corrected.
TEST_F(ListEditorTest, ANameEqualToAListedOneIsRefused) {
  seedNames(QStringLiteral("別"), {"abc", QStringLiteral("甲")});
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  edit(w, page.cmEdK(), [&](library::frmEm& em) {
    dialogs.answer(ui::Answer::OK);
    em.cmdNew_Click();
    // ＡＢＣ in full-width letters equals abc under the database's comparison, so the add is refused.
    listEditorPage(em).txt()->setText(QStringLiteral("ＡＢＣ"));
    em.cmdY_Click();
    EXPECT_EQ(dialogs.last().prompt, QStringLiteral("3022\r\n工程類別「ＡＢＣ」重複"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::None);
    // The panel stays open and keeps the typed text for correction.
    EXPECT_FALSE(listEditorPage(em).fm()->isHidden());
    EXPECT_EQ(listEditorPage(em).txt()->text(), QStringLiteral("ＡＢＣ"));

    dialogs.answer(ui::Answer::OK);
    select(em, QStringLiteral("甲"));
    em.cmdEdit_Click();
    // A rename of 甲 to half-width ABC is refused the same way, and the list still holds two names.
    listEditorPage(em).txt()->setText("ABC");
    em.cmdY_Click();
    EXPECT_EQ(dialogs.last().prompt, QStringLiteral("3022\r\n工程類別「ABC」重複"));
    EXPECT_EQ(listEditorPage(em).LsM()->count(), 2);
  });
  EXPECT_EQ(rows(QStringLiteral("select k_id, k from 別")), (QStringList{"1|abc", QStringLiteral("2|甲")}));
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(WorksTest, ADeleteAnsweredNoKeepsThePendingMovesOfAreasAndSubItems) {
  seedNames(QStringLiteral("別"), {"甲"});
  seedAreas(QStringLiteral("甲"), 3);
  seedNames(QStringLiteral("種"), {"木作"});
  seedWork("木作", "W", 2);
  seedSubItems("W", 3);
  auto& w = open();
  const LibraryPage page(w);

  page.Tab1()->setTab(0);
  // The click and move put A2 before A1. The delete answered No leaves that move pending, and the
  // apply stores it.
  click(page.hfgA(0), 1, 0);
  page.cmdUpA()->click();
  dialogs.answer(ui::Answer::No);
  popup(page.hfgA(0), 2, 0, QStringLiteral("刪除"));
  EXPECT_TRUE(w.areasPending());
  EXPECT_EQ(column(page.hfgA(0)), (QStringList{"A2", "A1", "A3"}));
  page.cmAp()->click();
  EXPECT_EQ(rows("select a from k2a order by sort"), (QStringList{"A2", "A1", "A3"}));

  page.Tab1()->setTab(1);
  click(page.hfgW(), 1, 0);
  // Row 2 is D2; moving it up gives D2, D1, D3. Answering No to deleting row 3 keeps that move
  // pending.
  click(page.hfgD(), 2, 0);
  page.cmUpD()->click();
  dialogs.answer(ui::Answer::No);
  popup(page.hfgD(), 3, 0, QStringLiteral("刪除"));
  EXPECT_TRUE(w.subItemsPending());
  EXPECT_EQ(column(page.hfgD(), 0, 1), (QStringList{"D2", "D1", "D3"}));
  page.cmDp()->click();
  EXPECT_EQ(rows("select d from w2d order by sort"), (QStringList{"D2", "D1", "D3"}));
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(WorksTest, ClosingWithPendingWorksOrSubItemsAsksCancelKeepsYesApplies) {
  struct Case {
    // Whether the pending move is among the sub-items or the works, and the query that reads the
    // stored order.
    bool subItems;
    const char* stored;
  };
  for (const Case& c :
       {Case{false, "select w from t2w order by sort"}, Case{true, "select d from w2d order by sort"}}) {
    SCOPED_TRACE(c.subItems ? "sub-items" : "works");
    // The database lives across rounds, so the tables are emptied before seeding again.
    db->execute("delete from t2w");
    db->execute("delete from w2d");
    db->execute(QStringLiteral("delete from 種"));
    seedNames(QStringLiteral("種"), {"木作"});
    seedWork("木作", "W1", 2);
    seedWork("木作", "W2", 3);
    seedSubItems("W1", 2);
    auto& w = openOnWorks();
    const LibraryPage page(w);
    // Choosing W1 loads its sub-items; then either D2 or W2 is moved up.
    click(page.hfgW(), 1, 0);
    if (c.subItems) {
      click(page.hfgD(), 2, 0);
      page.cmUpD()->click();
    } else {
      click(page.hfgW(), 2, 0);
      page.cmdUpW()->click();
    }
    // Cancel makes close() refuse and leaves the stored order. Yes lets it close after storing the
    // swap.
    dialogs.answer(ui::Answer::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(rows(c.stored), c.subItems ? (QStringList{"D1", "D2"}) : (QStringList{"W1", "W2"}));
    dialogs.answer(ui::Answer::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(rows(c.stored), c.subItems ? (QStringList{"D2", "D1"}) : (QStringList{"W2", "W1"}));
    EXPECT_EQ(dialogs.pending(), 0);
    delete window.data();
  }
}

TEST_F(WorksTest, LeavingAnEditorForAnotherControlMovesItOnAndInputMethodTextIsFiltered) {
  seedNames(QStringLiteral("種"), {"甲"});
  seedWork("甲", "A", 2);
  auto& w = openOnWorks();
  const LibraryPage page(w);
  // The window must be active, or the click on the cell would not put focus in txtW.
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  popup(page.hfgW(), 1, 0, QStringLiteral("修改"));
  click(page.hfgW(), 1, 2);
  ASSERT_TRUE(page.txtW()->hasFocus());
  // Text from an input method passes the same filter as typed keys.
  QInputMethodEvent ime;
  // A committed input-method string passes the key filter: the non-digit beeps once and the cost
  // stays 0.
  ime.setCommitString(QStringLiteral("木"));
  const int beeps = ui::beepCount();
  QApplication::sendEvent(page.txtW(), &ime);
  EXPECT_EQ(ui::beepCount(), beeps + 1);
  EXPECT_EQ(page.hfgW()->textMatrix(1, 2), "0");
  // Tab to the next control: the editor moves on to the ratio, as Enter would.
  QTest::keyClick(page.txtW(), Qt::Key_Tab);
  EXPECT_EQ(page.editedCell(page.hfgW()), std::make_pair(1, 3));
  EXPECT_TRUE(page.txtW()->isVisible());
  EXPECT_EQ(page.txtW()->text(), "0");
  // Command4 leaves the edit unstored.
  page.Command4()->click();
}

TEST_F(WorksTest, EditingKeysPassTheNumberFilter) {
  seedNames(QStringLiteral("種"), {"甲"});
  seedWork("甲", "A", 2, 125);
  auto& w = openOnWorks();
  const LibraryPage page(w);
  popup(page.hfgW(), 1, 0, QStringLiteral("修改"));
  click(page.hfgW(), 1, 2);
  // With cost 125 and the cursor after "12", Delete removes the 5, Left moves between 1 and 2, and
  // Backspace removes the 1. That leaves "2", and none of these keys beep.
  page.txtW()->setCursorPosition(2);
  const int beeps = ui::beepCount();
  for (Qt::Key k : {Qt::Key_Delete, Qt::Key_Left, Qt::Key_Backspace}) QTest::keyClick(page.txtW(), k);
  EXPECT_EQ(ui::beepCount(), beeps);
  EXPECT_EQ(page.hfgW()->textMatrix(1, 2), "2") << "Delete took the 5, Backspace the 1";
  page.Command4()->click();
}

namespace {

// Keys go where the keyboard sends them: to the focused control.
void keyToFocus(Qt::Key key) {
  // Fails the test if no widget has focus.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, key);
}

TEST_F(WorksTest, EnterInTheUnitBoxMovesOnAndAddsNothingToItsList) {
  seedNames(QStringLiteral("種"), {"甲"});
  seedNames("u", {QStringLiteral("式"), QStringLiteral("坪")});
  seedWork("甲", "A", 2, 100, 1.2);
  auto& w = openOnWorks(QStringLiteral("甲"));
  const LibraryPage page(w);
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  popup(page.hfgW(), 1, 0, QStringLiteral("修改"));
  // The click on the unit column opens cbW with keyboard focus.
  click(page.hfgW(), 1, 1);
  ASSERT_TRUE(page.cbW()->isVisible());
  ASSERT_TRUE(page.cbW()->hasFocus());
  // Selecting all lets 才 replace 式.
  page.cbW()->lineEdit()->selectAll();
  type(QApplication::focusWidget(), QStringLiteral("才"));
  // Enter puts 才 in the cell while the combo keeps its two items, then moves the edit to the cost
  // and the focus to txtW.
  keyToFocus(Qt::Key_Return);
  EXPECT_EQ(page.cbW()->count(), 2) << "the typed unit is not added to the list";
  EXPECT_EQ(page.hfgW()->textMatrix(1, 1), QStringLiteral("才"));
  EXPECT_EQ(page.editedCell(page.hfgW()), std::make_pair(1, 2));
  EXPECT_TRUE(page.txtW()->hasFocus());
  // Later typing goes into the cost, not the unit box.
  QTest::keyClicks(QApplication::focusWidget(), "5");
  EXPECT_EQ(page.hfgW()->textMatrix(1, 1), QStringLiteral("才"));
  EXPECT_EQ(page.hfgW()->textMatrix(1, 2), "5");
  page.Command4()->click();
}

// Costs, ratios and markups keep the 15 significant digits a double holds; a further digit beeps.
TEST_F(WorksTest, NumberCellsKeepFifteenSignificantDigits) {
  seedNames(QStringLiteral("種"), {"甲"});
  seedWork("甲", "A", 2, 100, 1.2);
  seedSubItems("A", 1);
  auto& w = openOnWorks(QStringLiteral("甲"));
  const LibraryPage page(w);
  struct Case {
    QString typed;
    QString kept;
    int beeps;
  };
  // Traces: 16 digits keep 15 with one beep; 20 digits keep 15 with five beeps. In
  // 0.00012345678901234567 the zeros don't count, so the 15 digits end at ...345 and the 6 and 7
  // beep. 1234567890.1234567 reaches 15 at ...345, and the 6 and 7 beep.
  const QList<Case> cases = {
      {"123456789012345", "123456789012345", 0},
      {"1234567890123456", "123456789012345", 1},
      {"12345678901234567890", "123456789012345", 5},
      {"0.00012345678901234567", "0.000123456789012345", 2},  // leading zeros hold no digit
      {"1234567890.1234567", "1234567890.12345", 2},
  };
  // The same cases are run on cost (column 2) and ratio (column 3).
  for (int col : {2, 3}) {
    popup(page.hfgW(), 1, 0, QStringLiteral("修改"));
    for (const Case& c : cases) {
      click(page.hfgW(), 1, col);
      ASSERT_TRUE(page.txtW()->isVisible());
      const int beeps = ui::beepCount();
      type(page.txtW(), c.typed);  // over the selected old value
      EXPECT_EQ(page.hfgW()->textMatrix(1, col), c.kept) << col << " " << c.typed.toStdString();
      EXPECT_EQ(ui::beepCount() - beeps, c.beeps) << col << " " << c.typed.toStdString();
    }
    // A digit typed over a selected one keeps the count.
    page.txtW()->setSelection(0, 1);
    const int beeps = ui::beepCount();
    type(page.txtW(), "9");
    EXPECT_EQ(ui::beepCount(), beeps);
    EXPECT_EQ(page.hfgW()->textMatrix(1, col), "9234567890.12345");
    page.Command4()->click();
  }
  // The sub-item figure has the same limit: 17 digits keep 15, with two beeps.
  click(page.hfgW(), 1, 0);
  popup(page.hfgD(), 1, 0, QStringLiteral("修改"));
  click(page.hfgD(), 1, 1);
  ASSERT_TRUE(page.txtD()->isVisible());
  const int beeps = ui::beepCount();
  type(page.txtD(), "12345678901234567");
  EXPECT_EQ(page.hfgD()->textMatrix(1, 1), "123456789012345");
  EXPECT_EQ(ui::beepCount() - beeps, 2);
}

TEST_F(ListEditorTest, EnterMovesFromTheNameToConfirmAndPressesIt) {
  seedNames(QStringLiteral("種"), {"甲"});
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(1);
  edit(w, page.Command2(), [&](library::frmEm& em) {
    QApplication::setActiveWindow(&em);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&em));
    // Return on the focused cmdNew presses it and opens the panel.
    listEditorPage(em).cmdNew()->setFocus();
    keyToFocus(Qt::Key_Return);  // 新增
    ASSERT_FALSE(listEditorPage(em).fm()->isHidden());
    listEditorPage(em).txt()->setFocus();
    listEditorPage(em).txt()->insert(QStringLiteral("油漆"));
    // Return in the name field moves focus to cmdY without confirming. The next Return presses it,
    // and the name becomes item 1.
    keyToFocus(Qt::Key_Return);
    EXPECT_TRUE(listEditorPage(em).cmdY()->hasFocus());
    keyToFocus(Qt::Key_Return);  // 確定
    EXPECT_TRUE(listEditorPage(em).fm()->isHidden());
    ASSERT_EQ(listEditorPage(em).LsM()->count(), 2);
    EXPECT_EQ(listEditorPage(em).LsM()->item(1)->text(), QStringLiteral("油漆"));
    em.close();
  });
  EXPECT_EQ(dialogs.pending(), 0);
}

// The add panel opens in a window grown to hold it, with no scroll bar, and closes with it.
TEST_F(ListEditorTest, TheAddPanelOpensWithoutScrollBars) {
  seedNames(QStringLiteral("種"), {"甲"});
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(1);
  edit(w, page.Command2(), [&](library::frmEm& em) {
    // Shown and exposed first, so geometry and scroll bars are laid out before they are checked.
    em.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&em));
    // Collects the object names of widgets two parents up from each visible scroll bar. Bars
    // belonging to the list widget are skipped, since the list may scroll.
    const auto scrollBarsShown = [&em] {
      QStringList shown;
      for (QScrollBar* bar : em.findChildren<QScrollBar*>())
        if (bar->isVisible() && !qobject_cast<QListWidget*>(bar->parentWidget()->parentWidget()))
          shown << bar->parentWidget()->parentWidget()->objectName();
      return shown;
    };
    // Two rounds, so the panel must also open without scroll bars after cmdN has closed it.
    for (int round = 0; round < 2; ++round) {
      listEditorPage(em).cmdNew()->click();
      QApplication::processEvents();
      ASSERT_FALSE(listEditorPage(em).fm()->isHidden());
      EXPECT_EQ(scrollBarsShown(), QStringList()) << "with the add panel";
      // The panel's geometry lies inside the window's rect, so the window grew to hold it.
      EXPECT_TRUE(em.rect().contains(listEditorPage(em).fm()->geometry()));
      listEditorPage(em).cmdN()->click();
      QApplication::processEvents();
      EXPECT_EQ(scrollBarsShown(), QStringList()) << "after it";
    }
    em.close();
  });
}

// Alt with the underlined letter presses each of the list editor's buttons, from the keyboard alone.
TEST_F(ListEditorTest, AltWithTheUnderlinedLetterPressesEachButton) {
  seedNames(QStringLiteral("種"), {"甲"});
  auto& w = open();
  const LibraryPage page(w);
  page.Tab1()->setTab(1);
  // MouseWatch counts mouse events; zero at the end shows every button was pressed from the
  // keyboard.
  const test::MouseWatch mouse;
  edit(w, page.Command2(), [&](library::frmEm& em) {
    QApplication::setActiveWindow(&em);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&em));
    // Focus starts in the list, not on any button.
    listEditorPage(em).LsM()->setFocus();
    const auto p = listEditorPage(em);
    // Each pair is an Alt letter and the button it must press.
    test::expectMnemonics(&em, {{Qt::Key_A, p.cmdNew()},
                                {Qt::Key_D, p.cmdDel()},
                                {Qt::Key_E, p.cmdEdit()},
                                {Qt::Key_X, p.Command1()}});
    em.close();
  });
  EXPECT_EQ(mouse.events, 0);
}

}  // namespace

namespace {
// Whether a cell's text shows on the right: its own alignment, else its column's, else the general one,
// which puts a figure on the right.
bool shownRight(ui::FlexGrid* grid, int row, int col) {
  // Signals are blocked so that setRow and setCol run no grid handlers. The grid's current cell is
  // still left at (row, col).
  const QSignalBlocker quiet(grid);
  grid->setRow(row);
  grid->setCol(col);
  // For example, a cell with no alignment of its own in a column with none reads as right.
  Qt::Alignment a = grid->cellAlignment();
  if (!a) a = grid->colAlignment(col);
  return !a || (a & Qt::AlignRight);
}
}  // namespace

TEST_F(WorksTest, FiguresShowOnTheRightBeforeAndAfterApplying) {
  seedNames(QStringLiteral("種"), {"木作"});
  seedWork("木作", "A", 2, 1200, 1.2);
  auto& w = openOnWorks();
  const LibraryPage page(w);
  popup(page.hfgW(), 1, 0, QStringLiteral("修改"));
  // 900 is typed over the cleared 1200 and stored by Enter.
  click(page.hfgW(), 1, 2);
  page.txtW()->clear();
  type(page.txtW(), "900");
  enter(page.txtW());
  EXPECT_TRUE(shownRight(page.hfgW(), 1, 2)) << "a figure typed over a stored one";
  EXPECT_TRUE(shownRight(page.hfgW(), 1, 3));
  // After the apply the cell shows 900, and both number columns stay on the right while the name
  // stays left.
  w.ApplyWorks();
  EXPECT_EQ(page.hfgW()->textMatrix(1, 2), "900");
  for (int c : {2, 3}) EXPECT_TRUE(shownRight(page.hfgW(), 1, c)) << "column " << c << " after applying";
  EXPECT_FALSE(shownRight(page.hfgW(), 1, 0)) << "the name stays on the left";
}

// The caption over the sub-items reads "<work> 的細項加成：" in one font on one baseline, and names no work
// (no lone "的") while none is chosen, also after a click on a row without a name.
TEST_F(WorksTest, TheSubItemsCaptionIsOneTextAndNamesNoWorkWhileNoneIsChosen) {
  seedNames(QStringLiteral("種"), {"甲"});
  seedWork("甲", QStringLiteral("天花板矽酸鈣板"), 2);
  auto& w = openOnWorks();
  const LibraryPage page(w);
  // lbl2 matches Label1 in pixel size and family, shares its bottom edge, and both are
  // bottom-aligned, so the two texts sit on one baseline.
  EXPECT_EQ(QFontInfo(page.lbl2()->font()).pixelSize(), QFontInfo(page.Label1()->font()).pixelSize());
  EXPECT_EQ(page.lbl2()->font().family(), page.Label1()->font().family());
  EXPECT_EQ(page.lbl2()->geometry().bottom(), page.Label1()->geometry().bottom());
  EXPECT_EQ(page.lbl2()->alignment() & Qt::AlignVertical_Mask, Qt::AlignBottom);
  EXPECT_EQ(page.Label1()->alignment() & Qt::AlignVertical_Mask, Qt::AlignBottom);
  EXPECT_TRUE(page.lbl2()->text().isEmpty());

  click(page.hfgW(), 1, 0);
  EXPECT_EQ(page.lbl2()->text(), QStringLiteral("天花板矽酸鈣板 的"));
  // 新增 adds blank row 2, and the click on it chooses no work, so the caption empties instead of
  // keeping a lone 的.
  popup(page.hfgW(), 1, 0, QStringLiteral("新增"));
  click(page.hfgW(), 2, 0);
  EXPECT_TRUE(page.selectedWork().isEmpty());
  EXPECT_TRUE(page.lbl2()->text().isEmpty()) << page.lbl2()->text().toStdString();
  page.Command4()->click();
}

// The rows of the library's drop-down lists and of the list editor leave room around their text.
TEST_F(WorksTest, DropDownAndListEditorRowsLeaveRoomAroundTheirText) {
  seedNames(QStringLiteral("別"), {QStringLiteral("住宅")});
  seedNames(QStringLiteral("種"), {QStringLiteral("木作")});
  seedNames("u", {QStringLiteral("式")});
  auto& w = open();
  const LibraryPage page(w);
  // Built directly rather than opened modally, only so its list can be measured.
  library::frmEm editor(library::ListKind::Categories, QColor(192, 192, 255));
  const struct {
    const char* name;
    QAbstractItemView* view;
  } lists[] = {{"cbK", page.cbK()->view()},
               {"cbT", page.cbT()->view()},
               {"cbW", page.cbW()->view()},
               {"LsM", listEditorPage(editor).LsM()}};
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    ASSERT_GT(l.view->model()->rowCount(), 0);
    // For a line of 20 the row needs 24 both ways: 20+4 and 6/5 of 20. At a line of 30, the second
    // bound, 36, is the larger.
    const int line = QFontMetrics(l.view->font()).height();
    EXPECT_GE(l.view->sizeHintForRow(0), line + 4);
    EXPECT_GE(l.view->sizeHintForRow(0) * 5, line * 6) << "a sixth of the line or more above and below";
  }
}

}  // namespace tavo::test

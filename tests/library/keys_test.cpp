// The library window from the keyboard: the pop-up menus of its grids at the current item, and the
// lookup lists entered, walked and edited without a mouse.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <functional>

#include "mouse_watch.h"
#include "windowfixture.h"

using namespace tavo;
using tavo::test::column;
using tavo::test::LibraryPage;
using tavo::test::LibraryWindowTest;

namespace {

constexpr int kUnits = 0, kCrews = 6;

using tavo::test::MouseWatch;

class KeysTest : public LibraryWindowTest {
 protected:
  library::frmEng& openActive() {
    auto& w = open();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return w;
  }
  void seedLibrary() {
    seedNames(QStringLiteral("別"), {QStringLiteral("住宅")});
    seedAreas(QStringLiteral("住宅"), 3);
    seedNames(QStringLiteral("種"), {QStringLiteral("木作")});
    for (int i = 1; i <= 3; ++i)
      db->execute("insert into t2w values (?, ?, ?, ?, ?, ?)",
                  {QStringLiteral("木作"), QString("W%1").arg(i), i + 1, QStringLiteral("式"), 100, 1.2});
    for (int i = 1; i <= 3; ++i)
      db->execute("insert into w2d values (?, ?, ?, ?)", {"W1", QString("D%1").arg(i), 10 * i, i + 1});
    seedNames("u", {QStringLiteral("式"), "m", QStringLiteral("才")});
    seedNames(QStringLiteral("工班"), {QStringLiteral("木工班"), QStringLiteral("水電")});
  }
};

// Where a key path starts: the tab shown and the grid given the focus.
struct Start {
  int tab;
  std::function<ui::FlexGrid*(const LibraryPage&)> grid;
};

struct KeyStep {
  Qt::Key key;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
};

struct KeyPath {
  const char* name;
  Start start;
  std::vector<KeyStep> keys;
  QString typed;  // typed after the keys
  std::function<void(const LibraryPage&, const QList<QMenu*>&)> check;
};

// The pop-up menu opened last was `menu`, for `row` of `grid`, at that row's cell.
void expectMenuAt(const QList<QMenu*>& menus, QMenu* menu, const LibraryPage& page, ui::FlexGrid* grid,
                  int row) {
  ASSERT_FALSE(menus.isEmpty()) << "no menu opened";
  EXPECT_EQ(menus.last(), menu);
  EXPECT_EQ(grid->row(), row);
  EXPECT_EQ(page.commandRow(), row);
  const QRect cell(grid->mapToGlobal(grid->cellRect(row, 0).topLeft()), grid->cellRect(row, 0).size());
  EXPECT_TRUE(cell.adjusted(0, 0, 1, 1).contains(library::popupPosition()))
      << "the menu opens at the current item";
}

const Start kAreas{0, [](const LibraryPage& p) { return p.hfgA(0); }};
const Start kWorks{1, [](const LibraryPage& p) { return p.hfgW(); }};
const Start kCrewList{2, [](const LibraryPage& p) { return p.hfgS(kCrews); }};
const Start kUnitList{2, [](const LibraryPage& p) { return p.hfgS(kUnits); }};

}  // namespace

TEST_F(KeysTest, KeyPaths) {
  const KeyStep menu{Qt::Key_Menu}, shiftF10{Qt::Key_F10, Qt::ShiftModifier}, down{Qt::Key_Down},
      up{Qt::Key_Up}, enter{Qt::Key_Return}, f2{Qt::Key_F2}, ctrlEnd{Qt::Key_End, Qt::ControlModifier},
      ctrlHome{Qt::Key_Home, Qt::ControlModifier};
  const KeyPath paths[] = {
      {"Menu key on an area",
       kAreas,
       {down, menu},
       {},
       [](auto& p, auto& menus) { expectMenuAt(menus, p.mA(), p, p.hfgA(0), 1); }},
      {"Shift+F10 on an area",
       kAreas,
       {down, down, shiftF10},
       {},
       [](auto& p, auto& menus) { expectMenuAt(menus, p.mA(), p, p.hfgA(0), 2); }},
      {"Menu key on a work",
       kWorks,
       {ctrlHome, down, menu},
       {},
       [](auto& p, auto& menus) { expectMenuAt(menus, p.mW(), p, p.hfgW(), 2); }},
      {"Shift+F10 on a work",
       kWorks,
       {ctrlHome, shiftF10},
       {},
       [](auto& p, auto& menus) { expectMenuAt(menus, p.mW(), p, p.hfgW(), 1); }},
      {"the arrows choose the work whose sub-items show",
       kWorks,
       {ctrlHome, down, up},
       {},
       [](auto& p, auto&) {
         EXPECT_EQ(p.selectedWork(), "W1");
         EXPECT_EQ(column(p.hfgD(), 0, 1), (QStringList{"D1", "D2", "D3"}));
       }},
      {"Menu key and Shift+F10 on a sub-item",
       kWorks,
       {ctrlHome},
       {},
       [](auto& p, auto& menus) {
         p.hfgD()->setFocus();
         LibraryPage::key(Qt::Key_Home, Qt::ControlModifier);
         LibraryPage::key(Qt::Key_Down);
         LibraryPage::key(Qt::Key_Menu);
         expectMenuAt(menus, p.mD(), p, p.hfgD(), 2);
         LibraryPage::key(Qt::Key_Up);
         LibraryPage::key(Qt::Key_F10, Qt::ShiftModifier);
         expectMenuAt(menus, p.mD(), p, p.hfgD(), 1);
       }},
      {"Menu key on a lookup entry",
       kCrewList,
       {down, menu},
       {},
       [](auto& p, auto& menus) {
         expectMenuAt(menus, p.mS(), p, p.hfgS(kCrews), 1);
         EXPECT_FALSE(p.txtS()->isVisible()) << "the menu alone opens no editor";
         EXPECT_EQ(p.hfgS(kCrews)->rows(), 2) << "nor adds a row";
       }},
      {"Shift+F10 on a lookup entry",
       kCrewList,
       {shiftF10},
       {},
       [](auto& p, auto& menus) { expectMenuAt(menus, p.mS(), p, p.hfgS(kCrews), 0); }},
      {"Enter edits the current entry and walks down, adding one after the last",
       kUnitList,
       {down, enter, enter, enter},
       QStringLiteral("坪"),
       [](auto& p, auto&) {
         EXPECT_EQ(column(p.hfgS(kUnits)),
                   (QStringList{QStringLiteral("式"), "m", QStringLiteral("才"), QStringLiteral("坪")}));
         EXPECT_TRUE(p.txtS()->hasFocus());
         LibraryPage::key(Qt::Key_Return);
         EXPECT_EQ(p.hfgS(kUnits)->rows(), 5) << "the next new entry waits below";
         LibraryPage::key(Qt::Key_Return);
         EXPECT_FALSE(p.txtS()->isVisible()) << "Enter on an empty last entry ends the editing";
         EXPECT_EQ(LibraryPage::focusedGrid(), p.hfgS(kUnits));
       }},
      {"F2 opens the editor with the text selected; typing replaces it",
       kUnitList,
       {down, f2},
       "M",
       [](auto& p, auto&) { EXPECT_EQ(column(p.hfgS(kUnits)).at(1), "M"); }},
      {"a typed character starts the editing of the current entry",
       kUnitList,
       {ctrlEnd},
       "kg",
       [](auto& p, auto&) {
         EXPECT_EQ(column(p.hfgS(kUnits)).at(2), "kg");
         EXPECT_TRUE(p.txtS()->isVisible());
       }},
      {"Esc gives the entry its text back and returns to the list",
       kUnitList,
       {down, f2},
       "xyz",
       [](auto& p, auto&) {
         LibraryPage::key(Qt::Key_Escape);
         EXPECT_EQ(column(p.hfgS(kUnits)).at(1), "m");
         EXPECT_FALSE(p.txtS()->isVisible());
         EXPECT_EQ(LibraryPage::focusedGrid(), p.hfgS(kUnits));
       }},
      {"Tab leaves the list for the next one, from the list and from its editor",
       kUnitList,
       {f2},
       "a",
       [](auto& p, auto&) {
         LibraryPage::key(Qt::Key_Tab);
         EXPECT_EQ(LibraryPage::focusedGrid(), p.hfgS(kUnits + 1));
         EXPECT_EQ(column(p.hfgS(kUnits)).at(0), "a") << "what was typed stays";
         LibraryPage::key(Qt::Key_Tab);
         EXPECT_EQ(LibraryPage::focusedGrid(), p.hfgS(kUnits + 2));
         LibraryPage::key(Qt::Key_Tab, Qt::ShiftModifier);
         EXPECT_EQ(LibraryPage::focusedGrid(), p.hfgS(kUnits + 1));
       }},
  };
  for (const KeyPath& path : paths) {
    SCOPED_TRACE(path.name);
    seedLibrary();
    auto& w = openActive();
    const LibraryPage page(w);
    page.Tab1()->setTab(path.start.tab);
    ui::FlexGrid* grid = path.start.grid(page);
    grid->setFocus();
    ASSERT_EQ(LibraryPage::focusedGrid(), grid);
    for (const KeyStep& k : path.keys) LibraryPage::key(k.key, k.mods);
    LibraryPage::typeText(path.typed);
    path.check(page, menus);
    EXPECT_TRUE(dialogs.shown().empty());
    TearDown();
    menus.clear();
    SetUp();
  }
}

// The keys reach what the menus do: the entry chosen acts on the row the keys made current.
TEST_F(KeysTest, MenuEntriesChosenFromTheKeyboardActOnTheCurrentItem) {
  seedLibrary();
  auto& w = openActive();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  page.hfgA(0)->setFocus();
  LibraryPage::key(Qt::Key_Down);
  choice = QStringLiteral("刪除");
  dialogs.answer(ui::Answer::Yes);
  LibraryPage::key(Qt::Key_Menu);
  EXPECT_EQ(column(page.hfgA(0)), (QStringList{"A1", "A3"}));
  dialogs.answer(ui::Answer::Yes);  // leaving the tab applies the areas
  page.Tab1()->setTab(2);
  EXPECT_EQ(rows("select a, sort from k2a"), (QStringList{"A1|1", "A3|2"}));

  // 新增 on a lookup list from Shift+F10: the editor waits on a new entry at the end.
  page.hfgS(kUnits)->setFocus();
  choice = QStringLiteral("新增");
  LibraryPage::key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(page.txtS()->hasFocus());
  LibraryPage::typeText(QStringLiteral("組"));
  EXPECT_EQ(column(page.hfgS(kUnits)),
            (QStringList{QStringLiteral("式"), "m", QStringLiteral("才"), QStringLiteral("組")}));
}

TEST_F(KeysTest, WithoutTheEditRightTheKeysOpenNothing) {
  tavo::shell::session().user.rights = 1024;
  seedLibrary();
  auto& w = openActive();
  const LibraryPage page(w);
  ui::FlexGrid* units = page.hfgS(kUnits);
  units->setFocus();
  for (const auto& [k, mods] :
       {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier},
        std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_F2, Qt::NoModifier}})
    LibraryPage::key(k, mods);
  LibraryPage::typeText("x");
  EXPECT_TRUE(menus.isEmpty());
  EXPECT_FALSE(page.txtS()->isVisible());
  EXPECT_EQ(units->rows(), 3);
}

// From the window's opening, with the keys alone: Tab to the crews, a new crew typed at the end (one
// that is listed already), and the close stores every list as it stands, the repeat included.
TEST_F(KeysTest, ACrewAddedFromTheKeyboardAloneIsStoredWithEveryListAsTyped) {
  seedLibrary();
  for (int i = 0; i < library::kLookupListCount; ++i)
    if (i != kUnits && i != kCrews)
      seedNames(library::lookupLists()[size_t(i)].table, {QString("L%1").arg(i)});
  const MouseWatch mouse;
  auto& w = openActive();
  const LibraryPage page(w);
  // The window opens on the lookup lists; Tab walks the lists one by one.
  for (int guard = 0; LibraryPage::focusedGrid() != page.hfgS(kCrews) && guard < 40; ++guard)
    LibraryPage::key(Qt::Key_Tab);
  ASSERT_EQ(LibraryPage::focusedGrid(), page.hfgS(kCrews));
  LibraryPage::key(Qt::Key_End, Qt::ControlModifier);
  LibraryPage::key(Qt::Key_Return);
  LibraryPage::key(Qt::Key_Return);
  LibraryPage::typeText(QStringLiteral("木工班"));
  LibraryPage::key(Qt::Key_Return);
  LibraryPage::key(Qt::Key_Return);
  EXPECT_EQ(column(page.hfgS(kCrews)),
            (QStringList{QStringLiteral("木工班"), QStringLiteral("水電"), QStringLiteral("木工班"), ""}));
  // An emptied unit stays an empty entry in its place.
  for (int guard = 0; LibraryPage::focusedGrid() != page.hfgS(kUnits) && guard < 40; ++guard)
    LibraryPage::key(Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(LibraryPage::focusedGrid(), page.hfgS(kUnits));
  LibraryPage::key(Qt::Key_Down);
  LibraryPage::key(Qt::Key_F2);
  LibraryPage::key(Qt::Key_Delete);
  EXPECT_EQ(mouse.events, 0);

  ASSERT_TRUE(w.close());
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(rows(QStringLiteral("select w_id, 工班 from 工班")),
            (QStringList{QStringLiteral("1|木工班"), QStringLiteral("2|水電"), QStringLiteral("3|木工班")}));
  EXPECT_EQ(rows("select sort, u from u"),
            (QStringList{QStringLiteral("1|式"), "2|", QStringLiteral("3|才")}));
  for (int i = 0; i < library::kLookupListCount; ++i) {
    if (i == kUnits || i == kCrews) continue;
    const library::LookupListDef& l = library::lookupLists()[size_t(i)];
    EXPECT_EQ(rows(QStringLiteral("select %1, %2 from %3").arg(l.orderField, l.textField, l.table)),
              QStringList{QString("1|L%1").arg(i)})
        << l.table.toStdString();
  }
}

// The editors' keys and the window's tab ring: Esc ends a cell editor, and from a grid closes the window;
// the Menu key in an editor opens its grid's menu; Tab leaves a grid for the controls beside it, 套用
// among them, and walks the lookup lists as they stand on the tab.
TEST_F(KeysTest, EditorsAndTheTabRingFromTheKeyboardAlone) {
  seedLibrary();
  const MouseWatch mouse;
  auto& w = openActive();
  const LibraryPage page(w);
  QPointer<library::frmEng> window(&w);
  const auto focused = [](const QWidget* control) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f));
  };

  // Areas: 新增 from the Menu key; the Menu key in its editor opens the areas' menu; Esc ends the editor.
  page.Tab1()->setTab(0);
  page.hfgA(0)->setFocus();
  choice = QStringLiteral("新增");
  LibraryPage::key(Qt::Key_Menu);
  ASSERT_TRUE(page.txtA()->isVisible());
  ASSERT_TRUE(page.txtA()->hasFocus());
  LibraryPage::typeText(QStringLiteral("陽台"));
  choice.clear();
  menus.clear();
  LibraryPage::key(Qt::Key_Menu);
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus.last(), page.mA());
  page.txtA()->setFocus();
  LibraryPage::key(Qt::Key_Escape);
  EXPECT_FALSE(page.txtA()->isVisible());
  EXPECT_TRUE(focused(page.hfgA(0)));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(column(page.hfgA(0)), (QStringList{"A1", "A2", "A3", QStringLiteral("陽台")}));
  // Shift+Tab from the grid reaches the category box; Tab from it comes back.
  for (int guard = 0; !focused(page.cbK()) && guard < 5; ++guard)
    LibraryPage::key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_TRUE(focused(page.cbK()));
  LibraryPage::key(Qt::Key_Tab);
  EXPECT_TRUE(focused(page.hfgA(0)));
  dialogs.answer(ui::Answer::No);  // leaving the tab: the new area is not applied

  // Works: 新增, a name, and Tab leaves the editor for 套用; the sub-items likewise.
  page.Tab1()->setTab(1);
  page.hfgW()->setFocus();
  choice = QStringLiteral("新增");
  LibraryPage::key(Qt::Key_Menu);
  ASSERT_TRUE(page.txtW()->hasFocus());
  LibraryPage::typeText("W9");
  for (int guard = 0; !focused(page.cmWp()) && guard < 4; ++guard) LibraryPage::key(Qt::Key_Tab);
  EXPECT_TRUE(focused(page.cmWp()));
  // The editor moved on to the unit, as Enter moves it.
  (page.txtW()->isVisible() ? static_cast<QWidget*>(page.txtW()) : page.cbW())->setFocus();
  choice.clear();
  menus.clear();
  LibraryPage::key(Qt::Key_Menu);
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus.last(), page.mW());
  LibraryPage::key(Qt::Key_Escape);
  EXPECT_FALSE(page.txtW()->isVisible());
  EXPECT_TRUE(focused(page.hfgW()));
  for (int guard = 0; !focused(page.cbT()) && guard < 5; ++guard)
    LibraryPage::key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_TRUE(focused(page.cbT())) << "the work-type box, from the grid";
  page.Command4()->click();
  dialogs.clear();

  page.hfgW()->setFocus();
  LibraryPage::key(Qt::Key_Home, Qt::ControlModifier);  // W1, whose sub-items show
  page.hfgD()->setFocus();
  choice = QStringLiteral("新增");
  LibraryPage::key(Qt::Key_Menu);
  ASSERT_TRUE(page.txtD()->hasFocus());
  LibraryPage::typeText("D9");
  for (int guard = 0; !focused(page.cmDp()) && guard < 4; ++guard) LibraryPage::key(Qt::Key_Tab);
  EXPECT_TRUE(focused(page.cmDp()));
  page.Command5()->click();

  // The lookup lists: Tab walks them row by row from the top, each row from the left.
  page.Tab1()->setTab(2);
  page.hfgS(0)->setFocus();
  QList<int> walked{0};
  for (int i = 0; i < library::kLookupListCount - 1; ++i) {
    LibraryPage::key(Qt::Key_Tab);
    ui::FlexGrid* g = LibraryPage::focusedGrid();
    ASSERT_NE(g, nullptr);
    for (int k = 0; k < library::kLookupListCount; ++k)
      if (page.hfgS(k) == g) walked << k;
  }
  EXPECT_EQ(walked, (QList<int>{0, 1, 2, 6, 3, 4, 9, 10, 11, 7, 5, 12, 8}));
  LibraryPage::key(Qt::Key_Tab);
  // Past the last list Tab leaves the lists (for 列印, enabled where printing is set up).
  EXPECT_EQ(LibraryPage::focusedGrid(), nullptr);
  EXPECT_EQ(focused(page.cmdPo()), page.cmdPo()->isEnabled());

  // Esc on a grid closes the window.
  page.hfgS(0)->setFocus();
  LibraryPage::key(Qt::Key_Escape);
  EXPECT_TRUE(window.isNull() || !window->isVisible());
  EXPECT_EQ(mouse.events, 0);
}

// A grid's menu opened by the Menu key or Shift+F10 shows with its first enabled entry highlighted, so
// Enter chooses it and nothing typed next is lost.
TEST_F(KeysTest, AMenuTheKeyboardOpensHighlightsItsFirstEntry) {
  seedLibrary();
  auto& w = openActive();
  const LibraryPage page(w);
  page.Tab1()->setTab(0);
  page.hfgA(0)->setFocus();
  int shown = 0;
  library::setPopupRunner([&](QMenu* menu) {
    menu->popup(library::popupPosition());
    QApplication::processEvents();
    QAction* first = nullptr;
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible() && a->isEnabled()) {
        first = a;
        break;
      }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(menu->activeAction(), first);
    ++shown;
    menu->hide();
  });
  LibraryPage::key(Qt::Key_Down);
  LibraryPage::key(Qt::Key_Menu);
  LibraryPage::key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(shown, 2);
}

// Adding the names on view to the library through the row menu's command and its result window, and the
// chooser list beside the tree.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../../quotemodel/fixture.h"
#include "library_fixture.h"
#include "platform/ui/scripted_dialogs.h"
#include "quotation/frmAddw.h"
#include "quotation/frmChooser.h"
#include "quotation_dialogs_page.h"

using namespace tavo::quotation;
using namespace tavo::quotation::test;
using namespace tavo::quotemodel::test;
using tavo::test::addedNamesPage;
using tavo::ui::ScopedScriptedDialogs;

namespace {
// Collects a list widget's item texts in row order, so a whole list can be compared with one
// QStringList; an empty list gives an empty one.
QStringList items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}
}  // namespace

// The leaf holds 天花板, 新櫃, an empty line and 層板, plus one appended empty view line; the expected
// count of 2 and a list holding only 天花板 mean the library already knows 天花板, and the empty names
// add nothing.
TEST(AddNamesCommand, ReportsTheCountAndTheKnownNames) {
  ScopedScriptedDialogs dialogs;
  auto db = makeLibrary();
  QuotationModel m;
  load(m, {"客廳/木作"},
       {"客廳/木作|天花板|||1|||1000||1.3||", "客廳/木作|新櫃|尺||||1200||1.5||", "客廳/木作|||||||||||",
        "客廳/木作|層板|片||||300||||"});
  m.SwitchNodeView(P("客廳/木作"));
  m.appendEmptyViewLines(1);

  // 4095 is 0xFFF, so every right is set, bit 9 among them; the next test clears bit 9 to get the
  // rights refusal.
  AddLineNamesToLibrary(m, db.get(), 4095);
  frmAddw* w = frmAddw::instance();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "品名加入");
  EXPECT_EQ(addedNamesPage(w).lb2()->text(), "總共加入2筆");
  EXPECT_EQ(items(addedNamesPage(w).lstW()), QStringList({"天花板"}));

  // A second use while the window is open adds to what it shows; after a close it starts again.
  AddLineNamesToLibrary(m, db.get(), 4095);
  // After the first run, all three names are known, so this run adds 0; both the label text and
  // the list are appended to what the open window already showed.
  EXPECT_EQ(addedNamesPage(w).lb2()->text(), "總共加入2筆0筆");
  EXPECT_EQ(items(addedNamesPage(w).lstW()), QStringList({"天花板", "天花板", "新櫃", "層板"}));
  // Command1 closes the window; the posted deferred deletes must be delivered before instance()
  // turns null.
  QTest::mouseClick(addedNamesPage(w).Command1(), Qt::LeftButton);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frmAddw::instance(), nullptr);
  // Row 3 was the empty line, so naming it gives exactly one new name, and the fresh window's
  // count starts from it.
  m.SetLineCell(3, ColName, "踢腳板");
  AddLineNamesToLibrary(m, db.get(), 4095);
  EXPECT_EQ(addedNamesPage(frmAddw::instance()).lb2()->text(), "總共加入1筆");
  // No message box came up in any of the three runs.
  EXPECT_TRUE(dialogs.shown().empty());
  frmAddw::instance()->close();
}

// The root and an inner node are refused with the same message; a leaf with only bit 9 cleared is
// refused for rights.
TEST(AddNamesCommand, RefusalsShowTheirMessageAndAddNothing) {
  auto db = makeLibrary();
  QuotationModel m;
  load(m, {"客廳/木作"}, {"客廳/木作|新櫃|尺||||1200||1.5||"});
  const struct {
    const char* node;
    int rights;
    const char* message;
  } cases[] = {
      {"", 4095, "請在左方點選最底層的工種,再將品名加入施工資料庫"},
      {"客廳", 4095, "請在左方點選最底層的工種,再將品名加入施工資料庫"},
      {"客廳/木作", 4095 & ~(1 << 9), "您沒有修改施工資料庫的權限"},
  };
  for (const auto& c : cases) {
    // A new dialog script per case keeps messages() to that case's single message, which the
    // script answers with OK.
    ScopedScriptedDialogs dialogs;
    dialogs.answer(tavo::ui::Answer::OK);
    m.SwitchNodeView(P(c.node));
    AddLineNamesToLibrary(m, db.get(), c.rights);
    ASSERT_EQ(dialogs.messages(), QStringList({c.message})) << c.node;
    EXPECT_EQ(dialogs.last().icon, tavo::ui::Icon::Exclamation);
    EXPECT_EQ(dialogs.last().title, "Tavo III");
  }
  // 新櫃 is still missing from t2w after all three cases, so no refusal wrote to the library.
  auto rs = db->openRecordset("select count(*) from t2w where w = ?", {"新櫃"});
  EXPECT_EQ(rs.number(0), 0);
}

// The chooser drives a list that starts hidden and a menu whose 確定 and 取消 actions it is given; the
// spy counts its confirmed signal.
TEST(Chooser, FillsShowsAndConfirmsOnlyWithASelection) {
  QWidget window;
  window.resize(600, 400);
  auto* list = new QListWidget(&window);
  list->hide();
  auto* menu = new QMenu(&window);
  QAction* ok = menu->addAction("確定");
  menu->addSeparator();
  QAction* cancel = menu->addAction("取消");
  frmChooser chooser(list, menu, ok, cancel);
  QSignalSpy confirmed(&chooser, &frmChooser::confirmed);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // fill shows the list and gives it exactly the rectangle passed.
  chooser.fill({"???...", "客廳", "主臥室", "廚房"}, QRect(100, 10, 120, 300));
  EXPECT_TRUE(chooser.isShown());
  EXPECT_EQ(list->geometry(), QRect(100, 10, 120, 300));
  // A right click with nothing selected offers 確定 disabled.
  QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(5, 200), list->mapToGlobal(QPoint(5, 200)));
  QApplication::sendEvent(list->viewport(), &none);
  EXPECT_FALSE(ok->isEnabled());
  // The menu is put away before the action is triggered; with 確定 disabled, the trigger leaves the
  // count at 0.
  menu->hide();
  ok->trigger();
  EXPECT_EQ(confirmed.count(), 0);

  // Items are selected out of list order, yet selectedNames returns them in list order.
  list->item(3)->setSelected(true);
  list->item(1)->setSelected(true);
  QContextMenuEvent some(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(list->viewport(), &some);
  EXPECT_TRUE(ok->isEnabled());
  menu->hide();
  EXPECT_EQ(chooser.selectedNames(), QStringList({"客廳", "廚房"})) << "in list order";
  ok->trigger();
  EXPECT_EQ(confirmed.count(), 1);

  // Enter and a double click confirm as 確定 does; with nothing selected Enter confirms nothing.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(confirmed.count(), 2);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
  EXPECT_EQ(confirmed.count(), 3);
  // With the selection cleared, Return leaves the count at 3.
  list->clearSelection();
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(confirmed.count(), 3);

  // Escape and 取消 hide it; a new filling starts from an empty list.
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(chooser.isShown());
  // The earlier four entries are gone; only the new one is listed.
  chooser.fill({"木作"}, QRect(100, 10, 120, 300));
  EXPECT_EQ(items(list), QStringList({"木作"}));
  cancel->trigger();
  EXPECT_FALSE(chooser.isShown());
}

// Where a drop-down list opens: below its control where the room holds it, above where only that side
// does, cut to the larger side's room where neither does, and never past the room's edges.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "platform/ui/controls.h"

namespace {

QString describe(const QRect& r) {
  return QStringLiteral("(%1,%2) %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

TEST(DropDownRect, OpensWhereTheRoomHoldsIt) {
  // A room 400 wide and 500 high at (0, 100); the lists are 100 wide and 200 high unless said.
  const QRect room(0, 100, 400, 500);
  const struct Case {
    const char* what;
    QRect anchor;
    QSize size;
    QRect expected;
  } cases[] = {
      {"room below: under the anchor", QRect(10, 120, 100, 20), {100, 200}, QRect(10, 140, 100, 200)},
      {"exactly the room below", QRect(10, 380, 100, 20), {100, 200}, QRect(10, 400, 100, 200)},
      {"a pixel short below, room above: over the anchor",
       QRect(10, 381, 100, 20),
       {100, 200},
       QRect(10, 181, 100, 200)},
      {"the last row: over the anchor", QRect(10, 570, 100, 20), {100, 200}, QRect(10, 370, 100, 200)},
      {"neither side, more below: cut to the room below",
       QRect(10, 300, 100, 20),
       {100, 400},
       QRect(10, 320, 100, 280)},
      {"neither side, more above: cut to the room above",
       QRect(10, 400, 100, 20),
       {100, 400},
       QRect(10, 100, 100, 300)},
      {"past the right edge: moved left", QRect(350, 120, 100, 20), {100, 200}, QRect(300, 140, 100, 200)},
      {"left of the room: moved right", QRect(-30, 120, 100, 20), {100, 200}, QRect(0, 140, 100, 200)},
      {"wider than the room: as wide as it", QRect(50, 120, 100, 20), {600, 200}, QRect(0, 140, 400, 200)},
      {"an anchor below the room: the room above it",
       QRect(10, 650, 100, 20),
       {100, 800},
       QRect(10, 100, 100, 550)},
  };
  for (const Case& c : cases) {
    const QRect r = tavo::ui::dropDownRect(c.anchor, c.size, room);
    EXPECT_EQ(r, c.expected) << c.what << ": " << describe(r).toStdString();
  }
}

TEST(DropDownRect, NeverLeavesTheRoomNorCoversItsAnchor) {
  const QRect room(20, 40, 300, 260);
  for (int top = room.top(); top + 20 <= room.bottom() + 1; top += 7)
    for (int height : {30, 120, 259, 400}) {
      const QRect anchor(60, top, 90, 20);
      const QRect r = tavo::ui::dropDownRect(anchor, QSize(90, height), room);
      SCOPED_TRACE(describe(r).toStdString() + " from anchor at " + std::to_string(top));
      EXPECT_TRUE(room.contains(r) || r.isEmpty());
      EXPECT_FALSE(r.intersects(anchor));
      // Cut only where neither side holds it, and then to the larger side.
      const int larger = std::max(room.bottom() - anchor.bottom(), anchor.top() - room.top());
      EXPECT_EQ(r.height(), std::min(height, larger));
    }
}

TEST(ShownPart, IsWhatAScrolledPageShowsOfAControl) {
  QWidget window;
  window.resize(300, 200);
  auto* scroll = new QScrollArea(&window);
  scroll->setGeometry(0, 50, 300, 150);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget;
  page->resize(300, 600);
  scroll->setWidget(page);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(tavo::ui::shownPart(page), QRect(0, 0, 300, 150));
  scroll->verticalScrollBar()->setValue(100);
  EXPECT_EQ(tavo::ui::shownPart(page), QRect(0, 100, 300, 150));
  EXPECT_EQ(tavo::ui::shownPart(&window), window.rect());
}

// The library's work-type box and the date picker open their lists as windows of their own: inside their
// window where it holds them whole, else inside the screen, never cut off at its top.
TEST(PopUps, OpenInsideTheirWindowElseInsideTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  window.setGeometry(screen.left() + 40, screen.top() + 40, 400, 320);
  auto* low = new tavo::ui::WideComboBox(&window);
  low->setGeometry(10, 280, 100, 24);
  auto* high = new tavo::ui::WideComboBox(&window);
  high->setGeometry(150, 10, 100, 24);
  for (auto* combo : {low, high}) combo->addItems({QStringLiteral("木作工程"), QStringLiteral("油漆工程")});
  auto* picker = new tavo::ui::DatePicker(&window);
  picker->setGeometry(370, 10, 20, 20);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect inWindow(window.mapToGlobal(QPoint(0, 0)), window.size());
  const auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };

  low->setDropDownHeight(200);
  low->showPopup();
  QRect r = low->view()->window()->geometry();
  EXPECT_TRUE(inWindow.contains(r)) << describe(r).toStdString();
  EXPECT_EQ(r.bottom(), global(low).top() - 1) << "above: the window has no room below";
  EXPECT_EQ(r.height(), 200);
  low->hidePopup();

  // Taller than the window: whole on the screen, below the box where the screen has the room.
  high->setDropDownHeight(screen.height() - 100);
  high->showPopup();
  r = high->view()->window()->geometry();
  EXPECT_TRUE(screen.contains(r)) << describe(r).toStdString();
  EXPECT_GT(r.height(), inWindow.height());
  high->hidePopup();

  picker->openCalendar();
  ASSERT_TRUE(picker->isCalendarOpen());
  QWidget* calendar = picker->calendar()->window();
  r = calendar->frameGeometry();
  EXPECT_TRUE(screen.contains(r)) << describe(r).toStdString();
  // The offscreen platform may count a frame of a few pixels around the calendar's window.
  EXPECT_GT(r.top(), global(picker).bottom()) << "below the button";
  EXPECT_LE(r.top(), global(picker).bottom() + 3) << "below the button";
  EXPECT_NEAR(r.right(), global(picker).right(), 2) << "right-aligned to the button";
  picker->closeCalendar();
}

}  // namespace

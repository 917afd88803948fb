#pragma once
// A user's mouse on a grid cell and the pop-up menu it opens, shared by the window tests. Header only.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <algorithm>

#include "platform/ui/flexgrid.h"

namespace tavo::test {

// A press and release on cell (r, c) of a grid, as the user gives it; a row past the last one clicks the
// grid's empty part.
inline void clickGridCell(ui::FlexGrid* g, int r, int c, Qt::MouseButton button = Qt::LeftButton) {
  QPoint p = g->cellRect(std::min(r, g->rows() - 1), c).center();
  if (r >= g->rows()) p.setY(g->rows() > 0 ? g->cellRect(g->rows() - 1, c).bottom() + 6 : g->height() / 2);
  QWidget* target = g->childAt(p);
  ASSERT_NE(target, nullptr) << "cell " << r << "," << c << " is not on screen";
  QTest::mouseClick(target, button, {}, target->mapFrom(g, p));
}

// One mouse event on cell (r, c), sent to whatever part of the grid shows it.
inline void gridMouse(ui::FlexGrid* g, QTest::MouseAction action, Qt::MouseButton button, int r, int c) {
  const QPoint p = g->cellRect(r, c).center();
  QWidget* target = g->childAt(p);
  ASSERT_NE(target, nullptr) << "cell " << r << "," << c << " is not on screen";
  QTest::mouseEvent(action, target, button, {}, target->mapFrom(g, p));
}

// A press, then a release, on cell (r, c).
inline void pressGridCell(ui::FlexGrid* g, int r, int c, Qt::MouseButton button = Qt::LeftButton) {
  gridMouse(g, QTest::MousePress, button, r, c);
  gridMouse(g, QTest::MouseRelease, button, r, c);
}

// What a test's pop-up menu runner does: triggers the entry `wanted` names (and empties it), or fails
// when the menu has no such entry. An empty `wanted` leaves the menu unanswered.
inline void chooseMenuEntry(QMenu* menu, QString& wanted) {
  if (wanted.isEmpty()) return;
  const QString entry = wanted;
  wanted.clear();
  for (QAction* a : menu->actions())
    if (a->text() == entry) {
      a->trigger();
      return;
    }
  ADD_FAILURE() << "no menu entry " << entry.toStdString();
}

// A right click on cell (r, c) answered by choosing `entry` in the pop-up menu it opens; `choice` is the
// text the fixture's menu runner passes to chooseMenuEntry.
inline void popupGridCell(ui::FlexGrid* g, int r, int c, QString& choice, const QString& entry) {
  choice = entry;
  clickGridCell(g, r, c, Qt::RightButton);
  EXPECT_TRUE(choice.isEmpty()) << "no menu opened for " << entry.toStdString();
  choice.clear();
}

}  // namespace tavo::test

#pragma once
// A user's click on a grid cell, shared by the window tests. Header only.
#include <gtest/gtest.h>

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

}  // namespace tavo::test

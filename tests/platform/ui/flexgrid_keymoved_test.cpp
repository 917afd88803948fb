#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>

#include "platform/ui/flexgrid.h"

using namespace tavo::ui;

namespace {

// keyDown sees the cell the key leaves, keyMoved the cell it reaches; keys that move nothing raise no
// keyMoved.
TEST(FlexGridKeyMoved, IsRaisedAfterTheMoveWithTheCellReached) {
  QWidget window;
  window.resize(500, 300);
  auto* grid = new FlexGrid(&window);
  grid->setGeometry(0, 0, 480, 280);
  grid->setCols(4);
  grid->setRows(6);
  grid->setFixedRows(1);
  grid->setFixedCols(1);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QStringList seen;
  QObject::connect(grid, &FlexGrid::keyDown,
                   [&](int, Qt::KeyboardModifiers) { seen << QStringLiteral("down %1").arg(grid->row()); });
  QObject::connect(grid, &FlexGrid::keyMoved, [&](int key, Qt::KeyboardModifiers) {
    seen << QStringLiteral("moved %1 %2").arg(key == Qt::Key_Up ? "up" : "other").arg(grid->row());
  });
  auto* view = grid->findChild<QTableView*>();
  grid->setRow(2);
  grid->setCol(1);
  grid->setFocus();
  QTest::keyClick(view, Qt::Key_Up);
  QTest::keyClick(view, Qt::Key_Up);  // row 1 is the first scrolling row: it stays, and says so
  QTest::keyClick(view, Qt::Key_A);   // no move
  EXPECT_EQ(seen, QStringList({"down 2", "moved up 1", "down 1", "moved up 1", "down 1"}));
}

}  // namespace

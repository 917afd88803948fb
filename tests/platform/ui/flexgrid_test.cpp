/*
 * Drives a FlexGrid through real mouse and key events and checks what it reports back. Each test
 * starts from a shown grid of 40 rows and 6 columns whose cells read "row,col". That way any move,
 * merge or write can be traced by the text it leaves behind. Mouse helpers aim at the child widget
 * under a cell's centre, because the grid is built from child widgets. Positions reported to
 * handlers are in twips, and widths and heights set in twips are drawn in pixels, so several
 * checks convert between the two.
 */
#include "platform/ui/flexgrid.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "platform/ui/conventions.h"

using namespace tavo::ui;

namespace {

// Each test gets a window of 700×500 with the grid at (10,10), 600×400. The fixed row and column
// the tests treat as headers are the grid's own defaults, since the fixture never sets them:
// Ctrl+Home lands on (1,1).
class FlexGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(700, 500);
    grid = new FlexGrid(&window);
    grid->setGeometry(10, 10, 600, 400);
    grid->setCols(6);
    grid->setRows(40);
    // Each cell gets its own coordinates as text, e.g. cell (5,2) reads "5,2". So after a row
    // move, "2,3" found in row 5 shows where row 2 went.
    for (int r = 0; r < grid->rows(); ++r)
      for (int c = 0; c < grid->cols(); ++c) grid->setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    window.show();
    // Layout-dependent calls such as cellRect and childAt need the window laid out. A fatal
    // failure here makes gtest skip the test body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Sends a mouse event to whatever part of the grid shows cell (r, c).
  void mouse(QTest::MouseAction action, Qt::MouseButton button, int r, int c,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // cellRect gives grid coordinates. The event goes to the child under that point, with the
    // point mapped into the child's coordinates.
    const QPoint p = grid->cellRect(r, c).center();
    QWidget* target = grid->childAt(p);
    ASSERT_NE(target, nullptr);
    // A move is sent by hand. The held button goes in the buttons argument with Qt::NoButton as
    // the changed button, so the grid sees a drag with that button down.
    if (action == QTest::MouseMove) {
      // QTest's move carries no buttons; send the event the way a drag delivers it.
      QMouseEvent move(QEvent::MouseMove, QPointF(target->mapFrom(grid, p)),
                       target->mapToGlobal(target->mapFrom(grid, p)), Qt::NoButton, button, mods);
      QApplication::sendEvent(target, &move);
      return;
    }
    QTest::mouseEvent(action, target, button, mods, target->mapFrom(grid, p));
  }

  // Presses a key in the grid's view with cell (r, c) current and the focus in the view; returns the
  // case as a failure names it.
  std::string pressAt(int r, int c, Qt::Key key, Qt::KeyboardModifiers mods) {
    // The cell is set before the focus and the key. The returned label names the start cell and
    // key, e.g. "(4,5) key 16777217".
    grid->setRow(r);
    grid->setCol(c);
    auto* view = grid->findChild<QTableView*>();
    view->setFocus();
    QTest::keyClick(view, key, mods);
    return QStringLiteral("(%1,%2) key %3").arg(r).arg(c).arg(key).toStdString();
  }

  // The grid is a child of window, so it is destroyed with the fixture. grid only points at it.
  QWidget window;
  FlexGrid* grid = nullptr;
};

// The left press moves the current cell from (1,1) to (7,3) before mouseDown runs, so the handler
// sees 7 and 3.
TEST_F(FlexGridTest, LeftPressMakesTheCellCurrentBeforeTheHandlerRightPressLeavesIt) {
  grid->setRow(1);
  grid->setCol(1);
  int seenRow = -1, seenCol = -1, seenMouseRow = -1, seenMouseCol = -1;
  QObject::connect(grid, &FlexGrid::mouseDown, [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    seenRow = grid->row();
    seenCol = grid->col();
    seenMouseRow = grid->mouseRow();
    seenMouseCol = grid->mouseCol();
  });

  mouse(QTest::MousePress, Qt::LeftButton, 7, 3);
  mouse(QTest::MouseRelease, Qt::LeftButton, 7, 3);
  EXPECT_EQ(seenRow, 7);
  EXPECT_EQ(seenCol, 3);
  EXPECT_EQ(grid->text(), "7,3");

  // The right press at (4,5) leaves row and col at 7 and 3. mouseRow and mouseCol still follow the
  // pointer to 4 and 5.
  mouse(QTest::MousePress, Qt::RightButton, 4, 5);
  mouse(QTest::MouseRelease, Qt::RightButton, 4, 5);
  EXPECT_EQ(seenRow, 7);
  EXPECT_EQ(seenCol, 3);
  EXPECT_EQ(seenMouseRow, 4);
  EXPECT_EQ(seenMouseCol, 5);
  EXPECT_EQ(grid->row(), 7);
}

TEST_F(FlexGridTest, EventsComeInTheToolkitsOrderWithPositionsInTwips) {
  QStringList events;
  int x = -1, y = -1;
  QObject::connect(grid, &FlexGrid::mouseDown, [&](Qt::MouseButton b, Qt::KeyboardModifiers, int px, int py) {
    events << (b == Qt::LeftButton ? "down" : "down-other");
    x = px;
    y = py;
  });
  QObject::connect(grid, &FlexGrid::mouseUp, [&] { events << "up"; });
  QObject::connect(grid, &FlexGrid::click, [&] { events << "click"; });
  QObject::connect(grid, &FlexGrid::dblClick, [&] { events << "dbl"; });
  // The centre is taken in grid coordinates. The expected twips below are therefore measured from
  // the grid's corner, not from the child that receives the event.
  const QPoint centre = grid->cellRect(3, 2).center();
  QWidget* target = grid->childAt(centre);
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(grid, centre));
  EXPECT_EQ(x, pixelsToTwipsX(centre.x()));
  EXPECT_EQ(y, pixelsToTwipsY(centre.y()));
  events.clear();
  // What a double click delivers: press, release, double click, release.
  const QPointF local = target->mapFrom(grid, centre);
  // The double click is delivered as four raw events. Buttons are held on the press and the double
  // click, and none on the releases.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, local, target->mapToGlobal(local), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  }
  // A double click raises DblClick in place of its second MouseDown, and no second Click.
  EXPECT_EQ(events, (QStringList{"down", "up", "click", "dbl", "up"}));
}

// A press in fixed column 0 selects the whole row: row and rowSel 3, colSel the last column (5).
// Dragging to row 6 extends rowSel while the current row stays 3. The press on the corner cell
// selects to the last row.
TEST_F(FlexGridTest, FixedColumnPressSelectsRowsAndDragExtendsCornerSelectsAll) {
  int selAtUp = -1;
  // mouseUp reads rowSel when the release arrives, so 6 shows the drag had extended the selection
  // by then.
  QObject::connect(grid, &FlexGrid::mouseUp, [&] { selAtUp = grid->rowSel(); });
  mouse(QTest::MousePress, Qt::LeftButton, 3, 0);
  EXPECT_EQ(grid->row(), 3);
  EXPECT_EQ(grid->rowSel(), 3);
  EXPECT_EQ(grid->colSel(), grid->cols() - 1);
  mouse(QTest::MouseMove, Qt::LeftButton, 6, 0);
  mouse(QTest::MouseRelease, Qt::LeftButton, 6, 0);
  EXPECT_EQ(grid->row(), 3);
  EXPECT_EQ(selAtUp, 6);

  mouse(QTest::MousePress, Qt::LeftButton, 0, 0);
  mouse(QTest::MouseRelease, Qt::LeftButton, 0, 0);
  EXPECT_EQ(grid->mouseRow(), 0);
  EXPECT_EQ(grid->rowSel(), grid->rows() - 1);
}

// The editor starts hidden. Attaching it lets placeEditor show it over the current cell, and every
// keystroke is copied into the cell.
TEST_F(FlexGridTest, EditorWritesEveryKeystrokeIntoTheCellAndHidesOnScroll) {
  QLineEdit editor(&window);
  editor.hide();
  grid->attachEditor(&editor);
  int scrolls = 0;
  QObject::connect(grid, &FlexGrid::scroll, [&] { ++scrolls; });

  grid->setCol(2);
  grid->setRow(5);
  // Placing loads the cell's text, selects all of it and gives the editor focus. The first key
  // typed therefore replaces "5,2" outright.
  grid->placeEditor(&editor);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_TRUE(editor.hasFocus());
  EXPECT_EQ(editor.text(), "5,2");
  EXPECT_EQ(editor.selectedText(), "5,2");
  const QRect cell = grid->cellRect(&window);
  // cellRect(&window) gives the cell in the window's coordinates. The default placement moves the
  // editor 2 pixels right and down but keeps the cell's size.
  EXPECT_EQ(editor.geometry(), QRect(cell.x() + 2, cell.y() + 2, cell.width(), cell.height()));

  QTest::keyClick(&editor, Qt::Key_1);
  EXPECT_EQ(grid->textMatrix(5, 2), "1");  // the selected text was replaced, at once
  QTest::keyClick(&editor, Qt::Key_2);
  EXPECT_EQ(grid->textMatrix(5, 2), "12");
  // The bar is refused: the cell keeps "12" and beepCount rises by exactly one.
  const int beeps = beepCount();
  QTest::keyClicks(&editor, "|");
  EXPECT_EQ(grid->textMatrix(5, 2), "12");  // a bar never enters a cell
  EXPECT_EQ(beepCount(), beeps + 1);
  QTest::keyClick(&editor, Qt::Key_Backspace);
  EXPECT_EQ(grid->textMatrix(5, 2), "1");

  // Scrolling hides the editor and raises scroll once. A scroll value of 3 puts row 4 on top: the
  // first scrolling row, 1, plus 3.
  grid->findChild<QTableView*>()->verticalScrollBar()->setValue(3);
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(grid->topRow(), 4);
  EXPECT_EQ(grid->textMatrix(5, 2), "1");  // hiding writes nothing
}

// Two editors are attached. Placing the second hides the first. The combo's binding keeps it shown
// over a scroll, and choosing an item writes that item into the cell.
TEST_F(FlexGridTest, OneEditorAtATimeAndComboEditorsWriteWhatIsChosen) {
  QLineEdit text(&window);
  QComboBox combo(&window);
  combo.setEditable(true);
  combo.addItems({QStringLiteral("式"), QStringLiteral("坪")});
  grid->attachEditor(&text);
  EditorBinding staysOnScroll;
  staysOnScroll.hideOnScroll = false;
  grid->attachEditor(&combo, staysOnScroll);
  grid->setCol(1);
  grid->setRow(2);
  grid->placeEditor(&text);
  grid->setCol(3);
  // With no vertical inset and no height fitting, the combo keeps its own height and its top meets
  // the cell's top edge.
  EditorPlacement comboPlace;  // a combo box keeps its height and sits on the cell's top edge
  comboPlace.insetY = 0;
  comboPlace.fitHeight = false;
  grid->placeEditor(&combo, comboPlace);
  EXPECT_FALSE(text.isVisible());
  EXPECT_TRUE(combo.isVisible());
  EXPECT_EQ(combo.y(), grid->cellRect(&window).y());
  combo.setCurrentIndex(1);
  EXPECT_EQ(grid->textMatrix(2, 3), QStringLiteral("坪"));
  grid->findChild<QTableView*>()->verticalScrollBar()->setValue(2);
  EXPECT_TRUE(combo.isVisible());  // attached to stay over a scroll
}

// Row 2 carries its text, back colour, bold font and 600-twip height to row 5. Rows 3–5 shift up
// one, so row 4 reads "5,0". Row 2, now holding the old row 3, has height 300.
TEST_F(FlexGridTest, RowPositionMovesARowWithItsCellsAndFormats) {
  grid->setRow(2);
  grid->setCol(3);
  grid->setCellBackColor(QColor(255, 255, 192));
  grid->setCellFontBold(true);
  grid->setRowHeight(2, 600);
  grid->setRowPosition(2, 5);
  EXPECT_EQ(grid->textMatrix(5, 3), "2,3");
  EXPECT_EQ(grid->textMatrix(2, 3), "3,3");
  EXPECT_EQ(grid->textMatrix(4, 0), "5,0");
  EXPECT_EQ(grid->rowHeight(5), 600);
  EXPECT_EQ(grid->rowHeight(2), 300);
  grid->setRow(5);
  EXPECT_EQ(grid->cellBackColor(), QColor(255, 255, 192));
  EXPECT_TRUE(grid->cellFontBold());
  // 600 twips are drawn as twipsToPixelsY(600) pixels.
  EXPECT_EQ(grid->cellRect(5, 3).height(), twipsToPixelsY(600));
  // Up by one, as the move buttons do.
  grid->setRowPosition(5, 4);
  EXPECT_EQ(grid->textMatrix(4, 3), "2,3");
  EXPECT_EQ(grid->textMatrix(5, 3), "5,3");
  // Remove and add rows by position.
  grid->removeItem(1);
  EXPECT_EQ(grid->rows(), 39);
  EXPECT_EQ(grid->textMatrix(1, 0), "3,0");
  grid->addItem("a\tb", 1);
  EXPECT_EQ(grid->textMatrix(1, 1), "b");
  EXPECT_EQ(grid->textMatrix(2, 0), "3,0");
}

// With two fixed rows and columns, rows 0 and 7 merge neighbours whose texts match. mergedRange
// returns the first and last column of the run that holds a cell.
TEST_F(FlexGridTest, MergedRowsShowNeighboursWithTheSameTextAsOneCell) {
  grid->setFixedRows(2);
  grid->setFixedCols(2);
  const QStringList top = {"",
                           QStringLiteral("員工姓名"),
                           QStringLiteral("價格可見"),
                           QStringLiteral("客戶資料"),
                           QStringLiteral("客戶資料"),
                           QStringLiteral("系統設定")};
  const QStringList second = {"", "", "", QStringLiteral("編輯"), QStringLiteral("查詢"), ""};
  for (int c = 0; c < 6; ++c) {
    grid->setTextMatrix(0, c, top[c]);
    grid->setTextMatrix(1, c, second[c]);
    grid->setTextMatrix(7, c, "same");
  }
  grid->setMergeRow(0, true);
  grid->setMergeRow(7, true);
  // Columns 3 and 4 of row 0 both read 客戶資料, so either column gives (3,4). Row 1 is not merged, so
  // column 3 stands alone at (3,3).
  EXPECT_EQ(grid->mergedRange(0, 3), std::make_pair(3, 4));
  EXPECT_EQ(grid->mergedRange(0, 4), std::make_pair(3, 4));
  EXPECT_EQ(grid->mergedRange(1, 3), std::make_pair(3, 3));
  // Fixed and scrolling columns do not merge with each other.
  EXPECT_EQ(grid->mergedRange(7, 1), std::make_pair(0, 1));
  // Row 7 reads "same" everywhere. It still splits into fixed columns 0–1 and scrolling columns
  // 2–5.
  EXPECT_EQ(grid->mergedRange(7, 2), std::make_pair(2, 5));

  // Pending paints run first so the grabbed image shows the merged rows.
  QApplication::processEvents();
  const QImage shot = grid->grab().toImage();
  // The border between two cells is drawn in a merged row only where the texts differ.
  auto borderAt = [&](int r, int c) {
    const QRect cell = grid->cellRect(r, c);
    // Samples the cell's right edge, one pixel below its top, where a vertical border between two
    // cells would be drawn.
    return shot.pixelColor(cell.right(), cell.top() + 1);
  };
  // The colour inside the cell, for comparison: a merged edge shows the same colour, a border a
  // different one.
  const QColor background = shot.pixelColor(grid->cellRect(0, 3).left() + 1, grid->cellRect(0, 3).top() + 1);
  EXPECT_EQ(borderAt(0, 3), background);  // 客戶資料 | 客戶資料: merged
  EXPECT_NE(borderAt(1, 3), background);  // 編輯 | 查詢: a border
  EXPECT_NE(borderAt(0, 2), background);  // 價格可見 | 客戶資料
  const QColor body = shot.pixelColor(grid->cellRect(7, 3).left() + 1, grid->cellRect(7, 3).top() + 1);
  EXPECT_EQ(borderAt(7, 3), body);
  EXPECT_NE(borderAt(8, 3), body);
}

// Widths are set and read in twips. colPos goes through pixels, so the step from column 2 to 3 is
// 800 twips rounded there and back.
TEST_F(FlexGridTest, ColWidthIsInTwipsAndZeroHidesTheColumn) {
  grid->setColWidth(2, 800);
  EXPECT_EQ(grid->colWidth(2), 800);
  EXPECT_EQ(grid->cellRect(1, 2).width(), twipsToPixelsX(800));
  EXPECT_EQ(grid->colPos(3) - grid->colPos(2), pixelsToTwipsX(twipsToPixelsX(800)));

  grid->setColWidth(2, 0);
  EXPECT_EQ(grid->colWidth(2), 0);
  EXPECT_EQ(grid->colPos(3), grid->colPos(2));
  // A zero-width column is never hit: no x across the grid maps to column 2.
  for (int x = 0; x < grid->width(); ++x) EXPECT_NE(grid->colAt(x), 2);
  // A width of -1 reads back as 960.
  grid->setColWidth(2, -1);
  EXPECT_EQ(grid->colWidth(2), 960);

  // A fixed column hides the same way, and the scrolling cells move left.
  const int before = grid->colPos(1);
  // Column 0 is fixed. Hiding it moves column 1 left onto column 0's position.
  grid->setColWidth(0, 0);
  EXPECT_LT(grid->colPos(1), before);
  EXPECT_EQ(grid->colPos(1), grid->colPos(0));
}

// Row 0 is a fixed heading row, yet it can be current. Text and alignment then apply to the
// current heading cell.
TEST_F(FlexGridTest, FixedRowZeroIsARealRowThatCanBeCurrent) {
  grid->setRow(0);
  grid->setCol(3);
  grid->setText(QStringLiteral("比例"));
  grid->setCellAlignment(Qt::AlignCenter);
  EXPECT_EQ(grid->textMatrix(0, 3), QStringLiteral("比例"));
  EXPECT_EQ(grid->rowPos(0), pixelsToTwipsY(grid->cellRect(0, 3).top()));
  // The alignment belongs to that heading cell alone.
  grid->setCol(2);
  EXPECT_NE(grid->cellAlignment(), Qt::AlignCenter);
}

TEST_F(FlexGridTest, ShapeChangesKeepTheGridConsistent) {
  // Shrinking to 10 rows pulls the current row 30 back to the last row, 9. Reads beyond the rows
  // give "" and writes beyond them are dropped.
  grid->setRow(30);
  grid->setRows(10);
  EXPECT_EQ(grid->row(), 9);
  EXPECT_EQ(grid->textMatrix(9, 1), "9,1");
  EXPECT_EQ(grid->textMatrix(10, 1), "");  // outside: empty, no failure
  grid->setTextMatrix(50, 1, "x");         // outside: ignored
  // 12 fixed rows need 12 rows, so rows grows to 12. Zero rows then forces zero fixed rows.
  grid->setFixedRows(12);
  EXPECT_EQ(grid->rows(), 12);
  grid->setRows(0);
  EXPECT_EQ(grid->fixedRows(), 0);
  EXPECT_EQ(grid->rows(), 0);
  grid->setRows(3);
  grid->setFixedRows(1);
  // clear empties the texts but leaves the shape, so a later setCols(8) still takes a write in
  // column 7.
  grid->clear();
  EXPECT_EQ(grid->textMatrix(0, 0), "");
  grid->setCols(8);
  grid->setTextMatrix(2, 7, "z");
  EXPECT_EQ(grid->textMatrix(2, 7), "z");
}

// keyDown reports the cell before the move: row 4, and after it the grid is on row 5. Up from
// heading row 0 goes nowhere, and Down enters the first scrolling row.
TEST_F(FlexGridTest, KeyDownComesBeforeTheGridMovesItsCurrentCell) {
  grid->setRow(4);
  grid->setCol(2);
  int rowAtKey = -1;
  QObject::connect(grid, &FlexGrid::keyDown, [&](int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Down) rowAtKey = grid->row();
  });
  grid->setFocus();
  QTest::keyClick(grid->findChild<QTableView*>(), Qt::Key_Down);
  EXPECT_EQ(rowAtKey, 4);
  EXPECT_EQ(grid->row(), 5);
  // From the header row the keys only move into the scrolling cells.
  grid->setRow(0);
  QTest::keyClick(grid->findChild<QTableView*>(), Qt::Key_Up);
  EXPECT_EQ(grid->row(), 0);
  QTest::keyClick(grid->findChild<QTableView*>(), Qt::Key_Down);
  EXPECT_EQ(grid->row(), 1);
}

TEST_F(FlexGridTest, KeysMoveTheCurrentCellAndTabLeavesPastTheEnds) {
  // A focusable widget after the grid, so Tab from the last cell or Shift+Tab from the first has
  // somewhere to take the focus.
  auto* after = new QLineEdit(&window);
  after->setGeometry(620, 10, 60, 24);
  after->show();
  auto* view = grid->findChild<QTableView*>();
  struct Case {
    int row, col;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int toRow, toCol;
    bool focusStays;
  };
  // Tab wraps from the row's last column to the next row's column 1, and Shift+Tab wraps back.
  // Each move collapses the selection to the new cell.
  const Case cases[] = {
      {4, 2, Qt::Key_Right, Qt::NoModifier, 4, 3, true},
      {4, 2, Qt::Key_Left, Qt::NoModifier, 4, 1, true},
      {4, 1, Qt::Key_Left, Qt::NoModifier, 4, 1, true},  // the fixed column is never reached
      {4, 2, Qt::Key_Up, Qt::NoModifier, 3, 2, true},
      {39, 2, Qt::Key_Down, Qt::NoModifier, 39, 2, true},
      {4, 3, Qt::Key_Home, Qt::NoModifier, 4, 1, true},
      {4, 3, Qt::Key_End, Qt::NoModifier, 4, 5, true},
      {4, 3, Qt::Key_Home, Qt::ControlModifier, 1, 1, true},
      {4, 3, Qt::Key_End, Qt::ControlModifier, 39, 5, true},
      {4, 2, Qt::Key_Tab, Qt::NoModifier, 4, 3, true},
      {4, 5, Qt::Key_Tab, Qt::NoModifier, 5, 1, true},
      {5, 1, Qt::Key_Tab, Qt::ShiftModifier, 4, 5, true},
      {4, 3, Qt::Key_Backtab, Qt::ShiftModifier, 4, 2, true},
      {0, 0, Qt::Key_Tab, Qt::NoModifier, 1, 1, true},  // from the header into the first cell
      {39, 5, Qt::Key_Tab, Qt::NoModifier, 39, 5, false},
      {1, 1, Qt::Key_Tab, Qt::ShiftModifier, 1, 1, false},
  };
  for (const Case& c : cases) {
    const std::string what = pressAt(c.row, c.col, c.key, c.mods);
    EXPECT_EQ(grid->row(), c.toRow) << what;
    EXPECT_EQ(grid->col(), c.toCol) << what;
    EXPECT_EQ(grid->rowSel(), c.toRow) << what;
    EXPECT_EQ(grid->colSel(), c.toCol) << what;
    // Only the two table-end Tab cases give the focus away. In those the current cell stays put.
    EXPECT_EQ(view->hasFocus(), c.focusStays) << what;
  }
}

// Columns 1, 3 and 5 are hidden, so only columns 2 and 4 are shown. Every move skips to the next
// shown column, and Tab from column 4 wraps to column 2 of the next row.
TEST_F(FlexGridTest, TheKeysPassOverHiddenColumns) {
  grid->setColWidth(1, 0);
  grid->setColWidth(3, 0);
  grid->setColWidth(5, 0);
  const struct {
    int row, col;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int toRow, toCol;
  } cases[] = {
      {4, 2, Qt::Key_Right, Qt::NoModifier, 4, 4},
      {4, 4, Qt::Key_Right, Qt::NoModifier, 4, 4},  // nothing shown beyond: it stays
      {4, 4, Qt::Key_Left, Qt::NoModifier, 4, 2},
      {4, 2, Qt::Key_Left, Qt::NoModifier, 4, 2},
      {4, 4, Qt::Key_Home, Qt::NoModifier, 4, 2},
      {4, 2, Qt::Key_End, Qt::NoModifier, 4, 4},
      {4, 2, Qt::Key_Tab, Qt::NoModifier, 4, 4},
      {4, 4, Qt::Key_Tab, Qt::NoModifier, 5, 2},
      {5, 2, Qt::Key_Backtab, Qt::ShiftModifier, 4, 4},
      {0, 0, Qt::Key_Tab, Qt::NoModifier, 1, 2},
      {0, 0, Qt::Key_Right, Qt::NoModifier, 0, 2},
  };
  // A press on a row's header makes its first shown cell current.
  mouse(QTest::MousePress, Qt::LeftButton, 6, 0);
  // Column 1 is hidden, so the press on row 6's header makes column 2 current.
  mouse(QTest::MouseRelease, Qt::LeftButton, 6, 0);
  EXPECT_EQ(grid->row(), 6);
  EXPECT_EQ(grid->col(), 2);
  for (const auto& c : cases) {
    const std::string what = pressAt(c.row, c.col, c.key, c.mods);
    EXPECT_EQ(grid->row(), c.toRow) << what;
    EXPECT_EQ(grid->col(), c.toCol) << what;
  }
}

// The menu key and Shift+F10 raise contextMenuRequested for the current cell, at a global point
// inside it. F10 alone or with Ctrl+Shift raises nothing. No case moves the current cell.
TEST_F(FlexGridTest, MenuKeyAndShiftF10AskForTheCurrentCellsMenu) {
  auto* view = grid->findChild<QTableView*>();
  struct Request {
    int row, col;
    QPoint at;
  };
  QList<Request> requests;
  int edits = 0;
  QObject::connect(grid, &FlexGrid::contextMenuRequested, [&](int r, int c, QPoint at) {
    requests.append({r, c, at});
  });
  QObject::connect(grid, &FlexGrid::editKey, [&] { ++edits; });
  const struct {
    int row, col;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool asks;
  } cases[] = {
      {3, 2, Qt::Key_Menu, Qt::NoModifier, true},
      {5, 0, Qt::Key_F10, Qt::ShiftModifier, true},
      {0, 0, Qt::Key_Menu, Qt::NoModifier, true},
      {3, 2, Qt::Key_F10, Qt::NoModifier, false},
      {3, 2, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier, false},
  };
  for (const auto& c : cases) {
    requests.clear();
    grid->setRow(c.row);
    grid->setCol(c.col);
    view->setFocus();
    QTest::keyClick(view, c.key, c.mods);
    const std::string what = QStringLiteral("(%1,%2) key %3").arg(c.row).arg(c.col).arg(c.key).toStdString();
    // ASSERT ends the test before requests[0] is read when the count is wrong.
    ASSERT_EQ(requests.size(), c.asks ? 1 : 0) << what;
    EXPECT_EQ(grid->row(), c.row) << what;
    EXPECT_EQ(grid->col(), c.col) << what;
    if (!c.asks) continue;
    EXPECT_EQ(requests[0].row, c.row) << what;
    EXPECT_EQ(requests[0].col, c.col) << what;
    EXPECT_TRUE(grid->cellRect().contains(grid->mapFromGlobal(requests[0].at))) << what;
  }
  // None of these keys raises editKey.
  EXPECT_EQ(edits, 0);
  // A hidden current column: the menu opens on its row.
  grid->setColWidth(2, 0);
  grid->setRow(3);
  grid->setCol(2);
  requests.clear();
  QTest::keyClick(view, Qt::Key_Menu);
  ASSERT_EQ(requests.size(), 1);
  // A hidden column has no width to point into, so only the row under the point is checked.
  EXPECT_EQ(grid->rowAt(grid->mapFromGlobal(requests[0].at).y()), 3);
  grid->setColWidth(2, -1);
  // A cell scrolled out of sight gets its menu inside the grid, not beyond its edge.
  grid->setTopRow(1);
  grid->setRow(39);
  grid->setCol(1);
  requests.clear();
  QTest::keyClick(view, Qt::Key_Menu);
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(grid->rect().contains(grid->mapFromGlobal(requests[0].at)));
}

TEST_F(FlexGridTest, DisabledGridTakesNoMouse) {
  int downs = 0;
  // The handler counts every mouseDown. A disabled grid must raise none and keep row 1 current.
  QObject::connect(grid, &FlexGrid::mouseDown, [&] { ++downs; });
  grid->setEnabled(false);
  grid->setRow(1);
  mouse(QTest::MousePress, Qt::LeftButton, 3, 3);
  EXPECT_EQ(downs, 0);
  EXPECT_EQ(grid->row(), 1);
}

}  // namespace

// A grid showing a document reads the scrolling rows from it and keeps none of their texts: a write
// there does not stick, the fixed rows keep their own, and shape changes and row moves keep both apart.
TEST_F(FlexGridTest, TextSourceGivesTheScrollingRowsAndTheFixedRowsKeepTheirOwn) {
  // The source answers for every column with the text of its row. QStringList::value gives "" past
  // the list's end, so row 5 reads empty.
  grid->setFixedRows(1);
  QStringList document = {"", "a", "b", "c"};  // text of row r in every column
  grid->setTextSource([&document](int r, int) { return document.value(r); });
  EXPECT_EQ(grid->textMatrix(0, 2), "0,2") << "the fixed row keeps what it had";
  EXPECT_EQ(grid->textMatrix(2, 1), "b");
  EXPECT_EQ(grid->textMatrix(5, 1), "") << "a row the source does not have is empty";
  grid->setTextMatrix(2, 1, "typed");
  EXPECT_EQ(grid->textMatrix(2, 1), "b") << "the source holds the texts";
  document[2] = "B";
  // The grid is told the document changed. After that, row 2 reads the new text.
  grid->textsChanged();
  EXPECT_EQ(grid->textMatrix(2, 1), "B");
  grid->setTextMatrix(0, 1, "header");
  // The source is read by row index, so moving row 1 to 3 and resizing leave row 3 reading "c".
  // The heading text set in fixed row 0 stays in the grid's own store.
  grid->setRowPosition(1, 3);
  grid->setRows(4);
  grid->setCols(8);
  EXPECT_EQ(grid->textMatrix(0, 1), "header");
  EXPECT_EQ(grid->textMatrix(3, 7), "c");
  grid->setMergeRow(1, true);
  // Merged row 1 reads "a" in every column. The run covers the scrolling columns 1–7, apart from
  // fixed column 0.
  EXPECT_EQ(grid->mergedRange(1, 3), std::make_pair(1, 7)) << "merging compares the source's texts";
  // An empty function removes the source. Scrolling rows then show the grid's own store, which
  // holds nothing for them.
  grid->setTextSource({});
  EXPECT_EQ(grid->textMatrix(0, 1), "header");
  EXPECT_EQ(grid->textMatrix(2, 1), "") << "without a source the grid's own, empty store shows";
  grid->setTextMatrix(2, 1, "own");
  EXPECT_EQ(grid->textMatrix(2, 1), "own");
}

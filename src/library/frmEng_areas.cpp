// Tab 0 of the library window: the areas of a category in one-column grids of 20 rows side by side,
// read like newspaper columns.
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "library/frmEng.h"
#include "library/frmEngLayout.h"
#include "library/library.h"
#include "platform/db/db.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"

namespace tavo::library {

namespace {
// Width of the area frame in twips; LayoutAreaGrids divides the same width among the visible
// grids.
constexpr int kFrame1Width = 9450;
// Height of one area row in twips; each grid is made tall enough for AreaGridCapacity of these
// rows.
constexpr int kAreaRowTwips = 300;
}  // namespace

// Builds the category combo and the area frame with its first grid, cell editor, buttons and
// pop-up menu. setAreasPending(false) is called only after the buttons and menu exist, so the
// apply button starts disabled.
void frmEng::buildTab0() {
  cmEdK = new QPushButton(QStringLiteral("工程類別："), page0);
  placeTwips(cmEdK, 150, 150, 1400, 375);
  cbK = new QComboBox(page0);
  cbK->setEditable(true);
  placeTwips(cbK, 1600, 180, 3000, 315);
  QPalette p = cbK->palette();
  p.setColor(QPalette::Base, QColor(192, 192, 255));
  p.setColor(QPalette::Button, QColor(192, 192, 255));
  p.setColor(QPalette::Text, Qt::black);
  cbK->setPalette(p);
  giveRowsRoom(cbK);

  Frame1 = new QGroupBox(QStringLiteral("區域地點："), page0);
  placeTwips(Frame1, 150, 700, kFrame1Width, 6780);
  txtA = new QLineEdit(Frame1);
  txtA->hide();
  // txtA's keys go through eventFilter, so the Menu key and Esc on the editor reach its grid.
  ui::installEntryFilter(txtA, ui::EntryKind::GridCell);
  txtA->installEventFilter(this);
  // Each keystroke is written straight into the current cell of the selected area grid.
  // applyAreasTo reads the grids, not txtA, so typed text is kept even while the editor is hidden.
  connect(txtA, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (AreaGridIndex >= 0 && AreaGridIndex < int(hfgA.size())) hfgA[size_t(AreaGridIndex)]->setText(t);
  });
  // Grid 0 exists from the start and is the one grid that is never hidden; later grids are made
  // only on demand.
  areaGrid(0);

  cmdUpA = new QToolButton(page0);
  cmdUpA->setArrowType(Qt::UpArrow);
  placeTwips(cmdUpA, 9825, 2175, 500, 615);
  cmdDnA = new QToolButton(page0);
  cmdDnA->setArrowType(Qt::DownArrow);
  placeTwips(cmdDnA, 9825, 4575, 500, 615);
  cmAp = new QPushButton(QStringLiteral("套用"), page0);
  placeTwips(cmAp, 9735, 6150, 680, 390);
  cmdCancel = new QPushButton(QStringLiteral("取消"), page0);
  placeTwips(cmdCancel, 9735, 6750, 680, 390);
  cmdPrK = new QPushButton(QStringLiteral("列印"), page0);
  placeTwips(cmdPrK, 9735, 7500, 680, 390);

  // The seven action slots are filled in the order the menu lists them.
  mA = makeGridMenu(this, {&mAddA, &mDelA, &mEditA, &mCopyA, &mPastA, &mAp, &mAc});
  setAreasPending(false);

  connect(cbK, &QComboBox::activated, this, [this] { cbK_Click(); });
  connect(cmEdK, &QPushButton::clicked, this, &frmEng::cmEdK_Click);
  connect(cmdUpA, &QToolButton::clicked, this, &frmEng::cmdUpA_Click);
  connect(cmdDnA, &QToolButton::clicked, this, &frmEng::cmdDnA_Click);
  connect(cmAp, &QPushButton::clicked, this, [this] { ApplyAreas(); });
  connect(cmdCancel, &QPushButton::clicked, this, &frmEng::cmdCancel_Click);
  // Printing needs the library-edit right, like every command here.
  connect(cmdPrK, &QPushButton::clicked, this, [this] {
    if (!readOnly_) printLibraryList(LibraryPrint::Categories);
  });
  connect(mAddA, &QAction::triggered, this, &frmEng::mAddA_Click);
  connect(mDelA, &QAction::triggered, this, &frmEng::mDelA_Click);
  connect(mEditA, &QAction::triggered, this, &frmEng::mEditA_Click);
  connect(mAp, &QAction::triggered, this, [this] { ApplyAreas(); });
  connect(mAc, &QAction::triggered, this, &frmEng::cmdCancel_Click);
}

// 200 twips below the frame's top, and below its caption however tall the style draws it.
int frmEng::areaGridTop() const { return std::max(ui::twipsToPixelsY(200), Frame1->contentsRect().top()); }

// Creates any missing grids up to `index`, in order, and returns that grid. For example,
// areaGrid(2) with only grid 0 present makes hfgA1 and hfgA2. Each lambda captures its own grid
// number `i`, so clicks and keys report which grid they came from.
ui::FlexGrid* frmEng::areaGrid(int index) {
  while (int(hfgA.size()) <= index) {
    const int i = int(hfgA.size());
    auto* g = new ui::FlexGrid(Frame1);
    g->setObjectName(QStringLiteral("hfgA%1").arg(i));
    g->setCols(1);
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setRows(1);
    g->setRowHeight(-1, kAreaRowTwips);
    // Twenty rows fit without scrolling.
    g->setGeometry(0, areaGridTop(), ui::twipsToPixelsX(1000),
                   AreaGridCapacity * ui::twipsToPixelsY(kAreaRowTwips) + 2 * g->frameWidth() + 2);
    g->setRow(0);
    g->setCol(0);
    // Only grid 0 shows at first; LoadAreas and mAddA reveal the others.
    if (i > 0) g->hide();
    connect(g, &ui::FlexGrid::mouseDown, this,
            [this, i](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) { hfgA_MouseDown(i, b); });
    connect(g, &ui::FlexGrid::editKey, this,
            [this, g](int key, Qt::KeyboardModifiers shift, const QString& text) {
              gridEditKey(g, key, shift, text);
            });
    connect(g, &ui::FlexGrid::keyMoved, this, [this, i] {
      // The keys choose the selected area as a click does; the editor waits for Enter or F2 there.
      AreaGridIndex = i;
      CellRow = hfgA[size_t(i)]->row();
      txtA->hide();
    });
    // The grids read like newspaper columns: Tab goes from one to the next.
    if (i > 0) QWidget::setTabOrder(hfgA[size_t(i - 1)], g);
    // Appended only after the tab order is set; hfgA[i - 1] already exists because grids are made
    // in order.
    hfgA.push_back(g);
    watchGridKeys(g);
  }
  return hfgA[size_t(index)];
}

// Scans from the end down to grid 1; grid 0 is returned whenever no later grid shows.
int frmEng::lastVisibleAreaGrid() const {
  for (int i = int(hfgA.size()) - 1; i > 0; --i)
    if (!hfgA[size_t(i)]->isHidden()) return i;
  return 0;
}

// Empties every grid, then lays the category's areas into grids of twenty. With 45 areas, G = 2:
// grids 0 and 1 hold 20 rows and grid 2 holds 5, so three columns are laid out. With 40 areas,
// grid 2 is made but hidden, and two columns are laid out.
void frmEng::LoadAreas() {
  // Repainting is held off until all grids are filled, so they are not drawn piece by piece.
  Frame1->setUpdatesEnabled(false);
  for (ui::FlexGrid* g : hfgA) {
    g->clear();
    g->setRows(1);
  }
  hfgA[0]->show();
  areasCategory_ = cbK->currentText();
  QStringList areas;
  try {
    if (database()) areas = readAreas(*database(), areasCategory_);
  } catch (const db::DbError& e) {
    showError(e);
  }
  if (areas.isEmpty()) {
    LastAreaGridIndex = 0;
    // Grid 0 keeps the single empty row from the clearing loop and takes the whole frame width.
    LayoutAreaGrids(0);
  } else {
    const int n = int(areas.size());
    const int G = n / AreaGridCapacity;
    areaGrid(G);
    for (int i = 0; i <= G; ++i) {
      hfgA[size_t(i)]->setRows(AreaGridCapacity);
      hfgA[size_t(i)]->show();
    }
    int last = G;
    if (n % AreaGridCapacity != 0) {
      hfgA[size_t(G)]->setRows(n % AreaGridCapacity);
    } else {
      hfgA[size_t(G)]->hide();
      last = G - 1;
    }
    LastAreaGridIndex = last;
    LayoutAreaGrids(last);
    // Area p goes to grid p / 20, row p % 20; area 23 lands in grid 1, row 3.
    for (int p = 0; p < n; ++p)
      hfgA[size_t(p / AreaGridCapacity)]->setTextMatrix(p % AreaGridCapacity, 0, areas.at(p));
  }
  // A selection left on a grid that no longer shows falls back to grid 0.
  if (AreaGridIndex > lastVisibleAreaGrid()) AreaGridIndex = 0;
  Frame1->setUpdatesEnabled(true);
}

// `n` is the index of the last grid to show, so n + 1 columns share 9330 twips. With n = 2, each
// is 3110 wide with a 3030 column, at lefts 50, 3160 and 6270. It only positions grids; callers
// show them, and grids above n are hidden.
void frmEng::LayoutAreaGrids(int n) {
  for (int i = 0; i <= n && i < int(hfgA.size()); ++i) {
    ui::FlexGrid* g = hfgA[size_t(i)];
    const double width = kFrame1Width / double(n + 1) - 120.0 / (n + 1);
    g->setColWidth(0, qRound(width - 80));
    g->setGeometry(ui::twipsToPixelsX(width * i + 50), areaGridTop(), ui::twipsToPixelsX(width), g->height());
  }
  for (int i = 1; i < int(hfgA.size()); ++i)
    if (i > n) hfgA[size_t(i)]->hide();
}

void frmEng::hfgA_MouseDown(int index, Qt::MouseButton button) {
  ui::FlexGrid* g = hfgA[size_t(index)];
  if (button == Qt::LeftButton) {
    // The space below the areas is no area: it opens no editor over the last one.
    if (!g->mouseOnCell()) return;
    // An empty grid has no row under the mouse, so row 0 is used.
    CellRow = g->rows() > 0 ? g->mouseRow() : 0;
    AreaGridIndex = index;
    // A plain click only selects; the editor opens only after 修改 has turned edit mode on.
    if (EditorActive) PlaceAreaEditor();
  } else if (button == Qt::RightButton) {
    areaMenu(index, g->mouseRow(), QCursor::pos());
  }
}

// The clicked row becomes the current row before the menu opens, so 刪除 and the other commands act
// on it.
void frmEng::areaMenu(int index, int row, QPoint at) {
  if (readOnly_) return;
  ui::FlexGrid* g = hfgA[size_t(index)];
  CellRow = g->rows() > 0 ? row : 0;
  AreaGridIndex = index;
  if (g->rows() > 0) g->setRow(CellRow);
  runPopup(mA, at);
}

void frmEng::PlaceAreaEditor() {
  if (readOnly_) return;
  ui::FlexGrid* g = hfgA[size_t(AreaGridIndex)];
  // Nothing to edit on an empty or hidden grid.
  if (g->rows() == 0 || g->isHidden()) return;
  placeOver(g, txtA, CellRow, 0, true, true, false);
}

// Puts an empty row at the end of the areas and opens the editor there. A trailing row that is
// already empty is reused, not doubled. When the last visible grid holds twenty rows, the next
// grid is made or shown and the layout widens by one column.
void frmEng::mAddA_Click() {
  if (readOnly_) return;
  AreaGridIndex = lastVisibleAreaGrid();
  ui::FlexGrid* g = hfgA[size_t(AreaGridIndex)];
  if (g->rows() == AreaGridCapacity) {
    // A full last grid opens the next one, even when its twentieth cell is still empty.
    ui::FlexGrid* next = areaGrid(AreaGridIndex + 1);
    next->show();
    LayoutAreaGrids(AreaGridIndex + 1);
    next->setRows(1);
    next->setFocus();
    next->setRow(0);
    next->setCol(0);
    // A first cell that still holds text gets a row after it, so the new entry does not overwrite
    // it.
    if (!next->text().isEmpty()) next->setRows(next->rows() + 1);
    next->setRow(next->rows() - 1);
    CellRow = next->row();
    AreaGridIndex = AreaGridIndex + 1;
  } else {
    if (g->rows() > 0) {
      g->setRow(g->rows() - 1);
      g->setCol(0);
      if (!g->text().isEmpty()) g->setRows(g->rows() + 1);
    } else {
      // A grid emptied by deletions gets its row back.
      g->setRows(1);
    }
    g->setRow(g->rows() - 1);
    g->setCol(0);
    CellRow = g->row();
  }
  PlaceAreaEditor();
  // Pending even if nothing is typed; applyAreasTo drops a trailing empty row.
  setAreasPending(true);
}

// Deletes the current area and pulls each later area back one place across the grids. With 45
// areas and grid 0 row 5 deleted, that row is emptied and moved to grid 0's end, then filled with
// grid 1's first area. Grid 1 does the same with grid 2, and grid 2 finally drops from 5 rows to
// 4.
void frmEng::mDelA_Click() {
  if (readOnly_) return;
  // An empty grid 0 has nothing to delete.
  if (hfgA[size_t(AreaGridIndex)]->rows() == 0 || hfgA[size_t(AreaGridIndex)]->isHidden()) return;
  const ui::Answer a = ui::msgBox(QStringLiteral("確定刪除?"), ui::Buttons::YesNo, ui::Icon::Question,
                                  ui::kApplicationTitle, ui::DefaultButton::Second);
  // No keeps whatever edits were pending.
  if (a != ui::Answer::Yes) return;
  txtA->hide();
  LastAreaGridIndex = lastVisibleAreaGrid();
  for (int gi = AreaGridIndex; gi <= LastAreaGridIndex; ++gi) {
    ui::FlexGrid* g = hfgA[size_t(gi)];
    g->setText(QString());
    g->setRowPosition(g->row(), g->rows() - 1);
    if (gi + 1 < int(hfgA.size()) && !hfgA[size_t(gi + 1)]->isHidden()) {
      ui::FlexGrid* next = hfgA[size_t(gi + 1)];
      // Making row 0 current here lets the next pass of the loop clear and move exactly the area
      // just copied.
      next->setRow(0);
      g->setTextMatrix(AreaGridCapacity - 1, 0, next->text());
    }
    CellRow = 0;
  }
  AreaGridIndex = lastVisibleAreaGrid();
  ui::FlexGrid* last = hfgA[size_t(AreaGridIndex)];
  last->setRows(last->rows() - 1);
  // When the last grid empties, the layout narrows by one column. For grid 0 the call with -1 lays
  // out nothing and only hides later grids, so grid 0 stays shown with no rows.
  if (last->rows() == 0) LayoutAreaGrids(AreaGridIndex - 1);
  setAreasPending(true);
}

// Turns on edit mode, in which a click on an area opens the editor over it; the list is marked
// pending at once.
void frmEng::mEditA_Click() {
  if (readOnly_) return;
  EditorActive = true;
  setAreasPending(true);
}

void frmEng::cmdUpA_Click() { moveArea(-1); }

void frmEng::cmdDnA_Click() { moveArea(+1); }

// Swaps the selected area with its neighbour, within the grid when possible and otherwise with the
// nearest area of the adjacent grid. Needs a selected, non-empty cell on a visible grid.
void frmEng::moveArea(int step) {
  if (readOnly_) return;
  ui::FlexGrid* g = hfgA[size_t(AreaGridIndex)];
  if (g->isHidden() || g->rows() == 0 || g->text().isEmpty()) {
    ui::msgBox(QStringLiteral("請先選取 再行調整順序"), ui::Buttons::OK, ui::Icon::None,
               ui::kApplicationTitle);
    return;
  }
  // Pending is set before the edge checks, so a move that only beeps still marks the list pending.
  setAreasPending(true);
  const auto swapCells = [](ui::FlexGrid* a, int ra, ui::FlexGrid* b, int rb) {
    const QString t = a->textMatrix(ra, 0);
    a->setTextMatrix(ra, 0, b->textMatrix(rb, 0));
    b->setTextMatrix(rb, 0, t);
  };
  const int r = g->row();
  if (r + step >= 0 && r + step < g->rows()) {
    swapCells(g, r, g, r + step);
    g->setRow(r + step);
    g->setFocus();
    return;
  }
  // At a grid's edge the area trades places with the neighbouring grid's nearest one; the first area
  // goes no higher and the last no lower.
  const int other = AreaGridIndex + step;
  // Up from row 0 crosses whenever a grid lies before. Down crosses only from row 19 into a
  // visible next grid, so the last area of a partly filled last grid only beeps.
  const bool crosses =
      step < 0 ? AreaGridIndex > 0
               : r == AreaGridCapacity - 1 && other < int(hfgA.size()) && !hfgA[size_t(other)]->isHidden();
  if (!crosses) {
    ui::beep();
    g->setFocus();
    return;
  }
  ui::FlexGrid* next = hfgA[size_t(other)];
  const int nextRow = step < 0 ? AreaGridCapacity - 1 : 0;
  swapCells(g, r, next, nextRow);
  next->setRow(nextRow);
  next->setCol(0);
  next->setFocus();
  AreaGridIndex = other;
}

// Writes the areas under the category the combo shows now.
bool frmEng::ApplyAreas() { return applyAreasTo(cbK->currentText()); }

// Collects the areas in reading order, grid by grid and row by row, writes them and reloads.
// Returns false without the edit right, without a database, or when the write fails; on failure
// the edits and the pending state are kept.
bool frmEng::applyAreasTo(const QString& category) {
  if (readOnly_ || !database()) return false;
  AreaGridIndex = lastVisibleAreaGrid();
  ui::FlexGrid* last = hfgA[size_t(AreaGridIndex)];
  // Drops the empty row that 新增 leaves at the end, so it is not written as an area.
  if (last->rows() > 0 && last->textMatrix(last->rows() - 1, 0).isEmpty()) last->setRows(last->rows() - 1);
  QStringList areas;
  for (int gi = 0; gi <= AreaGridIndex; ++gi)
    for (int r = 0; r < hfgA[size_t(gi)]->rows(); ++r) areas << hfgA[size_t(gi)]->textMatrix(r, 0);
  try {
    writeAreas(*database(), category, areas);
  } catch (const db::DbError& e) {
    showError(e);
    return false;
  }
  EditorActive = false;
  setAreasPending(false);
  txtA->hide();
  // Reloading shows the areas exactly as stored and puts the grids back into twenties.
  LoadAreas();
  return true;
}

// Drops all unapplied area edits by reading the category again, and turns edit mode off.
void frmEng::cmdCancel_Click() {
  CellCol = 0;
  EditorActive = false;
  setAreasPending(false);
  txtA->hide();
  LoadAreas();
}

}  // namespace tavo::library

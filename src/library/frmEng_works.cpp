// Tab 1 of the library window: the works of a work type (unit, cost, ratio) and the sub-items of the
// selected work with their markups. Sub-items belong to a work name, shared by every type that has it.
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "library/frmEng.h"
#include "library/frmEngLayout.h"
#include "library/library.h"
#include "platform/db/db.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"

namespace tavo::library {

namespace {

// Returns a copy of the widget's font at the given point size; the widget's own font is left as it
// is.
QFont sized(const QWidget* w, double points) {
  QFont f = w->font();
  f.setPointSizeF(points);
  return f;
}

// Return on the main keyboard and Enter on the keypad count the same.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The cost, ratio and markup editors take digits, ".", Backspace and Enter.
bool numericKey(const QString& typed, int key) {
  // Backspace and Enter pass whatever text they carry. A key with no text (an arrow, Delete) also
  // passes, because the loop below then never runs.
  if (key == Qt::Key_Backspace || isEnter(key)) return true;
  // isDigit alone accepts digits of other scripts; the unicode() < 128 test keeps only 0–9. For
  // example, "1.5" passes, while "a" and a full-width digit are refused.
  for (QChar c : typed)
    if (!(c.isDigit() && c.unicode() < 128) && c != u'.') return false;
  return true;
}

}  // namespace

// Builds tab 1 on page1 at twip positions. The works grid and its editors come first, then the
// sub-items grid and its editors, and the signal wiring comes last, once every widget and menu
// action exists.
void frmEng::buildTab1() {
  Command2 = new QPushButton(QStringLiteral("工程種類："), page1);
  placeTwips(Command2, 765, 225, 1400, 375);
  cbT = new ui::WideComboBox(page1);
  cbT->setEditable(true);
  placeTwips(cbT, 2220, 255, 3000, 315);
  QPalette p = cbT->palette();
  p.setColor(QPalette::Base, QColor(0, 192, 192));
  p.setColor(QPalette::Button, QColor(0, 192, 192));
  p.setColor(QPalette::Text, Qt::white);
  p.setColor(QPalette::ButtonText, Qt::white);
  cbT->setPalette(p);
  giveRowsRoom(cbT);
  cmdPrt = new QPushButton(QStringLiteral("列印"), page1);
  placeTwips(cmdPrt, 6475, 225, 680, 390);

  hfgW = new ui::FlexGrid(page1);
  placeTwips(hfgW, 765, 825, 6390, 6990);
  hfgW->setCols(4);
  hfgW->setFixedCols(0);
  hfgW->setFixedRows(1);
  // txtW and cbW stay hidden until PlaceWorkEditor lays one of them over the current cell. cbW
  // serves the unit column and txtW serves the others.
  txtW = new QLineEdit(page1);
  txtW->hide();
  cbW = new QComboBox(page1);
  cbW->setEditable(true);
  placeTwips(cbW, 0, 0, 1365, 300);
  giveRowsRoom(cbW);
  cbW->hide();
  for (QWidget* e : {static_cast<QWidget*>(txtW), static_cast<QWidget*>(cbW)})
    ui::installEntryFilter(e, ui::EntryKind::GridCell);
  txtW->installEventFilter(this);
  // Keys typed into an editable combo box reach it, not its text box: Enter is caught on both.
  cbW->installEventFilter(this);
  cbW->lineEdit()->installEventFilter(this);
  // Each change is copied into the grid's current cell. In the cost and ratio columns an emptied
  // editor writes "0", so after "12" is deleted the editor is blank but the cell reads 0.
  connect(txtW, &QLineEdit::textChanged, this, [this](const QString& t) {
    hfgW->setText((CellCol == 2 || CellCol == 3) && t.isEmpty() ? QStringLiteral("0") : t);
  });
  connect(cbW, &QComboBox::editTextChanged, this, [this](const QString& t) { hfgW->setText(t); });
  // The editors sit at a cell's pixel position, which scrolling moves, so they are hidden rather
  // than left over the wrong cell.
  connect(hfgW, &ui::FlexGrid::scroll, this, [this] {
    txtW->hide();
    cbW->hide();
  });
  connect(hfgW, &ui::FlexGrid::mouseDown, this,
          [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) { hfgW_MouseDown(b); });
  connect(hfgW, &ui::FlexGrid::editKey, this,
          [this](int key, Qt::KeyboardModifiers shift, const QString& text) {
            gridEditKey(hfgW, key, shift, text);
          });
  connect(hfgW, &ui::FlexGrid::keyMoved, this, &frmEng::worksKeyMoved);
  watchGridKeys(hfgW);

  cmWp = new QPushButton(QStringLiteral("套用"), page1);
  placeTwips(cmWp, 75, 6750, 680, 390);
  Command4 = new QPushButton(QStringLiteral("取消"), page1);
  placeTwips(Command4, 75, 7425, 680, 390);
  for (QPushButton* b : {cmWp, Command4}) b->setFont(sized(b, 12));
  cmdUpW = new QToolButton(page1);
  cmdUpW->setArrowType(Qt::UpArrow);
  cmdUpW->setToolTip(QStringLiteral("往上移"));
  placeTwips(cmdUpW, 150, 2175, 500, 615);
  cmdDnW = new QToolButton(page1);
  cmdDnW->setArrowType(Qt::DownArrow);
  placeTwips(cmdDnW, 150, 4575, 500, 615);
  // "<work> 的" and "細項加成：" read as one caption: one font, one baseline.
  lbl2 = new QLabel(page1);
  lbl2->setFont(sized(lbl2, 11.25));
  lbl2->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  lbl2->setWordWrap(true);
  placeTwips(lbl2, 7200, 450, 1860, 600);
  Label1 = new QLabel(QStringLiteral("細項加成："), page1);
  Label1->setFont(lbl2->font());
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  placeTwips(Label1, 9075, 450, 1215, 600);
  // The actions are handed back through these pointers, so the connect calls further down that use
  // mAddW and the others must come after this call.
  mW = makeGridMenu(this, {&mAddW, &mDelW, &mEditW, &mCopyW, &mPastW, &mWap, &mWc});
  // The tab starts with no works edits pending; apply and cancel return it to this state.
  setWorksPending(false);

  hfgD = new ui::FlexGrid(page1);
  placeTwips(hfgD, 7200, 1125, 3090, 6690);
  hfgD->setCols(2);
  hfgD->setFixedCols(0);
  hfgD->setFixedRows(1);
  txtD = new QLineEdit(page1);
  txtD->hide();
  ui::installEntryFilter(txtD, ui::EntryKind::GridCell);
  txtD->installEventFilter(this);
  // Same mirroring as the works editor, with the markup column (1) turned into "0" when emptied.
  connect(txtD, &QLineEdit::textChanged, this,
          [this](const QString& t) { hfgD->setText(CellCol == 1 && t.isEmpty() ? QStringLiteral("0") : t); });
  connect(hfgD, &ui::FlexGrid::scroll, this, [this] { txtD->hide(); });
  connect(hfgD, &ui::FlexGrid::mouseDown, this,
          [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) { hfgD_MouseDown(b); });
  connect(hfgD, &ui::FlexGrid::editKey, this,
          [this](int key, Qt::KeyboardModifiers shift, const QString& text) {
            gridEditKey(hfgD, key, shift, text);
          });
  // Moving with the keys only hides the editor and records the cell. Unlike the works grid,
  // nothing is reloaded, and the header row is never recorded as a cell.
  connect(hfgD, &ui::FlexGrid::keyMoved, this, [this] {
    txtD->hide();
    if (hfgD->row() >= hfgD->fixedRows()) {
      CellRow = hfgD->row();
      CellCol = hfgD->col();
    }
  });
  watchGridKeys(hfgD);
  // The narrow buttons beside the sub-items grid carry their captions one character a line.
  cmDp = new QPushButton(QStringLiteral("套\n用"), page1);
  placeTwips(cmDp, 10350, 5775, 375, 765);
  Command5 = new QPushButton(QStringLiteral("取\n消"), page1);
  placeTwips(Command5, 10350, 6975, 375, 765);
  for (QPushButton* b : {cmDp, Command5}) b->setFont(sized(b, 12));
  cmdPrd = new QPushButton(QStringLiteral("列\n印"), page1);
  placeTwips(cmdPrd, 10350, 1125, 375, 765);
  cmUpD = new QToolButton(page1);
  cmUpD->setArrowType(Qt::UpArrow);
  placeTwips(cmUpD, 10300, 2025, 450, 615);
  cmDnD = new QToolButton(page1);
  cmDnD->setArrowType(Qt::DownArrow);
  placeTwips(cmDnD, 10300, 4875, 465, 615);
  mD = makeGridMenu(this, {&mAddD, &mDelD, &mEditD, &mCopyD, &mPastD, &mDap, &mDc});
  setSubItemsPending(false);

  // activated fires only on the user's choice, not when the combo's text is set from code.
  connect(cbT, &QComboBox::activated, this, [this] { cbT_Click(); });
  connect(Command2, &QPushButton::clicked, this, &frmEng::Command2_Click);
  // Printing is refused in read-only mode, as every editing command here is.
  connect(cmdPrt, &QPushButton::clicked, this, [this] {
    if (!readOnly_) printLibraryList(LibraryPrint::WorkTypes);
  });
  connect(cmdPrd, &QPushButton::clicked, this, [this] {
    if (!readOnly_) printLibraryList(LibraryPrint::SubItems);
  });
  // The button and the menu item both apply through ApplyWorks, and both cancels go to
  // Command4_Click, so the two routes behave alike.
  connect(cmWp, &QPushButton::clicked, this, [this] { ApplyWorks(); });
  connect(Command4, &QPushButton::clicked, this, &frmEng::Command4_Click);
  connect(cmdUpW, &QToolButton::clicked, this, &frmEng::cmdUpW_Click);
  connect(cmdDnW, &QToolButton::clicked, this, &frmEng::cmdDnW_Click);
  connect(mAddW, &QAction::triggered, this, &frmEng::mAddW_Click);
  connect(mDelW, &QAction::triggered, this, &frmEng::mDelW_Click);
  connect(mEditW, &QAction::triggered, this, &frmEng::mEditW_Click);
  connect(mWap, &QAction::triggered, this, [this] { ApplyWorks(); });
  connect(mWc, &QAction::triggered, this, &frmEng::Command4_Click);
  connect(cmDp, &QPushButton::clicked, this, [this] { ApplySubItems(); });
  connect(Command5, &QPushButton::clicked, this, &frmEng::Command5_Click);
  connect(cmUpD, &QToolButton::clicked, this, &frmEng::cmUpD_Click);
  connect(cmDnD, &QToolButton::clicked, this, &frmEng::cmDnD_Click);
  connect(mAddD, &QAction::triggered, this, &frmEng::mAddD_Click);
  connect(mDelD, &QAction::triggered, this, &frmEng::mDelD_Click);
  connect(mEditD, &QAction::triggered, this, &frmEng::mEditD_Click);
  connect(mDap, &QAction::triggered, this, [this] { ApplySubItems(); });
  connect(mDc, &QAction::triggered, this, &frmEng::Command5_Click);
}

// ---- works ----

void frmEng::LoadWorks() {
  // Drawing is held off while the grid is rebuilt. With no works the grid keeps its header plus
  // one empty row (two rows); three works give four rows.
  hfgW->setUpdatesEnabled(false);
  hfgW->clear();
  hfgW->setFixedRows(1);
  hfgW->setRows(2);
  hfgW->setRow(0);
  const char* headers[] = {"施工", "單位", "成本", "比例"};
  for (int c = 0; c < 4; ++c) {
    hfgW->setCol(c);
    hfgW->setText(QString::fromUtf8(headers[c]));
  }
  // The type and the names read here are what applyWorksTo later compares against. A reload also
  // drops pending deletions, because the grid no longer shows them removed.
  worksType_ = cbT->currentText();
  removedWorks_.clear();
  std::vector<WorkRow> works;
  try {
    if (database()) works = readWorks(*database(), worksType_);
  } catch (const db::DbError& e) {
    showError(e);
  }
  loadedWorks_.clear();
  for (const WorkRow& w : works) loadedWorks_ << w.name;
  if (!works.empty()) {
    hfgW->setRows(int(works.size()) + 1);
    for (int r = 1; r <= int(works.size()); ++r) {
      const WorkRow& w = works[size_t(r - 1)];
      const QString cells[] = {w.name, w.unit, w.cost, w.ratio};
      hfgW->setRow(r);
      for (int c = 0; c < 4; ++c) {
        hfgW->setCol(c);
        hfgW->setText(cells[c]);
        // Cost and ratio are figures: right-aligned, as the grid shows a figure just typed.
        hfgW->setCellAlignment((c >= 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      }
    }
  }
  hfgW->setUpdatesEnabled(true);
}

// The units offered by cbW come from readLookupList. On an error the list stays empty, because it
// was cleared first.
void frmEng::FillUnitCombo() {
  cbW->clear();
  try {
    cbW->addItems(readLookupList(*database(), 0));
  } catch (const db::DbError& e) {
    showError(e);
  }
}

// Only one editor is visible at a time: the unit column (1) gets the combo box and the other three
// get the line edit.
void frmEng::PlaceWorkEditor() {
  if (readOnly_) return;
  if (CellCol == 1) {
    txtW->hide();
    placeOver(hfgW, cbW, CellRow, CellCol, false, false, true);
  } else {
    cbW->hide();
    placeOver(hfgW, txtW, CellRow, CellCol, true, true, true);
  }
}

// Returns true when the key is consumed, so it never reaches the editor.
bool frmEng::workKeyPress(const QString& typed, int key) {
  // A work with two or more sub-items warns at every key typed into its name: the sub-items belong to
  // the name.
  if (CellCol == 0 && !hfgD->textMatrix(1, 0).isEmpty() && hfgD->rows() != 2)
    ui::msgBox(QStringLiteral("此工種包含細項加成"), ui::Buttons::OK, ui::Icon::Exclamation,
               ui::kApplicationTitle);
  // A key that is not part of a number is refused with a beep in the cost and ratio columns.
  if ((CellCol == 2 || CellCol == 3) && !numericKey(typed, key)) {
    ui::beep();
    return true;
  }
  // A character that numberEntryFits rejects for txtW is dropped silently, with no beep.
  if ((CellCol == 2 || CellCol == 3) && !typed.isEmpty() && !isEnter(key) &&
      !ui::numberEntryFits(txtW, typed))
    return true;
  // Enter moves on to the next cell instead of being passed to the editor.
  if (isEnter(key)) {
    NextWorkCell();
    return true;
  }
  return false;
}

// Moves through columns 0 to 3. After column 3, editing existing rows goes to column 0 of the next
// row, or stays on the last row; adding starts a new row through mAddW_Click. For example, column
// 3 of row 2 in a four-row grid goes to row 3, column 0.
void frmEng::NextWorkCell() {
  if (CellCol != 3) {
    hfgW->setCol(CellCol + 1);
  } else if (EditExistingRows) {
    if (hfgW->row() != hfgW->rows() - 1) hfgW->setRow(hfgW->row() + 1);
    hfgW->setCol(0);
    CellRow = hfgW->row();
  } else {
    mAddW_Click();
  }
  // Read back from the grid, because mAddW_Click has already moved it to column 0 of a new row.
  CellCol = hfgW->col();
  PlaceWorkEditor();
}

void frmEng::hfgW_MouseDown(Qt::MouseButton button) {
  if (button == Qt::LeftButton) {
    CellRow = hfgW->mouseRow();
    // Clicks on the header row or outside any cell are ignored.
    if (CellRow < hfgW->fixedRows() || !hfgW->mouseOnCell()) return;
    // The sub-items shown belong to the current work. When the user cancels the question about
    // their pending edits, the selection stays where it was.
    if (!settleSubItems()) return;
    CellCol = hfgW->mouseCol();
    SelectedWork = hfgW->textMatrix(hfgW->row(), 0);
    showSelectedWork();
    if (EditorActive) PlaceWorkEditor();
    LoadSubItems();
  } else if (button == Qt::RightButton) {
    workMenu(hfgW->mouseRow(), QCursor::pos());
  }
}

// CellRow is set to the row under the pointer, so Delete in the menu acts on that row.
void frmEng::workMenu(int row, QPoint at) {
  if (readOnly_) return;
  CellRow = row;
  runPopup(mW, at);
}

// The keyboard counterpart of a left click: it also settles pending sub-item edits and loads the
// new work's sub-items. The editors are hidden first because the current cell has moved.
void frmEng::worksKeyMoved() {
  txtW->hide();
  cbW->hide();
  const int row = hfgW->row();
  if (row < hfgW->fixedRows()) return;
  if (!settleSubItems()) return;
  CellRow = row;
  CellCol = hfgW->col();
  SelectedWork = hfgW->textMatrix(row, 0);
  showSelectedWork();
  LoadSubItems();
}

// A row without a name is no work: the caption then names none (and the sub-items grid takes no menu).
void frmEng::showSelectedWork() {
  lbl2->setText(SelectedWork.isEmpty() ? QString() : SelectedWork + QStringLiteral(" 的"));
}

// Pending sub-item edits are settled first. The selection is then cleared, so the sub-items grid
// shows the empty name while a new work is entered.
void frmEng::mAddW_Click() {
  if (readOnly_) return;
  if (!settleSubItems()) return;
  EditExistingRows = false;
  EditorActive = true;
  lbl2->clear();
  SelectedWork.clear();
  LoadSubItems();
  hfgW->setRow(hfgW->rows() - 1);
  hfgW->setCol(0);
  // An empty last row is edited rather than followed by a second one.
  if (!hfgW->text().isEmpty()) hfgW->setRows(hfgW->rows() + 1);
  hfgW->setRow(hfgW->rows() - 1);
  hfgW->setCol(0);
  CellRow = hfgW->row();
  CellCol = 0;
  txtW->setText(QString());
  cbW->setEditText(QString());
  PlaceWorkEditor();
  setWorksPending(true);
  // While works edits are pending the sub-items grid is disabled; apply and cancel enable it
  // again.
  hfgD->setEnabled(false);
}

// Only switches into editing mode; the editor appears at the next click on a cell.
void frmEng::mEditW_Click() {
  if (readOnly_) return;
  EditExistingRows = true;
  EditorActive = true;
  setWorksPending(true);
  hfgD->setEnabled(false);
}

// The row leaves the grid now, but the database keeps it until applyWorksTo passes removedWorks_
// to writeWorks.
void frmEng::mDelW_Click() {
  if (readOnly_) return;
  // The header row is no work.
  if (CellRow < hfgW->fixedRows() || CellRow >= hfgW->rows()) return;
  const QString name = hfgW->textMatrix(CellRow, 0);
  const ui::Answer a =
      ui::msgBox(QStringLiteral("確定刪除? 【") + name + QStringLiteral("】\r\n如刪除會將所有加成一並刪除"),
                 ui::Buttons::YesNo, ui::Icon::Question, ui::kApplicationTitle, ui::DefaultButton::Second);
  // No keeps whatever edits were pending.
  if (a != ui::Answer::Yes) return;
  txtW->hide();
  cbW->hide();
  hfgW->removeItem(CellRow);
  removedWorks_ << name;
  setWorksPending(true);
}

// Returns false when read-only or when the current cell is empty (after a message). A move blocked
// at either end only beeps and still returns true, so callers mark edits pending anyway.
bool frmEng::moveGridRow(ui::FlexGrid* grid, int step) {
  if (readOnly_) return false;
  if (grid->text().isEmpty()) {
    ui::msgBox(QStringLiteral("請先選取 再行調整順序"), ui::Buttons::OK, ui::Icon::None,
               ui::kApplicationTitle);
    return false;
  }
  const int r = grid->row();
  // The header row stays where it is, and the first work cannot go above it.
  const bool blocked = r < grid->fixedRows() || (step < 0 ? r <= grid->fixedRows() : r >= grid->rows() - 1);
  if (blocked) {
    ui::beep();
  } else {
    grid->setRowPosition(r, r + step);
    grid->setRow(r + step);
  }
  // Focus goes back to the grid so the user can keep using the keys; a disabled grid cannot take
  // focus.
  if (grid->isEnabled()) grid->setFocus();
  return true;
}

void frmEng::cmdUpW_Click() {
  if (moveGridRow(hfgW, -1)) setWorksPending(true);
}

void frmEng::cmdDnW_Click() {
  if (moveGridRow(hfgW, +1)) setWorksPending(true);
}

// Writes the grid under the type currently chosen in cbT.
bool frmEng::ApplyWorks() { return applyWorksTo(cbT->currentText()); }

// Returns false in read-only mode, without a database, or after a database error; the edits then
// stay pending.
bool frmEng::applyWorksTo(const QString& workType) {
  if (readOnly_ || !database()) return false;
  // A trailing row with no name, such as the blank row left by Add, is dropped so it is never
  // written as a work.
  if (hfgW->rows() > hfgW->fixedRows() && hfgW->textMatrix(hfgW->rows() - 1, 0).isEmpty())
    hfgW->setRows(hfgW->rows() - 1);
  std::vector<WorkRow> works;
  for (int r = 1; r < hfgW->rows(); ++r)
    works.push_back(
        {hfgW->textMatrix(r, 0), hfgW->textMatrix(r, 1), hfgW->textMatrix(r, 2), hfgW->textMatrix(r, 3)});
  try {
    // Works that another window added to the type since the grid was loaded (the quotation's names
    // added to the library) are kept after the grid's own: the rewrite of the scope must not drop them.
    if (workType == worksType_) {
      QStringList shown;
      for (const WorkRow& w : works) shown << w.name;
      for (const WorkRow& w : readWorks(*database(), workType))
        if (!loadedWorks_.contains(w.name) && !shown.contains(w.name)) works.push_back(w);
    }
    writeWorks(*database(), workType, works, removedWorks_);
  } catch (const db::DbError& e) {
    showError(e);
    return false;
  }
  EditorActive = false;
  setWorksPending(false);
  // The reload also refreshes loadedWorks_ and clears removedWorks_ for the next round of edits.
  LoadWorks();
  cbW->hide();
  txtW->hide();
  hfgD->setEnabled(true);
  // The sub-items of a removed work may be gone now.
  if (!subItemsPending()) LoadSubItems();
  return true;
}

// Cancel discards every grid edit, including deletions, by reloading from the database.
void frmEng::Command4_Click() {
  CellCol = 0;
  cbW->hide();
  txtW->hide();
  EditorActive = false;
  setWorksPending(false);
  hfgD->setEnabled(true);
  LoadWorks();
}

// ---- sub-items ----

bool frmEng::settleSubItems() {
  if (!subItemsPending()) return true;
  switch (ui::Answer(askApply())) {
    case ui::Answer::Yes:
      return ApplySubItems();
    case ui::Answer::No:
      Command5_Click();
      return true;
    default:
      return false;
  }
}

// Reads the sub-items of SelectedWork into a header plus rows; with none, one empty row is left
// for the user to fill.
void frmEng::LoadSubItems() {
  hfgD->setUpdatesEnabled(false);
  hfgD->clear();
  hfgD->setRows(2);
  hfgD->setFixedRows(1);
  hfgD->setRow(0);
  hfgD->setCol(0);
  hfgD->setText(QStringLiteral("細項"));
  hfgD->setCol(1);
  hfgD->setText(QStringLiteral("加成金"));
  std::vector<SubItemRow> items;
  try {
    if (database()) items = readSubItems(*database(), SelectedWork);
  } catch (const db::DbError& e) {
    showError(e);
  }
  if (!items.empty()) {
    hfgD->setRows(int(items.size()) + 1);
    for (int r = 1; r <= int(items.size()); ++r) {
      const QString cells[] = {items[size_t(r - 1)].item, items[size_t(r - 1)].markup};
      hfgD->setRow(r);
      for (int c = 0; c < 2; ++c) {
        hfgD->setCol(c);
        hfgD->setText(cells[c]);
        hfgD->setCellAlignment((c == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      }
    }
  }
  hfgD->setUpdatesEnabled(true);
}

// Both sub-item columns use the line edit; there is no combo box here.
void frmEng::PlaceSubItemEditor() {
  if (readOnly_) return;
  placeOver(hfgD, txtD, CellRow, CellCol, true, true, true);
}

// Mirrors workKeyPress for the markup column (1), without the warning about shared names.
bool frmEng::subItemKeyPress(const QString& typed, int key) {
  if (CellCol == 1 && !numericKey(typed, key)) {
    ui::beep();
    return true;
  }
  if (CellCol == 1 && !typed.isEmpty() && !isEnter(key) && !ui::numberEntryFits(txtD, typed)) return true;
  if (isEnter(key)) {
    NextSubItemCell();
    return true;
  }
  return false;
}

// Same walk as NextWorkCell, with column 1 as the last column.
void frmEng::NextSubItemCell() {
  if (CellCol != 1) {
    hfgD->setCol(CellCol + 1);
  } else if (EditExistingRows) {
    if (hfgD->row() != hfgD->rows() - 1) hfgD->setRow(hfgD->row() + 1);
    hfgD->setCol(0);
    CellRow = hfgD->row();
  } else {
    mAddD_Click();
  }
  CellCol = hfgD->col();
  PlaceSubItemEditor();
}

// Clicking here only moves the editor, so there is nothing to settle first.
void frmEng::hfgD_MouseDown(Qt::MouseButton button) {
  if (button == Qt::LeftButton) {
    CellRow = hfgD->mouseRow();
    if (CellRow < hfgD->fixedRows() || !hfgD->mouseOnCell()) return;
    CellCol = hfgD->mouseCol();
    if (EditorActive) PlaceSubItemEditor();
  } else if (button == Qt::RightButton) {
    subItemMenu(hfgD->mouseRow(), QCursor::pos());
  }
}

void frmEng::subItemMenu(int row, QPoint at) {
  if (readOnly_) return;
  // An empty caption means no work is selected (see showSelectedWork), so there is no work to
  // attach sub-items to.
  if (lbl2->text().isEmpty()) {
    ui::msgBox(QStringLiteral("請選取一施工項目"), ui::Buttons::OK, ui::Icon::Exclamation,
               QStringLiteral("TavoIII"));
    return;
  }
  CellRow = row;
  runPopup(mD, at);
}

// The works grid is disabled while sub-item edits are pending, so the selected work cannot change
// underneath them.
void frmEng::mAddD_Click() {
  if (readOnly_) return;
  EditExistingRows = false;
  EditorActive = true;
  hfgD->setRow(hfgD->rows() - 1);
  hfgD->setCol(0);
  if (!hfgD->text().isEmpty()) hfgD->setRows(hfgD->rows() + 1);
  hfgD->setRow(hfgD->rows() - 1);
  hfgD->setCol(0);
  CellRow = hfgD->row();
  CellCol = 0;
  txtD->setText(QString());
  PlaceSubItemEditor();
  setSubItemsPending(true);
  hfgW->setEnabled(false);
}

// Only switches into editing mode; the editor is placed at the next click.
void frmEng::mEditD_Click() {
  if (readOnly_) return;
  EditExistingRows = true;
  EditorActive = true;
  setSubItemsPending(true);
  hfgW->setEnabled(false);
}

// The row leaves only the grid; ApplySubItems rewrites the whole list.
void frmEng::mDelD_Click() {
  if (readOnly_) return;
  if (CellRow < hfgD->fixedRows() || CellRow >= hfgD->rows()) return;
  const ui::Answer a = ui::msgBox(QStringLiteral("確定刪除?"), ui::Buttons::YesNo, ui::Icon::Question,
                                  ui::kApplicationTitle, ui::DefaultButton::Second);
  if (a != ui::Answer::Yes) return;
  txtD->hide();
  hfgD->removeItem(CellRow);
  setSubItemsPending(true);
}

void frmEng::cmUpD_Click() {
  if (moveGridRow(hfgD, -1)) setSubItemsPending(true);
}

void frmEng::cmDnD_Click() {
  if (moveGridRow(hfgD, +1)) setSubItemsPending(true);
}

// Writes the whole list under the name of SelectedWork, so every work type with that name sees the
// change. Returns false on a database error, and the edits then stay pending.
bool frmEng::ApplySubItems() {
  if (readOnly_ || !database()) return false;
  if (hfgD->rows() > hfgD->fixedRows() && hfgD->textMatrix(hfgD->rows() - 1, 0).isEmpty())
    hfgD->setRows(hfgD->rows() - 1);
  std::vector<SubItemRow> items;
  for (int r = 1; r < hfgD->rows(); ++r) items.push_back({hfgD->textMatrix(r, 0), hfgD->textMatrix(r, 1)});
  try {
    writeSubItems(*database(), SelectedWork, items);
  } catch (const db::DbError& e) {
    showError(e);
    return false;
  }
  EditorActive = false;
  setSubItemsPending(false);
  hfgW->setEnabled(true);
  LoadSubItems();
  txtD->hide();
  return true;
}

// Cancel discards sub-item edits by reloading them, and enables the works grid again.
void frmEng::Command5_Click() {
  CellCol = 0;
  txtD->hide();
  EditorActive = false;
  setSubItemsPending(false);
  hfgW->setEnabled(true);
  LoadSubItems();
}

}  // namespace tavo::library

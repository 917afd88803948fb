/*
 * Builds and runs the library window, three tabs of grids: categories with their areas, work types
 * with their works and sub-items, and other word lists. `Load` opens the main database and fills
 * the combo boxes and grids. Cells are edited through overlay editors (`txtA`, `txtW` or `cbW`,
 * `txtD`, `txtS`) that `placeOver` puts over the current cell. Whether a grid has unapplied edits
 * is held only in the enabled state of its 套用 button. Changing the category or work type, leaving
 * a tab, opening a list editor or closing the window asks whether to apply, drop or stay. One
 * event filter routes the keys of the grids and editors. A static slot remembers the open window,
 * and static hooks hold the print handler and the popup runner.
 */
#include "library/frmEng.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "library/frmEm.h"
#include "library/frmEngLayout.h"
#include "library/library.h"
#include "platform/db/db.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/windows.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"
#include "shell/withDialogs.h"

namespace tavo::library {

namespace {

// The one slot for the open window. It is set in the constructor and cleared by the destructor or
// by an accepted close; `saveOpenLibraryLists` reads it.
frmEng*& openInstance() {
  static frmEng* instance = nullptr;
  return instance;
}

}  // namespace

// Fills the seven pointers in caption order, so callers must pass them in the order add, delete,
// edit, copy, paste, apply, cancel. Separators go before index 3 and index 5.
QMenu* makeGridMenu(QWidget* parent, std::array<QAction**, 7> actions) {
  auto* menu = new QMenu(parent);
  const char* captions[] = {"新增", "刪除", "修改", "複製", "貼上", "套用", "取消"};
  for (int i = 0; i < 7; ++i) {
    // Separators between the groups: add, delete, edit | copy, paste | apply, cancel.
    if (i == 3 || i == 5) menu->addSeparator();
    *actions[size_t(i)] = menu->addAction(QString::fromUtf8(captions[i]));
  }
  return menu;
}

frmEng::frmEng(QWidget* parent) : QWidget(parent) {
  // An accepted close deletes the window, which runs the destructor and clears the instance slot.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("工程資料"));
  resize(ui::twipsToPixelsX(11160), ui::twipsToPixelsY(9060));

  Tab1 = new ui::TabControl(this);
  placeTwips(Tab1, 60, 60, 11040, 8940);
  page0 = new QWidget;
  page1 = new QWidget;
  page2 = new QWidget;
  Tab1->addTab(page0, QStringLiteral("工程類別 與 區域"));
  Tab1->addTab(page1, QStringLiteral("工程種類 與 施工 、 加成"));
  Tab1->addTab(page2, QStringLiteral("其他詞庫"));
  buildTab0();
  buildTab1();
  buildTab2();
  // `Tab1_Click` receives the index of the tab that was left.
  connect(Tab1, &ui::TabControl::tabClick, this, &frmEng::Tab1_Click);
  // Tests find the controls by these names; the grids of areas and lookup lists are named
  // where they are made.
  nameControls(Tab1, "Tab1", page0, "page0", page1, "page1", page2, "page2", cmEdK, "cmEdK", cbK, "cbK",
               Frame1, "Frame1", txtA, "txtA", cmdUpA, "cmdUpA", cmdDnA, "cmdDnA", cmAp, "cmAp", cmdCancel,
               "cmdCancel", cmdPrK, "cmdPrK", mA, "mA", mAddA, "mAddA", mDelA, "mDelA", mEditA, "mEditA",
               mCopyA, "mCopyA", mPastA, "mPastA", mAp, "mAp", mAc, "mAc", Command2, "Command2", cbT, "cbT",
               hfgW, "hfgW", txtW, "txtW", cbW, "cbW", cmWp, "cmWp", Command4, "Command4", cmdUpW, "cmdUpW",
               cmdDnW, "cmdDnW", lbl2, "lbl2", Label1, "Label1", cmdPrt, "cmdPrt", mW, "mW", mAddW, "mAddW",
               mDelW, "mDelW", mEditW, "mEditW", mCopyW, "mCopyW", mPastW, "mPastW", mWap, "mWap", mWc, "mWc",
               hfgD, "hfgD", txtD, "txtD", cmDp, "cmDp", Command5, "Command5", cmUpD, "cmUpD", cmDnD, "cmDnD",
               cmdPrd, "cmdPrd", mD, "mD", mAddD, "mAddD", mDelD, "mDelD", mEditD, "mEditD", mCopyD, "mCopyD",
               mPastD, "mPastD", mDap, "mDap", mDc, "mDc", txtS, "txtS", cmdPo, "cmdPo");

  ui::applyFieldConventions(this, {txtA, txtW, cbW, txtD, txtS});
  // Esc closes the window (with its questions about pending edits) from any control that does not use
  // the key itself: an open cell editor takes it first and is put away.
  ui::closeOnEscape(this);
  // Registered before `Load`, so the window is found even when no database opens.
  openInstance() = this;
  Load();
}

// The instance slot is cleared only when it still points at this window.
frmEng::~frmEng() {
  // The focus moves while the controls go: nothing of this window may answer it any more.
  disconnect(qApp, nullptr, this, nullptr);
  if (openInstance() == this) openInstance() = nullptr;
}

db::Database* frmEng::database() { return shell::session().mainDatabase.get(); }

void frmEng::showError(const db::DbError& e) {
  // A duplicate name is a refusal (warning); the grid keeps what was typed so it can be corrected.
  if (e.number() == db::err::DuplicateKey)
    ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Exclamation, ui::kApplicationTitle);
  else
    ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Critical);
}

// The answer comes back as an int that callers cast to `ui::Answer`: Yes applies, No drops, Cancel
// stays.
int frmEng::askApply() {
  const ui::Answer a = ui::msgBox(QStringLiteral("正在編輯中\r\n是否套用?"), ui::Buttons::YesNoCancel,
                                  ui::Icon::Question, ui::kApplicationTitle);
  return int(a);
}

// The editor sits 2 pixels inside the cell. With `fitHeight` false it keeps its own height, for
// controls such as a combo box whose height is fixed.
void frmEng::placeOver(ui::FlexGrid* grid, QWidget* editor, int row, int col, bool fitHeight, bool selectAll,
                       bool gridFont) {
  if (gridFont) editor->setFont(grid->font());
  const QRect cell = grid->cellRect(row, col, editor->parentWidget());
  editor->setGeometry(cell.x() + 2, cell.y() + 2, cell.width(), fitHeight ? cell.height() : editor->height());
  editor->show();
  editor->raise();
  // The editor takes the text of the grid's current cell; its change handler writes it back at once.
  const QString text = grid->text();
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    combo->setEditText(text);
  }
  // A placement made while the focus is moving elsewhere leaves the focus where the user put it.
  if (!validating_) editor->setFocus(Qt::OtherFocusReason);
  if (selectAll)
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->selectAll();
}

// ---- load ----

void frmEng::Load() {
  Tab1->setTab(2);
  cbT->setDropDownHeight(500);
  readOnly_ = shell::blocked(shell::Gate::LibraryReadOnly, shell::session().user.rights);

  // This may still leave `database()` null; that case is handled next.
  tavo::shell::OpenMainDatabase();
  if (!database()) {
    // Nothing can be shown or kept without the main database.
    Tab1->setEnabled(false);
    return;
  }

  FillCategoryCombo();
  LoadAreas();
  FillWorkTypeCombo();
  FillUnitCombo();
  LoadLookupLists();
  hfgW->setColWidth(0, 4000);
  hfgW->setColWidth(1, 650);
  hfgW->setColWidth(2, 800);
  hfgW->setColWidth(3, 580);
  LoadWorks();
  // Example: `hfgD`'s column 0 is (3090 − 60) / 3 × 2 = 2020 wide and column 1 is 3030 / 3 − 280 =
  // 730.
  const int gridWidth = 3090;
  hfgD->setColWidth(0, qRound((gridWidth - 60) / 3.0 * 2));
  hfgD->setColWidth(1, qRound((gridWidth - 60) / 3.0 - 280));
  LoadSubItems();

  // Rights: the list editors and every command that changes the library need the library-edit right.
  cmEdK->setEnabled(!readOnly_);
  Command2->setEnabled(!readOnly_);
  // The print buttons are hidden for read-only users, and enabled only when a print handler is
  // registered at the moment `Load` runs.
  for (QPushButton* b : {cmdPrK, cmdPrt, cmdPrd, cmdPo}) {
    b->setVisible(!readOnly_);
    b->setEnabled(hasLibraryPrintHandler());
  }
  for (QToolButton* b : {cmdUpA, cmdDnA, cmdUpW, cmdDnW, cmUpD, cmDnD}) b->setEnabled(!readOnly_);
}

// On a read error the combo box is left empty; with no names it also has no current item and no
// text.
void frmEng::FillCategoryCombo() {
  cbK->clear();
  QStringList names;
  try {
    names = readNames(*database(), ListKind::Categories);
  } catch (const db::DbError& e) {
    showError(e);
  }
  cbK->addItems(names);
  cbK->setCurrentIndex(names.isEmpty() ? -1 : 0);
  if (names.isEmpty()) cbK->setEditText(QString());
}

void frmEng::FillWorkTypeCombo() {
  cbT->clear();
  QStringList names;
  try {
    names = readNames(*database(), ListKind::WorkTypes);
  } catch (const db::DbError& e) {
    showError(e);
  }
  cbT->addItems(names);
  cbT->setCurrentIndex(names.isEmpty() ? -1 : 0);
  if (names.isEmpty()) cbT->setEditText(QString());
}

// A category chosen in the combo: pending area edits are applied to the category they belong to, dropped,
// or kept with that category still shown.
void frmEng::cbK_Click() {
  if (areasPending()) {
    const auto a = ui::Answer(askApply());
    if (a == ui::Answer::Cancel || (a == ui::Answer::Yes && !applyAreasTo(areasCategory_))) {
      cbK->setEditText(areasCategory_);
      return;
    }
    setAreasPending(false);
    EditorActive = false;
    txtA->hide();
  }
  LoadAreas();
}

// The same rules as `cbK_Click`, for the works of `worksType_`. It also re-enables `hfgD`.
void frmEng::cbT_Click() {
  if (worksPending()) {
    const auto a = ui::Answer(askApply());
    if (a == ui::Answer::Cancel || (a == ui::Answer::Yes && !applyWorksTo(worksType_))) {
      cbT->setEditText(worksType_);
      return;
    }
    setWorksPending(false);
    EditorActive = false;
    txtW->hide();
    cbW->hide();
    hfgD->setEnabled(true);
  }
  LoadWorks();
}

// The list editor may rename or delete categories, so the combo box and the areas are reloaded
// after it. For No, the pending edits are cancelled first.
void frmEng::cmEdK_Click() {
  if (readOnly_) return;
  // The editor rewrites the list and the combo reloads afterwards: settle pending areas first.
  if (areasPending()) {
    const auto a = ui::Answer(askApply());
    if (a == ui::Answer::Cancel || (a == ui::Answer::Yes && !ApplyAreas())) return;
    if (a == ui::Answer::No) cmdCancel_Click();
  }
  // The editor's background takes the combo box's base colour.
  auto* editor = new frmEm(ListKind::Categories, cbK->palette().color(QPalette::Base));
  ui::showModal(editor);
  delete editor;
  FillCategoryCombo();
  LoadAreas();
}

void frmEng::Command2_Click() {
  if (readOnly_) return;
  if (worksPending()) {
    const auto a = ui::Answer(askApply());
    if (a == ui::Answer::Cancel || (a == ui::Answer::Yes && !ApplyWorks())) return;
    if (a == ui::Answer::No) Command4_Click();
  }
  auto* editor = new frmEm(ListKind::WorkTypes, cbT->palette().color(QPalette::Base));
  ui::showModal(editor);
  delete editor;
  FillWorkTypeCombo();
  LoadWorks();
}

// ---- tabs and closing ----

void frmEng::Tab1_Click(int previousTab) {
  if (previousTab == 0) {
    if (!areasPending()) return;
    switch (ui::Answer(askApply())) {
      case ui::Answer::Yes:
        if (!ApplyAreas()) {
          Tab1->setTab(0);
          return;
        }
        txtA->hide();
        break;
      case ui::Answer::No:
        cmdCancel_Click();
        txtA->hide();
        break;
      default:
        Tab1->setTab(0);
    }
  } else if (previousTab == 1) {
    if (worksPending()) {
      switch (ui::Answer(askApply())) {
        case ui::Answer::Yes:
          if (ApplyWorks()) {
            txtW->hide();
            cbW->hide();
          } else {
            Tab1->setTab(1);
          }
          break;
        case ui::Answer::No:
          Command4_Click();
          txtW->hide();
          cbW->hide();
          break;
        default:
          Tab1->setTab(1);
      }
    }
    if (subItemsPending()) {
      switch (ui::Answer(askApply())) {
        case ui::Answer::Yes:
          if (ApplySubItems())
            txtD->hide();
          else
            Tab1->setTab(1);
          break;
        case ui::Answer::No:
          Command5_Click();
          txtD->hide();
          break;
        default:
          Tab1->setTab(1);
      }
    }
  }
}

// Each grid is asked in turn: areas, works, sub-items. Cancel, or an apply that fails, stops the
// close. Then the word lists are saved, and their result decides the close. Without a database the
// close always goes ahead.
bool frmEng::QueryClose() {
  if (!database()) return true;
  struct Pending {
    bool (frmEng::*pending)() const;
    bool (frmEng::*apply)();
    void (frmEng::*cancel)();
  };
  for (const Pending& p :
       {Pending{&frmEng::areasPending, &frmEng::ApplyAreas, &frmEng::cmdCancel_Click},
        Pending{&frmEng::worksPending, &frmEng::ApplyWorks, &frmEng::Command4_Click},
        Pending{&frmEng::subItemsPending, &frmEng::ApplySubItems, &frmEng::Command5_Click}}) {
    if (!(this->*p.pending)()) continue;
    switch (ui::Answer(askApply())) {
      case ui::Answer::Yes:
        if (!(this->*p.apply)()) return false;
        break;
      case ui::Answer::No:
        (this->*p.cancel)();
        break;
      default:
        return false;
    }
  }
  return SaveLookupLists();
}

void frmEng::closeEvent(QCloseEvent* event) {
  if (!QueryClose()) {
    event->ignore();
    return;
  }
  if (openInstance() == this) openInstance() = nullptr;
  event->accept();
}

// ---- pending-apply state ----

bool frmEng::areasPending() const { return cmAp->isEnabled(); }
bool frmEng::worksPending() const { return cmWp->isEnabled(); }
bool frmEng::subItemsPending() const { return cmDp->isEnabled(); }

// The button and its menu item are kept in step; the button's state is what `areasPending` reads.
void frmEng::setAreasPending(bool on) {
  cmAp->setEnabled(on);
  mAp->setEnabled(on);
}
void frmEng::setWorksPending(bool on) {
  cmWp->setEnabled(on);
  mWap->setEnabled(on);
}
void frmEng::setSubItemsPending(bool on) {
  cmDp->setEnabled(on);
  mDap->setEnabled(on);
}

// ---- editors: keys and leaving ----

bool frmEng::eventFilter(QObject* watched, QEvent* event) {
  // Events on the grids go to `gridKey` first, whatever the watched control.
  if (ui::FlexGrid* g = gridOf(watched)) return gridKey(g, event) || QWidget::eventFilter(watched, event);
  // Keys and context menus in an overlay editor are offered to `editorKey` before anything else.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ContextMenu)
    if (ui::FlexGrid* g = gridOfEditor(watched); g && editorKey(g, watched, event)) return true;
  if (watched == txtS) {
    if (event->type() == QEvent::KeyPress && lookupEditorKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
  }
  // Key presses and committed input-method text are treated alike as typing.
  const bool isKey = event->type() == QEvent::KeyPress;
  const bool isIme = event->type() == QEvent::InputMethod;
  if (isKey || isIme) {
    QString typed;
    int key = 0;
    if (isKey) {
      auto* k = static_cast<QKeyEvent*>(event);
      key = k->key();
      typed = k->text();
      // Typed keys are printable characters, Backspace and Enter; Delete, Tab, arrows and shortcuts
      // pass untouched.
      const bool control = key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter;
      const bool printable =
          !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); });
      if (!control && !printable) return false;
    } else {
      typed = static_cast<QInputMethodEvent*>(event)->commitString();
      if (typed.isEmpty()) return false;
    }
    if (watched == txtW) return workKeyPress(typed, key);
    if (watched == txtD) return subItemKeyPress(typed, key);
    if (isKey && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      // Enter in the unit combo box, or in its line edit, goes to the next work cell.
      if (watched == cbW || watched == cbW->lineEdit()) {
        NextWorkCell();
        return true;
      }
      // Enter in the area editor runs 新增.
      if (watched == txtA) {
        mAddA_Click();
        return true;
      }
    }
    return false;
  }
  if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    const bool toAnotherControl =
        reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    QWidget* next = QApplication::focusWidget();
    if (watched == txtA) {
      // `txtA` hides on focus loss, except when the focus went to another window or a popup such
      // as its context menu.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) txtA->hide();
    } else if ((watched == txtW || watched == txtD) && toAnotherControl && next && isAncestorOf(next) &&
               static_cast<QWidget*>(watched)->isVisible() && !validating_) {
      // Leaving the editor for another control of the window moves it on, as Enter does.
      validating_ = true;
      if (watched == txtW)
        NextWorkCell();
      else
        NextSubItemCell();
      validating_ = false;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the keyboard on the grids ----

void frmEng::watchGridKeys(ui::FlexGrid* grid) {
  // Keys reach the grid's view first, and the grid itself when sent to it or passed on by the view.
  grid->installEventFilter(this);
  if (QWidget* view = grid->focusProxy()) view->installEventFilter(this);
}

// Null entries in `hfgA` and `hfgS` are skipped.
ui::FlexGrid* frmEng::gridOf(QObject* watched) const {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return nullptr;
  const auto matches = [w](ui::FlexGrid* g) { return g && (w == g || w == g->focusProxy()); };
  for (ui::FlexGrid* g : hfgA)
    if (matches(g)) return g;
  for (ui::FlexGrid* g : hfgS)
    if (matches(g)) return g;
  for (ui::FlexGrid* g : {hfgW, hfgD})
    if (matches(g)) return g;
  return nullptr;
}

// An empty grid gives its top-left corner; otherwise the bottom-left of the current cell, in
// screen coordinates.
QPoint frmEng::currentItemPos(ui::FlexGrid* grid) const {
  if (grid->rows() == 0) return grid->mapToGlobal(QPoint(0, 0));
  const QRect cell = grid->cellRect(grid->row(), grid->col());
  return grid->mapToGlobal(QPoint(cell.left(), cell.bottom()));
}

namespace {
// The Menu key, or Shift+F10; the keypad flag is ignored.
bool isMenuKey(const QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  return (key->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
         (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}
}  // namespace

// Any grid that is not a word list, the works grid or the sub-item grid is taken as an area grid,
// indexed in `hfgA`.
void frmEng::openGridMenu(ui::FlexGrid* grid) {
  const ui::MenuFromKeyboard fromKeyboard;
  const QPoint at = currentItemPos(grid);
  const auto lookup = std::find(hfgS.begin(), hfgS.end(), grid);
  if (lookup != hfgS.end()) {
    lookupMenu(int(lookup - hfgS.begin()), grid->row(), at);
  } else if (grid == hfgW) {
    workMenu(grid->row(), at);
  } else if (grid == hfgD) {
    subItemMenu(grid->row(), at);
  } else {
    const int index = int(std::find(hfgA.begin(), hfgA.end(), grid) - hfgA.begin());
    areaMenu(index, grid->row(), at);
  }
}

bool frmEng::gridKey(ui::FlexGrid* grid, QEvent* event) {
  // A platform that turns the Menu key into a context-menu request also delivers the key itself, which
  // has opened the menu already.
  if (event->type() == QEvent::ContextMenu)
    return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (isMenuKey(key)) {
    openGridMenu(grid);
    return true;
  }
  // Every grid is one control: Tab goes on to the next control (the next list, the combo box, 套用)
  // rather than through its cells, which the arrows walk.
  if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    // True moves forward; Shift+Tab or Backtab moves back.
    focusNextPrevChild(key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
    return true;
  }
  return false;
}

// `txtA` and `txtS` map to the grid at their current index, and to null when that index is out of
// range.
ui::FlexGrid* frmEng::gridOfEditor(QObject* watched) const {
  if (!watched) return nullptr;
  if (watched == txtA)
    return AreaGridIndex >= 0 && AreaGridIndex < int(hfgA.size()) ? hfgA[size_t(AreaGridIndex)] : nullptr;
  if (watched == txtW || watched == cbW || watched == cbW->lineEdit()) return hfgW;
  if (watched == txtD) return hfgD;
  if (watched == txtS)
    return LookupGridIndex >= 0 && LookupGridIndex < int(hfgS.size()) ? hfgS[size_t(LookupGridIndex)]
                                                                      : nullptr;
  return nullptr;
}

bool frmEng::editorKey(ui::FlexGrid* grid, QObject* watched, QEvent* event) {
  // The Menu key in a cell's editor opens its grid's menu, not the text box's own.
  if (event->type() == QEvent::ContextMenu)
    return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (isMenuKey(key)) {
    openGridMenu(grid);
    return true;
  }
  // Esc ends the editor (what it wrote stays, to be applied or cancelled); the lookup editor gives its
  // entry the text back itself.
  if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && watched != txtS) {
    if (grid->isEnabled()) grid->setFocus(Qt::OtherFocusReason);
    if (grid == hfgW) {
      txtW->hide();
      cbW->hide();
    } else {
      static_cast<QWidget*>(watched)->hide();
    }
    return true;
  }
  return false;
}

// Starts a cell edit from a typed key: it places the right editor and replays the key into it.
// Nothing happens when read-only, when `EditorActive` is false, or when the grid has only fixed
// rows.
void frmEng::gridEditKey(ui::FlexGrid* grid, int key, Qt::KeyboardModifiers shift, const QString& text) {
  if (readOnly_ || !EditorActive || grid->rows() <= grid->fixedRows()) return;
  QWidget* editor = nullptr;
  if (grid == hfgW) {
    if (grid->row() < grid->fixedRows()) return;
    CellRow = grid->row();
    CellCol = grid->col();
    PlaceWorkEditor();
    // Column 1 of the works grid is edited through the combo box's line edit.
    editor = CellCol == 1 ? static_cast<QWidget*>(cbW->lineEdit()) : txtW;
  } else if (grid == hfgD) {
    if (grid->row() < grid->fixedRows()) return;
    CellRow = grid->row();
    CellCol = grid->col();
    PlaceSubItemEditor();
    editor = txtD;
  } else {
    AreaGridIndex = int(std::find(hfgA.begin(), hfgA.end(), grid) - hfgA.begin());
    CellRow = grid->row();
    PlaceAreaEditor();
    editor = txtA;
  }
  // Placing can leave the editor hidden, and then the key is not replayed.
  if (editor && editor->isVisible()) typeInto(editor, key, shift, text);
}

void frmEng::typeInto(QWidget* editor, int key, Qt::KeyboardModifiers shift, const QString& text) {
  if (text.isEmpty()) return;
  QKeyEvent typed(QEvent::KeyPress, key, shift, text);
  QApplication::sendEvent(editor, &typed);
}

// ---- the toolkit's entry points ----

QWidget* makeLibraryWindow() { return new frmEng; }

// With no window open there is nothing to save. Otherwise `close()` runs the questions in
// `closeEvent`, and the result is false when the user stays.
bool saveOpenLibraryLists() {
  frmEng* w = openInstance();
  if (!w) return true;
  return w->close();
}

namespace {
// Empty until `setLibraryPrintHandler` is called; `printLibraryList` does nothing while it is
// empty.
LibraryPrintHandler& printHandler() {
  static LibraryPrintHandler h;
  return h;
}
PopupRunner& popupRunner() {
  static PopupRunner r;
  return r;
}
}  // namespace

void setLibraryPrintHandler(LibraryPrintHandler handler) { printHandler() = std::move(handler); }
bool hasLibraryPrintHandler() { return bool(printHandler()); }
void printLibraryList(LibraryPrint kind) {
  if (printHandler()) printHandler()(kind);
}

// Returns the previous runner, so the caller can put it back.
PopupRunner setPopupRunner(PopupRunner runner) {
  PopupRunner old = std::move(popupRunner());
  popupRunner() = std::move(runner);
  return old;
}

namespace {
QPoint& lastPopupPosition() {
  static QPoint at;
  return at;
}
}  // namespace

QPoint popupPosition() { return lastPopupPosition(); }

// The position is recorded even when a runner replaces `exec`. Without a runner, `exec` blocks
// until the menu closes.
void runPopup(QMenu* menu, QPoint globalPos) {
  lastPopupPosition() = globalPos;
  if (popupRunner()) {
    popupRunner()(menu);
    return;
  }
  menu->exec(globalPos);
}

}  // namespace tavo::library

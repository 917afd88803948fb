#include "quotation/cellEditors.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include "library/data/quotationlookups.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ_editLibrary.h"
#include "quotemodel/quotationdocument.h"
#include "quotemodel/quotationmodel.h"
#include "shell/core/session.h"

namespace tavo::quotation {
namespace {

// Muting the editors' change signals while the program sets a text that is already in the line.
struct Mute {
  explicit Mute(int& n) : n_(n) { ++n_; }
  ~Mute() { --n_; }
  int& n_;
};

// A cell never holds the quotation file's cell separator or a line break: a "|" that comes from the
// library or a list becomes "｜", a line break goes.
QString cellSafe(QString text) {
  text.replace(u'|', u'｜');
  text.remove(u'\r');
  text.remove(u'\n');
  return text;
}

void showDbError(const db::DbError& e) {
  ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Exclamation);
}

}  // namespace

int nextEditColumn(int col, bool pricesHidden, bool costsHidden) {
  switch (col) {
    case ColName:
      return ColSpec;
    case ColSpec:
      return ColUnit;
    case ColUnit:
      return ColQty;
    case ColQty:
      if (pricesHidden) return costsHidden ? ColNote : ColCost;
      return ColPrice;
    case ColPrice:
      return costsHidden ? ColNote : ColCost;
    case ColCost:
      return pricesHidden ? ColNote : ColRatio;
    case ColRatio:
      return ColNote;
    default:
      return 0;  // the note, and columns without an editor
  }
}

CellEditors::CellEditors(QuotationDocument& document, const EditorControls& controls, const EditState& state,
                         EditorHooks hooks, QObject* parent)
    : QObject(parent),
      d_(document),
      m_(document.model()),
      w_(controls),
      state_(state),
      hooks_(std::move(hooks)) {
  for (QObject* o : std::initializer_list<QObject*>{w_.grid, w_.T, w_.c, w_.ca, w_.Ls, w_.LsA, w_.cbD, w_.cbU,
                                                    w_.cbS, w_.cbPs, w_.txt})
    connect(o, &QObject::destroyed, this, [this] { closing_ = true; });
  for (QComboBox* combo : {w_.cbD, w_.cbU, w_.cbS, w_.cbPs}) {
    combo->setEditable(true);
    // Enter walks to the next cell; it never adds the typed text to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
  }
  for (QWidget* editor : std::initializer_list<QWidget*>{w_.T, w_.cbD, w_.cbU, w_.cbS, w_.cbPs, w_.txt})
    ui::installEntryFilter(editor, ui::EntryKind::GridCell);
  for (QComboBox* combo : {w_.cbD, w_.cbU, w_.cbS, w_.cbPs}) watchChoosing(combo);
  for (QObject* o : std::initializer_list<QObject*>{w_.T, w_.txt, w_.cbD, w_.cbU, w_.cbS, w_.cbPs,
                                                    w_.cbD->lineEdit(), w_.cbU->lineEdit(),
                                                    w_.cbS->lineEdit(), w_.cbPs->lineEdit(), w_.Ls, w_.LsA})
    o->installEventFilter(this);
  connectEditors();
  HideCellEditors();
}

void CellEditors::watchChoosing(QComboBox* combo) { combo->view()->window()->installEventFilter(this); }

void CellEditors::connectEditors() {
  connect(w_.T, &QLineEdit::textChanged, this, [this](const QString& t) { writeCell(t, false); });
  connect(w_.cbD, &QComboBox::editTextChanged, this, [this](const QString& t) { writeCell(t, false); });
  connect(w_.cbD, &QComboBox::activated, this, [this](int i) {
    if (chosenFromList(w_.cbD)) subItemChosen(w_.cbD->itemText(i));
  });
  connect(w_.cbU, &QComboBox::editTextChanged, this, [this](const QString& t) { writeCell(t, false); });
  connect(w_.cbU, &QComboBox::activated, this, [this](int i) {
    if (chosenFromList(w_.cbU)) writeCell(w_.cbU->itemText(i), false);
  });
  // The number box and the ratio recompute the line as they change, except while an editor is placed
  // and gets the cell's own text.
  auto recalcing = [this](const QString& t) {
    writeCell(t, !state_.PlacingEditor);
    state_.PlacingEditor = false;
  };
  connect(w_.txt, &QLineEdit::textChanged, this, recalcing);
  connect(w_.cbS, &QComboBox::editTextChanged, this, recalcing);
  connect(w_.cbS, &QComboBox::activated, this, [this, recalcing](int i) {
    if (chosenFromList(w_.cbS)) recalcing(w_.cbS->itemText(i));
  });
  connect(w_.cbPs, &QComboBox::editTextChanged, this, [this](const QString& t) { writeCell(t, false); });
  connect(w_.cbPs, &QComboBox::activated, this, [this](int i) {
    if (!chosenFromList(w_.cbPs)) return;
    writeCell(w_.cbPs->itemText(i), false);
    d_.UpdateLineTotals();
    showTotals();
  });
  connect(w_.c, &QAbstractButton::clicked, this, &CellEditors::dropWorkList);
  connect(w_.ca, &QAbstractButton::clicked, this, &CellEditors::dropAreaList);
  connect(w_.Ls, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { PickWorkIntoLine(item->text()); });
  connect(w_.LsA, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pickArea(item->text()); });
  // Scrolling moves the cells away from the editor; the note's editor alone stays where it is.
  connect(w_.grid, &ui::FlexGrid::scroll, this, [this] {
    if (state_.EditCol != ColNote) HideCellEditors();
  });
}

int CellEditors::editRow() const { return m_.editRow(); }

db::Database* CellEditors::library() const {
  if (hooks_.library) return hooks_.library();
  return shell::session().mainDatabase.get();
}

void CellEditors::showRow(int row) {
  if (hooks_.showRow) return hooks_.showRow(row);
  for (int c = ColPath; c <= ColWork; ++c) w_.grid->setTextMatrix(row, c, m_.GTxM(row, c));
}

void CellEditors::showTotals() {
  if (hooks_.showTotals) hooks_.showTotals();
}

void CellEditors::writeCell(const QString& text, bool recalc) {
  if (muted() || closing_) return;
  const int row = w_.grid->row(), col = w_.grid->col();
  // The header row is no line, and an inner node's view is read only.
  if (row < 1 || row > m_.viewRowCount() || col < ColName || col > ColNote || !m_.canEditLines()) return;
  const QString cell = cellSafe(text);
  if (recalc) {
    d_.setCellAndRecalc(row, col, cell);
    showRow(row);
    showTotals();
  } else {
    d_.SetLineCell(row, col, cell);
    showRow(row);
  }
}

void CellEditors::setEditorText(QWidget* editor, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(editor))
    edit->setText(text);
  else if (auto* combo = qobject_cast<QComboBox*>(editor))
    combo->setEditText(text);
}

QWidget* CellEditors::editorOf(int col) const {
  switch (col) {
    case ColName:
      return w_.T;
    case ColSpec:
      return w_.cbD;
    case ColUnit:
      return w_.cbU;
    case ColQty:
    case ColPrice:
    case ColCost:
      return w_.txt;
    case ColRatio:
      return w_.cbS;
    case ColNote:
      return w_.cbPs;
    default:
      return nullptr;
  }
}

void CellEditors::HideCellEditors() {
  for (QWidget* w : std::initializer_list<QWidget*>{w_.T, w_.c, w_.ca, w_.Ls, w_.LsA, w_.cbD, w_.cbU, w_.cbS,
                                                    w_.cbPs, w_.txt}) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->hidePopup();
    w->hide();
  }
}

void CellEditors::placeOver(QWidget* editor, bool fitHeight, int extraTopPixels) {
  ui::EditorPlacement placement;
  placement.insetX = 2;
  placement.insetY = extraTopPixels;
  placement.fitHeight = fitHeight;
  placement.fillText = false;
  placement.selectAll = false;
  w_.grid->placeEditor(editor, placement);
}

void CellEditors::placeNameEditor() {
  const QRect cell = w_.grid->cellRect(editRow(), ColName, w_.T->parentWidget());
  const int left = cell.x() + 2;
  const int areaButton = m_.NoAreaLevel ? w_.ca->width() : 0;
  w_.T->setGeometry(left + areaButton, cell.y(), std::max(0, cell.width() - w_.c->width() - areaButton),
                    w_.T->height());
  w_.c->setGeometry(w_.T->x() + w_.T->width(), w_.T->y(), w_.c->width(), cell.height());
  w_.ca->setGeometry(left, w_.c->y(), w_.ca->width(), w_.c->height());
  w_.ca->setVisible(m_.NoAreaLevel);
  for (QWidget* w : std::initializer_list<QWidget*>{w_.T, w_.c, w_.ca}) w->raise();
  w_.T->show();
  w_.c->show();
}

void CellEditors::ShowCellEditor() {
  HideCellEditors();
  QWidget* editor = editorOf(state_.EditCol);
  if (!editor || editRow() < 1 || editRow() > m_.viewRowCount()) return;
  state_.PlacingEditor = true;
  w_.grid->setCol(state_.EditCol);
  w_.grid->setRow(editRow());
  const int row = editRow(), col = state_.EditCol;
  QString text = m_.GTxM(row, col);
  cancelRow_ = row;
  cellsBeforeEdit_.clear();
  for (int c = ColName; c <= ColWork; ++c) cellsBeforeEdit_ << m_.GTxM(row, c);

  const QFont gridFont = w_.grid->font();
  for (QWidget* e : std::initializer_list<QWidget*>{editor, w_.Ls}) {
    QFont f = e->font();
    f.setPointSizeF(gridFont.pointSizeF());
    e->setFont(f);
  }
  switch (col) {
    case ColName:
      placeNameEditor();
      break;
    case ColSpec: {
      Mute mute(muted_);  // refilling the list must not empty the cell
      if (hooks_.loadDescriptions) {
        hooks_.loadDescriptions();
      } else {
        w_.cbD->clear();
        if (db::Database* db = library()) {
          try {
            w_.cbD->addItems(tavo::library::workSubItems(*db, m_.GTxM(row, ColWork)));
          } catch (const db::DbError& e) {
            showDbError(e);
          }
        }
      }
      placeOver(w_.cbD, false, 0);
      break;
    }
    case ColCost:
      // Empty-cost rule: an empty cost starts as the price, with its cost amount, so a line typed with a
      // price alone gets a cost to work from. A price the user may not see is never copied into it.
      if (text.isEmpty() && !m_.PricesHidden) {
        text = m_.GTxM(row, ColPrice);
        d_.SetLineCell(row, ColCost, text);
        d_.SetLineCell(row, ColCostAmount,
                       m_.viewLine(row).number(ColQty) * m_.viewLine(row).number(ColPrice));
        showRow(row);
      }
      placeOver(w_.txt, true, 2);
      break;
    case ColQty:
    case ColPrice:
      placeOver(w_.txt, true, 2);
      break;
    default:
      placeOver(editor, false, 0);
      break;
  }
  setEditorText(editor, text);
  editor->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->selectAll();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->lineEdit()->selectAll();
  state_.PlacingEditor = false;
}

void CellEditors::enterWalk() {
  const int next = nextEditColumn(state_.EditCol, m_.PricesHidden, m_.CostsHidden);
  if (next == 0) return;
  w_.grid->setCol(next);
  state_.EditCol = next;
  ShowCellEditor();
}

void CellEditors::cancelEdit() {
  const int row = editRow();
  if (row >= 1 && row == cancelRow_ && m_.canEditLines() &&
      cellsBeforeEdit_.size() == ColWork - ColName + 1) {
    Mute mute(muted_);
    for (int c = ColName; c <= ColWork; ++c) {
      const QString& before = cellsBeforeEdit_.at(c - ColName);
      if (m_.GTxM(row, c) != before) d_.SetLineCell(row, c, before);
    }
    showRow(row);
    showTotals();
  }
  cancelRow_ = 0;
  HideCellEditors();
  w_.grid->setFocus(Qt::OtherFocusReason);
}

QLineEdit* CellEditors::textBox() const {
  QWidget* editor = editorOf(state_.EditCol);
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->lineEdit();
  return qobject_cast<QLineEdit*>(editor);
}

void CellEditors::dropList(QListWidget* list, QListWidget* other) {
  other->hide();
  if (list->count() == 0) return;
  QWidget* parent = list->parentWidget();
  // The name box with its list button (as high as the cell), as the list drops from them.
  const QRect anchor = QRect(w_.T->mapTo(parent, QPoint(0, 0)), w_.T->size())
                           .united(QRect(w_.c->mapTo(parent, QPoint(0, 0)), w_.c->size()));
  // Measured against what shows of the window's client area, not the screen: a list reaching past it
  // would show its empty end with its entries cut off.
  const QRect room = ui::shownPart(parent);
  list->setGeometry(ui::dropDownRect(anchor, QSize(anchor.width(), ui::twipsToPixelsY(4000)), room));
  list->show();
  list->raise();
  // As a drop-down: the entry the name box holds (else the first) is current and the arrows move from it.
  const QList<QListWidgetItem*> same = list->findItems(w_.T->text(), Qt::MatchExactly);
  list->setCurrentItem(same.isEmpty() ? list->item(0) : same.first());
  list->scrollToItem(list->currentItem());
  list->setFocus(Qt::PopupFocusReason);
}

void CellEditors::closeList(QListWidget* list) {
  list->hide();
  if (w_.T->isVisible()) w_.T->setFocus(Qt::PopupFocusReason);
}

void CellEditors::dropWorkList() { dropList(w_.Ls, w_.LsA); }
void CellEditors::dropAreaList() { dropList(w_.LsA, w_.Ls); }

void CellEditors::subItemChosen(const QString& subItem) {
  const int row = editRow();
  writeCell(subItem, false);
  if (!m_.canEditLines() || row < 1 || row > m_.viewRowCount()) return;
  db::Database* db = library();
  if (!db) return;
  std::optional<double> cost;
  try {
    cost = fromLibrary::subItemCost(*db, subItem, m_.GTxM(row, ColWork), m_.shownPath());
  } catch (const db::DbError& e) {
    showDbError(e);
    return;
  }
  if (!cost) return;
  d_.SetLineCell(row, ColCost, *cost);
  for (int col : {ColPrice, ColAmount, ColCostAmount}) d_.RecalcLineCell(row, col);
  showRow(row);
}

void CellEditors::PickWorkIntoLine(const QString& work) {
  const int row = editRow();
  if (!m_.canEditLines() || row < 1 || row > m_.viewRowCount()) return;
  const QString nameText = cellSafe(m_.NoAreaLevel ? w_.T->text() + work : work);
  std::optional<LibraryWork> found;
  if (db::Database* db = library()) {
    try {
      found = fromLibrary::findWork(*db, work, QuoteTree::lndname(m_.shownPath()));
    } catch (const db::DbError& e) {
      showDbError(e);
      return;
    }
  }
  if (found) found->unit = cellSafe(found->unit);
  const int newRow = d_.PickWorkIntoLine(row, nameText, cellSafe(work), found);
  {
    Mute mute(muted_);  // the model has the name already, and the undo snapshot its former text
    w_.T->setText(nameText);
  }
  if (!found) {
    // Nothing more to fill: the name stays in its editor, the list stays open for another choice.
    showRow(row);
    return;
  }
  HideCellEditors();
  d_.setEditRow(newRow);
  if (hooks_.showView) {
    hooks_.showView();
  } else {
    w_.grid->setRows(m_.viewRowCount() + 1);
    for (int r = 1; r <= m_.viewRowCount(); ++r) showRow(r);
  }
  showTotals();
  // The work is in its line: the grid takes the keys again, on the cell an Enter walk would reach next.
  w_.grid->setRow(newRow);
  w_.grid->setCol(nextEditColumn(ColName, m_.PricesHidden, m_.CostsHidden));
  w_.grid->setFocus(Qt::OtherFocusReason);
}

void CellEditors::pickArea(const QString& area) {
  w_.T->setText(area);
  closeList(w_.LsA);
}

bool CellEditors::dropsList(const QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  return (key->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
         (key->key() == Qt::Key_Down && mods == Qt::AltModifier);
}

bool CellEditors::keyIsEnter(QEvent* event) const {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The number box takes digits, "." and Backspace; navigation keys pass. Anything else beeps.
bool CellEditors::numberKeyRefused(QEvent* event) const {
  if (event->type() != QEvent::KeyPress) return false;
  const QString text = static_cast<QKeyEvent*>(event)->text();
  if (text.isEmpty()) return false;
  const QChar ch = text.at(0);
  return !((ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'\b' || ch == u'\r' || ch == u'\n');
}

// Quantity, price, cost and ratio keep the digits a double holds exactly; a key past them beeps.
bool CellEditors::numberTooLong(QObject* watched, QEvent* event) const {
  QLineEdit* field = nullptr;
  if (watched == w_.txt) field = w_.txt;
  if (watched == w_.cbS || watched == w_.cbS->lineEdit()) field = w_.cbS->lineEdit();
  if (!field || event->type() != QEvent::KeyPress) return false;
  const QString typed = static_cast<QKeyEvent*>(event)->text();
  if (typed.isEmpty() || typed.front() < u' ') return false;  // Enter, Backspace and the like
  return !ui::numberEntryFits(field, typed);
}

bool CellEditors::eventFilter(QObject* watched, QEvent* event) {
  if (closing_) return false;
  // A drop-down list shown, or a key that steps through the entries: what follows is a choice. It stays
  // one until the events of the closing list have run.
  auto choosing = [this](QComboBox* combo) {
    choosing_ = combo;
    QTimer::singleShot(0, this, [this, combo] {
      if (!closing_ && choosing_ == combo && !combo->view()->isVisible()) choosing_ = nullptr;
    });
  };
  for (QComboBox* combo : {w_.cbD, w_.cbU, w_.cbS, w_.cbPs}) {
    if (watched == combo->view()->window()) {
      if (event->type() == QEvent::Show) choosing_ = combo;
      if (event->type() == QEvent::Hide) choosing(combo);
      return false;
    }
    if ((watched == combo || watched == combo->lineEdit()) && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        choosing(combo);
    }
  }
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (watched == w_.Ls || watched == w_.LsA) {
    auto* list = static_cast<QListWidget*>(watched);
    if (keyIsEnter(event) && list->currentItem()) {
      if (list == w_.Ls)
        PickWorkIntoLine(list->currentItem()->text());
      else
        pickArea(list->currentItem()->text());
      return true;
    }
    // The keys that drop a list put it away again, as Esc does; the name box keeps what it holds.
    if (key->key() == Qt::Key_Escape || dropsList(key) ||
        (key->key() == Qt::Key_Up && (key->modifiers() & Qt::AltModifier))) {
      closeList(list);
      return true;
    }
    return false;
  }
  // Alt+Down or F4 in the name box drops the work list, as a drop-down box's keys do.
  if (watched == w_.T && dropsList(key)) {
    dropWorkList();
    return true;
  }
  bool inEditor = watched == w_.T || watched == w_.txt;
  for (QComboBox* combo : {w_.cbD, w_.cbU, w_.cbS, w_.cbPs})
    inEditor = inEditor || watched == combo || watched == combo->lineEdit();
  if (inEditor && key->key() == Qt::Key_Escape && !(choosing_ && choosing_->view()->isVisible())) {
    cancelEdit();
    return true;
  }
  // Tab and Shift+Tab leave the editor, what it holds kept, for the next or previous cell of the grid.
  if (inEditor && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
    HideCellEditors();
    w_.grid->setFocus(Qt::TabFocusReason);
    if (QWidget* view = w_.grid->focusProxy()) {
      QKeyEvent moved(QEvent::KeyPress, key->key(), key->modifiers());
      QApplication::sendEvent(view, &moved);
    }
    return true;
  }
  if (watched == w_.txt && numberKeyRefused(event)) {
    ui::beep();
    return true;
  }
  if (numberTooLong(watched, event)) return true;
  if (!keyIsEnter(event)) return false;
  // The note's editor takes Enter and does nothing with it.
  if (watched == w_.cbPs || watched == w_.cbPs->lineEdit()) return true;
  enterWalk();
  return true;
}

}  // namespace tavo::quotation

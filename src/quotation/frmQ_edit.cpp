#include "quotation/frmQ_edit.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/quotetree.h"
#include "quotation/frmAddw.h"
#include "quotation/frmQ.h"
#include "quotation/frmQ_editLibrary.h"
#include "quotation/model/adjust.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"

namespace tavo::quotation {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

void warn(const QString& message, const QString& title = ui::kApplicationTitle) {
  ui::msgBox(message, Buttons::OK, Icon::Exclamation, title);
}

}  // namespace

void frmQ::attachEditing() {
  if (!EditingController::of(*this)) new EditingController(*this);
}

EditingController* EditingController::of(const frmQ& window) {
  return window.findChild<EditingController*>(QString(), Qt::FindDirectChildrenOnly);
}

EditingController::EditingController(frmQ& window) : QObject(&window), w_(window) {
  const EditorControls controls{w_.hfgQ, w_.T,   w_.c,   w_.ca,   w_.Ls, w_.LsA,
                                w_.cbD,  w_.cbU, w_.cbS, w_.cbPs, w_.txt};
  EditorHooks hooks;
  // The window shows what the document says changed; the editors need not show it again.
  hooks.showRow = [](int) {};
  hooks.showView = [] {};
  hooks.showTotals = [] {};
  hooks.loadDescriptions = [this] { w_.LoadDescriptionList(); };
  hooks.library = [] { return shell::session().mainDatabase.get(); };
  editors_ = new CellEditors(w_.document(), controls, EditState{w_.EditCol, w_.PlacingEditor}, hooks, this);
  chooser_ = new frmChooser(w_.lstAK, w_.mADAK, w_.mADakO, w_.mADakC, this);
  connect(chooser_, &frmChooser::confirmed, this, [this] {
    if (w_.ChooserInserts)
      InsertSiblingNodes();
    else
      AddChildNodes();
  });
  connectTree();
  connectGrid();
  connectMenus();
  w_.lbSc->installEventFilter(this);
  w_.lbSum->installEventFilter(this);
}

QString EditingController::currentKey() const { return w_.model().NodeKey(); }

// ---------------------------------------------------------------------------------------------------
// Tree

void EditingController::connectTree() {
  connect(w_.tv, &ui::QuoteTree::mouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { ShowTreeMenu(button); });
  connect(w_.tv, &ui::QuoteTree::nodeClick, this,
          [this](const ui::TreeNode& node) { w_.SwitchNodeView(node.key()); });

  connect(w_.mAddA, &QAction::triggered, this, &EditingController::ShowAreaChooser);
  connect(w_.mAddT, &QAction::triggered, this, &EditingController::ShowWorkTypeChooser);
  connect(w_.mInsA, &QAction::triggered, this, &EditingController::ShowAreaChooserForInsert);
  connect(w_.mInsT, &QAction::triggered, this, &EditingController::ShowWorkTypeChooserForInsert);
  connect(w_.mDelN, &QAction::triggered, this, &EditingController::DeleteTreeNode);
}

void EditingController::ShowTreeMenu(Qt::MouseButton button) {
  editors_->HideCellEditors();
  // The tree has already selected and shown the node under the pointer: the menu acts on it.
  if (button != Qt::RightButton) return;
  enableTreeMenu();
  w_.mTV->popup(QCursor::pos());
}

void EditingController::enableTreeMenu() {
  const QuotationModel& m = w_.model();
  const int depth = QuoteTree::depth(currentKey());
  const bool rootAlone = m.tree().isRootAlone();
  const bool noAreas = m.NoAreaLevel;
  if (depth == 0) {
    w_.mAddA->setEnabled(!noAreas);
    w_.mAddT->setEnabled(noAreas || rootAlone);
    w_.mInsN->setEnabled(false);
    w_.mDelN->setEnabled(false);
  } else {
    w_.mAddA->setEnabled(false);
    w_.mAddT->setEnabled(true);
    w_.mInsN->setEnabled(true);
    w_.mInsA->setEnabled(depth == 1 && !noAreas);
    w_.mInsT->setEnabled(!(depth == 1 && !noAreas));
    w_.mDelN->setEnabled(true);
  }
  w_.mInsN->menuAction()->setEnabled(w_.mInsN->isEnabled());
  w_.mCal->setEnabled(!rootAlone);
  w_.mCal->menuAction()->setEnabled(!rootAlone);
  w_.mCalA->setEnabled(!noAreas);
}

void EditingController::fillChooser(bool areas, bool inserts) {
  QStringList names;
  if (db::Database* db = shell::session().mainDatabase.get()) {
    try {
      names = areas ? library::categoryAreas(*db, w_.cbK->currentText()) : library::workTypes(*db);
    } catch (const db::DbError& e) {
      warn(e.numberAndDescription());
      return;
    }
  }
  // The names already used where the new nodes go: the node's children, or for an insert the node and
  // its siblings.
  const QuoteTree& tree = w_.model().tree();
  const QString key = currentKey();
  QStringList used;
  for (const QString& k : inserts ? tree.children(tree.parent(key)) : tree.children(key))
    used << QuoteTree::lndname(k);
  const QRect place(w_.tv->x() + w_.tv->width(), w_.tv->y(), w_.lstAK->width(),
                    std::max(0, w_.tv->height() - ui::twipsToPixelsY(200)));
  w_.ChooserInserts = inserts;
  w_.ChooserTypes = !inserts && !areas;
  chooser_->fill(library::chooserEntries(names, !inserts, used), place);
}

void EditingController::ShowAreaChooser() { fillChooser(true, false); }
void EditingController::ShowWorkTypeChooser() { fillChooser(false, false); }
void EditingController::ShowAreaChooserForInsert() { fillChooser(true, true); }
void EditingController::ShowWorkTypeChooserForInsert() { fillChooser(false, true); }

void EditingController::showRefusedNames(const QStringList& names) {
  if (names.isEmpty()) return;
  warn(QStringLiteral("下列名稱已經存在,或含有不能使用的字元(‧ |),未加入:\r\n") +
       names.join(QStringLiteral("\r\n")));
}

void EditingController::AddChildNodes() {
  QStringList names = chooser_->selectedNames();
  if (names.isEmpty()) return;
  if (names.first() == library::kTypeANameEntry) {
    const QString typed = ui::inputBox(
        w_.ChooserTypes ? QStringLiteral("請輸入名稱工種名稱") : QStringLiteral("請輸入名稱區域名稱"),
        QStringLiteral("輸入 ???... = ?"));
    names[0] = QuotationModel::TypedChildName(ui::filterEntryText(typed.trimmed(), ui::EntryKind::Field),
                                              w_.ChooserTypes);
  }
  const QString parentKey = currentKey();
  const auto moveLines = [] {
    return ui::msgBox(
               QStringLiteral("此階層含有資料！\r\n是否要新增子階層？\r\n如果點選是,會將資料移至子階層"),
               Buttons::YesNo, Icon::Question, ui::kApplicationTitle,
               ui::DefaultButton::Second) == Answer::Yes;
  };
  const NodeEditResult result = w_.document().AddChildNodes(names, w_.ChooserTypes, moveLines);
  chooser_->hide();
  if (result.added.isEmpty()) {
    w_.UpdateLineTotals();
    showRefusedNames(result.refused);
    return;
  }
  for (const QString& key : result.added)
    w_.tv->add(parentKey, ui::QuoteTree::Relationship::Child, key, QuoteTree::lndname(key));
  w_.setNoAreaLevel(w_.model().NoAreaLevel);
  if (ui::TreeNode parent = w_.tv->node(parentKey)) parent.setExpanded(true);
  // The model shows the first new child already; the window follows it.
  w_.SwitchNodeView(result.added.first());
  if (ui::TreeNode first = w_.tv->node(result.added.first())) first.setSelected(true);
  showRefusedNames(result.refused);
}

void EditingController::InsertSiblingNodes() {
  const QString key = currentKey();
  const NodeEditResult result = w_.document().InsertSiblingNodes(chooser_->selectedNames());
  for (const QString& added : result.added)
    w_.tv->add(key, ui::QuoteTree::Relationship::Previous, added, QuoteTree::lndname(added));
  if (ui::TreeNode node = w_.tv->node(key)) node.setSelected(true);
  chooser_->hide();
  showRefusedNames(result.refused);
}

void EditingController::DeleteTreeNode() {
  const QString key = currentKey();
  if (ui::msgBox(QStringLiteral("確定刪除 (") + key + u')', Buttons::YesNo, Icon::Question,
                 ui::kApplicationTitle, ui::DefaultButton::Second) != Answer::Yes)
    return;
  const QuotationModel& m = w_.model();
  if (!w_.document().DeleteTreeNode()) return;
  if (ui::TreeNode node = w_.tv->node(key)) w_.tv->remove(node);
  w_.setNoAreaLevel(m.NoAreaLevel);
  const QString shown = m.NodeKey();
  w_.SwitchNodeView(shown);
  if (ui::TreeNode node = w_.tv->node(shown)) node.setSelected(true);
}

// ---------------------------------------------------------------------------------------------------
// Line grid

void EditingController::connectGrid() {
  connect(w_.hfgQ, &ui::FlexGrid::mouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { hfgQ_MouseDown(button); });
  connect(w_.hfgQ, &ui::FlexGrid::mouseUp, this, [this] { hfgQ_MouseUp(); });
  connect(w_.hfgQ, &ui::FlexGrid::mouseMove, this,
          [this](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) { hfgQ_MouseMove(x, y); });
  connect(w_.hfgQ, &ui::FlexGrid::dblClick, this, &EditingController::hfgQ_DblClick);
  connect(w_.hfgQ, &ui::FlexGrid::editKey, this, &EditingController::hfgQ_EditKey);
}

void EditingController::hfgQ_MouseDown(Qt::MouseButton button) {
  ui::FlexGrid* grid = w_.hfgQ;
  QuotationDocument& doc = w_.document();
  const QuotationModel& m = w_.model();
  const int row = grid->mouseRow(), col = grid->mouseCol();
  // The empty space past the last line or column is no cell: a press there edits nothing. On a leaf the
  // first of its empty lines at the end becomes current, so typing next starts a new line, never
  // overwrites a filled one.
  if (!grid->mouseOnCell()) {
    editors_->HideCellEditors();
    if (button != Qt::LeftButton || !m.canEditLines()) return;
    int first = m.viewRowCount();
    while (first > 1 && m.viewLine(first - 1).isEmpty(ColName, ColWork)) --first;
    if (!m.viewLine(first).isEmpty(ColName, ColWork)) return;
    grid->setRow(first);
    grid->setCol(col >= ColName && col <= ColNote ? col : ColName);
    return;
  }
  // The path column only takes double-clicks, which open the leaf named there.
  if (col == ColPath) return;
  if (row != 0 && !lineEditAllowed(row)) return;
  w_.EditCol = col;
  doc.setEditRow(row);

  if (button == Qt::LeftButton) {
    if (col == 0) {
      doc.setSelRow(row);
      editors_->HideCellEditors();
    } else if (row == 0 || col == ColAmount || col == ColCostAmount) {
      doc.setSelRow(-1);
      editors_->HideCellEditors();
    } else {
      doc.setSelRow(-1);
      openCellEditor(row, col);
    }
  } else if (button == Qt::RightButton) {
    w_.mUndo->setEnabled(m.canUndo());
    if (w_.EditCol != 0) return;
    enableRowMenu();
    w_.mQ->popup(QCursor::pos());
  }
}

bool EditingController::lineEditAllowed(int row) {
  const QuotationModel& m = w_.model();
  if (row == 0) return true;
  if (m.tree().isRootAlone()) {
    warn(QStringLiteral("請在左方建立區域或工種"), QStringLiteral("Tavo3"));
    return false;
  }
  if (!m.AtLeaf()) {
    warn(QStringLiteral("以下還有階層 無法修改\r\n請點取最低階層\r\n再行修改 OK "));
    return false;
  }
  return true;
}

void EditingController::openCellEditor(int row, int col) {
  ui::FlexGrid* grid = w_.hfgQ;
  // A press on the last line gives ten more to type into.
  if (grid->rows() == row + 1) w_.document().appendEmptyViewLines(10);
  grid->setCol(col);
  grid->setRow(row);
  if (col != ColWork) editors_->ShowCellEditor();
}

void EditingController::hfgQ_EditKey(int key, Qt::KeyboardModifiers shift, const QString& text) {
  ui::FlexGrid* grid = w_.hfgQ;
  const int row = grid->row(), col = grid->col();
  // Only a line's own entries take keys: not the header row, the computed amounts, the path, or a column
  // the user's rights hide.
  if (row < 1 || col < ColName || col > ColNote || col == ColAmount || col == ColCostAmount ||
      grid->colWidth(col) == 0)
    return;
  if (!lineEditAllowed(row)) return;
  w_.EditCol = col;
  w_.document().setEditRow(row);
  w_.document().setSelRow(-1);
  openCellEditor(row, col);
  // The character goes through the editor's own key filters, replacing its selected text.
  if (QLineEdit* box = editors_->textBox(); box && box->isVisible() && !text.isEmpty()) {
    QKeyEvent typed(QEvent::KeyPress, key, shift, text);
    QApplication::sendEvent(box, &typed);
  }
}

void EditingController::enableRowMenu() {
  const QuotationModel& m = w_.model();
  const bool editable = m.canEditLines();
  const bool selected = m.SelRow() != -1 && !(m.SelRow() == 0 && m.SelRowEnd() == 0) && m.hasSelection();
  w_.mCpq->setEnabled(selected);
  // A view that cannot be edited (the root, an inner node) takes no line.
  w_.mDelQ->setEnabled(selected && editable);
  w_.mPstQ->setEnabled(m.ClipFull() && editable);
  w_.mInsQcp->setEnabled(m.ClipFull() && editable);
  w_.mInsQ->setEnabled(editable);
  w_.mUndo->setEnabled(m.canUndo());
  w_.mAdd2W->setEnabled(shell::hasRight(shell::session().user.rights, int(shell::Right::LibraryEdit)));
}

void EditingController::hfgQ_MouseUp() { w_.document().setSelRowEnd(w_.hfgQ->rowSel()); }

void EditingController::hfgQ_MouseMove(int x, int y) {
  ui::FlexGrid* grid = w_.hfgQ;
  // The row under the pointer as scrolled now, not counted from the top row.
  const int row = grid->rowAt(ui::twipsToPixelsY(y));
  QString tip;
  if (row >= 0 && grid->colAt(ui::twipsToPixelsX(x)) == ColPath) tip = grid->textMatrix(row, ColPath);
  grid->setToolTip(tip);
  w_.ApplyColumnRights();
}

void EditingController::hfgQ_DblClick() {
  const QString text = w_.hfgQ->textMatrix(w_.hfgQ->mouseRow(), w_.hfgQ->mouseCol());
  GetL(currentKey(), text);
}

bool EditingController::GetL(const QString& nodeKey, const QString& text) {
  if (text.isEmpty()) return false;
  for (const QString& child : w_.model().tree().children(nodeKey)) {
    if (child == text) {
      w_.SwitchNodeView(child);
      if (ui::TreeNode node = w_.tv->node(child)) node.setSelected(true);
      return true;
    }
    if (GetL(child, text)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Menus

void EditingController::connectMenus() {
  connect(w_.mInsQ, &QAction::triggered, this, [this] { rowCommand(&QuotationDocument::InsertBlankLine); });
  connect(w_.mInsQcp, &QAction::triggered, this,
          [this] { rowCommand(&QuotationDocument::InsertCopiedLines); });
  connect(w_.mDelQ, &QAction::triggered, this,
          [this] { rowCommand(&QuotationDocument::DeleteSelectedLines); });
  connect(w_.mCpq, &QAction::triggered, this, [this] { w_.document().CopySelectedLines(); });
  connect(w_.mPstQ, &QAction::triggered, this, [this] { rowCommand(&QuotationDocument::PasteLines); });
  connect(w_.mUndo, &QAction::triggered, this, [this] { rowCommand(&QuotationDocument::UndoLineEdit); });
  connect(w_.mAdd2W, &QAction::triggered, this, &EditingController::AddLineNamesToLibrary);
}

void EditingController::rowCommand(bool (QuotationDocument::*command)()) {
  if ((w_.document().*command)()) editors_->HideCellEditors();
}

// ---------------------------------------------------------------------------------------------------
// Totals row and library

bool EditingController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == w_.lbSc) {
      SetRatioForAll();
      return true;
    }
    if (watched == w_.lbSum) {
      ScaleToTargetTotal();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void EditingController::SetRatioForAll() {
  const QuotationModel& m = w_.model();
  for (;;) {
    editors_->HideCellEditors();
    if (const AdjustRefusal r = adjustmentAllowed(m); r != AdjustRefusal::None)
      return warn(adjustRefusalMessage(r));
    const QString answer = ui::inputBox(QStringLiteral("請輸入比例係數")).trimmed();
    if (answer.isEmpty()) return;
    if (!parseAdjustNumber(answer)) {
      warn(QStringLiteral("請輸入數字"));
      continue;
    }
    w_.document().SetRatioForAll(answer);
    return;
  }
}

void EditingController::ScaleToTargetTotal() {
  const QuotationModel& m = w_.model();
  for (;;) {
    editors_->HideCellEditors();
    AdjustRefusal refusal = adjustmentAllowed(m);
    // No factor can be formed from a total of 0: say so before asking for the amount.
    if (refusal == AdjustRefusal::None && text::readNumber(w_.document().UpdateLineTotals().sum) == 0)
      refusal = AdjustRefusal::ZeroTotal;
    if (refusal != AdjustRefusal::None) return warn(adjustRefusalMessage(refusal));
    const QString answer = ui::inputBox(QStringLiteral("請輸入金額")).trimmed();
    if (answer.isEmpty()) return;
    const std::optional<double> target = parseAdjustNumber(answer);
    if (!target) {
      warn(QStringLiteral("請輸入數字"));
      continue;
    }
    w_.document().ScaleToTargetTotal(*target);
    return;
  }
}

void EditingController::AddLineNamesToLibrary() {
  editors_->HideCellEditors();
  quotation::AddLineNamesToLibrary(w_.model(), shell::session().mainDatabase.get(),
                                   shell::session().user.rights);
}

}  // namespace tavo::quotation

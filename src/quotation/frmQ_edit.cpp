#include "quotation/frmQ_edit.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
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
  if (EditingController::of(*this)) return;
  const EditorControls editors{hfgQ, T, c, ca, Ls, LsA, cbD, cbU, cbS, cbPs, txt};
  new EditingController(*this, {.editors = editors,
                                .tv = tv,
                                .cbK = cbK,
                                .lbSc = lbSc,
                                .lbSum = lbSum,
                                .lstAK = lstAK,
                                .mADAK = mADAK,
                                .mADakO = mADakO,
                                .mADakC = mADakC,
                                .mTV = mTV,
                                .mAddA = mAddA,
                                .mAddT = mAddT,
                                .mInsN = mInsN,
                                .mInsA = mInsA,
                                .mInsT = mInsT,
                                .mDelN = mDelN,
                                .mCal = mCal,
                                .mCalA = mCalA,
                                .mQ = mQ,
                                .mInsQ = mInsQ,
                                .mInsQcp = mInsQcp,
                                .mDelQ = mDelQ,
                                .mCpq = mCpq,
                                .mPstQ = mPstQ,
                                .mUndo = mUndo,
                                .mAdd2W = mAdd2W});
}

EditingController* EditingController::of(const frmQ& window) {
  return window.findChild<EditingController*>(QString(), Qt::FindDirectChildrenOnly);
}

EditingController::EditingController(frmQ& window, const EditingControls& controls)
    : QObject(&window), w_(window), ui_(controls) {
  EditorHooks hooks;
  // The window shows what the document says changed; the editors need not show it again.
  hooks.showRow = [](int) {};
  hooks.showView = [] {};
  hooks.showTotals = [] {};
  hooks.loadDescriptions = [this] { w_.LoadDescriptionList(); };
  hooks.library = [] { return shell::session().mainDatabase.get(); };
  editors_ =
      new CellEditors(w_.document(), ui_.editors, EditState{w_.EditCol, w_.PlacingEditor}, hooks, this);
  chooser_ = new frmChooser(ui_.lstAK, ui_.mADAK, ui_.mADakO, ui_.mADakC, this);
  connect(chooser_, &frmChooser::confirmed, this, [this] {
    if (w_.ChooserInserts)
      InsertSiblingNodes();
    else
      AddChildNodes();
  });
  connectTree();
  connectGrid();
  connectMenus();
  ui_.lbSc->installEventFilter(this);
  ui_.lbSum->installEventFilter(this);
}

QString EditingController::currentKey() const { return w_.model().NodeKey(); }

// ---------------------------------------------------------------------------------------------------
// Tree

void EditingController::connectTree() {
  connect(ui_.tv, &ui::QuoteTree::mouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { ShowTreeMenu(button); });
  connect(ui_.tv, &ui::QuoteTree::nodeClick, this,
          [this](const ui::TreeNode& node) { w_.SwitchNodeView(node.key()); });
  // The keyboard's menu: the node selected is the node shown, which the menu acts on.
  connect(ui_.tv, &ui::QuoteTree::contextMenuRequested, this, [this](const ui::TreeNode& node, QPoint at) {
    if (node) popTreeMenu(at);
  });

  connect(ui_.mAddA, &QAction::triggered, this, &EditingController::ShowAreaChooser);
  connect(ui_.mAddT, &QAction::triggered, this, &EditingController::ShowWorkTypeChooser);
  connect(ui_.mInsA, &QAction::triggered, this, &EditingController::ShowAreaChooserForInsert);
  connect(ui_.mInsT, &QAction::triggered, this, &EditingController::ShowWorkTypeChooserForInsert);
  connect(ui_.mDelN, &QAction::triggered, this, &EditingController::DeleteTreeNode);
}

void EditingController::ShowTreeMenu(Qt::MouseButton button) {
  editors_->HideCellEditors();
  // The tree has already selected and shown the node under the pointer: the menu acts on it.
  if (button != Qt::RightButton) return;
  popTreeMenu(QCursor::pos());
}

void EditingController::popTreeMenu(QPoint at) {
  editors_->HideCellEditors();
  enableTreeMenu();
  ui_.mTV->popup(at);
}

void EditingController::enableTreeMenu() {
  const QuotationModel& m = w_.model();
  const int depth = QuoteTree::depth(currentKey());
  const bool rootAlone = m.tree().isRootAlone();
  const bool noAreas = m.NoAreaLevel;
  if (depth == 0) {
    ui_.mAddA->setEnabled(!noAreas);
    ui_.mAddT->setEnabled(noAreas || rootAlone);
    ui_.mInsN->setEnabled(false);
    ui_.mDelN->setEnabled(false);
  } else {
    ui_.mAddA->setEnabled(false);
    ui_.mAddT->setEnabled(true);
    ui_.mInsN->setEnabled(true);
    ui_.mInsA->setEnabled(depth == 1 && !noAreas);
    ui_.mInsT->setEnabled(!(depth == 1 && !noAreas));
    ui_.mDelN->setEnabled(true);
  }
  ui_.mInsN->menuAction()->setEnabled(ui_.mInsN->isEnabled());
  ui_.mCal->setEnabled(!rootAlone);
  ui_.mCal->menuAction()->setEnabled(!rootAlone);
  ui_.mCalA->setEnabled(!noAreas);
}

void EditingController::fillChooser(bool areas, bool inserts) {
  QStringList names;
  if (db::Database* db = shell::session().mainDatabase.get()) {
    try {
      names = areas ? library::categoryAreas(*db, ui_.cbK->currentText()) : library::workTypes(*db);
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
  const QRect place(ui_.tv->x() + ui_.tv->width(), ui_.tv->y(), ui_.lstAK->width(),
                    std::max(0, ui_.tv->height() - ui::twipsToPixelsY(200)));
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
    ui_.tv->add(parentKey, ui::QuoteTree::Relationship::Child, key, QuoteTree::lndname(key));
  w_.setNoAreaLevel(w_.model().NoAreaLevel);
  if (ui::TreeNode parent = ui_.tv->node(parentKey)) parent.setExpanded(true);
  // The model shows the first new child already; the window follows it.
  w_.SwitchNodeView(result.added.first());
  if (ui::TreeNode first = ui_.tv->node(result.added.first())) first.setSelected(true);
  showRefusedNames(result.refused);
}

void EditingController::InsertSiblingNodes() {
  const QString key = currentKey();
  const NodeEditResult result = w_.document().InsertSiblingNodes(chooser_->selectedNames());
  for (const QString& added : result.added)
    ui_.tv->add(key, ui::QuoteTree::Relationship::Previous, added, QuoteTree::lndname(added));
  if (ui::TreeNode node = ui_.tv->node(key)) node.setSelected(true);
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
  if (ui::TreeNode node = ui_.tv->node(key)) ui_.tv->remove(node);
  w_.setNoAreaLevel(m.NoAreaLevel);
  const QString shown = m.NodeKey();
  w_.SwitchNodeView(shown);
  if (ui::TreeNode node = ui_.tv->node(shown)) node.setSelected(true);
}

// ---------------------------------------------------------------------------------------------------
// Line grid

void EditingController::connectGrid() {
  connect(ui_.editors.grid, &ui::FlexGrid::mouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { hfgQ_MouseDown(button); });
  connect(ui_.editors.grid, &ui::FlexGrid::mouseUp, this, [this] { hfgQ_MouseUp(); });
  connect(ui_.editors.grid, &ui::FlexGrid::mouseMove, this,
          [this](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) { hfgQ_MouseMove(x, y); });
  connect(ui_.editors.grid, &ui::FlexGrid::dblClick, this, &EditingController::hfgQ_DblClick);
  connect(ui_.editors.grid, &ui::FlexGrid::editKey, this, &EditingController::hfgQ_EditKey);
  connect(ui_.editors.grid, &ui::FlexGrid::contextMenuRequested, this,
          [this](int row, int, QPoint at) { ShowRowMenu(row, at); });
  if (QWidget* view = ui_.editors.grid->focusProxy()) view->installEventFilter(this);
}

void EditingController::hfgQ_MouseDown(Qt::MouseButton button) {
  ui::FlexGrid* grid = ui_.editors.grid;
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
    ui_.mUndo->setEnabled(m.canUndo());
    if (w_.EditCol != 0) return;
    popRowMenu(row, QCursor::pos(), true);
  }
}

void EditingController::ShowRowMenu(int row, QPoint at) {
  if (row != 0 && !lineEditAllowed(row)) return;
  w_.EditCol = 0;
  w_.document().setEditRow(row);
  popRowMenu(row, at, false);
}

void EditingController::popRowMenu(int row, QPoint at, bool showWholeRow) {
  editors_->HideCellEditors();
  selectRowForMenu(row, showWholeRow);
  enableRowMenu();
  ui_.mQ->popup(at);
}

void EditingController::selectRowForMenu(int row, bool showWholeRow) {
  ui::FlexGrid* grid = ui_.editors.grid;
  if (row < 1) return;
  const int first = std::min(grid->row(), grid->rowSel()), last = std::max(grid->row(), grid->rowSel());
  if (w_.model().lineSelected(row) && row >= first && row <= last) return;
  QuotationDocument& doc = w_.document();
  doc.setSelRow(row);
  doc.setSelRowEnd(row);
  if (!showWholeRow) return;  // the keys' menu: the current cell stays where the user left it
  int firstShown = grid->fixedCols();
  while (firstShown < grid->cols() - 1 && grid->colWidth(firstShown) == 0) ++firstShown;
  grid->setRow(row);
  grid->setCol(firstShown);
  grid->setRowSel(row);
  grid->setColSel(grid->cols() - 1);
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
  ui::FlexGrid* grid = ui_.editors.grid;
  // A press on the last line gives ten more to type into.
  if (grid->rows() == row + 1) w_.document().appendEmptyViewLines(10);
  grid->setCol(col);
  grid->setRow(row);
  if (col != ColWork) editors_->ShowCellEditor();
}

void EditingController::hfgQ_EditKey(int key, Qt::KeyboardModifiers shift, const QString& text) {
  ui::FlexGrid* grid = ui_.editors.grid;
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
  ui_.mCpq->setEnabled(selected);
  // A view that cannot be edited (the root, an inner node) takes no line.
  ui_.mDelQ->setEnabled(selected && editable);
  ui_.mPstQ->setEnabled(m.ClipFull() && editable);
  ui_.mInsQcp->setEnabled(m.ClipFull() && editable);
  ui_.mInsQ->setEnabled(editable);
  ui_.mUndo->setEnabled(m.canUndo());
  ui_.mAdd2W->setEnabled(shell::hasRight(shell::session().user.rights, int(shell::Right::LibraryEdit)));
}

void EditingController::hfgQ_MouseUp() { w_.document().setSelRowEnd(ui_.editors.grid->rowSel()); }

void EditingController::hfgQ_MouseMove(int x, int y) {
  ui::FlexGrid* grid = ui_.editors.grid;
  // The row under the pointer as scrolled now, not counted from the top row.
  const int row = grid->rowAt(ui::twipsToPixelsY(y));
  QString tip;
  if (row >= 0 && grid->colAt(ui::twipsToPixelsX(x)) == ColPath) tip = grid->textMatrix(row, ColPath);
  grid->setToolTip(tip);
  w_.ApplyColumnRights();
}

void EditingController::hfgQ_DblClick() {
  const QString text =
      ui_.editors.grid->textMatrix(ui_.editors.grid->mouseRow(), ui_.editors.grid->mouseCol());
  GetL(currentKey(), text);
}

bool EditingController::GetL(const QString& nodeKey, const QString& text) {
  if (text.isEmpty()) return false;
  for (const QString& child : w_.model().tree().children(nodeKey)) {
    if (child == text) {
      w_.SwitchNodeView(child);
      if (ui::TreeNode node = ui_.tv->node(child)) node.setSelected(true);
      return true;
    }
    if (GetL(child, text)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Menus

void EditingController::connectMenus() {
  connect(ui_.mInsQ, &QAction::triggered, this, [this] { rowCommand(&QuotationDocument::InsertBlankLine); });
  connect(ui_.mInsQcp, &QAction::triggered, this,
          [this] { rowCommand(&QuotationDocument::InsertCopiedLines); });
  connect(ui_.mDelQ, &QAction::triggered, this,
          [this] { rowCommand(&QuotationDocument::DeleteSelectedLines); });
  connect(ui_.mCpq, &QAction::triggered, this, [this] { w_.document().CopySelectedLines(); });
  connect(ui_.mPstQ, &QAction::triggered, this, [this] { rowCommand(&QuotationDocument::PasteLines); });
  connect(ui_.mUndo, &QAction::triggered, this, [this] { rowCommand(&QuotationDocument::UndoLineEdit); });
  connect(ui_.mAdd2W, &QAction::triggered, this, &EditingController::AddLineNamesToLibrary);
}

void EditingController::rowCommand(bool (QuotationDocument::*command)()) {
  if ((w_.document().*command)()) editors_->HideCellEditors();
}

// ---------------------------------------------------------------------------------------------------
// Totals row and library

bool EditingController::eventFilter(QObject* watched, QEvent* event) {
  ui::FlexGrid* grid = ui_.editors.grid;
  if (watched == grid->focusProxy() && event->type() == QEvent::FocusIn) {
    // Tabbed into, the grid starts on the first line's first cell shown rather than on a heading, where
    // a typed key would edit nothing and no focus could be seen.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && grid->rows() > 1 &&
        (grid->row() < 1 || grid->col() < ColPath || grid->colWidth(grid->col()) == 0)) {
      grid->setRow(1);
      grid->setCol(grid->colWidth(ColPath) > 0 ? ColPath : ColName);
    }
    return false;
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == ui_.lbSc) {
      SetRatioForAll();
      return true;
    }
    if (watched == ui_.lbSum) {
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

/*
 * Wires the quotation window's editing to its tree, line grid and totals labels. One controller
 * per window, created as the window's direct child, builds the tree's pop-up menu, the grid's row
 * menu and the chooser's menu from one table, and connects signals, shortcuts and event filters to
 * its handlers. Handlers check whether an edit is allowed and keep the edited column in EditCol.
 * They pass the row and selection to the window's document, which makes the change; the controller
 * then updates the tree widget, selection and focus to match. Nearly every action first hides the
 * shared cell editors.
 */
#include "quotation/frmQ_edit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>

#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/itemrows.h"
#include "platform/ui/quotetree.h"
#include "platform/ui/windows.h"
#include "quotation/frmAddw.h"
#include "quotation/frmQ.h"
#include "quotation/frmQ_editLibrary.h"
#include "quotemodel/adjust.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"

namespace tavo::quotation {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// A message box with an exclamation icon and only OK, titled with the application's title unless
// the caller gives another.
void warn(const QString& message, const QString& title = ui::kApplicationTitle) {
  ui::msgBox(message, Buttons::OK, Icon::Exclamation, title);
}

}  // namespace

// Returns early if a controller already exists, so calling it twice never wires the same signals
// twice. The controller is created with the window as its QObject parent, so the window owns and
// deletes it and the pointer from new need not be kept.
void frmQ::attachEditing() {
  if (EditingController::of(*this)) return;
  new EditingController(*this, {.editors = {hfgQ, T, c, ca, Ls, LsA, cbD, cbU, cbS, cbPs, txt},
                                .tv = tv,
                                .cbK = cbK,
                                .lbSc = lbSc,
                                .lbSum = lbSum});
}

// Searches direct children only, so a controller belonging to a nested child window is never found
// here; null until attachEditing() has run.
EditingController* EditingController::of(const frmQ& window) {
  return window.findChild<EditingController*>(QString(), Qt::FindDirectChildrenOnly);
}

// buildMenus() must run before buildChooser(), which hands the chooser the mADAK, mADakO and
// mADakC that buildMenus() stores. The editors are created first because the menu entries and pane
// keys all call into editors_.
EditingController::EditingController(frmQ& window, const EditingControls& controls)
    : QObject(&window), w_(window), ui_(controls) {
  // The three show hooks do nothing. Descriptions reload through the window, and the library hook
  // gives the session's main database, which may be null.
  EditorHooks hooks;
  // The window shows what the document says changed; the editors need not show it again.
  hooks.showRow = [](int) {};
  hooks.showView = [] {};
  hooks.showTotals = [] {};
  hooks.loadDescriptions = [this] { w_.LoadDescriptionList(); };
  hooks.library = [] { return shell::session().mainDatabase.get(); };
  editors_ = new CellEditors(w_.document(), ui_.editors, EditState{EditCol, placingEditor_}, hooks, this);
  buildMenus();
  buildChooser();
  connectTree();
  connectGrid();
  // Both labels are watched so that eventFilter can turn a double-click on them into the ratio or
  // total adjustment.
  ui_.lbSc->installEventFilter(this);
  ui_.lbSum->installEventFilter(this);
  // F6 and Shift+F6 move between the panes, tree and line grid, as in the desktop's own programs.
  for (const bool forward : {true, false}) {
    // Each shortcut is parented to the window with WindowShortcut context, so F6 works while any
    // control in the window has focus, including a cell editor.
    auto* key = new QShortcut(forward ? QKeySequence(Qt::Key_F6) : QKeySequence(Qt::SHIFT | Qt::Key_F6), &w_);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, [this, forward] { cyclePanes(forward); });
  }
  // The ratio and total adjustments of the totals row, also from the keyboard through the menu bar.
  if (QMenu* modes = w_.findChild<QMenu*>(QStringLiteral("mCalset"))) {
    modes->addSeparator();
    QAction* ratio = modes->addAction(QStringLiteral("全部比例調整(&R)..."));
    ratio->setObjectName(QStringLiteral("mRatioAll"));
    connect(ratio, &QAction::triggered, this, &EditingController::SetRatioForAll);
    QAction* total = modes->addAction(QStringLiteral("依合計調整(&T)..."));
    total->setObjectName(QStringLiteral("mScaleTotal"));
    connect(total, &QAction::triggered, this, &EditingController::ScaleToTargetTotal);
  }
}

// Decides the target pane from where focus is now. The cell editors count as part of the grid
// because they sit over its cells.
void EditingController::cyclePanes(bool forward) {
  ui::FlexGrid* grid = ui_.editors.grid;
  QWidget* focus = QApplication::focusWidget();
  const auto within = [focus](const QWidget* pane) {
    return focus && (focus == pane || pane->isAncestorOf(focus));
  };
  bool inGrid = within(grid);
  for (QWidget* editor : {static_cast<QWidget*>(ui_.editors.T), static_cast<QWidget*>(ui_.editors.txt),
                          static_cast<QWidget*>(ui_.editors.cbD), static_cast<QWidget*>(ui_.editors.cbU),
                          static_cast<QWidget*>(ui_.editors.cbS), static_cast<QWidget*>(ui_.editors.cbPs),
                          static_cast<QWidget*>(ui_.editors.Ls), static_cast<QWidget*>(ui_.editors.LsA)})
    inGrid = inGrid || within(editor);
  // Focus in the tree goes to the grid, and focus in the grid or an editor goes to the tree. From
  // anywhere else, F6 (forward) goes to the tree and Shift+F6 to the grid.
  const bool toGrid = within(ui_.tv) ? true : inGrid ? false : !forward;
  // What an editor holds is in its cell already: it is put away as a click elsewhere puts it away.
  editors_->HideCellEditors();
  // The grid gets TabFocusReason so that eventFilter's FocusIn branch moves a current cell left on
  // the heading to the first line.
  if (toGrid)
    grid->setFocus(Qt::TabFocusReason);
  else
    ui_.tv->setFocus(Qt::OtherFocusReason);
}

// The node every tree action works on is the model's node shown, not whatever the tree widget
// currently highlights.
QString EditingController::currentKey() const { return w_.model().NodeKey(); }

// ---------------------------------------------------------------------------------------------------
// Tree

void EditingController::connectTree() {
  // Only the button is used; the position and modifiers are ignored because the tree has already
  // selected the node.
  connect(ui_.tv, &ui::QuoteTree::mouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { ShowTreeMenu(button); });
  connect(ui_.tv, &ui::QuoteTree::nodeClick, this,
          [this](const ui::TreeNode& node) { w_.SwitchNodeView(node.key()); });
  // The keyboard's menu: the node selected is the node shown, which the menu acts on.
  connect(ui_.tv, &ui::QuoteTree::contextMenuRequested, this, [this](const ui::TreeNode& node, QPoint at) {
    const ui::MenuFromKeyboard fromKeyboard;
    // With no node under the keyboard focus, no menu is shown.
    if (node) popTreeMenu(at);
  });
  connect(ui_.tv, &ui::QuoteTree::renameRequested, this, [this](const ui::TreeNode& node) {
    if (node) RenameTreeNode();
  });
}

// Any button hides the editors, so a left click on the tree also puts a pending cell edit away.
void EditingController::ShowTreeMenu(Qt::MouseButton button) {
  editors_->HideCellEditors();
  // The tree has already selected and shown the node under the pointer: the menu acts on it.
  if (button != Qt::RightButton) return;
  popTreeMenu(QCursor::pos());
}

void EditingController::popTreeMenu(QPoint at) {
  editors_->HideCellEditors();
  enableTreeMenu();
  mTV->popup(at);
}

// At the root (depth 0), an area can be added only when the quotation has an area level, and a
// work type only when there is no area level or the root has no children yet. Insert, delete and
// rename are off there. mInsA and mInsT are left untouched at the root because their whole submenu
// is disabled.
void EditingController::enableTreeMenu() {
  const QuotationModel& m = w_.model();
  const int depth = QuoteTree::depth(currentKey());
  const bool rootAlone = m.tree().isRootAlone();
  const bool noAreas = m.NoAreaLevel;
  if (depth == 0) {
    mAddA->setEnabled(!noAreas);
    mAddT->setEnabled(noAreas || rootAlone);
    mInsN->setEnabled(false);
    mDelN->setEnabled(false);
    mRenN->setEnabled(false);
  } else {
    mAddA->setEnabled(false);
    mAddT->setEnabled(true);
    mInsN->setEnabled(true);
    // At depth 1 with areas, a sibling area can be inserted but not a work type; at any other
    // depth the reverse holds.
    mInsA->setEnabled(depth == 1 && !noAreas);
    mInsT->setEnabled(!(depth == 1 && !noAreas));
    mDelN->setEnabled(true);
    mRenN->setEnabled(true);
  }
  // A parent menu shows a submenu through its menuAction, so that action has to be enabled or
  // disabled along with the submenu itself.
  mInsN->menuAction()->setEnabled(mInsN->isEnabled());
  mCal->setEnabled(!rootAlone);
  mCal->menuAction()->setEnabled(!rootAlone);
  mCalA->setEnabled(!noAreas);
}

// Reads names from the library: areas of the category chosen in cbK, or all work types. A database
// error shows a warning and leaves the chooser hidden. With no database at all, the names stay
// empty and the chooser is still filled.
void EditingController::fillChooser(bool areas, bool inserts) {
  QStringList names;
  if (db::Database* db = shell::session().mainDatabase.get()) {
    try {
      names = areas ? fromLibrary::categoryAreas(*db, ui_.cbK->currentText()) : fromLibrary::workTypes(*db);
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
  // For an insert, the names in use are those of the node and its siblings (the children of its
  // parent); for an add, they are the node's own children.
  for (const QString& k : inserts ? tree.children(tree.parent(key)) : tree.children(key))
    used << QuoteTree::lndname(k);
  // Places the list right of the tree, level with its top, at the list's current width, and 200
  // twips shorter than the tree (never below zero height).
  const QRect place(ui_.tv->x() + ui_.tv->width(), ui_.tv->y(), lstAK->width(),
                    std::max(0, ui_.tv->height() - ui::twipsToPixelsY(200)));
  // Both flags are set before the chooser shows, and the confirmed handler and AddChildNodes()
  // read them when 確定 is pressed.
  ChooserInserts = inserts;
  ChooserTypes = !inserts && !areas;
  chooser_->fill(fromLibrary::chooserEntries(names, !inserts, used), place);
}

void EditingController::ShowAreaChooser() { fillChooser(true, false); }
void EditingController::ShowWorkTypeChooser() { fillChooser(false, false); }
void EditingController::ShowAreaChooserForInsert() { fillChooser(true, true); }
void EditingController::ShowWorkTypeChooserForInsert() { fillChooser(false, true); }

// Shows nothing when every name was accepted.
void EditingController::showRefusedNames(const QStringList& names) {
  if (names.isEmpty()) return;
  warn(QStringLiteral("下列名稱已經存在,或含有不能使用的字元(‧ |),未加入:\r\n") +
       names.join(QStringLiteral("\r\n")));
}

// Does nothing when nothing is selected. When the first selection is the entry for a typed name,
// the user's text is trimmed, filtered and turned into a child name, and it replaces that entry.
void EditingController::AddChildNodes() {
  QStringList names = chooser_->selectedNames();
  if (names.isEmpty()) return;
  if (names.first() == fromLibrary::kTypeANameEntry) {
    const QString typed = ui::inputBox(
        ChooserTypes ? QStringLiteral("請輸入名稱工種名稱") : QStringLiteral("請輸入名稱區域名稱"),
        QStringLiteral("輸入 ???... = ?"));
    names[0] = QuotationModel::TypedChildName(ui::filterEntryText(typed.trimmed(), ui::EntryKind::Field),
                                              ChooserTypes);
  }
  // The parent key is read before the document changes, because the model then shows the first new
  // child and currentKey() would return that child instead.
  const QString parentKey = currentKey();
  // Passed to the document, which decides whether to ask. The default button is the second one
  // (No), so pressing Enter keeps the lines where they are.
  const auto moveLines = [] {
    return ui::msgBox(
               QStringLiteral("此階層含有資料！\r\n是否要新增子階層？\r\n如果點選是,會將資料移至子階層"),
               Buttons::YesNo, Icon::Question, ui::kApplicationTitle,
               ui::DefaultButton::Second) == Answer::Yes;
  };
  const NodeEditResult result = w_.document().AddChildNodes(names, ChooserTypes, moveLines);
  chooser_->hide();
  // When nothing was added, the totals are still recalculated and the refused names are listed.
  if (result.added.isEmpty()) {
    w_.UpdateLineTotals();
    showRefusedNames(result.refused);
    return;
  }
  // The widget gets one child under the parent for each key added, labelled with the last name in
  // that key's path.
  for (const QString& key : result.added)
    ui_.tv->add(parentKey, ui::QuoteTree::Relationship::Child, key, QuoteTree::lndname(key));
  // Adding the first children under the root can change whether the quotation has an area level,
  // so the window's flag is set again from the model.
  w_.setNoAreaLevel(w_.model().NoAreaLevel);
  if (ui::TreeNode parent = ui_.tv->node(parentKey)) parent.setExpanded(true);
  // The model shows the first new child already; the window follows it.
  w_.SwitchNodeView(result.added.first());
  if (ui::TreeNode first = ui_.tv->node(result.added.first())) first.setSelected(true);
  showRefusedNames(result.refused);
}

// Each new node goes in directly before the node shown, so their order is kept: adding A and then
// B before K gives A, B, K. The node shown is then selected again.
void EditingController::InsertSiblingNodes() {
  const QString key = currentKey();
  const NodeEditResult result = w_.document().InsertSiblingNodes(chooser_->selectedNames());
  for (const QString& added : result.added)
    ui_.tv->add(key, ui::QuoteTree::Relationship::Previous, added, QuoteTree::lndname(added));
  if (ui::TreeNode node = ui_.tv->node(key)) node.setSelected(true);
  chooser_->hide();
  showRefusedNames(result.refused);
}

// The root cannot be renamed. An empty name or one equal to the old name changes nothing.
void EditingController::RenameTreeNode() {
  editors_->HideCellEditors();
  const QString key = currentKey();
  if (QuoteTree::depth(key) == 0) return;
  const QString old = QuoteTree::lndname(key);
  // Nothing typed is a cancel: the box cannot tell the two apart.
  const QString name = ui::filterEntryText(
      ui::inputBox(QStringLiteral("請輸入新的名稱"), QStringLiteral("重新命名"), old).trimmed(),
      ui::EntryKind::Field);
  if (name.isEmpty() || name == old) return;
  // The branches open now stay open under their new paths.
  QStringList expanded;
  for (const ui::TreeNode& node : ui_.tv->nodes())
    if (node.expanded()) expanded << node.key();
  const QString renamed = w_.document().RenameNode(name);
  // An empty result means the document refused the name, which is then reported like a refused
  // add.
  if (renamed.isEmpty()) return showRefusedNames({name});
  const QString below = key + QuoteTree::PathSeparator;
  w_.rebuildTreeWidget();
  for (const QString& k : expanded) {
    // With separator s, key K and new key R, K becomes R, and K+s+X becomes R+s+X. A sibling whose
    // key only starts with K's text, without the separator, stays as it is.
    const QString now = k == key ? renamed : k.startsWith(below) ? renamed + k.mid(key.size()) : k;
    if (ui::TreeNode node = ui_.tv->node(now)) node.setExpanded(true);
  }
  ui_.tv->setFocus(Qt::OtherFocusReason);
}

// Asks first, with No as the default button. The widget node is removed only after the document
// has deleted the node.
void EditingController::DeleteTreeNode() {
  const QString key = currentKey();
  if (ui::msgBox(QStringLiteral("確定刪除 (") + key + u')', Buttons::YesNo, Icon::Question,
                 ui::kApplicationTitle, ui::DefaultButton::Second) != Answer::Yes)
    return;
  // This reference is read after the delete, so NodeKey() gives the node the model shows now
  // rather than the one deleted.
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
  connect(ui_.editors.grid, &ui::FlexGrid::contextMenuRequested, this, [this](int row, int, QPoint at) {
    const ui::MenuFromKeyboard fromKeyboard;
    ShowRowMenu(row, at);
  });
  // The filter on the grid's focus proxy provides F4, Alt+Down and the starting cell on focus-in;
  // without a proxy none of these apply.
  if (QWidget* view = ui_.editors.grid->focusProxy()) view->installEventFilter(this);
}

// The edit column and edit row are stored before the buttons are handled, so the row menu and the
// editors both see the cell pressed.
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
    // The column pressed is kept when it is a line entry column; otherwise the name column becomes
    // current.
    grid->setCol(col >= ColName && col <= ColNote ? col : ColName);
    return;
  }
  // The path column only takes double-clicks, which open the leaf named there.
  if (col == ColPath) return;
  // The header row passes without a check; any other row shows the reason the edit is refused.
  if (row != 0 && !lineEditAllowed(row)) return;
  EditCol = col;
  doc.setEditRow(row);

  if (button == Qt::LeftButton) {
    // Column 0 is the row header, and a press there selects the line. The header row and the two
    // computed amount columns open no editor, and any other cell opens its editor.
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
    mUndo->setEnabled(m.canUndo());
    if (EditCol != 0) return;
    popRowMenu(row, QCursor::pos(), true);
  }
}

// Acts like a right press on the row's header (EditCol 0), but keeps the current cell where it
// was.
void EditingController::ShowRowMenu(int row, QPoint at) {
  if (row != 0 && !lineEditAllowed(row)) return;
  EditCol = 0;
  w_.document().setEditRow(row);
  popRowMenu(row, at, false);
}

void EditingController::popRowMenu(int row, QPoint at, bool showWholeRow) {
  editors_->HideCellEditors();
  selectRowForMenu(row, showWholeRow);
  enableRowMenu();
  mQ->popup(at);
}

// Row 0 and the empty space change nothing. A row that is already inside both the model's
// selection and the grid's range keeps the whole selection, so the menu acts on every chosen line.
void EditingController::selectRowForMenu(int row, bool showWholeRow) {
  ui::FlexGrid* grid = ui_.editors.grid;
  if (row < 1) return;
  const int first = std::min(grid->row(), grid->rowSel()), last = std::max(grid->row(), grid->rowSel());
  if (w_.model().lineSelected(row) && row >= first && row <= last) return;
  QuotationDocument& doc = w_.document();
  doc.setSelRow(row);
  doc.setSelRowEnd(row);
  if (!showWholeRow) return;  // the keys' menu: the current cell stays where the user left it
  // Skips zero-width columns, which the user's rights hide, to find the first visible one; it
  // stops at the last column even if that one is hidden too.
  int firstShown = grid->fixedCols();
  while (firstShown < grid->cols() - 1 && grid->colWidth(firstShown) == 0) ++firstShown;
  grid->setRow(row);
  grid->setCol(firstShown);
  grid->setRowSel(row);
  grid->setColSel(grid->cols() - 1);
}

// The message shows on every refused call, so a caller that checks twice warns twice.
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

// The new lines are added only when the row pressed is the grid's last: with 21 rows (0 to 20), a
// press on row 20 appends 10. The work column opens no editor here.
void EditingController::openCellEditor(int row, int col) {
  ui::FlexGrid* grid = ui_.editors.grid;
  // A press on the last line gives ten more to type into.
  if (grid->rows() == row + 1) w_.document().appendEmptyViewLines(10);
  grid->setCol(col);
  grid->setRow(row);
  if (col != ColWork) editors_->ShowCellEditor();
}

// Column widths of zero mark columns the user's rights hide, so keys in them are ignored just like
// keys in the computed columns.
void EditingController::hfgQ_EditKey(int key, Qt::KeyboardModifiers shift, const QString& text) {
  ui::FlexGrid* grid = ui_.editors.grid;
  const int row = grid->row(), col = grid->col();
  // Only a line's own entries take keys: not the header row, the computed amounts, the path, or a column
  // the user's rights hide.
  if (row < 1 || col < ColName || col > ColNote || col == ColAmount || col == ColCostAmount ||
      grid->colWidth(col) == 0)
    return;
  if (!lineEditAllowed(row)) return;
  EditCol = col;
  w_.document().setEditRow(row);
  w_.document().setSelRow(-1);
  openCellEditor(row, col);
  // The character goes through the editor's own key filters, replacing its selected text.
  if (QLineEdit* box = editors_->textBox(); box && box->isVisible() && !text.isEmpty()) {
    QKeyEvent typed(QEvent::KeyPress, key, shift, text);
    QApplication::sendEvent(box, &typed);
  }
}

// The column is read first, and an F2 with no text opens the editor through the same checks
// without typing anything. If those checks refused the edit, no editor is visible and no list
// drops.
void EditingController::dropCellList() {
  ui::FlexGrid* grid = ui_.editors.grid;
  const int col = grid->col();
  hfgQ_EditKey(Qt::Key_F2, Qt::NoModifier, QString());
  if (col == ColName && ui_.editors.T->isVisible()) {
    editors_->dropWorkList();
    return;
  }
  for (QComboBox* combo : {ui_.editors.cbD, ui_.editors.cbU, ui_.editors.cbS, ui_.editors.cbPs})
    if (combo->isVisible() && combo->hasFocus()) combo->showPopup();
}

// A selection counts only when a row is set, it is not the header alone (0 to 0), and the model
// reports lines selected. Copy works in any view, while delete, paste and both inserts need a view
// whose lines can be edited.
void EditingController::enableRowMenu() {
  const QuotationModel& m = w_.model();
  const bool editable = m.canEditLines();
  const bool selected = m.SelRow() != -1 && !(m.SelRow() == 0 && m.SelRowEnd() == 0) && m.hasSelection();
  mCpq->setEnabled(selected);
  // A view that cannot be edited (the root, an inner node) takes no line.
  mDelQ->setEnabled(selected && editable);
  mPstQ->setEnabled(m.ClipFull() && editable);
  mInsQcp->setEnabled(m.ClipFull() && editable);
  mInsQ->setEnabled(editable);
  mUndo->setEnabled(m.canUndo());
  // Adding names to the library needs the LibraryEdit right, whatever the view.
  mAdd2W->setEnabled(shell::hasRight(shell::session().user.rights, int(shell::Right::LibraryEdit)));
}

// Finishes a drag: the grid's selection end row becomes the document's selection end.
void EditingController::hfgQ_MouseUp() { w_.document().setSelRowEnd(ui_.editors.grid->rowSel()); }

// The position arrives in twips and is converted to pixels for rowAt/colAt. An empty tip clears
// the tooltip when the pointer leaves the path column.
void EditingController::hfgQ_MouseMove(int x, int y) {
  ui::FlexGrid* grid = ui_.editors.grid;
  // The row under the pointer as scrolled now, not counted from the top row.
  const int row = grid->rowAt(ui::twipsToPixelsY(y));
  QString tip;
  if (row >= 0 && grid->colAt(ui::twipsToPixelsX(x)) == ColPath) tip = grid->textMatrix(row, ColPath);
  grid->setToolTip(tip);
  w_.ApplyColumnRights();
}

// Searches from the node shown for a descendant whose full key equals the text of the cell under
// the pointer; a cell whose text is no key matches nothing.
void EditingController::hfgQ_DblClick() {
  const QString text =
      ui_.editors.grid->textMatrix(ui_.editors.grid->mouseRow(), ui_.editors.grid->mouseCol());
  GetL(currentKey(), text);
}

// Searches depth first in child order, comparing the text with each descendant's full key. The
// first match is shown and selected; empty text returns false straight away.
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

void EditingController::buildMenus() {
  using C = EditingController;
  // Each row's `in` has to name a menu made by an earlier row, because `menus` only holds menus
  // already built.
  enum Kind { Popup, Submenu, Entry, Separator };
  // One row a menu entry, in menu order.
  struct Row {
    Kind kind;
    // The chooser's two entries have no run function, and mAddN and mCalT are stored in no member.
    const char* in;  // the object name of the menu the row goes into; null for a pop-up of the window
    const char* name = nullptr;
    const char* caption = nullptr;
    QMenu* C::*menu = nullptr;     // where the controller keeps the menu the row makes
    QAction* C::*entry = nullptr;  // where the controller keeps the entry
    void (*run)(C&) = nullptr;     // what the entry does
  };
  static const Row rows[] = {
      {Popup, nullptr, "mTV", nullptr, &C::mTV},
      {Submenu, "mTV", "mAddN", "新增"},
      {Entry, "mAddN", "mAddA", "新增區域", nullptr, &C::mAddA, [](C& e) { e.ShowAreaChooser(); }},
      {Separator, "mAddN"},
      {Entry, "mAddN", "mAddT", "新增工種", nullptr, &C::mAddT, [](C& e) { e.ShowWorkTypeChooser(); }},
      {Separator, "mTV"},
      {Submenu, "mTV", "mInsN", "插入", &C::mInsN},
      {Entry, "mInsN", "mInsA", "插入區域", nullptr, &C::mInsA, [](C& e) { e.ShowAreaChooserForInsert(); }},
      {Separator, "mInsN"},
      {Entry, "mInsN", "mInsT", "插入工種", nullptr, &C::mInsT,
       [](C& e) { e.ShowWorkTypeChooserForInsert(); }},
      {Separator, "mTV"},
      {Entry, "mTV", "mRenN", "重新命名", nullptr, &C::mRenN, [](C& e) { e.RenameTreeNode(); }},
      {Entry, "mTV", "mDelN", "刪除", nullptr, &C::mDelN, [](C& e) { e.DeleteTreeNode(); }},
      {Separator, "mTV"},
      {Submenu, "mTV", "mCal", "統計", &C::mCal},
      {Entry, "mCal", "mCalT", "依工種...", nullptr, nullptr, [](C& e) { e.w_.mCalT_Click(); }},
      {Separator, "mCal"},
      {Entry, "mCal", "mCalA", "依區域...", nullptr, &C::mCalA, [](C& e) { e.w_.mCalA_Click(); }},

      {Popup, nullptr, "mQ", nullptr, &C::mQ},
      {Entry, "mQ", "mInsQ", "插入一空白列", nullptr, &C::mInsQ,
       [](C& e) { e.rowCommand(&QuotationDocument::InsertBlankLine); }},
      {Entry, "mQ", "mInsQcp", "插入複製資料", nullptr, &C::mInsQcp,
       [](C& e) { e.rowCommand(&QuotationDocument::InsertCopiedLines); }},
      {Separator, "mQ"},
      {Entry, "mQ", "mDelQ", "刪除", nullptr, &C::mDelQ,
       [](C& e) { e.rowCommand(&QuotationDocument::DeleteSelectedLines); }},
      {Separator, "mQ"},
      {Entry, "mQ", "mCpq", "複製", nullptr, &C::mCpq, [](C& e) { e.w_.document().CopySelectedLines(); }},
      {Separator, "mQ"},
      {Entry, "mQ", "mPstQ", "貼上", nullptr, &C::mPstQ,
       [](C& e) { e.rowCommand(&QuotationDocument::PasteLines); }},
      {Separator, "mQ"},
      {Entry, "mQ", "mUndo", "退回當筆(修改)", nullptr, &C::mUndo,
       [](C& e) { e.rowCommand(&QuotationDocument::UndoLineEdit); }},
      {Separator, "mQ"},
      {Entry, "mQ", "mAdd2W", "品名加入施工資料庫", nullptr, &C::mAdd2W,
       [](C& e) { e.AddLineNamesToLibrary(); }},

      // The chooser runs 確定 and 取消 itself.
      {Popup, nullptr, "mADAK", nullptr, &C::mADAK},
      {Entry, "mADAK", "mADakO", "確定", nullptr, &C::mADakO},
      {Separator, "mADAK"},
      {Entry, "mADAK", "mADakC", "取消", nullptr, &C::mADakC},
  };
  // Pop-ups are parented to the window and submenus are made through their parent's addMenu.
  // Captions are read as UTF-8 and object names as Latin-1.
  QHash<QString, QMenu*> menus;
  for (const Row& row : rows) {
    const QString name = QString::fromLatin1(row.name), caption = QString::fromUtf8(row.caption);
    QMenu* in = row.in ? menus.value(QString::fromLatin1(row.in)) : nullptr;
    switch (row.kind) {
      case Popup:
      case Submenu: {
        QMenu* menu = row.kind == Popup ? new QMenu(&w_) : in->addMenu(caption);
        menu->setObjectName(name);
        menus.insert(name, menu);
        if (row.menu) this->*row.menu = menu;
        break;
      }
      case Entry: {
        QAction* action = in->addAction(caption);
        action->setObjectName(name);
        if (row.entry) this->*row.entry = action;
        // Connected with the controller as context, so the connection ends when the controller is
        // destroyed.
        if (row.run) connect(action, &QAction::triggered, this, [this, run = row.run] { run(*this); });
        break;
      }
      case Separator:
        in->addSeparator();
        break;
    }
  }
}

// Parented to the tree's parent so that it shares the tree's client area; fillChooser() later
// places it right of the tree, and this 1800 by 3000 twip size at the origin only holds until
// then.
void EditingController::buildChooser() {
  // Beside the tree, on the window's client area, hidden until a tree menu entry fills it.
  lstAK = new QListWidget(ui_.tv->parentWidget());
  lstAK->setObjectName(QStringLiteral("lstAK"));
  lstAK->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstAK->setFont(ui_.tv->font());
  ui::giveRowsRoom(lstAK);
  lstAK->setStyleSheet(QStringLiteral("QListWidget { background: rgb(255, 255, 192); }"));
  ui::placeTwips(lstAK, 0, 0, 1800, 3000);
  lstAK->hide();
  chooser_ = new frmChooser(lstAK, mADAK, mADakO, mADakC, this);
  // The keys go back to the tree, on the first new node when names were added.
  connect(chooser_, &frmChooser::closed, this, [this] { ui_.tv->setFocus(Qt::OtherFocusReason); });
  // The choice between insert and add comes from the flag the last fillChooser() set.
  connect(chooser_, &frmChooser::confirmed, this, [this] {
    if (ChooserInserts)
      InsertSiblingNodes();
    else
      AddChildNodes();
  });
}

// Editors are hidden only when the command reports that it acted, so a refused paste leaves an
// open editor as it is.
void EditingController::rowCommand(bool (QuotationDocument::*command)()) {
  if ((w_.document().*command)()) editors_->HideCellEditors();
}

// ---------------------------------------------------------------------------------------------------
// Totals row and library

bool EditingController::eventFilter(QObject* watched, QEvent* event) {
  ui::FlexGrid* grid = ui_.editors.grid;
  // Alt+Down or F4 on a cell opens its editor with the list dropped, as in a drop-down box.
  if (watched == grid->focusProxy() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
        (key->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
      dropCellList();
      return true;
    }
  }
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
  // A double-click on either label is consumed after running its adjustment.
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

// Each pass hides the editors and checks the refusals again. An empty answer cancels, and a
// non-number warns and asks again; the document receives the answer text, not the parsed value.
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

// Recalculates the line totals first and refuses with the zero-total message when the sum is 0,
// before asking for anything. A valid target is passed on as the parsed number.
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

// Hides the editors, then passes the model, the session's main database (which may be null) and
// the user's rights to the free function of the same name.
void EditingController::AddLineNamesToLibrary() {
  editors_->HideCellEditors();
  quotation::AddLineNamesToLibrary(w_.model(), shell::session().mainDatabase.get(),
                                   shell::session().user.rights);
}

}  // namespace tavo::quotation

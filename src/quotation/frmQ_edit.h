#pragma once
// The editing half of the quotation window: the tree's pop-up menu with its adds, inserts and deletes
// through the chooser, the line grid's mouse (gates, row selection, row menu, tooltip, double-click), the
// in-cell editors and the work pick, the ratio and total adjustments of the totals row, and the names
// added to the library. frmQ::attachEditing() creates one controller as a child of the window and hands it
// the window's controls it works on; the controller builds the tree's menu, the row menu and the chooser,
// which nothing else uses, under the object names tests find them by. The editing state (the column
// being edited, what the chooser offers) is the controller's own.
#include <QObject>
#include <QPoint>

#include "quotation/cellEditors.h"
#include "quotation/frmChooser.h"
#include "quotation/modelNames.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
namespace tavo::ui {
class QuoteTree;
}

namespace tavo::quotation {

class frmQ;

// The window's own controls that the editing half works on, as the window hands them over; the menus and
// the chooser it alone uses it builds itself.
struct EditingControls {
  EditorControls editors;  // the line grid hfgQ and its in-cell editors
  ui::QuoteTree* tv = nullptr;
  QComboBox* cbK = nullptr;  // 工程類別: the chooser's areas come from it
  QLabel* lbSc = nullptr;    // 比例: (double-click: one ratio for all)
  QLabel* lbSum = nullptr;   // 合計: (double-click: scale to a total)
};

class EditingController : public QObject {
  Q_OBJECT
 public:
  EditingController(frmQ& window, const EditingControls& controls);
  // The controller of a window, null before attachEditing().
  static EditingController* of(const frmQ& window);

  CellEditors& editors() { return *editors_; }
  frmChooser& chooser() { return *chooser_; }
  // What the chooser shown offers, which no control shows before 確定: children that are work types (else
  // areas), and siblings to insert (else children to add).
  bool chooserAddsWorkTypes() const { return ChooserTypes; }
  bool chooserInserts() const { return ChooserInserts; }

  // ----- Tree -----
  // ShowTreeMenu: the tree's mouse-down. Takes the selected node; the right button pops up mTV with
  // the entries the node allows.
  void ShowTreeMenu(Qt::MouseButton button);
  // Sets the entries of mTV for the node taken (what ShowTreeMenu does before it pops up).
  void enableTreeMenu();
  // The tree's menu at `at` (global pixels) for the node shown: the right button's and the keyboard's.
  void popTreeMenu(QPoint at);
  void ShowAreaChooser();
  void ShowWorkTypeChooser();
  void ShowAreaChooserForInsert();
  void ShowWorkTypeChooserForInsert();
  // 確定 of the chooser: adds children (asking a typed name for "???...", and whether a leaf's lines
  // move to the first new child) or inserts siblings.
  void AddChildNodes();
  void InsertSiblingNodes();
  // 刪除 of mTV: asks, then removes the node with everything below it; its parent is shown.
  void DeleteTreeNode();
  // 重新命名 of mTV and F2 on the tree: asks for the new name of the node shown (its name offered) and
  // renames it with everything below it; a name a sibling carries or that breaks a path is refused.
  void RenameTreeNode();
  // F6 (forward) and Shift+F6: the focus to the other pane, tree or line grid; from elsewhere in the
  // window F6 goes to the tree and Shift+F6 to the grid. An open cell editor is put away.
  void cyclePanes(bool forward);

  // ----- Line grid -----
  void hfgQ_MouseDown(Qt::MouseButton button);
  void hfgQ_MouseUp();
  // Pointer at (x, y) twips in the grid: the path column's tooltip, then the column rights again.
  void hfgQ_MouseMove(int x, int y);
  void hfgQ_DblClick();
  // Alt+Down or F4 on the grid's current cell: its editor, as Enter opens it, with the work list (name
  // cell) or the box's list dropped.
  void dropCellList();
  // A key on the grid that asks to edit its current cell (Enter, F2, a printable character): the same
  // gates as a press, then the cell's editor, which gets the typed character.
  void hfgQ_EditKey(int key, Qt::KeyboardModifiers shift, const QString& text);
  // GetL: searches the descendants of `nodeKey` for the node whose full path is `text`, shows and
  // selects it. False when none matches.
  bool GetL(const QString& nodeKey, const QString& text);
  // Sets the entries of the row menu mQ (what a right press in the row-header column does before it pops
  // the menu up).
  void enableRowMenu();
  // The row menu from the keyboard (Menu key, Shift+F10) for grid row `row`, at `at` (global pixels):
  // the same gates and the same menu as a right press on the row's header.
  void ShowRowMenu(int row, QPoint at);

  // ----- Totals row and library -----
  void SetRatioForAll();      // double-click on "比例:"
  void ScaleToTargetTotal();  // double-click on "合計:"
  void AddLineNamesToLibrary();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The tree's menu mTV, the row menu mQ and the chooser's menu mADAK from their table, each entry
  // connected to what it runs; then the chooser's list lstAK beside the tree.
  void buildMenus();
  void buildChooser();
  void connectTree();
  void connectGrid();
  void fillChooser(bool areas, bool inserts);
  // A row command of mQ: runs it on the document (which shows the view again) and puts the editors away
  // when it acted.
  void rowCommand(bool (QuotationDocument::*command)());
  void popRowMenu(int row, QPoint at, bool showWholeRow);
  // The menu of a row acts on it: a line outside the lines chosen becomes the one chosen, as a left press
  // on its header makes it (`showWholeRow`: the grid shows the row selected, as that press does); a line
  // among them keeps them all.
  void selectRowForMenu(int row, bool showWholeRow);
  void showRefusedNames(const QStringList& names);
  // The refusals of a line cell at `row` (a quotation without nodes, an inner node): shows the message and
  // gives false.
  bool lineEditAllowed(int row);
  // Opens the editor of (row, col), ten more lines given when it is the last one.
  void openCellEditor(int row, int col);
  // The node the tree menu acts on: the model's node shown, which the tree selects.
  QString currentKey() const;

  frmQ& w_;
  EditingControls ui_;
  int EditCol = 0;  // the column being edited; the row is the model's editRow()
  // The chooser shown adds work types as children (else areas), or inserts siblings (else adds children).
  bool ChooserTypes = false;
  bool ChooserInserts = false;
  bool placingEditor_ = false;  // an editor is being placed over its cell: the text it gets computes nothing
  CellEditors* editors_ = nullptr;
  frmChooser* chooser_ = nullptr;

  // The tree's pop-up menu
  QMenu* mTV = nullptr;
  QAction* mAddA = nullptr;
  QAction* mAddT = nullptr;
  QMenu* mInsN = nullptr;
  QAction* mInsA = nullptr;
  QAction* mInsT = nullptr;
  QAction* mDelN = nullptr;
  QAction* mRenN = nullptr;
  QMenu* mCal = nullptr;
  QAction* mCalA = nullptr;
  // The row menu of the grid
  QMenu* mQ = nullptr;
  QAction* mUndo = nullptr;
  QAction* mInsQ = nullptr;
  QAction* mInsQcp = nullptr;
  QAction* mDelQ = nullptr;
  QAction* mCpq = nullptr;
  QAction* mPstQ = nullptr;
  QAction* mAdd2W = nullptr;
  // The chooser's list and its menu 確定, 取消
  QListWidget* lstAK = nullptr;
  QMenu* mADAK = nullptr;
  QAction* mADakO = nullptr;
  QAction* mADakC = nullptr;
};

}  // namespace tavo::quotation

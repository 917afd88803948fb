#pragma once
// The engineering library window: categories with their areas (tab 0), work types with their works and
// the sub-items of the selected work (tab 1), and the thirteen lookup word lists (tab 2).
//
// Areas, works and sub-items are edited on screen and written by their apply buttons; while a list has
// edits not yet written its apply button is enabled, and leaving its tab, choosing another category or
// work type, opening the list editor or closing the window asks whether to apply them. The lookup lists
// are written when the window closes. Without the library-edit right the window only shows the library.
#include <QWidget>
#include <array>
#include <vector>

#include "library/data/librarydata.h"

class QAction;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace tavo::db {
class Database;
class DbError;
}  // namespace tavo::db

namespace tavo::ui {
class FlexGrid;
class TabControl;
class WideComboBox;
}  // namespace tavo::ui

namespace tavo::library {

class frmEng : public QWidget {
  Q_OBJECT
 public:
  explicit frmEng(QWidget* parent = nullptr);
  ~frmEng() override;

  static constexpr int AreaGridCapacity = 20;

  // Read only, for what no control shows: the area grid selected, which the area commands act on, and
  // the row that a grid's pop-up menu and editors act on.
  int selectedAreaGrid() const { return AreaGridIndex; }
  int commandRow() const { return CellRow; }

  // No library-edit right: nothing can be changed here.
  bool readOnly() const { return readOnly_; }

  // Window-wide routines.
  void Load();
  void FillCategoryCombo();
  void FillWorkTypeCombo();
  void cbK_Click();
  void cbT_Click();
  void cmEdK_Click();
  void Command2_Click();
  void Tab1_Click(int previousTab);
  // Asks about every list with pending edits and saves the lookup lists; false keeps the window open.
  bool QueryClose();

  // Tab 0 (areas).
  void LoadAreas();
  void LayoutAreaGrids(int n);
  void hfgA_MouseDown(int index, Qt::MouseButton button);
  void mAddA_Click();
  void mDelA_Click();
  void mEditA_Click();
  void cmdUpA_Click();
  void cmdDnA_Click();
  bool ApplyAreas();
  void cmdCancel_Click();
  void PlaceAreaEditor();
  int lastVisibleAreaGrid() const;

  // Tab 2 (lookup lists).
  void LoadLookupLists();
  void hfgS_MouseDown(int index, Qt::MouseButton button);
  // Enter, F2 or a typed character on a lookup grid: the editor opens on the current entry.
  void hfgS_EditKey(int index, int key, Qt::KeyboardModifiers shift, const QString& text);
  // Pop-up items of a lookup grid: a new entry at the end, or the current entry edited.
  void mAddS_Click();
  void mEditS_Click();
  bool SaveLookupLists();

  // Tab 1 (works).
  void LoadWorks();
  void FillUnitCombo();
  void PlaceWorkEditor();
  void NextWorkCell();
  void hfgW_MouseDown(Qt::MouseButton button);
  void mAddW_Click();
  void mEditW_Click();
  void mDelW_Click();
  void cmdUpW_Click();
  void cmdDnW_Click();
  bool ApplyWorks();
  void Command4_Click();

  // Tab 1 (sub-items).
  void LoadSubItems();
  void PlaceSubItemEditor();
  void NextSubItemCell();
  void hfgD_MouseDown(Qt::MouseButton button);
  void mAddD_Click();
  void mEditD_Click();
  void mDelD_Click();
  void cmUpD_Click();
  void cmDnD_Click();
  bool ApplySubItems();
  void Command5_Click();

  bool areasPending() const;
  bool worksPending() const;
  bool subItemsPending() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controls; tests find them by their object names.
  // Tab control and shared controls.
  ui::TabControl* Tab1 = nullptr;
  QWidget* page0 = nullptr;
  QWidget* page1 = nullptr;
  QWidget* page2 = nullptr;

  // Tab 0: categories and areas.
  QPushButton* cmEdK = nullptr;  // 工程類別：
  QComboBox* cbK = nullptr;
  QGroupBox* Frame1 = nullptr;  // 區域地點：
  std::vector<ui::FlexGrid*> hfgA;
  QLineEdit* txtA = nullptr;
  QToolButton* cmdUpA = nullptr;
  QToolButton* cmdDnA = nullptr;
  QPushButton* cmAp = nullptr;       // 套用
  QPushButton* cmdCancel = nullptr;  // 取消
  QPushButton* cmdPrK = nullptr;     // 列印
  QMenu* mA = nullptr;
  QAction *mAddA = nullptr, *mDelA = nullptr, *mEditA = nullptr, *mCopyA = nullptr, *mPastA = nullptr,
          *mAp = nullptr, *mAc = nullptr;

  // Tab 1: work types, works and sub-items.
  QPushButton* Command2 = nullptr;  // 工程種類：
  ui::WideComboBox* cbT = nullptr;
  ui::FlexGrid* hfgW = nullptr;
  QLineEdit* txtW = nullptr;
  QComboBox* cbW = nullptr;
  QPushButton* cmWp = nullptr;      // 套用
  QPushButton* Command4 = nullptr;  // 取消
  QToolButton* cmdUpW = nullptr;
  QToolButton* cmdDnW = nullptr;
  QLabel* lbl2 = nullptr;
  QLabel* Label1 = nullptr;       // 細項加成：
  QPushButton* cmdPrt = nullptr;  // 列印
  QMenu* mW = nullptr;
  QAction *mAddW = nullptr, *mDelW = nullptr, *mEditW = nullptr, *mCopyW = nullptr, *mPastW = nullptr,
          *mWap = nullptr, *mWc = nullptr;
  ui::FlexGrid* hfgD = nullptr;
  QLineEdit* txtD = nullptr;
  QPushButton* cmDp = nullptr;      // 套用
  QPushButton* Command5 = nullptr;  // 取消
  QToolButton* cmUpD = nullptr;
  QToolButton* cmDnD = nullptr;
  QPushButton* cmdPrd = nullptr;  // 列印
  QMenu* mD = nullptr;
  QAction *mAddD = nullptr, *mDelD = nullptr, *mEditD = nullptr, *mCopyD = nullptr, *mPastD = nullptr,
          *mDap = nullptr, *mDc = nullptr;

  // Tab 2: lookup lists.
  std::array<ui::FlexGrid*, kLookupListCount> hfgS{};
  std::array<QLabel*, kLookupListCount> lbS{};
  QLineEdit* txtS = nullptr;
  QPushButton* cmdPo = nullptr;  // 列印
  QMenu* mS = nullptr;
  QAction *mAddS = nullptr, *mEditS = nullptr;

  // Window members shared by the tabs. Where the user stands: the selected area grid, the cell of the
  // grid being worked on and the work whose sub-items are shown.
  int AreaGridIndex = 0;
  int CellRow = 0;
  int CellCol = 0;
  QString SelectedWork;
  int LastAreaGridIndex = 0;
  int LookupGridIndex = 0;
  bool EditorActive = false;
  bool EditExistingRows = false;

  void buildTab0();
  void buildTab1();
  void buildTab2();
  ui::FlexGrid* areaGrid(int index);
  int areaGridTop() const;  // creates the element when it does not exist yet
  void setAreasPending(bool on);
  void setWorksPending(bool on);
  void setSubItemsPending(bool on);
  bool applyAreasTo(const QString& category);
  bool applyWorksTo(const QString& workType);
  // "正在編輯中" / "是否套用?": Yes, No or Cancel.
  int askApply();
  // Lays an editor over cell (row, col) of a grid, two pixels inside its edge.
  void placeOver(ui::FlexGrid* grid, QWidget* editor, int row, int col, bool fitHeight, bool selectAll,
                 bool gridFont);
  bool workKeyPress(const QString& typed, int key);
  // The keyboard on the grids: the Menu key and Shift+F10 open a grid's pop-up menu at its current item;
  // Tab leaves a lookup grid for the next control.
  void watchGridKeys(ui::FlexGrid* grid);
  ui::FlexGrid* gridOf(QObject* watched) const;
  bool gridKey(ui::FlexGrid* grid, QEvent* event);
  // The pop-up menu of `grid` at its current item, as the Menu key opens it.
  void openGridMenu(ui::FlexGrid* grid);
  // The grid a cell editor (txtA, txtW, cbW, txtD, txtS) stands over; null for any other control.
  ui::FlexGrid* gridOfEditor(QObject* watched) const;
  // The keys of a cell editor that belong to its grid: the Menu key (the grid's menu) and Esc (the
  // editor put away, the grid focused). True when the key was taken.
  bool editorKey(ui::FlexGrid* grid, QObject* watched, QEvent* event);
  QPoint currentItemPos(ui::FlexGrid* grid) const;
  // A grid's pop-up menu for `row`, opened at `at` (global pixels); nothing without the edit right.
  void areaMenu(int index, int row, QPoint at);
  void workMenu(int row, QPoint at);
  void subItemMenu(int row, QPoint at);
  void lookupMenu(int index, int row, QPoint at);
  // Enter, F2 or a typed character on an area, works or sub-items grid while add or edit mode is on: the
  // grid's editor opens on the current cell, as a click on it would.
  void gridEditKey(ui::FlexGrid* grid, int key, Qt::KeyboardModifiers shift, const QString& text);
  // The works grid's current row moved by a key: its sub-items are shown, as a click on it shows them.
  void worksKeyMoved();
  // The caption over the sub-items: "<work> 的" before "細項加成：", empty while no work is chosen.
  void showSelectedWork();
  // Lays the lookup editor over `row` of lookup grid `index`, after adding an empty entry at the end when
  // the last one is filled (or there is none).
  void openLookupEditor(int index, int row);
  bool lookupEditorKey(const QKeyEvent* key);
  // The caption of the lookup list that holds the focus stands out.
  void showLookupFocus();
  // Types `text` into an editor just opened, through its own key filters.
  static void typeInto(QWidget* editor, int key, Qt::KeyboardModifiers shift, const QString& text);
  bool subItemKeyPress(const QString& typed, int key);
  // Moves the selected area one place up (-1) or down (+1), across the area grids.
  void moveArea(int step);
  // Moves the current row of the works or sub-items grid; false when nothing was selected.
  bool moveGridRow(ui::FlexGrid* grid, int step);
  // Before another work is shown: pending sub-item edits are applied, dropped, or (false) kept.
  bool settleSubItems();
  db::Database* database();
  void showError(const db::DbError& e);

  bool readOnly_ = false;
  bool validating_ = false;
  QString areasCategory_;     // the category whose areas the grids show
  QString worksType_;         // the work type whose works the grid shows
  QStringList removedWorks_;  // works deleted from the grid since it was loaded
  QStringList loadedWorks_;   // works of worksType_ when the grid was loaded
  QString lookupTextBefore_;  // the entry's text when the lookup editor opened on it (Esc brings it back)
};

}  // namespace tavo::library

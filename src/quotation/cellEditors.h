#pragma once
// The in-cell editors of the line grid: one editor laid over the cell being edited (the name box with its
// list buttons, combo boxes for 規格 (the line's description), unit, ratio and note, a number box for
// quantity, price and cost), every change of its text written into the line at once, the line calculation
// following, and Enter walking to the next cell of the row. The grid shows the quotation model's view; the
// editors write through the document and let the grid show the changed line again.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "quotation/modelNames.h"

class QAbstractButton;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QWidget;

namespace tavo::db {
class Database;
}
namespace tavo::ui {
class FlexGrid;
}

namespace tavo::quotation {

// The controls of the editing half, as the quotation window holds them.
struct EditorControls {
  ui::FlexGrid* grid = nullptr;   // hfgQ
  QLineEdit* T = nullptr;         // name
  QAbstractButton* c = nullptr;   // ▼ drops the work list Ls
  QAbstractButton* ca = nullptr;  // ▼ drops the area list LsA (quotations without an area level)
  QListWidget* Ls = nullptr;
  QListWidget* LsA = nullptr;
  QComboBox* cbD = nullptr;   // 規格
  QComboBox* cbU = nullptr;   // unit
  QComboBox* cbS = nullptr;   // ratio
  QComboBox* cbPs = nullptr;  // note
  QLineEdit* txt = nullptr;   // quantity, price, cost
};

// The column being edited (EditCol, which the editing controller's press and key routines set too) and
// its placing flag. The row being edited is the model's editRow() (EditRow).
struct EditState {
  int& EditCol;
  bool& PlacingEditor;
};

// What the editors need of the window around them. Every hook has a default that works on the grid and
// the model alone.
struct EditorHooks {
  std::function<void(int row)> showRow;    // the model's view line shown again in its grid row
  std::function<void()> showView;          // the whole view shown again (rows moved)
  std::function<void()> showTotals;        // the model's totals shown in the totals row
  std::function<void()> loadDescriptions;  // LoadDescriptionList for EditRow
  std::function<db::Database*()> library;  // the main database; null: the library is not open
};

// The column Enter moves to from `col`, or 0 where Enter does nothing (the note column). The walk skips
// the computed amount and cost amount, and the columns the user's rights hide.
int nextEditColumn(int col, bool pricesHidden, bool costsHidden);

class CellEditors : public QObject {
  Q_OBJECT
 public:
  // The state's members and the controls belong to the caller (the window).
  CellEditors(QuotationDocument& document, const EditorControls& controls, const EditState& state,
              EditorHooks hooks = {}, QObject* parent = nullptr);

  // ShowCellEditor: hides every editor, then places, fills and focuses the editor of column EditCol over
  // cell (EditRow, EditCol), with its whole text selected. Columns without an editor get none.
  void ShowCellEditor();
  // HideCellEditors: hides the editors and both lists; writes nothing.
  void HideCellEditors();
  // Enter in the editor of column EditCol: the next column of the same row gets its editor.
  void enterWalk();
  // Esc in an editor: the line gets back the cells it had when the editor opened, the editors go and the
  // grid takes the focus again.
  void cancelEdit();
  // The text box of the editor of column EditCol (the name box, a combo box's line, the number box);
  // null for a column without an editor.
  QLineEdit* textBox() const;

  // The list buttons: drop the work list (c) or the area list (ca) below the name box, or above it when
  // the window's client area has no room for it below; never past that area's edges, cut to the larger
  // side's room where neither holds it whole. The other list is hidden. An empty list drops nothing. The list
  // shown takes the focus, its current entry the one the name box holds (else the first): Enter picks it, Esc
  // puts the list away. Alt+Down or F4 in the name box drops the work list.
  void dropWorkList();
  void dropAreaList();

  // The library work cost of a sub-item chosen from cbD's list (its Click).
  void subItemChosen(const QString& subItem);
  // PickWorkIntoLine: a work chosen from Ls. The line is saved for the undo, named, and filled from the
  // library when the leaf's work type holds the work; lines above without a name move to the end. A work
  // filled in puts the editors away and gives the grid the focus on the line's next cell to edit.
  void PickWorkIntoLine(const QString& work);
  // An area chosen from LsA becomes the name box's text, which a work chosen next is appended to.
  void pickArea(const QString& area);

  // Makes writes from the editors' change signals reach nothing while the program sets their texts.
  bool muted() const { return muted_ > 0; }

  const EditorControls& controls() const { return w_; }
  const EditState& state() const { return state_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectEditors();
  // The editor's text into the grid's current cell; `recalc` lets what follows the edit recompute.
  void writeCell(const QString& text, bool recalc);
  void setEditorText(QWidget* editor, const QString& text);
  void placeNameEditor();
  void placeOver(QWidget* editor, bool fitHeight, int extraTopPixels);
  void dropList(QListWidget* list, QListWidget* other);
  // Hides a dropped list and gives the name box back the focus.
  void closeList(QListWidget* list);
  static bool dropsList(const QKeyEvent* key);
  QWidget* editorOf(int col) const;
  // A library read that fails shows its error and gives nothing.
  db::Database* library() const;
  void showRow(int row);
  void showTotals();
  // The combo box whose list the user is choosing from: a Click of the original toolkit. Qt also reports
  // a typed text that matches an entry as chosen when the box is left; that is no choice.
  bool chosenFromList(QComboBox* combo) const { return choosing_ == combo; }
  void watchChoosing(QComboBox* combo);
  bool keyIsEnter(QEvent* event) const;
  bool numberKeyRefused(QEvent* event) const;
  bool numberTooLong(QObject* watched, QEvent* event) const;

  // The row being edited (EditRow): the line pressed last, wherever it has moved since.
  int editRow() const;

  QuotationDocument& d_;
  const QuotationModel& m_;
  EditorControls w_;
  EditState state_;
  EditorHooks hooks_;
  int muted_ = 0;
  // The line's cells as the editor found them, for Esc; the row they belong to (0: none).
  QStringList cellsBeforeEdit_;
  int cancelRow_ = 0;
  QComboBox* choosing_ = nullptr;
  bool closing_ = false;  // a control is gone: the window is being destroyed, its children one by one
};

}  // namespace tavo::quotation

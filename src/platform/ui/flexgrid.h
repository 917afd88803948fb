#pragma once
// The grid of every window, in the vocabulary its routines speak (rows, cols, fixed rows and columns, a
// text matrix, a current cell, widths in twips, merged rows, cell colours), over a Qt table view with a
// cell store of its own, so tens of thousands of rows fill at once.
//
// Rows and columns count from 0 across the whole grid; the first FixedRows rows and FixedCols columns stay
// in place while the rest scrolls. Every cell, fixed ones included, has a text and a format, and the
// program may make any cell current (fixed row 0 included).
//
// The mouse: a left press on a scrolling cell makes it current (and the selection that cell) before
// mouseDown is raised; a left press on a fixed column cell selects its row (current row that row, current
// column the first scrolling one), on a fixed row cell its column, on a corner cell the whole grid; a left
// drag extends the selection (RowSel, ColSel); a right press changes nothing. Then mouseUp, and for a left
// button click; a double click raises dblClick in place of its second mouseDown.
//
// The grid is never edited directly: one editor control is laid over the current cell (placeEditor), and
// an attached editor writes every change of its text into the current cell at once.
#include <QColor>
#include <QFrame>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"

class QKeyEvent;

namespace tavo::ui {

namespace detail {
class GridView;
class GridModel;
class GridHeader;
class GridDelegate;
}  // namespace detail

// How placeEditor lays an editor over the current cell.
struct EditorPlacement {
  int insetX = 2;         // pixels right of the cell's left edge
  int insetY = 2;         // pixels below the cell's top edge
  bool fitWidth = true;   // the editor takes the cell's width
  bool fitHeight = true;  // the editor takes the cell's height (not for combo boxes, whose height is fixed)
  bool fillText = true;   // the editor gets the cell's text
  bool selectAll = true;  // and its whole text is selected
};

// How an attached editor writes into the grid.
struct EditorBinding {
  bool hideOnScroll = true;
  // The text that goes into the cell for the editor's text; empty: the text as it stands.
  std::function<QString(const QString&)> toCell;
  // What the editor accepts (a grid cell never takes "|" or a line break).
  EntryKind entry = EntryKind::GridCell;
};

class FlexGrid : public QFrame, public DragOverTarget {
  Q_OBJECT
 public:
  explicit FlexGrid(QWidget* parent = nullptr);
  ~FlexGrid() override;

  // Shape. Rows never fall below FixedRows (nor Cols below FixedCols): lowering one lowers the other, and
  // raising FixedRows above Rows raises Rows.
  int rows() const { return rows_; }
  void setRows(int n);
  int cols() const { return cols_; }
  void setCols(int n);
  int fixedRows() const { return fixedRows_; }
  void setFixedRows(int n);
  int fixedCols() const { return fixedCols_; }
  void setFixedCols(int n);

  // Texts. Outside the grid a read gives "" and a write does nothing.
  QString textMatrix(int row, int col) const;
  void setTextMatrix(int row, int col, const QString& text);
  QString text() const { return textMatrix(row_, col_); }  // of the current cell
  void setText(const QString& text) { setTextMatrix(row_, col_, text); }
  // Empties every cell's text and format; rows, columns and their sizes stay.
  void clear();
  // Where the texts of the scrolling rows come from, instead of the grid's own store: a grid that shows
  // a document reads its cells from it and keeps no second copy. Those cells then ignore the text
  // setTextMatrix gives and only show again; the fixed rows keep their own texts. Empty: the grid's own.
  using TextSource = std::function<QString(int row, int col)>;
  void setTextSource(TextSource source);
  // The source's texts changed: the cells show them again.
  void textsChanged();
  // Adds a row at `index` (-1: at the end) whose cells take the tab-separated parts of `text`.
  void addItem(const QString& text, int index = -1);
  void removeItem(int index);

  // Current cell and selection. Setting Row or Col also collapses the selection to the current cell.
  int row() const { return row_; }
  void setRow(int r);
  int col() const { return col_; }
  void setCol(int c);
  int rowSel() const { return rowSel_; }
  void setRowSel(int r);
  int colSel() const { return colSel_; }
  void setColSel(int c);
  // The cell under the mouse pointer at the last mouse event over the grid (past the last row or column:
  // the last one).
  int mouseRow() const { return mouseRow_; }
  int mouseCol() const { return mouseCol_; }
  // Whether that pointer was over a cell at all: false on the empty space past the last row or column,
  // where mouseRow and mouseCol still name the last ones.
  bool mouseOnCell() const { return mouseOnCell_; }
  // The cell at a point in the grid's pixels; -1 where the point is on no row or column.
  int rowAt(int y) const;
  int colAt(int x) const;
  // Scrolling: the first scrolling row and column shown.
  int topRow() const;
  void setTopRow(int r);
  int leftCol() const;
  void setLeftCol(int c);

  // Sizes in twips. ColWidth 0 hides the column; -1 gives back the default width. Index -1 sets every
  // column (every row).
  int colWidth(int col) const;
  void setColWidth(int col, int twips);
  int rowHeight(int row) const;
  void setRowHeight(int row, int twips);
  // Left and top edges of a column and a row from the grid's upper-left corner, in twips, as scrolled now.
  int colPos(int col) const;
  int rowPos(int row) const;
  // Size of the current cell in twips.
  int cellWidth() const;
  int cellHeight() const;
  // The current cell's rectangle in the pixels of `widget` (nullptr: the grid's own).
  QRect cellRect(const QWidget* widget = nullptr) const;
  QRect cellRect(int row, int col, const QWidget* widget = nullptr) const;

  // Moves row `row` with its cells, format and height to position `position`; the others close up.
  void setRowPosition(int row, int position);

  // A merged row shows neighbouring cells with the same (non-empty) text as one cell. Fixed and scrolling
  // columns do not merge with each other.
  bool mergeRow(int row) const;
  void setMergeRow(int row, bool merge);
  // The first and last column of the merged cell that holds (row, col); (col, col) when it stands alone.
  std::pair<int, int> mergedRange(int row, int col) const;

  // Format of the current cell. An invalid colour gives back the grid's default.
  QColor cellForeColor() const;
  void setCellForeColor(const QColor& color);
  QColor cellBackColor() const;
  void setCellBackColor(const QColor& color);
  bool cellFontBold() const;
  void setCellFontBold(bool bold);
  // 0 is the general alignment: numbers right, other texts left, centred vertically.
  Qt::Alignment cellAlignment() const;
  void setCellAlignment(Qt::Alignment alignment);
  Qt::Alignment colAlignment(int col) const;
  void setColAlignment(int col, Qt::Alignment alignment);

  // The user may drag the borders of the scrolling columns' headers.
  void setAllowUserResizing(bool allow);
  // Tab and Shift+Tab walk the cells (the default), or leave the grid at once as they leave any other
  // control: a list the user picks a row from is one stop of its window's tab ring.
  void setTabWalksCells(bool walk);
  bool tabWalksCells() const { return tabWalksCells_; }

  // In-cell editors.
  void attachEditor(QWidget* editor, const EditorBinding& binding = {});
  void detachEditor(QWidget* editor);
  // Hides the other attached editors, then lays `editor` over the current cell, shows it, fills it with
  // the cell's text, focuses it and selects its text.
  void placeEditor(QWidget* editor, const EditorPlacement& placement = {});
  void hideEditors();

  void raiseDragOver(QWidget* source, QPoint pos, State state) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // Positions in twips from the grid's upper-left corner.
  void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
  void click();
  void dblClick();
  // Raised before the grid moves its current cell for the key. The arrows, Page Up and Page Down, Home and
  // End (with Ctrl: the first and last row too) move the current cell, with Shift the selection's end;
  // Tab and Shift+Tab move to the next and previous cell, row by row, and past the ends leave the grid.
  // Columns hidden by a width of 0 are passed over.
  void keyDown(int key, Qt::KeyboardModifiers shift);
  // Raised after a key has moved the current cell (or the selection's end, with Shift).
  void keyMoved(int key, Qt::KeyboardModifiers shift);
  // A key that asks to edit the current cell: Enter or F2 (`text` empty), or a printable character typed
  // without Ctrl or Alt (`text` holds it). The grid edits nothing itself; while nothing is connected these
  // keys go on to the window (Enter to its default button).
  void editKey(int key, Qt::KeyboardModifiers shift, const QString& text);
  // The Menu key or Shift+F10 asks for the context menu of the current cell (row, col); `globalPos` is
  // where it opens: the middle of the cell, within the part of the grid shown. The grid moves nothing.
  void contextMenuRequested(int row, int col, QPoint globalPos);
  void scroll();
  void dragOver(QWidget* source, int x, int y, int state);

 private:
  friend class detail::GridView;
  friend class detail::GridModel;
  friend class detail::GridHeader;
  friend class detail::GridDelegate;

  // The format of a cell; its text is held apart (texts_), since a text source leaves most unstored.
  struct Cell {
    QRgb fore = 0;  // alpha 0: the default
    QRgb back = 0;
    quint16 align = 0;
    bool bold = false;
  };
  struct RowInfo {
    int heightTwips = -1;
    bool merge = false;
  };
  struct ColInfo {
    int widthTwips = -1;
    Qt::Alignment align;
  };
  enum class DragMode { None, Cells, Rows, Cols };

  bool valid(int r, int c) const { return r >= 0 && r < rows_ && c >= 0 && c < cols_; }
  Cell& cell(int r, int c) { return cells_[static_cast<size_t>(r) * cols_ + c]; }
  const Cell& cell(int r, int c) const { return cells_[static_cast<size_t>(r) * cols_ + c]; }
  Cell* currentCell() { return valid(row_, col_) ? &cell(row_, col_) : nullptr; }
  const Cell* currentCell() const { return valid(row_, col_) ? &cell(row_, col_) : nullptr; }
  void resizeStore(int rows, int cols);
  // Rows whose texts the grid stores: all, or with a text source the fixed ones.
  int storedTextRows(int rows) const { return textSource_ ? std::min(rows, fixedRows_) : rows; }
  bool textStored(int r) const { return static_cast<size_t>(r + 1) * cols_ <= texts_.size(); }
  QString& storedText(int r, int c) { return texts_[static_cast<size_t>(r) * cols_ + c]; }
  QString textAt(int r, int c) const;
  // Gives the text store the rows storedTextRows asks for, keeping what both shapes hold.
  void reshapeTexts(int oldCols);

  int colWidthPx(int c) const;
  int rowHeightPx(int r) const;
  int fixedWidthPx() const;
  int fixedHeightPx() const;
  QPoint fixedOrigin() const;  // upper-left of the cells (inside the frame), grid pixels
  QPoint bodyOrigin() const;   // upper-left of the scrolling viewport, grid pixels
  int colLeftPx(int c) const;
  int rowTopPx(int r) const;

  void applyColumnSizes();
  void applyRowSizes(int from, int to);
  void relayout();
  void scheduleRepaint();
  void finishReset();  // ends a model reset begun by the caller and applies the sizes again

  bool handleMouse(QWidget* source, QEvent* event);
  void pressSelect(int r, int c, bool extend);
  void dragSelect(int r, int c);
  void updateMouseCell(QPoint p);
  bool handleKey(int key, Qt::KeyboardModifiers mods);
  bool handleEditKey(const QKeyEvent* event);
  void requestContextMenu();
  bool tabToNextCell(bool forward);
  // The first scrolling column shown (width above 0) from `from` on in steps of `step`; -1 when none.
  int shownCol(int from, int step) const;
  void setEditorText(QWidget* editor, const QString& text);

  // Painting, shared by the scrolling cells and the fixed ones.
  void paintCorner();
  void paintCell(QPainter* p, const QRect& rect, int r, int c, const QRect& spanRect, bool fixed) const;
  std::pair<int, int> mergeSpan(int r, int c) const;
  bool inSelection(int r, int c) const;

  detail::GridView* view_ = nullptr;
  detail::GridModel* model_ = nullptr;
  detail::GridHeader* hHeader_ = nullptr;
  detail::GridHeader* vHeader_ = nullptr;
  QWidget* corner_ = nullptr;

  std::vector<Cell> cells_;
  std::vector<QString> texts_;  // row by row, storedTextRows(rows_) rows
  TextSource textSource_;
  std::vector<RowInfo> rowInfo_;
  std::vector<ColInfo> colInfo_;
  int rows_ = 0, cols_ = 0, fixedRows_ = 0, fixedCols_ = 0;
  int row_ = 0, col_ = 0, rowSel_ = 0, colSel_ = 0;
  int mouseRow_ = 0, mouseCol_ = 0;
  bool mouseOnCell_ = false;
  int defaultRowTwips_ = 300;
  int defaultColTwips_ = 960;
  bool allowResize_ = false;
  bool tabWalksCells_ = true;
  bool applyingSizes_ = false;
  bool repaintPending_ = false;
  bool doubleClicked_ = false;
  bool headerResizing_ = false;
  DragMode drag_ = DragMode::None;

  struct Editor {
    QPointer<QWidget> widget;
    bool hideOnScroll;
  };
  std::vector<Editor> editors_;
};

}  // namespace tavo::ui

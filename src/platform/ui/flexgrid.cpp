/*
 * Shows a grid of rows and columns on a QTableView. The view's model holds only the scrolling
 * part. The fixed rows are painted inside the horizontal header, stacked in each column's section,
 * and the fixed columns inside the vertical header. The table's corner button paints the cells
 * where the two meet. Every cell, fixed or scrolling, is drawn by paintCell straight from the
 * grid's own stores: cells_ holds formats, texts_ or a text source holds texts, and rowInfo_ and
 * colInfo_ hold sizes in twips and merge flags. Mouse events reach the grid through event filters
 * on the viewports, and keys through GridView. Changes only schedule one queued repaint, and
 * attached editors write what is typed back into the current cell.
 */
#include "platform/ui/flexgrid.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace tavo::ui {
namespace {

// Declared here for use further down; it is defined after the detail classes.
bool looksNumeric(const QString& t);

// The room a cell's text has between its margins.
constexpr int kCellMargins = 6;

// A figure a little wider than its room gets a smaller font, but never below three quarters of the
// grid's: past that it stays readable and is elided instead, its tooltip giving it whole.
QFont fittingFont(QFont font, const QString& text, int room) {
  // A font sized in pixels reports a point size of -1; such a font, or a text with no room, is
  // returned unchanged.
  if (font.pointSizeF() <= 0 || room <= 0) return font;
  // Three quarters of the starting size is the floor, so a 10 pt grid font never goes below 7.5 pt
  // here.
  const double floor = font.pointSizeF() * 0.75;
  // At most 40 steps. The loop ends as soon as the text fits or the font has reached the floor.
  for (int i = 0; i < 40 && QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > floor;
       ++i) {
    // Scales by how far the text overshoots. Example: at 10 pt, a 120 px text in 100 px of room
    // gives 10 * 100 / 120 = 8.33 pt.
    const double scaled = font.pointSizeF() * room / QFontMetrics(font).horizontalAdvance(text);
    // Each step shrinks by at least 0.25 pt, so the loop moves on even when the scaled size is
    // barely smaller. Example: 10 pt, 102 px in 100 px gives 9.80, taken down to 9.75. No step
    // goes below the floor.
    font.setPointSizeF(std::max(floor, std::min(scaled, font.pointSizeF() - 0.25)));
  }
  return font;
}

}  // namespace

namespace detail {

// The scrolling part of the grid as a table model: grid cell (r, c) is model cell (r - FixedRows,
// c - FixedCols). The view paints through GridDelegate straight from the grid's store.
class GridModel : public QAbstractTableModel {
 public:
  // Parented to the grid, so it is destroyed with it; it reads the grid's counts and texts live
  // and keeps no data of its own.
  explicit GridModel(FlexGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    // Only the scrolling rows are model rows: 5 rows with 1 fixed gives 4. A valid parent has no
    // children, as in any flat table.
    return parent.isValid() ? 0 : grid_->rows_ - grid_->fixedRows_;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : grid_->cols_ - grid_->fixedCols_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Model row and column are shifted back by the fixed counts, so model cell (0, 0) is grid cell
    // (fixedRows_, fixedCols_).
    if (role == Qt::DisplayRole)
      return grid_->textMatrix(index.row() + grid_->fixedRows_, index.column() + grid_->fixedCols_);
    if (role == Qt::ToolTipRole) {
      // A tooltip set on the whole grid wins over the per-cell one.
      if (!grid_->toolTip().isEmpty()) return grid_->toolTip();
      // A text too wide for its column shows smaller or elided; its tooltip gives it whole.
      const int c = index.column() + grid_->fixedCols_;
      const QString text = grid_->textMatrix(index.row() + grid_->fixedRows_, c);
      // The width is measured with the grid's plain font against the column's width less its
      // margins, so a text that needed shrinking or eliding gets its full text as tooltip.
      if (grid_->fontMetrics().horizontalAdvance(text) > grid_->colWidthPx(c) - kCellMargins) return text;
    }
    return {};
  }
  using QAbstractTableModel::beginInsertColumns;
  using QAbstractTableModel::beginInsertRows;
  using QAbstractTableModel::beginRemoveColumns;
  using QAbstractTableModel::beginRemoveRows;
  using QAbstractTableModel::beginResetModel;
  using QAbstractTableModel::endInsertColumns;
  using QAbstractTableModel::endInsertRows;
  using QAbstractTableModel::endRemoveColumns;
  using QAbstractTableModel::endRemoveRows;
  using QAbstractTableModel::endResetModel;

 private:
  FlexGrid* grid_;
};

// Paints every scrolling cell through FlexGrid::paintCell; it has no size of its own, since the
// header sections give each cell its size.
class GridDelegate : public QAbstractItemDelegate {
 public:
  explicit GridDelegate(FlexGrid* grid) : QAbstractItemDelegate(grid), grid_(grid) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int r = index.row() + grid_->fixedRows_;
    const int c = index.column() + grid_->fixedCols_;
    // Each cell fills only its own rect (option.rect), but a merged cell's text is laid out over
    // the whole span. Each piece then draws its share, and the pieces join into one text.
    QRect span = option.rect;
    const auto [first, last] = grid_->mergeSpan(r, c);
    if (first != last) {
      // colLeftPx gives grid coordinates; subtracting the viewport's origin puts the span into the
      // viewport's coordinates, where option.rect lives.
      const int x0 = grid_->bodyOrigin().x();
      span.setLeft(grid_->colLeftPx(first) - x0);
      span.setRight(grid_->colLeftPx(last) + grid_->colWidthPx(last) - x0 - 1);
    }
    grid_->paintCell(p, option.rect, r, c, span, false);
  }
  // Sizes come from the header sections set by applyColumnSizes and applyRowSizes, never from the
  // delegate.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {}; }

 private:
  FlexGrid* grid_;
};

// The fixed rows (horizontal header, one section per scrolling column, the fixed rows stacked in it) and
// the fixed columns (vertical header, one section per scrolling row).
class GridHeader : public QHeaderView {
 public:
  // Sections cannot be clicked or highlighted, and none can be sized by the toolkit;
  // setAllowUserResizing may make the horizontal one interactive. A minimum of 0 lets a section
  // take any size the grid gives it. Mouse tracking lets moves without a button reach the grid's
  // event filter.
  GridHeader(Qt::Orientation o, FlexGrid* grid) : QHeaderView(o), grid_(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(0);
    setSectionResizeMode(QHeaderView::Fixed);
    setMouseTracking(true);
  }
  // Only the fixed rows' height (the fixed columns' width) matters to the table view.
  QSize sizeHint() const override {
    // The horizontal header is as tall as all fixed rows together and the vertical one as wide as
    // all fixed columns, so relayout resizes the header strips when a fixed size changes.
    return orientation() == Qt::Horizontal ? QSize(length(), grid_->fixedHeightPx())
                                           : QSize(grid_->fixedWidthPx(), length());
  }

 protected:
  // Horizontal: section `logical` is scrolling column logical + fixedCols_, and each fixed row is
  // drawn in it from the top down. Vertical: section `logical` is scrolling row logical +
  // fixedRows_, and each fixed column is drawn in it from the left.
  void paintSection(QPainter* p, const QRect& rect, int logical) const override {
    const QPoint fo = grid_->fixedOrigin();
    if (orientation() == Qt::Horizontal) {
      const int c = logical + grid_->fixedCols_;
      // The horizontal header scrolls in step with the body, so spans are measured from the body's
      // origin. The fixed columns of the vertical header start at the fixed origin instead.
      const int x0 = grid_->bodyOrigin().x();
      int y = 0;
      for (int r = 0; r < grid_->fixedRows_; ++r) {
        const int h = grid_->rowHeightPx(r);
        const QRect cellRect(rect.x(), y, rect.width(), h);
        QRect span = cellRect;
        const auto [first, last] = grid_->mergeSpan(r, c);
        if (first != last) {
          span.setLeft(grid_->colLeftPx(first) - x0);
          span.setRight(grid_->colLeftPx(last) + grid_->colWidthPx(last) - x0 - 1);
        }
        // A row of height 0 (hidden) is skipped, so it draws nothing over its neighbours.
        if (h > 0) grid_->paintCell(p, cellRect, r, c, span, true);
        y += h;
      }
    } else {
      const int r = logical + grid_->fixedRows_;
      int x = 0;
      for (int c = 0; c < grid_->fixedCols_; ++c) {
        const int w = grid_->colWidthPx(c);
        const QRect cellRect(x, rect.y(), w, rect.height());
        QRect span = cellRect;
        const auto [first, last] = grid_->mergeSpan(r, c);
        if (first != last) {
          span.setLeft(grid_->colLeftPx(first) - fo.x());
          span.setRight(grid_->colLeftPx(last) + grid_->colWidthPx(last) - fo.x() - 1);
        }
        if (w > 0) grid_->paintCell(p, cellRect, r, c, span, true);
        x += w;
      }
    }
  }

 private:
  FlexGrid* grid_;
};

class GridView : public QTableView {
 public:
  explicit GridView(FlexGrid* grid) : QTableView(grid), grid_(grid) {}
  // Makes the protected updateGeometries callable, so a new header size hint moves the viewport
  // and headers at once.
  void relayout() { updateGeometries(); }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // The context-menu key never reaches the key handlers; requestContextMenu places the menu at
    // the current cell.
    if (isContextMenuKey(e)) return grid_->requestContextMenu();
    // The table's own key handling is never called. Navigation keys go to handleKey, then
    // printable and opening keys to handleEditKey, and anything neither takes is ignored so it
    // goes on to the parent widget.
    if (!grid_->handleKey(e->key(), e->modifiers()) && !grid_->handleEditKey(e)) e->ignore();
  }
  // The current cell draws its focus rectangle only while the view has focus, so gaining or losing
  // focus repaints the viewport.
  void focusInEvent(QFocusEvent* e) override {
    QTableView::focusInEvent(e);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QTableView::focusOutEvent(e);
    viewport()->update();
  }

 private:
  FlexGrid* grid_;
};

}  // namespace detail

namespace {

// Accepts a trimmed text that starts with a digit, sign or dot and converts whole to a double: "
// 12.5 " and "1e3" count, while "-", "12 kg" and "1,5" do not. The first-character check keeps
// words such as "inf" or "nan" out.
bool looksNumeric(const QString& t) {
  const QString s = t.trimmed();
  if (s.isEmpty()) return false;
  const QChar f = s.front();
  if (!(f.isDigit() || f == u'-' || f == u'+' || f == u'.')) return false;
  bool ok = false;
  s.toDouble(&ok);
  return ok;
}

// Colours are stored as plain QRgb in which alpha 0 means "not set". An invalid colour stores 0,
// and any valid one is forced opaque so that its alpha marks it as set.
QRgb stored(const QColor& c) { return c.isValid() ? c.rgb() | 0xFF000000u : 0u; }

}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QFrame(parent) {
  model_ = new detail::GridModel(this);
  view_ = new detail::GridView(this);
  hHeader_ = new detail::GridHeader(Qt::Horizontal, this);
  vHeader_ = new detail::GridHeader(Qt::Vertical, this);
  view_->setHorizontalHeader(hHeader_);
  view_->setVerticalHeader(vHeader_);
  view_->setModel(model_);
  view_->setItemDelegate(new detail::GridDelegate(this));
  // Qt's own selection and editing are off: the grid draws its own selection from row_, col_,
  // rowSel_ and colSel_, and editing goes through attached editors.
  view_->setSelectionMode(QAbstractItemView::NoSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setTabKeyNavigation(true);  // Tab and Shift+Tab walk the cells (handleKey)
  view_->setShowGrid(false);
  view_->setWordWrap(false);
  view_->setCornerButtonEnabled(false);
  view_->setMouseTracking(true);
  // The dark background shows in the part of the viewport that lies beyond the last row and
  // column.
  view_->viewport()->setBackgroundRole(QPalette::Dark);
  // New sections take the default twips sizes, converted to pixels.
  hHeader_->setDefaultSectionSize(twipsToPixelsX(defaultColTwips_));
  vHeader_->setDefaultSectionSize(twipsToPixelsY(defaultRowTwips_));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // Focus given to the grid goes to the view, which receives the keys.
  setFocusProxy(view_);
  setFocusPolicy(Qt::StrongFocus);

  // The first button child of the view is its corner button, where the fixed rows and columns
  // cross. It may be null, and every use checks it.
  corner_ = view_->findChild<QAbstractButton*>();
  // Mouse events over the body, both headers and the corner come to eventFilter; the corner's
  // paint events come there too.
  for (QWidget* w : {view_->viewport(), hHeader_->viewport(), vHeader_->viewport(), corner_})
    if (w) w->installEventFilter(this);

  // An editor placed over a cell would stay behind while the cells scroll away under it, so those
  // bound with hideOnScroll are hidden first.
  auto scrolled = [this] {
    for (const Editor& e : editors_)
      if (e.widget && e.hideOnScroll) e.widget->hide();
    emit scroll();
  };
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
  // A column the user drags wider is recorded in twips. applyingSizes_ is set while the grid sizes
  // sections itself, so its own resizes are not written back and a default width (-1) stays the
  // default.
  connect(hHeader_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
    if (applyingSizes_) return;
    const int c = logical + fixedCols_;
    if (c < cols_) colInfo_[c].widthTwips = pixelsToTwipsX(size);
  });

  // The toolkit's grid starts with 2 rows, 2 columns, one of each fixed.
  setCols(2);
  setRows(2);
  setFixedRows(1);
  setFixedCols(1);
}

FlexGrid::~FlexGrid() {
  // The view and its headers read the cell store while they are hidden and torn down; they go first.
  delete view_;
}

// ---- shape ----

void FlexGrid::resizeStore(int rows, int cols) {
  // Callers still hold the old rows_ and cols_ while this runs, so cell(r, c) reads the old
  // layout.
  const int oldCols = cols_;
  if (cols == cols_) {
    // The store is row-major, so with the same column count resizing keeps every row that remains
    // and pads or cuts rows at the end.
    cells_.resize(static_cast<size_t>(rows) * cols);
  } else {
    // With a new column count every index moves, so the block both shapes share is copied.
    // Example: 3x2 to 3x4, cell (1, 1) goes from index 3 to index 5; new cells are default Cells.
    std::vector<Cell> next(static_cast<size_t>(rows) * cols);
    const int keepRows = std::min(rows, rows_), keepCols = std::min(cols, cols_);
    for (int r = 0; r < keepRows; ++r)
      for (int c = 0; c < keepCols; ++c) next[static_cast<size_t>(r) * cols + c] = cell(r, c);
    cells_ = std::move(next);
  }
  rowInfo_.resize(rows);
  colInfo_.resize(cols);
  // The callers set rows_ and cols_ after the store; the texts need the new shape now.
  const int oldRows = rows_;
  rows_ = rows;
  cols_ = cols;
  // reshapeTexts reads rows_ and cols_ as the new shape and oldCols as the old width.
  reshapeTexts(oldCols);
  // Restored so the callers' model calls and their own assignment still see the old counts.
  rows_ = oldRows;
  cols_ = oldCols;
}

void FlexGrid::reshapeTexts(int oldCols) {
  // Texts are kept for storedTextRows(rows_) rows, from row 0 on, in the same row-major order as
  // cells_.
  const int keepRows = storedTextRows(rows_);
  if (oldCols == cols_) {
    texts_.resize(static_cast<size_t>(keepRows) * cols_);
    return;
  }
  std::vector<QString> next(static_cast<size_t>(keepRows) * cols_);
  // The old row count comes from the old vector's size. With no old columns there are no old rows,
  // and nothing is divided by zero.
  const size_t oldRows = oldCols > 0 ? texts_.size() / oldCols : 0;
  for (size_t r = 0; r < std::min<size_t>(keepRows, oldRows); ++r)
    for (int c = 0; c < std::min(cols_, oldCols); ++c)
      next[r * cols_ + c] = std::move(texts_[r * oldCols + c]);
  texts_ = std::move(next);
}

// A model reset gives the headers new sections at default sizes, so every set column width and row
// height is applied again. The header strips and viewport are also laid out again for the fixed
// counts.
void FlexGrid::finishReset() {
  model_->endResetModel();
  applyColumnSizes();
  applyRowSizes(0, rows_ - 1);
  relayout();
  scheduleRepaint();
}

void FlexGrid::setRows(int n) {
  // A negative count is taken as 0.
  n = std::max(n, 0);
  if (n == rows_) return;
  // Fewer rows than fixed ones: the fixed rows shrink with them, which changes the model's row
  // offset, so the whole model is reset.
  if (n < fixedRows_) {
    model_->beginResetModel();
    resizeStore(n, cols_);
    rows_ = n;
    fixedRows_ = n;
    finishReset();
  } else if (n > rows_) {
    // New model rows run from the old scrolling count on. Example: 5 rows with 1 fixed, growing to
    // 8, inserts model rows 4 to 6.
    model_->beginInsertRows({}, rows_ - fixedRows_, n - fixedRows_ - 1);
    resizeStore(n, cols_);
    rows_ = n;
    model_->endInsertRows();
  } else {
    // Example: 5 rows with 1 fixed, shrinking to 2, removes model rows 1 to 3.
    model_->beginRemoveRows({}, n - fixedRows_, rows_ - fixedRows_ - 1);
    resizeStore(n, cols_);
    rows_ = n;
    model_->endRemoveRows();
  }
  // The current cell, the selection's end and the mouse cell are kept inside the new shape; with
  // no rows they go to 0.
  const int last = std::max(rows_ - 1, 0);
  row_ = std::min(row_, last);
  rowSel_ = std::min(rowSel_, last);
  mouseRow_ = std::min(mouseRow_, last);
  scheduleRepaint();
}

void FlexGrid::setCols(int n) {
  n = std::max(n, 0);
  if (n == cols_) return;
  // As in setRows: fixed columns shrink with the count, which shifts every model column, hence a
  // reset.
  if (n < fixedCols_) {
    model_->beginResetModel();
    resizeStore(rows_, n);
    cols_ = n;
    fixedCols_ = n;
    finishReset();
  } else if (n > cols_) {
    model_->beginInsertColumns({}, cols_ - fixedCols_, n - fixedCols_ - 1);
    resizeStore(rows_, n);
    cols_ = n;
    model_->endInsertColumns();
    // The inserted sections get their widths from colInfo_, hidden ones (width 0) hidden.
    applyColumnSizes();
  } else {
    model_->beginRemoveColumns({}, n - fixedCols_, cols_ - fixedCols_ - 1);
    resizeStore(rows_, n);
    cols_ = n;
    model_->endRemoveColumns();
  }
  const int last = std::max(cols_ - 1, 0);
  col_ = std::min(col_, last);
  colSel_ = std::min(colSel_, last);
  mouseCol_ = std::min(mouseCol_, last);
  scheduleRepaint();
}

void FlexGrid::setFixedRows(int n) {
  n = std::max(n, 0);
  if (n == fixedRows_) return;
  // More fixed rows than rows: the grid grows first, so the fixed rows exist.
  if (n > rows_) setRows(n);
  // Changing the fixed count moves every model row by the difference, so the model is reset rather
  // than updated.
  model_->beginResetModel();
  fixedRows_ = n;
  // texts_ is resized to storedTextRows(rows_) rows, counted again now that fixedRows_ has
  // changed.
  reshapeTexts(cols_);
  finishReset();
}

void FlexGrid::setFixedCols(int n) {
  n = std::max(n, 0);
  if (n == fixedCols_) return;
  if (n > cols_) setCols(n);
  model_->beginResetModel();
  fixedCols_ = n;
  finishReset();
}

// ---- texts ----

QString FlexGrid::textAt(int r, int c) const {
  // A text source, when set, serves only the scrolling rows; fixed rows always read texts_. No
  // bounds check here: callers check valid first.
  if (textSource_ && r >= fixedRows_) return textSource_(r, c);
  return texts_[static_cast<size_t>(r) * cols_ + c];
}

QString FlexGrid::textMatrix(int row, int col) const {
  // Out of range gives "" instead of reading past the stores.
  return valid(row, col) ? textAt(row, col) : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
  if (!valid(row, col)) return;
  // A row served by a text source keeps no text of its own, so a write to it is dropped, though
  // the grid still repaints.
  if (textStored(row)) storedText(row, col) = text;
  scheduleRepaint();
}

void FlexGrid::setTextSource(TextSource source) {
  const bool had = bool(textSource_);
  textSource_ = std::move(source);
  // texts_ is reshaped only when a source is added or removed; replacing one source with another
  // keeps it as it is.
  if (had != bool(textSource_)) reshapeTexts(cols_);
  scheduleRepaint();
}

// For a grid with a text source: its texts changed outside the grid, so the cells are painted
// again.
void FlexGrid::textsChanged() { scheduleRepaint(); }

// Formats and stored texts are emptied, but the shape, sizes and merge flags in rowInfo_ and
// colInfo_ stay.
void FlexGrid::clear() {
  for (Cell& c : cells_) c = Cell();
  for (QString& t : texts_) t.clear();
  scheduleRepaint();
}

void FlexGrid::addItem(const QString& text, int index) {
  // An index outside 0..rows_ appends.
  if (index < 0 || index > rows_) index = rows_;
  // The row is added at the end, then moved to `index`. Example: 3 rows, addItem("a\tb", 1) adds
  // row 3 and moves it to 1, and the old rows 1 and 2 become 2 and 3. An index equal to the new
  // last row stays where it is.
  setRows(rows_ + 1);
  setRowPosition(rows_ - 1, index);
  // Tab-separated parts fill the columns from column 0. Parts beyond the last column are dropped,
  // and a row served by a text source takes none.
  const QStringList parts = text.split(u'\t');
  if (textStored(index))
    for (int c = 0; c < cols_ && c < parts.size(); ++c) storedText(index, c) = parts.at(c);
  scheduleRepaint();
}

void FlexGrid::removeItem(int index) {
  if (index < 0 || index >= rows_) return;
  // The row is moved to the end, emptied of format, text and size, and then cut off by setRows.
  setRowPosition(index, rows_ - 1);
  for (int c = 0; c < cols_; ++c) {
    cell(rows_ - 1, c) = Cell();
    if (textStored(rows_ - 1)) storedText(rows_ - 1, c).clear();
  }
  rowInfo_[rows_ - 1] = RowInfo();
  setRows(rows_ - 1);
}

// ---- current cell, selection, scrolling ----

void FlexGrid::setRow(int r) {
  // Setting the current row also moves the selection's end to it, so the selection collapses to
  // one row. It clamps into range, but does not scroll.
  row_ = rowSel_ = std::clamp(r, 0, std::max(rows_ - 1, 0));
  scheduleRepaint();
}

void FlexGrid::setCol(int c) {
  col_ = colSel_ = std::clamp(c, 0, std::max(cols_ - 1, 0));
  scheduleRepaint();
}

void FlexGrid::setRowSel(int r) {
  // Only the selection's end moves, widening or narrowing the selection from the current cell.
  rowSel_ = std::clamp(r, 0, std::max(rows_ - 1, 0));
  scheduleRepaint();
}

void FlexGrid::setColSel(int c) {
  colSel_ = std::clamp(c, 0, std::max(cols_ - 1, 0));
  scheduleRepaint();
}

int FlexGrid::topRow() const {
  // The vertical header's top section is the first scrolling row in view. With no scrolling rows
  // there is none (-1), and the first scrolling row's number is returned.
  const int l = vHeader_->logicalIndexAt(0);
  return l < 0 ? fixedRows_ : fixedRows_ + l;
}

void FlexGrid::setTopRow(int r) {
  if (r < fixedRows_ || r >= rows_) return;
  // Fixed rows and rows past the end are ignored. The scroll bar is set to the row's visual index.
  view_->verticalScrollBar()->setValue(vHeader_->visualIndex(r - fixedRows_));
}

int FlexGrid::leftCol() const {
  const int l = hHeader_->logicalIndexAt(0);
  return l < 0 ? fixedCols_ : fixedCols_ + l;
}

void FlexGrid::setLeftCol(int c) {
  if (c < fixedCols_ || c >= cols_) return;
  view_->horizontalScrollBar()->setValue(hHeader_->visualIndex(c - fixedCols_));
}

// ---- sizes and positions ----

int FlexGrid::colWidthPx(int c) const {
  if (c < 0 || c >= cols_) return 0;
  // A negative width means the default, and 0 means hidden.
  const int tw = colInfo_[c].widthTwips;
  if (tw == 0) return 0;
  // A nonzero width that converts to 0 px still shows as 1 px, so only an explicit 0 hides a
  // column.
  return std::max(1, twipsToPixelsX(tw < 0 ? defaultColTwips_ : tw));
}

int FlexGrid::rowHeightPx(int r) const {
  if (r < 0 || r >= rows_) return 0;
  const int tw = rowInfo_[r].heightTwips;
  if (tw == 0) return 0;
  return std::max(1, twipsToPixelsY(tw < 0 ? defaultRowTwips_ : tw));
}

int FlexGrid::fixedWidthPx() const {
  int w = 0;
  for (int c = 0; c < fixedCols_; ++c) w += colWidthPx(c);
  return w;
}

int FlexGrid::fixedHeightPx() const {
  int h = 0;
  for (int r = 0; r < fixedRows_; ++r) h += rowHeightPx(r);
  return h;
}

// Where the fixed rows and columns start, in grid coordinates: the view's contents inside its
// frame.
QPoint FlexGrid::fixedOrigin() const { return view_->mapTo(this, view_->contentsRect().topLeft()); }

// Where the scrolling cells start, in grid coordinates: the view's viewport.
QPoint FlexGrid::bodyOrigin() const { return view_->viewport()->mapTo(this, QPoint(0, 0)); }

int FlexGrid::colLeftPx(int c) const {
  // Fixed columns sit from the fixed origin, their widths added in order; hidden ones add 0.
  if (c < fixedCols_) {
    int x = fixedOrigin().x();
    for (int k = 0; k < c; ++k) x += colWidthPx(k);
    return x;
  }
  // Scrolling columns are counted from the viewport, less the horizontal scroll offset, so a
  // column scrolled out has a left edge outside the viewport. A column past the end gives the
  // right edge of the last one.
  int x = bodyOrigin().x() - hHeader_->offset();
  for (int k = fixedCols_; k < c && k < cols_; ++k) x += colWidthPx(k);
  return x;
}

int FlexGrid::rowTopPx(int r) const {
  if (r < fixedRows_) {
    int y = fixedOrigin().y();
    for (int k = 0; k < r; ++k) y += rowHeightPx(k);
    return y;
  }
  // Past the last row: the bottom edge of the last row, after scrolling.
  if (r >= rows_) return bodyOrigin().y() + vHeader_->length() - vHeader_->offset();
  // Scrolling rows take their place from the header, which knows each section's real height and
  // the scroll offset.
  return bodyOrigin().y() + vHeader_->sectionViewportPosition(r - fixedRows_);
}

int FlexGrid::rowAt(int y) const {
  // y is in grid coordinates. Above the fixed origin there is no row.
  const int fy = y - fixedOrigin().y();
  if (fy < 0) return -1;
  // In the fixed band the rows are walked by height. Example: fixed heights 20 and 20, fy = 25
  // gives row 1. A row of height 0 is never hit.
  if (fy < fixedHeightPx()) {
    int top = 0;
    for (int r = 0; r < fixedRows_; ++r) {
      top += rowHeightPx(r);
      if (fy < top) return r;
    }
  }
  const int vy = y - bodyOrigin().y();
  // Outside the viewport (beyond the last row, or in the frame) gives -1.
  if (vy < 0 || vy >= view_->viewport()->height()) return -1;
  const int l = vHeader_->logicalIndexAt(vy);
  return l < 0 ? -1 : l + fixedRows_;
}

int FlexGrid::colAt(int x) const {
  const int fx = x - fixedOrigin().x();
  if (fx < 0) return -1;
  if (fx < fixedWidthPx()) {
    int left = 0;
    for (int c = 0; c < fixedCols_; ++c) {
      left += colWidthPx(c);
      if (fx < left) return c;
    }
  }
  const int vx = x - bodyOrigin().x();
  if (vx < 0 || vx >= view_->viewport()->width()) return -1;
  const int l = hHeader_->logicalIndexAt(vx);
  return l < 0 ? -1 : l + fixedCols_;
}

int FlexGrid::colWidth(int col) const {
  if (col < 0 || col >= cols_) return 0;
  const int tw = colInfo_[col].widthTwips;
  // A default width (-1) reads as the default width in twips; 0 stays 0 (hidden).
  return tw < 0 ? defaultColTwips_ : tw;
}

void FlexGrid::setColWidth(int col, int twips) {
  // -1 sets every existing column. Unlike setRowHeight(-1) it does not change the default, so
  // columns added later keep their own width.
  if (col == -1) {
    for (ColInfo& c : colInfo_) c.widthTwips = twips;
  } else if (col >= 0 && col < cols_) {
    colInfo_[col].widthTwips = twips;
  } else {
    return;
  }
  applyColumnSizes();
  // A fixed column's width changes the vertical header's width, which needs a relayout; -1 always
  // counts as below fixedCols_.
  if (col < fixedCols_) relayout();
  scheduleRepaint();
}

int FlexGrid::rowHeight(int row) const {
  if (row < 0 || row >= rows_) return 0;
  const int tw = rowInfo_[row].heightTwips;
  return tw < 0 ? defaultRowTwips_ : tw;
}

void FlexGrid::setRowHeight(int row, int twips) {
  if (row == -1) {
    // Every row, and rows added later.
    defaultRowTwips_ = std::max(twips, 0);
    for (RowInfo& r : rowInfo_) r.heightTwips = -1;
    applyingSizes_ = true;
    vHeader_->setDefaultSectionSize(twipsToPixelsY(defaultRowTwips_));
    applyingSizes_ = false;
    applyRowSizes(0, rows_ - 1);
  } else if (row >= 0 && row < rows_) {
    // A single row stores the value as given; a negative one means the default height.
    rowInfo_[row].heightTwips = twips;
    applyRowSizes(row, row);
  } else {
    return;
  }
  // -1 always counts as below fixedRows_, so setting all rows relayouts too.
  if (row < fixedRows_) relayout();
  scheduleRepaint();
}

// Positions in twips, measured in the grid's own coordinates.
int FlexGrid::colPos(int col) const { return pixelsToTwipsX(colLeftPx(col)); }
int FlexGrid::rowPos(int row) const { return pixelsToTwipsY(rowTopPx(row)); }
int FlexGrid::cellWidth() const { return pixelsToTwipsX(colWidthPx(col_)); }
int FlexGrid::cellHeight() const { return pixelsToTwipsY(rowHeightPx(row_)); }

QRect FlexGrid::cellRect(const QWidget* widget) const { return cellRect(row_, col_, widget); }

QRect FlexGrid::cellRect(int row, int col, const QWidget* widget) const {
  QRect r(colLeftPx(col), rowTopPx(row), colWidthPx(col), rowHeightPx(row));
  // Grid coordinates by default; given another widget, the rect is moved into that widget's
  // coordinates through global coordinates, keeping its size.
  if (widget && widget != this) r.moveTopLeft(widget->mapFromGlobal(mapToGlobal(r.topLeft())));
  return r;
}

// Only scrolling columns have header sections; fixed ones are read directly while painting and
// through the vertical header's size hint.
void FlexGrid::applyColumnSizes() {
  applyingSizes_ = true;
  for (int c = fixedCols_; c < cols_; ++c) {
    const int l = c - fixedCols_;
    const int w = colWidthPx(c);
    // Width 0 hides the section, so the column takes no room and cannot be hit.
    if (w == 0) {
      hHeader_->hideSection(l);
    } else {
      hHeader_->showSection(l);
      hHeader_->resizeSection(l, w);
    }
  }
  applyingSizes_ = false;
}

void FlexGrid::applyRowSizes(int from, int to) {
  applyingSizes_ = true;
  const int def = twipsToPixelsY(defaultRowTwips_);
  // The range is cut to the scrolling rows, which are the only ones with sections.
  for (int r = std::max(from, fixedRows_); r <= to && r < rows_; ++r) {
    const int l = r - fixedRows_;
    const int h = rowHeightPx(r);
    // A row at the default height whose section already has the default size is left alone, so a
    // large grid only touches rows with heights of their own or stale sections.
    if (rowInfo_[r].heightTwips < 0 && vHeader_->sectionSize(l) == def) continue;
    vHeader_->resizeSection(l, h);
  }
  applyingSizes_ = false;
}

void FlexGrid::relayout() {
  // No fixed rows hides the horizontal header, and no fixed columns the vertical one;
  // updateGeometry makes the view read their size hints again.
  hHeader_->setVisible(fixedRows_ > 0);
  vHeader_->setVisible(fixedCols_ > 0);
  hHeader_->updateGeometry();
  vHeader_->updateGeometry();
  view_->relayout();
}

void FlexGrid::scheduleRepaint() {
  // Any number of changes in one event loop turn give a single repaint of the body, both headers
  // and the corner.
  if (repaintPending_) return;
  repaintPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the updates, so a change made while painting schedules a repaint of its
        // own.
        repaintPending_ = false;
        view_->viewport()->update();
        hHeader_->viewport()->update();
        vHeader_->viewport()->update();
        if (corner_) corner_->update();
      },
      Qt::QueuedConnection);
}

// ---- rows ----

void FlexGrid::setRowPosition(int row, int position) {
  // Moves `row` to `position`, and the rows between shift by one. Out-of-range rows and a move
  // onto itself do nothing.
  if (row < 0 || row >= rows_ || position < 0 || position >= rows_ || row == position) return;
  // A row's cells are cols_ elements in a row, so rotating ranges of rows moves whole rows.
  auto rowBegin = [this](int r) { return cells_.begin() + static_cast<std::ptrdiff_t>(r) * cols_; };
  // Stored texts move with their row; a text source keeps its own order.
  if (textStored(std::max(row, position))) {
    auto textBegin = [this](int r) { return texts_.begin() + static_cast<std::ptrdiff_t>(r) * cols_; };
    if (row < position)
      std::rotate(textBegin(row), textBegin(row + 1), textBegin(position + 1));
    else
      std::rotate(textBegin(position), textBegin(row), textBegin(row + 1));
  }
  // Forward moves rotate left. Example: rows a b c d e, row 1 to position 3: b c d becomes c d b,
  // giving a c d b e. Heights and merge flags in rowInfo_ move the same way.
  if (row < position) {
    std::rotate(rowBegin(row), rowBegin(row + 1), rowBegin(position + 1));
    std::rotate(rowInfo_.begin() + row, rowInfo_.begin() + row + 1, rowInfo_.begin() + position + 1);
  } else {
    // Backward moves rotate right: the moved row comes first, and the rows from position to row -
    // 1 follow it.
    std::rotate(rowBegin(position), rowBegin(row), rowBegin(row + 1));
    std::rotate(rowInfo_.begin() + position, rowInfo_.begin() + row, rowInfo_.begin() + row + 1);
  }
  // Header sections keep their sizes by place, so every row in the moved range gets its own height
  // again.
  applyRowSizes(std::min(row, position), std::max(row, position));
  // A fixed row in the range may change the fixed rows' height, which the header strip must
  // follow.
  if (std::min(row, position) < fixedRows_) relayout();
  scheduleRepaint();
}

bool FlexGrid::mergeRow(int row) const { return row >= 0 && row < rows_ && rowInfo_[row].merge; }

void FlexGrid::setMergeRow(int row, bool merge) {
  if (row < 0 || row >= rows_) return;
  rowInfo_[row].merge = merge;
  scheduleRepaint();
}

// Only rows marked for merging merge, and an empty text never merges. The span runs left and right
// over neighbours with the same text, but it never crosses from the fixed columns into the
// scrolling ones or back.
std::pair<int, int> FlexGrid::mergeSpan(int r, int c) const {
  if (!mergeRow(r) || !valid(r, c)) return {c, c};
  const QString t = textAt(r, c);
  if (t.isEmpty()) return {c, c};
  // Example: texts "A" "A" "A" "B" with one fixed column, at column 2: lo is 1, so the span is 1
  // to 2 and fixed column 0 stays apart. Hidden columns with the same text are inside the span.
  const int lo = c < fixedCols_ ? 0 : fixedCols_;
  const int hi = c < fixedCols_ ? fixedCols_ - 1 : cols_ - 1;
  int a = c, b = c;
  while (a > lo && textAt(r, a - 1) == t) --a;
  while (b < hi && textAt(r, b + 1) == t) ++b;
  return {a, b};
}

std::pair<int, int> FlexGrid::mergedRange(int row, int col) const { return mergeSpan(row, col); }

// ---- formats ----

QColor FlexGrid::cellForeColor() const {
  const Cell* c = currentCell();
  // A colour with alpha 0 was never set, and reads as an invalid QColor.
  return c && qAlpha(c->fore) ? QColor(c->fore) : QColor();
}

void FlexGrid::setCellForeColor(const QColor& color) {
  // Only the current cell changes, not the selection; with no current cell nothing is stored, but
  // a repaint is scheduled.
  if (Cell* c = currentCell()) c->fore = stored(color);
  scheduleRepaint();
}

QColor FlexGrid::cellBackColor() const {
  const Cell* c = currentCell();
  return c && qAlpha(c->back) ? QColor(c->back) : QColor();
}

void FlexGrid::setCellBackColor(const QColor& color) {
  if (Cell* c = currentCell()) c->back = stored(color);
  scheduleRepaint();
}

bool FlexGrid::cellFontBold() const {
  const Cell* c = currentCell();
  return c && c->bold;
}

void FlexGrid::setCellFontBold(bool bold) {
  if (Cell* c = currentCell()) c->bold = bold;
  scheduleRepaint();
}

Qt::Alignment FlexGrid::cellAlignment() const {
  const Cell* c = currentCell();
  return c ? Qt::Alignment(c->align) : Qt::Alignment();
}

void FlexGrid::setCellAlignment(Qt::Alignment alignment) {
  // Stored in 16 bits in the cell, read back as Qt::Alignment.
  if (Cell* c = currentCell()) c->align = static_cast<quint16>(alignment.toInt());
  scheduleRepaint();
}

Qt::Alignment FlexGrid::colAlignment(int col) const {
  return col >= 0 && col < cols_ ? colInfo_[col].align : Qt::Alignment();
}

void FlexGrid::setColAlignment(int col, Qt::Alignment alignment) {
  if (col < 0 || col >= cols_) return;
  colInfo_[col].align = alignment;
  scheduleRepaint();
}

void FlexGrid::setAllowUserResizing(bool allow) {
  allowResize_ = allow;
  // Only columns become resizable; handleMouse lets the header take a press over a column border.
  hHeader_->setSectionResizeMode(allow ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// ---- painting ----

bool FlexGrid::inSelection(int r, int c) const {
  // The rectangle between the current cell and the selection's end, in either order.
  return r >= std::min(row_, rowSel_) && r <= std::max(row_, rowSel_) && c >= std::min(col_, colSel_) &&
         c <= std::max(col_, colSel_);
}

// `rect` is the part this call fills; `spanRect` is the whole merged cell, over which the text is
// laid out.
void FlexGrid::paintCell(QPainter* p, const QRect& rect, int r, int c, const QRect& spanRect,
                         bool fixed) const {
  if (!valid(r, c)) return;
  const Cell& own = cell(r, c);
  const auto [first, last] = mergeSpan(r, c);
  const Cell& lead = cell(r, first);  // a merged cell shows the format of its first column
  const QString text = textAt(r, first);
  const QPalette& pal = palette();
  const bool current = r == row_ && c == col_;
  // The current cell is not highlighted: it shows the focus rectangle instead. Fixed cells never
  // show a selection.
  const bool selected = !fixed && !current && inSelection(r, c);

  QColor back = fixed ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
  // Each piece keeps its own background, while text colour, boldness and alignment come from the
  // span's first column.
  if (qAlpha(own.back)) back = QColor(own.back);
  if (selected) back = pal.color(QPalette::Highlight);
  p->fillRect(rect, back);

  if (!text.isEmpty()) {
    QColor fore = fixed ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Text);
    if (qAlpha(lead.fore)) fore = QColor(lead.fore);
    if (selected) fore = pal.color(QPalette::HighlightedText);
    Qt::Alignment a = Qt::Alignment(lead.align);
    // Alignment is taken from the cell, then from its column, and otherwise centred for fixed
    // cells, right for numbers and left for other text.
    if (!a) a = colInfo_[first].align;
    if (!a)
      a = fixed ? Qt::AlignCenter : (looksNumeric(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    // A cell or column alignment that sets only one direction gets the other one's default.
    if (!(a & Qt::AlignHorizontal_Mask)) a |= Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
    p->save();
    // Clipped to this piece, so a merged text laid out over the whole span draws only the share
    // that lies in this cell.
    p->setClipRect(rect);
    QFont f = font();
    if (lead.bold) f.setBold(true);
    const QRect textRect = spanRect.adjusted(kCellMargins / 2, 0, -kCellMargins / 2, 0);
    // Only numbers shrink to fit; other text keeps its font and is only elided.
    if (looksNumeric(text)) f = fittingFont(f, text, textRect.width());
    p->setFont(f);
    p->setPen(fore);
    const QFontMetrics metrics(f);
    // A text still too wide is cut with an ellipsis; a negative room counts as 0.
    const QString shown = metrics.horizontalAdvance(text) > textRect.width()
                              ? metrics.elidedText(text, Qt::ElideRight, std::max(0, textRect.width()))
                              : text;
    p->drawText(textRect, static_cast<int>(a | Qt::TextSingleLine), shown);
    p->restore();
  }

  // The right border is drawn only at a span's last column, so a merged cell shows no lines inside
  // it.
  p->setPen(fixed ? pal.color(QPalette::Dark) : QColor(192, 192, 192));
  if (last == c) p->drawLine(rect.topRight(), rect.bottomRight());
  p->drawLine(rect.bottomLeft(), rect.bottomRight());
  // Drawn only while the view has focus, which is why GridView repaints on focus changes.
  if (current && !fixed && view_->hasFocus()) {
    QPen pen(pal.color(QPalette::Text), 1, Qt::DotLine);
    p->setPen(pen);
    p->drawRect(rect.adjusted(1, 1, -2, -2));
  }
}

void FlexGrid::paintCorner() {
  // Runs only from the corner's paint event in eventFilter, where painting on the button is
  // allowed.
  QPainter p(corner_);
  p.fillRect(corner_->rect(), palette().color(QPalette::Button));
  const QPoint fo = fixedOrigin();
  for (int r = 0; r < fixedRows_; ++r) {
    for (int c = 0; c < fixedCols_; ++c) {
      // Corner coordinates are taken as relative to the fixed origin, where the fixed rows and
      // columns meet.
      const QRect rect(colLeftPx(c) - fo.x(), rowTopPx(r) - fo.y(), colWidthPx(c), rowHeightPx(r));
      if (rect.isEmpty()) continue;
      QRect span = rect;
      const auto [first, last] = mergeSpan(r, c);
      if (first != last) {
        span.setLeft(colLeftPx(first) - fo.x());
        span.setRight(colLeftPx(last) + colWidthPx(last) - fo.x() - 1);
      }
      paintCell(&p, rect, r, c, span, true);
    }
  }
}

// ---- mouse and keys ----

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
  // Returning true keeps the button from painting itself over the cells.
  if (watched == corner_ && event->type() == QEvent::Paint) {
    paintCorner();
    return true;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      // Mouse events over the body, the headers and the corner all go to handleMouse, which maps
      // them into grid coordinates.
      return handleMouse(static_cast<QWidget*>(watched), event);
    default:
      return QFrame::eventFilter(watched, event);
  }
}

void FlexGrid::updateMouseCell(QPoint p) {
  // Tells whether the pointer is over a cell at all. The mouse cell itself is always in range,
  // even off the grid.
  mouseOnCell_ = rowAt(p.y()) >= 0 && colAt(p.x()) >= 0;
  int r = rowAt(p.y());
  // Off the rows: above the fixed origin counts as row 0, anywhere else (below the last row, say)
  // as the last row; with no rows it becomes 0.
  if (r < 0) r = p.y() < fixedOrigin().y() ? 0 : rows_ - 1;
  int c = colAt(p.x());
  if (c < 0) c = p.x() < fixedOrigin().x() ? 0 : cols_ - 1;
  mouseRow_ = std::max(r, 0);
  mouseCol_ = std::max(c, 0);
}

void FlexGrid::pressSelect(int r, int c, bool extend) {
  const bool fixedRow = r < fixedRows_, fixedCol = c < fixedCols_;
  const int lastRow = rows_ - 1, lastCol = cols_ - 1;
  // Cut to the last row and column, so a grid with no scrolling cells stays in range.
  const int firstRow = std::min(fixedRows_, lastRow), firstCol = std::min(fixedCols_, lastCol);
  // A click where the fixed rows and columns meet selects every scrolling cell, and starts no
  // drag.
  if (fixedRow && fixedCol) {
    row_ = firstRow;
    col_ = firstCol;
    rowSel_ = lastRow;
    colSel_ = lastCol;
    drag_ = DragMode::None;
  } else if (fixedCol) {
    row_ = rowSel_ = r;
    // With no shown column shownCol gives -1 and the first scrolling column is kept.
    col_ = std::max(shownCol(firstCol, 1), firstCol);  // a hidden column would show no current cell
    colSel_ = lastCol;
    drag_ = DragMode::Rows;
  } else if (fixedRow) {
    col_ = colSel_ = c;
    row_ = firstRow;
    rowSel_ = lastRow;
    drag_ = DragMode::Cols;
  } else {
    // Shift+click keeps the current cell and moves only the selection's end.
    if (!extend) {
      row_ = r;
      col_ = c;
    }
    rowSel_ = r;
    colSel_ = c;
    drag_ = DragMode::Cells;
  }
  scheduleRepaint();
}

void FlexGrid::dragSelect(int r, int c) {
  switch (drag_) {
    case DragMode::Rows:
      // Dragging over fixed cells leaves the selection's end where it was.
      if (r >= fixedRows_) rowSel_ = r;
      break;
    case DragMode::Cols:
      if (c >= fixedCols_) colSel_ = c;
      break;
    case DragMode::Cells:
      if (r >= fixedRows_) rowSel_ = r;
      if (c >= fixedCols_) colSel_ = c;
      break;
    // No drag under way: no repaint.
    case DragMode::None:
      return;
  }
  scheduleRepaint();
}

bool FlexGrid::handleMouse(QWidget* source, QEvent* event) {
  auto* me = static_cast<QMouseEvent*>(event);
  const bool onHeader = source == hHeader_->viewport();
  // While the user drags a column border, every event goes to the header until the button is
  // released.
  if (headerResizing_) {
    if (event->type() == QEvent::MouseButtonRelease) headerResizing_ = false;
    return false;
  }
  // A disabled grid swallows its mouse events.
  if (!isEnabled()) return true;
  // All positions are mapped into grid coordinates; the signals give them in twips.
  const QPoint p = source->mapTo(this, me->position().toPoint());
  const int xt = pixelsToTwipsX(p.x()), yt = pixelsToTwipsY(p.y());
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // The header shows the split cursor over a column border (it sees the moves, below), so a
      // press there starts a border drag and is left to the header.
      if (onHeader && allowResize_ && source->cursor().shape() == Qt::SplitHCursor) {
        headerResizing_ = true;
        return false;
      }
      doubleClicked_ = false;
      // Focus moves on a click only when the view takes click focus.
      if (view_->focusPolicy() & Qt::ClickFocus) view_->setFocus(Qt::MouseFocusReason);
      updateMouseCell(p);
      if (me->button() == Qt::LeftButton) {
        const int r = rowAt(p.y()), c = colAt(p.x());
        // Only the left button selects, and only over a cell; mouseDown goes out for any button.
        if (r >= 0 && c >= 0) pressSelect(r, c, me->modifiers() & Qt::ShiftModifier);
      }
      emit mouseDown(me->button(), me->modifiers(), xt, yt);
      return true;
    }
    case QEvent::MouseButtonDblClick:
      updateMouseCell(p);
      // Qt sends press, release, double click, release; this flag keeps the second release from
      // also emitting click.
      doubleClicked_ = true;
      emit dblClick();
      return true;
    case QEvent::MouseMove:
      updateMouseCell(p);
      // The clamped mouse cell is used, so dragging past the grid's edge extends the selection to
      // the edge.
      if (drag_ != DragMode::None && (me->buttons() & Qt::LeftButton)) dragSelect(mouseRow_, mouseCol_);
      emit mouseMove(me->buttons(), me->modifiers(), xt, yt);
      // The header still sees the move, so it can show where a column border can be dragged.
      return !onHeader;
    case QEvent::MouseButtonRelease: {
      updateMouseCell(p);
      if (me->button() == Qt::LeftButton) drag_ = DragMode::None;
      emit mouseUp(me->button(), me->modifiers(), xt, yt);
      if (me->button() == Qt::LeftButton && !doubleClicked_) emit click();
      doubleClicked_ = false;
      return true;
    }
    default:
      return false;
  }
}

bool FlexGrid::handleKey(int key, Qt::KeyboardModifiers mods) {
  // keyDown goes out for every key, handled or not.
  emit keyDown(key, mods);
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
    return tabWalksCells_ && tabToNextCell(key == Qt::Key_Tab);
  // One page is as many default-height rows as the viewport holds, at least 1.
  const int page = std::max(1, view_->viewport()->height() / std::max(1, twipsToPixelsY(defaultRowTwips_)));
  // With Shift the keys move the selection's end, otherwise the current cell.
  int r = mods & Qt::ShiftModifier ? rowSel_ : row_;
  int c = mods & Qt::ShiftModifier ? colSel_ : col_;
  // A hidden column (width 0) is passed over: the keys go on to the next one shown, or stay put.
  const auto shown = [&](int from, int step) {
    const int to = shownCol(from, step);
    return to < 0 ? c : to;
  };
  switch (key) {
    case Qt::Key_Up:
      --r;
      break;
    case Qt::Key_Down:
      ++r;
      break;
    case Qt::Key_Left:
      c = shown(c - 1, -1);
      break;
    case Qt::Key_Right:
      c = shown(c + 1, 1);
      break;
    case Qt::Key_PageUp:
      r -= page;
      break;
    case Qt::Key_PageDown:
      r += page;
      break;
    case Qt::Key_Home:
      // Home goes to the first shown scrolling column, and with Ctrl also to the first scrolling
      // row; End works the same way at the far end.
      c = shown(fixedCols_, 1);
      if (mods & Qt::ControlModifier) r = fixedRows_;
      break;
    case Qt::Key_End:
      c = shown(cols_ - 1, -1);
      if (mods & Qt::ControlModifier) r = rows_ - 1;
      break;
    default:
      return false;
  }
  // With no scrolling cells the key is taken, but nothing moves and keyMoved is not sent.
  if (rows_ <= fixedRows_ || cols_ <= fixedCols_) return true;
  // The keys move among the scrolling cells; from a fixed cell they only move into them.
  r = std::clamp(r, std::min(row_, fixedRows_), rows_ - 1);
  c = std::clamp(c, std::min(col_, fixedCols_), cols_ - 1);
  if (mods & Qt::ShiftModifier) {
    rowSel_ = r;
    colSel_ = c;
  } else {
    row_ = rowSel_ = r;
    col_ = colSel_ = c;
  }
  // Fixed cells are always in view; only a scrolling cell is scrolled to.
  if (r >= fixedRows_ && c >= fixedCols_) view_->scrollTo(model_->index(r - fixedRows_, c - fixedCols_));
  scheduleRepaint();
  // Sent only for movement keys the grid took.
  emit keyMoved(key, mods);
  return true;
}

bool FlexGrid::handleEditKey(const QKeyEvent* event) {
  // With nothing connected to editKey the keys are not taken, so they reach the parent.
  if (!isSignalConnected(QMetaMethod::fromSignal(&FlexGrid::editKey))) return false;
  const Qt::KeyboardModifiers mods = event->modifiers();
  // Shortcuts with Ctrl, Alt or Meta never open an editor; Shift is allowed, so capitals pass.
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const int key = event->key();
  const QString text = event->text();
  // Return, Enter and F2 open an editor with no text; a printable key opens one with the typed
  // character.
  const bool opens = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2;
  const bool printable = !opens && !text.isEmpty() && text.front().isPrint();
  if (!opens && !printable) return false;
  emit editKey(key, mods, printable ? text : QString());
  return true;
}

int FlexGrid::shownCol(int from, int step) const {
  // Walks from `from` by `step` (1 or -1) through the scrolling columns only. A start outside
  // them, or no shown column, gives -1.
  for (int c = from; c >= fixedCols_ && c < cols_; c += step)
    if (colWidthPx(c) > 0) return c;
  return -1;
}

void FlexGrid::requestContextMenu() {
  // Both rects are in grid coordinates, so the part of the current cell inside the view is found
  // directly.
  QRect shown = cellRect().intersected(view_->geometry());
  // A hidden current column: the middle of its row.
  if (shown.isEmpty())
    shown = QRect(0, cellRect().top(), width(), cellRect().height()).intersected(view_->geometry());
  // Neither the cell nor its row is in view: the menu goes to the middle of the view.
  if (shown.isEmpty()) shown = view_->geometry();
  // The point is given in global coordinates, ready for a menu.
  emit contextMenuRequested(row_, col_, mapToGlobal(shown.center()));
}

// Tab and Shift+Tab walk the scrolling cells row by row; past the last (first) cell the focus leaves
// the grid as it leaves any other control.
bool FlexGrid::tabToNextCell(bool forward) {
  // No scrolling cells means no stops, so the focus leaves.
  if (rows_ <= fixedRows_ || cols_ <= fixedCols_) return false;
  // The first scrolling cell as a row-major index; Shift+Tab before it leaves the grid.
  const int first = fixedRows_ * cols_ + fixedCols_;
  int r = std::max(row_, fixedRows_);
  int c = std::max(col_, fixedCols_);
  // From a fixed cell, Tab moves into the nearest scrolling cell without stepping on.
  const bool inFixed = row_ < fixedRows_ || col_ < fixedCols_;
  if (!inFixed) {
    // Hidden columns take no stop.
    do {
      // Example: 4 columns with 1 fixed, at (2, 3): forward gives column 4, which wraps to column
      // 1 of row 3.
      c += forward ? 1 : -1;
      if (c >= cols_) {
        c = fixedCols_;
        ++r;
      } else if (c < fixedCols_) {
        c = cols_ - 1;
        --r;
      }
      // Past the last row, or before the first scrolling cell, the walk ends. If every column is
      // hidden, it runs to one of these ends and returns false.
      if (r >= rows_ || r * cols_ + c < first) return false;
    } while (colWidthPx(c) == 0);
  } else if (colWidthPx(c) == 0) {
    // Only the columns to the right are searched; none shown ends the walk.
    c = shownCol(c, 1);
    if (c < 0) return false;
  }
  row_ = rowSel_ = r;
  col_ = colSel_ = c;
  view_->scrollTo(model_->index(r - fixedRows_, c - fixedCols_));
  scheduleRepaint();
  return true;
}

void FlexGrid::setTabWalksCells(bool walk) {
  tabWalksCells_ = walk;
  // The view's own Tab handling follows the same setting.
  view_->setTabKeyNavigation(walk);
}

// ---- editors ----

void FlexGrid::attachEditor(QWidget* editor, const EditorBinding& binding) {
  // Detaching first means that attaching an editor again does not connect it twice.
  detachEditor(editor);
  editors_.push_back({editor, binding.hideOnScroll});
  installEntryFilter(editor, binding.entry);
  // What the user types goes into the current cell through setText, passed first through toCell
  // when the binding has one.
  auto write = [this, toCell = binding.toCell](const QString& t) { setText(toCell ? toCell(t) : t); };
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    connect(edit, &QLineEdit::textChanged, this, write);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // An editable combo writes its edited text; a fixed one writes the text of the chosen item.
    if (combo->isEditable())
      connect(combo, &QComboBox::editTextChanged, this, write);
    else
      connect(combo, &QComboBox::currentTextChanged, this, write);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
    // QPlainTextEdit's signal carries no text, so the text is read when it fires.
    connect(plain, &QPlainTextEdit::textChanged, this, [plain, write] { write(plain->toPlainText()); });
  }
}

void FlexGrid::detachEditor(QWidget* editor) {
  // Also drops entries whose widget is null.
  std::erase_if(editors_, [editor](const Editor& e) { return !e.widget || e.widget == editor; });
  // Cuts every connection from the editor to the grid, so it no longer writes into cells.
  if (editor) disconnect(editor, nullptr, this, nullptr);
}

// Setting the text fires the editor's change signal, so an attached editor writes the same text
// back into the current cell.
void FlexGrid::setEditorText(QWidget* editor, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->isEditable())
      combo->setEditText(text);
    else
      combo->setCurrentText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
    // Only a different text is set, since setPlainText resets the cursor and undo history and
    // fires textChanged.
    if (plain->toPlainText() != text) plain->setPlainText(text);
  }
}

void FlexGrid::placeEditor(QWidget* editor, const EditorPlacement& placement) {
  // Only one editor shows at a time: every other attached one is hidden.
  for (const Editor& e : editors_)
    if (e.widget && e.widget != editor) e.widget->hide();
  // The current cell in the coordinates of the editor's parent, so the geometry set below puts the
  // editor over it.
  const QRect cellR = cellRect(editor->parentWidget());
  // Insets move the editor inside the cell; without fitWidth or fitHeight it keeps its own width
  // or height.
  editor->setGeometry(cellR.x() + placement.insetX, cellR.y() + placement.insetY,
                      placement.fitWidth ? cellR.width() : editor->width(),
                      placement.fitHeight ? cellR.height() : editor->height());
  editor->show();
  editor->raise();
  // Filling the editor with the cell's text writes it back through the editor's change signal, so
  // the cell keeps its text.
  if (placement.fillText) setEditorText(editor, text());
  editor->setFocus(Qt::OtherFocusReason);
  if (placement.selectAll) {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->selectAll();
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
      combo->lineEdit()->selectAll();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) plain->selectAll();
  }
}

void FlexGrid::hideEditors() {
  for (const Editor& e : editors_)
    if (e.widget) e.widget->hide();
}

void FlexGrid::raiseDragOver(QWidget* source, QPoint pos, State state) {
  // The drag position is converted from pixels to twips for the signal.
  emit dragOver(source, pixelsToTwipsX(pos.x()), pixelsToTwipsY(pos.y()), state);
}

}  // namespace tavo::ui

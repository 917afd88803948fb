// The window arranges its controls itself, in twips, as it was designed: the header follows the right
// edge, the status row stretches the path label, and tree, splitter, grid and page-end button fill the
// height. The line grid gets its headers, widths and cell formats from FormatLineGrid.
#include <QFontMetrics>
#include <QMenuBar>
#include <QPalette>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/quotetree.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ.h"

namespace tavo::quotation {

using tavo::ui::pixelsToTwipsX;
using tavo::ui::pixelsToTwipsY;
using tavo::ui::twipsToPixelsX;
using tavo::ui::twipsToPixelsY;

namespace {
// The least width the layout works at; a narrower window scrolls its client area sideways.
constexpr int kLeastWidthTwips = 12000;
// What the title bar and the menu bar took of the window's height as designed. The layout's H is the
// client area's height plus this, so the places kept from the bottom hold whatever the desktop's bars,
// a menu bar on two lines or the status bar take.
constexpr int kBarsTwips = 600;
// A low window takes height from the grid first, down to its header row and this many lines; only
// then does the client area scroll, so the header, the status row and 頁尾備註>> stay in view.
constexpr int kLeastGridLines = 3;
// What the status row's path label keeps however long the figures beside it are.
constexpr int kLeastPathTwips = 1200;
// The gaps the panes keep: the grid and the tree (with 頁尾備註>> 50 below it) end this far above H.
constexpr int kPanesBottomTwips = 1000;
constexpr int kButtonGapTwips = 50;
}  // namespace

int frmQ::leftTwips(const QWidget* w) { return pixelsToTwipsX(w->x()); }
int frmQ::topTwips(const QWidget* w) { return pixelsToTwipsY(w->y()); }
int frmQ::widthTwips(const QWidget* w) { return pixelsToTwipsX(w->width()); }
int frmQ::heightTwips(const QWidget* w) { return pixelsToTwipsY(w->height()); }
// A negative size cannot be set: the property keeps its value, as the original's failed assignment did.
void frmQ::setLeftTwips(QWidget* w, int left) { w->move(twipsToPixelsX(left), w->y()); }
void frmQ::setTopTwips(QWidget* w, int top) { w->move(w->x(), twipsToPixelsY(top)); }
void frmQ::setWidthTwips(QWidget* w, int width) {
  if (width >= 0) w->resize(twipsToPixelsX(width), w->height());
}
void frmQ::setHeightTwips(QWidget* w, int height) {
  if (height >= 0) w->resize(w->width(), twipsToPixelsY(height));
}

int frmQ::outerWidthTwips() const { return tavo::ui::windowRectTwips(this).width(); }
int frmQ::outerHeightTwips() const { return tavo::ui::windowRectTwips(this).height(); }

// A window lower than the layout's least height scrolls its client area up and down, and the scroll bar
// takes its width from the client area: the layout gives it up, so the right end of the header, the
// status row and the grid stay in view (the grid scrolls its columns sideways). Likewise the height a
// sideways scroll bar takes.
int frmQ::layoutWidthTwips() const {
  int width = outerWidthTwips();
  if (clientScrolls(Qt::Vertical)) width -= pixelsToTwipsX(scrollBarExtent());
  return std::max(width, kLeastWidthTwips);
}

int frmQ::scrollBarExtent() const {
  const QWidget* scroll = centralWidget();
  return scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
}

// As the client area's page decides it: a bar where the page's least size passes the room, and the other
// bar too where the first one's strip leaves too little room for the page the other way.
bool frmQ::clientScrolls(Qt::Orientation orientation) const {
  const QSize least = client->minimumSize();
  const QSize room(isVisible() ? centralWidget()->width() : width(), clientHeightPx());
  bool across = least.width() > room.width();
  bool down = least.height() > room.height();
  const int bar = scrollBarExtent();
  if (across && !down) down = least.height() > room.height() - bar;
  if (down && !across) across = least.width() > room.width() - bar;
  return orientation == Qt::Horizontal ? across : down;
}

int frmQ::clientHeightPx() const {
  const QWidget* central = centralWidget();
  // Laid out, the central area is what the menu bar and the status bar leave; before the first show its
  // size is not set yet, and the bars' own heights stand in.
  if (isVisible()) return central->height();
  int height = this->height();
  if (menuBar()->isVisibleTo(this))
    height -= menuBar()->heightForWidth(width()) > 0 ? menuBar()->heightForWidth(width())
                                                     : menuBar()->sizeHint().height();
  if (QStatusBar* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
      bar && bar->isVisibleTo(this))
    height -= bar->sizeHint().height();
  return height;
}

int frmQ::layoutHeightTwips() const {
  int height = pixelsToTwipsY(clientHeightPx()) + kBarsTwips;
  if (clientScrolls(Qt::Horizontal)) height -= pixelsToTwipsY(scrollBarExtent());
  return std::max(height, leastLayoutHeightTwips());
}

int frmQ::leastLayoutHeightTwips() const {
  // The grid's header row and a few lines inside its frame, beside a sideways scroll bar; the margin
  // below the grid holds 頁尾備註>>.
  const int frame = 2 * hfgQ->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, hfgQ) +
                    hfgQ->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, hfgQ);
  const int grid = (1 + kLeastGridLines) * hfgQ->rowHeight(0) + pixelsToTwipsY(frame);
  return topTwips(hfgQ) + grid + kPanesBottomTwips;
}

int frmQ::treeHeightTwips(int H) const { return H - topTwips(tv) - heightTwips(cmdPe) - kPanesBottomTwips; }
int frmQ::gridHeightTwips(int H) const { return H - topTwips(hfgQ) - kPanesBottomTwips; }

int frmQ::leastClientHeightPx() const {
  // Where LayoutPanes puts the bottoms of the grid and of 頁尾備註>> below the tree at the least H (the
  // splitter within its band), in the same steps. Below the least H the blank band under them goes first,
  // so the page scrolls only where one of them would be cut, and only as far as that.
  const int H = leastLayoutHeightTwips();
  const int grid = hfgQ->y() + twipsToPixelsY(gridHeightTwips(H));
  const int tree = pixelsToTwipsY(twipsToPixelsY(treeHeightTwips(H)));
  const int button = twipsToPixelsY(topTwips(tv) + tree + kButtonGapTwips) + cmdPe->height();
  int least = std::max(grid, button);
  // The page-end panel, opened over the grid, shows whole.
  if (frmPe && frmPe->isVisibleTo(client)) least = std::max(least, frmPe->geometry().bottom() + 1);
  return least;
}

void frmQ::Form_Resize() {
  if (!hfgQ) return;  // during construction
  if (!isMaximized() && isWindow()) {
    const QRect r = tavo::ui::windowRectTwips(this);
    int top = r.top(), left = r.left();
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (top != r.top() || left != r.left()) tavo::ui::moveWindowTwips(this, left, top);
  }
  // The page scrolls only where the window is too small for what the layout puts on it at its least.
  client->setMinimumSize(twipsToPixelsX(kLeastWidthTwips), leastClientHeightPx());
  const int W = layoutWidthTwips();

  // A caption ends where its field begins, whatever the width of its text in the font at hand.
  setLeftTwips(lbNo, leftTwips(txtNo) - widthTwips(lbNo));
  setLeftTwips(cbSal, W - widthTwips(cbSal) - 150);
  setLeftTwips(lbSal, leftTwips(cbSal) - widthTwips(lbSal));
  setLeftTwips(lbConn, leftTwips(lbSal) - widthTwips(lbConn));
  setLeftTwips(l10, leftTwips(lbConn) - widthTwips(l10));

  setLeftTwips(DTP, W - widthTwips(DTP) - 150);
  setLeftTwips(txtQD, leftTwips(DTP) - widthTwips(txtQD));
  setLeftTwips(lbQd, leftTwips(txtQD) - widthTwips(lbQd));
  setLeftTwips(lbCtel, leftTwips(lbQd) - widthTwips(lbCtel));
  setLeftTwips(l11, leftTwips(lbCtel) - widthTwips(l11));

  setLeftTwips(lbCN, leftTwips(txtCn) + widthTwips(txtCn) + 100);
  setLeftTwips(cbEcn, leftTwips(lbCN) + widthTwips(lbCN));
  const int caseWidth = W - widthTwips(cmdC) - widthTwips(txtCn) - widthTwips(lbCN) - widthTwips(lbSal) -
                        widthTwips(cbSal) - widthTwips(lbConn) - widthTwips(l10) - 300;
  if (caseWidth > 0) setWidthTwips(cbEcn, caseWidth);

  setLeftTwips(lbAddr, leftTwips(lbCN));
  setLeftTwips(txtAddr, leftTwips(cbEcn));
  setWidthTwips(txtAddr, widthTwips(cbEcn));

  setWidthTwips(Line1, W - 150 - leftTwips(Line1));

  layoutStatusRow();
  LayoutPanes();
}

void frmQ::layoutStatusRow() {
  const int W = layoutWidthTwips();
  const LineTotals& t = model().lineTotals();
  // A caption stands only beside a figure the user may see: a hidden pair takes no room in the row.
  struct Pair {
    QLabel* caption;
    QLabel* value;
    QString figure;
    bool shown;
  };
  const Pair pairs[] = {{lbSum, lbSumT, t.sum, t.sumVisible},
                        {lbCsum, lbCsumT, t.costSum, t.costSumVisible},
                        {lbPro, lbProT, t.profit, t.profitVisible},
                        {lbSc, lbScT, t.ratio, t.ratioVisible}};
  int captions = 0, shownPairs = 0;
  for (const Pair& p : pairs)
    if (p.shown) {
      captions += widthTwips(p.caption);
      ++shownPairs;
    }
  const int gaps = 100 * shownPairs + 200;  // before each caption, and a margin at the right edge
  // What the figures' boxes may take together: the row less its captions, gaps and the path's least width.
  const int room = std::max(0, twipsToPixelsX(W - captions - kLeastPathTwips - gaps));
  // Each box as wide as its figure needs, the path label giving way...
  static const char* const kDesignedFont = "statusFigureFont";
  int wanted = 0;
  for (const Pair& p : pairs) {
    if (!p.value->property(kDesignedFont).isValid()) p.value->setProperty(kDesignedFont, p.value->font());
    tavo::ui::showWholeText(p.value, p.figure, room);
    if (p.shown) wanted += p.value->width();
  }
  // ...unless the row cannot hold them all: then each box keeps its share of the room and elides its
  // figure in its own font; the tool tip shows the whole figure.
  if (wanted > room && room > 0)
    for (const Pair& p : pairs) {
      if (!p.shown) continue;
      QLabel* label = p.value;
      label->resize(std::max(1, int(qint64(label->width()) * room / wanted)), label->height());
      label->setFont(label->property(kDesignedFont).value<QFont>());
      const int textWidth = tavo::ui::textRoom(label).width();
      if (label->fontMetrics().horizontalAdvance(p.figure) > textWidth)
        label->setText(label->fontMetrics().elidedText(p.figure, Qt::ElideRight, textWidth));
    }

  setLeftTwips(lbPath, 0);
  int figures = 0;
  for (const Pair& p : pairs)
    if (p.shown) figures += widthTwips(p.value);
  const int pathWidth = W - captions - figures - gaps;
  if (pathWidth > 0) setWidthTwips(lbPath, pathWidth);
  int left = leftTwips(lbPath) + widthTwips(lbPath);
  for (const Pair& p : pairs) {
    p.caption->setVisible(p.shown);
    p.value->setVisible(p.shown);
    if (!p.shown) continue;
    setLeftTwips(p.caption, left + 100);
    setLeftTwips(p.value, leftTwips(p.caption) + widthTwips(p.caption));
    left = leftTwips(p.value) + widthTwips(p.value);
  }
}

void frmQ::LayoutPanes() {
  if (!hfgQ) return;
  const int W = layoutWidthTwips();
  const int H = layoutHeightTwips();

  setLeftTwips(tv, 0);
  if (treeHeightTwips(H) > 0) setHeightTwips(tv, treeHeightTwips(H));
  setLeftTwips(cmdPe, leftTwips(tv));
  setTopTwips(cmdPe, H - heightTwips(cmdPe));

  const int s = leftTwips(tv) + leftTwips(fme);
  if (s < 800 || s > W * 6 / 7) {
    // Outside its band the drag is refused: the splitter goes back to the tree's edge.
    setLeftTwips(fme, widthTwips(tv) + leftTwips(tv));
    if (topTwips(fme) + 300 < H) setHeightTwips(fme, H - topTwips(fme) - 300);
    setLeftTwips(hfgQ, leftTwips(fme) + widthTwips(fme));
    if (topTwips(hfgQ) + 700 < H) setHeightTwips(hfgQ, H - topTwips(hfgQ) - 700);
    if (widthTwips(tv) + widthTwips(fme) + 100 < W)
      setWidthTwips(hfgQ, W - widthTwips(tv) - widthTwips(fme) - 100);
    fitPathColumn();
    return;
  }
  setWidthTwips(tv, leftTwips(tv) + leftTwips(fme));
  setLeftTwips(fme, widthTwips(tv) + leftTwips(tv));
  if (topTwips(fme) + 300 < H) setHeightTwips(fme, H - topTwips(fme) - 300);
  setLeftTwips(hfgQ, leftTwips(fme) + widthTwips(fme));
  if (gridHeightTwips(H) > 0) setHeightTwips(hfgQ, gridHeightTwips(H));
  setWidthTwips(hfgQ, W - widthTwips(tv) - widthTwips(fme) - 100);
  setLeftTwips(cmdPe, leftTwips(tv));
  setTopTwips(cmdPe, topTwips(tv) + heightTwips(tv) + kButtonGapTwips);
  setWidthTwips(cmdPe, widthTwips(tv));
  fitPathColumn();
}

void frmQ::FormatLineGrid(bool leafView) {
  tavo::ui::FlexGrid& g = *hfgQ;
  g.setUpdatesEnabled(false);
  g.setColWidth(0, 300);
  g.setRow(1);
  static const char16_t* const headers[] = {u"",      u"  階  層", u"   品      名 ", u"   規    格",
                                            u"單位",  u"數量",     u"單 價",          u"金 額",
                                            u"成 本", u"成本複計", u"比例",           u"備 註"};
  for (int col = 1; col <= 11; ++col) g.setTextMatrix(0, col, QString::fromUtf16(headers[col]));

  g.setColWidth(1, leafView ? 0 : (PricesHidden() || CostsHidden() ? 2200 : 1000));
  g.setColWidth(2, 3000);
  g.setColWidth(3, 1200);
  g.setColWidth(4, 750);
  g.setColWidth(5, 750);
  g.setColWidth(6, 800);
  g.setColWidth(8, 800);
  g.setColWidth(9, 1100);
  g.setColWidth(10, 750);
  g.setColWidth(11, 1500);
  g.setColWidth(12, 0);

  const QColor pathBack(255, 255, 192);
  const QColor pathFore = palette().color(QPalette::Highlight);
  const QColor computedBack = palette().color(QPalette::Midlight);
  const QColor computedFore(192, 0, 0);
  for (int r = 1; r < g.rows(); ++r) {
    g.setRow(r);
    g.setCol(1);
    g.setCellBackColor(pathBack);
    g.setCellForeColor(pathFore);
    for (int col : {2, 3, 11}) {
      g.setCol(col);
      g.setCellAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    g.setCol(4);
    g.setCellAlignment(Qt::AlignCenter);
    for (int col : {7, 9}) {
      g.setCol(col);
      g.setCellBackColor(computedBack);
      g.setCellForeColor(computedFore);
    }
  }
  ApplyColumnRights();
  fitPathColumn();
  g.setRow(0);
  g.setCol(0);
  g.setUpdatesEnabled(true);
  g.setVisible(true);
}

void frmQ::fitPathColumn() {
  tavo::ui::FlexGrid& g = *hfgQ;
  if (model().AtLeaf() || g.colWidth(ColPath) == 0) return;  // a leaf's view hides its path
  const int designed = PricesHidden() || CostsHidden() ? 2200 : 1000;
  const QFontMetrics metrics(g.font());
  constexpr int kCellPadding = 10;  // the cell's text margins and its border, with a pixel to spare
  int needed = 0;
  for (int r = 1; r < g.rows(); ++r)
    if (const QString path = GTxM(r, ColPath); !path.isEmpty())
      needed = std::max(needed, metrics.horizontalAdvance(path) + kCellPadding);
  // The room the other columns leave, keeping space for the frame and a vertical scroll bar.
  int others = 0;
  for (int c = 0; c < g.cols(); ++c)
    if (c != ColPath) others += twipsToPixelsX(g.colWidth(c));
  const int frame = 2 * g.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &g);
  const int scrollBar = g.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &g);
  const int room = g.width() - frame - scrollBar - others;
  const int width = std::max(twipsToPixelsX(designed), std::min(needed, room));
  if (width != twipsToPixelsX(g.colWidth(ColPath))) g.setColWidth(ColPath, pixelsToTwipsX(width));
}

void frmQ::ApplyColumnRights() {
  if (!PricesHidden() && !CostsHidden()) return;
  QList<int> cols;
  if (PricesHidden() && CostsHidden())
    cols = {6, 7, 8, 9, 10};
  else if (PricesHidden())
    cols = {6, 7, 10};
  else
    cols = {8, 9, 10};
  for (int col : cols) hfgQ->setColWidth(col, 0);
}

}  // namespace tavo::quotation

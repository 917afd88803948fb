// The window arranges its controls itself, in twips, as it was designed: the header follows the right
// edge, the status row stretches the path label, and tree, splitter, grid and page-end button fill the
// height. The line grid gets its headers, widths and cell formats from FormatLineGrid.
#include <QPalette>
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
// The least window size the layout works at; a smaller window scrolls its client area.
constexpr int kLeastWidthTwips = 12000;
constexpr int kLeastHeightTwips = 9000;
// What the title bar and the menu bar take of the window's height, about.
constexpr int kBarsTwips = 600;
// What the status row's path label keeps however long the figures beside it are.
constexpr int kLeastPathTwips = 1200;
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

void frmQ::Form_Resize() {
  if (!hfgQ) return;  // during construction
  if (!isMaximized() && isWindow()) {
    const QRect r = tavo::ui::windowRectTwips(this);
    int top = r.top(), left = r.left();
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (top != r.top() || left != r.left()) tavo::ui::moveWindowTwips(this, left, top);
  }
  client->setMinimumSize(twipsToPixelsX(kLeastWidthTwips), twipsToPixelsY(kLeastHeightTwips - kBarsTwips));
  const int W = std::max(outerWidthTwips(), kLeastWidthTwips);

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
  const int W = std::max(outerWidthTwips(), kLeastWidthTwips);
  const LineTotals& t = model().lineTotals();
  const std::pair<QLabel*, QString> figures[] = {
      {lbSumT, t.sum}, {lbCsumT, t.costSum}, {lbProT, t.profit}, {lbScT, t.ratio}};
  const int captions = widthTwips(lbSum) + widthTwips(lbCsum) + widthTwips(lbPro) + widthTwips(lbSc);
  // What the figures' boxes may take together: the row less its captions, gaps and the path's least width.
  const int room = std::max(0, twipsToPixelsX(W - captions - kLeastPathTwips - 600));
  // Each box as wide as its figure needs, the path label giving way...
  static const char* const kDesignedFont = "statusFigureFont";
  int wanted = 0;
  for (const auto& [label, figure] : figures) {
    if (!label->property(kDesignedFont).isValid()) label->setProperty(kDesignedFont, label->font());
    tavo::ui::showWholeText(label, figure, room);
    wanted += label->width();
  }
  // ...unless the row cannot hold them all: then each box keeps its share of the room and elides its
  // figure in its own font; the tool tip shows the whole figure.
  if (wanted > room && room > 0)
    for (const auto& [label, figure] : figures) {
      label->resize(std::max(1, int(qint64(label->width()) * room / wanted)), label->height());
      label->setFont(label->property(kDesignedFont).value<QFont>());
      const int textWidth = tavo::ui::textRoom(label).width();
      if (label->fontMetrics().horizontalAdvance(figure) > textWidth)
        label->setText(label->fontMetrics().elidedText(figure, Qt::ElideRight, textWidth));
    }

  setLeftTwips(lbPath, 0);
  const int pathWidth =
      W - captions - widthTwips(lbSumT) - widthTwips(lbCsumT) - widthTwips(lbProT) - widthTwips(lbScT) - 600;
  if (pathWidth > 0) setWidthTwips(lbPath, pathWidth);
  setLeftTwips(lbSum, leftTwips(lbPath) + widthTwips(lbPath) + 100);
  setLeftTwips(lbSumT, leftTwips(lbSum) + widthTwips(lbSum));
  setLeftTwips(lbCsum, leftTwips(lbSumT) + widthTwips(lbSumT) + 100);
  setLeftTwips(lbCsumT, leftTwips(lbCsum) + widthTwips(lbCsum));
  setLeftTwips(lbPro, leftTwips(lbCsumT) + widthTwips(lbCsumT) + 100);
  setLeftTwips(lbProT, leftTwips(lbPro) + widthTwips(lbPro));
  setLeftTwips(lbSc, leftTwips(lbProT) + widthTwips(lbProT) + 100);
  setLeftTwips(lbScT, leftTwips(lbSc) + widthTwips(lbSc));
  lbSumT->setVisible(t.sumVisible);
  lbCsumT->setVisible(t.costSumVisible);
  lbProT->setVisible(t.profitVisible);
  lbScT->setVisible(t.ratioVisible);
}

void frmQ::LayoutPanes() {
  if (!hfgQ) return;
  const int W = std::max(outerWidthTwips(), kLeastWidthTwips);
  const int H = std::max(outerHeightTwips(), kLeastHeightTwips);

  setLeftTwips(tv, 0);
  if (topTwips(tv) + heightTwips(cmdPe) + 1000 < H)
    setHeightTwips(tv, H - topTwips(tv) - heightTwips(cmdPe) - 1000);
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
    return;
  }
  setWidthTwips(tv, leftTwips(tv) + leftTwips(fme));
  setLeftTwips(fme, widthTwips(tv) + leftTwips(tv));
  if (topTwips(fme) + 300 < H) setHeightTwips(fme, H - topTwips(fme) - 300);
  setLeftTwips(hfgQ, leftTwips(fme) + widthTwips(fme));
  if (topTwips(hfgQ) + 1000 < H) setHeightTwips(hfgQ, H - topTwips(hfgQ) - 1000);
  setWidthTwips(hfgQ, W - widthTwips(tv) - widthTwips(fme) - 100);
  setLeftTwips(cmdPe, leftTwips(tv));
  setTopTwips(cmdPe, topTwips(tv) + heightTwips(tv) + 50);
  setWidthTwips(cmdPe, widthTwips(tv));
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
  g.setRow(0);
  g.setCol(0);
  g.setUpdatesEnabled(true);
  g.setVisible(true);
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

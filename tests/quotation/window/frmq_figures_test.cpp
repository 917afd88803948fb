// Figures in the quotation window: number entries keep the digits a double holds, and a figure wider than
// its cell or label is shown whole (a wider label or a smaller font), with the full figure in its tooltip.
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

#include "frmq_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/flexgrid.h"

namespace tavo::quotation::test {
namespace {

const QString Leaf = QStringLiteral("Ｑ‧客廳‧木作工程");

// The label shows its whole text in its font and its tooltip says the same.
void expectWhole(const QLabel* label, const QString& figure) {
  SCOPED_TRACE(label->objectName().toStdString());
  EXPECT_EQ(label->text(), figure);
  EXPECT_EQ(label->toolTip(), figure);
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(figure), tavo::ui::textRoom(label).width());
}

// The first line of the leaf on view at 1 × `price`, costing `cost`, and every other line at 0: the
// status row shows the first line's figures.
void oneLineAt(frmQ& w, const char* price, const char* cost) {
  QuotationDocument& doc = w.document();
  for (const auto& [col, value] :
       {std::pair{ColQty, "1"}, std::pair{ColPrice, price}, std::pair{ColCost, cost}})
    doc.SetLineCell(1, col, QString::fromLatin1(value));
  for (int col : {ColAmount, ColCostAmount, ColRatio}) doc.RecalcLineCell(1, col);
  for (int r = 2; r <= w.model().viewRowCount(); ++r)
    for (int col : {ColPrice, ColCost}) doc.SetLineCell(r, col, "0");
  for (int r = 2; r <= w.model().viewRowCount(); ++r)
    for (int col : {ColAmount, ColCostAmount}) doc.RecalcLineCell(r, col);
}

TEST_F(FrmQTest, AThirteenDigitTotalIsShownWhole) {
  frmQ& w = open();
  w.setWindowState(Qt::WindowNoState);
  w.show();
  w.resize(1280, 800);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  w.SwitchNodeView(Leaf);
  const int designedWidth = pageOf(w).lbSumT()->width();
  const QFont designedFont = pageOf(w).lbSumT()->font();
  QuotationDocument& doc = w.document();
  const QString big = QStringLiteral("1234567890123");

  // One line of the leaf at 1 × 1234567890123, cost as much: 合計 and 成本 hold 13 digits, 毛利 none.
  oneLineAt(w, "1234567890123", "1234567890123");
  ASSERT_EQ(pageOf(w).lbSumT()->text(), big);
  expectWhole(pageOf(w).lbSumT(), big);
  expectWhole(pageOf(w).lbCsumT(), big);
  EXPECT_GT(pageOf(w).lbSumT()->width(), designedWidth) << "the label grows first";
  // Grown labels push their neighbours along; none overlaps another.
  const QList<QWidget*> row{pageOf(w).lbPath(), pageOf(w).lbSum(),   pageOf(w).lbSumT(),
                            pageOf(w).lbCsum(), pageOf(w).lbCsumT(), pageOf(w).lbPro(),
                            pageOf(w).lbProT(), pageOf(w).lbSc(),    pageOf(w).lbScT()};
  for (int i = 1; i < row.size(); ++i)
    EXPECT_LE(row[i - 1]->geometry().right(), row[i]->geometry().left())
        << row[i]->objectName().toStdString();

  // The amount cell too narrow for it: shown smaller in the grid, whole in the tooltip.
  auto* view = pageOf(w).hfgQ()->findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  const QModelIndex amount = view->model()->index(1 - 1, ColAmount - 1);
  ASSERT_EQ(view->model()->data(amount, Qt::DisplayRole).toString(), big);
  EXPECT_EQ(view->model()->data(amount, Qt::ToolTipRole).toString(), big);
  const QModelIndex qty = view->model()->index(0, ColQty - 1);
  EXPECT_TRUE(view->model()->data(qty, Qt::ToolTipRole).toString().isEmpty())
      << "a figure that fits has none";

  // The page end's figures hold more digits still in labels that cannot grow: their font shrinks.
  w.TogglePageEndPanel();
  for (QLabel* l :
       {pageOf(w).lbNtax(), pageOf(w).lbTax(), pageOf(w).lbHtax(), pageOf(w).lbApr(), pageOf(w).txtDt()}) {
    ASSERT_GE(l->text().size(), 11) << l->objectName().toStdString();
    expectWhole(l, l->text());
  }
  w.TogglePageEndPanel();

  // A short figure again: the label is as designed.
  w.SwitchNodeView(Leaf);
  doc.SetLineCell(1, ColQty, "0");
  doc.RecalcLineCell(1, ColAmount);
  doc.RecalcLineCell(1, ColCostAmount);
  ASSERT_EQ(pageOf(w).lbSumT()->text(), "0");
  EXPECT_EQ(pageOf(w).lbSumT()->width(), designedWidth);
  EXPECT_EQ(pageOf(w).lbSumT()->font(), designedFont);
}

// In a window too narrow for four long figures, each status box keeps to its own place: the boxes
// neither overlap nor leave the row, a figure that does not fit is elided in the box's own font, and the
// tool tip holds the whole figure.
TEST_F(FrmQTest, LongTotalsKeepToTheirBoxesInANarrowWindow) {
  frmQ& w = open();
  w.setWindowState(Qt::WindowNoState);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  w.SwitchNodeView(Leaf);
  const QFont designedFont = pageOf(w).lbSumT()->font();
  // Four long figures: the ratio of a tiny cost runs to 28 characters.
  oneLineAt(w, "-99999999999999", "0.0000000000001");
  const LineTotals& totals = w.model().lineTotals();
  ASSERT_EQ(totals.costSum, "0.0000000000001");
  ASSERT_EQ(totals.ratio, "-999999999999990000000000000");

  const QList<QWidget*> row{pageOf(w).lbPath(), pageOf(w).lbSum(),   pageOf(w).lbSumT(),
                            pageOf(w).lbCsum(), pageOf(w).lbCsumT(), pageOf(w).lbPro(),
                            pageOf(w).lbProT(), pageOf(w).lbSc(),    pageOf(w).lbScT()};
  const std::pair<QLabel*, QString> figures[] = {{pageOf(w).lbSumT(), totals.sum},
                                                 {pageOf(w).lbCsumT(), totals.costSum},
                                                 {pageOf(w).lbProT(), totals.profit},
                                                 {pageOf(w).lbScT(), totals.ratio}};
  for (const int width : {1280, 800, 500}) {  // 500: the client keeps its least width and scrolls
    SCOPED_TRACE(width);
    w.resize(width, 700);
    QCoreApplication::processEvents();
    for (int i = 1; i < row.size(); ++i)
      EXPECT_LE(row[i - 1]->geometry().right(), row[i]->geometry().left())
          << row[i]->objectName().toStdString();
    EXPECT_LE(pageOf(w).lbScT()->geometry().right(), pageOf(w).client()->width())
        << "the row ends inside the window's client";
    for (const auto& [label, figure] : figures) {
      SCOPED_TRACE(label->objectName().toStdString());
      EXPECT_EQ(label->toolTip(), figure);
      EXPECT_EQ(label->font(), designedFont) << "elided, never shrunk to a hair-line";
      EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                tavo::ui::textRoom(label).width());
      if (label->text() != figure) {
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        EXPECT_TRUE(figure.startsWith(label->text().chopped(1))) << label->text().toStdString();
      }
    }
  }
  // Wide again: every figure whole.
  w.resize(1280, 700);
  QCoreApplication::processEvents();
  for (const auto& [label, figure] : figures) expectWhole(label, figure);
}

// The level cells of an inner node's view take the width their paths need where the grid has room, and
// keep their designed width where it has none.
TEST_F(FrmQTest, TheLevelCellsTakeTheWidthTheirPathsNeed) {
  frmQ& w = open();
  w.setWindowState(Qt::WindowNoState);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  tavo::ui::FlexGrid* grid = pageOf(w).hfgQ();
  const auto widest = [&] {
    int most = 0;
    for (int r = 1; r < grid->rows(); ++r)
      most = std::max(most, grid->fontMetrics().horizontalAdvance(grid->textMatrix(r, ColPath)));
    return most;
  };
  const auto columnsWidth = [&] {
    int sum = 0;
    for (int c = 0; c < grid->cols(); ++c) sum += grid->cellRect(0, c).width();
    return sum;
  };
  struct Case {
    int windowWidth;
    bool roomy;
  } cases[] = {{1280, true}, {800, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowWidth);
    w.resize(c.windowWidth, 700);
    QCoreApplication::processEvents();
    w.selectRoot();
    ASSERT_GT(widest(), tavo::ui::twipsToPixelsX(1000)) << "the fixture's paths are longer than designed";
    const int shown = grid->cellRect(1, ColPath).width();
    if (c.roomy) {
      EXPECT_GE(shown, widest() + 6) << "the whole path shows";
      EXPECT_LE(columnsWidth(), grid->width()) << "and every column still fits";
    } else {
      EXPECT_EQ(grid->colWidth(ColPath), 1000) << "no room: as designed";
    }
    // A leaf's view hides the column.
    w.SwitchNodeView(Leaf);
    EXPECT_EQ(grid->colWidth(ColPath), 0);
  }
}

TEST_F(FrmQTest, PageEndNumberEntriesKeepFifteenSignificantDigits) {
  frmQ& w = open();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.TogglePageEndPanel();
  pageOf(w).Dop2()->setChecked(true);  // a base typed by ping, not taken from the total
  struct Case {
    const char* typed;
    const char* kept;
    int beeps;
  } cases[] = {
      {"123456789012345", "123456789012345", 0},
      {"1234567890123456", "123456789012345", 1},
      {"12345678901234567890", "123456789012345", 5},
      {"0.000123456789012345", "0.000123456789012345", 0},  // leading zeros are no significant digits
  };
  for (QWidget* box : std::initializer_list<QWidget*>{pageOf(w).txtDp(), pageOf(w).txtdx(),
                                                      pageOf(w).txtOff(), pageOf(w).cbTax()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(box->objectName().toStdString() + " " + c.typed);
      QLineEdit* field =
          box == pageOf(w).cbTax() ? pageOf(w).cbTax()->lineEdit() : static_cast<QLineEdit*>(box);
      field->clear();
      box->setFocus();
      const int beeps = tavo::ui::beepCount();
      QTest::keyClicks(box, QString::fromLatin1(c.typed));
      EXPECT_EQ(field->text(), QString::fromLatin1(c.kept));
      EXPECT_EQ(tavo::ui::beepCount(), beeps + c.beeps);
    }
  }
}

}  // namespace
}  // namespace tavo::quotation::test

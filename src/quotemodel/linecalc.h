#pragma once
// Price, cost and ratio of a line kept consistent under the three calculation-mode pairs, and the totals
// row of a view.
#include <QList>
#include <QString>
#include <vector>

#include "quotemodel/quoteline.h"

namespace tavo::quotemodel {

// The three pairs of the menu "計算設定(&C)"; in each pair exactly one entry is checked. The defaults are the
// entries checked when the quotation window loads.
struct CalcModes {
  enum class PriceEdit { mEpCr, mEpCc };  // 改單價 固定成本 變比例 / 改單價 固定比例 變成本
  enum class CostEdit { mEcCp, mEcCr };  // 改成本 固定比例 變單價 / 改成本 固定單價 變比例
  enum class RatioEdit { mErCp, mErCc };  // 改比例 固定成本 變單價 / 改比例 固定單價 變成本
  PriceEdit priceEdit = PriceEdit::mEpCr;
  CostEdit costEdit = CostEdit::mEcCp;
  RatioEdit ratioEdit = RatioEdit::mErCp;
};

// Recomputes one cell of the line from its other cells (columns 6 to 10; any other column does nothing):
//   6 price       = cost × ratio, 0 decimals; with cost 0 the price keeps its value (as a number's text)
//   7 amount      = quantity × price, 0 decimals
//   8 cost        = price ÷ ratio, 2 decimals; with ratio 0 the cost is left as it is
//   9 cost amount = cost × quantity, not rounded
//  10 ratio       = price ÷ cost, 2 decimals; "1" with cost 0
// Rounding is half to even; no rule divides by zero.
void RecalcLineCell(QuoteLine& line, int col);

// The columns an edit of `editedCol` recomputes, in order, under the modes in force: quantity 7, 9;
// price 10, 7 (mEpCr) or 8, 9, 7 (mEpCc); cost 6, 7, 9 (mEcCp) or 10, 9 (mEcCr); ratio 6, 7 (mErCp) or
// 8, 9 (mErCc). Any other column recomputes nothing. A pick from the library recomputes 6, 7, 9 instead.
std::vector<int> recalcOrder(int editedCol, const CalcModes& modes);

// Recomputes what an edit of `editedCol` makes follow (recalcOrder).
void recalcAfterEdit(QuoteLine& line, int editedCol, const CalcModes& modes);

// The values of the totals row: 合計 (lbSumT), 成本 (lbCsumT), 毛利 (lbProT), 比例 (lbScT), and which of them
// the user's rights let show (the caption labels always show).
struct LineTotals {
  QString sum = QStringLiteral("0");
  QString costSum = QStringLiteral("0");
  QString profit = QStringLiteral("0");
  QString ratio = QStringLiteral("1");
  bool sumVisible = true;
  bool costSumVisible = true;
  bool profitVisible = true;
  bool ratioVisible = true;
  bool operator==(const LineTotals&) const = default;
};

// Sums the amounts and cost amounts of the lines. The ratio is sum ÷ cost sum to 2 decimals and, like a
// line's ratio, "1" when the cost sum is 0.
LineTotals computeLineTotals(const QList<QuoteLine>& lines, bool pricesHidden, bool costsHidden);

}  // namespace tavo::quotemodel

/*
 * Recomputes a line's derived cells from its number cells. recalcOrder picks which cells follow an
 * edit under the calculation modes. recalcAfterEdit recomputes them one call at a time, so a later
 * cell reads what an earlier one wrote. computeLineTotals sums the amounts and cost amounts for
 * the totals row.
 */
#include "quotemodel/linecalc.h"

#include "platform/text/numbers.h"

namespace tavo::quotemodel {

using text::numberText;
using text::roundHalfEven;

void RecalcLineCell(QuoteLine& line, int col) {
  // The four inputs are read before the switch, so one call sees the line as it was before this
  // call's own write.
  const double qty = line.number(ColQty);
  const double price = line.number(ColPrice);
  const double cost = line.number(ColCost);
  const double ratio = line.number(ColRatio);
  switch (col) {
    case ColPrice:
      // With cost 100 and ratio 1.25 the price becomes 125.
      line.setCell(ColPrice, numberText(cost != 0 ? roundHalfEven(cost * ratio, 0) : price));
      break;
    case ColAmount:
      line.setCell(ColAmount, numberText(roundHalfEven(qty * price, 0)));
      break;
    case ColCost:
      if (ratio != 0) line.setCell(ColCost, numberText(roundHalfEven(price / ratio, 2)));
      break;
    case ColCostAmount:
      line.setCell(ColCostAmount, numberText(cost * qty));
      break;
    case ColRatio:
      // With price 125 and cost 100 the ratio becomes 1.25.
      line.setCell(ColRatio, cost != 0 ? numberText(roundHalfEven(price / cost, 2)) : QStringLiteral("1"));
      break;
    default:
      break;
  }
}

std::vector<int> recalcOrder(int editedCol, const CalcModes& modes) {
  switch (editedCol) {
    case ColQty:
      return {ColAmount, ColCostAmount};
    case ColPrice:
      // Under mEpCr, editing the price to 150 with cost 100 sets the ratio to 1.5, then the amount
      // from 150.
      if (modes.priceEdit == CalcModes::PriceEdit::mEpCr) return {ColRatio, ColAmount};
      return {ColCost, ColCostAmount, ColAmount};
    case ColCost:
      if (modes.costEdit == CalcModes::CostEdit::mEcCp) return {ColPrice, ColAmount, ColCostAmount};
      return {ColRatio, ColCostAmount};
    case ColRatio:
      if (modes.ratioEdit == CalcModes::RatioEdit::mErCp) return {ColPrice, ColAmount};
      return {ColCost, ColCostAmount};
    default:
      return {};
  }
}

void recalcAfterEdit(QuoteLine& line, int editedCol, const CalcModes& modes) {
  // Each call rereads the line, so a price written first feeds the amount computed after it.
  for (int col : recalcOrder(editedCol, modes)) RecalcLineCell(line, col);
}

LineTotals computeLineTotals(const QList<QuoteLine>& lines, bool pricesHidden, bool costsHidden) {
  double sum = 0;
  double costSum = 0;
  for (const QuoteLine& line : lines) {
    sum += line.number(ColAmount);
    costSum += line.number(ColCostAmount);
  }
  LineTotals t;
  t.sum = numberText(sum);
  t.costSum = numberText(costSum);
  t.profit = numberText(sum - costSum);
  // A sum of 300 over a cost sum of 200 gives a ratio of 1.5.
  t.ratio = costSum != 0 ? numberText(roundHalfEven(sum / costSum, 2)) : QStringLiteral("1");
  t.sumVisible = !pricesHidden;
  t.costSumVisible = !costsHidden;
  // Profit and ratio reveal both the prices and the costs, so both must be allowed to show.
  t.profitVisible = t.ratioVisible = !pricesHidden && !costsHidden;
  return t;
}

}  // namespace tavo::quotemodel

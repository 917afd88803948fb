#pragma once
// The two bulk changes of the selling side offered by the totals row: one ratio of price to cost for
// every line (double-click on "比例:"), or every ratio scaled so that the total reaches an amount the user
// gives (double-click on "合計:"). Costs and quantities never change. At the root every stored line of the
// quotation changes, lines of deleted nodes included; at a leaf its lines on view. Lines without any text
// are left as they are, so no "0" lands in a blank line.
#include <QString>
#include <optional>

#include "quotemodel/quotationmodel.h"

namespace tavo::quotemodel {

enum class AdjustRefusal {
  None,
  WrongNode,     // neither the root nor a leaf is shown
  RightsHidden,  // prices or costs are hidden from the user: a new ratio would show them
  ZeroTotal,     // the total is 0: no factor can be formed from it
};

// The message a refusal shows (the program's title, warning icon); empty for None.
QString adjustRefusalMessage(AdjustRefusal refusal);

// Whether the adjustments may act on the node shown.
AdjustRefusal adjustmentAllowed(const QuotationModel& m);

// An answer of the adjustments' input boxes read as a number: the whole text, blanks around it allowed,
// must be a decimal number ("1.3", "-2", "1e3" not). Anything else gives nothing.
std::optional<double> parseAdjustNumber(const QString& text);

// SetRatioForAll: writes `ratioText` as typed into the ratio of every line, then the price (cost × ratio,
// or kept when the cost is 0) and the amount follow. At a leaf the trailing empty lines are dropped
// first. Returns the refusal, and changes nothing when refused.
AdjustRefusal SetRatioForAll(QuotationModel& m, const QString& ratioText);

// ScaleToTargetTotal: multiplies every ratio by target ÷ the view's total, recomputes price and amount
// with the unrounded ratio and then shows the ratio to 3 decimals. Prices are whole units, so the new
// total comes close to the target without always reaching it.
AdjustRefusal ScaleToTargetTotal(QuotationModel& m, double target);

}  // namespace tavo::quotemodel

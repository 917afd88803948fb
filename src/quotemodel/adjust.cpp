/*
 * Checks whether the shown node may be adjusted, then runs one change over each non-blank line
 * through applyToLines. applyToLines writes price, amount and ratio back into the view and, at the
 * root, also applies the change to the store. It recomputes the totals row last, so totals reflect
 * every changed line.
 */
#include "quotemodel/adjust.h"

#include <QRegularExpression>

#include "platform/text/numbers.h"

namespace tavo::quotemodel {
namespace {

// A line counts as blank by QuoteLine::isEmpty over the cells ColName to ColWork.
bool isBlankLine(const QuoteLine& line) { return line.isEmpty(ColName, ColWork); }

// Applies `change` to every non-blank line of the view, and at the root to every non-blank stored line
// too: the root's view is a copy of the store that is never stored back.
template <class Change>
void applyToLines(QuotationModel& m, Change change) {
  // A tree that holds only the root does not count as being at the root: its view is trimmed and
  // only the view changes.
  const bool atRoot = m.shownPath() == QuoteTree::RootKey && !m.tree().isRootAlone();
  if (!atRoot) m.TrimEmptyLines();
  for (int row = 1; row <= m.viewRowCount(); ++row) {
    if (isBlankLine(m.viewLine(row))) continue;
    QuoteLine line = m.viewLine(row);
    change(line);
    // Only these three cells go back into the view; every other cell of the view is left as it
    // was.
    for (int col : {ColPrice, ColAmount, ColRatio}) m.SetLineCell(row, col, line.cell(col));
  }
  if (atRoot)
    m.store().forEachRow([&](QuoteLine& line) {
      if (!isBlankLine(line)) change(line);
    });
  // The totals row is recomputed once, after every line has changed.
  m.UpdateLineTotals();
}

}  // namespace

QString adjustRefusalMessage(AdjustRefusal refusal) {
  switch (refusal) {
    case AdjustRefusal::WrongNode:
      return QStringLiteral("修改比例只能在最上層或最底層修改 OK ");
    case AdjustRefusal::RightsHidden:
      return QStringLiteral("您沒有檢視單價及成本的權限,無法修改比例");
    case AdjustRefusal::ZeroTotal:
      return QStringLiteral("合計為 0,無法依金額調整比例");
    case AdjustRefusal::None:
      break;
  }
  return {};
}

AdjustRefusal adjustmentAllowed(const QuotationModel& m) {
  // Only the root or a leaf passes; any node in between is refused.
  if (m.shownPath() != QuoteTree::RootKey && !m.AtLeaf()) return AdjustRefusal::WrongNode;
  if (m.PricesHidden || m.CostsHidden) return AdjustRefusal::RightsHidden;
  return AdjustRefusal::None;
}

std::optional<double> parseAdjustNumber(const QString& text) {
  // The whole text must be one optional sign and digits, with at most one point; an exponent or a
  // digit group separator fails.
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
  if (!number.match(text).hasMatch()) return std::nullopt;
  return text::readNumber(text);
}

AdjustRefusal SetRatioForAll(QuotationModel& m, const QString& ratioText) {
  if (const AdjustRefusal r = adjustmentAllowed(m); r != AdjustRefusal::None) return r;
  applyToLines(m, [&](QuoteLine& line) {
    line.setCell(ColRatio, ratioText);
    RecalcLineCell(line, ColPrice);
    RecalcLineCell(line, ColAmount);
  });
  return AdjustRefusal::None;
}

AdjustRefusal ScaleToTargetTotal(QuotationModel& m, double target) {
  if (const AdjustRefusal r = adjustmentAllowed(m); r != AdjustRefusal::None) return r;
  // UpdateLineTotals refreshes the totals row, and its sum text is read back as a number.
  const double total = text::readNumber(m.UpdateLineTotals().sum);
  if (total == 0) return AdjustRefusal::ZeroTotal;
  // A total of 1000 and a target of 1200 give a factor of 1.2, so a ratio of 1.5 becomes 1.8.
  const double factor = target / total;
  applyToLines(m, [&](QuoteLine& line) {
    const double ratio = line.number(ColRatio) * factor;
    line.setCell(ColRatio, text::numberText(ratio));
    RecalcLineCell(line, ColPrice);
    RecalcLineCell(line, ColAmount);
    // Price and amount were already computed from the unrounded ratio; only the ratio shown is
    // rounded to 3 decimals.
    line.setCell(ColRatio, text::numberText(text::roundHalfEven(ratio, 3)));
  });
  return AdjustRefusal::None;
}

}  // namespace tavo::quotemodel

#include "quotemodel/pageEnd.h"

#include "platform/text/numbers.h"

namespace tavo::quotemodel {

using tavo::text::numberText;
using tavo::text::readNumber;
using tavo::text::roundHalfEven;

std::optional<PageEndTotals> computePageEndTotals(const PageEndInput& in) {
  auto bit = [](int v) { return v == 0 || v == 1; };
  if (!bit(in.designCounted) || !bit(in.supervisionCounted) || !bit(in.taxCounted)) return std::nullopt;
  PageEndTotals out;
  double n = wholeAmount(in.linesTotal);
  if (!in.designCounted && !in.supervisionCounted) {
    out.totalBeforeTax = wholeAmountText(in.linesTotal);
  } else {
    if (in.designCounted) n += wholeAmount(in.designFee);
    if (in.supervisionCounted) n += wholeAmount(in.supervisionFee);
    out.totalBeforeTax = numberText(n);
  }
  const double discount = wholeAmount(in.discount);
  if (in.taxCounted) {
    const double r = in.taxRate.isEmpty() ? 0 : readNumber(in.taxRate.left(in.taxRate.size() - 1));
    const double tax = roundHalfEven(r / 100 * n);
    out.tax = numberText(tax);
    // The sum of the two whole figures above it, so that 總價 + 稅金 is what the prints total.
    out.totalWithTax = numberText(n + tax);
    out.quotedTotal = numberText(n + tax + discount);
  } else {
    // Without tax the tax figures are cleared, so no stale tax is shown or saved beside the total.
    out.quotedTotal = numberText(n + discount);
  }
  return out;
}

double amountValue(const QString& text) { return tavo::text::readAmount(text).value_or(0); }

double wholeAmount(const QString& text) { return roundHalfEven(amountValue(text)); }

QString wholeAmountText(const QString& text) {
  const std::optional<double> value = tavo::text::readAmount(text);
  if (text.isEmpty() || !value) return text;
  return numberText(roundHalfEven(*value));
}

QString feeAmount(const QString& base, const QString& rate) {
  if (rate.isEmpty()) return {};
  return numberText(roundHalfEven(amountValue(base) * amountValue(rate)));
}

QString percentText(double fraction) {
  return numberText(roundHalfEven(fraction * 100)) + QStringLiteral("%");
}

QString ratePercentText(double fraction) { return numberText(fraction * 100) + QStringLiteral("%"); }

QString ratePercentFormat(double fraction) {
  const QString percent = numberText(fraction * 100);
  const qsizetype point = percent.indexOf(u'.');
  return point < 0 ? QStringLiteral("0%")
                   : QStringLiteral("0.") + QString(percent.size() - point - 1, u'0') + QStringLiteral("%");
}

std::optional<QString> formatTaxRateEntry(const QString& text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  const std::optional<double> v = tavo::text::readAmount(text);
  if (!v) return std::nullopt;
  return percentText(*v);
}

}  // namespace tavo::quotemodel

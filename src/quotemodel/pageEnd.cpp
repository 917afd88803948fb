#include "quotemodel/pageEnd.h"

#include <QLocale>

#include "platform/text/numbers.h"

namespace tavo::quotemodel {

using tavo::text::numberText;
using tavo::text::readNumber;
using tavo::text::roundHalfEven;

std::optional<PageEndTotals> computePageEndTotals(const PageEndInput& in) {
  auto bit = [](int v) { return v == 0 || v == 1; };
  if (!bit(in.designCounted) || !bit(in.supervisionCounted) || !bit(in.taxCounted)) return std::nullopt;
  PageEndTotals out;
  if (!in.designCounted && !in.supervisionCounted) {
    out.totalBeforeTax = in.linesTotal;
  } else {
    double n = readNumber(in.linesTotal);
    if (in.designCounted) n += readNumber(in.designFee);
    if (in.supervisionCounted) n += readNumber(in.supervisionFee);
    out.totalBeforeTax = numberText(n);
  }
  const double n = readNumber(out.totalBeforeTax);
  if (in.taxCounted) {
    const double r = in.taxRate.isEmpty() ? 0 : readNumber(in.taxRate.left(in.taxRate.size() - 1));
    out.tax = in.taxRate.isEmpty() ? QStringLiteral("0") : numberText(roundHalfEven(r / 100 * n));
    out.totalWithTax = numberText(roundHalfEven(in.taxRate.isEmpty() ? n : (1 + r / 100) * n));
    out.quotedTotal = numberText(readNumber(out.totalWithTax) + readNumber(in.discount));
  } else {
    // Without tax the tax figures are cleared, so no stale tax is shown or saved beside the total.
    out.quotedTotal = numberText(n + readNumber(in.discount));
  }
  return out;
}

QString feeAmount(const QString& base, const QString& rate) {
  if (rate.isEmpty()) return {};
  return numberText(readNumber(base) * readNumber(rate));
}

QString percentText(double fraction) {
  return numberText(roundHalfEven(fraction * 100)) + QStringLiteral("%");
}

std::optional<QString> formatTaxRateEntry(const QString& text) {
  bool ok = false;
  const double v = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return percentText(v);
}

}  // namespace tavo::quotemodel

/*
 * Works out the figures at the foot of a quotation from the lines total, the fees, the tax rate
 * and the discount, all held as texts. computePageEndTotals does the arithmetic. workedOutFigures
 * recomputes a fee's amount when its base or rate changed and collects six figures.
 * firstFigureOverLimit compares the figures of a candidate with those of the current page end to
 * find the first changed figure that is too large. The remaining functions read amounts and format
 * percentages.
 */
#include "quotemodel/pageEnd.h"

#include "platform/text/numbers.h"

namespace tavo::quotemodel {

using tavo::text::numberText;
using tavo::text::readNumber;
using tavo::text::roundHalfEven;

namespace {

// The tax rate in percent: a percentage reads as printed ("1,000%" is a thousand, not 1); any other text
// reads its number before the last character, as the rate's box always held "5%".
double taxPercent(const QString& rate) {
  // An empty rate reads as 0%.
  if (rate.isEmpty()) return 0;
  const QString trimmed = rate.trimmed();
  // A trailing ASCII or full-width percent sign both mark a percentage.
  if (trimmed.endsWith(u'%') || trimmed.endsWith(QChar(0xFF05))) {
    // Read as the percentage itself, not as a fraction times 100, which would move a half ("7%").
    const QString percent = trimmed.chopped(1);
    if (!percent.trimmed().isEmpty())
      if (const std::optional<double> value = tavo::text::readAmount(percent)) return *value;
  }
  // Otherwise, or when the part before the sign does not read, the last character is dropped and
  // the rest is read as a number.
  return readNumber(rate.left(rate.size() - 1));
}

}  // namespace

std::optional<PageEndTotals> computePageEndTotals(const PageEndInput& in) {
  // Each flag must be 0 or 1; any other value gives no totals at all.
  auto bit = [](int v) { return v == 0 || v == 1; };
  if (!bit(in.designCounted) || !bit(in.supervisionCounted) || !bit(in.taxCounted)) return std::nullopt;
  PageEndTotals out;
  double n = wholeAmount(in.linesTotal);
  if (!in.designCounted && !in.supervisionCounted) {
    // With no fee counted the total is the lines total rounded to a whole amount; an unreadable
    // text is kept as it is.
    out.totalBeforeTax = wholeAmountText(in.linesTotal);
  } else {
    // Each fee that is counted is rounded to a whole amount before it is added.
    if (in.designCounted) n += wholeAmount(in.designFee);
    if (in.supervisionCounted) n += wholeAmount(in.supervisionFee);
    out.totalBeforeTax = numberText(n);
  }
  const double discount = wholeAmount(in.discount);
  if (in.taxCounted) {
    const double r = taxPercent(in.taxRate);
    // A rate of 5% on 1000 gives a tax of 50.
    const double tax = roundHalfEven(r / 100 * n);
    out.tax = numberText(tax);
    // The sum of the two whole figures above it, so that 總價 + 稅金 is what the prints total.
    out.totalWithTax = numberText(n + tax);
    // The discount is added as given, so it lowers the total only when it is negative.
    out.quotedTotal = numberText(n + tax + discount);
  } else {
    // Without tax the tax figures are cleared, so no stale tax is shown or saved beside the total.
    out.quotedTotal = numberText(n + discount);
  }
  return out;
}

PageEndInput pageEndInput(const PageEnd& p, const QString& linesTotal) {
  PageEndInput in;
  in.linesTotal = linesTotal;
  in.designCounted = p.designCounted;
  in.supervisionCounted = p.supervisionCounted;
  in.taxCounted = p.taxCounted;
  in.designFee = p.designFee.amount;
  in.supervisionFee = p.supervisionFee.amount;
  in.taxRate = p.taxRate;
  in.discount = p.discount;
  return in;
}

namespace {

// The figures a page end shows, worked out over a lines total; a figure not worked out is empty.
std::array<QString, 6> workedOutFigures(const PageEnd& current, PageEnd p, const QString& linesTotal) {
  for (FeeLine PageEnd::*fee : {&PageEnd::designFee, &PageEnd::supervisionFee}) {
    const FeeLine& was = current.*fee;
    FeeLine& now = p.*fee;
    // A fee amount is recomputed only when its base or rate differs from the current page end;
    // otherwise the stored amount is kept.
    if (now.base != was.base || now.rate != was.rate) now.amount = feeAmount(now.base, now.rate);
  }
  PageEndInput in = pageEndInput(p, linesTotal);
  const std::optional<PageEndTotals> out = computePageEndTotals(in);
  // Figures 0 and 1 are the fees, and figures 2 to 5 the totals; the totals stay empty when a flag
  // is out of range.
  std::array<QString, 6> figures{p.designFee.amount, p.supervisionFee.amount};
  if (out) {
    figures[2] = out->totalBeforeTax;
    figures[3] = out->tax;
    figures[4] = out->totalWithTax;
    figures[5] = out->quotedTotal;
  }
  // With tax not counted, figure 3 still holds the tax as if it were counted, so its size is
  // checked too.
  if (in.taxCounted == 0 && (in.designCounted == 0 || in.designCounted == 1) &&
      (in.supervisionCounted == 0 || in.supervisionCounted == 1)) {
    in.taxCounted = 1;
    figures[3] = computePageEndTotals(in)->tax;
  }
  return figures;
}

}  // namespace

std::optional<PageEndFigure> firstFigureOverLimit(const PageEnd& current, const PageEnd& candidate,
                                                  const QString& linesTotal) {
  // The current page end against itself is the baseline, so no fee of it is recomputed.
  const std::array<QString, 6> was = workedOutFigures(current, current, linesTotal);
  const std::array<QString, 6> now = workedOutFigures(current, candidate, linesTotal);
  for (size_t i = 0; i < now.size(); ++i) {
    // Only a figure that changed and is not empty is checked, so a figure that was already too
    // large and is unchanged does not stop the edit. Figure i is reported as PageEndFigure(i).
    if (now[i] != was[i] && !now[i].isEmpty() && !tavo::text::amountFits(amountValue(now[i])))
      return PageEndFigure(i);
  }
  return std::nullopt;
}

QString figureCaption(PageEndFigure figure, const PageEnd& pageEnd) {
  const auto feeName = [](const FeeLine& fee) {
    const QString name = fee.name.trimmed();
    return name.isEmpty() ? QStringLiteral("費用") : name;
  };
  switch (figure) {
    case PageEndFigure::DesignFee:
      return feeName(pageEnd.designFee);
    case PageEndFigure::SupervisionFee:
      return feeName(pageEnd.supervisionFee);
    case PageEndFigure::TotalBeforeTax:
      return QStringLiteral("總價");
    case PageEndFigure::Tax:
      return QStringLiteral("稅金");
    case PageEndFigure::TotalWithTax:
      return QStringLiteral("含稅總價");
    case PageEndFigure::QuotedTotal:
      return QStringLiteral("報價總價");
  }
  return {};
}

QString quotedEntry(const QString& typed) {
  if (typed.size() <= kQuotedEntryLength) return typed;
  // A pair of UTF-16 halves is never split.
  const int head =
      typed.at(kQuotedEntryLength - 1).isHighSurrogate() ? kQuotedEntryLength - 1 : kQuotedEntryLength;
  return typed.left(head) + QStringLiteral("…");
}

bool tooLargeToRead(const std::function<std::optional<double>(const QString&)>& read, const QString& text) {
  // A text that reads is not too large.
  if (read(text)) return false;
  // Digits 1 to 9 become 0, so that a text failing only by its size reads once zeroed:
  // "99999999999999999999" becomes all zeros. A text with no such digit is never too large.
  QString zeroed = text;
  for (QChar& c : zeroed) {
    if (c >= u'1' && c <= u'9') c = u'0';
    if (c >= QChar(0xFF11) && c <= QChar(0xFF19)) c = QChar(0xFF10);  // full-width
  }
  return zeroed != text && read(zeroed).has_value();
}

double amountValue(const QString& text) { return tavo::text::readAmount(text).value_or(0); }

// An unreadable text counts as 0, and any other value is rounded half to even to a whole amount.
double wholeAmount(const QString& text) { return roundHalfEven(amountValue(text)); }

QString wholeAmountText(const QString& text) {
  const std::optional<double> value = tavo::text::readAmount(text);
  // An empty or unreadable text is returned unchanged rather than as "0".
  if (text.isEmpty() || !value) return text;
  return numberText(roundHalfEven(*value));
}

QString feeAmount(const QString& base, const QString& rate) {
  // An empty rate gives an empty amount, not "0".
  if (rate.isEmpty()) return {};
  return numberText(roundHalfEven(amountValue(base) * amountValue(rate)));
}

QString percentText(double fraction) {
  // A fraction of 0.05 gives "5%".
  return numberText(roundHalfEven(fraction * 100)) + QStringLiteral("%");
}

// The same as percentText but unrounded: 0.125 gives "12.5%".
QString ratePercentText(double fraction) { return numberText(fraction * 100) + QStringLiteral("%"); }

QString ratePercentFormat(double fraction) {
  const QString percent = numberText(fraction * 100);
  const qsizetype point = percent.indexOf(u'.');
  // The pattern has one zero per decimal of the percentage: 0.125 gives "12.5", so the pattern is
  // "0.0%".
  return point < 0 ? QStringLiteral("0%")
                   : QStringLiteral("0.") + QString(percent.size() - point - 1, u'0') + QStringLiteral("%");
}

std::optional<QString> formatTaxRateEntry(const QString& text) {
  // A blank or unreadable entry gives nothing; a readable value is taken as a fraction, so 0.05
  // becomes "5%".
  if (text.trimmed().isEmpty()) return std::nullopt;
  const std::optional<double> v = tavo::text::readAmount(text);
  if (!v) return std::nullopt;
  return percentText(*v);
}

}  // namespace tavo::quotemodel

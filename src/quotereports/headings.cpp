/*
 * Splits group paths at the tree's separator, turns a heading level and counter into its numeral,
 * and spells a whole amount in capital numerals. HeadingNumbers::next compares each path with the
 * one before it and keeps its counters between calls, so one instance serves one list and must see
 * its groups in print order.
 */
#include "quotereports/headings.h"

#include <cmath>

#include "platform/text/numbers.h"
#include "platform/text/numerals.h"
#include "quotemodel/quotetree.h"

namespace tavo::quotereports {

QStringList splitPath(const QString& path) { return path.split(quotemodel::QuoteTree::PathSeparator); }

int pathLevels(const QString& path) {
  // Ｑ gives 0 separators, Ｑ‧A‧T gives 2.
  return path.isEmpty() ? 0 : int(path.count(quotemodel::QuoteTree::PathSeparator));
}

QString headingNumeral(int level, int number) {
  if (number < 1) return {};
  switch (level) {
    case 1:
      return text::ToChineseCapitalNumerals(number);
    case 2:
      return text::ToChineseNumerals(number);
    case 3:
    case 4: {
      // No wrap after Z or z: the 27th heading takes the character that follows.
      const char32_t code = char32_t((level == 3 ? 64 : 96) + number);
      return QString::fromUcs4(&code, 1);
    }
    default:
      return {};
  }
}

QList<Heading> HeadingNumbers::next(const QString& path) {
  const QStringList parts = path.isEmpty() ? QStringList() : splitPath(path);
  QList<Heading> headings;
  bool changed = false;
  // Element 0 is the root and never gets a heading.
  for (int level = 1; level < int(parts.size()) && level <= HeadingLevels; ++level) {
    // Once a level changes, every deeper one counts as changed: after Ｑ‧A‧T, the path Ｑ‧B‧T writes
    // headings at levels 1 and 2 though T is equal.
    changed = changed || level >= int(previous_.size()) || parts[level] != previous_[level];
    if (!changed) continue;
    ++counters_[level];
    for (int deeper = level + 1; deeper <= HeadingLevels; ++deeper) counters_[deeper] = 0;
    headings.append({level, counters_[level], headingNumeral(level, counters_[level]), parts[level]});
  }
  previous_ = parts;
  return headings;
}

QString AmountInWords(double amount) {
  if (!std::isfinite(amount)) return {};
  const double whole = text::roundHalfEven(amount, 0);
  // Rounding comes first, so 0.5 becomes 0 and gives the empty text.
  if (whole == 0) return {};
  const QString words = text::ToChineseCapitalNumerals(text::numberText(std::fabs(whole)));
  return whole < 0 ? QStringLiteral("負") + words : words;
}

}  // namespace tavo::quotereports

/*
 * Builds record numbers: numberPrefix takes a name's first character, upper-cased if it is a Latin
 * letter, else its stroke class; nextNumber scans the stored numbers under that prefix for the
 * highest all-digit sequence and returns one more.
 */
#include "records/core/recordnumbers.h"

#include <limits>

#include "platform/text/big5order.h"

namespace tavo::records {

std::optional<QString> numberPrefix(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  const QChar first = name.front();
  const QChar upper = first.toUpper();
  // A name starting with "b" gives the prefix "B".
  if (upper >= u'A' && upper <= u'Z') return QString(upper);
  return text::StrokeClass(QString(first));
}

QString nextNumber(const QString& prefix, const QStringList& storedNumbers) {
  std::optional<qulonglong> highest;
  for (const QString& number : storedNumbers) {
    // The prefix matches without letter case, so "a012" counts under "A".
    if (!number.startsWith(prefix, Qt::CaseInsensitive)) continue;
    const QStringView sequence = QStringView(number).mid(prefix.size());
    if (sequence.isEmpty()) continue;
    bool digitsOnly = true;
    for (QChar c : sequence) digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    if (!digitsOnly) continue;
    bool ok = false;
    const qulonglong n = sequence.toULongLong(&ok);
    // Too long to read as a number, or with no room left to count on.
    if (!ok || n == std::numeric_limits<qulonglong>::max()) continue;
    if (!highest || n > *highest) highest = n;
  }
  // With no usable number the sequence starts at 1, giving "A001".
  const qulonglong next = highest ? *highest + 1 : 1;
  // Width 3 pads 7 to "007"; longer values such as 1000 stay as they are.
  return prefix + QStringLiteral("%1").arg(next, 3, 10, QChar(u'0'));
}

}  // namespace tavo::records

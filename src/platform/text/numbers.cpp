/*
 * Reads and writes numbers as the program's text shows them. readNumber reads leniently, while
 * readAmount and readRate check the form strictly and then hand the digits to readNumber. Rounding
 * and numberText both work on a 15-significant-digit decimal view of the double (Decimal15), so
 * binary noise past 15 digits never shows up in a rounded value or its text. ROC dates count years
 * as the year minus 1911.
 */
#include "platform/text/numbers.h"

#include <locale.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavo::text {
namespace {

// The value as 15 significant decimal digits: value = sign * digits * 10^(exp10 - 14).
struct Decimal15 {
  bool negative = false;
  long long digits = 0;  // 0 or 10^14 <= digits < 10^15
  int exp10 = 0;
};

// "%.14e" gives one digit, a point, 14 digits and the exponent. For example, 0.1 gives
// "1.00000000000000e-01", which yields digits 100000000000000 and exp10 -1. Only digits are kept,
// so whatever decimal point the locale prints does not matter.
Decimal15 toDecimal15(double value) {
  Decimal15 d;
  // Zero, NaN and the infinities all give digits 0; callers treat that as zero.
  if (value == 0 || !std::isfinite(value)) return d;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  std::string digits;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  d.digits = std::stoll(digits);
  d.exp10 = std::atoi(p + 1);
  return d;
}

long long pow10ll(int n) {
  long long r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// U+3000, the full-width space, also counts as blank.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x3000); }

}  // namespace

double readNumber(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && isBlank(text.at(i))) ++i;
  bool negative = false;
  if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
    negative = text.at(i) == u'-';
    ++i;
  }
  // Up to 15 digits are exact in a double, and so is every 10^k up to 10^22: their quotient is then
  // rounded once, to the very double strtod gives. Longer numbers go through strtod.
  const qsizetype start = i;
  long long digits = 0;
  int digitCount = 0;
  int decimals = 0;
  bool seenPoint = false;
  // Blanks between digits are skipped, so "1 234" reads 1234. The loop lets a 16th digit in and
  // stops there, which sends the number to the strtod path below.
  for (; i < n && digitCount <= 15; ++i) {
    const QChar c = text.at(i);
    if (isBlank(c)) continue;
    if (c >= u'0' && c <= u'9') {
      digits = digits * 10 + (c.unicode() - u'0');
      ++digitCount;
      if (seenPoint) ++decimals;
    } else if (c == u'.' && !seenPoint) {
      seenPoint = true;
    } else {
      // Any other character ends the number, so "12abc" reads 12 and an exponent such as "1e5"
      // reads 1.
      break;
    }
  }
  // Text with no digits, such as "", "-" or "abc", reads 0.
  if (digitCount == 0) return 0;
  if (digitCount <= 15) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // decimals is never more than digitCount, so the table index stays in range. For example,
    // "12.50" gives digits 1250 and decimals 2, and 1250 / 1e2 = 12.5.
    const double v = double(digits) / kPowers[decimals];
    return negative ? -v : v;
  }
  std::string number;
  seenPoint = false;
  // The strtod path reads again from the first digit with the same rules, collecting plain ASCII
  // for strtod.
  for (i = start; i < n; ++i) {
    const QChar c = text.at(i);
    if (isBlank(c)) continue;
    if (c >= u'0' && c <= u'9') {
      number.push_back(char(c.unicode()));
    } else if (c == u'.' && !seenPoint) {
      seenPoint = true;
      number.push_back('.');
    } else {
      break;
    }
  }
  // Read in the "C" locale: "." is the decimal point whatever the process locale is; plain strtod would
  // follow LC_NUMERIC and read "3.5" as 3 under a locale whose decimal point is a comma.
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
  const double v = strtod_l(number.c_str(), nullptr, cLocale);
  return negative ? -v : v;
}

std::optional<double> readAmount(const QString& text) {
  QString s;
  s.reserve(text.size());
  for (const QChar c : text) {
    char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) u -= 0xFEE0;  // the full-width forms of ASCII
    if (u == 0x2212 || u == 0xFE63) u = u'-';     // the minus sign, the small hyphen-minus
    if (u == 0xFE62) u = u'+';
    // Blanks are dropped everywhere, not only at the ends.
    if (!isBlank(QChar(u))) s += QChar(u);
  }
  // A blank field is an amount of zero, not a refusal.
  if (s.isEmpty()) return 0.0;
  const auto isSign = [](QChar c) { return c == u'-' || c == u'+'; };
  bool negative = false;
  if (isSign(s.front())) {
    negative = s.front() == u'-';
    s.remove(0, 1);
  } else if (isSign(s.back())) {
    negative = s.back() == u'-';
    s.chop(1);
  }
  const qsizetype point = s.indexOf(u'.');
  const QString whole = point < 0 ? s : s.left(point);
  const QString fraction = point < 0 ? QString() : s.mid(point + 1);
  const auto digitsOnly = [](const QString& t) {
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  };
  const QStringList groups = whole.split(u',');
  for (qsizetype i = 0; i < groups.size(); ++i) {
    const qsizetype n = groups[i].size();
    // With commas, the first group needs 1 to 3 digits and each later group exactly 3: "1,234,567"
    // passes, but "12,34" and "1,,234" do not. Without commas, any length passes.
    const bool sized = groups.size() == 1 || (i == 0 ? n >= 1 && n <= 3 : n == 3);
    if (!sized || !digitsOnly(groups[i])) return std::nullopt;
  }
  // ".5" and "5." are accepted, but "." alone is not.
  if (!digitsOnly(fraction) || whole.size() + fraction.size() == 0) return std::nullopt;
  const double value = readNumber(groups.join(QString()) + u'.' + fraction);
  // A number too long for a double comes back from strtod as infinity and is refused.
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> readRate(const QString& text) {
  QString t = text;
  while (!t.isEmpty() && isBlank(t.back())) t.chop(1);
  if (t.isEmpty() || (t.back() != u'%' && t.back() != QChar(0xFF05))) return readAmount(t);
  t.chop(1);
  // Without this check, an empty percent would read as 0 through readAmount.
  if (t.trimmed().isEmpty()) return std::nullopt;  // a sign alone, "%", is no rate
  const std::optional<double> percent = readAmount(t);
  if (!percent) return std::nullopt;
  // "12.5%" gives 0.125.
  return *percent / 100;
}

bool amountFits(double value) { return std::isfinite(value) && std::abs(roundHalfEven(value)) <= kMaxAmount; }

double roundHalfEven(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  const Decimal15 d = toDecimal15(value);
  if (d.digits == 0) return 0;
  // For example, 2.675 at 2 decimals gives digits 267500000000000, exp10 0 and shift -12. Then p =
  // 10^12, q = 267 and r is exactly half, so the odd q rounds up to 268, giving 2.68, even though
  // the double itself lies just below 2.675.
  const int shift = d.exp10 - 14 + decimals;  // value * 10^decimals = digits * 10^shift
  // No digit lies past the place asked for, so the value is only rebuilt from its 15 digits.
  if (shift >= 0) return (d.negative ? -1.0 : 1.0) * double(d.digits) * std::pow(10.0, d.exp10 - 14);
  // Here p would be at least 10^16 while digits < 10^15, so the value is under half a unit and
  // rounds to zero. This check also keeps pow10ll within long long.
  if (shift < -15) return 0;
  const long long p = pow10ll(-shift);
  long long q = d.digits / p;
  const long long r = d.digits % p;
  const long long half = p / 2;
  if (r > half || (r == half && (q % 2) == 1)) ++q;
  double result =
      decimals >= 0 ? double(q) / std::pow(10.0, decimals) : double(q) * std::pow(10.0, -decimals);
  // Returning plain 0 keeps a negative value that rounds to zero from giving -0.
  if (result == 0) return 0;
  return d.negative ? -result : result;
}

int toInt16(double value) {
  if (std::isnan(value)) return 0;
  // For example, 2.5 gives 2 and 40000 gives 32767.
  return int(std::clamp(roundHalfEven(value, 0), -32768.0, 32767.0));
}

QString numberText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  Decimal15 d = toDecimal15(value);
  if (d.digits == 0) return QStringLiteral("0");
  std::string digits = std::to_string(d.digits);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // For example, 1234.5 gives trimmed digits "12345" with exp10 3, so the point goes after 4
  // digits: "1234.5". Likewise 0.05 gives "5" with pointAfter -1, so the text is "0.05". No
  // exponent form is ever written.
  const int pointAfter = d.exp10 + 1;  // digits before the decimal point
  std::string out;
  if (pointAfter <= 0) {
    out = "0." + std::string(-pointAfter, '0') + digits;
  } else if (pointAfter >= int(digits.size())) {
    out = digits + std::string(pointAfter - digits.size(), '0');
  } else {
    out = digits.substr(0, pointAfter) + "." + digits.substr(pointAfter);
  }
  if (d.negative) out.insert(out.begin(), '-');
  return QString::fromStdString(out);
}

int significantDigits(const QString& text) {
  int digits = 0;
  for (QChar c : text) {
    if (c >= QChar(0xFF10) && c <= QChar(0xFF19)) c = QChar(c.unicode() - 0xFEE0);  // full-width
    if (c < u'0' || c > u'9') continue;
    // Leading zeros, including those after a point, are not counted: "0.050" gives 2. Signs,
    // points and any other characters are skipped.
    if (digits > 0 || c != u'0') ++digits;
  }
  return digits;
}

QString rocDate(const QDate& date) {
  if (!date.isValid()) return {};
  // Fields are not padded. A date before 1912 gives a year of zero or less, which parseRocDate
  // refuses.
  return QStringLiteral("%1/%2/%3").arg(date.year() - 1911).arg(date.month()).arg(date.day());
}

QString rocDatePadded(const QDate& date) {
  if (!date.isValid()) return {};
  return QStringLiteral("%1/%2/%3")
      .arg(date.year() - 1911, 2, 10, QChar(u'0'))
      .arg(date.month(), 2, 10, QChar(u'0'))
      .arg(date.day(), 2, 10, QChar(u'0'));
}

QDate parseRocDate(const QString& text) {
  const QStringList parts = text.trimmed().split(u'/');
  if (parts.size() != 3) return {};
  bool ok1 = false, ok2 = false, ok3 = false;
  const int y = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2), d = parts[2].toInt(&ok3);
  if (!ok1 || !ok2 || !ok3 || y <= 0) return {};
  // A month or day out of range gives an invalid QDate, so callers must test isValid.
  return QDate(y + 1911, m, d);
}

}  // namespace tavo::text

/*
 * Turns amounts into printed text: GroupThousands puts commas into a decimal text, and the numeral
 * functions spell a digit string in common or capital Chinese numerals. numerals first maps each
 * ASCII digit to its table numeral, then cuts the result into groups of four from the right. group
 * spells each group with place units, and numerals joins the groups with 萬 and 億.
 */
#include "platform/text/numerals.h"

namespace tavo::text {

// The sign and fraction are split off first so only whole digits get commas: "-1234567.5" gives
// "-", "1234567" and ".5", then "-1,234,567.5".
QString GroupThousands(const QString& digits) {
  QString sign, whole = digits, fraction;
  if (whole.startsWith(u'-') || whole.startsWith(u'+')) {
    sign = whole.left(1);
    whole = whole.mid(1);
  }
  const qsizetype point = whole.indexOf(u'.');
  if (point >= 0) {
    fraction = whole.mid(point);
    whole = whole.left(point);
  }
  QString out;
  while (whole.size() > 3) {
    out = u',' + whole.right(3) + out;
    whole.chop(3);
  }
  return sign + whole + out + fraction;
}

QString GroupThousands(long long value) { return GroupThousands(QString::number(value)); }

namespace {

// digits is indexed by digit value, units by the power of ten of a place.
struct NumeralTable {
  const char16_t* digits;    // numerals of 0..9
  const char16_t* units[9];  // units[p] for p = 1..8
};

const NumeralTable kCommon = {u"零一二三四五六七八九",
                              {u"", u"十", u"佰", u"仟", u"萬", u"十萬", u"佰萬", u"仟萬", u"億"}};
const NumeralTable kCapital = {u"零壹貳參肆伍陸柒捌玖",
                               {u"", u"拾", u"佰", u"仟", u"萬", u"十萬", u"佰萬", u"仟萬", u"億"}};

// Walks the places from tens upward, building d from the right; a zero adds one 零 only when d does
// not already start with one. So "1005" gives 一仟零五, and trailing zeros are chopped so "1000" gives
// 一仟.
QString group(const QString& e, const NumeralTable& t) {
  const QChar zero(t.digits[0]);
  const qsizetype n = e.size();
  QString d;
  for (qsizetype p = 1; p <= n - 1; ++p) {
    const QChar c = e.at(n - 1 - p);
    if (c != zero) {
      d = c + QString::fromUtf16(t.units[qMin<qsizetype>(p, 8)]) + d;
    } else if (!d.startsWith(zero)) {
      d = zero + d;
    }
  }
  if (n > 0 && e.at(n - 1) != zero) d += e.at(n - 1);
  while (d.endsWith(zero)) d.chop(1);
  return d;
}

QString numerals(const QString& digits, const NumeralTable& t) {
  QString n;
  for (QChar c : digits) {
    // Any non-digit, a sign included, empties the whole result.
    if (c < u'0' || c > u'9') return {};
    n += QChar(t.digits[c.unicode() - u'0']);
  }
  const qsizetype len = n.size();
  if (len <= 5) return group(n, t);
  // A group of four zeros adds nothing, not even its 萬: 100000000 reads 一億, not 一億萬.
  auto withUnit = [&](const QString& g, const char16_t* unit) {
    return g.isEmpty() ? g : g + QString::fromUtf16(unit);
  };
  if (len <= 8) return withUnit(group(n.left(len - 4), t), u"萬") + group(n.right(4), t);
  // The last four digits are the ones group, the four before them the 萬 group, and the rest goes
  // before 億.
  QString tenThousands = group(n.mid(len - 8, 4), t);
  QString ones = group(n.right(4), t);
  QString out = group(n.left(len - 8), t) + QStringLiteral("億");
  if (!tenThousands.isEmpty()) {
    out += tenThousands + QStringLiteral("萬");
  } else if (!ones.isEmpty() && !ones.startsWith(QChar(t.digits[0]))) {
    out += QChar(t.digits[0]);  // 100001234: 一億零一仟二佰三十四
  }
  return out + ones;
}

}  // namespace

QString ToChineseNumerals(const QString& digits) { return numerals(digits, kCommon); }
QString ToChineseNumerals(long long value) {
  // Negative values give empty text.
  return value < 0 ? QString() : numerals(QString::number(value), kCommon);
}
QString ToChineseCapitalNumerals(const QString& digits) { return numerals(digits, kCapital); }
QString ToChineseCapitalNumerals(long long value) {
  return value < 0 ? QString() : numerals(QString::number(value), kCapital);
}

}  // namespace tavo::text

#pragma once
// Amounts as they are printed: digits grouped by thousands, whole numbers in Chinese numerals.
#include <QString>

namespace tavo::text {

// "," between groups of three whole-number digits; a sign and a fraction are kept as they are.
QString GroupThousands(const QString& digits);
QString GroupThousands(long long value);

// Whole numbers in common (一二三, 十) and capital (壹貳參, 拾) numerals. Digits only, at most 17.
QString ToChineseNumerals(const QString& digits);
QString ToChineseNumerals(long long value);
QString ToChineseCapitalNumerals(const QString& digits);
QString ToChineseCapitalNumerals(long long value);

}  // namespace tavo::text

#pragma once
// Small shared routines: pair texts, stroke class, grouping, Chinese numerals, the spreadsheet-program
// test and a wait that keeps the windows responsive.
#include <QString>
#include <functional>

namespace tavo::shell {

// Two parts joined by ";" (city;address, area code;number). Without ";" both give the whole text.
QString PairFirst(const QString& s);
QString PairSecond(const QString& s);
// Every ";" shown as one blank.
QString PairForDisplay(const QString& s);

// Stroke class "01".."30" of a name's first character in Big5 order, "33" past the last boundary.
QString StrokeClass(const QString& s);

// "," between groups of three whole-number digits; a sign and a fraction are kept as they are.
QString GroupThousands(const QString& digits);
QString GroupThousands(long long value);

// Whole numbers in common (一二三, 十) and capital (壹貳參, 拾) numerals. Digits only, at most 17.
QString ToChineseNumerals(const QString& digits);
QString ToChineseNumerals(long long value);
QString ToChineseCapitalNumerals(const QString& digits);
QString ToChineseCapitalNumerals(long long value);

// A desktop program can open .xlsx files (a registered handler, or LibreOffice on the PATH).
bool IsExcelInstalled();

// Seconds since midnight; injectable so tests can cross midnight.
using SecondsClock = std::function<double()>;
double secondsSinceMidnight();
// Lets window events run until more than `seconds` have passed on the clock (midnight counted).
void WaitSeconds(float seconds, const SecondsClock& clock = secondsSinceMidnight);

}  // namespace tavo::shell

#pragma once
// How numbers are read from and written to the text cells of quotation lines and settings files.
#include <QDate>
#include <QString>
#include <optional>

namespace tavo::text {

// The longest number at the start of text, as the original runtime read cells: leading blanks skipped,
// an optional sign, digits with at most one "." as decimal point; blanks between digits are skipped too.
// Empty text or text without a leading number reads as 0.
double readNumber(const QString& text);

// An amount as a person types it or reads it off a print, never cut at a character it does not expect:
// blanks anywhere are passed over; full-width digits, point, comma and signs count as their ASCII forms;
// "," only as a thousands separator (groups of three before the point, "1,234.56"); one sign, before the
// digits or after them ("1234-"). Empty text is 0. Any other text ("abc", "1,5", "12a", a comma after
// the point) is no amount: nullopt; neither is a number too large for a double (330 nines).
std::optional<double> readAmount(const QString& text);

// A rate as typed or as a print writes it: a factor read as readAmount ("0.045", "4.5" is 4.5 times), or
// a percentage of one ("4.5%", "４.５％" are 0.045). Empty text is 0; anything else is nullopt.
std::optional<double> readRate(const QString& text);

// The most digits an amount or rate of the page end holds before its point: every label and print cell
// shows such a figure whole.
inline constexpr int kMaxAmountWholeDigits = 12;
// The largest such figure, 999,999,999,999.
inline constexpr double kMaxAmount = 999'999'999'999.0;
// True when the value, rounded half to even to whole units, has at most kMaxAmountWholeDigits digits.
bool amountFits(double value);

// Rounds to `decimals` places, halves to even, on the decimal value a person sees: the double is first
// snapped to 15 significant digits, so 1.015 rounds to 1.02 and 0.125 to 0.12.
double roundHalfEven(double value, int decimals = 0);

// A value as the 16-bit whole numbers of the settings and rights: rounded half to even, then held at
// -32768..32767 instead of wrapping around.
int toInt16(double value);

// Plain decimal text: "." as decimal point, no grouping, at most 15 significant digits, no trailing zeros,
// no exponent ("-0" is written "0").
QString numberText(double value);

// The most significant digits a number entry keeps: what a double holds exactly.
inline constexpr int kMaxSignificantDigits = 15;
// The significant digits of a number as typed: its digits without the leading zeros ("0.0012" has 2,
// "1200" has 4, "12.50" has 4); full-width digits count as digits.
int significantDigits(const QString& text);

// ROC date texts. rocDate: "<year-1911>/<month>/<day>" without leading zeros ("115/12/12", "99/1/5").
// rocDatePadded: "ee/mm/dd" with month and day on two digits and the year on at least two ("115/01/05").
QString rocDate(const QDate& date);
QString rocDatePadded(const QDate& date);
// Reads either form back; an invalid text gives an invalid QDate.
QDate parseRocDate(const QString& text);

}  // namespace tavo::text

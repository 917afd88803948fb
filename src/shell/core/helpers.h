#pragma once
// Small shared routines: pair texts, the spreadsheet-program test and a wait that keeps the windows
// responsive.
#include <QString>
#include <functional>

namespace tavo::shell {

// Two parts joined by ";" (city;address, area code;number). Without ";" both give the whole text.
QString PairFirst(const QString& s);
QString PairSecond(const QString& s);
// Every ";" shown as one blank.
QString PairForDisplay(const QString& s);

// A desktop program can open .xlsx files (a registered handler, or LibreOffice on the PATH).
bool IsExcelInstalled();

// Seconds since midnight; injectable so tests can cross midnight.
using SecondsClock = std::function<double()>;
double secondsSinceMidnight();
// Lets window events run until more than `seconds` have passed on the clock (midnight counted).
void WaitSeconds(float seconds, const SecondsClock& clock = secondsSinceMidnight);

}  // namespace tavo::shell

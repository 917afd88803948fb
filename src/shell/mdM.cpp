#include "shell/mdM.h"

#include <algorithm>

#include "platform/text/numbers.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"

using namespace tavo::text;

namespace mdM {

QStringList defaultPrintRanges() {
  const QStringList sheet = {"A", "1", "G", "7",  "A", "1",  "G", "7",
                             "A", "8", "G", "37", "A", "38", "G", "39"};
  return sheet + sheet;
}

QStringList defaultAutoSaveLines() { return {"1", "10"}; }

void ReadAutoSaveSettings() {
  // A line the file lacks (a missing or short file) reads as the delivered one; a line that is there is
  // taken as written, an empty interval as 0.
  const QStringList defaults = defaultAutoSaveLines();
  const QStringList lines = readSettingsLines(findFileNoCase(programFolder(), "auto.ini"));
  AutoSaveOn = settingsLine(lines, 0, defaults.at(0)) == "1";
  // The interval is a 16-bit count; a longer number is held at its bounds rather than wrapping around.
  AutoSaveMinutes = toInt16(readNumber(settingsLine(lines, 1, defaults.at(1))));
}

void LoadPrintRanges() {
  const QStringList defaults = defaultPrintRanges();
  const QStringList lines = readSettingsLines(findFileNoCase(programFolder(), "Xp.ini"));
  // A file shorter than 32 lines is one the program did not write; take it for the delivered one whole
  // rather than mixing its ranges with defaults.
  const bool complete = lines.size() >= 32;
  for (int i = 0; i < 32; ++i) PrintRanges[i + 1] = complete ? lines.at(i) : defaults.at(i);
  const QStringList fast = readSettingsLines(findFileNoCase(programFolder(), "fastP.ini"));
  FixedHeader = settingsLine(fast, 0).startsWith(u'1');
}

}  // namespace mdM

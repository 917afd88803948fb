/*
 * Reads the autosave, print-range and fixed-header files of the program folder into the session,
 * replacing its values.
 */
#include "shell/core/sessionSettings.h"

#include "shell/core/session.h"

namespace tavo::shell {

void ReadAutoSaveSettings() {
  session().autoSave = AutoSaveSettings::read(settingsPath(AutoSaveSettings::kFileName));
}

void LoadPrintRanges() {
  session().printRanges = PrintRanges::read(settingsPath(PrintRanges::kFileName));
  session().fixedHeader = FixedHeader::read(settingsPath(FixedHeader::kFileName));
}

}  // namespace tavo::shell

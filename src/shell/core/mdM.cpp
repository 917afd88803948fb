/*
 * Reads the autosave, print-range and fixed-header files of the program folder into the shared
 * session, replacing what it held.
 */
#include "shell/core/mdM.h"

#include "shell/core/session.h"

using namespace tavo::shell;

namespace mdM {

void ReadAutoSaveSettings() {
  session().autoSave = AutoSaveSettings::read(settingsPath(AutoSaveSettings::kFileName));
}

void LoadPrintRanges() {
  session().printRanges = PrintRanges::read(settingsPath(PrintRanges::kFileName));
  session().fixedHeader = FixedHeader::read(settingsPath(FixedHeader::kFileName));
}

}  // namespace mdM

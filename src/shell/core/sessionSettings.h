#pragma once
// The routines that read the autosave and print-range settings files into the session, under the names
// the windows call. The session itself (folders, database, user, settings) is shell/core/session.h.

namespace tavo::shell {

// Reads auto.ini into the session's autosave settings.
void ReadAutoSaveSettings();
// Reads Xp.ini and fastP.ini into the session's print ranges and fixed-header switch.
void LoadPrintRanges();

}  // namespace tavo::shell

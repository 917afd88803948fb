#pragma once
// Hand-over values that some windows pass to others, under the names the routines use. What the program
// shares for the whole run (folders, database, user, settings) is the session (shell/session.h).
#include <QString>

namespace mdM {

// Reads auto.ini into the session's autosave settings.
void ReadAutoSaveSettings();
// Reads Xp.ini and fastP.ini into the session's print ranges and fixed-header switch.
void LoadPrintRanges();

}  // namespace mdM


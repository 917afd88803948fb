#pragma once
// The shell's routines that talk to the user: the core's start and database opening with their questions
// and messages put through the program's dialogs, and the windows' fonts. The core (shell/core/) asks and
// tells through callbacks and stays free of widgets.
namespace tavo::shell {

// Maps the font name the windows and templates use, 新細明體, to AR PL UMing and makes it the default.
void installFonts();

// The start's preparation (prepareProgramFolder) with its messages shown: false, after a message box
// with the path and the reason, when the program cannot go on; the files that could not be prepared are
// shown as a warning.
bool startProgramFolder();

}  // namespace tavo::shell

namespace mdM {

// OpenMainDatabase asking and telling through the program's dialogs, as every window's load does.
bool OpenMainDatabase();

}  // namespace mdM

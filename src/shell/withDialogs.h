#pragma once
// The shell's routines that talk to the user: the core's start and database opening with their questions
// and messages put through the program's dialogs, and the windows' fonts. The core (shell/core/) asks and
// tells through callbacks and stays free of widgets.
#include <QString>
#include <optional>

namespace tavo::shell {

// Maps the font name the windows and templates use, 新細明體, to AR PL UMing and makes it the default.
void installFonts();

// The start's preparation (prepareProgramFolder) with its messages shown: false, after a message box
// with the path and the reason, when the program cannot go on; the files that could not be prepared are
// shown as a warning.
bool startProgramFolder();

// The database folder question of OpenMainDatabase as an input box: nullopt when the user cancels or
// answers nothing. The windows that tell the user in their own way pass it with their own message.
std::optional<QString> askDatabaseFolder(const QString& prompt);

}  // namespace tavo::shell

namespace tavo::shell {

// OpenMainDatabase asking and telling through the program's dialogs, as every window's load does.
bool OpenMainDatabase();

}  // namespace tavo::shell

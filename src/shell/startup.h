#pragma once
#include <QString>

namespace tavo::shell {

// Maps the font name the windows and templates use, 新細明體, to AR PL UMing and makes it the default.
void installFonts();

// Creates the program folder on first start and fills what is missing from the delivered data: the
// settings files with their defaults (Mdbpath.ini names the program folder three times, or holds three
// empty lines, which read as the program folder, when Big5 cannot write its name) and the
// delivered databases (createMissingDatabases). Never overwrites a file that is already there. False
// with a message when the folder or a database cannot be made.
bool prepareProgramFolder(QString* error = nullptr);

}  // namespace tavo::shell

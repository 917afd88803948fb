#pragma once
#include <QString>

namespace tavo::shell {

// Creates the program folder on first start and fills what is missing from the delivered data: the
// settings files with their defaults (Mdbpath.ini names the program folder three times, or holds three
// empty lines, which read as the program folder, when Big5 cannot write its name) and the
// delivered databases (createMissingDatabases). Never overwrites a file that is already there, except an
// empty or unreadable settings file, which gets the delivered lines again. Folders are owner-only, files
// owner-only; a folder or delivered file of the program folder that is a symbolic link is refused and
// named in *notPrepared. Stale temporaries of killed saves are removed first. False with a message naming
// the path and the system's reason when the folder or a database cannot be made; what this start created
// is then removed again, so the next start begins afresh. A settings file, template or report file that
// could not be written is named in *notPrepared (one message for all) and the start goes on, since each
// reads as its default or is refused where it is used.
bool prepareProgramFolder(QString* error = nullptr, QString* notPrepared = nullptr);

// A settings file that exists but is empty or cannot be read: its contents are lost, not chosen.
bool settingsFileDamaged(const QString& path);

}  // namespace tavo::shell

#pragma once
// Opening the main database tavo3.mdb from the folders of Mdbpath.ini, with the folder question when
// the database cannot be found.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavo::db {
class Database;
}

namespace tavo::shell {

// Asks for the database folder with the given prompt; nullopt when the user cancels.
using AskFolder = std::function<std::optional<QString>(const QString& prompt)>;
// Shows a plain message (OK only, no title of its own).
using ShowMessage = std::function<void(const QString& message)>;

// Reads Mdbpath.ini into the session's folders (a missing or empty line reads as the program folder) and
// opens <database folder>/tavo3.mdb into the session's main database. When the database is not found
// (3024, 3043, 3044) it asks for the folder once, opens the database there and only then rewrites
// Mdbpath.ini with that folder on all three lines; this run's template and save folders stay as read.
// A cancelled or empty answer, a failed second open or any other error shows the error number and
// description and changes nothing: the main database stays what it was. True when it was replaced.
bool OpenMainDatabase(const AskFolder& askFolder, const ShowMessage& showMessage);
// The form that asks and tells through the program's dialogs is in shell/withDialogs.h.

}  // namespace tavo::shell

namespace tavo::shell {

// <folder>/tavo3.mdb (an existing file of that name in another letter case is taken).
QString mainDatabasePath(const QString& folder);
// Opens the main database of a folder, bringing its structure up to date (openDeliveredDatabase); throws
// tavo::db::DbError as that does.
std::shared_ptr<tavo::db::Database> openMainDatabaseIn(const QString& folder);

}  // namespace tavo::shell

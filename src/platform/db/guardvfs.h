#pragma once
// Inside the database layer: the file system layer every connection opens its files through. It passes
// everything on to SQLite's own, and before a main database file is written it checks that the file under
// its path is still the one the connection opened and read. Another program may cut the file short,
// overwrite it, move another file over it or delete it without taking SQLite's locks; the connection's
// cached pages would then be written into whatever is there, and the save reported as done. A file found
// changed refuses that write and every later one of the connection, and leaves no hot journal that could
// be played into a file put back later. SQLite's own rollback of a crashed writer's journal is never in its
// way: only the file's identity is checked then. The checks of a write: the whole file as the write
// begins, before the first page goes in (after the journal's sync), before the database's sync and as the
// write ends, and the size before every later page.
#include <sqlite3.h>

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace tavo::db::detail {

// What the check found: nothing, or what another program did to the file.
enum class FileChange { None, MovedOrDeleted, Replaced, CutShort, NotADatabase, Changed };

// The name to give sqlite3_open_v2; registered on first use.
const char* guardVfsName();

// The guard of a connection's main database file (SQLite answers SQLITE_FCNTL_FILE_POINTER with the file it
// holds), or null when the file was not opened through the guard.
struct GuardedFile;
GuardedFile* guardOf(sqlite3* handle);

// Checks the file now (the commit's last look before SQLite writes it). Once a change was found the guard
// keeps it: the connection writes nothing more.
FileChange checkFile(GuardedFile* guard);
// The change to tell the user: the one found, or what the file has become since (a copy over the file
// empties it before it writes).
FileChange changeToTell(GuardedFile* guard);

// The moments of a commit where another program's change is hardest to see, or a crash leaves the most to
// repair: the exclusive lock just taken, each sync of the journal, each page written into the database, the
// sync of the database. Tests change the file or end the process there.
enum class GuardPoint { Locked, JournalSync, PageWritten, DatabaseSync };
void setGuardPointHookForTests(std::function<void(GuardPoint)> hook);

// The journals of crashed saves kept aside since the last call because they did not fit the file beside
// them: each as the database's path and the journal's new name.
std::vector<std::pair<QString, QString>> takeJournalsKeptAside();

// The user's message for a change found in the file at `path` by a write (nothing was saved) or a read.
QString fileChangeMessage(FileChange change, const QString& path, bool writing);

}  // namespace tavo::db::detail

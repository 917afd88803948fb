#pragma once
// Inside the database layer: the file system layer every connection opens its files through. It passes
// everything on to SQLite's own, and before a main database file is written it checks that the file under
// its path is still the one the connection opened and read. Another program may cut the file short,
// overwrite it, move another file over it or delete it without taking SQLite's locks; the connection's
// cached pages would then be written into whatever is there, and the save reported as done. A file found
// changed refuses that write and every later one of the connection, and leaves no hot journal that could
// be played into a file put back later.
//
// The checks of a write: the whole file as the write begins and before the first page goes in (after the
// journal's sync); before every later page the path's identity, the size not below what the commit holds
// and the header's bytes 24..39 (change counter, page count, free list) read back. Page 1 goes in without
// those 16 bytes, which go in once every other page is in: until then the file keeps the ones the connection
// read, which a copy over the file changes, beside the commit's own bytes 92..99, which a copy changes too.
// Per page one stat of the path, one write of nothing (it waits out a truncation under way), one fstat and
// one read of the header. A copy that begins between those reads and the page's write can still take that
// one page. A page that reaches the file's end would grow it over a cut made in that moment, to a size every
// later look takes for whole: the page's worth of bytes below it is read before its write and again after,
// and a change is a cut. The whole file again before the database's sync and as the write ends.
//
// A hot journal of a crashed writer is rolled back by SQLite only into the file it was written for. With
// the exclusive lock taken for the rollback, the journal is read as SQLite would play it: where it holds
// page 1 as its commit found it, the file must hold that page's change counter (with its page count: the
// commit had not written page 1 yet) or the next one (it had); where it holds no page 1, the commit never
// wrote the header, so the file's page count must be the pages the journal's header says the commit began
// with. The page sizes must agree either way. A journal that does not fit (a backup copied or moved over
// the file after the crash) is renamed beside the file with the date and time, owner-only, never played;
// the file opens as it is and the opening tells the user where the journal was kept. During the rollback
// itself only the file's identity is checked.
//
// A journal already gone when its commit removes it (another program moved it away after the database's
// sync) leaves the commit done: the file holds it, and no journal is at the path.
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
// repair: the exclusive lock just taken, each sync of the journal, each page of the database right before
// it goes in (every look at the file done) and right after, page 1's held bytes right before they go in
// (a moment right before a page too), the sync of the database. Tests change the file or end the process
// there.
enum class GuardPoint { Locked, JournalSync, PageChecked, PageWritten, DatabaseSync };
void setGuardPointHookForTests(std::function<void(GuardPoint)> hook);

// The journals of crashed saves kept aside since the last call because they did not fit the file beside
// them: each as the database's path and the journal's new name.
std::vector<std::pair<QString, QString>> takeJournalsKeptAside();

// The user's message for a change found in the file at `path` by a write (nothing was saved) or a read.
QString fileChangeMessage(FileChange change, const QString& path, bool writing);

}  // namespace tavo::db::detail

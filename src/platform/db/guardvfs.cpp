#include "platform/db/guardvfs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>

namespace tavo::db::detail {

struct GuardedFile {
  sqlite3_file base;   // what SQLite holds: our methods
  sqlite3_file* real;  // SQLite's own file, in the same allocation right after this
  const char* path;    // valid until xClose
  bool mainDb;
  bool identityKnown;
  dev_t device;
  ino_t inode;
  bool haveVersions;
  // Bytes 24..39 of the header (change counter, page count, free list) as the connection last read or
  // wrote them. SQLite reads them again whenever it takes its shared lock, so while it holds a lock no
  // SQLite writer can have changed them.
  unsigned char versions[16];
  // While the connection writes: the least size the file must have, from the check before the write and
  // the connection's own writes since. A file found smaller was cut by another program in the meantime.
  sqlite3_int64 leastSize;
  // The size the last look at the whole file found.
  sqlite3_int64 sizeSeen;
  FileChange change;
  // The lock SQLite holds on the file through this connection.
  int lockLevel;
  // Inside one exclusive lock: whether the file was checked whole before the first page went into it, and
  // whether a page of this connection's went into it since.
  bool checkedForWrite;
  bool pagesWritten;
  // A hot journal left by a crashed writer is being rolled back: SQLite repairs the content, so only the
  // file's identity is checked until the lock goes back down.
  bool recovering;
  // A write of this connection was refused: what follows until the lock goes down is SQLite's rollback.
  bool refused;
  // The change counter this connection last wrote (bytes 24..27). Another SQLite writer only counts on from
  // it; a file whose counter is older was put back from elsewhere.
  bool haveWritten;
  quint32 writtenCounter;
  // The main database's journal while SQLite has it open, and for a journal its main database.
  GuardedFile* journal;
  GuardedFile* owner;
  // A journal this connection made not hot after a refusal, removed once SQLite has let go of it.
  bool staleJournal;
  dev_t staleDevice;
  ino_t staleInode;
};

namespace {

constexpr int kVersionsAt = 24;
constexpr int kVersionsEnd = 40;
constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: the header's first 16 bytes

sqlite3_vfs* baseVfs() { return static_cast<sqlite3_vfs*>(sqlite3_vfs_find(nullptr)); }

GuardedFile* guarded(sqlite3_file* f) { return reinterpret_cast<GuardedFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return guarded(f)->real; }

quint32 bigEndian32(const unsigned char* p) {
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void noteVersions(GuardedFile* g, const void* buffer, sqlite3_int64 offset, int amount, bool written) {
  if (!g->mainDb || offset > kVersionsAt || offset + amount < kVersionsEnd) return;
  std::memcpy(g->versions, static_cast<const char*>(buffer) + (kVersionsAt - offset), sizeof g->versions);
  g->haveVersions = true;
  if (written) {
    g->haveWritten = true;
    g->writtenCounter = bigEndian32(g->versions);
  }
}

// What a test has the guard do at the moments of a commit where another program's change is hardest to see.
std::function<void(GuardPoint)>& pointHook() {
  static std::function<void(GuardPoint)> hook;
  return hook;
}
void atPoint(const GuardedFile* g, GuardPoint point) {
  if (g->mainDb && pointHook()) pointHook()(point);
}

// How thoroughly the file is judged.
enum class Look {
  Identity,  // only whether the path still names the file: SQLite is about to repair its content
  Plain,     // identity, magic, size against the header, a counter older than this connection wrote
  Locked,    // also the header's counters as the connection last read or wrote them (SQLite holds its lock)
};

// What is wrong with the file under the path, judged from its identity, its header and its size.
FileChange judge(GuardedFile* g, Look look) {
  if (!g->path) return FileChange::None;
  struct stat st {};
  if (::stat(g->path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileChange::MovedOrDeleted;
    return FileChange::None;
  } else if (g->identityKnown && (st.st_dev != g->device || st.st_ino != g->inode)) {
    return FileChange::Replaced;
  }
  if (look == Look::Identity) return FileChange::None;
  sqlite3_file* file = g->real;
  // The path names the connection's own file here, so its size is the open file's.
  sqlite3_int64 size = st.st_size;
  if (!g->identityKnown && file->pMethods->xFileSize(file, &size) != SQLITE_OK) return FileChange::None;
  g->sizeSeen = size;
  // A new database is empty until its first commit.
  if (size == 0) return g->haveVersions ? FileChange::CutShort : FileChange::None;
  unsigned char header[100] = {};
  const int rc = file->pMethods->xRead(file, header, int(sizeof header), 0);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return FileChange::None;
  // A file that begins with anything but the magic is no database, however short; a part of the magic
  // alone is a database cut short.
  const size_t magicRead = size_t(std::min<sqlite3_int64>(size, sizeof kMagic));
  if (std::memcmp(header, kMagic, magicRead) != 0) return FileChange::NotADatabase;
  // Less than the connection wrote or found in it during this write: cut by another program.
  if (g->leastSize >= 0 && size < g->leastSize) return FileChange::CutShort;
  if (size < qint64(sizeof header)) return FileChange::CutShort;
  if (look >= Look::Locked && g->haveVersions && std::memcmp(header + kVersionsAt, g->versions, 16) != 0)
    return FileChange::Changed;
  if (g->haveWritten && qint32(bigEndian32(header + kVersionsAt) - g->writtenCounter) < 0)
    return FileChange::Changed;
  // The page count of the header is valid when the version it was written at is the change counter.
  quint32 pageSize = (quint32(header[16]) << 8) | header[17];
  if (pageSize == 1) pageSize = 65536;
  const quint32 pages = bigEndian32(header + 28);
  // A file may be longer than its pages while a commit that shrinks it is under way, never shorter.
  if (pages > 0 && std::memcmp(header + 92, header + 24, 4) == 0 && qint64(pages) * pageSize > size)
    return FileChange::CutShort;
  return FileChange::None;
}

FileChange check(GuardedFile* g, Look look) {
  if (g->change == FileChange::None) g->change = judge(g, look);
  return g->change;
}

// Cut, overwritten in place or found with a counter not its own: the file under the path holds another
// program's content. Moved, replaced or deleted: the connection's open file is still its own content.
bool contentIsAnother(FileChange change) {
  return change != FileChange::MovedOrDeleted && change != FileChange::Replaced;
}

// Makes the journal of this connection not hot (its header zeroed and synced, as SQLite's own
// journal_mode=persist does), so that neither SQLite's rollback nor a later opening plays it into the file
// now under the path. It is removed once SQLite has let go of it.
void neutralizeJournal(GuardedFile* g) {
  GuardedFile* j = g->journal;
  if (!j || !j->real->pMethods) return;
  static const unsigned char zeros[28] = {};
  if (j->real->pMethods->xWrite(j->real, zeros, int(sizeof zeros), 0) == SQLITE_OK)
    j->real->pMethods->xSync(j->real, SQLITE_SYNC_NORMAL);
  struct stat st {};
  if (j->path && ::stat(j->path, &st) == 0) {
    g->staleJournal = true;
    g->staleDevice = st.st_dev;
    g->staleInode = st.st_ino;
  }
}

// Once SQLite has closed the journal made not hot: removed, if the path still names that very file.
void removeStaleJournal(GuardedFile* g) {
  if (!g->staleJournal || g->journal || !g->path) return;
  g->staleJournal = false;
  const std::string name = std::string(g->path) + "-journal";
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && st.st_dev == g->staleDevice && st.st_ino == g->staleInode)
    ::unlink(name.c_str());
}

// The guard refuses a write of the connection: the file is no longer its own. What SQLite rolls back next
// goes only into the connection's own content (a file moved away, whose pages were already written), and
// its journal never outlives the refusal as a hot one. The system's error number is cleared, so the
// failure is not told by whatever call failed last.
int refuse(GuardedFile* g, int code) {
  if (!g->refused) {
    g->refused = true;
    if (contentIsAnother(g->change) || !g->pagesWritten) neutralizeJournal(g);
  }
  errno = 0;
  return code;
}

// What SQLite writes after a refusal is its rollback: it may go only into the connection's own content.
bool rollbackMayWrite(const GuardedFile* g) { return !contentIsAnother(g->change) && g->pagesWritten; }

// The file methods: SQLite's own, with the main database's writes guarded.
int guardClose(sqlite3_file* f) {
  GuardedFile* g = guarded(f);
  sqlite3_file* r = g->real;
  if (g->owner) {
    g->owner->journal = nullptr;
    g->owner = nullptr;
  }
  if (g->journal) {
    g->journal->owner = nullptr;
    g->journal = nullptr;
  }
  const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  if (g->mainDb) removeStaleJournal(g);
  f->pMethods = nullptr;
  return rc;
}
int guardRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  const int rc = real(f)->pMethods->xRead(real(f), buffer, amount, offset);
  if (rc == SQLITE_OK) noteVersions(guarded(f), buffer, offset, amount, false);
  return rc;
}
int guardWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  GuardedFile* g = guarded(f);
  if (g->mainDb && !g->recovering) {
    if (g->refused) {
      if (!rollbackMayWrite(g)) return refuse(g, SQLITE_IOERR_WRITE);
    } else {
      // The whole file is checked again right before the first page of a commit goes in: the journal's
      // sync since the lock leaves time for another program to copy a file over this one. Every later
      // page only into a file that still holds what was written: a file cut meanwhile would otherwise
      // grow again around a hole with the pages that follow, and look whole at the sync.
      if (!g->checkedForWrite) {
        g->checkedForWrite = true;
        // From here on the file holds at least what it held then: a cut anywhere below would leave a hole
        // under the pages that follow.
        if (check(g, Look::Locked) == FileChange::None) g->leastSize = std::max(g->leastSize, g->sizeSeen);
      } else if (g->change == FileChange::None) {
        sqlite3_int64 size = 0;
        if (g->real->pMethods->xFileSize(g->real, &size) == SQLITE_OK && size < g->leastSize)
          g->change = FileChange::CutShort;
      }
      if (g->change != FileChange::None) return refuse(g, SQLITE_IOERR_WRITE);
    }
  }
  const int rc = g->real->pMethods->xWrite(g->real, buffer, amount, offset);
  if (rc == SQLITE_OK && g->mainDb) {
    noteVersions(g, buffer, offset, amount, true);
    if (g->leastSize >= 0) g->leastSize = std::max(g->leastSize, offset + amount);
    g->pagesWritten = true;
    atPoint(g, GuardPoint::PageWritten);
  }
  return rc;
}
int guardTruncate(sqlite3_file* f, sqlite3_int64 size) {
  GuardedFile* g = guarded(f);
  if (g->mainDb && !g->recovering) {
    if (g->refused ? !rollbackMayWrite(g) : g->change != FileChange::None)
      return refuse(g, SQLITE_IOERR_TRUNCATE);
  }
  const int rc = g->real->pMethods->xTruncate(g->real, size);
  if (rc == SQLITE_OK && g->mainDb && g->leastSize >= 0) g->leastSize = size;
  return rc;
}
int guardSync(sqlite3_file* f, int flags) {
  GuardedFile* g = guarded(f);
  atPoint(g->owner ? g->owner : g, g->mainDb ? GuardPoint::DatabaseSync : GuardPoint::JournalSync);
  // The commit is durable once this sync returns: the file must hold exactly this connection's pages. A
  // sync after a refusal belongs to the rollback and writes nothing of its own.
  if (g->mainDb && !g->recovering && !g->refused) {
    if (g->pagesWritten) check(g, Look::Locked);
    if (g->change != FileChange::None) return refuse(g, SQLITE_IOERR_FSYNC);
  }
  return g->real->pMethods->xSync(g->real, flags);
}
int guardFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return real(f)->pMethods->xFileSize(real(f), size);
}
int guardLock(sqlite3_file* f, int level) {
  GuardedFile* g = guarded(f);
  if (g->mainDb && level >= SQLITE_LOCK_RESERVED) {
    if (level == SQLITE_LOCK_EXCLUSIVE && g->lockLevel == SQLITE_LOCK_SHARED) {
      // Straight from shared to exclusive: SQLite rolls back a hot journal of a crashed writer. The header
      // is what it repairs, so it is not judged; the path must still name the file.
      if (check(g, Look::Identity) != FileChange::None) return refuse(g, SQLITE_IOERR_LOCK);
      g->recovering = true;
    } else if (level == SQLITE_LOCK_RESERVED) {
      // The reserved lock starts a write: the whole file is looked at, and again at the first page
      // written, after the journal's sync.
      if (check(g, Look::Locked) != FileChange::None) return refuse(g, SQLITE_IOERR_LOCK);
      g->leastSize = g->sizeSeen;
    } else if (g->change != FileChange::None) {
      return refuse(g, SQLITE_IOERR_LOCK);
    }
  }
  const int rc = g->real->pMethods->xLock(g->real, level);
  if (rc == SQLITE_OK) {
    g->lockLevel = level;
    if (g->mainDb && level == SQLITE_LOCK_EXCLUSIVE) {
      g->checkedForWrite = g->recovering;
      atPoint(g, GuardPoint::Locked);
    }
  }
  return rc;
}
int guardUnlock(sqlite3_file* f, int level) {
  GuardedFile* g = guarded(f);
  // The write is over: a file cut, moved or put back while it was under way is taken for changed, so no
  // later write goes into it. SQLite still holds its lock here, so the header must be what the connection
  // last read or wrote.
  if (g->mainDb && level < SQLITE_LOCK_RESERVED) {
    if (g->leastSize >= 0 && !g->refused && !g->recovering) check(g, Look::Locked);
    g->leastSize = -1;
    g->pagesWritten = false;
    g->checkedForWrite = false;
    g->recovering = false;
    g->refused = false;
  }
  const int rc = g->real->pMethods->xUnlock(g->real, level);
  if (rc == SQLITE_OK) g->lockLevel = level;
  if (g->mainDb && level < SQLITE_LOCK_RESERVED) removeStaleJournal(g);
  return rc;
}
int guardCheckReservedLock(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int guardFileControl(sqlite3_file* f, int op, void* arg) {
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int guardSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int guardDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int guardShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int guardShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void guardShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int guardShmUnmap(sqlite3_file* f, int deleteFlag) {
  return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
// No page is ever read through a map (the connections turn mapping off): a fetch hands back none, so
// SQLite reads the page, and every read passes through the guard.
int guardFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
int guardUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The methods by the version of SQLite's own file: a file without shared memory or fetching is handed
// on as one, as SQLite's own wrappers do.
constexpr sqlite3_io_methods methodsOfVersion(int version) {
  return {version,
          guardClose,
          guardRead,
          guardWrite,
          guardTruncate,
          guardSync,
          guardFileSize,
          guardLock,
          guardUnlock,
          guardCheckReservedLock,
          guardFileControl,
          guardSectorSize,
          guardDeviceCharacteristics,
          guardShmMap,
          guardShmLock,
          guardShmBarrier,
          guardShmUnmap,
          guardFetch,
          guardUnfetch};
}
const sqlite3_io_methods kMethods[3] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

bool isGuardMethods(const sqlite3_io_methods* methods) {
  return methods == &kMethods[0] || methods == &kMethods[1] || methods == &kMethods[2];
}

constexpr int realOffset() {
  return int((sizeof(GuardedFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
             alignof(std::max_align_t));
}

int guardOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
  auto* g = new (f) GuardedFile{};
  g->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + realOffset());
  std::memset(g->real, 0, size_t(base->szOsFile));
  const int rc = base->xOpen(base, name, g->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    // SQLite closes a file whose open failed only when it has methods.
    if (g->real->pMethods) g->real->pMethods->xClose(g->real);
    f->pMethods = nullptr;
    return rc;
  }
  g->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  g->leastSize = -1;
  g->lockLevel = SQLITE_LOCK_NONE;
  g->path = name;
  if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && name) {
    sqlite3_file* db = sqlite3_database_file_object(name);
    if (db && isGuardMethods(db->pMethods)) {
      g->owner = guarded(db);
      g->owner->journal = g;
    }
  }
  struct stat st {};
  if (g->mainDb && name && ::stat(name, &st) == 0) {
    g->identityKnown = true;
    g->device = st.st_dev;
    g->inode = st.st_ino;
  }
  f->pMethods = &kMethods[std::clamp(g->real->pMethods->iVersion, 1, 3) - 1];
  return SQLITE_OK;
}

// The file system's other calls go to SQLite's own, which is handed its own description.
#define TAVO_BASE static_cast<sqlite3_vfs*>(vfs->pAppData)
int guardDelete(sqlite3_vfs* vfs, const char* name, int sync) {
  return TAVO_BASE->xDelete(TAVO_BASE, name, sync);
}
int guardAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return TAVO_BASE->xAccess(TAVO_BASE, name, flags, out);
}
int guardFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  return TAVO_BASE->xFullPathname(TAVO_BASE, name, n, out);
}
void* guardDlOpen(sqlite3_vfs* vfs, const char* name) { return TAVO_BASE->xDlOpen(TAVO_BASE, name); }
void guardDlError(sqlite3_vfs* vfs, int n, char* out) { TAVO_BASE->xDlError(TAVO_BASE, n, out); }
void (*guardDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return TAVO_BASE->xDlSym(TAVO_BASE, handle, symbol);
}
void guardDlClose(sqlite3_vfs* vfs, void* handle) { TAVO_BASE->xDlClose(TAVO_BASE, handle); }
int guardRandomness(sqlite3_vfs* vfs, int n, char* out) { return TAVO_BASE->xRandomness(TAVO_BASE, n, out); }
int guardSleep(sqlite3_vfs* vfs, int micro) { return TAVO_BASE->xSleep(TAVO_BASE, micro); }
int guardCurrentTime(sqlite3_vfs* vfs, double* out) { return TAVO_BASE->xCurrentTime(TAVO_BASE, out); }
int guardGetLastError(sqlite3_vfs* vfs, int n, char* out) {
  return TAVO_BASE->xGetLastError(TAVO_BASE, n, out);
}
int guardCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return TAVO_BASE->xCurrentTimeInt64(TAVO_BASE, out);
}
#undef TAVO_BASE

}  // namespace

const char* guardVfsName() {
  static std::once_flag once;
  static sqlite3_vfs vfs{};
  std::call_once(once, [] {
    sqlite3_vfs* base = baseVfs();
    vfs.iVersion = 2;
    vfs.szOsFile = realOffset() + base->szOsFile;
    vfs.mxPathname = base->mxPathname;
    vfs.zName = "tavo-guard";
    vfs.pAppData = base;
    vfs.xOpen = guardOpen;
    vfs.xDelete = guardDelete;
    vfs.xAccess = guardAccess;
    vfs.xFullPathname = guardFullPathname;
    vfs.xDlOpen = guardDlOpen;
    vfs.xDlError = guardDlError;
    vfs.xDlSym = guardDlSym;
    vfs.xDlClose = guardDlClose;
    vfs.xRandomness = guardRandomness;
    vfs.xSleep = guardSleep;
    vfs.xCurrentTime = guardCurrentTime;
    vfs.xGetLastError = guardGetLastError;
    vfs.xCurrentTimeInt64 = guardCurrentTimeInt64;
    sqlite3_vfs_register(&vfs, 0);
  });
  return vfs.zName;
}

GuardedFile* guardOf(sqlite3* handle) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file)
    return nullptr;
  return isGuardMethods(file->pMethods) ? guarded(file) : nullptr;
}

FileChange checkFile(GuardedFile* guard) { return guard ? check(guard, Look::Plain) : FileChange::None; }

FileChange changeToTell(GuardedFile* guard) {
  if (!guard) return FileChange::None;
  // A copy over the file empties it first: a change first seen as a cut is told by what the file holds now.
  if (guard->change == FileChange::CutShort && judge(guard, Look::Plain) == FileChange::NotADatabase)
    return FileChange::NotADatabase;
  return guard->change;
}

void setGuardPointHookForTests(std::function<void(GuardPoint)> hook) { pointHook() = std::move(hook); }

FileChange foundChange(const GuardedFile* guard) { return guard ? guard->change : FileChange::None; }

QString fileChangeMessage(FileChange change, const QString& path, bool writing) {
  QString what;
  switch (change) {
    case FileChange::MovedOrDeleted:
      what = QStringLiteral("已被其他程式移走或刪除");
      break;
    case FileChange::Replaced:
      what = QStringLiteral("已被其他程式換成另一個檔案");
      break;
    case FileChange::CutShort:
      what = QStringLiteral("已被其他程式截短");
      break;
    case FileChange::NotADatabase:
      what = QStringLiteral("已被其他程式覆寫，不再是資料庫");
      break;
    case FileChange::Changed:
      what = QStringLiteral("已被其他程式變更");
      break;
    case FileChange::None:
      break;
  }
  return QStringLiteral("資料庫檔案 '%1' %2，%3。請先確認檔案，再關閉此視窗重新開啟。")
      .arg(path, what, writing ? QStringLiteral("這次的變更沒有儲存") : QStringLiteral("無法讀取"));
}

}  // namespace tavo::db::detail

#include "platform/db/guardvfs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>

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
  FileChange change;
};

namespace {

constexpr int kVersionsAt = 24;
constexpr int kVersionsEnd = 40;
constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: the header's first 16 bytes

sqlite3_vfs* baseVfs() { return static_cast<sqlite3_vfs*>(sqlite3_vfs_find(nullptr)); }

GuardedFile* guarded(sqlite3_file* f) { return reinterpret_cast<GuardedFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return guarded(f)->real; }

void noteVersions(GuardedFile* g, const void* buffer, sqlite3_int64 offset, int amount) {
  if (!g->mainDb || offset > kVersionsAt || offset + amount < kVersionsEnd) return;
  std::memcpy(g->versions, static_cast<const char*>(buffer) + (kVersionsAt - offset), sizeof g->versions);
  g->haveVersions = true;
}

quint32 bigEndian32(const unsigned char* p) {
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// What is wrong with the file under the path, judged from its identity, its header and its size.
// `compareVersions` is for a check made while SQLite holds its lock: only then must the header still hold
// what the connection read.
FileChange judge(GuardedFile* g, bool compareVersions) {
  if (!g->path) return FileChange::None;
  struct stat st {};
  if (::stat(g->path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileChange::MovedOrDeleted;
  } else if (g->identityKnown && (st.st_dev != g->device || st.st_ino != g->inode)) {
    return FileChange::Replaced;
  }
  sqlite3_file* file = g->real;
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) return FileChange::None;
  // A new database is empty until its first commit.
  if (size == 0) return g->haveVersions ? FileChange::CutShort : FileChange::None;
  unsigned char header[100] = {};
  const int rc = file->pMethods->xRead(file, header, int(sizeof header), 0);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return FileChange::None;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0)
    return size < kVersionsEnd ? FileChange::CutShort : FileChange::NotADatabase;
  if (size < qint64(sizeof header)) return FileChange::CutShort;
  if (compareVersions && g->haveVersions && std::memcmp(header + kVersionsAt, g->versions, 16) != 0)
    return FileChange::Changed;
  // The page count of the header is valid when the version it was written at is the change counter.
  quint32 pageSize = (quint32(header[16]) << 8) | header[17];
  if (pageSize == 1) pageSize = 65536;
  const quint32 pages = bigEndian32(header + 28);
  if (pages > 0 && std::memcmp(header + 92, header + 24, 4) == 0 && qint64(pages) * pageSize > size)
    return FileChange::CutShort;
  return FileChange::None;
}

FileChange check(GuardedFile* g, bool compareVersions) {
  if (g->change == FileChange::None) g->change = judge(g, compareVersions);
  return g->change;
}

// False, and the file taken for cut short, once it holds less than the connection wrote or found in it.
bool holdsLeastSize(GuardedFile* g) {
  if (g->leastSize < 0 || g->change != FileChange::None) return g->change == FileChange::None;
  sqlite3_int64 size = 0;
  if (g->real->pMethods->xFileSize(g->real, &size) == SQLITE_OK && size < g->leastSize)
    g->change = FileChange::CutShort;
  return g->change == FileChange::None;
}

// The file methods: SQLite's own, with the main database's writes guarded.
int guardClose(sqlite3_file* f) {
  sqlite3_file* r = real(f);
  const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  f->pMethods = nullptr;
  return rc;
}
int guardRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  const int rc = real(f)->pMethods->xRead(real(f), buffer, amount, offset);
  if (rc == SQLITE_OK) noteVersions(guarded(f), buffer, offset, amount);
  return rc;
}
int guardWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  GuardedFile* g = guarded(f);
  // Every page is written only into a file that still holds what was there: a file cut meanwhile would
  // otherwise grow again around a hole and look whole.
  if (g->mainDb && !holdsLeastSize(g)) return SQLITE_IOERR_WRITE;
  const int rc = g->real->pMethods->xWrite(g->real, buffer, amount, offset);
  if (rc == SQLITE_OK && g->mainDb) {
    noteVersions(g, buffer, offset, amount);
    if (g->leastSize >= 0) g->leastSize = std::max(g->leastSize, offset + amount);
  }
  return rc;
}
int guardTruncate(sqlite3_file* f, sqlite3_int64 size) {
  GuardedFile* g = guarded(f);
  if (g->mainDb && !holdsLeastSize(g)) return SQLITE_IOERR_TRUNCATE;
  const int rc = g->real->pMethods->xTruncate(g->real, size);
  if (rc == SQLITE_OK && g->mainDb && g->leastSize >= 0) g->leastSize = size;
  return rc;
}
int guardSync(sqlite3_file* f, int flags) {
  GuardedFile* g = guarded(f);
  if (g->mainDb && g->change != FileChange::None) return SQLITE_IOERR_FSYNC;
  return g->real->pMethods->xSync(g->real, flags);
}
int guardFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return real(f)->pMethods->xFileSize(real(f), size);
}
int guardLock(sqlite3_file* f, int level) {
  GuardedFile* g = guarded(f);
  // The reserved lock starts a write, the exclusive one comes right before the pages go into the file.
  if (g->mainDb && level >= SQLITE_LOCK_RESERVED) {
    if (check(g, true) != FileChange::None) return SQLITE_IOERR_LOCK;
    sqlite3_int64 size = 0;
    if (g->real->pMethods->xFileSize(g->real, &size) == SQLITE_OK)
      g->leastSize = std::max(g->leastSize, size);
  }
  return g->real->pMethods->xLock(g->real, level);
}
int guardUnlock(sqlite3_file* f, int level) {
  GuardedFile* g = guarded(f);
  // The write is over: a file cut or moved while it was under way is taken for changed, so no later
  // write goes into it.
  if (g->mainDb && level < SQLITE_LOCK_RESERVED && g->leastSize >= 0) {
    if (holdsLeastSize(g)) check(g, false);
    g->leastSize = -1;
  }
  return g->real->pMethods->xUnlock(g->real, level);
}
int guardCheckReservedLock(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int guardFileControl(sqlite3_file* f, int op, void* arg) {
  // The file pointer asked for is ours, so the layer can find the guard; everything else is SQLite's.
  if (op == SQLITE_FCNTL_FILE_POINTER) {
    *static_cast<sqlite3_file**>(arg) = f;
    return SQLITE_OK;
  }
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

const sqlite3_io_methods kMethods = {
    3,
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
    guardUnfetch,
};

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
  g->path = name;
  struct stat st {};
  if (g->mainDb && name && ::stat(name, &st) == 0) {
    g->identityKnown = true;
    g->device = st.st_dev;
    g->inode = st.st_ino;
  }
  f->pMethods = &kMethods;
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
  return file->pMethods == &kMethods ? guarded(file) : nullptr;
}

FileChange checkFile(GuardedFile* guard) { return guard ? check(guard, false) : FileChange::None; }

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

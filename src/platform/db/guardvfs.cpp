#include "platform/db/guardvfs.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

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
  // SQLite's descriptor of the main file (checked against the file's identity), or -1.
  int descriptor;
  // A journal this connection made not hot after a refusal, removed once SQLite has let go of it.
  bool staleJournal;
  dev_t staleDevice;
  ino_t staleInode;
  // Page 1 of the commit went in without its bytes 24..39, held here until every page of the commit is in;
  // `pageOne` is the whole page as the commit wrote it.
  bool headerHeld;
  unsigned char heldVersions[16];
  std::string pageOne;
};

namespace {

constexpr int kVersionsAt = 24;
constexpr int kVersionsEnd = 40;
// The change counter the header's page count was written at, and the version of SQLite that wrote it.
constexpr int kValidForAt = 92;
constexpr int kHeaderEnd = 100;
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

// The look before every later page of a commit, one stat and one read of the header: the path still names
// the file, the file holds at least what the commit wrote into it, and its header is the one the connection
// last read or wrote. While page 1 of the commit is in with its bytes 24..39 held back, those are the ones
// the connection read and bytes 92..99 the ones the commit wrote: a file with both is no copy, since a
// database's page count is never valid for a later counter than its own. A copy over the file between two
// pages keeps its inode and, once done, often its size; only its header tells it.
FileChange lookBeforePage(GuardedFile* g) {
  if (!g->path) return FileChange::None;
  struct stat st {};
  if (::stat(g->path, &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FileChange::MovedOrDeleted : FileChange::None;
  if (g->identityKnown && (st.st_dev != g->device || st.st_ino != g->inode)) return FileChange::Replaced;
  // A write of nothing takes the file's write lock and lets it go: a truncation under way (a copy's open
  // writes the file's old pages out before the new size shows) is over before the size and the header are
  // read, so the page that follows cannot wait behind it and land in the copy. The two reads come right
  // before the page's write, where a copy that begins now is least likely to fall.
  if (g->descriptor >= 0) (void)::pwrite(g->descriptor, g, 0, 0);
  sqlite3_int64 size = st.st_size;
  bool same =
      g->real->pMethods->xFileSize(g->real, &size) == SQLITE_OK && (g->leastSize < 0 || size >= g->leastSize);
  g->sizeSeen = size;
  if (same && g->haveVersions) {
    unsigned char now[kHeaderEnd - kVersionsAt] = {};
    const int length = g->headerHeld ? kHeaderEnd - kVersionsAt : kVersionsEnd - kVersionsAt;
    same = g->real->pMethods->xRead(g->real, now, length, kVersionsAt) == SQLITE_OK &&
           std::memcmp(now, g->versions, sizeof g->versions) == 0 &&
           (!g->headerHeld || std::memcmp(now + (kValidForAt - kVersionsAt), g->pageOne.data() + kValidForAt,
                                          kHeaderEnd - kValidForAt) == 0);
  }
  if (same) return FileChange::None;
  // Told by what the file holds; a file that looks whole again (a copy under way) is still another's.
  const FileChange found = judge(g, Look::Locked);
  return found == FileChange::None ? FileChange::Changed : found;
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
  errno = 0;  // SQLite's unix layer reports errno as the last error of the file
  return code;
}

// What SQLite writes after a refusal is its rollback: it may go only into the connection's own content.
bool rollbackMayWrite(const GuardedFile* g) { return !contentIsAnother(g->change) && g->pagesWritten; }

// What a hot journal beside the database says about the file it was written for.
struct JournalTie {
  bool hot = false;       // it begins with the journal's magic: SQLite would play it
  bool hasPage1 = false;  // it holds, among the records SQLite would play, the page 1 its commit replaced
  quint32 counter = 0;    // that page's change counter and page count
  quint32 pages = 0;
  quint32 initialPages = 0;  // the database's pages as its commit began
  quint32 pageSize = 0;
};

quint32 readBig32(int fd, off_t at, bool* ok) {
  unsigned char b[4];
  *ok = *ok && ::pread(fd, b, 4, at) == 4;
  return *ok ? bigEndian32(b) : 0;
}

// Reads the journal as SQLite's rollback would: its headers (magic, records, checksum seed, pages before
// the commit, sector and page size), each followed by records of page number, page and checksum; the
// rollback ends at the first record that is short, has page number 0 or a wrong checksum.
JournalTie readJournalTie(int fd) {
  static const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  JournalTie tie;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return tie;
  const off_t size = st.st_size;
  unsigned char header[28];
  if (::pread(fd, header, sizeof header, 0) != ssize_t(sizeof header) ||
      std::memcmp(header, kJournalMagic, sizeof kJournalMagic) != 0)
    return tie;
  tie.hot = true;
  tie.initialPages = bigEndian32(header + 16);
  const quint32 sector = bigEndian32(header + 20);
  tie.pageSize = bigEndian32(header + 24);
  const auto powerOfTwo = [](quint32 n) { return n != 0 && (n & (n - 1)) == 0; };
  if (tie.pageSize < 512 || tie.pageSize > 65536 || !powerOfTwo(tie.pageSize) || sector < 32 ||
      sector > 65536 || !powerOfTwo(sector))
    return tie;
  const off_t recordSize = off_t(tie.pageSize) + 8;
  std::string page(tie.pageSize, '\0');
  for (off_t at = 0; at + off_t(sector) <= size;) {
    if (::pread(fd, header, sizeof header, at) != ssize_t(sizeof header) ||
        std::memcmp(header, kJournalMagic, sizeof kJournalMagic) != 0)
      break;
    quint32 records = bigEndian32(header + 8);
    const quint32 seed = bigEndian32(header + 12);
    off_t record = at + off_t(sector);
    if (records == 0xffffffffu) records = quint32((size - record) / recordSize);
    for (quint32 i = 0; i < records; ++i, record += recordSize) {
      bool ok = record + recordSize <= size;
      const quint32 pageNumber = readBig32(fd, record, &ok);
      if (!ok || pageNumber == 0) return tie;
      if (::pread(fd, page.data(), tie.pageSize, record + 4) != ssize_t(tie.pageSize)) return tie;
      quint32 sum = seed;
      for (int k = int(tie.pageSize) - 200; k > 0; k -= 200)
        sum += static_cast<unsigned char>(page[size_t(k)]);
      if (readBig32(fd, record + 4 + off_t(tie.pageSize), &ok) != sum || !ok) return tie;
      if (pageNumber == 1) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(page.data());
        tie.hasPage1 = true;
        tie.counter = bigEndian32(bytes + 24);
        tie.pages = bigEndian32(bytes + 28);
        return tie;
      }
    }
    at = record == 0 ? 0 : ((record - 1) / off_t(sector) + 1) * off_t(sector);
  }
  return tie;
}

// Whether the database file may take the journal's rollback: a journal holding page 1 was written for a
// file whose change counter is the one in that copy (the commit had not written page 1 yet, so the page
// count is the copy's too, or had written it with its counters held back, so bytes 92..95 are the next
// counter) or the next one (it had written them). A journal without page 1 never changed the header,
// so the file's page count must be the pages the journal's commit began with. Page sizes must agree.
bool journalFits(GuardedFile* g, const JournalTie& tie) {
  unsigned char header[100] = {};
  sqlite3_int64 size = 0;
  if (g->real->pMethods->xFileSize(g->real, &size) != SQLITE_OK || size < qint64(sizeof header) ||
      g->real->pMethods->xRead(g->real, header, int(sizeof header), 0) != SQLITE_OK ||
      std::memcmp(header, kMagic, sizeof kMagic) != 0)
    return false;
  quint32 pageSize = (quint32(header[16]) << 8) | header[17];
  if (pageSize == 1) pageSize = 65536;
  if (pageSize != tie.pageSize) return false;
  const quint32 counter = bigEndian32(header + 24);
  // The header's page count holds where the version it was written at is the change counter.
  const quint32 pages =
      std::memcmp(header + 92, header + 24, 4) == 0 ? bigEndian32(header + 28) : quint32(size / pageSize);
  if (!tie.hasPage1) return pages == tie.initialPages;
  const bool countersHeld = bigEndian32(header + kValidForAt) == tie.counter + 1;
  return (counter == tie.counter && (pages == tie.pages || countersHeld)) || counter == tie.counter + 1;
}

// Journals kept aside since the last time they were asked for.
std::mutex& setAsideMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::pair<std::string, std::string>>& setAside() {
  static std::vector<std::pair<std::string, std::string>> kept;
  return kept;
}

// With the exclusive lock taken for SQLite's rollback of a hot journal: a journal that does not fit the
// file (another file was put at the path after the crash) is renamed beside it with the date and time,
// readable by its owner only, and never played; SQLite then finds no journal and opens the file as it is.
// False when such a journal could not be moved away.
bool keepForeignJournalAside(GuardedFile* g) {
  if (!g->path) return true;
  const std::string journal = std::string(g->path) + "-journal";
  const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;
  const JournalTie tie = readJournalTie(fd);
  const bool fits = !tie.hot || journalFits(g, tie);
  ::close(fd);
  if (fits) return true;
  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n < 100; ++n) {
    const std::string kept = journal + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string());
    if (::renameat2(AT_FDCWD, journal.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) {
      ::chmod(kept.c_str(), 0600);
      std::lock_guard lock(setAsideMutex());
      setAside().emplace_back(g->path, kept);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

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
  g->~GuardedFile();
  return rc;
}
int guardRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  const int rc = real(f)->pMethods->xRead(real(f), buffer, amount, offset);
  if (rc != SQLITE_OK) return rc;
  GuardedFile* g = guarded(f);
  if (g->headerHeld && offset <= kVersionsAt && offset + amount >= kVersionsEnd) {
    // SQLite reads its page 1 as it wrote it; the looks keep comparing what the file holds.
    std::memcpy(static_cast<char*>(buffer) + (kVersionsAt - offset), g->heldVersions, sizeof g->heldVersions);
    return rc;
  }
  noteVersions(g, buffer, offset, amount, false);
  return rc;
}
// A page that reaches the end the last look found, or grows the file past it, would grow a file cut after
// that look back over the cut: zeros where the pages below were, at a size every later look takes for
// whole. So the bytes right below such a page are read once the look is done and again after the write; a
// cut shows as a short read first or as other bytes after. Empty for a page that ends below what the file
// must hold: a cut under it leaves the file short, and the next look tells it.
struct BytesBelow {
  sqlite3_int64 at = 0;
  std::string bytes;
};

// Reads the bytes below the page at `offset` when it reaches the end: SQLITE_IOERR_SHORT_READ when the file
// is shorter than the look found.
int readBelow(GuardedFile* g, sqlite3_int64 offset, int amount, BytesBelow* below) {
  const sqlite3_int64 least = g->leastSize >= 0 ? std::min(g->leastSize, g->sizeSeen) : g->sizeSeen;
  const sqlite3_int64 end = std::min(offset, g->sizeSeen);
  if (offset + amount < least || end <= 0) return SQLITE_OK;
  below->at = std::max<sqlite3_int64>(0, end - amount);
  below->bytes.assign(size_t(end - below->at), '\0');
  return g->real->pMethods->xRead(g->real, below->bytes.data(), int(below->bytes.size()), below->at);
}

// After the write: SQLITE_IOERR_SHORT_READ too when the bytes below are no longer the ones read before.
int readBelowAgain(GuardedFile* g, const BytesBelow& below) {
  if (below.bytes.empty()) return SQLITE_OK;
  std::string now(below.bytes.size(), '\0');
  const int rc = g->real->pMethods->xRead(g->real, now.data(), int(now.size()), below.at);
  return rc == SQLITE_OK && now != below.bytes ? SQLITE_IOERR_SHORT_READ : rc;
}

// What a read of the bytes below means for the write: it goes on, it is refused as a cut, or it fails as
// the disk failed.
int afterReadBelow(GuardedFile* g, int rc) {
  if (rc == SQLITE_OK) return SQLITE_OK;
  if (rc != SQLITE_IOERR_SHORT_READ) return SQLITE_IOERR_WRITE;
  g->change = FileChange::CutShort;
  return refuse(g, SQLITE_IOERR_WRITE);
}

// Page 1 of a commit goes in without its change counter, page count and free list (bytes 24..39) until
// every other page is in. Its own write would otherwise put over a copy made in the moment before it the very
// bytes that tell the copy, and the rest of the commit would follow into the copy. Meanwhile the file keeps
// the bytes the connection read, which a copy changes, beside the commit's bytes 92..99.
int writePageOneHoldingHeader(GuardedFile* g, const void* buffer, int amount) {
  const auto* bytes = static_cast<const char*>(buffer);
  int rc = g->real->pMethods->xWrite(g->real, bytes, kVersionsAt, 0);
  if (rc == SQLITE_OK)
    rc = g->real->pMethods->xWrite(g->real, bytes + kVersionsEnd, amount - kVersionsEnd, kVersionsEnd);
  if (rc != SQLITE_OK) return rc;
  g->headerHeld = true;
  std::memcpy(g->heldVersions, bytes + kVersionsAt, sizeof g->heldVersions);
  g->pageOne.assign(bytes, size_t(amount));
  if (g->leastSize >= 0) g->leastSize = std::max<sqlite3_int64>(g->leastSize, amount);
  g->pagesWritten = true;
  atPoint(g, GuardPoint::PageWritten);
  return SQLITE_OK;
}

// The held bytes go in once every page is in, after one more look; page 1 read back must then be the one the
// commit wrote. A copy made in the moment between the look and this write takes those 16 bytes and is told.
int writeHeldHeader(GuardedFile* g, int failure) {
  if (!g->headerHeld) return SQLITE_OK;
  if (g->change == FileChange::None) g->change = lookBeforePage(g);
  if (g->change != FileChange::None) return refuse(g, failure);
  atPoint(g, GuardPoint::PageChecked);
  const int rc =
      g->real->pMethods->xWrite(g->real, g->heldVersions, int(sizeof g->heldVersions), kVersionsAt);
  if (rc != SQLITE_OK) return rc;
  g->headerHeld = false;
  std::memcpy(g->pageOne.data() + kVersionsAt, g->heldVersions, sizeof g->heldVersions);
  noteVersions(g, g->pageOne.data(), 0, int(g->pageOne.size()), true);
  std::string now(g->pageOne.size(), '\0');
  const int read = g->real->pMethods->xRead(g->real, now.data(), int(now.size()), 0);
  if (read != SQLITE_OK && read != SQLITE_IOERR_SHORT_READ) return failure;
  if (read == SQLITE_OK && now == g->pageOne) return SQLITE_OK;
  // Another program wrote page 1 since the look: told by what it wrote there.
  if (read == SQLITE_IOERR_SHORT_READ)
    g->change = FileChange::CutShort;
  else if (std::memcmp(now.data(), kMagic, sizeof kMagic) != 0)
    g->change = FileChange::NotADatabase;
  else
    g->change = FileChange::Changed;
  return refuse(g, failure);
}

int guardWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  GuardedFile* g = guarded(f);
  BytesBelow below;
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
        g->change = lookBeforePage(g);
      }
      if (g->change != FileChange::None) return refuse(g, SQLITE_IOERR_WRITE);
      if (const int rc = afterReadBelow(g, readBelow(g, offset, amount, &below)); rc != SQLITE_OK) return rc;
      atPoint(g, GuardPoint::PageChecked);
      if (offset == 0 && amount >= kHeaderEnd) return writePageOneHoldingHeader(g, buffer, amount);
    }
  }
  const int rc = g->real->pMethods->xWrite(g->real, buffer, amount, offset);
  if (rc == SQLITE_OK && g->mainDb) {
    // Whatever writes page 1 whole (a rollback after a refusal) leaves nothing held.
    if (offset <= kVersionsAt && offset + amount >= kVersionsEnd) g->headerHeld = false;
    noteVersions(g, buffer, offset, amount, true);
    if (g->leastSize >= 0) g->leastSize = std::max(g->leastSize, offset + amount);
    g->pagesWritten = true;
    if (const int again = afterReadBelow(g, readBelowAgain(g, below)); again != SQLITE_OK) return again;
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
    if (const int rc = writeHeldHeader(g, SQLITE_IOERR_FSYNC); rc != SQLITE_OK) return rc;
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
  if (rc == SQLITE_OK && g->recovering && g->lockLevel == SQLITE_LOCK_SHARED && !keepForeignJournalAside(g)) {
    // A journal of another file that could not be set aside is never played: the file stays unopened.
    g->real->pMethods->xUnlock(g->real, SQLITE_LOCK_SHARED);
    g->recovering = false;
    return SQLITE_IOERR_LOCK;
  }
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
    // A commit that never synced the file (none of the program's) still leaves its header whole.
    if (!g->refused) (void)writeHeldHeader(g, SQLITE_IOERR_UNLOCK);
    g->headerHeld = false;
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

// SQLite's unix file begins with its methods, its file system, its lock record and its descriptor; the
// descriptor is taken only when it is open on the very file the path names.
int descriptorOf(sqlite3_file* real, const struct stat& named) {
  struct UnixFileStart {
    const sqlite3_io_methods* methods;
    sqlite3_vfs* vfs;
    void* inode;
    int descriptor;
  };
  if (std::strcmp(baseVfs()->zName, "unix") != 0) return -1;
  const int fd = reinterpret_cast<const UnixFileStart*>(real)->descriptor;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != named.st_dev || st.st_ino != named.st_ino) return -1;
  return fd;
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
    g->~GuardedFile();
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
  g->descriptor = -1;
  if (g->mainDb && name && ::stat(name, &st) == 0) {
    g->identityKnown = true;
    g->device = st.st_dev;
    g->inode = st.st_ino;
    g->descriptor = descriptorOf(g->real, st);
  }
  f->pMethods = &kMethods[std::clamp(g->real->pMethods->iVersion, 1, 3) - 1];
  return SQLITE_OK;
}

// The file system's other calls go to SQLite's own, which is handed its own description.
sqlite3_vfs* baseOf(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
// A journal already gone when its commit removes it was moved away by another program after the database's
// sync: the commit is in the file, and what the removal was for (no journal at the path) holds.
int guardDelete(sqlite3_vfs* vfs, const char* name, int sync) {
  const int rc = baseOf(vfs)->xDelete(baseOf(vfs), name, sync);
  if (rc == SQLITE_IOERR_DELETE_NOENT && name && std::string_view(name).ends_with("-journal"))
    return SQLITE_OK;
  return rc;
}
int guardAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return baseOf(vfs)->xAccess(baseOf(vfs), name, flags, out);
}
int guardFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  return baseOf(vfs)->xFullPathname(baseOf(vfs), name, n, out);
}
void* guardDlOpen(sqlite3_vfs* vfs, const char* name) { return baseOf(vfs)->xDlOpen(baseOf(vfs), name); }
void guardDlError(sqlite3_vfs* vfs, int n, char* out) { baseOf(vfs)->xDlError(baseOf(vfs), n, out); }
void (*guardDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return baseOf(vfs)->xDlSym(baseOf(vfs), handle, symbol);
}
void guardDlClose(sqlite3_vfs* vfs, void* handle) { baseOf(vfs)->xDlClose(baseOf(vfs), handle); }
int guardRandomness(sqlite3_vfs* vfs, int n, char* out) {
  return baseOf(vfs)->xRandomness(baseOf(vfs), n, out);
}
int guardSleep(sqlite3_vfs* vfs, int micro) { return baseOf(vfs)->xSleep(baseOf(vfs), micro); }
int guardCurrentTime(sqlite3_vfs* vfs, double* out) { return baseOf(vfs)->xCurrentTime(baseOf(vfs), out); }
int guardGetLastError(sqlite3_vfs* vfs, int n, char* out) {
  return baseOf(vfs)->xGetLastError(baseOf(vfs), n, out);
}
int guardCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return baseOf(vfs)->xCurrentTimeInt64(baseOf(vfs), out);
}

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
  // A copy over the file empties it first: a change first seen as a cut is told by what the file holds now,
  // a text or another database's header, and as a cut only while it still holds this one's.
  if (guard->change == FileChange::CutShort) {
    // An empty file is where every copy begins: a moment is given for the copy to show what it writes.
    struct stat st {};
    for (int wait = 0; wait < 25 && guard->path && ::stat(guard->path, &st) == 0 && st.st_size == 0; ++wait)
      ::usleep(10000);
    const FileChange now = judge(guard, Look::Locked);
    if (now == FileChange::NotADatabase || now == FileChange::Changed) return now;
  }
  return guard->change;
}

void setGuardPointHookForTests(std::function<void(GuardPoint)> hook) { pointHook() = std::move(hook); }

std::vector<std::pair<QString, QString>> takeJournalsKeptAside() {
  std::lock_guard lock(setAsideMutex());
  std::vector<std::pair<QString, QString>> out;
  for (const auto& [database, kept] : setAside())
    out.emplace_back(QFile::decodeName(database.c_str()), QFile::decodeName(kept.c_str()));
  setAside().clear();
  return out;
}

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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <mutex>

#include "platform/db/connection.h"
#include "platform/db/db.h"
#include "platform/text/settingsfile.h"

namespace tavo::db {
namespace {

// Reads without ORDER BY must come in storage order. SQLite would otherwise scan a unique name index
// instead of the table when the index holds every column a read asks for, returning names sorted.
void initializeOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_config(SQLITE_CONFIG_COVERING_INDEX_SCAN, 0);
    sqlite3_initialize();
  });
}

bool isSymLink(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The path with its folder resolved to the real one: the folders above a file may be links, and SQLite's
// NOFOLLOW refuses a link anywhere in the path it is given. Unchanged when the folder cannot be resolved.
QString realFolderPath(const QString& path) {
  const QFileInfo file(path);
  char* real = ::realpath(QFile::encodeName(file.absolutePath()).constData(), nullptr);
  if (!real) return path;
  QString folder = QFile::decodeName(real);
  ::free(real);
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder + file.fileName();
}

// `path` names the file in messages; `target` is where SQLite opens it.
std::shared_ptr<detail::Connection> connect(const QString& path, const QString& target,
                                            OpenMode mode = OpenMode::ReadWrite,
                                            SymLinks links = SymLinks::Follow) {
  auto c = std::make_shared<detail::Connection>();
  c->path = path;
  // A connection, like its statement cache, serves one thread at a time: SQLite need not lock each call.
  // With the folder resolved, NOFOLLOW refuses only the file itself, also one swapped for a link after the
  // check in open(); a folder swapped for a link in that moment is refused too.
  const int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOMUTEX | (links == SymLinks::Refuse ? SQLITE_OPEN_NOFOLLOW : 0);
  const int rc =
      sqlite3_open_v2(QFile::encodeName(target).constData(), &c->handle, flags, detail::guardVfsName());
  if (rc != SQLITE_OK) {
    const QString message = c->handle ? QString::fromUtf8(sqlite3_errmsg(c->handle)) : QString();
    if (c->handle && sqlite3_extended_errcode(c->handle) == SQLITE_CANTOPEN_SYMLINK)
      throw DbError(err::DiskError, text::linkRefusedMessage(path));
    throw detail::sqliteError(rc, message, path, c->handle ? sqlite3_system_errno(c->handle) : 0);
  }
  c->configure();
  c->guard = detail::guardOf(c->handle);
  return c;
}

}  // namespace

Database::Database(QString path, std::shared_ptr<detail::Connection> connection)
    : path_(std::move(path)), connection_(std::move(connection)) {}

Database::~Database() = default;

std::shared_ptr<Database> Database::open(const QString& path, OpenMode mode, SymLinks links) {
  initializeOnce();
  const QFileInfo file(path);
  if (links == SymLinks::Refuse && file.isSymLink())
    throw DbError(err::DiskError, text::linkRefusedMessage(path));
  // A journal beside the file is written and read back as the database's own: a link there is refused
  // like a linked file.
  if (links == SymLinks::Refuse) {
    for (const char* suffix : {"-journal", "-wal"}) {
      const QString journal = path + QLatin1String(suffix);
      if (isSymLink(journal)) throw DbError(err::DiskError, text::linkRefusedMessage(journal));
    }
  }
  const QString folder = file.absolutePath();
  if (!QFileInfo(folder).isDir())
    throw DbError(
        err::InvalidPath,
        QStringLiteral("'%1' 不是有效的路徑。請確定路徑名稱拼寫正確，且已連線到檔案所在的磁碟或伺服器。")
            .arg(folder));
  if (!file.exists()) throw DbError(err::FileNotFound, QStringLiteral("找不到檔案 '%1'。").arg(path));
  if (file.isDir() || !file.isReadable())
    throw DbError(err::DiskError, QStringLiteral("磁碟或網路錯誤：無法讀取檔案 '%1'。").arg(path));
  auto c = connect(path, links == SymLinks::Refuse ? realFolderPath(path) : path, mode, links);
  // SQLite reads the file only at the first statement; read it now so that a file that is no database
  // (or a damaged one) fails here.
  {
    detail::Statement probe(*c, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    probe.step();
  }
  c->opened = true;
  return std::shared_ptr<Database>(new Database(path, std::move(c)));
}

std::shared_ptr<Database> Database::create(const QString& path) {
  initializeOnce();
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (QFileInfo::exists(path)) throw DbError(3204, QStringLiteral("資料庫 '%1' 已經存在。").arg(path));
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
      throw DbError(err::InvalidPath,
                    QStringLiteral("'%1' 不是有效的路徑。").arg(QFileInfo(path).absolutePath()));
    throw DbError(err::DiskError, QStringLiteral("磁碟或網路錯誤：無法建立檔案 '%1'。").arg(path));
  }
  ::close(fd);
  // An empty file is a valid new database; SQLite gives its journal the permissions of this file.
  auto c = connect(path, path);
  c->opened = true;
  return std::shared_ptr<Database>(new Database(path, std::move(c)));
}

QStringList takeJournalNotices() {
  QStringList notices;
  for (const auto& [database, kept] : detail::takeJournalsKeptAside())
    notices << QStringLiteral(
                   "資料庫檔案 '%1' 旁有一次中斷的存檔所留下的日誌，但它不屬於現在這個檔案"
                   "（檔案在中斷後被換過），所以沒有套用到檔案上。檔案照它現在的內容開啟，"
                   "日誌已另存為 '%2'。")
                   .arg(database, kept);
  return notices;
}

int Database::execute(const QString& sql, const QVariantList& params) {
  detail::Statement st(*connection_, sql);
  st.bind(params);
  while (st.step()) {
  }
  return sqlite3_changes(connection_->handle);
}

void Database::executeScript(const QString& sql) {
  const int rc = sqlite3_exec(connection_->handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK)
    throw detail::sqliteError(*connection_, sqlite3_extended_errcode(connection_->handle), true);
}

bool Database::hasTableOrQuery(const QString& name) {
  detail::Statement st(*connection_,
                       QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') "
                                      "AND name = ? COLLATE NOCASE"));
  st.bind({name});
  return st.step();
}

QStringList Database::fieldNames(const QString& tableOrQuery) {
  if (!hasTableOrQuery(tableOrQuery))
    throw DbError(err::ItemNotFound, QStringLiteral("在此集合中找不到項目 '%1'。").arg(tableOrQuery));
  detail::Statement st(*connection_, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
  st.bind({tableOrQuery});
  QStringList names;
  while (st.step()) names << st.column(0).toString();
  return names;
}

namespace {
// Savepoint statements carry a fresh name each time; they bypass the statement cache.
void runPlain(detail::Connection& c, const QString& sql) {
  const int rc = sqlite3_exec(c.handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw detail::sqliteError(c, rc, true);
}
}  // namespace

Transaction::Transaction(Database& db) : connection_(db.connection_) {
  detail::Connection& c = *connection_;
  // The outermost transaction of a connection that writes takes the write lock as it begins, so that a
  // save of another program holding it is waited for (the busy wait); a deferred one that read first would
  // be refused at once when it came to write. Inner ones are savepoints of it.
  outer_ = sqlite3_get_autocommit(c.handle) && sqlite3_db_readonly(c.handle, "main") == 0;
  if (outer_) {
    runPlain(c, QStringLiteral("BEGIN IMMEDIATE"));
  } else {
    name_ = QStringLiteral("tavo_tx%1").arg(++c.savepointCounter);
    runPlain(c, QStringLiteral("SAVEPOINT ") + name_);
  }
}

void Transaction::commit() {
  if (done_) return;
  runPlain(*connection_, outer_ ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name_);
  done_ = true;
  open_.close();
}

Transaction::~Transaction() {
  if (done_) return;
  // Undo everything since the start; a destructor must not throw, and a rollback that fails leaves SQLite
  // to roll back the whole transaction on its own. A failed COMMIT may have ended the transaction already.
  if (outer_) {
    if (!sqlite3_get_autocommit(connection_->handle))
      sqlite3_exec(connection_->handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return;
  }
  sqlite3_exec(connection_->handle, ("ROLLBACK TO " + name_ + "; RELEASE " + name_).toUtf8().constData(),
               nullptr, nullptr, nullptr);
}

}  // namespace tavo::db

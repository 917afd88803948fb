#include "shell/core/firstStartDatabases.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/db/db.h"
#include "platform/text/failureReason.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "shell/core/passwordHash.h"
#include "shell/core/startup.h"

using namespace tavo::text;

namespace tavo::shell {
namespace {

QString deliveredText(const QString& relativePath) {
  const QString path = findDataFile(relativePath);
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
    throw std::runtime_error("delivered file data/" + relativePath.toStdString() + " is missing");
  return QString::fromUtf8(f.readAll());
}

QString initialSuperPassword() {
  const QString path = findDataFile(QStringLiteral("db/initial-super.ini"));
  const QString password = path.isEmpty() ? QString() : settingsLine(readSettingsLines(path), 0);
  if (password.isEmpty())
    throw std::runtime_error("delivered file data/db/initial-super.ini is missing or empty");
  return password;
}

// The stored queries of sta.mdb, dropped before an upgrade creates them again from sta-views.sql.
const QStringList kStatisticsViews = {"TOTAL", "Aot", "T", "AotS", "SAoT", "ST", "AlbyP", "LC"};

using UpgradeStep = void (*)(db::Database&);

// Step n brings a file from version n to n + 1. Each step of sta.mdb creates its stored queries again
// from sta-views.sql. Version 1: the stored queries group rows without a level-1 or level-2 name as the
// empty text, and AlbyP keeps the rows of one path together. Version 2: AlbyP returns the same rows in
// the same order, worked out on the narrow keys. Version 3: AlbyP returns the same rows in the same order,
// each path's first place worked out once per path.
void statisticsViewsAgain(db::Database& db) {
  for (const QString& view : kStatisticsViews)
    db.execute(QStringLiteral("DROP VIEW IF EXISTS \"%1\"").arg(view));
  db.executeScript(deliveredText(QStringLiteral("db/sta-views.sql")));
}

// Version 1 of tavo3.mdb: the record books' number fields and the vendor link tables are indexed, and a
// login name (英文姓名) is unique where not empty. Of stored rows sharing a login name (letter case
// ignored, as the login compares) the first keeps it and the later ones get Null, which no login matches.
void mainToVersion1(db::Database& db) {
  db.execute(
      QStringLiteral("UPDATE 員工 SET 英文姓名 = NULL WHERE 英文姓名 <> '' AND EXISTS (SELECT 1 FROM 員工 e "
                     "WHERE e.英文姓名 = 員工.英文姓名 AND e.rowid < 員工.rowid)"));
  db.executeScript(QStringLiteral(
      "CREATE UNIQUE INDEX IF NOT EXISTS 員工_英文姓名 ON 員工 (英文姓名) WHERE 英文姓名 <> '';"
      "CREATE INDEX IF NOT EXISTS 客戶_客戶編號 ON 客戶 (客戶編號);"
      "CREATE INDEX IF NOT EXISTS 廠商_廠商編號 ON 廠商 (廠商編號);"
      "CREATE INDEX IF NOT EXISTS 員工_員工編號 ON 員工 (員工編號);"
      "CREATE INDEX IF NOT EXISTS 商vs工_廠商名稱 ON 商vs工 (廠商名稱);"
      "CREATE INDEX IF NOT EXISTS 商vs料_廠商名稱 ON 商vs料 (廠商名稱);"));
}

std::vector<UpgradeStep> upgradeSteps(DeliveredDatabase which) {
  switch (which) {
    case DeliveredDatabase::Statistics:
      return {statisticsViewsAgain, statisticsViewsAgain, statisticsViewsAgain};
    case DeliveredDatabase::Main:
      return {mainToVersion1};
    case DeliveredDatabase::Print:
      break;
  }
  return {};
}

int fileVersion(db::Database& db) {
  auto rs = db.openRecordset(QStringLiteral("SELECT user_version FROM pragma_user_version"), {},
                             db::RecordsetType::Snapshot);
  return rs.eof() ? 0 : int(rs.number(0));
}

// The version is the program's own constant, never outside input; PRAGMA takes no bound value.
void setFileVersion(db::Database& db, int version) {
  db.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Table 統計 is rebuilt from the open quotation before every use, so its rows need not outlive the
// connection: they live in the connection's temporary database, held in memory, with the stored queries
// over it as temporary views of the same names, which SQLite finds before the stored ones. Both are made
// from the file's own (upgraded) structure. sta.mdb itself is then only read, so no rebuild waits on the
// disk and no kill or power cut during a rebuild or a print can damage it. The stored table and queries
// stay, so the file keeps its structure for every program version.
void useScratchStatistics(db::Database& db) {
  db.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
  const QStringList scratch = QStringList{QStringLiteral("統計")} + kStatisticsViews;
  QStringList statements;
  for (auto rs = db.openRecordset(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type IN "
                                                 "('table', 'view') ORDER BY type = 'view', rowid"),
                                  {}, db::RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext()) {
    const QString sql = rs.text(1);
    static const QString kCreate = QStringLiteral("CREATE ");
    if (scratch.contains(rs.text(0)) && sql.startsWith(kCreate, Qt::CaseInsensitive))
      statements << QStringLiteral("CREATE TEMP ") + sql.mid(kCreate.size());
  }
  db.executeScript(statements.join(QStringLiteral(";\n")));
}

bool isSymLink(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Gives `from` the name `to` unless something has that name already (also a link that points nowhere):
// 0 or the system's error number.
int renameNoReplace(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that rename: a hard link never replaces a name either.
  if (::link(source.constData(), target.constData()) != 0) return errno;
  ::unlink(source.constData());
  return 0;
}

bool sameFolder(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString databaseFileName(DeliveredDatabase which) {
  switch (which) {
    case DeliveredDatabase::Main:
      return QStringLiteral("tavo3.mdb");
    case DeliveredDatabase::Statistics:
      return QStringLiteral("sta.mdb");
    case DeliveredDatabase::Print:
      return QStringLiteral("pt.mdb");
  }
  return {};
}

void createDeliveredDatabase(DeliveredDatabase which, const QString& path) {
  QStringList scripts;
  QString superPassword;
  switch (which) {
    case DeliveredDatabase::Main:
      scripts << deliveredText(QStringLiteral("db/tavo3.sql"))
              << deliveredText(QStringLiteral("db/tavo3-rows.sql"));
      superPassword = initialSuperPassword();
      break;
    case DeliveredDatabase::Statistics:
      scripts << deliveredText(QStringLiteral("db/sta.sql"))
              << deliveredText(QStringLiteral("db/sta-views.sql"));
      break;
    case DeliveredDatabase::Print:
      scripts << deliveredText(QStringLiteral("db/pt.sql"));
      break;
  }
  // A link in the file's place would have the new database land wherever it points.
  if (isSymLink(path)) throw db::DbError(db::err::DiskError, linkRefusedMessage(path));
  // Built beside its place and renamed into it, so an interrupted start never leaves half a database.
  const QString building = path + QStringLiteral(".new");
  QFile::remove(building);
  try {
    {
      auto db = db::Database::create(building);
      db::Transaction tx(*db);
      for (const QString& script : scripts) db->executeScript(script);
      if (!superPassword.isEmpty()) {
        if (db->execute(QStringLiteral("UPDATE super SET super_pass = ?"), {hashPassword(superPassword)}) !=
            1)
          throw std::runtime_error("the delivered rows hold no single super user");
      }
      setFileVersion(*db, structureVersion(which));
      tx.commit();
    }
    if (const int error = renameNoReplace(building, path))
      throw db::DbError(db::err::DiskError,
                        QStringLiteral("無法建立資料庫檔案 %1：%2").arg(path, text::systemErrorText(error)));
  } catch (...) {
    QFile::remove(building);
    throw;
  }
}

int structureVersion(DeliveredDatabase which) { return int(upgradeSteps(which).size()); }

std::shared_ptr<db::Database> openDeliveredDatabase(DeliveredDatabase which, const QString& path) {
  // The databases of the program folder refuse a link, as its other files do; a main database in a
  // folder of the user's choosing is opened where its path leads.
  const bool ownFolder =
      which != DeliveredDatabase::Main || sameFolder(QFileInfo(path).absolutePath(), programFolder());
  auto db = db::Database::open(path, db::OpenMode::ReadWrite,
                               ownFolder ? db::SymLinks::Refuse : db::SymLinks::Follow);
  const std::vector<UpgradeStep> steps = upgradeSteps(which);
  const int current = int(steps.size());
  const int version = fileVersion(*db);
  if (version > current)
    throw db::DbError(db::err::NotADatabase,
                      QStringLiteral("資料庫 '%1' 的結構版本 %2 比本程式的版本 %3 新，本程式無法使用它。")
                          .arg(path)
                          .arg(version)
                          .arg(current));
  if (version < current) {
    // The file's first transaction is a plain one, not a savepoint: its rollback leaves the file byte for
    // byte as it was.
    try {
      db::Transaction tx(*db);
      for (int v = std::max(version, 0); v < current; ++v) steps[size_t(v)](*db);
      setFileVersion(*db, current);
      tx.commit();
    } catch (const db::DbError& e) {
      // A write-protected main database still serves the login and every read; its steps run at the
      // next writable open, and writes are refused as for any write-protected file.
      if (which == DeliveredDatabase::Main && e.number() == db::err::ReadOnly) return db;
      throw;
    }
  }
  if (which == DeliveredDatabase::Statistics) useScratchStatistics(*db);
  return db;
}

bool createMissingDatabases(QString* error, QStringList* created) {
  const QString folder = programFolder();
  const QString ini = findFileNoCase(folder, QStringLiteral("Mdbpath.ini"));
  const QString dbFolder = settingsLine(readSettingsLines(ini), 0);
  struct Wanted {
    DeliveredDatabase which;
    QString folder;
  };
  std::vector<Wanted> wanted = {{DeliveredDatabase::Statistics, folder}, {DeliveredDatabase::Print, folder}};
  // An empty or unreadable Mdbpath.ini lost the folder it named: the start asks for it instead.
  if ((dbFolder.isEmpty() && !settingsFileDamaged(ini)) || sameFolder(dbFolder, folder))
    wanted.insert(wanted.begin(), {DeliveredDatabase::Main, folder});
  for (const Wanted& w : wanted) {
    const QString path = findFileNoCase(w.folder, databaseFileName(w.which));
    if (QFileInfo::exists(path)) continue;
    QString reason;
    try {
      createDeliveredDatabase(w.which, path);
      if (created) *created << path;
      continue;
    } catch (const db::DbError& e) {
      reason = e.numberAndDescription();
    } catch (const std::exception& e) {
      reason = QString::fromUtf8(e.what());
    }
    if (error) *error = QStringLiteral("無法建立資料庫：%1\r\n%2").arg(path, reason);
    return false;
  }
  return true;
}

}  // namespace tavo::shell

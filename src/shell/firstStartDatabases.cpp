/*
 * Builds the delivered databases from SQL scripts in the data folder, and decides which of them a
 * start must create. createMissingDatabases reads the database folder from the first line of
 * Mdbpath.ini and lists the wanted databases. For each file that is missing, it calls
 * createDeliveredDatabase. That function loads the scripts, stores the hash of the main database's
 * super password, and renames the finished build into place. Errors of either kind become one
 * message text for the caller.
 */
#include "shell/firstStartDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "shell/passwordHash.h"
#include "shell/startup.h"

using namespace tavo::text;

namespace tavo::shell {
namespace {

// Throws rather than returning empty text, so a missing script stops the build before any database
// file is made.
QString deliveredText(const QString& relativePath) {
  const QString path = findDataFile(relativePath);
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
    throw std::runtime_error("delivered file data/" + relativePath.toStdString() + " is missing");
  return QString::fromUtf8(f.readAll());
}

// An empty first line counts as missing, so the super user never gets the hash of an empty
// password.
QString initialSuperPassword() {
  const QString path = findDataFile(QStringLiteral("db/initial-super.ini"));
  const QString password = path.isEmpty() ? QString() : settingsLine(readSettingsLines(path), 0);
  if (password.isEmpty())
    throw std::runtime_error("delivered file data/db/initial-super.ini is missing or empty");
  return password;
}

// Compares resolved paths, so two spellings of one folder match; a path that does not exist has an
// empty canonical path and never matches, not even itself.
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
      scripts << deliveredText(QStringLiteral("db/sta.sql"));
      break;
    case DeliveredDatabase::Print:
      scripts << deliveredText(QStringLiteral("db/pt.sql"));
      break;
  }
  // Built beside its place and renamed into it, so an interrupted start never leaves half a database.
  const QString building = path + QStringLiteral(".new");
  // Clears a leftover from an interrupted earlier build, so the create below starts with no file
  // there.
  QFile::remove(building);
  try {
    {
      auto db = db::Database::create(building);
      db::Transaction tx(*db);
      for (const QString& script : scripts) db->executeScript(script);
      if (!superPassword.isEmpty()) {
        // Exactly one super row must take the hash; an update that changes zero rows or several
        // rows throws, and the transaction is never committed.
        if (db->execute(QStringLiteral("UPDATE super SET super_pass = ?"), {hashPassword(superPassword)}) !=
            1)
          throw std::runtime_error("the delivered rows hold no single super user");
      }
      tx.commit();
    }
    if (!QFile::rename(building, path)) throw std::runtime_error("cannot create " + path.toStdString());
  } catch (...) {
    QFile::remove(building);
    throw;
  }
}

bool createMissingDatabases(QString* error) {
  const QString folder = programFolder();
  const QString ini = findFileNoCase(folder, QStringLiteral("Mdbpath.ini"));
  const QString dbFolder = settingsLine(readSettingsLines(ini), 0);
  struct Wanted {
    DeliveredDatabase which;
    QString folder;
  };
  // For example, Mdbpath.ini naming another folder keeps only sta.mdb and pt.mdb; a readable file
  // whose first line is empty, or one that names the program folder, puts tavo3.mdb first, in the
  // program folder.
  std::vector<Wanted> wanted = {{DeliveredDatabase::Statistics, folder}, {DeliveredDatabase::Print, folder}};
  // An empty or unreadable Mdbpath.ini lost the folder it named: the start asks for it instead.
  if ((dbFolder.isEmpty() && !settingsFileDamaged(ini)) || sameFolder(dbFolder, folder))
    wanted.insert(wanted.begin(), {DeliveredDatabase::Main, folder});
  try {
    for (const Wanted& w : wanted) {
      const QString path = findFileNoCase(w.folder, databaseFileName(w.which));
      if (!QFileInfo::exists(path)) createDeliveredDatabase(w.which, path);
    }
  } catch (const db::DbError& e) {
    if (error) *error = e.numberAndDescription();
    return false;
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
  return true;
}

}  // namespace tavo::shell

#pragma once
// The three databases as delivered: built from the structure and rows in the data folder (db/*.sql) on
// first start, and whenever one of them is missing.
#include <QString>
#include <memory>

namespace tavo::db {
class Database;
}

namespace tavo::shell {

enum class DeliveredDatabase {
  Main,        // tavo3.mdb in the database folder: record books, staff, super user, company, library
  Statistics,  // sta.mdb in the program folder: table 統計 and its stored queries
  Print,       // pt.mdb in the program folder: the report tables
};

QString databaseFileName(DeliveredDatabase which);

// Builds a database of the delivered structure at `path`, readable and writable by the owner only. The
// main database gets its delivered rows and the super user's initial password from db/initial-super.ini,
// hashed. The file appears whole or not at all, and never through a link in its place (3043). Throws
// tavo::db::DbError or std::runtime_error (a delivered file is missing).
void createDeliveredDatabase(DeliveredDatabase which, const QString& path);

// Creates sta.mdb and pt.mdb in the program folder when missing, and tavo3.mdb when missing in the
// database folder of Mdbpath.ini, but only when that folder is the program folder (as on a first start):
// a database folder elsewhere is never filled silently, so a database missing there goes through the
// folder question of OpenMainDatabase. False with a message naming the file and the reason when a
// database cannot be created; *created lists the files made, also those made before a failure.
bool createMissingDatabases(QString* error = nullptr, QStringList* created = nullptr);

// The structure version this program gives a file (its PRAGMA user_version). A new file gets it at once;
// an older file is brought to it when opened.
int structureVersion(DeliveredDatabase which);

// Opens a delivered database file and brings its structure up to this program's version. The steps from
// the file's version on run in one transaction, so a file is upgraded whole or not at all. Throws
// tavo::db::DbError: as Database::open does; 3343 for a file newer than the program; the error of the
// failed step (3027 for a write-protected file) when an upgrade cannot be written; 3043 for a database of
// the program folder that is itself a symbolic link, or whose journal is (the folders above may be links). A
// refused file is left as it was. The connection to sta.mdb holds table 統計 and its stored queries in memory
// (rows that every statistics command rebuilds first), so after the upgrade it never writes the file.
std::shared_ptr<db::Database> openDeliveredDatabase(DeliveredDatabase which, const QString& path);

}  // namespace tavo::shell

#pragma once
// The three databases as delivered: built from the structure and rows in the data folder (db/*.sql) on
// first start, and whenever one of them is missing.
#include <QString>

namespace tavo::shell {

enum class DeliveredDatabase {
  Main,        // tavo3.mdb in the database folder: record books, staff, super user, company, library
  Statistics,  // sta.mdb in the program folder: table 統計 and its stored queries
  Print,       // pt.mdb in the program folder: the report tables
};

QString databaseFileName(DeliveredDatabase which);

// Builds a database of the delivered structure at `path`, readable and writable by the owner only. The
// main database gets its delivered rows and the super user's initial password from db/initial-super.ini,
// hashed. The file appears whole or not at all. Throws tavo::db::DbError or std::runtime_error (a
// delivered file is missing).
void createDeliveredDatabase(DeliveredDatabase which, const QString& path);

// Creates sta.mdb and pt.mdb in the program folder when missing, and tavo3.mdb when missing in the
// database folder of Mdbpath.ini, but only when that folder is the program folder (as on a first start):
// a database folder elsewhere is never filled silently, so a database missing there goes through the
// folder question of OpenMainDatabase. False with a message when a database cannot be created.
bool createMissingDatabases(QString* error = nullptr);

}  // namespace tavo::shell

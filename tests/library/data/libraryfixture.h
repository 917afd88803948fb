#pragma once
// A main database of the delivered structure for each test, copied from one made per process.
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "db_helpers.h"
#include "platform/db/db.h"
#include "shell/core/firstStartDatabases.h"

namespace tavo::test {

inline QString deliveredMainDatabase() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.path() + "/tavo3.mdb";
    tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Main, p);
    return p;
  }();
  return path;
}

// A fresh copy of the delivered main database in its own folder.
struct LibraryDb {
  QTemporaryDir dir;
  std::shared_ptr<tavo::db::Database> db;
  LibraryDb() {
    const QString path = dir.path() + "/tavo3.mdb";
    QFile::copy(deliveredMainDatabase(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db = tavo::db::Database::open(path);
  }
  // Rows of a statement, each row's fields joined by "|".
  QStringList rows(const QString& sql, const QVariantList& params = {}) {
    return tavo::test::rows(*db, sql, params);
  }
  // Makes every insert into `table` whose field `field` holds the text kRefused fail, so a rewrite can
  // be broken half-way.
  static inline const QString kRefused = QStringLiteral("REFUSED");
  void refuseInserts(const QString& table, const QString& field) {
    db->executeScript(QStringLiteral("create trigger refuse_%1 before insert on %1 when new.%2 = 'REFUSED' "
                                     "begin select raise(abort, 'refused'); end;")
                          .arg(table, field));
  }
};

}  // namespace tavo::test

#pragma once
// A main database of the delivered structure in its own temporary folder, with a few ways to fill it.
#include <QTemporaryDir>
#include <memory>

#include "platform/db/db.h"
#include "shell/core/firstStartDatabases.h"

namespace tavo::test {

struct RecordsDb {
  QTemporaryDir dir;
  std::shared_ptr<tavo::db::Database> db;
  RecordsDb() {
    const QString path = dir.path() + "/tavo3.mdb";
    tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Main, path);
    db = tavo::db::Database::open(path);
  }
  // Customers as (number, name, address, telephone, contact, type); a Null type where type is "<null>".
  void customers(const QList<QStringList>& rows) {
    for (const QStringList& r : rows)
      db->execute(
          "insert into 客戶 (客戶編號, 客戶名稱, 公司地址, 電話1, 連絡人, 連絡人大哥大, type) values (?, ?, "
          "?, ?, ?, ?, ?)",
          {r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5),
           r.value(6) == "<null>" ? QVariant() : QVariant(r.value(6))});
  }
};

}  // namespace tavo::test

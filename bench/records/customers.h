/*
 * Customers makes, in its own temporary folder, a prepared program folder and a fresh main
 * database, then fills the customer table with count rows inside one transaction, giving a value
 * to every field the list prints. The first field gets a number and the second a company name;
 * every later field gets an address-like text.
 */
#pragma once
// A program folder and a customers' book of the given size with every field filled, for the record
// print benchmarks.
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "records/core/recordPrint.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/startup.h"

namespace tavo::bench {

struct Customers {
  QTemporaryDir dir;
  std::shared_ptr<db::Database> db;
  QStringList fields;  // every field the list prints
  explicit Customers(int count) {
    // TAVO3_HOME is pointed into the temporary folder before the program folder is prepared.
    qputenv("TAVO3_HOME", (dir.path() + "/home").toUtf8());
    QString error;
    if (!shell::prepareProgramFolder(&error)) qFatal("%s", qPrintable(error));
    const QString path = dir.path() + "/tavo3.mdb";
    shell::createDeliveredDatabase(shell::DeliveredDatabase::Main, path);
    db = db::Database::open(path);
    fields = records::listPrintFields(*db, records::Book::Customers);
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) marks << "?";
    const QString insert =
        QStringLiteral("insert into 客戶 (%1) values (%2)").arg(fields.join(','), marks.join(','));
    db::Transaction tx(*db);
    for (int i = 0; i < count; ++i) {
      QVariantList values;
      // Two-digit prefix i % 33 + 1, then a three-digit i / 33; for example, i = 34 gives "02" +
      // "001" = "02001".
      values << QStringLiteral("%1%2").arg(i % 33 + 1, 2, 10, QChar(u'0')).arg(i / 33, 3, 10, QChar(u'0'))
             << QStringLiteral("客戶公司 %1").arg(i);
      for (int f = 2; f < fields.size(); ++f)
        values << QStringLiteral("台北市;中山北路%1段%2號").arg(f).arg(i);
      db->execute(insert, values);
    }
    tx.commit();
  }
};

}  // namespace tavo::bench

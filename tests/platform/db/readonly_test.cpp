/*
 * Creates a small database, reopens it read-only, and checks three things: its rows read back, and
 * a delete and an appended row each fail with err::ReadOnly. The file's bytes stay as they were,
 * with no journal left beside it. Opening a missing file read-only fails with err::FileNotFound.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "test_support.h"

using tavo::db::Database;
using tavo::db::DbError;
using tavo::db::OpenMode;

TEST(DatabaseOpenReadOnly, ReadsEverythingAndRefusesEveryWriteLeavingTheFileAsItWas) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/r.mdb";
  {
    auto db = Database::create(path);
    db->executeScript("CREATE TABLE t (a TEXT COLLATE BIG5); INSERT INTO t VALUES ('甲'), ('乙');");
  }
  // Taken after the block above has closed the creating database, so these are the bytes a clean
  // read must leave unchanged.
  const QByteArray before = tavo::test::readFile(path);
  auto db = Database::open(path, OpenMode::ReadOnly);
  QStringList read;
  for (auto rs = db->openRecordset("t"); !rs.eof(); rs.moveNext()) read << rs.text(0);
  EXPECT_EQ(read, QStringList({"甲", "乙"}));

  auto numberOf = [](auto&& f) {
    try {
      f();
    } catch (const DbError& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(numberOf([&] { db->execute("delete from t"); }), tavo::db::err::ReadOnly);
  EXPECT_EQ(numberOf([&] {
              auto rs = db->openRecordset("t");
              rs.addNew();
              rs.setValue(0, "丙");
              rs.update();
            }),
            tavo::db::err::ReadOnly);
  // The read-only database is released first, so the file is compared as that open left it.
  db.reset();
  EXPECT_EQ(tavo::test::readFile(path), before);
  EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
  // The same failures as a read-write open when there is no file.
  EXPECT_EQ(numberOf([&] { Database::open(dir.path() + "/none.mdb", OpenMode::ReadOnly); }),
            tavo::db::err::FileNotFound);
}

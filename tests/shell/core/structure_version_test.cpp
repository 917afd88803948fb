#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/firstStartDatabases.h"
#include "test_support.h"

using tavo::db::Database;
using tavo::db::DbError;
using tavo::shell::createDeliveredDatabase;
using tavo::shell::DeliveredDatabase;
using tavo::shell::openDeliveredDatabase;
using tavo::shell::structureVersion;

namespace {

int versionOf(Database& db) {
  return int(db.openRecordset("select user_version from pragma_user_version").number(0));
}

QString fixtureText(const char* path) {
  QFile f(QString::fromUtf8(path));
  // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
  // void; a failed open is reported with the path, and the test goes on with whatever text was
  // read.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
  return QString::fromUtf8(f.readAll());
}

class StructureVersion : public ::testing::Test {
 protected:
  // A sta.mdb as the earlier program built it (version 0), holding a line of the root itself.
  QString oldStatistics(const QString& script = fixtureText(STA_VERSION0_SQL)) {
    // The name is always sta.mdb, so a test that builds several old files must remove the previous
    // one first, as the loop over versions does.
    const QString path = dir.path() + "/sta.mdb";
    auto db = Database::create(path);
    db->executeScript(script);
    // The single row is what the views are checked against: the version-0 Aot shows nothing for
    // it, the upgraded one shows an empty first column and 7.
    db->execute("insert into 統計 values ('Ｑ', 'r', '', '', 0, 0, 7, 0, 3, 0, '', null, null, 1, 1)");
    return path;
  }
  // The stored query over the stored rows: the connection's own statistics live apart from the file.
  QString aotGroups(Database& db) {
    // Each row becomes "first|second" and rows are joined with commas, so an empty view yields ""
    // and the upgraded one "|7".
    QStringList out;
    for (auto rs = db.openRecordset("SELECT * FROM main.Aot"); !rs.eof(); rs.moveNext())
      out << rs.text(0) + "|" + rs.text(1);
    return out.join(',');
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(StructureVersion, NewFilesCarryTheProgramsVersion) {
  EXPECT_EQ(structureVersion(DeliveredDatabase::Statistics), 3);
  EXPECT_EQ(structureVersion(DeliveredDatabase::Main), 1);
  EXPECT_EQ(structureVersion(DeliveredDatabase::Print), 0);
  for (DeliveredDatabase which :
       {DeliveredDatabase::Main, DeliveredDatabase::Statistics, DeliveredDatabase::Print}) {
    const QString path = dir.path() + "/" + tavo::shell::databaseFileName(which);
    createDeliveredDatabase(which, path);
    const QByteArray before = tavo::test::readFile(path);
    auto db = openDeliveredDatabase(which, path);
    EXPECT_EQ(versionOf(*db), structureVersion(which)) << path.toStdString();
    // The connection is closed before the bytes are compared, so anything it wrote would already
    // be in the file.
    db.reset();
    EXPECT_EQ(tavo::test::readFile(path), before) << "a current file is opened as it is";
  }
  // Main was created in this same folder under databaseFileName, so the folder-based opener finds
  // it; its super table holds one record.
  auto main = tavo::shell::openMainDatabaseIn(dir.path());
  EXPECT_EQ(main->openRecordset("super").recordCount(), 1);
}

TEST_F(StructureVersion, AnOlderStatisticsFileGetsTheNewViews) {
  const QString path = oldStatistics();
  {
    auto old = Database::open(path);
    EXPECT_EQ(aotGroups(*old), "") << "the old views know no unnamed group";
  }
  auto db = openDeliveredDatabase(DeliveredDatabase::Statistics, path);
  EXPECT_EQ(versionOf(*db), 3);
  EXPECT_EQ(aotGroups(*db), "|7");
  EXPECT_EQ(db->openRecordset("SELECT count(*) FROM main.統計").number(0), 1) << "the rows stay";
  // Opened again: nothing left to do.
  db.reset();
  const QByteArray upgraded = tavo::test::readFile(path);
  db = openDeliveredDatabase(DeliveredDatabase::Statistics, path);
  db.reset();
  EXPECT_EQ(tavo::test::readFile(path), upgraded);
}

TEST_F(StructureVersion, EveryOlderStatisticsFileGetsExactlyTheViewsOfANewOne) {
  // Both name and SQL text are compared, sorted by name, so a view with the right name but an old
  // definition still counts as a difference.
  auto views = [](Database& db) {
    QStringList out;
    for (auto rs = db.openRecordset("select name, sql from sqlite_master where type = 'view' order by name");
         !rs.eof(); rs.moveNext())
      out << rs.text(0) + ": " + rs.text(1);
    return out;
  };
  const QString fresh = dir.path() + "/fresh.mdb";
  createDeliveredDatabase(DeliveredDatabase::Statistics, fresh);
  const QStringList expected = views(*Database::open(fresh));
  // A fresh file has eight views; fatal, since every later comparison leans on this list.
  ASSERT_EQ(expected.size(), 8);
  struct Case {
    int version;
    const char* script;
  } cases[] = {{0, STA_VERSION0_SQL}, {1, STA_VERSION1_SQL}, {2, STA_VERSION2_SQL}};
  for (const Case& c : cases) {
    // Removes the previous round's file because oldStatistics always writes sta.mdb.
    QFile::remove(dir.path() + "/sta.mdb");
    const QString path = oldStatistics(fixtureText(c.script));
    {
      auto old = Database::open(path);
      ASSERT_EQ(versionOf(*old), c.version);
      // Guards the case itself: if a fixture already matched the current views, its upgrade would
      // prove nothing.
      EXPECT_NE(views(*old), expected) << c.version;
    }
    auto db = openDeliveredDatabase(DeliveredDatabase::Statistics, path);
    EXPECT_EQ(versionOf(*db), structureVersion(DeliveredDatabase::Statistics)) << c.version;
    EXPECT_EQ(views(*db), expected) << c.version;
    // The one row inserted by oldStatistics must still be seen through AlbyP after the upgrade.
    EXPECT_EQ(db->openRecordset("SELECT count(*) FROM main.AlbyP").number(0), 1) << "the rows stay";
  }
}

TEST_F(StructureVersion, AFailedUpgradeStepLeavesTheFileAsItWas) {
  // A file whose last stored query became a table: its drop fails after seven views are gone.
  QString script = fixtureText(STA_VERSION0_SQL);
  // Everything from the LC view onward is cut off and a table named LC put in its place; ASSERT_GT
  // also rejects a missing (-1) or leading match.
  const qsizetype lc = script.indexOf("CREATE VIEW LC");
  ASSERT_GT(lc, 0);
  script = script.left(lc) + "CREATE TABLE LC (Tre TEXT, Ct INTEGER);\n";
  const QString path = oldStatistics(script);
  const QByteArray before = tavo::test::readFile(path);
  EXPECT_THROW(openDeliveredDatabase(DeliveredDatabase::Statistics, path), DbError);
  // Same bytes and, below, version 0 with Aot still present show that the views dropped before the
  // failure came back.
  EXPECT_EQ(tavo::test::readFile(path), before);
  auto db = Database::open(path);
  EXPECT_EQ(versionOf(*db), 0);
  EXPECT_TRUE(db->hasTableOrQuery("Aot"));
}

TEST_F(StructureVersion, AFileNewerThanTheProgramIsRefusedUnchanged) {
  struct Case {
    DeliveredDatabase which;
    QString name;
  } cases[] = {{DeliveredDatabase::Statistics, "sta.mdb"},
               {DeliveredDatabase::Main, "tavo3.mdb"},
               {DeliveredDatabase::Print, "pt.mdb"}};
  for (const Case& c : cases) {
    const QString path = dir.path() + "/" + c.name;
    createDeliveredDatabase(c.which, path);
    // One above the program's own version, so the file looks as if a later program wrote it.
    const int newer = structureVersion(c.which) + 1;
    // The connection returned by open is a temporary, so it is closed at the end of this
    // statement, before the bytes are read.
    Database::open(path)->execute(QString("PRAGMA user_version = %1").arg(newer));
    const QByteArray before = tavo::test::readFile(path);
    try {
      openDeliveredDatabase(c.which, path);
      // Non-fatal, so the loop still checks the remaining kinds and the file bytes.
      ADD_FAILURE() << "opened " << c.name.toStdString();
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), tavo::db::err::NotADatabase);
      EXPECT_TRUE(e.description().contains(QString::number(newer))) << e.description().toStdString();
    }
    EXPECT_EQ(tavo::test::readFile(path), before) << c.name.toStdString();
  }
  // After the loop the folder holds a tavo3.mdb one version too new, so opening the main database
  // by folder must fail too.
  EXPECT_THROW(tavo::shell::openMainDatabaseIn(dir.path()), DbError);
}

TEST_F(StructureVersion, AWriteProtectedOlderFileIsRefusedUnchanged) {
  const QString path = oldStatistics();
  const QByteArray before = tavo::test::readFile(path);
  // Read permission only, for owner, group and others alike.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // Maps the outcome to a code: 0 opened, 1 the expected ReadOnly error, 2 another DbError, 3 any
  // other exception.
  auto tryOpen = [&]() -> int {
    try {
      openDeliveredDatabase(DeliveredDatabase::Statistics, path);
      return 0;
    } catch (const DbError& e) {
      return e.number() == tavo::db::err::ReadOnly ? 1 : 2;
    } catch (...) {
      return 3;
    }
  };
  // Root could write to the file despite its mode bits, so the attempt runs without root rights;
  // per the message, 100 means they could not be given up.
  EXPECT_EQ(tavo::test::runWithoutRootRights(dir.path(), tryOpen), 1)
      << "0: opened; 2: another database error; 100: rights not given up";
  EXPECT_EQ(tavo::test::readFile(path), before);
  // Owner write is given back so the file can be reopened and the folder removed; version 0 shows
  // the refused upgrade wrote nothing.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(versionOf(*Database::open(path)), 0);
}

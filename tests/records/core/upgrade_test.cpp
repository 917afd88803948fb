/*
 * Checks that opening a tavo3.mdb built with the version-zero structure through
 * openDeliveredDatabase upgrades it in place. The upgrade adds the indexes and sets user_version
 * to 1. Of two English login names that differ only in case, it sets the later one to null, so
 * only the first still logs in. A second open leaves the file byte for byte as it was. A
 * write-protected file opens without change, serves logins and reads, refuses writes, and upgrades
 * on the first open after it becomes writable again.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/login.h"
#include "shell/core/passwordHash.h"
#include "test_support.h"

using namespace tavo;
using shell::DeliveredDatabase;

namespace {

// A tavo3.mdb as the program made it before its structure had a version: today's first structure.
QString versionZeroFile(const QString& folder) {
  // The file name is fixed because the delivered database is opened by this path; each test passes
  // its own temporary folder, so runs never share a file.
  const QString path = folder + "/tavo3.mdb";
  auto db = db::Database::create(path);
  db->executeScript(QString::fromUtf8(test::readFile(TAVO3_VERSION0_SQL)));
  db->execute("insert into super (super_id, super_pass) values ('kexo', ?)", {shell::hashPassword("s")});
  // Four staff rows: "Amy" and "amy" differ only in case, and 丙 and 丁 share an empty English name.
  // The upgrade is expected to null only 乙's "amy" and to leave both empty names alone.
  for (const auto& [chinese, english] : {std::pair{"甲", "Amy"}, {"乙", "amy"}, {"丙", ""}, {"丁", ""}})
    db->execute("insert into 員工 (中文姓名, 英文姓名, pass, 權限) values (?, ?, ?, 8)",
                {QString::fromUtf8(chinese), QString::fromUtf8(english), shell::hashPassword("pw")});
  return path;
}

QStringList column(db::Database& db, const QString& sql) {
  QStringList out;
  // A SQL null becomes the text "<null>", so a nulled name can be told apart from an empty string
  // when whole columns are compared.
  for (auto rs = db.openRecordset(sql, {}, db::RecordsetType::Snapshot); !rs.eof(); rs.moveNext())
    out << (rs.value(0).isNull() ? QStringLiteral("<null>") : rs.text(0));
  return out;
}

TEST(MainUpgrade, IndexesComeAndALaterSameLoginNameIsEmptied) {
  QTemporaryDir dir;
  const QString path = versionZeroFile(dir.path());
  {
    auto db = shell::openDeliveredDatabase(DeliveredDatabase::Main, path);
    // Only the later of the two case-equal names was nulled; the two empty names stay empty and do
    // not clash with each other.
    EXPECT_EQ(column(*db, "select 英文姓名 from 員工"), QStringList({"Amy", "<null>", "", ""}));
    // Names starting with "sqlite_" are SQLite's automatic indexes, so only the indexes the
    // upgrade creates are compared, in name order.
    EXPECT_EQ(
        column(*db,
               "select name from sqlite_master where type = 'index' and substr(name, 1, 7) <> 'sqlite_' "
               "order by name"),
        QStringList({QStringLiteral("員工_員工編號"), QStringLiteral("員工_英文姓名"),
                     QStringLiteral("商vs工_廠商名稱"), QStringLiteral("商vs料_廠商名稱"),
                     QStringLiteral("客戶_客戶編號"), QStringLiteral("廠商_廠商編號")}));
    EXPECT_EQ(column(*db, "select user_version from pragma_user_version"), QStringList({"1"}));
    // After the upgrade, the table refuses an English name that equals 甲's "Amy" apart from case,
    // and the refusal surfaces as db::DbError.
    EXPECT_THROW(db->execute("update 員工 set 英文姓名 = 'AMY' where 中文姓名 = '丙'"), db::DbError);
    const shell::LoginOutcome amy = shell::checkLogin(db.get(), "Amy", "pw");
    EXPECT_EQ(amy.kind, shell::LoginOutcome::Staff);
    EXPECT_EQ(amy.chineseName, QStringLiteral("甲"));
    // The lowercase name no longer matches any staff row, so logging in with it fails even with
    // the right password.
    EXPECT_EQ(shell::checkLogin(db.get(), "amy", "pw").kind, shell::LoginOutcome::Failed);
  }
  // The file's bytes after the first upgrade; the second open must not rewrite anything.
  const QByteArray once = test::readFile(path);
  shell::openDeliveredDatabase(DeliveredDatabase::Main, path).reset();
  EXPECT_EQ(test::readFile(path), once) << "a second open changes nothing";
}

TEST(MainUpgrade, AWriteProtectedFileOpensAsItIsAndUpgradesWhenWritable) {
  QTemporaryDir dir;
  const QString path = versionZeroFile(dir.path());
  const QByteArray before = test::readFile(path);
  // Read-only for everyone, so the open cannot write the upgrade.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  // 0: opened, the login and reads work, writes are refused; other codes say which step failed.
  auto tryOpen = [&]() -> int {
    try {
      auto db = shell::openDeliveredDatabase(DeliveredDatabase::Main, path);
      if (shell::checkLogin(db.get(), "Amy", "pw").kind != shell::LoginOutcome::Staff) return 2;
      if (column(*db, "select count(*) from 員工") != QStringList{"4"}) return 3;
      try {
        db->execute("delete from 員工");
        return 4;
      } catch (const db::DbError& e) {
        // Only a refusal with the ReadOnly error number counts as success; any other database
        // error gives 5.
        return e.number() == db::err::ReadOnly ? 0 : 5;
      }
    } catch (...) {
      return 1;
    }
  };
  // Run without root rights so the permission bits are enforced. The whole check must return 0.
  EXPECT_EQ(test::runWithoutRootRights(dir.path(), tryOpen), 0);
  // The refused open wrote nothing, not even part of the upgrade.
  EXPECT_EQ(test::readFile(path), before);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  // The first writable open performs the upgrade that the read-only open skipped.
  auto db = shell::openDeliveredDatabase(DeliveredDatabase::Main, path);
  EXPECT_EQ(column(*db, "select user_version from pragma_user_version"), QStringList({"1"}));
  EXPECT_EQ(column(*db, "select 英文姓名 from 員工"), QStringList({"Amy", "<null>", "", ""}));
}

}  // namespace

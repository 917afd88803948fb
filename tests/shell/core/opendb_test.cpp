#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "db_helpers.h"
#include "platform/db/db.h"
#include "platform/db/guardvfs.h"
#include "platform/text/settingsfile.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/passwordHash.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"
#include "test_support.h"

using tavo::db::Database;
using tavo::test::programFolder;
using tavo::test::readFile;
using tavo::test::writeFile;

namespace {

// Answers the folder question from a script and records every question and message.
struct Dialogs {
  std::optional<QString> answer;
  QStringList prompts;
  QStringList messages;
  tavo::shell::AskFolder ask() {
    return [this](const QString& prompt) {
      prompts << prompt;
      return answer;
    };
  }
  tavo::shell::ShowMessage show() {
    return [this](const QString& m) { messages << m; };
  }
};

QString mdbPath() { return programFolder() + "/Mdbpath.ini"; }

// A database folder of its own holding a delivered tavo3.mdb.
QString folderWithDatabase(QTemporaryDir& dir) {
  tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Main, dir.path() + "/tavo3.mdb");
  return dir.path();
}

class OpenMainDatabaseTest : public ::testing::Test {
 protected:
  tavo::shell::SessionGuard session_;
  void SetUp() override { QFile::remove(mdbPath()); }
  // A save of the main database killed in its commit; then, when asked, a backup put at the path (copied in
  // place, or moved over it) before the next start opens it.
  void killedSaveThenStart(bool putBackup, bool moved);
};

}  // namespace

TEST(PasswordHash, SaltedArgon2idThatVerifiesOnlyTheExactPassword) {
  const QString a = tavo::shell::hashPassword("s3cret 密碼");
  const QString b = tavo::shell::hashPassword("s3cret 密碼");
  EXPECT_TRUE(a.startsWith("$argon2id$"));
  EXPECT_NE(a, b) << "two hashes of one password must differ by their salt";
  EXPECT_TRUE(tavo::shell::verifyPassword(a, "s3cret 密碼"));
  EXPECT_TRUE(tavo::shell::verifyPassword(b, "s3cret 密碼"));
  for (const char* wrong : {"S3cret 密碼", "s3cret 密碼 ", "s3cret", ""})
    EXPECT_FALSE(tavo::shell::verifyPassword(a, QString::fromUtf8(wrong))) << wrong;
  // A stored text that is no hash never lets anyone in, not even with that same text.
  EXPECT_FALSE(tavo::shell::verifyPassword("", ""));
  EXPECT_FALSE(tavo::shell::verifyPassword("plain", "plain"));
  EXPECT_TRUE(tavo::shell::verifyPassword(tavo::shell::hashPassword(""), ""));
}

TEST(FirstStart, CreatesTheThreeDatabasesOnceAndKeepsExistingOnes) {
  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  for (const char* name : {"tavo3.mdb", "sta.mdb", "pt.mdb"}) {
    const QString path = programFolder() + "/" + name;
    ASSERT_TRUE(QFileInfo::exists(path)) << name;
    EXPECT_EQ(int(QFileInfo(path).permissions() & 0x77), 0) << name;
  }
  {
    auto db = tavo::db::Database::open(programFolder() + "/tavo3.mdb");
    db->execute("insert into 客戶 (客戶名稱) values (?)", {"kept"});
  }
  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  auto db = tavo::db::Database::open(programFolder() + "/tavo3.mdb");
  EXPECT_EQ(db->openRecordset("客戶").recordCount(), 1);
}

TEST(FirstStart, NeverFillsADatabaseFolderElsewhere) {
  QTemporaryDir elsewhere;
  for (const char* name : {"tavo3.mdb", "sta.mdb", "pt.mdb", "Mdbpath.ini"})
    QFile::remove(programFolder() + "/" + name);
  writeFile(mdbPath(),
            (elsewhere.path() + "\r\n" + elsewhere.path() + "\r\n" + elsewhere.path() + "\r\n").toUtf8());
  QString error;
  ASSERT_TRUE(tavo::shell::createMissingDatabases(&error)) << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + "/tavo3.mdb"));
  EXPECT_FALSE(QFileInfo::exists(programFolder() + "/tavo3.mdb"));
  EXPECT_TRUE(QFileInfo::exists(programFolder() + "/sta.mdb"));
  EXPECT_TRUE(QFileInfo::exists(programFolder() + "/pt.mdb"));
}

TEST_F(OpenMainDatabaseTest, OpensFromTheFoldersOfMdbpathIni) {
  QTemporaryDir dbDir;
  const QString folder = folderWithDatabase(dbDir);
  const QByteArray ini = (folder + "\r\n/tpl\r\n/save\r\nextra 4\r\nextra 5\r\n").toUtf8();
  writeFile(mdbPath(), ini);
  Dialogs d;
  EXPECT_TRUE(tavo::shell::OpenMainDatabase(d.ask(), d.show()));
  ASSERT_TRUE(tavo::shell::session().mainDatabase);
  EXPECT_EQ(tavo::shell::session().mainDatabase->path(), folder + "/tavo3.mdb");
  EXPECT_EQ(tavo::shell::session().folders.database, folder);
  EXPECT_EQ(tavo::shell::session().folders.templates, "/tpl");
  EXPECT_EQ(tavo::shell::session().folders.saves, "/save");
  EXPECT_TRUE(d.prompts.isEmpty());
  EXPECT_TRUE(d.messages.isEmpty());
  EXPECT_EQ(readFile(mdbPath()), ini);

  // Every call opens anew and replaces the connection.
  const auto first = tavo::shell::session().mainDatabase;
  EXPECT_TRUE(tavo::shell::OpenMainDatabase(d.ask(), d.show()));
  EXPECT_NE(tavo::shell::session().mainDatabase, first);
}

TEST_F(OpenMainDatabaseTest, MissingDatabaseAsksRetriesAndRewritesMdbpathIni) {
  QTemporaryDir dbDir;
  const QString typed = folderWithDatabase(dbDir);
  struct Case {
    QString dbFolder;
    int number;
  } cases[] = {{programFolder() + "/no such folder", 3044}, {programFolder() + "/empty", 3024}};
  QDir().mkpath(programFolder() + "/empty");
  for (const auto& c : cases) {
    writeFile(mdbPath(), (c.dbFolder + "\r\n/tpl\r\n/save\r\n").toUtf8());
    tavo::shell::session().mainDatabase.reset();
    Dialogs d;
    d.answer = typed + "/";
    EXPECT_TRUE(tavo::shell::OpenMainDatabase(d.ask(), d.show())) << c.number;
    ASSERT_EQ(d.prompts.size(), 1);
    const QString prompt = d.prompts[0];
    try {
      tavo::db::Database::open(c.dbFolder + "/tavo3.mdb");
    } catch (const tavo::db::DbError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_TRUE(prompt.startsWith(e.description() + "\r\n\r\n請輸入〔Tavo3.Mdb〕的路徑\r\n例如: "))
          << prompt.toStdString();
    }
    EXPECT_TRUE(d.messages.isEmpty());
    ASSERT_TRUE(tavo::shell::session().mainDatabase);
    EXPECT_EQ(tavo::shell::session().mainDatabase->path(), typed + "/tavo3.mdb");
    EXPECT_EQ(tavo::shell::session().folders.database, typed);
    // This run keeps its other folders; from the next start all three are the typed one.
    EXPECT_EQ(tavo::shell::session().folders.templates, "/tpl");
    EXPECT_EQ(tavo::shell::session().folders.saves, "/save");
    EXPECT_EQ(readFile(mdbPath()), (typed + "\r\n" + typed + "\r\n" + typed + "\r\n").toUtf8());
  }
}

TEST_F(OpenMainDatabaseTest, CancelledEmptyOrWrongAnswerChangesNothing) {
  QTemporaryDir wrongDir;  // exists, but holds no database
  const QString missing = programFolder() + "/gone";
  const QByteArray ini = (missing + "\r\n/tpl\r\n/save\r\n").toUtf8();
  struct Case {
    std::optional<QString> answer;
    int shownNumber;
  } cases[] = {{std::nullopt, 3044}, {QString(""), 3044}, {QString("  "), 3044}, {wrongDir.path(), 3024}};
  for (const auto& c : cases) {
    writeFile(mdbPath(), ini);
    auto previous = tavo::db::Database::create(wrongDir.path() + "/previous.mdb");
    tavo::shell::session().mainDatabase = previous;
    Dialogs d;
    d.answer = c.answer;
    EXPECT_FALSE(tavo::shell::OpenMainDatabase(d.ask(), d.show()));
    EXPECT_EQ(d.prompts.size(), 1);
    ASSERT_EQ(d.messages.size(), 1);
    EXPECT_TRUE(d.messages[0].startsWith(QString::number(c.shownNumber) + "\r\n"))
        << d.messages[0].toStdString();
    EXPECT_EQ(tavo::shell::session().mainDatabase, previous);
    EXPECT_EQ(tavo::shell::session().folders.database, missing);
    EXPECT_EQ(readFile(mdbPath()), ini);
    tavo::shell::session().mainDatabase.reset();
    previous.reset();
    QFile::remove(wrongDir.path() + "/previous.mdb");
  }
}

TEST_F(OpenMainDatabaseTest, OtherErrorsShowNumberAndDescriptionWithoutAsking) {
  QTemporaryDir dbDir;
  writeFile(dbDir.path() + "/tavo3.mdb", QByteArray(2048, 'x'));
  const QByteArray ini = (dbDir.path() + "\r\n/tpl\r\n/save\r\n").toUtf8();
  writeFile(mdbPath(), ini);
  Dialogs d;
  EXPECT_FALSE(tavo::shell::OpenMainDatabase(d.ask(), d.show()));
  EXPECT_TRUE(d.prompts.isEmpty());
  ASSERT_EQ(d.messages.size(), 1);
  EXPECT_TRUE(d.messages[0].startsWith("3343\r\n"));
  EXPECT_FALSE(tavo::shell::session().mainDatabase);
  EXPECT_EQ(readFile(mdbPath()), ini);
}

TEST_F(OpenMainDatabaseTest, MissingMdbpathIniReadsAsTheProgramFolder) {
  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  QFile::remove(mdbPath());
  Dialogs d;
  EXPECT_TRUE(tavo::shell::OpenMainDatabase(d.ask(), d.show()));
  EXPECT_EQ(tavo::shell::session().folders.database, programFolder());
  EXPECT_EQ(tavo::shell::session().folders.templates, programFolder());
  EXPECT_EQ(tavo::shell::session().folders.saves, programFolder());
}

// A program folder whose name Big5 cannot hold (a home folder named in another script) cannot be written
// into Mdbpath.ini: the first start leaves the lines to their default, the program folder, and works.
TEST_F(OpenMainDatabaseTest, AProgramFolderBig5CannotNameStillStartsAndOpens) {
  const QByteArray home = qgetenv("TAVO3_HOME");
  const QString folder = programFolder() + QStringLiteral("/josé 张");
  qputenv("TAVO3_HOME", folder.toUtf8());
  QString error;
  const bool prepared = tavo::shell::prepareProgramFolder(&error);
  Dialogs d;
  const bool opened = prepared && tavo::shell::OpenMainDatabase(d.ask(), d.show());
  const QString dbFolder = tavo::shell::session().folders.database;
  const QString dbPath =
      tavo::shell::session().mainDatabase ? tavo::shell::session().mainDatabase->path() : QString();
  qputenv("TAVO3_HOME", home);
  ASSERT_TRUE(prepared) << error.toStdString();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(d.prompts.isEmpty());
  EXPECT_TRUE(d.messages.isEmpty());
  EXPECT_EQ(dbFolder, folder);
  EXPECT_EQ(dbPath, folder + "/tavo3.mdb");
  EXPECT_EQ(readFile(folder + "/Mdbpath.ini"), QByteArray("\r\n\r\n\r\n"));
}

// A program folder reached through a linked parent (a home folder behind a link) is used like any other: the
// first start makes its three databases where the link leads and every one of them opens, without a
// question or a message. A database file that is itself a link is still refused, even one pointing nowhere
// that the first start would otherwise create through.
TEST_F(OpenMainDatabaseTest, AProgramFolderBehindALinkedParentStartsAndOpensItsDatabases) {
  using tavo::shell::DeliveredDatabase;
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/real/home"));
  ASSERT_TRUE(QFile::link(dir.path() + "/real/home", dir.path() + "/home"));
  const QString folder = dir.path() + "/home/.local/share/tavo3";
  const QByteArray home = qgetenv("TAVO3_HOME");
  qputenv("TAVO3_HOME", folder.toUtf8());
  QString error, notPrepared;
  const bool prepared = tavo::shell::prepareProgramFolder(&error, &notPrepared);
  Dialogs d;
  const bool opened = prepared && tavo::shell::OpenMainDatabase(d.ask(), d.show());
  QStringList refused;
  for (DeliveredDatabase which :
       {DeliveredDatabase::Main, DeliveredDatabase::Statistics, DeliveredDatabase::Print}) {
    try {
      tavo::shell::openDeliveredDatabase(which, folder + "/" + tavo::shell::databaseFileName(which));
    } catch (const tavo::db::DbError& e) {
      refused << e.numberAndDescription();
    }
  }
  // sta.mdb made a link that points nowhere: the next start refuses to create through it.
  const QString real = dir.path() + "/real/home/.local/share/tavo3";
  QFile::remove(real + "/sta.mdb");
  QFile::link(dir.path() + "/nowhere.mdb", real + "/sta.mdb");
  QString linkError;
  const bool preparedOverLink = tavo::shell::prepareProgramFolder(&linkError);
  QString openError;
  try {
    tavo::shell::openDeliveredDatabase(DeliveredDatabase::Statistics, folder + "/sta.mdb");
  } catch (const tavo::db::DbError& e) {
    openError = e.description();
  }
  qputenv("TAVO3_HOME", home);

  ASSERT_TRUE(prepared) << error.toStdString();
  EXPECT_TRUE(notPrepared.isEmpty()) << notPrepared.toStdString();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(d.prompts.isEmpty());
  EXPECT_TRUE(d.messages.isEmpty()) << d.messages.join("\n").toStdString();
  EXPECT_TRUE(refused.isEmpty()) << refused.join("\n").toStdString();
  for (const char* name : {"tavo3.mdb", "pt.mdb"}) {
    EXPECT_TRUE(QFileInfo(real + "/" + name).isFile()) << name;
    EXPECT_FALSE(QFileInfo(real + "/" + name).isSymLink()) << name;
  }
  EXPECT_FALSE(preparedOverLink);
  EXPECT_TRUE(linkError.contains(folder + "/sta.mdb")) << linkError.toStdString();
  EXPECT_TRUE(linkError.contains(QStringLiteral("符號連結"))) << linkError.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/nowhere.mdb"));
  EXPECT_TRUE(openError.startsWith(folder + "/sta.mdb ")) << openError.toStdString();
  EXPECT_TRUE(openError.contains(QStringLiteral("符號連結"))) << openError.toStdString();
}

// The databases of the program folder refuse a symbolic link with the reason every other file of the folder
// gives, and the file it names is neither written nor upgraded nor changed in mode. A main database in a
// folder the user chose is still opened through a link.
TEST(FirstStart, LinkedDatabasesOfTheProgramFolderAreRefusedAndTheirTargetsLeftAlone) {
  using tavo::shell::DeliveredDatabase;
  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  QTemporaryDir elsewhere;
  for (DeliveredDatabase which :
       {DeliveredDatabase::Statistics, DeliveredDatabase::Print, DeliveredDatabase::Main}) {
    const QString name = tavo::shell::databaseFileName(which);
    const QString target = elsewhere.path() + "/" + name;
    tavo::shell::createDeliveredDatabase(which, target);
    {
      // An older file: opening it would write the upgrade steps.
      auto db = tavo::db::Database::open(target);
      db->execute("PRAGMA user_version = 0");
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
    const QByteArray before = readFile(target);
    const QString link = programFolder() + "/" + name;
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(target, link)) << name.toStdString();

    QString settingsReason;
    try {
      tavo::text::writeFileAtomic(link, "x");
    } catch (const std::runtime_error& e) {
      settingsReason = QString::fromUtf8(e.what());
    }
    try {
      tavo::shell::openDeliveredDatabase(which, link);
      ADD_FAILURE() << "a linked " << name.toStdString() << " was opened";
    } catch (const tavo::db::DbError& e) {
      EXPECT_EQ(e.number(), tavo::db::err::DiskError) << name.toStdString();
      EXPECT_EQ(e.description(), settingsReason) << name.toStdString();
      EXPECT_TRUE(e.description().contains(QStringLiteral("符號連結"))) << name.toStdString();
    }
    EXPECT_EQ(readFile(target), before) << name.toStdString();
    EXPECT_EQ(tavo::test::fileMode(target), 0644u) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target + "-journal")) << name.toStdString();
    QFile::remove(link);
  }
  // The program folder made again for the tests that follow.
  ASSERT_TRUE(tavo::shell::createMissingDatabases());

  QTemporaryDir chosen;
  ASSERT_TRUE(QFile::link(elsewhere.path() + "/tavo3.mdb", chosen.path() + "/tavo3.mdb"));
  EXPECT_NO_THROW(tavo::shell::openDeliveredDatabase(DeliveredDatabase::Main, chosen.path() + "/tavo3.mdb"));
}

// The program saving rows into the main database at the path it is given, killed once a page of its
// commit is in the file.
const tavo::test::ChildRole killedMainSave("killed-main-save", [](const QString& path) {
  tavo::db::detail::setGuardPointHookForTests([](tavo::db::detail::GuardPoint point) {
    if (point == tavo::db::detail::GuardPoint::PageWritten) ::raise(SIGKILL);
  });
  try {
    auto db = Database::open(path);
    tavo::db::Transaction tx(*db);
    for (int i = 0; i < 600; ++i) db->execute("insert into scratch values (?, ?)", {i, QString(300, u'甲')});
    tx.commit();
  } catch (...) {
  }
  return 3;
});

// The program was killed in the middle of a save that grew the main database: the start rolls the save
// back and opens the database as it was before it, asking nothing, and the next save goes in. Where the
// user put another database (a backup) at the path before the start, copied over it or moved over it, the
// crashed save's journal is not played into it: the backup opens byte for byte, the journal is kept beside
// it, and the start says once where.
TEST_F(OpenMainDatabaseTest, ASaveKilledInTheMiddleOfItsCommitStillOpensAtTheNextStart) {
  enum class PutBack { Nothing, Copied, Moved };
  for (const PutBack put : {PutBack::Nothing, PutBack::Copied, PutBack::Moved}) {
    SCOPED_TRACE(int(put));
    killedSaveThenStart(put != PutBack::Nothing, put == PutBack::Moved);
  }
}
void OpenMainDatabaseTest::killedSaveThenStart(bool putBackup, bool moved) {
  QTemporaryDir dbDir;
  const QString folder = folderWithDatabase(dbDir);
  const QString path = folder + "/tavo3.mdb";
  Database::open(path)->execute("create table scratch (n integer, t text)");
  // A backup from elsewhere: the delivered database with a few saves of its own.
  QTemporaryDir backupDir;
  const QString backupPath = folderWithDatabase(backupDir) + "/tavo3.mdb";
  for (int i = 0; i < 5; ++i)
    Database::open(backupPath)->execute("create table t" + QString::number(i) + " (n)");
  const QByteArray backup = readFile(backupPath);
  tavo::test::TestChild child("killed-main-save", path);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(WIFSIGNALED(child.wait()));
  if (putBackup && moved) {
    ASSERT_EQ(::rename(QFile::encodeName(backupPath).constData(), QFile::encodeName(path).constData()), 0);
  } else if (putBackup) {
    writeFile(path, backup);  // in place, as cp does
  }

  writeFile(mdbPath(), (folder + "\r\n" + folder + "\r\n" + folder + "\r\n").toUtf8());
  Dialogs d;
  EXPECT_TRUE(tavo::shell::OpenMainDatabase(d.ask(), d.show()));
  EXPECT_TRUE(d.prompts.isEmpty());
  const QStringList kept = QDir(folder).entryList({"tavo3.mdb-journal-*"}, QDir::Files);
  ASSERT_TRUE(tavo::shell::session().mainDatabase);
  auto& db = *tavo::shell::session().mainDatabase;
  if (putBackup) {
    EXPECT_TRUE(readFile(path) == backup);
    ASSERT_EQ(kept.size(), 1);
    ASSERT_EQ(d.messages.size(), 1) << d.messages.join('\n').toStdString();
    EXPECT_TRUE(d.messages.first().contains(folder + "/" + kept.first())) << d.messages.first().toStdString();
    EXPECT_FALSE(db.hasTableOrQuery("scratch"));
    EXPECT_TRUE(db.hasTableOrQuery("t4"));
  } else {
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_TRUE(d.messages.isEmpty()) << d.messages.join('\n').toStdString();
    EXPECT_EQ(db.openRecordset("select count(*) from scratch").text(0), "0");
    EXPECT_EQ(db.execute("insert into scratch values (1, 'x')"), 1);
  }
  EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
  tavo::shell::session().mainDatabase.reset();
}

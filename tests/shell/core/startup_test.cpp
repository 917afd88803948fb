// The first start on a disk that runs short, and the modes of what it leaves.
#include "shell/core/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/text/settingsfile.h"
#include "programfolder.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/session.h"
#include "shell/core/settings.h"
#include "test_support.h"

using tavo::test::OwnProgramFolder;
using tavo::test::readFile;
using tavo::test::writeFile;
using tavo::text::ScopedWriteFault;
using tavo::text::WriteFault;

namespace {

QStringList filesNamed(const QString& root, const QString& name) {
  QStringList found;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (QFileInfo(path).fileName().compare(name, Qt::CaseInsensitive) == 0) found << path;
  }
  return found;
}

void makeOld(const QString& path) {
  const timespec times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
  ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

// A killed save leaves a hidden temporary; the next start removes exactly those that are this program's,
// stale and no longer being written, and nothing that merely looks like one.
TEST(FirstStart, RemovesStaleTemporariesOfKilledSavesAndNothingElse) {
  OwnProgramFolder home;
  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  const QString output = home.folder() + "/output";
  const QString elsewhere = writeFile(home.root() + "/elsewhere.tvo", "keep");
  makeOld(elsewhere);
  const struct {
    QString path;
    bool old;
    bool removed;
  } planted[] = {
      {home.folder() + "/.tavo3-Ab12Cd.part", true, true},    {output + "/.tavo3-zzzzzz.part", true, true},
      {output + "/.tavo3-Ab12Cd.part", false, false},  // written within the last minute
      {output + "/.tavo3-Held00.part", true, false},   // held by a save still running
      {output + "/.tavo3-Ab12C.part", true, false},           {output + "/.tavo3-Ab12Cdx.part", true, false},
      {output + "/.tavo3-Ab-2Cd.part", true, false},          {output + "/.tavo3-Ab12Cd.partx", true, false},
      {output + "/x.tavo3-Ab12Cd.part", true, false},         {home.folder() + "/Xp.ini.Ab12Cd", true, false},
      {home.folder() + "/.tavo3-Dir000.part/x", true, false},  // a folder of that name
      {home.folder() + "/.tavo3-Link00.part", true, false},    // a link of that name
  };
  for (const auto& p : planted) {
    if (p.path.endsWith("Link00.part")) {
      ASSERT_TRUE(QFile::link(elsewhere, p.path));
    } else {
      writeFile(p.path, "data");
    }
    if (p.old) makeOld(p.path.endsWith("/x") ? QFileInfo(p.path).path() : p.path);
  }
  const int held = ::open(QFile::encodeName(output + "/.tavo3-Held00.part").constData(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  ::close(held);
  for (const auto& p : planted) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(p.path).constData(), &st) != 0, p.removed) << p.path.toStdString();
  }
  EXPECT_EQ(readFile(elsewhere), "keep");
}

// Settings files and the output folder of the program folder that are links are refused: a save never
// writes or changes the mode of what they point to.
TEST(FirstStart, LinkedSettingsFilesAndOutputFolderAreRefused) {
  OwnProgramFolder home;
  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  const QString target = writeFile(home.root() + "/others.ini", "theirs\r\n");
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  QFile::remove(home.folder() + "/Xp.ini");
  ASSERT_TRUE(QFile::link(target, home.folder() + "/Xp.ini"));
  try {
    tavo::shell::PrintRanges().write(home.folder() + "/Xp.ini");
    ADD_FAILURE() << "a linked Xp.ini was written";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(home.folder() + "/Xp.ini")) << e.what();
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("符號連結"))) << e.what();
  }
  EXPECT_EQ(readFile(target), "theirs\r\n");
  EXPECT_EQ(tavo::test::fileMode(target), 0604u);
  EXPECT_TRUE(QFileInfo(home.folder() + "/Xp.ini").isSymLink());

  // A linked output folder (and a dangling link in place of a delivered file) are named at the start.
  const QString shared = home.root() + "/shared";
  QDir().mkpath(shared);
  QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
  ASSERT_TRUE(QDir(home.folder() + "/output").removeRecursively());
  ASSERT_TRUE(QFile::link(shared, home.folder() + "/output"));
  QFile::remove(home.folder() + "/fp.rpt");
  ASSERT_TRUE(QFile::link(home.root() + "/nowhere.rpt", home.folder() + "/fp.rpt"));
  QString error, notPrepared;
  ASSERT_TRUE(tavo::shell::prepareProgramFolder(&error, &notPrepared)) << error.toStdString();
  EXPECT_TRUE(notPrepared.contains(home.folder() + "/output")) << notPrepared.toStdString();
  EXPECT_TRUE(notPrepared.contains(home.folder() + "/fp.rpt")) << notPrepared.toStdString();
  EXPECT_EQ(tavo::test::fileMode(shared), 0705u);
  EXPECT_FALSE(QFileInfo::exists(home.root() + "/nowhere.rpt"));
}

// With no room left for the small files, the start goes on and names each file it could not write; the
// next start with room writes them, and the database is made once only.
TEST(FirstStart, OnAFullDiskNamesWhatItCouldNotPrepareAndTheNextStartRepairsIt) {
  OwnProgramFolder home;
  QString error, notPrepared;
  {
    ScopedWriteFault full({WriteFault::Stage::Write, 0, ENOSPC, {}});
    ASSERT_TRUE(tavo::shell::prepareProgramFolder(&error, &notPrepared)) << error.toStdString();
  }
  for (const char* name : {"Mdbpath.ini", "auto.ini", "Xp.ini", "fastP.ini", "fp.rpt", "pb.rpt"}) {
    EXPECT_TRUE(notPrepared.contains(home.folder() + "/" + name)) << name;
    EXPECT_FALSE(QFileInfo::exists(home.folder() + "/" + name)) << name;
  }
  EXPECT_TRUE(notPrepared.contains(QStringLiteral("報價單.xlsx")));
  EXPECT_TRUE(notPrepared.contains(QStringLiteral("磁碟空間不足（系統錯誤 28）")));
  EXPECT_EQ(filesNamed(home.root(), "tavo3.mdb"), QStringList{home.folder() + "/tavo3.mdb"});

  notPrepared.clear();
  ASSERT_TRUE(tavo::shell::prepareProgramFolder(&error, &notPrepared)) << error.toStdString();
  EXPECT_TRUE(notPrepared.isEmpty()) << notPrepared.toStdString();
  EXPECT_EQ(tavo::text::readSettingsLines(home.folder() + "/Mdbpath.ini"),
            (QStringList{home.folder(), home.folder(), home.folder()}));
  EXPECT_EQ(tavo::text::readSettingsLines(home.folder() + "/Xp.ini").size(), 32);
  EXPECT_TRUE(QFileInfo::exists(home.folder() + "/PrintQ/報價單.xlsx"));
  EXPECT_EQ(filesNamed(home.root(), "tavo3.mdb"), QStringList{home.folder() + "/tavo3.mdb"});
}

// Empty settings files (left by a disk that filled during an earlier save) get the delivered lines again. An
// empty Mdbpath.ini has lost where the database is: no new database is made, the start asks for the folder.
TEST(FirstStart, EmptySettingsFilesAreRewrittenAndAnEmptyMdbpathAsksForTheFolder) {
  OwnProgramFolder home;
  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  const QString elsewhere = home.root() + "/資料";
  QDir().mkpath(elsewhere);
  ASSERT_TRUE(QFile::rename(home.folder() + "/tavo3.mdb", elsewhere + "/tavo3.mdb"));
  for (const char* name : {"Mdbpath.ini", "auto.ini", "Xp.ini", "fastP.ini"})
    writeFile(home.folder() + "/" + name, "");

  QString error, notPrepared;
  ASSERT_TRUE(tavo::shell::prepareProgramFolder(&error, &notPrepared)) << error.toStdString();
  EXPECT_TRUE(notPrepared.isEmpty()) << notPrepared.toStdString();
  EXPECT_EQ(readFile(home.folder() + "/auto.ini"), "1\r\n10\r\n");
  EXPECT_EQ(readFile(home.folder() + "/fastP.ini"), "0\r\n");
  EXPECT_EQ(tavo::text::readSettingsLines(home.folder() + "/Xp.ini").size(), 32);
  EXPECT_EQ(filesNamed(home.root(), "tavo3.mdb"), QStringList{elsewhere + "/tavo3.mdb"});

  QStringList prompts, messages;
  const bool opened = tavo::shell::OpenMainDatabase(
      [&](const QString& prompt) -> std::optional<QString> {
        prompts << prompt;
        return elsewhere;
      },
      [&](const QString& m) { messages << m; });
  EXPECT_TRUE(opened);
  EXPECT_EQ(prompts.size(), 1);
  EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
  EXPECT_EQ(tavo::text::readSettingsLines(home.folder() + "/Mdbpath.ini"),
            (QStringList{elsewhere, elsewhere, elsewhere}));
  EXPECT_EQ(filesNamed(home.root(), "tavo3.mdb"), QStringList{elsewhere + "/tavo3.mdb"});
}

TEST(FirstStart, LeavesOwnerOnlyFoldersAndFiles) {
  OwnProgramFolder home;
  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  for (const char* folder : {"", "/Pother", "/PrintQ", "/PrintC", "/PrintS", "/PrintNF", "/output"})
    EXPECT_EQ(tavo::test::fileMode(home.folder() + folder), 0700u) << folder;
  QDirIterator it(home.folder(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  int files = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    const bool folder = QFileInfo(path).isDir();
    files += folder ? 0 : 1;
    EXPECT_EQ(tavo::test::fileMode(path), folder ? 0700u : 0600u) << path.toStdString();
  }
  EXPECT_GT(files, 10);  // settings files, databases, templates and reports were all looked at
}

// A program folder below a loop of links cannot be made: the message gives the system's reason in Chinese.
TEST(FirstStart, AProgramFolderBelowALoopOfLinksGivesTheReasonInChinese) {
  OwnProgramFolder home;
  const QString loop = home.root() + "/loop";
  ASSERT_TRUE(QFile::link(loop, loop));
  const QString folder = loop + QStringLiteral("/程式");
  qputenv("TAVO3_HOME", folder.toUtf8());
  QString error;
  EXPECT_FALSE(tavo::shell::prepareProgramFolder(&error));
  EXPECT_EQ(error,
            QStringLiteral("無法建立程式資料夾：%1\r\n符號連結太多層或連結成環（系統錯誤 40）").arg(folder));
}

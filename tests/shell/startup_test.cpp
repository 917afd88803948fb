// The first start on a disk that runs short, and the modes of what it leaves.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/text/settingsfile.h"
#include "shell/OpenMainDatabase.h"
#include "shell/firstStartDatabases.h"
#include "shell/mdM.h"
#include "shell/session.h"
#include "test_support.h"

using tavo::test::readFile;
using tavo::test::writeFile;
using tavo::text::ScopedWriteFault;
using tavo::text::WriteFault;

namespace {

// Points the program folder at a folder of its own for one test.
class OwnProgramFolder {
 public:
  // Delivered data of its own as well, so every kind of delivered file is there to copy.
  OwnProgramFolder() : saved_(qgetenv("TAVO3_HOME")) {
    const QString data = dir_.path() + "/delivered";
    for (const char* file : {"PrintQ/報價單.xlsx", "PrintC/成本.xlsx", "PrintS/統計.xlsx",
                             "PrintNF/無框.xlsx", "reports/fp.rpt", "reports/pb.rpt"})
      writeFile(data + "/" + QString::fromUtf8(file), QByteArray(3000, 'x'));
    qputenv("TAVO3_DATA", data.toUtf8());
    qputenv("TAVO3_HOME", folder().toUtf8());
  }
  ~OwnProgramFolder() {
    qunsetenv("TAVO3_DATA");
    qputenv("TAVO3_HOME", saved_);
  }
  QString root() const { return dir_.path(); }
  QString folder() const { return dir_.path() + QStringLiteral("/程式"); }

 private:
  QTemporaryDir dir_;
  QByteArray saved_;
  tavo::shell::SessionGuard session_;
};

QStringList filesNamed(const QString& root, const QString& name) {
  QStringList found;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (QFileInfo(path).fileName().compare(name, Qt::CaseInsensitive) == 0) found << path;
  }
  return found;
}

}  // namespace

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
  EXPECT_TRUE(notPrepared.contains("No space left on device"));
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
  const bool opened = mdM::OpenMainDatabase(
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

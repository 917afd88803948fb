// Everything the program writes into its folder stays the owner's: after a first start, an autosave and a
// print, every folder is 0700 and every file 0600.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "library/libraryPrint.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "quotefile/quotationfile.h"
#include "shell/core/startup.h"
#include "test_support.h"

TEST(ProgramFolderModes, FirstStartAutosaveAndPrintLeaveOnlyOwnerOnlyFoldersAndFiles) {
  QTemporaryDir dir;
  const QByteArray home = qgetenv("TAVO3_HOME"), path = qgetenv("PATH");
  const QString folder = dir.path() + "/tavo3";
  qputenv("TAVO3_HOME", folder.toUtf8());
  // A stand-in spreadsheet program, so the print runs; TAVO3_NO_OPEN keeps it from being started.
  const QString fake = tavo::test::writeFile(dir.path() + "/bin/soffice", "#!/bin/sh\n");
  QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  qputenv("PATH", QFile::encodeName(dir.path() + "/bin"));

  QString error, saved;
  const bool prepared = tavo::shell::prepareProgramFolder(&error);
  if (prepared) {
    tavo::quotefile::QuotationFileData quotation;
    quotation.leafPaths = {QStringLiteral("Ｑ")};
    quotation.rows = {tavo::quotefile::FileRow{}};
    tavo::quotefile::writeAutosave(quotation);
    auto db = tavo::db::Database::open(folder + "/tavo3.mdb");
    tavo::ui::ScopedScriptedDialogs dialogs;
    EXPECT_TRUE(tavo::library::printLibraryList(tavo::library::LibraryPrint::Categories, *db, &saved));
    // An output folder removed while the program runs is made again by the next print, owner-only too.
    QDir(folder + "/output").removeRecursively();
    EXPECT_TRUE(tavo::library::printLibraryList(tavo::library::LibraryPrint::Categories, *db, &saved));
  }
  qputenv("PATH", path);
  qputenv("TAVO3_HOME", home);
  ASSERT_TRUE(prepared) << error.toStdString();
  ASSERT_TRUE(saved.startsWith(folder + "/output/")) << saved.toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder + "/autosave.tvo"));

  EXPECT_EQ(tavo::test::fileMode(folder), 0700u);
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString entry = it.next();
    EXPECT_EQ(tavo::test::fileMode(entry), QFileInfo(entry).isDir() ? 0700u : 0600u) << entry.toStdString();
  }
}

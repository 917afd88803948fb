/*
 * Checks how the shell reads its plain-text settings files from the program folder, and what the
 * first start lays down there. Each test clears the settings files first, so no case reads a file
 * left by another case. It then writes the bytes under test, calls the reader and compares the
 * module-level values the reader fills. The program-folder tests check that prepareProgramFolder
 * writes delivered defaults only where a file is absent. They also check that it copies templates
 * from the folder named by TAVO3_DATA without overwriting a file the user already has.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/text/settingsfile.h"
#include "shell/mdM.h"
#include "shell/startup.h"
#include "test_support.h"

using tavo::test::programFolder;
using tavo::test::writeFile;

namespace {
// Both spellings of the autosave file are removed, because the tests write one spelling and check
// that the other is never created beside it.
void removeSettings() {
  for (const char* name : {"auto.ini", "Auto.ini", "Xp.ini", "fastP.ini", "Mdbpath.ini"})
    QFile::remove(programFolder() + "/" + name);
}
}  // namespace

TEST(AutoSaveSettings, ReadsTheTwoLines) {
  // Traced from the table: "1 " with a trailing space reads as off, so only a bare 1 switches
  // autosave on. The interval keeps its leading digits, so "12ab" gives 12, "2.5" gives 2 and "07"
  // gives 7.
  struct Case {
    const char* bytes;
    bool on;
    int minutes;
  } cases[] = {
      {"1\r\n10\r\n", true, 10},
      {"1 \r\n5\r\n", false, 5},
      {"0\r\n5\r\n", false, 5},
      {"1\r\n\r\n", true, 0},
      {"1\r\n07\r\n", true, 7},
      {"1\r\n12ab\r\n", true, 12},
      {"1\r\n2.5\r\n", true, 2},
      // A line the file lacks reads as the delivered one ("1", "10"); a line that is there counts as written.
      {"", true, 10},
      {"1", true, 10},
      {"0\r\n", false, 10},
      // The interval is a 16-bit count: a longer number is held at its largest value.
      {"1\r\n99999999999\r\n", true, 32767},
      {"1\r\n-3\r\n", true, -3},
  };
  // Each case starts from an empty set of settings files, so only this case's Auto.ini is read.
  for (const auto& c : cases) {
    removeSettings();
    writeFile(programFolder() + "/Auto.ini", c.bytes);
    mdM::ReadAutoSaveSettings();
    EXPECT_EQ(mdM::AutoSaveOn, c.on) << c.bytes;
    EXPECT_EQ(mdM::AutoSaveMinutes, c.minutes) << c.bytes;
  }
  removeSettings();
  mdM::ReadAutoSaveSettings();  // missing file: the delivered settings
  EXPECT_TRUE(mdM::AutoSaveOn);
  EXPECT_EQ(mdM::AutoSaveMinutes, 10);
}

TEST(PrintRangeSettings, ReadsXpAndFastP) {
  removeSettings();
  QByteArray xp;
  // Writes lines "1" to "34", two more than the 32 entries checked elsewhere, so a longer file
  // must still fill index i with line i.
  for (int i = 1; i <= 34; ++i) xp += QByteArray::number(i) + "\r\n";
  writeFile(programFolder() + "/Xp.ini", xp);
  writeFile(programFolder() + "/fastP.ini", "1abc\r\n");
  mdM::LoadPrintRanges();
  EXPECT_EQ(mdM::PrintRanges[1], "1");
  EXPECT_EQ(mdM::PrintRanges[32], "32");
  EXPECT_TRUE(mdM::FixedHeader);

  // FixedHeader turns on only for a first line that begins with 1, as "1abc" did above; a leading
  // letter, 0, a blank line or an empty file all leave it off.
  for (const char* fast : {"0\r\n", "\r\n", "a1\r\n", ""}) {
    writeFile(programFolder() + "/fastP.ini", fast);
    mdM::LoadPrintRanges();
    EXPECT_FALSE(mdM::FixedHeader) << fast;
  }
}

TEST(PrintRangeSettings, MissingOrShortFilesGiveTheDelivered) {
  removeSettings();
  mdM::LoadPrintRanges();
  EXPECT_EQ(mdM::PrintRanges[1], "A");
  EXPECT_EQ(mdM::PrintRanges[12], "37");
  EXPECT_EQ(mdM::PrintRanges[16], "39");
  EXPECT_EQ(mdM::PrintRanges[28], "37");
  EXPECT_FALSE(mdM::FixedHeader);
  // A two-line Xp.ini is too short, so the whole delivered set is used: index 1 stays "A" rather
  // than taking the file's "B".
  writeFile(programFolder() + "/Xp.ini", "B\r\n2\r\n");
  mdM::LoadPrintRanges();
  EXPECT_EQ(mdM::PrintRanges[1], "A");
  EXPECT_EQ(mdM::PrintRanges[31], "G");
}

TEST(ProgramFolder, FirstStartWritesDefaultsAndKeepsExistingFiles) {
  removeSettings();
  // The lower-case auto.ini written here must survive byte for byte, and no capitalised Auto.ini
  // may appear next to it.
  writeFile(programFolder() + "/auto.ini", "0\r\n3\r\n");
  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  const QStringList mdb = tavo::text::readSettingsLines(programFolder() + "/Mdbpath.ini");
  EXPECT_EQ(mdb, (QStringList{programFolder(), programFolder(), programFolder()}));
  EXPECT_EQ(tavo::test::readFile(programFolder() + "/auto.ini"), QByteArray("0\r\n3\r\n"));
  EXPECT_EQ(tavo::text::readSettingsLines(programFolder() + "/Xp.ini").size(), 32);
  EXPECT_FALSE(QFile::exists(programFolder() + "/Auto.ini"));
}

TEST(ProgramFolder, FirstStartCopiesDeliveredTemplatesWithoutReplacingAny) {
  const QString data = programFolder() + "/delivered-data";
  writeFile(data + "/Pother/其他詞庫.xlsx", "new template");
  writeFile(data + "/PrintQ/報價單.xlsx", "quotation template");
  writeFile(programFolder() + "/Pother/其他詞庫.xlsx", "changed by the user");
  qputenv("TAVO3_DATA", data.toUtf8());
  const bool ok = tavo::shell::prepareProgramFolder();
  // The variable is unset before the ASSERT, so a failing start cannot leave it set for later
  // tests.
  qunsetenv("TAVO3_DATA");
  ASSERT_TRUE(ok);
  EXPECT_EQ(tavo::test::readFile(programFolder() + "/Pother/其他詞庫.xlsx"),
            QByteArray("changed by the user"));
  EXPECT_EQ(tavo::test::readFile(programFolder() + "/PrintQ/報價單.xlsx"), QByteArray("quotation template"));
}

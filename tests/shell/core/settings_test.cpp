/*
 * Tests the settings that live as small CRLF-line files in the program folder (Mdbpath.ini,
 * auto.ini, Xp.ini, fastP.ini), along with the company row, the staff rights and the super
 * password in a freshly made delivered database. Also covers the session guard and the first-start
 * preparation of the program folder. Every test shares the one program folder and the global
 * session, so each removes the files it writes, and tests that read into the session hold a
 * SessionGuard. A folder standing where a settings file belongs serves as a file that exists but
 * cannot be read.
 */
#include "shell/core/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "platform/text/settingsfile.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/login.h"
#include "shell/core/passwordHash.h"
#include "shell/core/session.h"
#include "shell/core/sessionSettings.h"
#include "shell/core/staffRights.h"
#include "shell/core/startup.h"
#include "test_support.h"

using tavo::test::programFolder;
using tavo::test::writeFile;

namespace {

using namespace tavo::shell;

void removeSettings() {
  for (const char* name : {"auto.ini", "Auto.ini", "Xp.ini", "fastP.ini", "Mdbpath.ini"})
    QFile::remove(programFolder() + "/" + name);
}

// A settings file that exists but cannot be read as one: a folder of that name.
QString unreadable(const QString& name) {
  const QString path = programFolder() + "/unreadable/" + name;
  // mkpath also makes the last path part, so a folder stands under the settings file's name.
  QDir().mkpath(path);
  return path;
}

// Produces numbered CRLF lines, for example lines(1, 3) is "1\r\n2\r\n3\r\n", so each position in
// a file can be told apart.
QByteArray lines(int from, int to) {
  QByteArray out;
  for (int i = from; i <= to; ++i) out += QByteArray::number(i) + "\r\n";
  return out;
}

}  // namespace

// Mdbpath.ini holds the database, template and save folders, one per line. Lines after the third
// are ignored, and a line that is missing or empty falls back to the program folder.
TEST(FoldersSettings, ReadsThreeFoldersAndTakesTheProgramFolderForAnyMissing) {
  const QString pf = programFolder();
  struct Case {
    const char* bytes;
    Folders expected;
  } cases[] = {
      {"/db\r\n/tpl\r\n/save\r\n", {"/db", "/tpl", "/save"}},
      {"/db\r\n/tpl\r\n/save\r\nextra\r\n", {"/db", "/tpl", "/save"}},
      {"/db\n", {"/db", pf, pf}},              // short
      {"\r\n/tpl\r\n\r\n", {pf, "/tpl", pf}},  // empty lines
      {"", {pf, pf, pf}},
  };
  const QString path = programFolder() + "/Mdbpath.ini";
  for (const auto& c : cases) {
    writeFile(path, c.bytes);
    EXPECT_EQ(Folders::read(path), c.expected) << c.bytes;
  }
  QFile::remove(path);
  EXPECT_EQ(Folders::read(path), Folders::defaults());
  // A file that cannot be read gives the defaults instead of failing.
  EXPECT_EQ(Folders::read(unreadable("Mdbpath.ini")), Folders::defaults());

  // The apostrophe, the double quotes and the Chinese text are written as they are, with no
  // quoting or escaping, and read back equal.
  const Folders written{"/資料/db", "/tpl's", "/save \"x\""};
  written.write(path);
  EXPECT_TRUE(tavo::test::readFile(path).endsWith("/tpl's\r\n/save \"x\"\r\n"));
  EXPECT_EQ(Folders::read(path), written);
  QFile::remove(path);
}

// The switch is on only when its line is exactly "1", so "1 " reads as off. The interval takes its
// leading digits, so "12ab" gives 12, "2.5" gives 2 and an empty line gives 0.
TEST(AutoSaveSettings, ReadsTheTwoLines) {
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
      // The interval is a 16-bit count: a longer number is held at its bounds.
      {"1\r\n99999999999\r\n", true, 32767},
      {"1\r\n-99999999999\r\n", true, -32768},
      {"1\r\n-3\r\n", true, -3},
  };
  const QString path = programFolder() + "/auto.ini";
  for (const auto& c : cases) {
    writeFile(path, c.bytes);
    const AutoSaveSettings s = AutoSaveSettings::read(path);
    EXPECT_EQ(s.on, c.on) << c.bytes;
    EXPECT_EQ(s.minutes(), c.minutes) << c.bytes;
  }
  QFile::remove(path);
  EXPECT_EQ(AutoSaveSettings::read(path), AutoSaveSettings{});
  EXPECT_EQ(AutoSaveSettings::read(unreadable("auto.ini")), AutoSaveSettings{});
  EXPECT_TRUE(AutoSaveSettings{}.on);
  EXPECT_EQ(AutoSaveSettings{}.minutes(), 10);

  // The interval is written as typed, an empty one as an empty line.
  for (const AutoSaveSettings& written : {AutoSaveSettings{false, "07"}, AutoSaveSettings{true, ""}}) {
    written.write(path);
    EXPECT_EQ(AutoSaveSettings::read(path), written);
  }
  EXPECT_EQ(tavo::test::readFile(path), QByteArray("1\r\n\r\n"));
  QFile::remove(path);
}

// ReadAutoSaveSettings puts the file's values into the current session; the guard keeps them out
// of other tests.
TEST(AutoSaveSettings, ReadAutoSaveSettingsFillsTheSession) {
  SessionGuard session;
  removeSettings();
  writeFile(programFolder() + "/Auto.ini", "0\r\n3\r\n");
  tavo::shell::ReadAutoSaveSettings();
  EXPECT_FALSE(session->autoSave.on);
  EXPECT_EQ(session->autoSave.minutes(), 3);
  removeSettings();
}

TEST(PrintRangeSettings, ReadsTheEightRangesByName) {
  const QString path = programFolder() + "/Xp.ini";
  writeFile(path, lines(1, 34));  // lines past the 32nd are ignored
  const PrintRanges p = PrintRanges::read(path);
  EXPECT_EQ(p.cover.header, (CellRange{"1", "2", "3", "4"}));
  EXPECT_EQ(p.cover.placeholders, (CellRange{"5", "6", "7", "8"}));
  EXPECT_EQ(p.cover.output, (CellRange{"9", "10", "11", "12"}));
  EXPECT_EQ(p.cover.footer, (CellRange{"13", "14", "15", "16"}));
  EXPECT_EQ(p.detail.header, (CellRange{"17", "18", "19", "20"}));
  EXPECT_EQ(p.detail.output.left, "25");
  EXPECT_EQ(p.detail.footer, (CellRange{"29", "30", "31", "32"}));

  // The delivered ranges: header and placeholders rows 1-7, output rows 8-37, footer rows 38-39; the
  // cover over A to G, the detail over A to J (the cost layout's detail ends at J).
  const PrintRanges delivered;
  for (const auto& [sheet, right] : {std::pair{delivered.cover, "G"}, std::pair{delivered.detail, "J"}}) {
    EXPECT_EQ(sheet.header, (CellRange{"A", "1", right, "7"}));
    EXPECT_EQ(sheet.placeholders, (CellRange{"A", "1", right, "7"}));
    EXPECT_EQ(sheet.output, (CellRange{"A", "8", right, "37"}));
    EXPECT_EQ(sheet.footer, (CellRange{"A", "38", right, "39"}));
  }
  EXPECT_EQ(delivered.lines().mid(16),
            (QStringList{"A", "1", "J", "7", "A", "1", "J", "7", "A", "8", "J", "37", "A", "38", "J", "39"}));
  // A missing, short or unreadable file reads as the delivered ranges whole, never mixed with its lines.
  QFile::remove(path);
  EXPECT_EQ(PrintRanges::read(path), delivered);
  // With 31 lines the file is one value short, so none of its lines are used.
  writeFile(path, lines(1, 31));
  EXPECT_EQ(PrintRanges::read(path), delivered);
  EXPECT_EQ(PrintRanges::read(unreadable("Xp.ini")), delivered);

  // Texts are kept as typed: blanks, lower case, empty values and numbers no row could have.
  PrintRanges typed;
  typed.cover.output = {" g", "", "AA", "99999999999"};
  typed.detail.footer.bottom = "-1";
  typed.write(path);
  const QByteArray bytes = tavo::test::readFile(path);
  // Exactly 32 CRLF-ended lines are written, empty values included.
  EXPECT_EQ(bytes.count("\r\n"), 32);
  EXPECT_TRUE(bytes.contains("\r\n g\r\n\r\nAA\r\n99999999999\r\n"));
  EXPECT_EQ(PrintRanges::read(path), typed);
  QFile::remove(path);
}

// fastP.ini is on only when its first character is '1': "1abc" is on, while " 1" and "a1" are off.
TEST(FixedHeaderSetting, SetOnlyByALeadingOne) {
  const QString path = programFolder() + "/fastP.ini";
  struct Case {
    const char* bytes;
    bool on;
  } cases[] = {{"1\r\n", true},   {"1abc\r\n", true}, {"0\r\n", false}, {"\r\n", false},
               {"a1\r\n", false}, {" 1\r\n", false},  {"", false}};
  for (const auto& c : cases) {
    writeFile(path, c.bytes);
    EXPECT_EQ(FixedHeader::read(path).on, c.on) << c.bytes;
  }
  QFile::remove(path);
  EXPECT_EQ(FixedHeader::read(path), FixedHeader{});
  EXPECT_FALSE(FixedHeader{}.on);
  EXPECT_EQ(FixedHeader::read(unreadable("fastP.ini")), FixedHeader{});
  for (bool on : {true, false}) {
    FixedHeader{on}.write(path);
    EXPECT_EQ(tavo::test::readFile(path), on ? QByteArray("1\r\n") : QByteArray("0\r\n"));
    EXPECT_EQ(FixedHeader::read(path).on, on);
  }
  QFile::remove(path);
}

// LoadPrintRanges reads both Xp.ini and fastP.ini into the session.
TEST(PrintRangeSettings, LoadPrintRangesFillsTheSession) {
  SessionGuard session;
  removeSettings();
  PrintRanges typed;
  typed.detail.output.bottom = "50";
  typed.write(programFolder() + "/Xp.ini");
  writeFile(programFolder() + "/fastP.ini", "1\r\n");
  tavo::shell::LoadPrintRanges();
  EXPECT_EQ(session->printRanges, typed);
  EXPECT_TRUE(session->fixedHeader.on);
  removeSettings();
}

TEST(CompanySettings, ReadsAndWritesTheOneRow) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/tavo3.mdb";
  createDeliveredDatabase(DeliveredDatabase::Main, path);
  auto db = tavo::db::Database::open(path);
  // The quotes, percent sign and asterisk are stored and read back unchanged.
  const Company written{QStringLiteral("好室'設計\""), "addr%", "02*1", "",
                        QStringLiteral("12345678"),    "a@b"};
  written.write(*db);
  EXPECT_EQ(Company::read(*db), written);
  // Writing over an existing row replaces it instead of adding a second one.
  EXPECT_EQ(db->openRecordset("select count(*) from company").number(0), 1);
  // No row: every field reads empty, and a write adds the row.
  db->execute("delete from company");
  EXPECT_EQ(Company::read(*db), Company{});
  written.write(*db);
  EXPECT_EQ(Company::read(*db), written);
}

// The settings window's rights list: in staff-number order whatever the stored order, written back by
// name to that one row.
TEST(StaffRightsData, ReadInNumberOrderAndWrittenBackByName) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/tavo3.mdb";
  createDeliveredDatabase(DeliveredDatabase::Main, path);
  auto db = tavo::db::Database::open(path);
  // The table is emptied so that only the two inserted staff are read back.
  db->execute("delete from 員工");
  // The rows go in with A002 first to show that reading sorts by staff number and not by stored
  // order. The names are bound as parameters, so the apostrophe needs no escaping.
  db->execute(
      "insert into 員工 (員工編號, 中文姓名, 英文姓名, 權限) values ('A002', ?, 'b', 5), ('A001', ?, 'a', ?)",
      {QStringLiteral("王小明"), "o'neil", 4095 + 4096});
  EXPECT_EQ(readStaffRights(*db),
            (QList<StaffRights>{{"o'neil", 4095 + 4096}, {QStringLiteral("王小明"), 5}}));
  // The list is given in another order than it is read, and each entry is matched to its row by
  // name.
  writeStaffRights(*db, {{QStringLiteral("王小明"), 2049}, {"o'neil", 0}});
  EXPECT_EQ(readStaffRights(*db), (QList<StaffRights>{{"o'neil", 0}, {QStringLiteral("王小明"), 2049}}));
}

TEST(SuperPassword, StoredAsAHashAndEmptyWithoutItsRow) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/tavo3.mdb";
  createDeliveredDatabase(DeliveredDatabase::Main, path);
  auto db = tavo::db::Database::open(path);
  // The password is stored as a hash that verifyPassword and the super-user login both accept.
  setSuperPassword(*db, "n'ew");
  const QString stored = superPasswordHash(*db);
  EXPECT_NE(stored, "n'ew");
  EXPECT_TRUE(verifyPassword(stored, "n'ew"));
  EXPECT_EQ(checkLogin(db.get(), kSuperUserId, "n'ew").kind, LoginOutcome::SuperUser);
  // Without the super row the stored hash reads as an empty string.
  db->execute("delete from super");
  EXPECT_EQ(superPasswordHash(*db), QString());
}

// A guard gives a default session for its lifetime and puts back the one before it when it ends,
// nested guards included.
TEST(SessionGuard, GivesAFreshSessionAndPutsThePreviousBack) {
  session().user.rights = 7;
  session().folders.saves = "/outer";
  {
    SessionGuard guard;
    EXPECT_EQ(session().user.rights, 0);
    EXPECT_EQ(session().autoSave, AutoSaveSettings{});
    guard->user.rights = 4095;
    {
      SessionGuard inner;
      EXPECT_EQ(session().user.rights, 0);
    }
    EXPECT_EQ(session().user.rights, 4095);
  }
  EXPECT_EQ(session().user.rights, 7);
  EXPECT_EQ(session().folders.saves, "/outer");
  // The outer session was changed directly at the start of this test, so it is reset here for the
  // tests that follow.
  session() = {};
}

TEST(ProgramFolder, FirstStartWritesDefaultsAndKeepsExistingFiles) {
  removeSettings();
  // An existing auto.ini must be kept as it is by the first start.
  writeFile(programFolder() + "/auto.ini", "0\r\n3\r\n");
  ASSERT_TRUE(tavo::shell::prepareProgramFolder());
  const QStringList mdb = tavo::text::readSettingsLines(programFolder() + "/Mdbpath.ini");
  // A first start with no Mdbpath.ini points all three folders at the program folder.
  EXPECT_EQ(mdb, (QStringList{programFolder(), programFolder(), programFolder()}));
  EXPECT_EQ(tavo::test::readFile(programFolder() + "/auto.ini"), QByteArray("0\r\n3\r\n"));
  EXPECT_EQ(tavo::text::readSettingsLines(programFolder() + "/Xp.ini").size(), 32);
  EXPECT_EQ(PrintRanges::read(programFolder() + "/Xp.ini"), PrintRanges{});
  EXPECT_EQ(tavo::test::readFile(programFolder() + "/fastP.ini"), QByteArray("0\r\n"));
  // The lower-case auto.ini is kept, and no Auto.ini is made beside it.
  EXPECT_FALSE(QFile::exists(programFolder() + "/Auto.ini"));
}

TEST(ProgramFolder, FirstStartCopiesDeliveredTemplatesWithoutReplacingAny) {
  const QString data = programFolder() + "/delivered-data";
  // The delivered data holds a new version of a template the user has changed, plus one template
  // the program folder lacks.
  writeFile(data + "/Pother/其他詞庫.xlsx", "new template");
  writeFile(data + "/PrintQ/報價單.xlsx", "quotation template");
  writeFile(programFolder() + "/Pother/其他詞庫.xlsx", "changed by the user");
  qputenv("TAVO3_DATA", data.toUtf8());
  const bool ok = tavo::shell::prepareProgramFolder();
  // TAVO3_DATA is removed before any assertion can end the test, so no later test sees it.
  qunsetenv("TAVO3_DATA");
  ASSERT_TRUE(ok);
  // A template already in the program folder is not replaced, while a missing one is copied in.
  EXPECT_EQ(tavo::test::readFile(programFolder() + "/Pother/其他詞庫.xlsx"),
            QByteArray("changed by the user"));
  EXPECT_EQ(tavo::test::readFile(programFolder() + "/PrintQ/報價單.xlsx"), QByteArray("quotation template"));
}

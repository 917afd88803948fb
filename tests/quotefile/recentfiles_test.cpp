/*
 * Tests the recent-file list kept in Of.ini in the program folder: how pushes reorder and hide
 * entries, how loading copes with odd or missing files, how saving writes the shown entries as
 * CP950 lines ending in CRLF, and how the file is found whatever the case of its name. Every test
 * reads and writes the same folder, so each one first removes every spelling of the file that a
 * later load could pick up.
 */
#include "quotefile/recentfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/text/paths.h"
#include "test_support.h"

using tavo::quotefile::RecentFiles;
using tavo::test::programFolder;
using tavo::test::readFile;
using tavo::test::writeFile;

namespace {

// The entries as "caption" for a shown entry and "(caption)" for a hidden one.
QStringList state(const RecentFiles& r) {
  QStringList out;
  for (const auto& e : r.entries()) out << (e.visible ? e.caption : "(" + e.caption + ")");
  return out;
}

void removeOfIni() {
  // Each spelling is removed because iniPath() takes an existing file whatever its letter case, so
  // a leftover OF.INI would be loaded by the next test.
  for (const char* name : {"Of.ini", "OF.INI", "of.ini"}) QFile::remove(programFolder() + "/" + name);
}

}  // namespace

// After each push the list holds five entries, with empty slots shown as hidden entries captioned
// noF. For example, pushing N onto the full A..E puts N first and drops E.
TEST(RecentFiles, PushPutsThePathOnTop) {
  const struct {
    const char* what;
    QStringList before;  // lines of Of.ini
    QStringList pushes;
    QStringList after;
  } cases[] = {
      {"path of entry 2", {"A", "B", "P", "C", "D"}, {"P"}, {"P", "A", "B", "C", "D"}},
      {"new path into a full list", {"A", "B", "C", "D", "E"}, {"N"}, {"N", "A", "B", "C", "D"}},
      {"first save after an empty list", {}, {"X"}, {"X", "(noF)", "(noF)", "(noF)", "(noF)"}},
      {"the top path again", {"A", "B"}, {"A"}, {"A", "B", "(noF)", "(noF)", "(noF)"}},
      {"two new paths", {"A"}, {"B", "C"}, {"C", "B", "A", "(noF)", "(noF)"}},
      {"the same path twice hides the lower copy", {"A", "A", "B"}, {"C"}, {"C", "A", "(A)", "B", "(noF)"}},
      {"a pushed duplicate", {"A", "B", "A"}, {"A"}, {"A", "B", "(A)", "(noF)", "(noF)"}},
      {"letter case counts", {"/q/a.tvo"}, {"/q/A.tvo"}, {"/q/A.tvo", "/q/a.tvo", "(noF)", "(noF)", "(noF)"}},
      // A hidden entry keeps its caption, takes part in the search and moves down with the others.
      {"hidden entries move down", {"A", "A", "B"}, {"C", "D", "E"}, {"E", "D", "C", "A", "(A)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecentFiles r;
    r.loadLines(c.before);
    // Pushes run in order, so the last path pushed ends on top.
    for (const QString& p : c.pushes) r.push(p);
    EXPECT_EQ(state(r), c.after);
  }
}

TEST(RecentFiles, LoadsOfIniTolerantly) {
  const struct {
    const char* what;
    QByteArray bytes;
    QStringList shown;
  } cases[] = {
      {"two lines", "/q/a.tvo\r\n/q/b.tvo\r\n", {"/q/a.tvo", "/q/b.tvo"}},
      {"empty file", "", {}},
      {"Big5 path, last line without end", "/\xb3\xf8\xbb\xf9/\xa4\x40.tvo", {"/報價/一.tvo"}},
      {"more than five lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n", {"1", "2", "3", "4", "5"}},
      {"empty lines", "\r\na\r\n\r\nb\r\n", {"a", "b"}},
      {"the same path twice", "a\r\na\r\n", {"a", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    removeOfIni();
    writeFile(programFolder() + "/Of.ini", c.bytes);
    RecentFiles r;
    r.load();
    EXPECT_EQ(r.visiblePaths(), c.shown);
  }
  removeOfIni();
  RecentFiles missing;
  missing.load();
  EXPECT_TRUE(missing.visiblePaths().isEmpty());
  // An unreadable Of.ini (here a folder of that name) reads as empty too.
  QDir(programFolder()).mkdir("Of.ini");
  RecentFiles unreadable;
  unreadable.load();
  EXPECT_TRUE(unreadable.visiblePaths().isEmpty());
  // Removing the folder lets later tests write Of.ini again.
  QDir(programFolder()).rmdir("Of.ini");
}

// Loading puts a hidden copy of /q/a.tvo below the shown one, and the saved file holds only the
// three shown paths, newest first.
TEST(RecentFiles, SavesTheShownEntriesAsCp950Lines) {
  removeOfIni();
  RecentFiles r;
  r.loadLines({"/q/a.tvo", "/q/a.tvo", "/q/b.tvo"});
  r.push("/報價/新.tvo");
  r.save();
  EXPECT_EQ(readFile(programFolder() + "/Of.ini"),
            "/\xb3\xf8\xbb\xf9/\xb7\x73.tvo\r\n/q/a.tvo\r\n/q/b.tvo\r\n");
  // The saved file gives no read rights to group or others.
  EXPECT_EQ(
      QFile(programFolder() + "/Of.ini").permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
      QFileDevice::Permissions());
  RecentFiles again;
  again.load();
  EXPECT_EQ(again.visiblePaths(), r.visiblePaths());

  // A path CP950 cannot hold cannot be stored; the others are.
  r.push("/报价/😀.tvo");
  r.save();
  EXPECT_EQ(readFile(programFolder() + "/Of.ini"),
            "/\xb3\xf8\xbb\xf9/\xb7\x73.tvo\r\n/q/a.tvo\r\n/q/b.tvo\r\n");

  // A list with no entries saves an empty file over the earlier one.
  RecentFiles empty;
  empty.save();
  EXPECT_EQ(readFile(programFolder() + "/Of.ini"), "");
}

TEST(RecentFiles, FindsOfIniWhateverTheCaseOfItsName) {
  removeOfIni();
  // With no file present, iniPath() falls back to the spelling Of.ini.
  EXPECT_EQ(RecentFiles::iniPath(), programFolder() + "/Of.ini");
  writeFile(programFolder() + "/OF.INI", "x\r\n");
  EXPECT_EQ(RecentFiles::iniPath(), programFolder() + "/OF.INI");
  RecentFiles r;
  r.load();
  EXPECT_EQ(r.visiblePaths(), QStringList{"x"});
  removeOfIni();
}

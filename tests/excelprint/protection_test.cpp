// The template folders of the program folder made read-only, and what is left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "excelprint/templateProtection.h"
#include "test_support.h"

using namespace tavo::excelprint;

namespace {

// Uses lstat, so a link yields its own mode rather than its target's, and keeps only the
// permission, set-id and sticky bits; a failed lstat fails the test and yields 0.
mode_t modeOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode) {
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Builds a program folder of 0644 template files in PrintQ, PrintC, PrintNF and Pother, plus a
// dot-file, a file in a subfolder, a link to a file outside the folders and a pipe.
class ProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* file :
         {"PrintQ/報價單.xlsx", "PrintQ/.hidden.xlsx", "PrintQ/sub/inner.xlsx", "PrintC/成本分析.xlsx",
          "PrintNF/單張報價單.xlsx", "Pother/統計.xlsx", "outside/target.xlsx"}) {
      const QString path = tavo::test::writeFile(dir_.filePath(QString::fromUtf8(file)), "x");
      setMode(path, 0644);
    }
    // Starting modes other than 0644 show that only the write bits go: 0444 stays 0444 and 0660
    // becomes 0440.
    setMode(path("PrintNF/單張報價單.xlsx"), 0444);  // read-only already
    setMode(path("Pother/統計.xlsx"), 0660);
    ASSERT_TRUE(QFile::link(path("outside/target.xlsx"), path("PrintQ/link.xlsx")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("Pother/pipe")).constData(), 0644), 0);
    // No PrintS folder at all.
  }
  // Clears the setter a test installed, whose lambda refers to that test's local list.
  void TearDown() override { setPermissionSetter({}); }
  QString path(const char* relative) const { return dir_.filePath(QString::fromUtf8(relative)); }
  QString folder() const { return dir_.path(); }

  QTemporaryDir dir_;
};

TEST_F(ProtectionTest, PlainFilesLoseTheirWriteBitsAndNothingElseIsTouched) {
  EXPECT_EQ(ProtectPrintTemplates(folder()), QStringList());

  EXPECT_EQ(modeOf(path("PrintQ/報價單.xlsx")), 0444u);
  EXPECT_EQ(modeOf(path("PrintC/成本分析.xlsx")), 0444u);
  EXPECT_EQ(modeOf(path("PrintNF/單張報價單.xlsx")), 0444u);
  // 0660 with its write bits cleared is 0440.
  EXPECT_EQ(modeOf(path("Pother/統計.xlsx")), 0440u);  // read bits kept as they were
  // Dot-files, subfolders with their files, a link's target outside the folders and a pipe stay as they were.
  EXPECT_EQ(modeOf(path("PrintQ/.hidden.xlsx")), 0644u);
  EXPECT_EQ(modeOf(path("PrintQ/sub/inner.xlsx")), 0644u);
  EXPECT_EQ(modeOf(path("outside/target.xlsx")), 0644u);
  EXPECT_EQ(modeOf(path("Pother/pipe")), 0644u);
  EXPECT_TRUE(QFileInfo(path("PrintQ/sub")).isWritable());
}

// The replaced setter records each path it is asked about and refuses 成本分析, so the expected list
// shows the order PrintQ, PrintC, PrintNF, Pother and that the dot-file, subfolder, link and pipe
// are never offered.
TEST_F(ProtectionTest, TreatsTheFiveFoldersInOrderAndNamesTheFilesItCouldNotChange) {
  QStringList asked;
  setPermissionSetter([&](const QString& p) {
    asked << QDir(folder()).relativeFilePath(p);
    return !p.endsWith(QStringLiteral("成本分析.xlsx")) && removeWritePermissions(p);
  });
  EXPECT_EQ(ProtectPrintTemplates(folder()), QStringList{"PrintC/成本分析.xlsx"});
  EXPECT_EQ(asked, (QStringList{"PrintQ/報價單.xlsx", "PrintC/成本分析.xlsx", "PrintNF/單張報價單.xlsx",
                                "Pother/統計.xlsx"}));
  EXPECT_EQ(modeOf(path("PrintC/成本分析.xlsx")), 0644u);
  EXPECT_EQ(modeOf(path("Pother/統計.xlsx")), 0440u) << "the folders after a failure are still treated";

  // A program folder without any template folder contributes nothing.
  asked.clear();
  // The folder named outside holds no template folder, so the setter is never called.
  EXPECT_EQ(ProtectPrintTemplates(path("outside")), QStringList());
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ProtectionTest, TheSetterRefusesLinksFoldersAndMissingFiles) {
  EXPECT_FALSE(removeWritePermissions(path("PrintQ/link.xlsx")));
  EXPECT_EQ(modeOf(path("outside/target.xlsx")), 0644u);
  EXPECT_FALSE(removeWritePermissions(path("PrintQ/sub")));
  EXPECT_FALSE(removeWritePermissions(path("PrintQ/none.xlsx")));
  // Called directly, the setter accepts a file in a subfolder, which the folder walk skips.
  EXPECT_TRUE(removeWritePermissions(path("PrintQ/sub/inner.xlsx")));
  EXPECT_EQ(modeOf(path("PrintQ/sub/inner.xlsx")), 0444u);
  EXPECT_TRUE(removeWritePermissions(path("PrintQ/sub/inner.xlsx"))) << "read-only already";
}

}  // namespace

// Atomic writes under a failing disk: every failure is reported with the system's reason, the previous file
// stays byte for byte and no temporary file is left beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <stdexcept>

#include "platform/text/settingsfile.h"
#include "test_support.h"

using namespace tavo::text;
using tavo::test::readFile;
using tavo::test::writeFile;

namespace {

struct FaultCase {
  const char* name;
  WriteFault fault;
  const char* reason;  // what the message must say
};

std::vector<FaultCase> faultCases() {
  return {
      {"disk already full", {WriteFault::Stage::Write, 0, ENOSPC, {}}, "磁碟空間不足（系統錯誤 28）"},
      {"disk full after 5 bytes", {WriteFault::Stage::Write, 5, ENOSPC, {}}, "磁碟空間不足（系統錯誤 28）"},
      {"file size limit after 1 byte", {WriteFault::Stage::Write, 1, EFBIG, {}}, "檔案太大（系統錯誤 27）"},
      {"flush to disk fails", {WriteFault::Stage::Flush, 0, EIO, {}}, "磁碟或網路讀寫錯誤（系統錯誤 5）"},
      {"rename refused", {WriteFault::Stage::Rename, 0, EACCES, {}}, "沒有存取權限（系統錯誤 13）"},
  };
}

}  // namespace

TEST(AtomicWrite, EverySettingsFileKeepsItsOldBytesWhenTheWriteFails) {
  const QStringList lines{QStringLiteral("/資料/新的資料夾/很長的名字"), "1", "30"};
  for (const char* file : {"Mdbpath.ini", "auto.ini", "Xp.ini", "fastP.ini", "Of.ini"}) {
    for (const FaultCase& c : faultCases()) {
      SCOPED_TRACE(std::string(file) + ": " + c.name);
      QTemporaryDir dir;
      const QString path = dir.filePath(file);
      writeFile(path, "old\r\nlines\r\n");
      try {
        ScopedWriteFault fault(c.fault);
        writeSettingsLines(path, lines);
        ADD_FAILURE() << "reported as written";
      } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("無法寫入 " + path.toStdString() + "：", 0), 0u) << what;
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
      }
      EXPECT_EQ(readFile(path), "old\r\nlines\r\n");
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
      // With the disk working again the same write goes through whole.
      writeSettingsLines(path, lines);
      EXPECT_EQ(readSettingsLines(path), lines);
    }
  }
}

TEST(AtomicWrite, AFailedFirstWriteLeavesNoFile) {
  for (const FaultCase& c : faultCases()) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    {
      ScopedWriteFault fault(c.fault);
      EXPECT_THROW(writeFileAtomic(dir.filePath("auto.ini"), "1\r\n5\r\n"), std::runtime_error);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }
}

// The free space is shared by the writes made while the disk is full, as on a real disk, and a fault for
// one file name leaves the others alone.
TEST(AtomicWrite, FreeSpaceIsUsedUpAcrossWritesAndFaultsCanAimAtOneFile) {
  QTemporaryDir dir;
  {
    ScopedWriteFault fault({WriteFault::Stage::Write, 10, ENOSPC, {}});
    writeFileAtomic(dir.filePath("a"), "123456");
    EXPECT_THROW(writeFileAtomic(dir.filePath("b"), "123456"), std::runtime_error);
  }
  EXPECT_EQ(readFile(dir.filePath("a")), "123456");
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("b")));
  {
    ScopedWriteFault fault({WriteFault::Stage::Rename, 0, EIO, "Xp.ini"});
    writeFileAtomic(dir.filePath("fastP.ini"), "0\r\n");
    EXPECT_THROW(writeFileAtomic(dir.filePath("XP.INI"), "1\r\n"), std::runtime_error);
  }
  EXPECT_EQ(readFile(dir.filePath("fastP.ini")), "0\r\n");
}

// A save follows a link only where the caller allows it, and then only when the link and the file it names
// are the user's own: a link someone else planted never gets a file of the user's overwritten.
TEST(AtomicWrite, LinksAreWrittenThroughOnlyWhenAllowedAndTheUsersOwn) {
  const bool root = ::geteuid() == 0;  // only root can give a link or file to another user
  const struct {
    const char* name;
    LinkPolicy policy;
    bool othersLink;
    bool othersTarget;
    bool dangling;
    bool written;
  } cases[] = {
      {"program folder file", LinkPolicy::Refuse, false, false, false, false},
      {"own link to own file", LinkPolicy::FollowOwn, false, false, false, true},
      {"link of another user", LinkPolicy::FollowOwn, true, false, false, false},
      {"own link to another user's file", LinkPolicy::FollowOwn, false, true, false, false},
      {"link to nothing", LinkPolicy::FollowOwn, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.othersLink || c.othersTarget) && !root) continue;
    QTemporaryDir dir;
    const QString real = dir.filePath("sub/real.tvo");
    if (!c.dangling) writeFile(real, "old");
    const QString link = dir.filePath("q.tvo");
    ASSERT_TRUE(QFile::link(real, link));
    if (c.othersLink) {
      ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    }
    if (c.othersTarget) {
      ASSERT_EQ(::chown(QFile::encodeName(real).constData(), 65534, 65534), 0);
    }
    if (c.written) {
      writeFileAtomic(link, "new", c.policy);
      EXPECT_EQ(readFile(real), "new");
      EXPECT_EQ(tavo::test::fileMode(real), 0600u);
    } else {
      try {
        writeFileAtomic(link, "new", c.policy);
        ADD_FAILURE() << "written through the link";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(link.toStdString()), std::string::npos) << e.what();
      }
      EXPECT_EQ(QFileInfo::exists(real), !c.dangling);
      if (!c.dangling) {
        EXPECT_EQ(readFile(real), "old");
      }
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"q.tvo"});
  }
}

TEST(AtomicWrite, CopiesOwnerOnly) {
  QTemporaryDir dir;
  const QString source = writeFile(dir.filePath("src/報價單.xlsx"), QByteArray(50000, 'x'));
  QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  copyFileAtomic(source, dir.filePath("Print/報價單.xlsx"));
  EXPECT_EQ(readFile(dir.filePath("Print/報價單.xlsx")), readFile(source));
  EXPECT_EQ(tavo::test::fileMode(dir.filePath("Print/報價單.xlsx")), 0600u);
  EXPECT_THROW(copyFileAtomic(dir.filePath("missing.xlsx"), dir.filePath("Print/x.xlsx")),
               std::runtime_error);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("Print/x.xlsx")));
}

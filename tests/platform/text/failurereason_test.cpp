// The reasons of failed file operations in the user's words: the table, and each reason as the messages
// that meet it read it, never with the system's English text.
#include "platform/text/failureReason.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/text/settingsfile.h"
#include "test_support.h"

using namespace tavo::text;

namespace {

// The message without the path it names: what is left must hold no Latin word.
bool hasLatinWord(const QString& message, const QString& path) {
  return QString(message).remove(path).contains(QRegularExpression("[A-Za-z]{2,}"));
}

}  // namespace

TEST(FailureReason, EverySystemReasonAUserCanMeetReadsInChineseWithItsNumber) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {ENOSPC, "磁碟空間不足（系統錯誤 28）"},
      {EROFS, "檔案或檔案系統是唯讀的（系統錯誤 30）"},
      {EACCES, "沒有存取權限（系統錯誤 13）"},
      {EPERM, "沒有存取權限（系統錯誤 1）"},
      {ELOOP, "符號連結太多層或連結成環（系統錯誤 40）"},
      {ENOENT, "找不到檔案或資料夾（系統錯誤 2）"},
      {ENAMETOOLONG, "檔案名稱或路徑太長（系統錯誤 36）"},
      {EDQUOT, "已超過磁碟配額（系統錯誤 122）"},
      {EIO, "磁碟或網路讀寫錯誤（系統錯誤 5）"},
      {EFBIG, "檔案太大（系統錯誤 27）"},
      {EISDIR, "它是資料夾（系統錯誤 21）"},
      {ENOTDIR, "路徑中有一段不是資料夾（系統錯誤 20）"},
      {EMFILE, "開啟的檔案太多（系統錯誤 24）"},
      {EPIPE, "系統錯誤 32"},  // outside the table: the number alone, no English
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("Of.ini");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(systemErrorText(c.error), QString::fromUtf8(c.text));
    // A settings file's write that fails with it: the message names the file and gives the reason.
    try {
      ScopedWriteFault fault({WriteFault::Stage::Rename, 0, c.error, {}});
      writeSettingsLines(path, {"1"});
      ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
      const QString message = QString::fromUtf8(e.what());
      EXPECT_EQ(message, QStringLiteral("無法寫入 %1：%2").arg(path, QString::fromUtf8(c.text)));
      EXPECT_FALSE(hasLatinWord(message, path)) << e.what();
    }
  }
}

// Reasons the system gives for real: a name too long, a file that is not there, a loop of links.
TEST(FailureReason, RealFailuresOfTheSystemReadInChinese) {
  QTemporaryDir dir;
  const QString tooLong = dir.filePath(QString(300, u'a'));
  try {
    writeFileAtomic(tooLong, "x");
    ADD_FAILURE() << "written";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("無法寫入 %1：檔案名稱或路徑太長（系統錯誤 36）").arg(tooLong));
  }
  const QString missing = dir.filePath("missing.ini");
  try {
    copyFileAtomic(missing, dir.filePath("copy.ini"));
    ADD_FAILURE() << "copied";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("無法讀取 %1：找不到檔案或資料夾（系統錯誤 2）").arg(missing));
  }
  const QString loop = dir.filePath("loop");
  ASSERT_TRUE(QFile::link(loop, loop));
  EXPECT_EQ(openForReadError(loop), ELOOP);
  try {
    copyFileAtomic(loop, dir.filePath("copy.ini"));
    ADD_FAILURE() << "copied";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("無法讀取 %1：符號連結太多層或連結成環（系統錯誤 40）").arg(loop));
  }
}

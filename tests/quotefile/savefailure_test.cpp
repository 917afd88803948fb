// Saves on a failing disk: the quotation file, the autosave and the recent-file list each report the failure
// with the system's reason and keep the previous file byte for byte, with no temporary file beside it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

#include "platform/text/settingsfile.h"
#include "quotefile/quotationfile.h"
#include "quotefile/recentfiles.h"
#include "quotefile_samples.h"
#include "test_support.h"

using namespace tavo::quotefile;
using tavo::test::readFile;
using tavo::test::writeFile;
using tavo::text::ScopedWriteFault;
using tavo::text::WriteFault;

namespace {

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

}  // namespace

TEST(SaveOnAFailingDisk, QuotationAutosaveAndRecentListKeepTheirOldBytes) {
  const struct {
    const char* name;
    WriteFault fault;
    const char* reason;
  } faults[] = {
      {"disk full", {WriteFault::Stage::Write, 0, ENOSPC, {}}, "磁碟空間不足（系統錯誤 28）"},
      {"disk full after 16 bytes", {WriteFault::Stage::Write, 16, ENOSPC, {}}, "磁碟空間不足（系統錯誤 28）"},
      {"flush fails", {WriteFault::Stage::Flush, 0, ENOSPC, {}}, "磁碟空間不足（系統錯誤 28）"},
      {"rename fails", {WriteFault::Stage::Rename, 0, EIO, {}}, "磁碟或網路讀寫錯誤（系統錯誤 5）"},
  };
  const QuotationFileData quotation = samples::large(400);
  const struct {
    const char* name;
    std::function<QString()> path;
    std::function<void()> save;
  } writers[] = {
      {"quotation file", [] { return tavo::test::programFolder() + "/saved/報價.tvo"; },
       [&] { saveQuotationFile(tavo::test::programFolder() + "/saved/報價.tvo", quotation); }},
      {"autosave", [] { return autosavePath(); }, [&] { writeAutosave(quotation); }},
      {"recent-file list", [] { return RecentFiles::iniPath(); },
       [] {
         RecentFiles recent;
         recent.push("/q/a.tvo");
         recent.push(QStringLiteral("/q/報價.tvo"));
         recent.save();
       }},
  };
  for (const auto& w : writers) {
    for (const auto& f : faults) {
      SCOPED_TRACE(std::string(w.name) + ": " + f.name);
      const QString path = w.path();
      writeFile(path, "old\r\nbytes\r\n");
      const QStringList before = filesIn(QFileInfo(path).absolutePath());
      std::string message;
      try {
        ScopedWriteFault fault(f.fault);
        w.save();
        ADD_FAILURE() << "reported as saved";
      } catch (const SaveError& e) {
        EXPECT_EQ(e.number(), ErrFileAccess);
        message = saveErrorMessage(e).toStdString();
      } catch (const std::runtime_error& e) {
        message = e.what();
      }
      EXPECT_NE(message.find(f.reason), std::string::npos) << message;
      EXPECT_EQ(readFile(path), "old\r\nbytes\r\n");
      EXPECT_EQ(filesIn(QFileInfo(path).absolutePath()), before);
    }
  }
}

// A real file size limit below the size of any write buffer: the bytes never reach the file, and the save
// says so instead of renaming a short file over the old one. Runs in a child so the limit stays there.
TEST(SaveOnAFailingDisk, AFileSizeLimitBelowTheBufferFailsTheSave) {
  QTemporaryDir dir;
  const QString path = dir.filePath("q.tvo");
  writeFile(path, "old content");
  const QByteArray bytes = writeQuotationFile(samples::twoAreas());
  ASSERT_LT(bytes.size(), 16384);
  const int result = tavo::test::runInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    const struct rlimit was = limit;
    limit.rlim_cur = 512;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
    int code = 102;
    try {
      saveQuotationFile(path, samples::twoAreas());
    } catch (const SaveError& e) {
      code = saveErrorMessage(e).contains(QStringLiteral("檔案太大（系統錯誤 27）")) ? 0 : 101;
    }
    setrlimit(RLIMIT_FSIZE, &was);
    return code;
  });
  EXPECT_EQ(result, 0) << "100: no limit set; 101: no reason given; 102: reported as saved";
  EXPECT_EQ(readFile(path), "old content");
  EXPECT_EQ(filesIn(dir.path()), QStringList{"q.tvo"});
}

// A quotation the user keeps behind a link of their own is saved into the file the link names; the
// autosave file of the program folder is never written through a link.
TEST(SaveThroughALink, AnOwnLinkedQuotationIsWrittenThroughAndALinkedAutosaveRefused) {
  QTemporaryDir dir;
  const QString real = writeFile(dir.filePath("案件/報價.tvo"), "old");
  const QString link = dir.filePath("捷徑.tvo");
  ASSERT_TRUE(QFile::link(real, link));
  saveQuotationFile(link, samples::twoAreas());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readFile(real), writeQuotationFile(samples::twoAreas()));
  EXPECT_EQ(filesIn(dir.path() + "/案件"), QStringList{"報價.tvo"});

  const QString other = writeFile(dir.filePath("other.txt"), "keep");
  QFile::remove(autosavePath());
  ASSERT_TRUE(QFile::link(other, autosavePath()));
  EXPECT_THROW(writeAutosave(samples::twoAreas()), SaveError);
  EXPECT_EQ(readFile(other), "keep");
  EXPECT_TRUE(QFileInfo(autosavePath()).isSymLink());
  QFile::remove(autosavePath());
}

// A check value that is no finite number in range reads as absent: the reset checks stay.
TEST(QuotationFileReader, ANonFiniteCheckValueReadsAsAbsent) {
  const QByteArray golden = readFile(tavo::test::testSourcePath(u"quotefile/two-areas/expected.tvo"));
  ASSERT_TRUE(golden.endsWith("\r\n"));
  const int lastLine = golden.lastIndexOf("\r\n", golden.size() - 3) + 2;
  for (const char* value : {"NaN", "nan", "inf", "-inf", "1e999", "-1e999", "3", "-1"}) {
    SCOPED_TRACE(value);
    const QByteArray file = golden.left(lastLine) + "1," + value + ",0\r\n";
    const ReadResult r = readQuotationFile(file);
    ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
    EXPECT_FALSE(r.data.hasCheckLine);
    EXPECT_EQ(r.data.checks, (std::array<int, 3>{0, 0, 1}));
  }
  const ReadResult fine = readQuotationFile(golden.left(lastLine) + "1,2,0\r\n");
  EXPECT_EQ(fine.data.checks, (std::array<int, 3>{1, 2, 0}));
}

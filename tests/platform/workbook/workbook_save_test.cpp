// A saved workbook either reaches the disk whole or the save reports why, keeping the older file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/text/failureReason.h"
#include "platform/text/heartbeat.h"
#include "platform/text/paths.h"
#include "platform/workbook/deflate.h"
#include "platform/workbook/filewrite.h"
#include "platform/workbook/handover.h"
#include "platform/workbook/workbook.h"
#include "test_support.h"

using namespace tavo::workbook;
using detail::WriteFaults;

namespace {

const QString kTemplate = tavo::test::dataBuildPath(u"/test/測試範本.xlsx");

QString osReason(int error) { return tavo::text::systemErrorText(error); }

QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

Workbook filled() {
  Workbook wb = Workbook::open(kTemplate);
  wb.worksheet(1).cell(8, 2).setValue(QStringLiteral("木作天花板"));
  wb.worksheet(1).cell(8, 4).setValue(12);
  wb.worksheet(1).insertRows(9, 3);
  return wb;
}

class WorkbookSave : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void TearDown() override { detail::setWriteFaults(nullptr); }
  QTemporaryDir dir_;
};

TEST_F(WorkbookSave, AFailedWriteIsReportedWithItsReasonAndKeepsTheOldFile) {
  const QByteArray old = "the older output, byte for byte";
  const struct {
    const char* name;
    WriteFaults faults;
    int error;
  } cases[] = {
      {"no space at the start", {0, false, false, {}}, ENOSPC},
      {"no space after 100 bytes", {100, false, false, {}}, ENOSPC},
      {"no space after 8 KB", {8192, false, false, {}}, ENOSPC},
      {"flush fails", {-1, true, false, {}}, EIO},
      {"rename fails", {-1, false, true, {}}, EIO},
  };
  const QString output = tavo::test::programFolder() + "/output";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = dir_.filePath(c.name);
    const QString target = tavo::test::writeFile(folder + "/報價.xlsx", old);
    QDir(output).removeRecursively();
    QDir().mkpath(output);
    Workbook wb = filled();
    detail::setWriteFaults(&c.faults);
    for (bool show : {false, true}) {
      try {
        if (show)
          wb.show(QStringLiteral("甲"));
        else
          wb.saveAs(target);
        ADD_FAILURE() << (show ? "show" : "saveAs") << " reported success";
      } catch (const WorkbookError& e) {
        EXPECT_EQ(e.kind(), WorkbookError::Kind::Io);
        EXPECT_TRUE(e.message().contains(osReason(c.error))) << e.message().toStdString();
        if (!show) {
          EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
        }
      }
    }
    EXPECT_EQ(tavo::test::readFile(target), old);
    EXPECT_EQ(filesIn(folder), QStringList{"報價.xlsx"}) << "no temporary file is left";
    EXPECT_EQ(filesIn(output), QStringList()) << "nothing is left in output/";

    detail::setWriteFaults(nullptr);
    wb.saveAs(target);
    EXPECT_EQ(Workbook::open(target).worksheet(1).cell(8, 2).text(), QStringLiteral("木作天花板"));
    EXPECT_EQ(filesIn(folder), QStringList{"報價.xlsx"});
  }
}

// A real limit on the size of files, below the size of the workbook: the short write is seen.
TEST_F(WorkbookSave, AFileSizeLimitIsAFailedSave) {
  const QByteArray old = "older";
  const QString target = tavo::test::writeFile(dir_.filePath("out.xlsx"), old);
  // The limit stays in the child: this process goes on writing files.
  const int code = tavo::test::runInChild([&] {
    Workbook wb = filled();
    signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    getrlimit(RLIMIT_FSIZE, &was);
    const rlimit limit{4096, was.rlim_max};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    int result = 1;
    try {
      wb.saveAs(target);
    } catch (const WorkbookError& e) {
      result = e.message().contains(osReason(EFBIG)) ? 0 : 2;
    }
    setrlimit(RLIMIT_FSIZE, &was);
    return result;
  });
  EXPECT_EQ(code, 0) << "1: the save reported success; 2: without the OS reason; 3: no limit set";
  EXPECT_EQ(tavo::test::readFile(target), old);
  EXPECT_EQ(filesIn(dir_.path()), QStringList{"out.xlsx"});
}

// An output folder that is a link is refused: no print lands where it points, whose mode stays as it was.
TEST_F(WorkbookSave, ALinkedOutputFolderIsRefused) {
  const QString output = tavo::text::programFolder() + "/output";
  QDir(output).removeRecursively();
  const QString shared = dir_.filePath("shared");
  QDir().mkpath(shared);
  QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
  ASSERT_TRUE(QFile::link(shared, output));
  try {
    filled().show(QStringLiteral("Q1"));
    ADD_FAILURE() << "saved through the link";
  } catch (const WorkbookError& e) {
    EXPECT_TRUE(e.message().contains(output)) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("符號連結"))) << e.message().toStdString();
  }
  EXPECT_TRUE(QDir(shared).isEmpty());
  EXPECT_EQ(tavo::test::fileMode(shared), 0705u);
  QFile::remove(output);
  // Made again as a folder of its own, the print goes through.
  const QString saved = filled().show(QStringLiteral("Q1"));
  EXPECT_TRUE(saved.startsWith(output + "/"));
  EXPECT_EQ(tavo::test::fileMode(output), 0700u);
  EXPECT_EQ(filesIn(output), QStringList{QFileInfo(saved).fileName()});
}

// The spreadsheet program runs on its own: what it prints never reaches this program's console.
TEST_F(WorkbookSave, TheSpreadsheetProgramsOutputIsDiscarded) {
  const QString bin = dir_.filePath("bin");
  const QString marker = dir_.filePath("started.txt");
  const QString fake = tavo::test::writeFile(
      bin + "/soffice",
      QStringLiteral(
          "#!/bin/sh\necho SPREADSHEET-OUT\necho SPREADSHEET-ERR >&2\nprintf '%s\\n' \"$@\" > '%1'\n")
          .arg(marker)
          .toUtf8());
  QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", bin.toUtf8());
  qunsetenv("TAVO3_NO_OPEN");

  // This process's console is a file for the time of the test.
  fflush(stdout);
  fflush(stderr);
  const int savedOut = dup(1), savedErr = dup(2);
  const QString console = dir_.filePath("console.txt");
  const int consoleFd = ::open(QFile::encodeName(console).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(consoleFd, 1);
  dup2(consoleFd, 2);
  QString saved;
  try {
    Workbook wb = filled();
    saved = wb.show();
  } catch (const WorkbookError& e) {
    ADD_FAILURE() << e.message().toStdString();
  }
  QElapsedTimer timer;
  timer.start();
  while (!QFile::exists(marker) && timer.elapsed() < tavo::test::kHangLimitMs) QThread::msleep(20);
  QThread::msleep(100);
  fflush(stdout);
  fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  ::close(consoleFd);
  qputenv("PATH", path);
  qputenv("TAVO3_NO_OPEN", "1");

  const QStringList arguments =
      QString::fromUtf8(tavo::test::readFile(marker)).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(arguments.value(0), "--calc");
  EXPECT_EQ(arguments.value(arguments.size() - 1), saved);
  const QByteArray printed = tavo::test::readFile(console);
  EXPECT_FALSE(printed.contains("SPREADSHEET-OUT")) << printed.toStdString();
  EXPECT_FALSE(printed.contains("SPREADSHEET-ERR")) << printed.toStdString();
}

}  // namespace

// The save has its share of the percent: the filling takes it to its part, the save on from there, and
// the whole comes only once the file is written under its name at its full size; never a step back.
TEST_F(WorkbookSave, TheProgressReachesTheWholeOnlyOnceTheFileIsWrittenWhole) {
  const struct {
    const char* name;
    bool show;       // into output/, under a name of its own
    bool replacing;  // an older file at the path until the new one takes its name
  } cases[] = {{"a new file", false, false}, {"an older file replaced", false, true}, {"shown", true, false}};
  constexpr int kRows = 20000;
  const QString output = tavo::text::programFolder() + "/output";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = dir_.filePath(QStringLiteral("list-%1.xlsx").arg(c.name));
    if (c.replacing) tavo::test::writeFile(target, "older");
    QDir(output).removeRecursively();
    // The size of the saved file as the user's file manager would see it; -1 while there is none.
    const auto sizeNow = [&]() -> qint64 {
      if (!c.show) return QFileInfo::exists(target) ? QFileInfo(target).size() : -1;
      const QStringList saved = QDir(output).entryList({"*.xlsx"}, QDir::Files);
      return saved.isEmpty() ? -1 : QFileInfo(output + "/" + saved.first()).size();
    };
    struct Report {
      int done;
      qint64 size;
    };
    std::vector<Report> reports;
    int fillReports = 0;
    // A slow disk: the writing is seen under way.
    WriteFaults slow;
    slow.whileWriting = [] { QThread::msleep(30); };
    detail::setWriteFaults(&slow);
    QString saved = target;
    {
      FillAndSaveProgress progress([&](int done, int total) {
        EXPECT_EQ(total, FillAndSaveProgress::kSteps);
        reports.push_back({done, sizeNow()});
      });
      Workbook wb = Workbook::open(kTemplate);
      Worksheet& ws = wb.worksheet(1);
      for (int r = 1; r <= kRows; ++r) {
        ws.cell(r, 1).setValue(QStringLiteral("項目 %1").arg(r));
        ws.cell(r, 2).setValue(r * 1.5);
        ws.cell(r, 3).setValue(QStringLiteral("說明 %1").arg(r % 977));
        if (r % 1000 == 0) progress.fill(r, kRows);
      }
      fillReports = int(reports.size());
      if (c.show)
        saved = wb.show();
      else
        wb.saveAs(target);
    }
    detail::setWriteFaults(nullptr);
    const qint64 full = QFileInfo(saved).size();
    ASSERT_GT(full, 1000);
    ASSERT_GT(int(reports.size()), fillReports + 1) << "the save told nothing before its end";
    EXPECT_EQ(reports[fillReports - 1].done, FillAndSaveProgress::kFillSteps);
    for (size_t i = 1; i < reports.size(); ++i)
      EXPECT_GE(reports[i].done, reports[i - 1].done) << "report " << i;
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
      EXPECT_LT(reports[i].done, FillAndSaveProgress::kSteps) << "report " << i;
      // The file takes its name whole: before the whole, the older one or none, or (at the very end) the
      // finished one.
      EXPECT_TRUE(reports[i].size == (c.replacing ? 5 : -1) || reports[i].size == full)
          << "report " << i << ": " << reports[i].size;
    }
    EXPECT_EQ(reports.back().done, FillAndSaveProgress::kSteps);
    EXPECT_EQ(reports.back().size, full);
  }
}

// The spreadsheet program is spawned with exactly the arguments and environment it is given: a file name
// with spaces and Chinese, a variable of its own. A program that is not there is reported, not started.
TEST_F(WorkbookSave, TheSpreadsheetProgramGetsItsArgumentsAndEnvironmentIntact) {
  const QString marker = dir_.filePath("started.txt");
  const QString program = tavo::test::writeFile(
      dir_.filePath("bin/soffice"),
      QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$TAVO_PROBE\" \"$@\" > '%1.part'\n/bin/mv '%1.part' '%1'\n")
          .arg(marker)
          .toUtf8());
  QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment environment;
  environment.insert("TAVO_PROBE", QStringLiteral("報價 值"));
  environment.insert("PATH", "/usr/bin:/bin");
  const QString file = dir_.filePath("報價單 1151212_.xlsx");
  ASSERT_TRUE(tavo::text::startProgram(program, {"--calc", file}, environment));
  QElapsedTimer timer;
  timer.start();
  while (!QFile::exists(marker) && timer.elapsed() < tavo::test::kHangLimitMs) QThread::msleep(20);
  EXPECT_EQ(QString::fromUtf8(tavo::test::readFile(marker)).split('\n', Qt::SkipEmptyParts),
            QStringList({QStringLiteral("報價 值"), "--calc", file}));
  EXPECT_FALSE(tavo::text::startProgram(dir_.filePath("bin/nothing"), {file}, environment));
}

namespace {

// The names of this process's threads, as a debugger or perf shows them.
QStringList threadNames() {
  QStringList names;
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    names << QString::fromUtf8(tavo::test::readFile("/proc/self/task/" + task + "/comm")).trimmed();
  return names;
}

QString nameOfThisThread() {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return QString::fromUtf8(name);
}

// Children of this process that ended and were never collected.
QStringList zombieChildren() {
  QStringList zombies;
  const QByteArray self = QByteArray::number(::getpid());
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    // "pid (comm) state ppid ...": the comm may hold spaces, so the fields are read after its ")".
    const QByteArray stat = tavo::test::readFile("/proc/" + entry + "/stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self) zombies << entry;
  }
  return zombies;
}

}  // namespace

// Each thread the workbook starts says what it is for, and one thread collects the exit of every program
// started, however many: each program that ends is collected, none left a zombie.
TEST_F(WorkbookSave, EveryThreadHasANameAndOneThreadCollectsEveryStartedProgram) {
  QString saving;
  detail::SaveMeter meter;
  detail::runWhileBeating(meter, [&] { saving = nameOfThisThread(); });
  EXPECT_EQ(saving, "tavo3-save");

  std::mutex lock;
  QSet<QString> pool;
  detail::runParallel(256, [&](size_t) {
    const QString name = nameOfThisThread();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    const std::lock_guard guard(lock);
    pool << name;
  });
  const QString caller = nameOfThisThread();
  for (const QString& name : pool)
    EXPECT_TRUE(name == caller || name.startsWith("tavo3-pool-")) << name.toStdString();
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(pool.size(), 1) << "the pool's threads took no part";
  }

  { Workbook closed = filled(); }
  Workbook::open(kTemplate);  // waits for the closed one to be freed
  EXPECT_EQ(threadNames().count("tavo3-free"), 1);

  const QString program = tavo::test::writeFile(dir_.filePath("bin/brief"), "#!/bin/sh\nsleep 0.2\n");
  QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(tavo::text::startProgram(program, {}, {}));
  EXPECT_EQ(threadNames().count("tavo3-reaper"), 1) << threadNames().join(", ").toStdString();
  QElapsedTimer timer;
  timer.start();
  QStringList zombies;
  do {
    QThread::msleep(100);
    zombies = zombieChildren();
  } while (!zombies.isEmpty() && timer.elapsed() < tavo::test::kHangLimitMs);
  EXPECT_TRUE(zombies.isEmpty()) << zombies.join(", ").toStdString();
  EXPECT_EQ(threadNames().count("tavo3-reaper"), 1);
}

// What the waiting thread meets while the save runs (a listener that throws) reaches its caller once the
// save's thread has ended, and leaves the process running; the save's own failure comes back the same way.
TEST_F(WorkbookSave, AFailureOnEitherSideOfTheWaitReachesTheCallerAfterTheSaveThreadEnded) {
  struct Case {
    const char* name;
    bool listenerThrows;
    bool workThrows;
  };
  for (const Case& c : {Case{"the waiting side", true, false}, Case{"the save", false, true}}) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> workEnded{false};
    tavo::text::HeartbeatListener listener([&] {
      if (c.listenerThrows) throw std::runtime_error("listener");
    });
    detail::SaveMeter meter;
    try {
      detail::runWhileBeating(meter, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        workEnded = true;
        if (c.workThrows) throw std::runtime_error("save");
      });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.listenerThrows ? "listener" : "save");
    }
    EXPECT_TRUE(workEnded) << "the save's thread was left running";
  }
}

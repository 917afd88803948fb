#include "quotefile/autosave.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "platform/text/paths.h"
#include "quotefile/quotationfile.h"
#include "quotefile_samples.h"
#include "test_support.h"

using namespace tavo::quotefile;

namespace {

class FakeTickSource : public TickSource {
 public:
  void start(std::chrono::milliseconds interval, std::function<void()> onTick) override {
    interval_ = interval;
    onTick_ = std::move(onTick);
    active_ = true;
  }
  void stop() override { active_ = false; }
  bool isActive() const override { return active_; }
  // One beat of the timer; nothing happens while it is stopped.
  void fire() {
    if (active_) onTick_();
  }
  std::chrono::milliseconds interval_{0};

 private:
  std::function<void()> onTick_;
  bool active_ = false;
};

struct Harness {
  int minutes = 0;
  int writes = 0;
  std::function<void()> onWrite;
  FakeTickSource* timer = nullptr;
  std::unique_ptr<Autosave> autosave;
  Harness() {
    auto source = std::make_unique<FakeTickSource>();
    timer = source.get();
    autosave = std::make_unique<Autosave>(
        std::move(source), [this] { return minutes; },
        [this] {
          ++writes;
          if (onWrite) onWrite();
        });
  }
  // The ticks (1-based) at which a write happened, over `count` ticks.
  std::vector<int> writesOver(int count) {
    std::vector<int> at;
    for (int i = 1; i <= count; ++i) {
      const int before = writes;
      timer->fire();
      if (writes > before) at.push_back(i);
    }
    return at;
  }
};

}  // namespace

TEST(Autosave, WritesAtEveryMinutesPlusOneTicks) {
  const struct {
    int minutes;
    std::vector<int> writesAt;
  } cases[] = {
      {0, {1, 2, 3, 4, 5, 6, 7}},
      {2, {3, 6}},
      {5, {6}},
      {-3, {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutes);
    Harness h;
    h.minutes = c.minutes;
    h.autosave->start();
    EXPECT_EQ(h.timer->interval_, std::chrono::milliseconds(40000));
    EXPECT_EQ(h.writesOver(7), c.writesAt);
  }
}

TEST(Autosave, NewAndOpenRestartTheCountAndStopEndsIt) {
  Harness h;
  h.minutes = 2;
  EXPECT_TRUE(h.writesOver(5).empty());  // not started: the timer is off while autosave is off
  h.autosave->start();
  EXPECT_TRUE(h.autosave->isRunning());
  h.writesOver(2);
  EXPECT_EQ(h.autosave->ticks(), 2);
  h.autosave->restart();  // 建立新檔 or 開啟舊檔
  EXPECT_EQ(h.writesOver(3), std::vector<int>{3});
  h.minutes = 0;  // the setting is read at every tick
  EXPECT_EQ(h.writesOver(2), (std::vector<int>{1, 2}));
  h.autosave->stop();
  EXPECT_FALSE(h.autosave->isRunning());
  EXPECT_EQ(h.autosave->ticks(), 0);
  EXPECT_TRUE(h.writesOver(3).empty());
}

// The write's error message lets timer ticks through; those do not start another write.
TEST(Autosave, TicksDuringAWriteAreDropped) {
  Harness h;
  h.minutes = 0;
  h.onWrite = [&] {
    for (int i = 0; i < 5; ++i) h.timer->fire();
  };
  h.autosave->start();
  h.timer->fire();
  EXPECT_EQ(h.writes, 1);
  EXPECT_EQ(h.autosave->ticks(), 0);
}

TEST(Autosave, TheWriteSavesTheAutosaveFile) {
  QFile::remove(autosavePath());
  Harness h;
  h.minutes = 1;
  h.onWrite = [] { writeAutosave(samples::twoAreas()); };
  h.autosave->start();
  h.timer->fire();
  EXPECT_FALSE(QFile::exists(autosavePath()));
  h.timer->fire();
  EXPECT_EQ(tavo::test::readFile(autosavePath()), writeQuotationFile(samples::twoAreas()));
}

TEST(Autosave, QtTickSourceTicksOnTheEventLoop) {
  QtTickSource source;
  int ticks = 0;
  source.start(std::chrono::milliseconds(5), [&] { ++ticks; });
  EXPECT_TRUE(source.isActive());
  QElapsedTimer clock;
  clock.start();
  while (ticks < 3 && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_GE(ticks, 3);
  source.stop();
  EXPECT_FALSE(source.isActive());
}

// A crashed session's autosave is the only copy of its work: the next start keeps it before anything can
// replace it, and a clean end or a session still running leaves the autosave where it is.
namespace crash {

const QString& folder() {
  static const QString path = tavo::text::programFolder();
  return path;
}

QStringList keptFiles() {
  return QDir(folder()).entryList({QStringLiteral("autosave-*.tvo")}, QDir::Files, QDir::Name);
}

void clean() {
  for (const QString& name : keptFiles()) QFile::remove(folder() + u'/' + name);
  QFile::remove(autosavePath());
  QFile::remove(folder() + QStringLiteral("/session.lock"));
}

// A session in another process that has written its autosave and then waits; the caller ends it.
pid_t startSession(const QuotationFileData& work) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    {
      SessionGuard session;
      writeAutosave(work);
      const char c = 1;
      if (::write(ready[1], &c, 1) != 1) ::_exit(2);
      for (;;) ::pause();
    }
  }
  ::close(ready[1]);
  char c = 0;
  const bool started = pid > 0 && ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  return started ? pid : -1;
}

void kill(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace crash

TEST(SessionGuard, AKilledSessionsAutosaveIsKeptNamedAndOutlivesTheNextAutosaves) {
  crash::clean();
  const QByteArray crashedWork = writeQuotationFile(samples::twoAreas());
  const pid_t pid = crash::startSession(samples::twoAreas());
  ASSERT_GT(pid, 0);
  crash::kill(pid);

  SessionGuard session;
  ASSERT_TRUE(session.kept().has_value());
  EXPECT_EQ(tavo::test::readFile(*session.kept()), crashedWork);
  EXPECT_FALSE(QFile::exists(autosavePath()));
  EXPECT_TRUE(keptAutosaveMessage(*session.kept()).contains(*session.kept()));
  EXPECT_EQ(QFileInfo(*session.kept()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

  // Sixty seconds of work in the new session: its autosaves write autosave.tvo, never the kept file.
  Harness h;
  h.onWrite = [] { writeAutosave(samples::newQuotation()); };
  h.autosave->start();
  for (auto worked = std::chrono::milliseconds(0); worked <= std::chrono::seconds(60);
       worked += Autosave::Interval)
    h.timer->fire();
  EXPECT_GE(h.writes, 1);
  EXPECT_EQ(tavo::test::readFile(autosavePath()), writeQuotationFile(samples::newQuotation()));
  EXPECT_EQ(tavo::test::readFile(*session.kept()), crashedWork);
}

TEST(SessionGuard, ACleanEndOrASessionStillRunningKeepsNothing) {
  crash::clean();
  {
    SessionGuard session;
    writeAutosave(samples::twoAreas());
  }
  {
    SessionGuard next;
    EXPECT_FALSE(next.kept().has_value());
  }
  EXPECT_EQ(tavo::test::readFile(autosavePath()), writeQuotationFile(samples::twoAreas()));

  const pid_t running = crash::startSession(samples::newQuotation());
  ASSERT_GT(running, 0);
  {
    SessionGuard second;
    EXPECT_FALSE(second.kept().has_value());
    EXPECT_EQ(tavo::test::readFile(autosavePath()), writeQuotationFile(samples::newQuotation()));
  }
  // The running session's mark outlives the second one's end, so its crash is still seen.
  crash::kill(running);
  SessionGuard afterCrash;
  EXPECT_TRUE(afterCrash.kept().has_value());
  EXPECT_EQ(crash::keptFiles().size(), 1);
}

TEST(SessionGuard, AMarkCutShortCountsAsACrashAndOnlyTheNewestKeptFilesStay) {
  crash::clean();
  const QStringList older = {"autosave-20240101-080000.tvo", "autosave-20240102-080000.tvo",
                             "autosave-20240103-080000.tvo", "autosave-20240104-080000.tvo",
                             "autosave-20240105-080000.tvo"};
  for (const QString& name : older) tavo::test::writeFile(crash::folder() + u'/' + name, "old");
  writeAutosave(samples::twoAreas());
  tavo::test::writeFile(crash::folder() + QStringLiteral("/session.lock"), "");

  SessionGuard session;
  ASSERT_TRUE(session.kept().has_value());
  QStringList expected = older.mid(1);
  expected.append(QFileInfo(*session.kept()).fileName());
  expected.sort();
  EXPECT_EQ(crash::keptFiles(), expected);
}

#include "quotefile/autosave.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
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
  while (ticks < 3 && clock.elapsed() < tavo::test::kHangLimitMs)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_GE(ticks, 3);
  source.stop();
  EXPECT_FALSE(source.isActive());
}

// A crashed session's autosave is the only copy of its work: the next start keeps it before anything can
// replace it, and a clean end or a session still running leaves the autosave where it is.
namespace crash {

// Read at every call: some tests move the program folder.
QString folder() { return tavo::text::programFolder(); }

QStringList keptFiles() {
  return QDir(folder()).entryList({QStringLiteral("autosave-*.tvo")}, QDir::Files, QDir::Name);
}

QString markPath() { return folder() + QStringLiteral("/session.lock"); }

void clean() {
  for (const QString& name : keptFiles()) QFile::remove(folder() + u'/' + name);
  QFile::remove(autosavePath());
  QFile::remove(markPath());
  QDir(markPath()).removeRecursively();
}

// What a run that died leaves: its mark (the lock went with its process) and its autosave.
void leaveCrashedRun(const QByteArray& autosave, const QByteArray& mark = {}) {
  tavo::test::writeFile(markPath(), mark);
  tavo::test::writeFile(autosavePath(), autosave);
}

// The files the keeping made, by name.
QStringList ownKeptFiles() {
  QStringList names = QDir(folder()).entryList(QDir::Files | QDir::System, QDir::Name);
  names.removeIf([](const QString& name) {
    return !isKeptAutosaveName(name) || QFileInfo(folder() + u'/' + name).isSymLink();
  });
  return names;
}

void setModified(const QString& path, const QDateTime& time) {
  const timespec at{time_t(time.toSecsSinceEpoch()), 0};
  const timespec times[2] = {at, at};
  ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// What the program writes at its n-th autosave: `program`'s own work, each write of it differing from every
// other; the same work at every write for the sample quotations "twoAreas" and "newQuotation".
QuotationFileData workOf(const QString& program, int write) {
  if (program == QLatin1String("newQuotation")) return samples::newQuotation();
  QuotationFileData work = samples::twoAreas();
  if (program != QLatin1String("twoAreas"))
    work.caseName = QStringLiteral("%1的第%2次自動存檔").arg(program).arg(write);
  return work;
}

// The other program: its guard over the program folder it is given and an autosave at every command it
// reads, answering once it is done. Argument: folder, work (see workOf), the descriptors it reads commands
// from and answers to, joined by "|".
const tavo::test::ChildRole autosavingProgram("autosaving-program", [](const QString& argument) {
  const QStringList parts = argument.split(u'|');
  if (parts.size() != 4) return 5;
  qputenv("TAVO3_HOME", parts[0].toUtf8());
  const QString work = parts[1];
  const int commands = parts[2].toInt(), replies = parts[3].toInt();
  // A guard of this process would answer for the program, and share its lock.
  if (SessionGuard::current()) return 3;
  SessionGuard session;
  int writes = 0;
  auto source = std::make_unique<FakeTickSource>();
  FakeTickSource* timer = source.get();
  Autosave autosave(
      std::move(source), [] { return 0; }, [&] { writeAutosave(workOf(work, ++writes)); });
  autosave.start();
  char c = 0;
  while (::write(replies, &c, 1) == 1 && ::read(commands, &c, 1) == 1) timer->fire();
  ::_exit(0);  // the test has gone: no clean end either
});

// Another program in a process of its own: its session guard over the same program folder and an
// autosave of `work` (see workOf) at every tick the test sends (AutoSaveMinutes 0). Its lock ends with
// the process, without the clean end, when the test kills it.
class Program {
 public:
  explicit Program(const QString& work) {
    int commands[2], replies[2];
    if (::pipe2(commands, O_CLOEXEC) != 0) return;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
      ::close(commands[0]);
      ::close(commands[1]);
      return;
    }
    child_ = std::make_unique<tavo::test::TestChild>(
        "autosaving-program",
        QStringLiteral("%1|%2|%3|%4").arg(folder(), work).arg(commands[0]).arg(replies[1]),
        std::vector<int>{commands[0], replies[1]});
    ::close(commands[0]);
    ::close(replies[1]);
    commands_ = commands[1];
    replies_ = replies[0];
    if (!child_->started() || !answered()) kill();
  }
  ~Program() {
    kill();
    if (commands_ >= 0) ::close(commands_);
    if (replies_ >= 0) ::close(replies_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool running() const { return child_ && child_->started(); }
  // One tick of its autosave timer; true once it is done.
  bool tick() { return running() && ::write(commands_, "t", 1) == 1 && answered(); }
  // Ends it as a crash or a kill does.
  void kill() {
    if (child_) child_->kill();
    child_.reset();
  }

 private:
  bool answered() {
    char c = 0;
    return ::read(replies_, &c, 1) == 1;
  }
  std::unique_ptr<tavo::test::TestChild> child_;
  int commands_ = -1;
  int replies_ = -1;
};

// A program whose one autosave holds `work`.
std::unique_ptr<Program> startSession(const QString& work) {
  auto program = std::make_unique<Program>(work);
  if (!program->tick()) program.reset();
  return program;
}

}  // namespace crash

TEST(SessionGuard, AKilledSessionsAutosaveIsKeptNamedAndOutlivesTheNextAutosaves) {
  crash::clean();
  const QByteArray crashedWork = writeQuotationFile(samples::twoAreas());
  const auto program = crash::startSession("twoAreas");
  ASSERT_TRUE(program);
  program->kill();

  SessionGuard session;
  ASSERT_TRUE(session.kept().has_value());
  EXPECT_EQ(tavo::test::readFile(*session.kept()), crashedWork);
  EXPECT_FALSE(QFile::exists(autosavePath()));
  EXPECT_TRUE(keptAutosaveMessage(*session.kept()).contains(*session.kept()));
  // A crash found at the start is the last run's.
  EXPECT_EQ(session.startMessage(),
            QStringLiteral("上次程式未正常結束，當時的自動存檔已保留為：\r\n%1\r\n請以「開啟舊檔」開啟它。")
                .arg(*session.kept()));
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

  const auto running = crash::startSession("newQuotation");
  ASSERT_TRUE(running);
  {
    SessionGuard second;
    EXPECT_FALSE(second.kept().has_value());
    EXPECT_EQ(tavo::test::readFile(autosavePath()), writeQuotationFile(samples::newQuotation()));
  }
  // The running session's mark outlives the second one's end, so its crash is still seen.
  running->kill();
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

// No process id decides anything: a mark left by a run of this very process id is a crash once nothing
// holds its lock, and a session of the same process id that still holds it is a running one.
TEST(SessionGuard, TheLockAloneTellsARunningSessionFromACrashedOneWhateverItsProcessId) {
  crash::clean();
  const QByteArray crashed = writeQuotationFile(samples::twoAreas());
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  // The mark of the earlier format even names this process.
  crash::leaveCrashedRun(crashed, QByteArray::number(::getpid()) + "\ntavo3\n" + host + "\n");
  QFile::setPermissions(crash::markPath(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  {
    SessionGuard restarted;
    ASSERT_TRUE(restarted.kept().has_value());
    EXPECT_EQ(tavo::test::readFile(*restarted.kept()), crashed);
    EXPECT_TRUE(restarted.holdsMark());
    EXPECT_EQ(tavo::test::fileMode(crash::markPath()), 0600u);
    EXPECT_TRUE(restarted.startMessage().contains(*restarted.kept()));
  }
  EXPECT_FALSE(QFileInfo::exists(crash::markPath())) << "a clean end removes the mark";
  {
    SessionGuard fresh;
    EXPECT_EQ(tavo::test::fileMode(crash::markPath()), 0600u);
    EXPECT_TRUE(fresh.startMessage().isEmpty());
  }

  // A session of the same process id still running: it holds the lock through a descriptor of its own.
  crash::leaveCrashedRun(crashed);
  const int running = ::open(QFile::encodeName(crash::markPath()).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(running, 0);
  ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
  {
    SessionGuard beside;
    EXPECT_FALSE(beside.holdsMark());
    EXPECT_FALSE(beside.kept().has_value());
    EXPECT_TRUE(beside.startMessage().isEmpty());
  }
  EXPECT_EQ(tavo::test::readFile(autosavePath()), crashed);
  EXPECT_TRUE(QFileInfo::exists(crash::markPath())) << "only the holder removes the mark";
  // That session dies; the next start of the same process id finds its lock gone with it.
  ::close(running);
  SessionGuard after;
  ASSERT_TRUE(after.kept().has_value());
  EXPECT_EQ(tavo::test::readFile(*after.kept()), crashed);
}

using crash::workOf;

// Two programs over one folder: the one that started beside the other writes no autosave and says so in
// the window while the other holds the mark, however often either ticks. When the other dies, its last
// autosave is kept byte for byte at the first tick after, the message names that file, and only then does
// the second write an autosave of its own.
TEST(SessionGuard, AProgramBesideAnotherNeverWritesItsAutosaveAndKeepsItsLastOneWhenItDies) {
  crash::clean();
  crash::Program first("甲");
  ASSERT_TRUE(first.running());
  ASSERT_TRUE(first.tick());
  SessionGuard second;
  EXPECT_FALSE(second.holdsMark());
  EXPECT_TRUE(second.besideAnother());
  EXPECT_TRUE(second.startMessage().isEmpty());

  QStringList said, status;
  int writes = 0;
  int minutes = 0;
  auto source = std::make_unique<FakeTickSource>();
  FakeTickSource* timer = source.get();
  Autosave autosave(
      std::move(source), [&] { return minutes; }, [&] { writeAutosave(workOf("乙", ++writes)); },
      [&](const QString& message) { said << message; }, [&](const QString& text) { status << text; });
  autosave.start();
  ASSERT_EQ(status.size(), 1) << "said in the window from the start";
  const QString paused = status[0];
  EXPECT_EQ(paused, second.pausedStatus());
  EXPECT_TRUE(paused.contains(QStringLiteral("自動存檔暫停"))) << status[0].toStdString();

  for (int write = 2; write <= 4; ++write) {
    SCOPED_TRACE(write);
    ASSERT_TRUE(first.tick());
    const QByteArray firsts = tavo::test::readFile(autosavePath());
    EXPECT_EQ(firsts, writeQuotationFile(workOf("甲", write)));
    for (int i = 0; i < 3; ++i) timer->fire();
    EXPECT_EQ(tavo::test::readFile(autosavePath()), firsts);
  }
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(said.isEmpty());
  EXPECT_EQ(status.size(), 1) << "said once";
  EXPECT_TRUE(crash::ownKeptFiles().isEmpty());

  first.kill();
  // The tick that takes the mark keeps the first's work though no write is due at it; the second's own
  // autosave comes at the next due tick.
  minutes = 1;
  autosave.restart();
  timer->fire();
  EXPECT_TRUE(second.holdsMark());
  EXPECT_FALSE(second.besideAnother());
  ASSERT_TRUE(second.kept().has_value());
  EXPECT_EQ(tavo::test::readFile(*second.kept()), writeQuotationFile(workOf("甲", 4)));
  EXPECT_EQ(said, QStringList{keptAutosaveMessage(*second.kept(), true)});
  EXPECT_TRUE(said[0].startsWith(QStringLiteral("另一個同時執行的程式未正常結束"))) << said[0].toStdString();
  EXPECT_FALSE(said[0].contains(autosavePath())) << "only the file that holds the first's work is named";
  EXPECT_EQ(status, QStringList({paused, QString()})) << "the window no longer says it is paused";
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(QFile::exists(autosavePath()));
  timer->fire();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(tavo::test::readFile(autosavePath()), writeQuotationFile(workOf("乙", 1)));
  EXPECT_EQ(tavo::test::readFile(*second.kept()), writeQuotationFile(workOf("甲", 4)));
  for (int i = 0; i < 4; ++i) timer->fire();
  EXPECT_EQ(said.size(), 1) << "said once";
  EXPECT_EQ(crash::ownKeptFiles(), QStringList{QFileInfo(*second.kept()).fileName()});
  autosave.stop();
}

// A program that dies beside another never wrote anything, so nothing of the running one's is kept or
// lost; one that took the mark from a dead one and then dies is kept by the next start like any crash,
// beside the first one's kept work.
TEST(SessionGuard, TheSecondProgramsOwnCrashIsKeptByTheNextStart) {
  crash::clean();
  crash::Program first("甲");
  ASSERT_TRUE(first.tick());
  {
    crash::Program besideOnly("丙");
    ASSERT_TRUE(besideOnly.tick());
    ASSERT_TRUE(besideOnly.tick());
    besideOnly.kill();
  }
  ASSERT_TRUE(first.tick());
  EXPECT_EQ(tavo::test::readFile(autosavePath()), writeQuotationFile(workOf("甲", 2)));
  EXPECT_TRUE(crash::ownKeptFiles().isEmpty());

  crash::Program second("乙");
  ASSERT_TRUE(second.tick());
  EXPECT_EQ(tavo::test::readFile(autosavePath()), writeQuotationFile(workOf("甲", 2)));
  first.kill();
  ASSERT_TRUE(second.tick());  // keeps the first's work, then writes its own
  ASSERT_TRUE(second.tick());
  EXPECT_EQ(tavo::test::readFile(autosavePath()), writeQuotationFile(workOf("乙", 2)));
  second.kill();

  SessionGuard third;
  EXPECT_TRUE(third.holdsMark());
  ASSERT_TRUE(third.kept().has_value());
  EXPECT_EQ(tavo::test::readFile(*third.kept()), writeQuotationFile(workOf("乙", 2)));
  EXPECT_TRUE(third.startMessage().contains(*third.kept()));
  QList<QByteArray> kept;
  for (const QString& name : crash::ownKeptFiles())
    kept << tavo::test::readFile(crash::folder() + u'/' + name);
  std::sort(kept.begin(), kept.end());
  QList<QByteArray> expected = {writeQuotationFile(workOf("甲", 2)), writeQuotationFile(workOf("乙", 2))};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
  EXPECT_FALSE(QFile::exists(autosavePath()));
}

// A mark that cannot be used is said at every start, and the autosave found is kept all the same; the
// thing in the mark's place is left as it is.
TEST(SessionGuard, AMarkThatIsALinkOrAFolderIsSaidAndTheAutosaveStillKept) {
  QTemporaryDir elsewhere;
  const QString target = tavo::test::writeFile(elsewhere.path() + "/target", "not the program's");
  const struct {
    const char* what;
    std::function<void()> make;
    QString reason;
  } cases[] = {
      {"dangling link", [&] { QFile::link(elsewhere.path() + "/nowhere", crash::markPath()); },
       QStringLiteral("符號連結")},
      {"link to a file", [&] { QFile::link(target, crash::markPath()); }, QStringLiteral("符號連結")},
      {"folder", [] { QDir().mkpath(crash::markPath()); }, QStringLiteral("資料夾")},
  };
  const QByteArray crashed = writeQuotationFile(samples::twoAreas());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    crash::clean();
    c.make();
    tavo::test::writeFile(autosavePath(), crashed);
    {
      SessionGuard session;
      EXPECT_FALSE(session.holdsMark());
      ASSERT_TRUE(session.kept().has_value());
      EXPECT_EQ(tavo::test::readFile(*session.kept()), crashed);
      const QString message = session.startMessage();
      EXPECT_TRUE(message.contains(crash::markPath())) << message.toStdString();
      EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
      EXPECT_TRUE(message.contains(*session.kept())) << message.toStdString();
      EXPECT_TRUE(session.prepareAutosave());
    }
    {
      SessionGuard next;  // nothing to keep, but the mark is said again
      EXPECT_FALSE(next.kept().has_value());
      EXPECT_TRUE(next.startMessage().contains(c.reason));
    }
    EXPECT_EQ(crash::ownKeptFiles().size(), 1);
    EXPECT_EQ(tavo::test::readFile(target), "not the program's");
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + "/nowhere"));
  }
  crash::clean();
}

// A read-only program folder with an unreadable mark: nothing can be kept, and the start says so with the
// file and the reason; no autosave of the run writes over the crashed one.
TEST(SessionGuard, AnAutosaveThatCannotBeKeptIsSaidAndNeverWrittenOver) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/ro";
  const QByteArray crashed = writeQuotationFile(samples::twoAreas());
  tavo::test::writeFile(folder + "/autosave.tvo", crashed);
  tavo::test::writeFile(folder + "/session.lock", "");
  QFile::setPermissions(folder + "/session.lock", {});
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                        QFile::ExeGroup);
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther |
                                    QFile::ReadGroup | QFile::ExeGroup);
  const QByteArray home = qgetenv("TAVO3_HOME");
  qputenv("TAVO3_HOME", folder.toUtf8());
  const int result = tavo::test::runWithoutRootRights(folder, [&] {
    SessionGuard session;
    if (session.holdsMark() || session.kept()) return 1;
    if (!session.autosaveHeldBack()) return 2;
    const QString message = session.startMessage();
    if (!message.contains(folder + "/autosave.tvo") || !message.contains(folder + "/session.lock") ||
        !message.contains(QStringLiteral("原因：沒有寫入這個資料夾或檔案的權限")))
      return 3;
    int writes = 0;
    QStringList said;
    auto source = std::make_unique<FakeTickSource>();
    FakeTickSource* timer = source.get();
    Autosave autosave(
        std::move(source), [] { return 0; }, [&] { ++writes; }, [&](const QString& m) { said << m; });
    autosave.start();
    for (int i = 0; i < 3; ++i) timer->fire();
    if (writes != 0) return 4;
    if (!said.isEmpty()) return 5;  // the start said it already
    return 0;
  });
  qputenv("TAVO3_HOME", home);
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (result == 100) GTEST_SKIP() << "cannot give up root rights";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(tavo::test::readFile(folder + "/autosave.tvo"), crashed);
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"autosave.tvo", "session.lock"}));
}

namespace {

// Runs `check` in a child process with a mount table of its own, so it can mount a small file system;
// 77 when this machine does not allow that.
int inOwnMounts(const std::function<int()>& check) {
  return tavo::test::runInChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return 77;
    return check();
  });
}

}  // namespace

// The real conditions: a program folder on a small file system that is full, or mounted read-only, after a
// crash. The full one keeps the crashed autosave (a rename needs no room) and the run's failing autosaves
// never touch it; the read-only one says why it cannot keep it, writes nothing over it, and keeps it at the
// first autosave once the folder can be written again.
TEST(SessionGuard, AFullOrReadOnlyFileSystemNeverLosesTheCrashedAutosave) {
  QTemporaryDir dir;
  const QString disk = dir.path() + "/disk";
  QDir().mkpath(disk);
  const QByteArray crashed = writeQuotationFile(samples::twoAreas());
  const QByteArray home = qgetenv("TAVO3_HOME");
  qputenv("TAVO3_HOME", disk.toUtf8());
  const int result = inOwnMounts([&] {
    const QByteArray at = QFile::encodeName(disk);
    if (::mount("tavo3-test", at.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0) return 77;
    // Full: the crashed run's files, then one that takes every block left.
    crash::leaveCrashedRun(crashed);
    {
      QFile fill(disk + "/fill");
      if (!fill.open(QIODevice::WriteOnly)) return 10;
      const QByteArray block(4096, 'x');
      while (fill.write(block) == block.size() && fill.flush()) {
      }
    }
    std::optional<QString> kept;
    {
      SessionGuard session;
      kept = session.kept();
      if (!kept || tavo::test::readFile(*kept) != crashed) return 11;
      if (!session.startMessage().contains(*kept)) return 12;
      int failed = 0;
      auto source = std::make_unique<FakeTickSource>();
      FakeTickSource* timer = source.get();
      Autosave autosave(
          std::move(source), [] { return 0; },
          [&] {
            try {
              writeAutosave(samples::newQuotation());
            } catch (const SaveError&) {
              ++failed;
            }
          });
      autosave.start();
      for (int i = 0; i < 3; ++i) timer->fire();
      if (failed != 3) return 13;
    }
    if (tavo::test::readFile(*kept) != crashed) return 14;
    QFile::remove(disk + "/fill");
    for (const QString& name : crash::ownKeptFiles()) QFile::remove(disk + "/" + name);

    // Read-only after a crash.
    crash::leaveCrashedRun(crashed);
    if (::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 20;
    SessionGuard session;
    if (session.kept() || !session.autosaveHeldBack()) return 21;
    if (!session.startMessage().contains(autosavePath()) ||
        !session.startMessage().contains(QStringLiteral("原因：檔案系統是唯讀的")))
      return 22;
    int writes = 0;
    QStringList said;
    auto source = std::make_unique<FakeTickSource>();
    FakeTickSource* timer = source.get();
    Autosave autosave(
        std::move(source), [] { return 0; },
        [&] {
          ++writes;
          writeAutosave(samples::newQuotation());
        },
        [&](const QString& m) { said << m; });
    autosave.start();
    timer->fire();
    if (writes != 0 || !said.isEmpty() || tavo::test::readFile(autosavePath()) != crashed) return 23;
    if (::mount(nullptr, at.constData(), nullptr, MS_REMOUNT, nullptr) != 0) return 24;
    timer->fire();
    if (!session.kept() || tavo::test::readFile(*session.kept()) != crashed) return 25;
    if (said != QStringList{keptAutosaveMessage(*session.kept())}) return 26;
    if (writes != 1 || tavo::test::readFile(autosavePath()) != writeQuotationFile(samples::newQuotation()))
      return 27;
    return 0;
  });
  qputenv("TAVO3_HOME", home);
  if (result == 77) GTEST_SKIP() << "no mount of a small file system on this machine";
  EXPECT_EQ(result, 0);
}

// Only names the keeping gives are pruned, the newest five by the time in their names; a user's files
// named like them, a link, and the file just kept stay.
TEST(SessionGuard, SixCrashesPruneOnlyTheProgramsOwnKeptFilesByTheTimeInTheirNames) {
  crash::clean();
  const QStringList userFiles = {"autosave-0101.tvo",
                                 "AUTOSAVE-1.TVO",
                                 "Autosave-20240101-080000.tvo",
                                 "autosave-20240101-080000.TVO",
                                 "autosave-20241301-080000.tvo",
                                 "autosave-20240101-080000-1.tvo",
                                 "autosave-20240101-080000-02.tvo",
                                 "autosave-20240101-080000.tvo.bak",
                                 "autosave-20240101-0800.tvo",
                                 "autosave-20240101-080000-100.tvo"};
  for (const QString& name : userFiles) tavo::test::writeFile(crash::folder() + "/" + name, name.toUtf8());
  QTemporaryDir elsewhere;
  const QString linked = tavo::test::writeFile(elsewhere.path() + "/mine.tvo", "mine");
  ASSERT_TRUE(QFile::link(linked, crash::folder() + "/autosave-20200101-000000.tvo"));

  const QDate day(2024, 3, 10);
  const int days[] = {0, 1, 2, 3, 5, 5, -1};  // the last two crashes share a time; then the clock went back
  QStringList kept;
  for (int i = 0; i < 7; ++i) {
    crash::leaveCrashedRun("crash " + QByteArray::number(i));
    crash::setModified(autosavePath(), QDateTime(day.addDays(days[i]), QTime(9, 0)));
    SessionGuard session;
    ASSERT_TRUE(session.kept().has_value()) << i;
    kept << QFileInfo(*session.kept()).fileName();
  }
  EXPECT_EQ(kept, QStringList({"autosave-20240310-090000.tvo", "autosave-20240311-090000.tvo",
                               "autosave-20240312-090000.tvo", "autosave-20240313-090000.tvo",
                               "autosave-20240315-090000.tvo", "autosave-20240315-090000-2.tvo",
                               "autosave-20240309-090000.tvo"}));
  // After six crashes the five newest; the seventh, kept just now, stays though its time is the oldest.
  EXPECT_EQ(crash::ownKeptFiles(),
            QStringList({"autosave-20240309-090000.tvo", "autosave-20240312-090000.tvo",
                         "autosave-20240313-090000.tvo", "autosave-20240315-090000-2.tvo",
                         "autosave-20240315-090000.tvo"}));
  for (const QString& name : userFiles)
    EXPECT_EQ(tavo::test::readFile(crash::folder() + "/" + name), name.toUtf8()) << name.toStdString();
  EXPECT_TRUE(QFileInfo(crash::folder() + "/autosave-20200101-000000.tvo").isSymLink());
  EXPECT_EQ(tavo::test::readFile(linked), "mine");
  for (const QString& name : userFiles) QFile::remove(crash::folder() + "/" + name);
  QFile::remove(crash::folder() + "/autosave-20200101-000000.tvo");
  crash::clean();
}

TEST(SessionGuard, KeptNamesAreExactlyThoseTheKeepingGives) {
  const struct {
    const char* name;
    bool kept;
  } cases[] = {
      {"autosave-20240101-080000.tvo", true},
      {"autosave-20240101-080000-2.tvo", true},
      {"autosave-20240101-080000-99.tvo", true},
      {"autosave-20240229-235959.tvo", true},
      {"autosave-20240101-080000-1.tvo", false},
      {"autosave-20240101-080000-100.tvo", false},
      {"autosave-20240101-080000-02.tvo", false},
      {"AUTOSAVE-20240101-080000.tvo", false},
      {"autosave-20240101-080000.TVO", false},
      {"autosave-20230229-080000.tvo", false},
      {"autosave-20241301-080000.tvo", false},
      {"autosave-20240101-246000.tvo", false},
      {"autosave-0101.tvo", false},
      {"AUTOSAVE-1.TVO", false},
      {"autosave-20240101-080000.tvo.bak", false},
      {"xautosave-20240101-080000.tvo", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isKeptAutosaveName(QString::fromUtf8(c.name)), c.kept) << c.name;
}

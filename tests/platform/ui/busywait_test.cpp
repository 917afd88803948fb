// A save that waits for another program's save: the wait is shown from its first moment, nothing but
// painting runs while it waits inside the save's transaction, and the display goes when the save is in or
// refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <future>
#include <thread>

#include "platform/db/db.h"
#include "platform/db/openwork.h"
#include "platform/text/heartbeat.h"
#include "platform/ui/busyindicator.h"

using tavo::db::Database;
using tavo::db::DbError;
using tavo::db::Transaction;
using tavo::ui::BusyIndicator;

namespace {

// Another program's save: its own connection on a thread of its own, holding the write lock of the file
// for `holdMs` before its save goes in.
class LockHolder {
 public:
  LockHolder(const QString& path, int holdMs) {
    std::promise<void> held;
    std::future<void> isHeld = held.get_future();
    thread_ = std::thread([path, holdMs, held = std::move(held)]() mutable {
      auto db = Database::open(path);
      Transaction tx(*db);
      db->execute("insert into t values ('other program')");
      held.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
      tx.commit();
    });
    isHeld.wait();
  }
  ~LockHolder() { thread_.join(); }

 private:
  std::thread thread_;
};

// What the user sees at each beat of the wait, from the save's start.
struct Seen {
  qint64 ms;
  bool waitCursor;
  bool boxUp;
  QString boxText;
};

// Listens after the indicator that shows the wait, so it sees what that indicator made of each beat.
class Watcher {
 public:
  explicit Watcher(const QElapsedTimer& clock)
      : listener_([this, &clock] {
          const QCursor* cursor = QApplication::overrideCursor();
          const auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
          QString text;
          if (box)
            if (const auto* label = box->findChild<QLabel*>()) text = label->text();
          seen.push_back(
              {clock.elapsed(), cursor && cursor->shape() == Qt::WaitCursor, box && box->isVisible(), text});
        }) {}
  std::vector<Seen> seen;

 private:
  tavo::text::HeartbeatListener listener_;
};

struct Fixture {
  QTemporaryDir dir;
  QString path;
  std::shared_ptr<Database> db;
  Fixture() {
    path = dir.filePath("t.mdb");
    db = Database::create(path);
    db->execute("create table t (who text)");
  }
  QStringList rows() {
    QStringList out;
    for (tavo::db::RowReader r(*db, "select who from t order by who"); r.next();) out << r.text(0);
    return out;
  }
};

// The indicator the program makes for a wait, with a watcher behind it.
struct WatchedWaitDisplay {
  const QElapsedTimer& clock;
  std::shared_ptr<Watcher> watcher;
  int made = 0;
  explicit WatchedWaitDisplay(const QElapsedTimer& c) : clock(c) {
    tavo::text::setWaitDisplay([this]() -> std::shared_ptr<void> {
      ++made;
      auto busy = BusyIndicator::forWait();
      watcher = std::make_shared<Watcher>(clock);
      return std::make_shared<std::pair<std::shared_ptr<BusyIndicator>, std::shared_ptr<Watcher>>>(busy,
                                                                                                   watcher);
    });
  }
  ~WatchedWaitDisplay() {
    tavo::text::setWaitDisplay([]() -> std::shared_ptr<void> { return BusyIndicator::forWait(); });
  }
};

}  // namespace

// Another program holds the file for 1.5 s: the busy cursor is there from the wait's first moment, the box
// with its words by half a second, no timer or queued call runs while the save's transaction is open, and
// the save goes in once the other one is done. Where a job already shows its box, that box shows the wait
// and no second one comes.
TEST(BusyWait, ASaveWaitingForAnotherProgramIsShownAndGoesInWithNoEventInsideIt) {
  struct Case {
    const char* name;
    bool jobBoxUp;
  };
  for (const Case& c : {Case{"no job shows its progress", false}, Case{"a job shows its box", true}}) {
    SCOPED_TRACE(c.name);
    Fixture f;
    QElapsedTimer clock;
    WatchedWaitDisplay waitDisplay(clock);
    std::unique_ptr<BusyIndicator> job;
    std::shared_ptr<Watcher> jobWatcher;
    if (c.jobBoxUp) {
      job = std::make_unique<BusyIndicator>();
      jobWatcher = std::make_shared<Watcher>(clock);
    }
    const int indicatorsBefore = BusyIndicator::startedCount();

    bool saving = false;
    std::vector<bool> ranWhileSaving;
    QTimer::singleShot(0, [&] { ranWhileSaving.push_back(saving); });
    QMetaObject::invokeMethod(
        qApp, [&] { ranWhileSaving.push_back(saving); }, Qt::QueuedConnection);

    LockHolder other(f.path, 1500);
    clock.start();
    saving = true;
    {
      Transaction tx(*f.db);
      f.db->execute("insert into t values ('this program')");
      tx.commit();
    }
    saving = false;
    const qint64 waited = clock.elapsed();

    const std::vector<Seen>& seen = c.jobBoxUp ? jobWatcher->seen : waitDisplay.watcher->seen;
    EXPECT_EQ(waitDisplay.made, c.jobBoxUp ? 0 : 1);
    EXPECT_EQ(BusyIndicator::startedCount() - indicatorsBefore, c.jobBoxUp ? 0 : 1);
    EXPECT_GE(waited, 1000);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front().waitCursor);
    EXPECT_LT(seen.front().ms, 200);
    const auto firstBox = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.boxUp; });
    ASSERT_NE(firstBox, seen.end());
    // Due at 0.4 s, at the wait's first beat after that; the beats come every few milliseconds.
    EXPECT_LE(firstBox->ms, 700);
    if (!c.jobBoxUp) {
      EXPECT_EQ(firstBox->boxText, BusyIndicator::kWaitCaption);
    }
    EXPECT_TRUE(std::all_of(firstBox, seen.end(), [](const Seen& s) { return s.boxUp && s.waitCursor; }));
    EXPECT_TRUE(ranWhileSaving.empty());

    // The save went in after the other program's; the wait's own display is gone with the save.
    EXPECT_EQ(f.rows(), (QStringList{"other program", "this program"}));
    EXPECT_FALSE(tavo::text::waitShown());
    EXPECT_FALSE(tavo::db::workOpen());
    if (!c.jobBoxUp) {
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    job.reset();
    QTRY_COMPARE_WITH_TIMEOUT(ranWhileSaving.size(), size_t(2), tavo::test::kHangLimitMs);
    EXPECT_EQ(ranWhileSaving, (std::vector<bool>{false, false}));
  }
}

// Another program holds the file past the longest wait: the box is up until the save is refused as
// locked, then gone before the message, and nothing is lost: the other program's save goes in, and the
// same save made again afterwards goes in too.
TEST(BusyWait, ASaveHeldPastTheLongestWaitIsRefusedAfterTheBoxAndLosesNothing) {
  Fixture f;
  QElapsedTimer clock;
  WatchedWaitDisplay waitDisplay(clock);
  {
    LockHolder other(f.path, 6500);
    clock.start();
    try {
      Transaction tx(*f.db);
      f.db->execute("insert into t values ('this program')");
      tx.commit();
      ADD_FAILURE() << "the save went in while another program held the file";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), tavo::db::err::Locked);
      // What the message is shown over: no box, no busy cursor.
      EXPECT_FALSE(tavo::text::waitShown());
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    ASSERT_NE(waitDisplay.watcher, nullptr);
    const std::vector<Seen>& seen = waitDisplay.watcher->seen;
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().boxUp);
    EXPECT_EQ(seen.back().boxText, BusyIndicator::kWaitCaption);
    EXPECT_GE(seen.back().ms, 4500);
  }
  EXPECT_EQ(f.rows(), QStringList{"other program"});
  {
    Transaction tx(*f.db);
    f.db->execute("insert into t values ('this program')");
    tx.commit();
  }
  EXPECT_EQ(f.rows(), (QStringList{"other program", "this program"}));
}

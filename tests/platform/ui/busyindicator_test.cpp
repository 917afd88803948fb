#include "platform/ui/busyindicator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <thread>

#include "platform/db/db.h"
#include "platform/db/openwork.h"
#include "platform/text/heartbeat.h"

using tavo::ui::BusyIndicator;

namespace {

// A window behind the box that counts its paints.
class CountingWindow : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

struct ShownWindow {
  CountingWindow window;
  ShownWindow() {
    window.resize(300, 200);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
  }
};

}  // namespace

TEST(BusyIndicator, CursorAtOnceBoxOnlyAfterHalfASecondAndOnlyEveryFewHundredthsUpdated) {
  ShownWindow behind;
  qint64 now = 0;
  {
    BusyIndicator busy([&now] { return now; });
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A quick job never shows a box, however often it reports.
    for (int done = 0; done <= 50; ++done, now += 7) busy.progress(done, 100);
    EXPECT_EQ(busy.box(), nullptr);

    now = BusyIndicator::kShowAfterMs;
    busy.progress(51, 100);
    ASSERT_NE(busy.box(), nullptr);
    EXPECT_TRUE(busy.box()->isVisible());
    EXPECT_TRUE(busy.box()->isModal());
    EXPECT_EQ(busy.box()->value(), 51);

    // Reports closer together than the update interval leave the box as it is.
    now += BusyIndicator::kUpdateEveryMs - 1;
    busy.progress(60, 100);
    EXPECT_EQ(busy.box()->value(), 51);
    now += 1;
    busy.progress(61, 100);
    EXPECT_EQ(busy.box()->value(), 61);

    // The window behind is not painted while the box is up, even when it asks to be.
    const int paints = behind.window.paints;
    behind.window.update();
    for (int done = 62; done <= 100; ++done, now += BusyIndicator::kUpdateEveryMs) busy.progress(done, 100);
    EXPECT_EQ(busy.box()->value(), 100);
    EXPECT_EQ(behind.window.paints, paints);
  }
  // Stopped: no cursor, no box, and the window paints again.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const int paints = behind.window.paints;
  QTRY_VERIFY_WITH_TIMEOUT(behind.window.paints > paints, tavo::test::kHangLimitMs);
  EXPECT_TRUE(behind.window.updatesEnabled());
}

// The box's first frame is never blank: the window system fills it with the window colour. And a window
// that still owes a paint when the box comes up (what a closed dialog uncovered) is painted before the
// windows behind the box are frozen, not left showing the dialog for the whole job.
TEST(BusyIndicator, TheBoxIsFilledFromItsFirstFrameAndWhatWasUncoveredIsPaintedBeforeTheFreeze) {
  ShownWindow behind;
  qint64 now = 0;
  BusyIndicator busy([&now] { return now; });
  const int paints = behind.window.paints;
  behind.window.update();
  now = BusyIndicator::kShowAfterMs;
  busy.progress(1, 2);
  ASSERT_NE(busy.box(), nullptr);
  EXPECT_TRUE(busy.box()->autoFillBackground());
  EXPECT_EQ(busy.box()->backgroundRole(), QPalette::Window);
  EXPECT_EQ(behind.window.paints, paints + 1);
  EXPECT_FALSE(behind.window.updatesEnabled());
}

TEST(BusyIndicator, StopBeforeAMessageLeavesNothingBehindAndTheEndDoesNotStopTwice) {
  qint64 now = BusyIndicator::kShowAfterMs;
  BusyIndicator busy([&now] { return now; });
  busy.progress(1, 3);
  ASSERT_NE(busy.box(), nullptr);
  busy.stop();
  EXPECT_EQ(busy.box(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  busy.progress(2, 3);  // after stop: ignored
  EXPECT_EQ(busy.box(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A step of work that reports no progress still brings the box up on time: the work's heartbeat checks
// the clock. Beats on another thread (the workbook's compressing threads) and after the stop do nothing,
// and an indicator ended before a later one leaves the later one listening.
TEST(BusyIndicator, TheWorksHeartbeatBringsTheBoxUpWithoutAnyProgress) {
  qint64 now = BusyIndicator::kShowAfterMs - 1;
  auto outer = std::make_unique<BusyIndicator>([&now] { return now; });
  qint64 innerNow = 0;
  BusyIndicator inner([&innerNow] { return innerNow; });
  tavo::text::heartbeat();
  EXPECT_EQ(outer->box(), nullptr);

  now = innerNow = BusyIndicator::kShowAfterMs;
  std::thread([] { tavo::text::heartbeat(); }).join();
  EXPECT_EQ(outer->box(), nullptr);
  EXPECT_EQ(inner.box(), nullptr);

  outer.reset();
  tavo::text::heartbeat();
  ASSERT_NE(inner.box(), nullptr);
  EXPECT_TRUE(inner.box()->isVisible());
  EXPECT_EQ(inner.box()->value(), 0);
  EXPECT_EQ(inner.boxShownAtMs(), BusyIndicator::kShowAfterMs);

  inner.stop();
  tavo::text::heartbeat();
  EXPECT_EQ(inner.box(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A long statement beats from inside itself, and the box comes up and paints there; but a timer, a queued
// call or any other event runs only after the statement, so one that queries the same database never
// reaches a connection in the middle of a statement.
TEST(BusyIndicator, NoEventRunsInsideARunningStatementAndTheyAllRunAtTheNextBeatAfterIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto db = tavo::db::Database::create(dir.filePath("a.mdb"));
  db->execute("create table t (n integer)");
  qint64 now = 0;
  // Every look at the clock is 100 ms later: the box is due a few beats into the statement.
  BusyIndicator busy([&now] { return now += 100; });

  bool inStatement = false;
  std::vector<bool> timerRanInStatement, queuedRanInStatement;
  int rowsSeen = -1;
  QTimer::singleShot(0, [&] {
    timerRanInStatement.push_back(inStatement);
    auto rs = db->openRecordset("select count(*) from t");
    rowsSeen = int(rs.number(0));
  });
  QMetaObject::invokeMethod(
      qApp, [&] { queuedRanInStatement.push_back(inStatement); }, Qt::QueuedConnection);

  inStatement = true;
  db->execute(
      "insert into t with recursive c(n) as (select 1 union all select n + 1 from c where n < 200000) "
      "select n from c");
  inStatement = false;

  ASSERT_NE(busy.box(), nullptr);
  EXPECT_TRUE(busy.box()->isVisible());
  EXPECT_GT(now, busy.boxShownAtMs() + BusyIndicator::kUpdateEveryMs);  // it had its repaints in there
  EXPECT_TRUE(timerRanInStatement.empty());
  EXPECT_TRUE(queuedRanInStatement.empty());

  tavo::text::heartbeat();
  EXPECT_EQ(queuedRanInStatement, std::vector<bool>{false});
  QTRY_VERIFY_WITH_TIMEOUT(!timerRanInStatement.empty(), tavo::test::kHangLimitMs);
  EXPECT_EQ(timerRanInStatement, std::vector<bool>{false});
  EXPECT_EQ(rowsSeen, 200000);
}

// A search that reads its rows one by one keeps its statement open between them: a beat there (the
// reader's own step) or a progress report of the loop brings the box up and paints it, and runs no timer
// or queued call; they run at the first beat after the reader is done.
TEST(BusyIndicator, NoEventRunsBetweenTheRowsOfAReaderAndTheyRunOnceItIsDone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto db = tavo::db::Database::create(dir.filePath("a.mdb"));
  db->execute(
      "create table t as with recursive c(n) as (select 1 union all select n + 1 from c where n < 5000) "
      "select n from c");
  struct Case {
    const char* name;
    bool reportsProgress;
  };
  for (const Case& c : {Case{"beats only", false}, Case{"reports progress", true}}) {
    SCOPED_TRACE(c.name);
    qint64 now = 0;
    BusyIndicator busy([&now] { return now += 100; });

    bool reading = false;
    std::vector<bool> timerRanWhileReading, queuedRanWhileReading;
    int rows = 0;
    {
      tavo::db::RowReader reader(*db, "select n from t");
      ASSERT_TRUE(reader.next());  // from here on the statement is open
      ++rows;
      reading = true;
      QTimer::singleShot(0, [&] { timerRanWhileReading.push_back(reading); });
      QMetaObject::invokeMethod(
          qApp, [&] { queuedRanWhileReading.push_back(reading); }, Qt::QueuedConnection);
      while (reader.next()) {
        ++rows;
        if (c.reportsProgress) busy.progress(rows, 5000);
      }
      reading = false;
    }
    EXPECT_EQ(rows, 5000);
    ASSERT_NE(busy.box(), nullptr);
    EXPECT_TRUE(busy.box()->isVisible());
    EXPECT_TRUE(timerRanWhileReading.empty());
    EXPECT_TRUE(queuedRanWhileReading.empty());

    tavo::text::heartbeat();
    EXPECT_EQ(queuedRanWhileReading, std::vector<bool>{false});
    QTRY_VERIFY_WITH_TIMEOUT(!timerRanWhileReading.empty(), tavo::test::kHangLimitMs);
    EXPECT_EQ(timerRanWhileReading, std::vector<bool>{false});
  }
}

// A transaction is open from its begin to its commit: the statements in it beat at their first step and
// the job reports its progress between them, and still no timer or queued call runs before the commit.
TEST(BusyIndicator, NoEventRunsInsideATransactionBetweenItsStatements) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto db = tavo::db::Database::create(dir.filePath("a.mdb"));
  db->execute("create table t (n integer)");
  qint64 now = 0;
  BusyIndicator busy([&now] { return now += 100; });
  bool inTransaction = false;
  std::vector<bool> ranInTransaction;
  QTimer::singleShot(0, [&] { ranInTransaction.push_back(inTransaction); });
  QMetaObject::invokeMethod(
      qApp, [&] { ranInTransaction.push_back(inTransaction); }, Qt::QueuedConnection);
  {
    tavo::db::Transaction tx(*db);
    inTransaction = true;
    EXPECT_TRUE(tavo::db::workOpen());
    for (int i = 0; i < 20; ++i) {
      db->execute("insert into t values (?)", {i});
      busy.progress(i, 20);
    }
    tx.commit();
    inTransaction = false;
  }
  EXPECT_FALSE(tavo::db::workOpen());
  ASSERT_NE(busy.box(), nullptr);
  EXPECT_TRUE(ranInTransaction.empty());
  busy.progress(20, 20);
  QTRY_COMPARE_WITH_TIMEOUT(ranInTransaction.size(), size_t(2), tavo::test::kHangLimitMs);
  EXPECT_EQ(ranInTransaction, (std::vector<bool>{false, false}));
}

// A long step that reports the same percent again and again still lets the window system be answered
// (the box exposed again, moved, painted) at every update interval, whether it reports or only beats.
TEST(BusyIndicator, AnUnchangedPercentStillLetsTheBoxBeAnsweredEveryUpdateInterval) {
  qint64 now = BusyIndicator::kShowAfterMs;
  BusyIndicator busy([&now] { return now; });
  busy.progress(40, 100);
  ASSERT_NE(busy.box(), nullptr);
  const std::function<void()> reports[] = {[&busy] { busy.progress(40, 100); },
                                           [] { tavo::text::heartbeat(); }};
  for (const auto& report : reports) {
    int answered = 0;
    for (int i = 0; i < 3; ++i) {
      QMetaObject::invokeMethod(
          qApp, [&answered] { ++answered; }, Qt::QueuedConnection);
      now += BusyIndicator::kUpdateEveryMs - 1;
      report();
      EXPECT_EQ(answered, i);  // not before the interval is up
      now += 1;
      report();
      EXPECT_EQ(answered, i + 1);
    }
  }
  EXPECT_EQ(busy.box()->value(), 40);
}

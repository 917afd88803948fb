// What the layer counts as open work on this thread: a statement between its first step and its end, a
// transaction from its begin to its commit or rollback; and a wait's display ends once nothing is open.
#include "platform/db/openwork.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <thread>

#include "platform/db/db.h"
#include "platform/text/heartbeat.h"

using tavo::db::Database;
using tavo::db::workOpen;

namespace {

struct Db {
  QTemporaryDir dir;
  std::shared_ptr<Database> db;
  Db() {
    db = Database::create(dir.filePath("w.mdb"));
    db->execute("create table t (n integer)");
    db->execute("insert into t values (1), (2), (3)");
  }
};

}  // namespace

TEST(OpenWork, StatementsAndTransactionsAreOpenUntilTheirEnd) {
  Db d;
  Database& db = *d.db;
  struct Case {
    const char* name;
    // Runs the work, calling `during` while it should be open; whatever it leaves behind must be closed.
    std::function<void(const std::function<void()>& during)> work;
  };
  const Case cases[] = {
      {"a reader between its rows",
       [&](const auto& during) {
         tavo::db::RowReader r(db, "select n from t");
         ASSERT_TRUE(r.next());
         during();
         while (r.next()) {
         }
       }},
      {"a reader left before its last row",
       [&](const auto& during) {
         auto r = std::make_unique<tavo::db::RowReader>(db, "select n from t");
         ASSERT_TRUE(r->next());
         during();
         r.reset();
       }},
      {"a transaction committed",
       [&](const auto& during) {
         tavo::db::Transaction tx(db);
         db.execute("insert into t values (4)");
         during();
         tx.commit();
         EXPECT_FALSE(workOpen()) << "after the commit, before the guard goes";
       }},
      {"a transaction rolled back by a failure",
       [&](const auto& during) {
         try {
           tavo::db::Transaction tx(db);
           tavo::db::Transaction inner(db);
           during();
           db.execute("insert into nowhere values (1)");
         } catch (const tavo::db::DbError&) {
         }
       }},
      {"a recordset appending rows (its statements kept between uses)",
       [&](const auto& during) {
         auto rs = db.openRecordset("t");
         for (int i = 0; i < 3; ++i) {
           rs.addNew();
           rs.setValue(0, 10 + i);
           rs.update();
         }
         EXPECT_FALSE(workOpen()) << "the kept statements are done";
         tavo::db::Transaction tx(db);
         during();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(workOpen());
    int calls = 0;
    c.work([&] {
      ++calls;
      EXPECT_TRUE(workOpen());
      // Another thread's work is its own.
      bool elsewhere = true;
      std::thread([&elsewhere] { elsewhere = workOpen(); }).join();
      EXPECT_FALSE(elsewhere);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(workOpen());
  }
}

// A wait's display stays while the save's transaction is open and ends with it, not at the end of a
// statement inside it.
TEST(OpenWork, AWaitsDisplayEndsWhenTheLastOpenWorkCloses) {
  Db d;
  int made = 0, ended = 0;
  tavo::text::setWaitDisplay([&]() -> std::shared_ptr<void> {
    ++made;
    return std::shared_ptr<void>(new int(0), [&ended](void* p) {
      delete static_cast<int*>(p);
      ++ended;
    });
  });
  {
    tavo::db::Transaction tx(*d.db);
    tavo::text::beatWaiting();  // as the busy handler does while the begin waits
    tavo::text::beatWaiting();
    d.db->execute("insert into t values (5)");
    EXPECT_TRUE(tavo::text::waitShown());
    EXPECT_EQ(ended, 0);
    tx.commit();
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(tavo::text::waitShown());
  tavo::text::setWaitDisplay({});
}

// Rewriting one scope of a library table the way every ordered list is saved (delete the scope, insert
// its rows again with 1..n, all in one transaction) and reading it back in order. Bar: 50 ms for 5,000
// rows.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "platform/db/db.h"
#include "shell/firstStartDatabases.h"

namespace {

constexpr int kRows = 5000;

struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<tavo::db::Database> db;
  Fixture() {
    const QString path = dir.path() + "/tavo3.mdb";
    tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Main, path);
    db = tavo::db::Database::open(path);
    // Other work types around the scope, so the scope is a part of the table, not all of it.
    tavo::db::Transaction tx(*db);
    for (int t = 0; t < 4; ++t)
      for (int i = 1; i <= kRows; ++i)
        db->execute("insert into t2w values (?, ?, ?, ?, ?, ?)",
                    {QString("其他%1").arg(t), QString("工作%1").arg(i), i + 1, "式", 100.0, 1.2});
    tx.commit();
  }
};

void rewriteScopeByRecordset(tavo::db::Database& db, int n) {
  tavo::db::Transaction tx(db);
  db.execute("delete from t2w where t = ?", {"水電"});
  auto rs = db.openRecordset("t2w");
  for (int i = 1; i <= n; ++i) {
    rs.addNew();
    rs.setValue(0, "水電");
    rs.setValue(1, QString("配線工程 %1").arg(i));
    rs.setValue(2, i + 1);
    rs.setValue(3, "式");
    rs.setValue(4, "1250.5");
    rs.setValue(5, 1.35);
    rs.update();
  }
  tx.commit();
}

void rewriteScopeByStatement(tavo::db::Database& db, int n) {
  tavo::db::Transaction tx(db);
  db.execute("delete from t2w where t = ?", {"水電"});
  for (int i = 1; i <= n; ++i)
    db.execute("insert into t2w values (?, ?, ?, ?, ?, ?)",
               {"水電", QString("配線工程 %1").arg(i), i + 1, "式", "1250.5", 1.35});
  tx.commit();
}

double readScope(tavo::db::Database& db) {
  double sum = 0;
  auto rs = db.openRecordset("select w, u, c, s from t2w where t = ? order by sort", {"水電"});
  for (; !rs.eof(); rs.moveNext()) sum += rs.number(2) + rs.text(0).size() + rs.text(1).size();
  return sum;
}

void BM_RewriteAndReadScope_Recordset(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    rewriteScopeByRecordset(*f.db, kRows);
    benchmark::DoNotOptimize(readScope(*f.db));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RewriteAndReadScope_Recordset)->Unit(benchmark::kMillisecond);

void BM_RewriteAndReadScope_Execute(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    rewriteScopeByStatement(*f.db, kRows);
    benchmark::DoNotOptimize(readScope(*f.db));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RewriteAndReadScope_Execute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

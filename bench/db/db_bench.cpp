// Rewriting one scope of a library table the way every ordered list is saved (delete the scope, insert
// its rows again with 1..n, all in one transaction) and reading it back in order. Bars: 50 ms for 5,000
// rows; the rewrite through Recordset within 2x of the same delete and inserts with one prepared SQLite
// statement, both timed in the same run. Reading the whole table through a record set and through a
// RowReader, side by side. The guard of the database files against plain SQLite: one-row saves on the
// disk with their syncs, bar 1.1x; the same in a memory file system shown beside it without a bar.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "../shared/bars.h"
#include "../shared/main.h"
#include "platform/db/connection.h"
#include "platform/db/db.h"
#include "platform/db/guardvfs.h"
#include "shell/core/firstStartDatabases.h"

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

// The floor: a connection of its own on the same file, with the same collation, one prepared delete and
// one prepared insert reset for every row.
class PreparedRewrite {
 public:
  explicit PreparedRewrite(const QString& path) {
    sqlite3_open_v2(path.toUtf8().constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_create_collation_v2(handle_, "BIG5", SQLITE_UTF8, nullptr, tavo::db::detail::collateBig5,
                                nullptr);
    sqlite3_prepare_v2(handle_, "delete from t2w where t = ?", -1, &delete_, nullptr);
    sqlite3_prepare_v2(handle_, "insert into t2w values (?, ?, ?, ?, ?, ?)", -1, &insert_, nullptr);
  }
  ~PreparedRewrite() {
    sqlite3_finalize(delete_);
    sqlite3_finalize(insert_);
    sqlite3_close_v2(handle_);
  }
  bool run(int n) {
    const QByteArray type = QStringLiteral("水電").toUtf8(), unit = QStringLiteral("式").toUtf8();
    bool ok = sqlite3_exec(handle_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_bind_text(delete_, 1, type.constData(), int(type.size()), SQLITE_STATIC);
    ok = ok && sqlite3_step(delete_) == SQLITE_DONE;
    sqlite3_reset(delete_);
    for (int i = 1; ok && i <= n; ++i) {
      const QByteArray name = QString("配線工程 %1").arg(i).toUtf8();
      sqlite3_bind_text(insert_, 1, type.constData(), int(type.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert_, 2, name.constData(), int(name.size()), SQLITE_STATIC);
      sqlite3_bind_int(insert_, 3, i + 1);
      sqlite3_bind_text(insert_, 4, unit.constData(), int(unit.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert_, 5, "1250.5", -1, SQLITE_STATIC);
      sqlite3_bind_double(insert_, 6, 1.35);
      ok = sqlite3_step(insert_) == SQLITE_DONE;
      sqlite3_reset(insert_);
    }
    return sqlite3_exec(handle_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }

 private:
  sqlite3* handle_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

void BM_RewriteScope_RecordsetAgainstPreparedStatement(benchmark::State& state) {
  Fixture f;
  PreparedRewrite prepared(f.db->path());
  using Clock = std::chrono::steady_clock;
  Clock::duration recordset{}, statement{};
  bool preparedRan = tavo::bench::warmUp([&] {
    rewriteScopeByRecordset(*f.db, kRows);
    return prepared.run(kRows);
  });
  for (auto _ : state) {
    const auto t0 = Clock::now();
    rewriteScopeByRecordset(*f.db, kRows);
    const auto t1 = Clock::now();
    preparedRan = prepared.run(kRows) && preparedRan;
    recordset += t1 - t0;
    statement += Clock::now() - t1;
  }
  if (!preparedRan) {
    tavo::bench::fail(state, "the prepared statement failed");
    return;
  }
  const double ratio = double(recordset.count()) / double(statement.count());
  const auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations());
  };
  state.counters["recordset_ms"] = ms(recordset);
  state.counters["prepared_ms"] = ms(statement);
  state.counters["ratio"] = ratio;
  if (ratio > 2.0)
    tavo::bench::fail(state, "the Recordset rewrite takes more than twice the prepared statement's time");
  else
    tavo::bench::failOver(state, "rewriting 5,000 rows through Recordset, mean run", ms(recordset), 50);
}
BENCHMARK(BM_RewriteScope_RecordsetAgainstPreparedStatement)->Unit(benchmark::kMillisecond)->Iterations(10);

// Reading every row of the table (4 work types of 5,000 rows): through a record set, which keeps a value
// per field, and through a RowReader, which reads each field as it is asked for.
double readAllByRecordset(tavo::db::Database& db) {
  double sum = 0;
  for (auto rs =
           db.openRecordset("select t, w, sort, u, c, s from t2w", {}, tavo::db::RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    sum += rs.text(0).size() + rs.text(1).size() + rs.number(2) + rs.text(3).size() + rs.number(4) +
           rs.number(5);
  return sum;
}

double readAllByRowReader(tavo::db::Database& db) {
  double sum = 0;
  for (tavo::db::RowReader row(db, "select t, w, sort, u, c, s from t2w"); row.next();)
    sum += row.text(0).size() + row.text(1).size() + row.number(2) + row.text(3).size() + row.number(4) +
           row.number(5);
  return sum;
}

void BM_ReadTable(benchmark::State& state) {
  Fixture f;
  rewriteScopeByStatement(*f.db, kRows);
  const bool reader = state.range(0) == 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(reader ? readAllByRowReader(*f.db) : readAllByRecordset(*f.db));
  state.SetItemsProcessed(state.iterations() * 5 * kRows);
}
BENCHMARK(BM_ReadTable)->ArgName("RowReader")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One connection on a file of its own, through the guard or through SQLite's own file system layer, with
// the settings every connection of the program has; one prepared insert in its own transaction, begun with
// the write lock as the program's saves are.
class OneRowSaves {
 public:
  OneRowSaves(const QString& path, bool guarded) {
    sqlite3_open_v2(path.toUtf8().constData(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    guarded ? tavo::db::detail::guardVfsName() : nullptr);
    sqlite3_exec(handle_,
                 "PRAGMA cache_size = -262144; PRAGMA mmap_size = 0; CREATE TABLE t (n INTEGER, s TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(handle_, "insert into t values (?, 'a row of text')", -1, &insert_, nullptr);
  }
  ~OneRowSaves() {
    sqlite3_finalize(insert_);
    sqlite3_close_v2(handle_);
  }
  bool run(int saves) {
    bool ok = true;
    for (int i = 0; ok && i < saves; ++i) {
      ok = sqlite3_exec(handle_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
      sqlite3_bind_int(insert_, 1, i);
      ok = ok && sqlite3_step(insert_) == SQLITE_DONE;
      sqlite3_reset(insert_);
      ok = ok && sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    return ok;
  }

 private:
  sqlite3* handle_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// The guard's time against plain SQLite's for `saves` one-row saves each, in alternating pieces so that a
// change of the machine's load falls on both alike.
struct GuardTimes {
  std::chrono::steady_clock::duration guarded{}, plain{};
  bool ok = true;
  double ratio() const { return double(guarded.count()) / double(plain.count()); }
};
GuardTimes timeSaves(OneRowSaves& guarded, OneRowSaves& plain, int saves, int piece) {
  using Clock = std::chrono::steady_clock;
  GuardTimes times;
  for (int done = 0; done < saves; done += piece) {
    const auto t0 = Clock::now();
    times.ok = guarded.run(piece) && times.ok;
    const auto t1 = Clock::now();
    times.ok = plain.run(piece) && times.ok;
    times.guarded += t1 - t0;
    times.plain += Clock::now() - t1;
  }
  return times;
}

// Each of `saves` one-row saves on its own, the guard's and plain SQLite's in turn (which goes first
// alternating), in ms.
struct EachSave {
  std::vector<double> guarded, plain;
  bool ok = true;
};
void timeEachSave(OneRowSaves& guarded, OneRowSaves& plain, int saves, EachSave& into) {
  using Clock = std::chrono::steady_clock;
  const auto timed = [&](OneRowSaves& saving, std::vector<double>& laps) {
    const auto t0 = Clock::now();
    into.ok = saving.run(1) && into.ok;
    laps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  };
  for (int i = 0; i < saves; ++i) {
    if (i % 2 == 0) {
      timed(guarded, into.guarded);
      timed(plain, into.plain);
    } else {
      timed(plain, into.plain);
      timed(guarded, into.guarded);
    }
  }
}

// Where users' saves go: a database on the disk (the folder the program folder is made in), each save
// with its syncs. The bar is judged there, on the median save of each (a sync that another program's
// writes delay falls on one save, not on the figure). The same saves in a memory file system, where the
// guard's own checks weigh the most, are timed beside it and shown without a bar.
void BM_GuardAgainstPlainSqlite(benchmark::State& state) {
  const QString diskBase = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  QDir().mkpath(diskBase);
  std::optional<QTemporaryDir> disk(std::in_place, diskBase + QStringLiteral("/tavo3-guard-XXXXXX"));
  if (!disk->isValid()) disk.emplace();
  QTemporaryDir memory(QStringLiteral("/dev/shm/tavo3-guard-XXXXXX"));
  OneRowSaves guarded(disk->path() + "/guarded.mdb", true), plain(disk->path() + "/plain.mdb", false);
  const QString memoryFolder = memory.isValid() ? memory.path() : disk->path();
  OneRowSaves guardedInMemory(memoryFolder + "/guarded-memory.mdb", true),
      plainInMemory(memoryFolder + "/plain-memory.mdb", false);
  constexpr int kDiskSaves = 300, kMemorySaves = 10000, kMemoryPiece = 500;
  EachSave warm;
  timeEachSave(guarded, plain, 10, warm);
  bool ok = tavo::bench::warmUp(
      [&] { return warm.ok && timeSaves(guardedInMemory, plainInMemory, kMemoryPiece, kMemoryPiece).ok; });
  EachSave onDisk;
  GuardTimes inMemory;
  for (auto _ : state) {
    timeEachSave(guarded, plain, kDiskSaves, onDisk);
    const GuardTimes m = timeSaves(guardedInMemory, plainInMemory, kMemorySaves, kMemoryPiece);
    ok = ok && onDisk.ok && m.ok;
    inMemory.guarded += m.guarded;
    inMemory.plain += m.plain;
  }
  if (!ok) {
    tavo::bench::fail(state, "a one-row save failed");
    return;
  }
  const double guardedMs = tavo::bench::Laps::medianOf(onDisk.guarded);
  const double plainMs = tavo::bench::Laps::medianOf(onDisk.plain);
  const auto perSave = [&](std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / double(state.iterations()) / kMemorySaves;
  };
  state.counters["disk_guarded_us"] = guardedMs * 1000;
  state.counters["disk_plain_us"] = plainMs * 1000;
  state.counters["memory_guarded_us"] = perSave(inMemory.guarded);
  state.counters["memory_plain_us"] = perSave(inMemory.plain);
  state.counters["memory_ratio"] = inMemory.ratio();
  std::fprintf(stderr, "one-row saves in a memory file system, guard against plain SQLite: %.3fx (no bar)\n",
               inMemory.ratio());
  tavo::bench::failOver(state, "the median one-row save on the disk through the guard against plain SQLite",
                        guardedMs / plainMs, 1.1, "x");
}
BENCHMARK(BM_GuardAgainstPlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::benchmarkMain(argc, argv); }

// 全文搜尋 over 10,000 customers with all 35 fields filled: the search's statements, the reading of their
// rows and the sort of the hits, for a text that about 1% of the customers hold, one that none holds, one
// that every customer holds (in its name) and one that a ninth of them hold whose digit the bytes alone
// cannot settle (width is ignored), so those rows are decoded. Bar: 100 ms each, 60 ms for the text that
// every customer holds. A text in nearly every field of every customer (over 300,000 hits) is timed beside
// them. An answer of 32,767 unclosed "[" (the longest the box takes) over 2,000 customers: bar 100 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "../shared/qt_main.h"
#include "platform/db/db.h"
#include "records/core/fullTextSearch.h"
#include "shell/core/firstStartDatabases.h"

using namespace tavo;

namespace {

constexpr int kCustomers = 10000;
constexpr size_t kAnyNumber = size_t(-1);

struct Customers {
  QTemporaryDir dir;
  std::shared_ptr<db::Database> db;
  explicit Customers(int count) {
    const QString path = dir.path() + "/tavo3.mdb";
    shell::createDeliveredDatabase(shell::DeliveredDatabase::Main, path);
    db = shell::openDeliveredDatabase(shell::DeliveredDatabase::Main, path);
    const QStringList fields = db->fieldNames(QStringLiteral("客戶"));
    QStringList marks;
    for (qsizetype i = 0; i < fields.size(); ++i) marks << QStringLiteral("?");
    const QString sql =
        QStringLiteral("insert into 客戶 (%1) values (%2)").arg(fields.join(", "), marks.join(", "));
    db::Transaction tx(*db);
    for (int i = 0; i < count; ++i) {
      QVariantList values;
      for (qsizetype f = 0; f < fields.size(); ++f)
        values << QStringLiteral("%1 資料%2 欄%3").arg(fields[f]).arg(i).arg(f);
      values[0] = QStringLiteral("%1%2").arg(i % 33 + 1, 2, 10, QChar(u'0')).arg(i / 33, 3, 10, QChar(u'0'));
      values[1] = QStringLiteral("客戶公司 %1").arg(i);
      values[4] = QStringLiteral("臺北市;中山北路二段%1號").arg(i);
      // One customer in a hundred holds the text in its remarks.
      if (i % 100 == 0) values[33] = QStringLiteral("常客，請優先安排");
      db->execute(sql, values);
    }
    tx.commit();
  }
};

Customers& customers(int count = kCustomers) {
  static std::map<int, std::unique_ptr<Customers>> made;
  auto& c = made[count];
  if (!c) c = std::make_unique<Customers>(count);
  return *c;
}

void search(benchmark::State& state, const QString& answer, size_t expected, int count = kCustomers) {
  Customers& c = customers(count);
  size_t hits = 0;
  for (auto _ : state) {
    hits = records::searchAllFields(*c.db, QStringLiteral("客戶"), QStringLiteral("客戶名稱"), {}, answer)
               .size();
    benchmark::DoNotOptimize(hits);
  }
  if (expected != kAnyNumber && hits != expected) state.SkipWithError("unexpected number of hits");
  state.counters["hits"] = double(hits);
}

void BM_SearchFoundInOnePercent(benchmark::State& state) {
  search(state, QStringLiteral("優先"), kCustomers / 100);
}
BENCHMARK(BM_SearchFoundInOnePercent)->Unit(benchmark::kMillisecond);

void BM_SearchFoundNowhere(benchmark::State& state) { search(state, QStringLiteral("無此字串"), 0); }
BENCHMARK(BM_SearchFoundNowhere)->Unit(benchmark::kMillisecond);

void BM_SearchFoundInEveryRow(benchmark::State& state) {
  search(state, QStringLiteral("客戶公司"), kCustomers);
}
BENCHMARK(BM_SearchFoundInEveryRow)->Unit(benchmark::kMillisecond);

// "客戶公司 1" in the names 客戶公司 1, 1x, 1xx and 1xxx: the bytes only rule out, the rest is decoded.
void BM_SearchNotSettledByBytes(benchmark::State& state) {
  search(state, QStringLiteral("客戶公司 1"), 1111);
}
BENCHMARK(BM_SearchNotSettledByBytes)->Unit(benchmark::kMillisecond);

void BM_SearchFoundInEveryField(benchmark::State& state) {
  search(state, QStringLiteral("資料"), kAnyNumber);
}
BENCHMARK(BM_SearchFoundInEveryField)->Unit(benchmark::kMillisecond);

void BM_SearchUnclosedBrackets(benchmark::State& state) { search(state, QString(32767, u'['), 0, 2000); }
BENCHMARK(BM_SearchUnclosedBrackets)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::runWithApplication<QCoreApplication>(argc, argv); }

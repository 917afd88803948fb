// 全文搜尋 over 10,000 customers with all 35 fields filled: the search's statement, the reading of its
// rows and the sort of the hits, for a text that about 1% of the customers hold, one that none holds, one
// that every customer holds (in its name) and one that a ninth of them hold whose digit the bytes alone
// cannot settle (width is ignored), so those rows are decoded. Bar: 60 ms for the text in 1% and the text
// in none, which is what a user types most, 50 ms for the text that every customer holds and 100 ms for
// the one the bytes do not settle (median run). A text in nearly every field of every customer (over
// 300,000 hits) is timed beside them. The text that every customer holds over 1,000, 10,000 and 100,000
// customers: the work grows with the customers, at most 11 times from 10,000 to 100,000, judged on the
// processor time of pairs of runs so that the machine's other work does not pass for growth. Over
// 2,000 customers: an answer of 32,767 unclosed "[" (the longest the box takes), and one set of 32,765
// members filling the box, bar 100 ms each; a set of 4 members and one of 256 (one member found in 1% of the
// customers, the others nowhere), the larger within 2 times the smaller. Every bar missed fails the run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "platform/db/db.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "records/core/fullTextSearch.h"
#include "records/recordBooks.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/session.h"

using namespace tavo;

namespace {

constexpr int kCustomers = 10000;
constexpr size_t kAnyNumber = size_t(-1);
// Each bar is judged on the median of one call of this many runs: with a minimum time instead, the first
// call the library makes to size the run has one run, and a bar would be judged on that cold run alone.
constexpr int kRuns = 12;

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

// The median run of each search, by the benchmark's name, for the comparisons between them.
std::map<std::string, double>& medians() {
  static std::map<std::string, double> m;
  return m;
}

double search(benchmark::State& state, const QString& answer, size_t expected, int count = kCustomers) {
  Customers& c = customers(count);
  size_t hits = 0;
  bench::Laps laps;
  // Once before the clock, as the book's list has read the table before any search.
  records::searchAllFields(*c.db, QStringLiteral("客戶"), QStringLiteral("客戶名稱"), {}, answer);
  for (auto _ : state) {
    const auto lap = laps.lap();
    hits = records::searchAllFields(*c.db, QStringLiteral("客戶"), QStringLiteral("客戶名稱"), {}, answer)
               .size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
  state.counters["median_ms"] = laps.median();
  if (expected != kAnyNumber && hits != expected) bench::fail(state, "unexpected number of hits");
  return laps.median();
}

void searchWithin(benchmark::State& state, const char* what, const QString& answer, size_t expected,
                  double barMs, int count = kCustomers) {
  const double median = search(state, answer, expected, count);
  bench::failOver(state, std::string(what) + ", median run", median, barMs);
}

void BM_SearchFoundInOnePercent(benchmark::State& state) {
  searchWithin(state, "text in 1% of 10,000 customers", QStringLiteral("優先"), kCustomers / 100, 60);
}
BENCHMARK(BM_SearchFoundInOnePercent)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_SearchFoundNowhere(benchmark::State& state) {
  searchWithin(state, "text in no customer", QStringLiteral("無此字串"), 0, 60);
}
BENCHMARK(BM_SearchFoundNowhere)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_SearchFoundInEveryRow(benchmark::State& state) {
  searchWithin(state, "text in every one of 10,000 customers", QStringLiteral("客戶公司"), kCustomers, 50);
}
BENCHMARK(BM_SearchFoundInEveryRow)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// "客戶公司 1" in the names 客戶公司 1, 1x, 1xx and 1xxx: the bytes only rule out, the rest is decoded.
void BM_SearchNotSettledByBytes(benchmark::State& state) {
  searchWithin(state, "text the bytes do not settle", QStringLiteral("客戶公司 1"), 1111, 100);
}
BENCHMARK(BM_SearchNotSettledByBytes)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_SearchFoundInEveryField(benchmark::State& state) {
  search(state, QStringLiteral("資料"), kAnyNumber);
}
BENCHMARK(BM_SearchFoundInEveryField)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// The text in every customer's name over 1,000, 10,000 and 100,000 customers.
void BM_SearchGrowth(benchmark::State& state) {
  const int count = int(state.range(0));
  search(state, QStringLiteral("客戶公司"), size_t(count), count);
}
BENCHMARK(BM_SearchGrowth)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns);

// The same search over 100,000 customers against 10,000 in pairs, one right after the other and the order
// alternating, each timed on this thread's processor clock, so that neither the machine's load changing
// between two benchmarks nor the time the search waits for the processor passes for growth. Bar: the
// median pair's ratio.
void BM_SearchGrowthInPairs(benchmark::State& state) {
  const QString answer = QStringLiteral("客戶公司");
  auto processorNs = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
  };
  auto timed = [&](int count) {
    const double start = processorNs();
    const size_t hits = records::searchAllFields(*customers(count).db, QStringLiteral("客戶"),
                                                 QStringLiteral("客戶名稱"), {}, answer)
                            .size();
    if (hits != size_t(count)) bench::fail(state, "unexpected number of hits");
    return processorNs() - start;
  };
  bench::warmUp([&] { return timed(10000) + timed(100000); });
  std::vector<double> ratios;
  for (auto _ : state) {
    const bool smallFirst = ratios.size() % 2 == 0;
    const double first = timed(smallFirst ? 10000 : 100000), second = timed(smallFirst ? 100000 : 10000);
    ratios.push_back(smallFirst ? second / first : first / second);
  }
  bench::failOver(state, "100,000 customers over 10,000, median pair", bench::Laps::medianOf(ratios), 11,
                  "x");
}
BENCHMARK(BM_SearchGrowthInPairs)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_SearchUnclosedBrackets(benchmark::State& state) {
  searchWithin(state, "32,767 unclosed brackets", QString(32767, u'['), 0, 100, 2000);
}
BENCHMARK(BM_SearchUnclosedBrackets)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// One set of the given number of members: 常 (in the remarks of 1% of the customers) and characters that
// no customer holds.
QString oneSet(int members) {
  const QString held = customers(2000).db->fieldNames(QStringLiteral("客戶")).join(QString()) +
                       QStringLiteral("常客，請優先安排資料欄客戶公司臺北市;中山北路二段號");
  QString set = QStringLiteral("[常");
  for (char16_t c = 0x4E00; set.size() < members + 1; ++c)
    if (!held.contains(QChar(c))) set += QChar(c);
  return set + u']';
}

void BM_SearchSet(benchmark::State& state) {
  const int members = int(state.range(0));
  const double median = search(state, oneSet(members), 20, 2000);
  medians()["set/" + std::to_string(members)] = median;
  if (members != 256) return;
  const auto four = medians().find("set/4");
  if (four == medians().end()) return;
  bench::failOver(state, "set of 256 members over one of 4", median / four->second, 2, "x");
}
BENCHMARK(BM_SearchSet)->Arg(4)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_SearchSetFillingTheBox(benchmark::State& state) {
  const QString answer = oneSet(32765);
  if (answer.size() != 32767) bench::fail(state, "the answer is not as long as the box");
  searchWithin(state, "one set of 32,765 members", answer, 20, 100, 2000);
}
BENCHMARK(BM_SearchSetFillingTheBox)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// The customer book's 全文搜尋 as the user runs it: the answer given, the hits found and laid into the
// list grid, which is drawn once.
void BM_SearchThroughTheBook(benchmark::State& state) {
  Customers& c = customers();
  shell::SessionGuard session;
  session->mainDatabase = c.db;
  session->user.rights = 4095;
  ui::ScopedScriptedDialogs dialogs;
  records::RecordsWorkspace books;
  records::RecordEditor book(records::Book::Customers, books);
  book.show();
  QApplication::processEvents();
  auto* grid = book.field<ui::FlexGrid>("HFG");
  auto* view = grid->findChild<QTableView*>();
  const QString answer = QStringLiteral("客戶公司");
  const auto run = [&] {
    dialogs.type(answer);
    book.SearchAllFields(books.LastSearchText);
    QApplication::processEvents();
    view->viewport()->repaint();
  };
  bench::warmUp(run);
  bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    run();
  }
  state.counters["hits"] = grid->rows() - 1;
  if (grid->rows() != kCustomers + 1)
    bench::fail(state, "not every customer was listed");
  else
    bench::failSlowerThan(state, "the book's search for a text in every one of 10,000 customers", laps, 50);
}
BENCHMARK(BM_SearchThroughTheBook)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::runWithApplication<QApplication>(argc, argv); }

// The customer book over 10,000 customers. Show all: the listing statement, the model and its prefix
// filter, and the grid filled and drawn; bar 100 ms. 確定 on an edited customer: the store, the relist
// by its number's prefix and the type filter; bar 150 ms. Numbering a new customer among 10,000 stored
// under the same prefix: the query of the prefix's numbers and the next number; bar 20 ms. Opening the
// customer book over 20,000 customers with every field filled, from the command to the window shown with
// its first prefix listed, on a connection opened afresh so that the book's pages are read as at the
// first opening after the login; bar 500 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "../shared/bars.h"
#include "../shared/qt_main.h"
#include "platform/db/db.h"
#include "platform/ui/flexgrid.h"
#include "records/recordBooks.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/session.h"

using namespace tavo;

namespace {

constexpr int kCustomers = 10000;

// The delivered main database with 10,000 customers in `dir`, open in the session.
void fillCustomers(const QTemporaryDir& dir, shell::Session& session) {
  const QString path = dir.path() + "/tavo3.mdb";
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Main, path);
  session.mainDatabase = shell::openDeliveredDatabase(shell::DeliveredDatabase::Main, path);
  session.user.rights = 4095;
  {
    db::Transaction tx(*session.mainDatabase);
    for (int i = 0; i < kCustomers; ++i)
      session.mainDatabase->execute(
          "insert into 客戶 (客戶編號, 客戶名稱, 公司地址, 電話1, 連絡人, 連絡人大哥大, type) values (?, ?, "
          "?, ?, ?, ?, ?)",
          {QStringLiteral("%1%2").arg(i % 33 + 1, 2, 10, QChar(u'0')).arg(i / 33, 3, 10, QChar(u'0')),
           QStringLiteral("客戶公司 %1").arg(i), QStringLiteral("台北市;中山北路二段%1號").arg(i),
           QStringLiteral("02;2%1").arg(i, 7, 10, QChar(u'0')), QStringLiteral("林;小姐"),
           QStringLiteral("0912%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("住宅")});
    tx.commit();
  }
}

// The customer book shown over the 10,000 customers.
struct ShownBook {
  QTemporaryDir dir;
  shell::SessionGuard session;
  records::RecordsWorkspace books;
  std::unique_ptr<records::RecordEditor> window;
  ShownBook() {
    fillCustomers(dir, *session);
    window = std::make_unique<records::RecordEditor>(records::Book::Customers, books);
    window->show();
    QApplication::processEvents();
  }
};

void BM_ShowAllCustomers(benchmark::State& state) {
  ShownBook shown;
  records::RecordEditor& book = *shown.window;
  auto* view = book.field<tavo::ui::FlexGrid>("HFG")->findChild<QTableView*>();
  const auto run = [&] {
    book.Command3_Click();
    QApplication::processEvents();  // laid out and drawn once
    view->viewport()->repaint();
  };
  bench::warmUp(run);
  bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    run();
  }
  state.counters["rows"] = book.field<tavo::ui::FlexGrid>("HFG")->rows() - 1;
  if (book.field<tavo::ui::FlexGrid>("HFG")->rows() != kCustomers + 1)
    tavo::bench::fail(state, "not every customer was listed");
  else
    bench::failSlowerThan(state, "show all of 10,000 customers", laps, 100);
}
BENCHMARK(BM_ShowAllCustomers)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StoreEditedCustomer(benchmark::State& state) {
  ShownBook shown;
  records::RecordEditor& book = *shown.window;
  book.state().SelectedName = QStringLiteral("客戶公司 5000");
  int n = 0;
  bench::warmUp([&] {
    book.cmdEdit_Click();
    book.field<QLineEdit>("T3")->setText(QStringLiteral("代號%1").arg(++n));
    book.cmdY_Click();
  });
  bench::Laps laps;
  for (auto _ : state) {
    state.PauseTiming();
    book.cmdEdit_Click();
    book.field<QLineEdit>("T3")->setText(QStringLiteral("代號%1").arg(++n));
    state.ResumeTiming();
    const auto lap = laps.lap();
    book.cmdY_Click();
  }
  state.counters["rows"] = book.field<tavo::ui::FlexGrid>("HFG")->rows() - 1;
  if (book.field<QPushButton>("cmdY")->isVisible())
    tavo::bench::fail(state, "the store did not end editing");
  else
    bench::failSlowerThan(state, "storing an edited customer", laps, 150);
}
BENCHMARK(BM_StoreEditedCustomer)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NumberAmongOnePrefix(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/tavo3.mdb";
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Main, path);
  shell::SessionGuard session;
  session->mainDatabase = shell::openDeliveredDatabase(shell::DeliveredDatabase::Main, path);
  session->user.rights = 4095;
  {
    db::Transaction tx(*session->mainDatabase);
    for (int i = 1; i <= kCustomers; ++i)
      session->mainDatabase->execute(
          "insert into 客戶 (客戶編號, 客戶名稱) values (?, ?)",
          {QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Acme %1").arg(i)});
    // Other prefixes around it.
    for (int i = 1; i <= 1000; ++i)
      session->mainDatabase->execute(
          "insert into 客戶 (客戶編號, 客戶名稱) values (?, ?)",
          {QStringLiteral("B%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Bolt %1").arg(i)});
    tx.commit();
  }
  records::RecordsWorkspace books;
  records::RecordEditor book(records::Book::Customers, books);
  book.cmdAdd_Click();
  const auto run = [&] { book.assignNumber(QStringLiteral("Apex")); };
  bench::warmUp(run);
  bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    run();
  }
  if (book.field<QLineEdit>("T1")->text() != QStringLiteral("A10001"))
    tavo::bench::fail(state, "wrong number");
  else
    bench::failSlowerThan(state, "numbering among 10,000 of one prefix", laps, 20);
}
BENCHMARK(BM_NumberAmongOnePrefix)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenCustomerBook20000(benchmark::State& state) {
  constexpr int kMany = 20000;
  QTemporaryDir dir;
  const QString path = dir.path() + "/tavo3.mdb";
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Main, path);
  shell::SessionGuard session;
  session->user.rights = 4095;
  {
    auto db = shell::openDeliveredDatabase(shell::DeliveredDatabase::Main, path);
    const QStringList fields = db->fieldNames(QStringLiteral("客戶"));
    QStringList marks;
    for (qsizetype i = 0; i < fields.size(); ++i) marks << QStringLiteral("?");
    db::Transaction tx(*db);
    db::RowWriter insert(
        *db, QStringLiteral("insert into 客戶 (%1) values (%2)").arg(fields.join(u','), marks.join(u',')));
    const QStringList types = {QStringLiteral("住宅"), QStringLiteral("公司"), QStringLiteral("VIP"), {}};
    for (int i = 0; i < kMany; ++i) {
      insert.text(QStringLiteral("%1%2").arg(i % 33 + 1, 2, 10, QChar(u'0')).arg(i / 33, 3, 10, QChar(u'0')))
          .text(QStringLiteral("客戶公司 %1").arg(i));
      for (qsizetype f = 2; f < fields.size(); ++f) {
        if (fields[f] == QStringLiteral("type"))
          insert.text(types[i % types.size()]);
        else
          insert.text(QStringLiteral("台北市;中山北路%1段%2號").arg(f).arg(i));
      }
      insert.run();
    }
    tx.commit();
  }
  records::RecordsWorkspace books;
  std::unique_ptr<QWidget> window;
  const auto run = [&] {
    window.reset(records::makeCustomerBook(books));
    window->show();
    QApplication::processEvents();  // laid out and drawn once
  };
  auto reopen = [&] {
    window.reset();
    session->mainDatabase.reset();
    session->mainDatabase = shell::openDeliveredDatabase(shell::DeliveredDatabase::Main, path);
  };
  reopen();
  bench::warmUp(run);
  bench::Laps laps;
  for (auto _ : state) {
    state.PauseTiming();
    reopen();
    state.ResumeTiming();
    const auto lap = laps.lap();
    run();
  }
  auto* grid = window->findChild<tavo::ui::FlexGrid*>("HFG");
  state.counters["rows"] = grid->rows() - 1;
  if (grid->rows() != kMany / 33 + 2)  // the header and the customers numbered 01...
    tavo::bench::fail(state, "the first prefix's customers were not listed");
  else
    bench::failSlowerThan(state, "opening the book of 20,000 customers", laps, 500);
}
BENCHMARK(BM_OpenCustomerBook20000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::runWithApplication<QApplication>(argc, argv); }

// Show all in the customer book over 10,000 customers: the listing statement, the model and its prefix
// filter, and the grid filled and drawn. Bar: 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "platform/ui/flexgrid.h"
#include "records/recordBooks.h"
#include "shell/firstStartDatabases.h"
#include "shell/session.h"

using namespace tavo;

namespace {

constexpr int kCustomers = 10000;

void BM_ShowAllCustomers(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/tavo3.mdb";
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Main, path);
  shell::SessionGuard session;
  session->mainDatabase = shell::openDeliveredDatabase(shell::DeliveredDatabase::Main, path);
  session->user.rights = 4095;
  {
    db::Transaction tx(*session->mainDatabase);
    for (int i = 0; i < kCustomers; ++i)
      session->mainDatabase->execute(
          "insert into 客戶 (客戶編號, 客戶名稱, 公司地址, 電話1, 連絡人, 連絡人大哥大, type) values (?, ?, "
          "?, ?, ?, ?, ?)",
          {QStringLiteral("%1%2").arg(i % 33 + 1, 2, 10, QChar(u'0')).arg(i / 33, 3, 10, QChar(u'0')),
           QStringLiteral("客戶公司 %1").arg(i), QStringLiteral("台北市;中山北路二段%1號").arg(i),
           QStringLiteral("02;2%1").arg(i, 7, 10, QChar(u'0')), QStringLiteral("林;小姐"),
           QStringLiteral("0912%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("住宅")});
    tx.commit();
  }
  records::RecordEditor book(records::Book::Customers);
  book.show();
  QApplication::processEvents();
  auto* view = book.HFG->findChild<QTableView*>();
  for (auto _ : state) {
    book.Command3_Click();
    QApplication::processEvents();  // laid out and drawn once
    view->viewport()->repaint();
  }
  if (book.HFG->rows() != kCustomers + 1) state.SkipWithError("not every customer was listed");
  state.counters["rows"] = book.HFG->rows() - 1;
}
BENCHMARK(BM_ShowAllCustomers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

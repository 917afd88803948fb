// The record prints over 10,000 customers with every field filled: the list of all 34 fields from the
// template to the saved file, bar 3 s; the mailing labels from the template to the saved file, bar 1 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "records/recordPrint.h"
#include "shell/firstStartDatabases.h"
#include "shell/startup.h"

using namespace tavo;

namespace {

constexpr int kCustomers = 10000;

struct Customers {
  QTemporaryDir dir;
  std::shared_ptr<db::Database> db;
  QStringList fields;
  Customers() {
    qputenv("TAVO3_HOME", (dir.path() + "/home").toUtf8());
    QString error;
    if (!shell::prepareProgramFolder(&error)) qFatal("%s", qPrintable(error));
    const QString path = dir.path() + "/tavo3.mdb";
    shell::createDeliveredDatabase(shell::DeliveredDatabase::Main, path);
    db = db::Database::open(path);
    fields = records::listPrintFields(*db, records::Book::Customers);
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) marks << "?";
    const QString insert =
        QStringLiteral("insert into 客戶 (%1) values (%2)").arg(fields.join(','), marks.join(','));
    db::Transaction tx(*db);
    for (int i = 0; i < kCustomers; ++i) {
      QVariantList values;
      values << QStringLiteral("%1%2").arg(i % 33 + 1, 2, 10, QChar(u'0')).arg(i / 33, 3, 10, QChar(u'0'))
             << QStringLiteral("客戶公司 %1").arg(i);
      for (int f = 2; f < fields.size(); ++f)
        values << QStringLiteral("台北市;中山北路%1段%2號").arg(f).arg(i);
      db->execute(insert, values);
    }
    tx.commit();
  }
};

Customers& customers() {
  static Customers c;
  return c;
}

void BM_ExportAllCustomerFields(benchmark::State& state) {
  Customers& c = customers();
  const QString out = c.dir.path() + "/list.xlsx";
  for (auto _ : state) records::fillRecordList(*c.db, records::Book::Customers, c.fields).saveAs(out);
  if (workbook::Workbook::open(out).worksheet(1).cell(kCustomers + 2, 34).text().isEmpty())
    state.SkipWithError("not every customer was written");
}
BENCHMARK(BM_ExportAllCustomerFields)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CustomerLabels(benchmark::State& state) {
  Customers& c = customers();
  const QString out = c.dir.path() + "/labels.xlsx";
  for (auto _ : state) records::fillMailingLabels(*c.db, records::Book::Customers).saveAs(out);
  const int lastTop = 2 + 5 * ((kCustomers - 1) / 3);
  if (workbook::Workbook::open(out).worksheet(1).cell(lastTop + 3, 1).text().isEmpty())
    state.SkipWithError("not every customer was written");
}
BENCHMARK(BM_CustomerLabels)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

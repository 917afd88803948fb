// Peak memory of the list of all 34 customer fields over 20,000 customers, from the template to the saved
// file: bar 300 MB of resident memory at the peak (the process's high-water mark, reset before the
// export, so the customers' database does not count).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "records/recordPrint.h"
#include "shell/firstStartDatabases.h"
#include "shell/startup.h"

using namespace tavo;

namespace {

constexpr int kCustomers = 20000;

// A line of /proc/self/status in MB ("VmHWM", "VmRSS").
double statusMb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(qsizetype(strlen(key)) + 1).trimmed().split(' ').first().toDouble() / 1024;
  return -1;
}

// Starts a new high-water mark at the current resident size.
void resetPeak() {
  malloc_trim(0);
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

void BM_ExportAllCustomerFieldsPeak(benchmark::State& state) {
  QTemporaryDir dir;
  qputenv("TAVO3_HOME", (dir.path() + "/home").toUtf8());
  QString error;
  if (!shell::prepareProgramFolder(&error)) qFatal("%s", qPrintable(error));
  const QString path = dir.path() + "/tavo3.mdb";
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Main, path);
  auto db = db::Database::open(path);
  const QStringList fields = records::listPrintFields(*db, records::Book::Customers);
  {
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
  const QString out = dir.path() + "/list.xlsx";
  double before = 0, peak = 0;
  for (auto _ : state) {
    resetPeak();
    before = statusMb("VmRSS:");
    records::fillRecordList(*db, records::Book::Customers, fields).saveAs(out);
    peak = statusMb("VmHWM:");
  }
  state.counters["rss_before_MB"] = before;
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = double(QFile(out).size()) / (1 << 20);
  if (workbook::Workbook::open(out).worksheet(1).cell(kCustomers + 2, 34).text().isEmpty())
    state.SkipWithError("not every customer was written");
  std::fprintf(stderr, "list export of %d customers: peak %.0f MB resident (%.0f MB before), bar 300 MB\n",
               kCustomers, peak, before);
  if (peak > 300) state.SkipWithError("the export peaked above 300 MB");
}
BENCHMARK(BM_ExportAllCustomerFieldsPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

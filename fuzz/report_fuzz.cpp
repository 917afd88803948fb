// Fuzz target of the report definition files (fp.rpt, pb.rpt): the bytes are the file as a user could
// have edited it. It is read as the renderer reads it and, when it is accepted, run over a small print
// database onto a recording canvas. Refusals are ReportErrors; anything else (a crash, a sanitizer report,
// another exception, a run that never ends) is a finding.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

#include "platform/db/db.h"
#include "platform/report/canvas.h"
#include "platform/report/definition.h"
#include "platform/report/report.h"

using namespace tavo;

namespace {

struct Fixture {
  QTemporaryDir dir;
  QString data, definition;
};

// A print database of the delivered structure with a header row and rows enough for several pages.
Fixture& fixture() {
  static Fixture* f = [] {
    auto* made = new Fixture;
    made->data = made->dir.filePath("pt.mdb");
    made->definition = made->dir.filePath("fuzz.rpt");
    QFile sql(QStringLiteral(PT_SQL));
    if (!sql.open(QIODevice::ReadOnly)) abort();
    auto db = db::Database::create(made->data);
    db->executeScript(QString::fromUtf8(sql.readAll()));
    QStringList tables;
    for (auto rs = db->openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"),
                                     {}, db::RecordsetType::Snapshot);
         !rs.eof(); rs.moveNext())
      tables << rs.text(0);
    for (const QString& table : tables) {
      const int fields = int(db->fieldNames(table).size());
      QStringList marks;
      for (int i = 0; i < fields; ++i) marks << QStringLiteral("?");
      const QString insert = QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(","));
      for (int row = 0; row < (table == "phead" ? 1 : 80); ++row) {
        QVariantList values;
        for (int i = 0; i < fields; ++i)
          values << (i % 3 == 0 ? QString::number(row * 1000.5)
                                : QStringLiteral("第%1列 文字 %2").arg(row).arg(i));
        db->execute(insert, values);
      }
    }
    return made;
  }();
  return *f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);  // fonts measure the texts
  fixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = fixture();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  // The parser alone, on any text the file could decode to.
  try {
    report::parseDefinition(QString::fromUtf8(bytes), QStringLiteral("fuzz.rpt"));
  } catch (const report::ReportError&) {
  }
  // The whole run as a print starts it: the file read from disk, checked against the data, drawn.
  {
    QFile out(f.definition);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) abort();
  }
  report::ReportRenderer renderer;
  renderer.setDataFile(f.data);
  renderer.setReportFile(f.definition);
  report::RecordingCanvas canvas;
  try {
    renderer.render(canvas);
  } catch (const report::ReportError&) {
  }
  return 0;
}

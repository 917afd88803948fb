// Fuzz target of the spreadsheet prints over a hostile template and hostile range settings. The input is
// one byte choosing the print entry, one byte for the fixed header, the 32 range texts of Xp.ini (one a
// line), a NUL, and then the template's bytes. A print runs as the frame runs it: the range check first,
// and only ranges it passes reach the placeholder pass and the layout, which fill the template and save
// it. Refusals are WorkbookErrors and DbErrors; anything else (a crash, a sanitizer report, another
// exception, a print that runs past the time limit or the memory limit) is a finding.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "excelprint/rangecheck.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "shell/core/firstStartDatabases.h"

using namespace tavo;

namespace {

struct Fixture {
  QTemporaryDir dir;
  QString templatePath, outPath;
  quotefile::QuotationFileData quotation;
  std::shared_ptr<db::Database> sta;
};

Fixture& fixture() {
  static Fixture* f = [] {
    auto* made = new Fixture;
    made->templatePath = made->dir.filePath("template.xlsx");
    made->outPath = made->dir.filePath("out.xlsx");
    const quotefile::ReadResult read = quotefile::readQuotationFile(QStringLiteral(QUOTATION_TVO));
    if (!read.ok()) abort();
    made->quotation = read.data;
    const QString sta = made->dir.filePath("sta.mdb");
    shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, sta);
    made->sta = db::Database::open(sta);
    return made;
  }();
  return *f;
}

void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Fixture& f = fixture();
  const auto entries = excelprint::printEntries();
  const excelprint::PrintEntryRow& row = entries[data[0] % entries.size()];
  const bool fixedHeader = data[1] & 1;
  const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
  const qsizetype end = rest.indexOf('\0');
  if (end < 0) return 0;
  const QStringList lines = QString::fromLatin1(rest.left(end)).split(u'\n');
  const shell::PrintRanges ranges = shell::PrintRanges::fromLines(lines);
  if (!excelprint::checkPrintRanges(row.procedure, ranges, fixedHeader).isEmpty()) return 0;
  put(f.templatePath, rest.mid(end + 1));

  quotemodel::QuotationDocument document;
  if (!document.fromFileData(f.quotation)) abort();
  excelprint::PrintInput input{document,
                               excelprint::entryOptions(row, {}, false, false, document.model().NoAreaLevel),
                               ranges,
                               fixedHeader,
                               {}};
  excelprint::PrintRun run(input, *f.sta);
  excelprint::PrintHost host;
  try {
    excelprint::preparePrint(row.procedure, run, host);
    workbook::Workbook book = excelprint::fillTemplate(row.procedure, run, f.templatePath);
    book.saveAs(f.outPath);
  } catch (const workbook::WorkbookError&) {
  } catch (const db::DbError&) {
  }
  return 0;
}

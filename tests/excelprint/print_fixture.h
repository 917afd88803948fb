#pragma once
// One quotation print as the frame runs it without a window, for the tests that read its saved result.
#include <QString>
#include <functional>
#include <memory>

#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "quotation/model/quotationdocument.h"
#include "shell/core/firstStartDatabases.h"

namespace tavo::excelprint {

struct SavedPrint {
  QString xlsx;
  std::shared_ptr<db::Database> sta;  // the statistics the print ran on
};

// `row` printed from `document` with the entry's options for a user with or without the price right, on a
// first-start sta.mdb in `dir`, and saved there as <entry>.xlsx. `afterPrepare` may change the statistics
// between the preparation and the layout. Throws what the print throws.
inline SavedPrint printAndSave(const PrintEntryRow& row, quotation::QuotationDocument& document,
                               bool pricesHidden, const QString& dir,
                               const std::function<void(db::Database&)>& afterPrepare = {}) {
  document.setRights(pricesHidden, false);
  PrintInput input{
      document, entryOptions(row, {}, pricesHidden, false, document.model().NoAreaLevel), {}, false, {}};
  const QString staPath = dir + QStringLiteral("/sta-%1.mdb").arg(row.name);
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  SavedPrint out{dir + QStringLiteral("/%1.xlsx").arg(row.name),
                 shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath)};
  PrintRun run(input, *out.sta);
  PrintHost host;
  preparePrint(row.procedure, run, host);
  if (afterPrepare) afterPrepare(*out.sta);
  workbook::Workbook book = fillTemplate(
      row.procedure, run,
      QStringLiteral(TAVO3_DATA_BUILD_DIR "/%1/%2").arg(row.folder, QString::fromUtf8(row.templateName)));
  book.saveAs(out.xlsx);
  return out;
}

}  // namespace tavo::excelprint

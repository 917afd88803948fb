#include "excelprint/printrun.h"

#include "platform/db/db.h"
#include "quotation/quotationdocument.h"

namespace tavo::excelprint {

quotefile::PrintShows printShows(const PrintInput& input) {
  return quotefile::PrintShows::ofPrint(input.options, input.document.model());
}

std::vector<PrintedLine> readPrintedLines(db::Database& sta, const QString& sql) {
  std::vector<PrintedLine> lines;
  db::RowReader row(sta, sql);
  const bool withArea = row.fieldCount() > 11;
  while (row.next())
    lines.push_back({row.text(0), row.text(1, 2), row.value(3), row.value(4), row.value(5), row.value(6),
                     row.value(7), row.value(8), row.value(9), row.value(10),
                     withArea ? row.text(11) : QString()});
  return lines;
}

int rowsOf(db::Database& sta, const QString& query) {
  return int(
      sta.openRecordset(QStringLiteral("SELECT count(*) FROM ") + query, {}, db::RecordsetType::Snapshot)
          .number(0));
}

}  // namespace tavo::excelprint

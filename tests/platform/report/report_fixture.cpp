/*
 * Builds the fixture data behind the report tests. createPrintDatabase makes the delivered print
 * database with one phead row and returns it open, and appendRows then adds table rows by field
 * position. coverRows and detailRows produce those rows in the writers' shapes. deliveredReport
 * and installReportFonts locate the shipped report files and set up the font mapping that
 * rendering needs.
 */
#include "report_fixture.h"

#include <QFont>

#include "platform/text/paths.h"
#include "shell/core/firstStartDatabases.h"

namespace tavo::test {

// Returns the database still open; a test must drop every handle before a report reads the file.
std::shared_ptr<db::Database> createPrintDatabase(const QString& path) {
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Print, path);
  auto db = db::Database::open(path);
  auto rs = db->openRecordset(QStringLiteral("phead"));
  rs.addNew();
  // Names and values are paired by index and must stay the same length, since values.at(i) is read
  // for each name.
  const QStringList names{"con", "coa", "cot", "coe", "cono", "cn", "ct", "en", "ea", "dy", "qno", "sl"};
  const QStringList values{"大安室內裝修有限公司",
                           "台北市大安區和平東路二段 100 號",
                           "02-2700-1234",
                           "service@daan.example",
                           "12345678",
                           "林美華",
                           "0912-345-678",
                           "和平新城林宅",
                           "台北市大安區和平東路二段 18 巷 3 號 5 樓",
                           "115/12/12",
                           "1151212_01",
                           "陳志明"};
  for (int i = 0; i < names.size(); ++i) rs.setValue(names.at(i), values.at(i));
  rs.update();  // cof and cf stay null
  return db;
}

void appendRows(db::Database& db, const QString& table, const std::vector<QStringList>& rows) {
  // All rows go in under one transaction, committed once after the last row.
  db::Transaction tx(db);
  auto rs = db.openRecordset(table);
  for (const QStringList& row : rows) {
    rs.addNew();
    for (int i = 0; i < row.size(); ++i)
      if (!row.at(i).isEmpty()) rs.setValue(i, row.at(i));
    rs.update();
  }
  tx.commit();
}

// With groups 3 this gives 3 work rows, 4 fixed rows and 19 fillers, 26 in all. Groups above 10
// get plain digits instead of numerals.
std::vector<QStringList> coverRows(int groups) {
  static const QStringList numerals{"壹", "貳", "參", "肆", "伍", "陸", "柒", "捌", "玖", "拾"};
  std::vector<QStringList> rows;
  for (int i = 1; i <= groups; ++i)
    rows.push_back({i <= 10 ? numerals.at(i - 1) : QString::number(i), QStringLiteral("工種%1").arg(i), "式",
                    "1", "120,000"});
  rows.push_back({"", "設計費\t2000元/坪", "坪", "30", "60,000"});
  rows.push_back({"", "    合  計", "", "", "180,000"});
  rows.push_back({"", "    總  計", "", "", "180,000"});
  rows.push_back({"", "總價: 新台幣 壹拾捌萬 元整(未稅)", "", "", ""});
  // Worked cases: groups 29 or 58 gives r 0 and no filler; groups 30 gives r 1 and 21 fillers. An
  // r above 22 makes the count negative, so no filler is added.
  const int r = groups % 29;
  if (r != 0)
    for (int i = 0; i < 22 - r; ++i) rows.push_back({"", " "});
  return rows;
}

// Each 12 rows are a heading, a subheading, nine items and a subtotal. The item number keeps
// counting across cycles (10 to 18 in the second). A count that is not a multiple of 12 cuts the
// last cycle short.
std::vector<QStringList> detailRows(int count) {
  std::vector<QStringList> rows;
  int item = 0;
  while (int(rows.size()) < count) {
    const int k = int(rows.size());
    if (k % 12 == 0)
      rows.push_back({"壹", "木作工程"});
    else if (k % 12 == 1)
      rows.push_back({"一", "  天花板"});
    else if (k % 12 == 11)
      rows.push_back({"", "小計", "", "", "", "96,000"});
    else
      rows.push_back({QString::number(++item), QStringLiteral("矽酸鈣板天花板 6mm"), "坪", "12", "8,000",
                      "96,000", "含批土"});
  }
  return rows;
}

QString deliveredReport(const QString& name) { return text::findDataFile(QStringLiteral("reports/") + name); }

// The families are tried in the order listed when 新細明體 is asked for.
void installReportFonts() {
  QFont::insertSubstitutions(QStringLiteral("新細明體"),
                             {"AR PL UMing TW", "AR PL UMing TW MBE", "AR PL UMing"});
}

}  // namespace tavo::test

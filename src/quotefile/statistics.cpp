/*
 * Fills the table 統計 from the root's view of a quotation, one row per view line. Each row holds
 * the line's block path, its cells, the area and type parts of that path, a block number and the
 * row number. NumberStatisticsGroups then numbers the rows by the names of the stored query T or
 * Aot and rewrites the paths as the group mode asks. The read functions turn the stored queries
 * TOTAL, T, Aot, SAoT and the table itself into plain structs. BuildStatisticsTable must have run
 * for the others to see this quotation.
 */
#include "quotefile/statistics.h"

#include <stdexcept>

#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "quotation/quotationdocument.h"
#include "quotation/quotationmodel.h"

namespace tavo::quotefile {

using db::RecordsetType;
using quotation::QuoteTree;

namespace {

// A row holds the path, ten cells, AoT, T, block and row, in the column order that
// readStatisticsRowsInLineOrder reads back by position.
constexpr int kFields = 15;
// Rows go in by batches through one cached statement each: a statement per row costs more in binding
// and bookkeeping than SQLite takes to store the row.
constexpr int kBatchRows = 64;

// A statement of `rows` groups of 15 placeholders; with 64 rows it binds 960 values.
QString insertStatement(int rows) {
  const QString one = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  QStringList values;
  for (int i = 0; i < rows; ++i) values << one;
  return QStringLiteral("INSERT INTO 統計 VALUES ") + values.join(QStringLiteral(", "));
}

void writeRows(db::Database& sta, const quotation::QuotationModel& model) {
  // Both statements are built once and kept for every later call.
  static const QString insertBatch = insertStatement(kBatchRows);
  static const QString insertOne = insertStatement(1);
  // The delete and every insert commit together or not at all.
  db::Transaction tx(sta);
  sta.execute(QStringLiteral("DELETE FROM 統計"));
  QString path;
  QVariant aot, t;
  int block = 0;
  QVariantList values;
  values.reserve(kFields * kBatchRows);
  for (int r = 1; r <= model.viewRowCount(); ++r) {
    const quotation::QuoteLine& line = model.viewLine(r);
    // A line with a path starts a new block, and the lines below it without a path take that path.
    // For a path split into root, area and type, part 1 is AoT and part 2 is T; a shorter path
    // stores NULL for the missing parts.
    if (!line.cell(quotation::ColPath).isEmpty()) {
      path = line.cell(quotation::ColPath);
      ++block;
      const QStringList parts = path.split(QuoteTree::PathSeparator);
      aot = parts.size() >= 2 ? QVariant(parts[1]) : QVariant();
      t = parts.size() >= 3 ? QVariant(parts[2]) : QVariant();
    }
    values << path;
    for (int col = quotation::ColName; col <= quotation::ColNote; ++col) {
      const QString& cell = line.cell(col);
      // The quantity to ratio columns are stored as numbers; every other cell is stored as its
      // text.
      if (col >= quotation::ColQty && col <= quotation::ColRatio)
        values << text::readNumber(cell);
      else
        values << cell;
    }
    // block counts the path lines seen so far, and r is the 1-based view row that ORDER BY sot
    // restores.
    values << aot << t << block << r;
    // The batch is sent once it holds 64 whole rows.
    if (values.size() == kFields * kBatchRows) {
      sta.execute(insertBatch, values);
      values.clear();
    }
  }
  // The remaining rows go in one at a time: for 130 view rows that is two batches of 64, then 2
  // single inserts.
  for (qsizetype first = 0; first < values.size(); first += kFields)
    sta.execute(insertOne, values.mid(first, kFields));
  tx.commit();
}

double ratio(double value) { return text::roundHalfEven(value, 2); }

}  // namespace

void BuildStatisticsTable(db::Database& sta, const quotation::QuotationModel& model) {
  // The view must be the root's both by node key and by the path label, or lines of other nodes
  // would be missing.
  if (model.NodeKey() != QuoteTree::RootKey || model.lbPath() != QuoteTree::RootKey)
    throw std::logic_error("the statistics are built from the root's view: select the root first");
  try {
    writeRows(sta, model);
  } catch (...) {
    // The failed transaction is rolled back; the previous quotation's rows must not stand in for this one.
    try {
      // A failure of this cleanup is swallowed so that the rethrow carries the first error.
      sta.execute(QStringLiteral("DELETE FROM 統計"));
    } catch (const db::DbError&) {
    }
    throw;
  }
}

void BuildStatisticsTable(db::Database& sta, const quotation::QuotationDocument& document) {
  BuildStatisticsTable(sta, document.model());
}

void NumberStatisticsGroups(db::Database& sta, bool byWorkType, bool noAreaLevel, GroupMode groupMode) {
  // Rows are grouped by type only when the area level is kept; otherwise they are grouped by area.
  const bool byT = !noAreaLevel && byWorkType;
  QStringList names;
  // The order of the query's rows sets the group numbers 1, 2, 3 and so on.
  for (auto rs =
           sta.openRecordset(byT ? QStringLiteral("T") : QStringLiteral("Aot"), {}, RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    names << rs.text(0);
  // With no names the table is left exactly as built.
  if (names.isEmpty()) return;

  db::Transaction tx(sta);
  // The names of the query match the rows by equality under the table's text comparison. They are
  // matched against the few distinct values of the table once, so that the pass over every row below
  // compares exact texts only.
  sta.execute(QStringLiteral(
      "CREATE TEMP TABLE IF NOT EXISTS groupNames (name TEXT COLLATE BIG5 PRIMARY KEY, d INTEGER)"));
  sta.execute(QStringLiteral(
      "CREATE TEMP TABLE IF NOT EXISTS groupValues (v TEXT COLLATE BINARY PRIMARY KEY, d INTEGER)"));
  // The temp tables outlive the call on the connection, so they are emptied before use and again
  // before the commit.
  sta.execute(QStringLiteral("DELETE FROM temp.groupNames"));
  sta.execute(QStringLiteral("DELETE FROM temp.groupValues"));
  // OR IGNORE: a name that equals an earlier one under BIG5 keeps the earlier number.
  for (int d = 0; d < names.size(); ++d)
    sta.execute(QStringLiteral("INSERT OR IGNORE INTO temp.groupNames VALUES (?, ?)"), {names[d], d + 1});
  sta.execute(
      byT ? QStringLiteral("INSERT INTO temp.groupValues SELECT s.v, g.d FROM (SELECT DISTINCT T COLLATE "
                           "BINARY AS v FROM 統計 WHERE T IS NOT NULL) AS s JOIN temp.groupNames AS g "
                           "ON g.name = s.v")
          : QStringLiteral("INSERT INTO temp.groupValues SELECT s.v, g.d FROM (SELECT DISTINCT AoT COLLATE "
                           "BINARY AS v FROM 統計 WHERE AoT IS NOT NULL) AS s JOIN temp.groupNames AS g "
                           "ON g.name = s.v"));
  // A row whose value has no group number keeps its sn through coalesce.
  const QString number =
      byT ? QStringLiteral(
                "sn = coalesce((SELECT d FROM temp.groupValues WHERE v = 統計.T COLLATE BINARY), sn)")
          : QStringLiteral(
                "sn = coalesce((SELECT d FROM temp.groupValues WHERE v = 統計.AoT COLLATE BINARY), sn)");

  // Only the leading root-and-area part goes (root, separator, area, separator: the area's length + 3
  // characters): the same name deeper in the path is another node.
  const QString withoutArea = QStringLiteral(
      "CASE WHEN substr(tre, 1, length(AoT) + 3) = (?1 || AoT || ?2) COLLATE BINARY "
      "THEN ?1 || substr(tre, length(AoT) + 4) ELSE tre END");
  // ?1 is the root key followed by the separator, and ?2 is the separator. With a root key R,
  // separator / and area A, the tre "R/A/x" starts with "R/A/" and becomes "R/x".
  const QVariantList separators = {QString(QuoteTree::RootKey + QuoteTree::PathSeparator),
                                   QuoteTree::PathSeparator};
  // ByWorkType drops the area from the path and puts it in front of the description.
  // ByWorkTypePerArea drops it and appends it after a separator. Any other mode only numbers the
  // rows.
  if (groupMode == GroupMode::ByWorkType)
    sta.execute(QStringLiteral("UPDATE 統計 SET %1, tre = %2, Des = coalesce(AoT, '') || coalesce(Des, '')")
                    .arg(number, withoutArea),
                separators);
  else if (groupMode == GroupMode::ByWorkTypePerArea)
    sta.execute(
        QStringLiteral("UPDATE 統計 SET %1, tre = (%2) || ?2 || coalesce(AoT, '')").arg(number, withoutArea),
        separators);
  else
    sta.execute(QStringLiteral("UPDATE 統計 SET %1").arg(number));
  sta.execute(QStringLiteral("DELETE FROM temp.groupNames"));
  sta.execute(QStringLiteral("DELETE FROM temp.groupValues"));
  tx.commit();
}

StatisticsTotals readStatisticsTotals(db::Database& sta) {
  auto rs = sta.openRecordset(QStringLiteral("TOTAL"), {}, RecordsetType::Snapshot);
  // A query with no row gives the struct's default totals.
  if (rs.eof()) return {};
  // The ratio is rounded half to even to 2 decimals, as in readStatisticsGroups.
  return {rs.number(0), rs.number(1), rs.number(2), ratio(rs.number(3))};
}

std::vector<StatisticsGroup> readStatisticsGroups(db::Database& sta, GroupQuery query) {
  std::vector<StatisticsGroup> groups;
  for (auto rs = sta.openRecordset(query == GroupQuery::T ? QStringLiteral("T") : QStringLiteral("Aot"), {},
                                   RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    groups.push_back({rs.text(0), rs.number(1), rs.number(2), rs.number(3), ratio(rs.number(4))});
  return groups;
}

PathSums readPathSums(db::Database& sta, const QString& path) {
  // total() gives 0.0 over no rows, and an aggregate without GROUP BY gives one row, so a path
  // with no rows reads as zeros.
  auto rs = sta.openRecordset(
      QStringLiteral("SELECT total(Top), total(Toc), total(Top) - total(Toc) FROM 統計 WHERE tre = ?"),
      {path}, RecordsetType::Snapshot);
  return {rs.number(0), rs.number(1), rs.number(2)};
}

std::vector<StatisticsRow> readStatisticsRowsInLineOrder(db::Database& sta) {
  std::vector<StatisticsRow> rows;
  for (auto rs =
           sta.openRecordset(QStringLiteral("SELECT * FROM 統計 ORDER BY sot"), {}, RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext()) {
    StatisticsRow r;
    r.tre = rs.text(0);
    r.Des = rs.text(1);
    r.Siz = rs.text(2);
    r.Uni = rs.text(3);
    r.Qua = rs.number(4);
    r.Unp = rs.number(5);
    r.Top = rs.number(6);
    r.Unc = rs.number(7);
    r.Toc = rs.number(8);
    r.Rat = rs.number(9);
    r.Rem = rs.text(10);
    r.AoT = rs.text(11);
    r.T = rs.text(12);
    // sn and sot are read as numbers and cut to int.
    r.sn = int(rs.number(13));
    r.sot = int(rs.number(14));
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<AreaPath> readAreaPaths(db::Database& sta, const QString& area) {
  std::vector<AreaPath> paths;
  // Every SAoT row whose area equals `area`, in the order the query returns them.
  for (auto rs = sta.openRecordset(QStringLiteral("SELECT AoT, Tre FROM SAoT WHERE AoT = ?"), {area},
                                   RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    paths.push_back({rs.text(0), rs.text(1)});
  return paths;
}

}  // namespace tavo::quotefile

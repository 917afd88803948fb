#include "quotereports/statistics.h"

#include <QHash>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/db/db.h"
#include "platform/text/chunkedlist.h"
#include "platform/text/heartbeat.h"
#include "platform/text/numbers.h"
#include "platform/text/text.h"
#include "quotemodel/quotationdocument.h"
#include "quotemodel/quotationmodel.h"

namespace tavo::quotereports {

using db::RecordsetType;
using quotemodel::QuoteTree;

namespace {

const QString kInsertRow =
    QStringLiteral("INSERT INTO 統計 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// A text of 統計 that may be null.
using Text = std::optional<QString>;

// The numbering of NumberStatisticsGroups and the rewrite of its group modes, worked out in memory so that
// a rebuild writes each row once, numbered. The groups are those of the stored query Aot (or T): the
// names of the rows with a path, equal as the table compares text, in the order they first appear;
// coalesce(name, '') as the query groups them.
class GroupNumbering {
 public:
  GroupNumbering(bool byWorkType, bool noAreaLevel, GroupMode mode)
      : byT_(!noAreaLevel && byWorkType), mode_(mode) {}

  const Text& key(const Text& aot, const Text& t) const { return byT_ ? t : aot; }

  // First pass, rows in line order (sot).
  void see(const Text& tre, const Text& key) {
    if (tre && !tre->isEmpty()) numberOf(key.value_or(QString()), true);
  }
  // No group: the numbering changes nothing.
  bool any() const { return !groups_.empty(); }

  // The group number of a row's name; 0 where the row keeps its own (no name, or a name of no group).
  int number(const Text& key) { return key ? numberOf(*key, false) : 0; }

  // The path as the group mode writes it: mode 2 drops the leading root-and-area part (the same name
  // deeper in the path is another node), mode 3 moves the area to the end.
  Text tre(const Text& tre, const Text& aot) const {
    if (mode_ == GroupMode::ByLevelOne || !tre) return tre;
    QString out = *tre;
    if (aot) {
      const QString lead = QuoteTree::RootKey + QuoteTree::PathSeparator + *aot + QuoteTree::PathSeparator;
      if (tre->startsWith(lead)) out = QuoteTree::RootKey + QuoteTree::PathSeparator + tre->mid(lead.size());
    }
    if (mode_ == GroupMode::ByWorkTypePerArea) out += QuoteTree::PathSeparator + aot.value_or(QString());
    return out;
  }
  // What goes in front of the name: the area in mode 2.
  QString namePrefix(const Text& aot) const {
    return mode_ == GroupMode::ByWorkType ? aot.value_or(QString()) : QString();
  }
  bool rewritesName() const { return mode_ == GroupMode::ByWorkType; }

 private:
  int numberOf(const QString& name, bool add) {
    const auto known = numbers_.constFind(name);
    if (known != numbers_.cend() && (*known || !add)) return *known;
    int found = 0;
    for (size_t g = 0; g < groups_.size() && !found; ++g)
      if (db::sameText(groups_[g], name)) found = int(g) + 1;
    if (!found && add) {
      groups_.push_back(name);
      found = int(groups_.size());
    }
    numbers_.insert(name, found);
    return found;
  }

  bool byT_;
  GroupMode mode_;
  std::vector<QString> groups_;  // one name of each group, by group number - 1
  QHash<QString, int> numbers_;  // every name met, exactly as written
};

// The rows of a view block by block: a block is the lines from one path cell to the next.
struct Block {
  Text tre;  // "" before the first path
  Text aot, t;
  int firstRow = 1;  // view rows firstRow..lastRow
  int lastRow = 0;
};

std::vector<Block> blocksOf(const quotemodel::QuotationModel& model) {
  std::vector<Block> blocks{Block{QString(), {}, {}, 1, 0}};
  for (int r = 1; r <= model.viewRowCount(); ++r) {
    text::heartbeat();
    const QString& path = model.viewLine(r).cell(quotemodel::ColPath);
    if (!path.isEmpty()) {
      const QStringList parts = path.split(QuoteTree::PathSeparator);
      blocks.push_back({path, parts.size() >= 2 ? Text(parts[1]) : Text(),
                        parts.size() >= 3 ? Text(parts[2]) : Text(), r, r});
    } else {
      blocks.back().lastRow = r;
    }
  }
  return blocks;
}

void writeRows(db::Database& sta, const quotemodel::QuotationModel& model, GroupNumbering* numbering,
               const StatisticsProgress& progress) {
  const std::vector<Block> blocks = blocksOf(model);
  if (numbering)
    for (const Block& b : blocks) numbering->see(b.tre, numbering->key(b.aot, b.t));
  if (numbering && !numbering->any()) numbering = nullptr;

  db::Transaction tx(sta);
  sta.execute(QStringLiteral("DELETE FROM 統計"));
  db::RowWriter insert(sta, kInsertRow);
  const int total = model.viewRowCount();
  // Every few hundred lines: the percent moves through the step, and telling costs nothing beside a row.
  constexpr int kTellEvery = 256;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const Block& block = blocks[b];
    const int number = numbering ? numbering->number(numbering->key(block.aot, block.t)) : 0;
    const qint64 sn = number ? number : qint64(b);
    const QString tre = numbering ? numbering->tre(block.tre, block.aot).value_or(QString()) : *block.tre;
    const QString namePrefix = numbering ? numbering->namePrefix(block.aot) : QString();
    for (int r = block.firstRow; r <= block.lastRow; ++r) {
      const quotemodel::QuoteLine& line = model.viewLine(r);
      insert.text(tre)
          .text(namePrefix, line.cell(quotemodel::ColName))
          .text(line.cell(quotemodel::ColSpec))
          .text(line.cell(quotemodel::ColUnit));
      for (int col = quotemodel::ColQty; col <= quotemodel::ColRatio; ++col) insert.real(line.number(col));
      insert.text(line.cell(quotemodel::ColNote));
      if (block.aot)
        insert.text(*block.aot);
      else
        insert.null();
      if (block.t)
        insert.text(*block.t);
      else
        insert.null();
      insert.integer(sn).integer(r).run();
      if (progress && (r % kTellEvery == 0 || r == total)) progress(r, total);
    }
  }
  tx.commit();
}

void checkRootShown(const quotemodel::QuotationModel& model) {
  if (model.NodeKey() != QuoteTree::RootKey || model.shownPath() != QuoteTree::RootKey)
    throw std::logic_error("the statistics are built from the root's view: select the root first");
}

void rebuild(db::Database& sta, const quotemodel::QuotationModel& model, GroupNumbering* numbering,
             const StatisticsProgress& progress = {}) {
  checkRootShown(model);
  try {
    writeRows(sta, model, numbering, progress);
  } catch (...) {
    // The failed transaction is rolled back; the previous quotation's rows must not stand in for this one.
    try {
      sta.execute(QStringLiteral("DELETE FROM 統計"));
    } catch (const db::DbError&) {
    }
    throw;
  }
}

Text textOf(const QVariant& v) { return v.isNull() ? Text() : Text(v.toString()); }

double ratio(double value) { return text::roundHalfEven(value, 2); }

}  // namespace

void BuildStatisticsTable(db::Database& sta, const quotemodel::QuotationModel& model) {
  rebuild(sta, model, nullptr);
}

void BuildStatisticsTable(db::Database& sta, const quotemodel::QuotationDocument& document) {
  BuildStatisticsTable(sta, document.model());
}

void BuildNumberedStatisticsTable(db::Database& sta, const quotemodel::QuotationModel& model, bool byWorkType,
                                  GroupMode groupMode, const StatisticsProgress& progress) {
  GroupNumbering numbering(byWorkType, model.NoAreaLevel, groupMode);
  rebuild(sta, model, &numbering, progress);
}

void BuildNumberedStatisticsTable(db::Database& sta, const quotemodel::QuotationDocument& document,
                                  bool byWorkType, GroupMode groupMode, const StatisticsProgress& progress) {
  BuildNumberedStatisticsTable(sta, document.model(), byWorkType, groupMode, progress);
}

void NumberStatisticsGroups(db::Database& sta, bool byWorkType, bool noAreaLevel, GroupMode groupMode) {
  struct Row {
    qint64 rowid;
    Text tre, Des, aot, t;
    QVariant sn;
  };
  text::ChunkedList<Row> rows;  // in chunks: 20,000 rows in one block would be mapped afresh every time
  GroupNumbering numbering(byWorkType, noAreaLevel, groupMode);
  for (auto rs = sta.openRecordset(
           QStringLiteral("SELECT rowid, tre, Des, AoT, T, sn FROM 統計 ORDER BY sot, rowid"), {},
           RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext()) {
    rows.push_back({qint64(rs.number(0)), textOf(rs.value(1)), textOf(rs.value(2)), textOf(rs.value(3)),
                    textOf(rs.value(4)), rs.value(5)});
    numbering.see(rows.back().tre, numbering.key(rows.back().aot, rows.back().t));
  }
  if (!numbering.any()) return;

  db::Transaction tx(sta);
  db::RowWriter update(sta, QStringLiteral("UPDATE 統計 SET tre = ?, Des = ?, sn = ? WHERE rowid = ?"));
  for (const Row& row : rows) {
    if (const Text tre = numbering.tre(row.tre, row.aot))
      update.text(*tre);
    else
      update.null();
    if (numbering.rewritesName())
      update.text(numbering.namePrefix(row.aot), row.Des.value_or(QString()));
    else if (row.Des)
      update.text(*row.Des);
    else
      update.null();
    if (const int number = numbering.number(numbering.key(row.aot, row.t)))
      update.integer(number);
    else if (row.sn.isNull())
      update.null();
    else
      update.integer(row.sn.toLongLong());
    update.integer(row.rowid).run();
  }
  tx.commit();
}

StatisticsTotals readStatisticsTotals(db::Database& sta) {
  auto rs = sta.openRecordset(QStringLiteral("TOTAL"), {}, RecordsetType::Snapshot);
  if (rs.eof()) return {};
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
  auto rs = sta.openRecordset(
      QStringLiteral("SELECT total(Top), total(Toc), total(Top) - total(Toc) FROM 統計 WHERE tre = ?"),
      {path}, RecordsetType::Snapshot);
  return {rs.number(0), rs.number(1), rs.number(2)};
}

// Each set's sums add its rows in storage order, as the statement of readPathSums does, so that both give
// the very same doubles.
PathSumsTable::PathSumsTable(db::Database& sta) {
  QHash<QString, int> setOfKey;
  QString previous;
  int set = -1;  // the set of `previous`: the rows of a path mostly follow each other
  for (db::RowReader row(sta, QStringLiteral("SELECT tre, Top, Toc FROM 統計")); row.next();) {
    if (row.isNull(0)) continue;  // equal to no path
    QString path = row.text(0);
    if (set < 0 || path != previous) {
      auto known = indexOf_.constFind(path);
      set = known != indexOf_.cend() ? *known : -1;
    }
    if (set < 0) {
      // A path equal to a known one under the collation joins its set: found by its key, not by pairs.
      const QString key = text::big5EqualityKey(path);
      auto same = setOfKey.constFind(key);
      if (same != setOfKey.cend()) {
        set = *same;
      } else {
        set = int(names_.size());
        names_.push_back(path);
        sums_.push_back({});
        setOfKey.insert(key, set);
      }
      indexOf_.insert(path, set);
    }
    previous = std::move(path);
    PathSums& s = sums_[size_t(set)];
    if (!row.isNull(1)) s.SumTop += row.number(1);
    if (!row.isNull(2)) s.SumToc += row.number(2);
  }
  for (PathSums& s : sums_) s.Profit = s.SumTop - s.SumToc;
}

PathSums PathSumsTable::sums(const QString& path) const {
  const auto known = indexOf_.constFind(path);
  if (known != indexOf_.cend()) return sums_[size_t(*known)];
  for (size_t i = 0; i < names_.size(); ++i)
    if (db::sameText(names_[i], path)) return sums_[i];
  return {};
}

namespace {
// Each count first takes the exact texts apart, which compares bytes only, and then the ones the table
// holds apart: comparing every row under the collation would decode its text each time. DISTINCT keeps
// one null, as GROUP BY does.
int countOf(db::Database& sta, const QString& sql) {
  db::RowReader count(sta, sql);
  return count.next() ? int(count.number(0)) : 0;
}
}  // namespace

int countStatisticsPaths(db::Database& sta) {
  return countOf(sta, QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT tre COLLATE BIG5 FROM "
                                     "(SELECT DISTINCT tre COLLATE BINARY AS tre FROM 統計))"));
}

int countAreaPaths(db::Database& sta) {
  return countOf(sta,
                 QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT AoT COLLATE BIG5, tre COLLATE BIG5 "
                                "FROM (SELECT DISTINCT coalesce(AoT, '') COLLATE BINARY AS AoT, "
                                "tre COLLATE BINARY AS tre FROM 統計))"));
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
    r.sn = int(rs.number(13));
    r.sot = int(rs.number(14));
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<AreaPath> readAreaPaths(db::Database& sta, const QString& area) {
  std::vector<AreaPath> paths;
  for (auto rs = sta.openRecordset(QStringLiteral("SELECT AoT, Tre FROM SAoT WHERE AoT = ?"), {area},
                                   RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    paths.push_back({rs.text(0), rs.text(1)});
  return paths;
}

std::vector<PrintedLine> readPrintedLines(db::Database& sta, PrintedLineOrder order) {
  // AlbyP with the fields the lists print, at their places in 統計 (tre 0 to Rem 10, AoT 11): reading the
  // other fields into every row costs a sixth of the read.
  static const QString kGrouped =
      QStringLiteral("SELECT tre, Des, Siz, Uni, Qua, Unp, Top, Unc, Toc, Rat, Rem FROM AlbyP");
  static const QString kGroupedWithArea =
      QStringLiteral("SELECT tre, Des, Siz, Uni, Qua, Unp, Top, Unc, Toc, Rat, Rem, AoT FROM AlbyP");
  static const QString kLineOrder = QStringLiteral("SELECT * FROM 統計 ORDER BY sot");
  const QString& sql = order == PrintedLineOrder::Grouped           ? kGrouped
                       : order == PrintedLineOrder::GroupedWithArea ? kGroupedWithArea
                                                                    : kLineOrder;
  std::vector<PrintedLine> lines;
  // Every list reads about one row per line: grown step by step, a large quotation's lines would be
  // moved many times over.
  lines.reserve(size_t(countStatisticsLines(sta)));
  db::RowReader row(sta, sql);
  const bool withArea = order != PrintedLineOrder::Grouped;
  while (row.next())
    lines.push_back({row.text(0), row.text(1, 2), row.value(3), row.value(4), row.value(5), row.value(6),
                     row.value(7), row.value(8), row.value(9), row.value(10),
                     withArea ? row.text(11) : QString()});
  return lines;
}

int countStatisticsLines(db::Database& sta) {
  return countOf(sta, QStringLiteral("SELECT count(*) FROM 統計"));
}
int countStatisticsAreas(db::Database& sta) {
  return countOf(sta, QStringLiteral("SELECT count(*) FROM Aot"));
}

std::vector<AreaTotal> readAreaTotals(db::Database& sta) {
  std::vector<AreaTotal> areas;
  for (auto rs = sta.openRecordset(QStringLiteral("AotS"), {}, RecordsetType::Snapshot); !rs.eof();
       rs.moveNext())
    areas.push_back({rs.text(0), rs.number(1), int(rs.number(QStringLiteral("Ct")))});
  return areas;
}

std::vector<PathCount> readPathCounts(db::Database& sta, bool byWorkType) {
  std::vector<PathCount> paths;
  for (auto rs = sta.openRecordset(byWorkType ? QStringLiteral("ST") : QStringLiteral("SAoT"), {},
                                   RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    paths.push_back({int(rs.number(0)), rs.text(1), rs.text(2)});
  return paths;
}

}  // namespace tavo::quotereports

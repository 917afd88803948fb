#include "records/core/fullTextSearch.h"

#include <algorithm>
#include <optional>

#include "platform/db/db.h"
#include "platform/db/like.h"
#include "platform/text/text.h"

namespace tavo::records {
namespace {

// Table and field names come from the database's own definition; quoted all the same.
QString identifier(const QString& name) {
  return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The value of a name that is a number and nothing else: digits with at most one ".", an optional sign.
std::optional<double> wholeNumber(const QString& text) {
  qsizetype i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9')
      digits = true;
    else if (c == u'.' && !point)
      point = true;
    else
      return std::nullopt;
  }
  if (!digits) return std::nullopt;
  // QString::toDouble reads "." whatever the locale.
  return text.toDouble();
}

}  // namespace

bool searchNameLess(const QString& a, const QString& b) {
  const std::optional<double> x = wholeNumber(a), y = wholeNumber(b);
  if (x && y) return *x < *y;
  if (x || y) return bool(x);
  return text::compareBig5(a, b) < 0;
}

QStringList searchSkippedFields(Book book) {
  if (book == Book::Staff) return {QStringLiteral("權限"), QStringLiteral("Pass")};
  return {};
}

std::vector<SearchHit> searchAllFields(db::Database& db, const QString& table, const QString& keyField,
                                       const QStringList& skipped, const QString& answer) {
  QStringList fields;
  for (const QString& field : db.fieldNames(table))
    if (!skipped.contains(field, Qt::CaseInsensitive)) fields << field;
  if (fields.isEmpty()) return {};
  // One pass over the table, which reads it once however many fields it has, for the rows where any
  // field matches; the fields of those rows are then matched one by one with the same pattern function.
  // SQL's like gives no row for a Null field, while likeMatch("", "***") is true: a Null is skipped.
  QStringList tests, texts;
  for (const QString& field : fields) {
    tests << identifier(field) + QStringLiteral(" LIKE ?1");
    texts << identifier(field);
  }
  const QString pattern = u'*' + answer + u'*';
  // The same compiled pattern as the statement's LIKE tests use.
  const std::shared_ptr<const db::LikePattern> shared = db::LikePattern::shared(pattern);
  const db::LikePattern& compiled = *shared;
  // The hits are gathered row by row into one list, the rows sorted by name, and the hits built once in
  // their final order: for each run of rows whose names sort alike, by field, then by stored row, which is
  // what one statement per field followed by a stable sort of the hits by name would give.
  struct Row {
    QString name;
    std::optional<double> number;  // the name read as a number, once
    qsizetype firstCell = 0;       // its hits in `cells`, in field order
    qsizetype cellCount = 0;
  };
  struct Cell {
    qsizetype field = 0;
    QString text;
  };
  std::vector<Row> found;
  std::vector<Cell> cells;
  const qsizetype n = fields.size();
  db::RowReader rows(
      db,
      QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
          .arg(identifier(keyField), texts.join(u','), identifier(table), tests.join(QStringLiteral(" OR "))),
      {pattern});
  while (rows.next()) {
    Row row;
    row.firstCell = qsizetype(cells.size());
    for (qsizetype j = 0; j < n; ++j) {
      const int column = int(1 + j);
      // Text is tested on its stored bytes and decoded only for a hit.
      if (const std::optional<QByteArrayView> utf8 = rows.storedUtf8(column)) {
        if (compiled.matchesUtf8(*utf8)) cells.push_back({j, rows.text(column)});
        continue;
      }
      if (rows.isNull(column)) continue;
      QString text = rows.text(column);
      if (compiled.matches(text)) cells.push_back({j, std::move(text)});
    }
    row.cellCount = qsizetype(cells.size()) - row.firstCell;
    if (row.cellCount == 0) continue;
    row.name = rows.text(0);
    row.number = wholeNumber(row.name);
    found.push_back(std::move(row));
  }

  auto less = [](const Row& a, const Row& b) {
    if (a.number && b.number) return *a.number < *b.number;
    if (a.number || b.number) return bool(a.number);
    return text::compareBig5(a.name, b.name) < 0;
  };
  std::vector<qsizetype> order(found.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = qsizetype(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](qsizetype a, qsizetype b) { return less(found[size_t(a)], found[size_t(b)]); });

  std::vector<SearchHit> hits;
  hits.reserve(cells.size());
  auto addHit = [&](const Row& row, Cell& cell) {
    hits.push_back({row.name, fields[cell.field], std::move(cell.text)});
  };
  for (size_t from = 0; from < order.size();) {
    size_t to = from + 1;
    while (to < order.size() && !less(found[size_t(order[to - 1])], found[size_t(order[to])])) ++to;
    if (to == from + 1) {
      const Row& row = found[size_t(order[from])];
      for (qsizetype c = 0; c < row.cellCount; ++c) addHit(row, cells[size_t(row.firstCell + c)]);
    } else {
      // Rows whose names sort alike: their hits by field, then by stored row (the order kept by the
      // stable sort).
      std::vector<qsizetype> next(to - from, 0);
      for (qsizetype j = 0; j < n; ++j) {
        for (size_t r = from; r < to; ++r) {
          const Row& row = found[size_t(order[r])];
          qsizetype& k = next[r - from];
          if (k < row.cellCount && cells[size_t(row.firstCell + k)].field == j)
            addHit(row, cells[size_t(row.firstCell + k++)]);
        }
      }
    }
    from = to;
  }
  return hits;
}

}  // namespace tavo::records

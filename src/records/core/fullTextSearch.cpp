#include "records/core/fullTextSearch.h"

#include <algorithm>
#include <iterator>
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
  const db::LikePattern compiled(pattern);
  // By field, then by stored row: what one statement per field would give.
  const qsizetype n = fields.size();
  std::vector<std::vector<SearchHit>> byField{size_t(n)};
  db::RowReader rows(
      db,
      QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
          .arg(identifier(keyField), texts.join(u','), identifier(table), tests.join(QStringLiteral(" OR "))),
      {pattern});
  while (rows.next()) {
    const QString name = rows.text(0);
    for (qsizetype j = 0; j < n; ++j) {
      const int column = int(1 + j);
      // Text is tested on its stored bytes and decoded only for a hit.
      if (const std::optional<QByteArrayView> utf8 = rows.storedUtf8(column)) {
        if (compiled.matchesUtf8(*utf8)) byField[size_t(j)].push_back({name, fields[j], rows.text(column)});
        continue;
      }
      if (rows.isNull(column)) continue;
      const QString text = rows.text(column);
      if (compiled.matches(text)) byField[size_t(j)].push_back({name, fields[j], text});
    }
  }
  std::vector<SearchHit> hits;
  for (auto& field : byField) std::move(field.begin(), field.end(), std::back_inserter(hits));
  std::stable_sort(hits.begin(), hits.end(),
                   [](const SearchHit& a, const SearchHit& b) { return searchNameLess(a.name, b.name); });
  return hits;
}

}  // namespace tavo::records

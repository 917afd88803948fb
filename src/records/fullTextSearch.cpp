#include "records/fullTextSearch.h"

#include <algorithm>
#include <optional>

#include "platform/db/db.h"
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
  const QString pattern = u'*' + answer + u'*';
  std::vector<SearchHit> hits;
  for (const QString& field : db.fieldNames(table)) {
    if (skipped.contains(field, Qt::CaseInsensitive)) continue;
    for (auto rs = db.openRecordset(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 LIKE ?")
                                        .arg(identifier(keyField), identifier(field), identifier(table)),
                                    {pattern}, db::RecordsetType::Snapshot);
         !rs.eof(); rs.moveNext())
      hits.push_back({rs.text(0), field, rs.text(1)});
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const SearchHit& a, const SearchHit& b) { return searchNameLess(a.name, b.name); });
  return hits;
}

}  // namespace tavo::records

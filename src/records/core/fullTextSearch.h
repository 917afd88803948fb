#pragma once
// The full-text search of a book: a text looked for in every field of the book's table, one hit per field
// of a record that holds it. No widgets; the search's own statements, every value bound.
#include <QString>
#include <QStringList>
#include <deque>

#include "records/core/recordstore.h"

namespace tavo::db {
class Database;
}

namespace tavo::records {

struct SearchHit {
  QString name;   // the record's key
  QString field;  // the field's name as the table defines it
  QString text;   // the field's stored text, unchanged
  bool operator==(const SearchHit&) const = default;
};
// In pieces, not one block: the hits of a large book in one block would come fresh from the system, page
// by page, on every search, where pieces are taken again from what the last search gave back.
using SearchHits = std::deque<SearchHit>;

// The hits of `answer` in `table`: the pattern "*" + answer + "*" of the database's like operator, so
// "*", "?", "#" and "[...]" in the answer keep their pattern meaning and letter case is ignored. Fields in
// the table's order, except those named in `skipped` (letter case ignored); rows in stored order; a Null
// field is never a hit. Then sorted stably by name (searchNameLess), so the hits of one record stay
// together in field order. Throws db::DbError.
SearchHits searchAllFields(db::Database& db, const QString& table, const QString& keyField,
                           const QStringList& skipped, const QString& answer);
// The same over `tableFields`, the table's field names in its order as the caller read them once.
SearchHits searchAllFields(db::Database& db, const QString& table, const QStringList& tableFields,
                           const QString& keyField, const QStringList& skipped, const QString& answer);

// The order of the hits: names that read wholly as a number ("." as decimal point) first, by value; then
// every other name in Big5 order.
bool searchNameLess(const QString& a, const QString& b);

// What a book's search leaves out: the staff's rights and passwords are never searched.
QStringList searchSkippedFields(Book book);

}  // namespace tavo::records

#pragma once
// What a database holds, read as text: the tests that check what a routine stored compare these rows.
// Header only: each test target links the database layer.
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "platform/db/db.h"

namespace tavo::test {

// Rows of a table, stored query or statement, each row's fields as text joined by "|"; a null field shows
// as `nullText` when one is given, else as its text (empty).
inline QStringList rows(db::Database& db, const QString& source, const QVariantList& params = {},
                        const std::optional<QString>& nullText = std::nullopt) {
  QStringList out;
  for (auto rs = db.openRecordset(source, params, db::RecordsetType::Snapshot); !rs.eof(); rs.moveNext()) {
    QStringList fields;
    for (int i = 0; i < rs.fieldCount(); ++i)
      fields << (nullText && rs.value(i).isNull() ? *nullText : rs.text(i));
    out << fields.join('|');
  }
  return out;
}

}  // namespace tavo::test

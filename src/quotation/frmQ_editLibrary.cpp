#include "quotation/frmQ_editLibrary.h"

#include "platform/db/db.h"

namespace tavo::quotation::library {
namespace {

QStringList firstColumn(db::Database& db, const QString& sql, const QVariantList& params = {}) {
  QStringList out;
  for (auto rs = db.openRecordset(sql, params, db::RecordsetType::Snapshot); !rs.eof(); rs.moveNext())
    out << rs.text(0);
  return out;
}

}  // namespace

QStringList categoryAreas(db::Database& db, const QString& category) {
  return firstColumn(db, QStringLiteral("select a from k2a where k = ?"), {category});
}

QStringList workTypes(db::Database& db) { return firstColumn(db, QStringLiteral("select t from 種")); }

QStringList chooserEntries(const QStringList& libraryNames, bool addList, const QStringList& usedNames) {
  QStringList out;
  if (addList) out << kTypeANameEntry;
  for (const QString& name : libraryNames)
    if (!usedNames.contains(name)) out << name;
  return out;
}

std::optional<LibraryWork> findWork(db::Database& db, const QString& work, const QString& type) {
  auto rs = db.openRecordset(QStringLiteral("select u, c, s from t2w where w = ? and t = ?"), {work, type},
                             db::RecordsetType::Snapshot);
  if (rs.eof()) return std::nullopt;
  return LibraryWork{rs.text(0), rs.number(1), rs.number(2)};
}

QString lineWorkType(db::Database& db, const QString& work, const QString& leafPath) {
  const QStringList parts = leafPath.split(QuoteTree::PathSeparator);
  for (int i = parts.size() - 1; i >= 1; --i) {
    auto rs = db.openRecordset(QStringLiteral("select 1 from t2w where w = ? and t = ?"), {work, parts.at(i)},
                               db::RecordsetType::Snapshot);
    if (!rs.eof()) return parts.at(i);
  }
  return {};
}

std::optional<double> subItemCost(db::Database& db, const QString& subItem, const QString& work,
                                  const QString& leafPath) {
  auto markup = db.openRecordset(QStringLiteral("select c from w2d where d = ? and w = ?"), {subItem, work},
                                 db::RecordsetType::Snapshot);
  if (markup.eof()) return std::nullopt;
  const double m = markup.number(0);
  const QString type = lineWorkType(db, work, leafPath);
  if (type.isEmpty()) return std::nullopt;
  const std::optional<LibraryWork> found = findWork(db, work, type);
  if (!found) return std::nullopt;
  return found->cost + m;
}

}  // namespace tavo::quotation::library

/*
 * Answers the quotation window's lookups from the main database. firstColumn reads the
 * single-column word lists, and single-row queries find a work's unit, cost and ratio, a
 * sub-item's markup or a customer's contact. appendWorks is the only writer: in one transaction it
 * adds new works after a type's highest sort number and reports the names it already had. Lists
 * read without "order by" come in whatever order the database returns them.
 */
#include "library/data/quotationlookups.h"

#include "platform/db/db.h"

namespace tavo::library {
namespace {

// Collects column 0 as text from every row of the snapshot, in the order returned.
QStringList firstColumn(db::Database& db, const QString& sql, const QVariantList& params = {}) {
  QStringList out;
  for (auto rs = db.openRecordset(sql, params, db::RecordsetType::Snapshot); !rs.eof(); rs.moveNext())
    out << rs.text(0);
  return out;
}

}  // namespace

QStringList categories(db::Database& db) { return firstColumn(db, QStringLiteral("select k from 別")); }

QStringList categoryAreas(db::Database& db, const QString& category) {
  return firstColumn(db, QStringLiteral("select a from k2a where k = ?"), {category});
}

QStringList staffNames(db::Database& db) {
  return firstColumn(db, QStringLiteral("select 中文姓名 from 員工"));
}

QStringList caseWords(db::Database& db) { return firstColumn(db, QStringLiteral("select 案 from 案")); }

QStringList units(db::Database& db) {
  return firstColumn(db, QStringLiteral("select u from u order by sort"));
}

QStringList ratios(db::Database& db) {
  return firstColumn(db, QStringLiteral("select sc from sc order by sort"));
}

QStringList lineNotes(db::Database& db) {
  return firstColumn(db, QStringLiteral("select ps from Qps order by sort"));
}

QStringList pageEndNotes(db::Database& db) {
  return firstColumn(db, QStringLiteral("select ps from ps order by sort"));
}

QStringList workTypes(db::Database& db) { return firstColumn(db, QStringLiteral("select t from 種")); }

QStringList typeWorks(db::Database& db, const QString& type) {
  return firstColumn(db, QStringLiteral("select w from t2w where t = ? order by sort"), {type});
}

QStringList workSubItems(db::Database& db, const QString& work) {
  return firstColumn(db, QStringLiteral("select d from w2d where w = ?"), {work});
}

// Takes the first matching row; the unit is read as text, and cost and ratio as numbers. No match
// gives nullopt.
std::optional<WorkCost> findWork(db::Database& db, const QString& work, const QString& type) {
  auto rs = db.openRecordset(QStringLiteral("select u, c, s from t2w where w = ? and t = ?"), {work, type},
                             db::RecordsetType::Snapshot);
  if (rs.eof()) return std::nullopt;
  return WorkCost{rs.text(0), rs.number(1), rs.number(2)};
}

// No sub-item of that name under that work gives nullopt, not 0.
std::optional<double> subItemMarkup(db::Database& db, const QString& subItem, const QString& work) {
  auto rs = db.openRecordset(QStringLiteral("select c from w2d where d = ? and w = ?"), {subItem, work},
                             db::RecordsetType::Snapshot);
  if (rs.eof()) return std::nullopt;
  return rs.number(0);
}

bool hasWork(db::Database& db, const QString& type, const QString& work) {
  // The column's own comparison, the one the library's apply holds names unique under.
  auto rs = db.openRecordset(QStringLiteral("select 1 from t2w where t = ? and w = ? limit 1"), {type, work},
                             db::RecordsetType::Snapshot);
  // True as soon as one row exists.
  return !rs.eof();
}

AddedWorks appendWorks(db::Database& db, const QString& type, const std::vector<NewWork>& works) {
  AddedWorks result;
  db::Transaction tx(db);
  auto max = db.openRecordset(QStringLiteral("select max(sort) from t2w where t = ?"), {type},
                              db::RecordsetType::Snapshot);
  // Sort numbers continue after the type's highest, so a type with max 7 gets 8, 9 and so on. An
  // empty type starts at 2, as writeWorks does.
  qlonglong sort = max.value(0).isNull() ? 2 : max.value(0).toLongLong() + 1;
  max.close();
  for (const NewWork& work : works) {
    // Empty names are neither inserted nor counted in `known`.
    if (work.name.isEmpty()) continue;
    // This check runs inside the same transaction as earlier inserts, so a name given twice in
    // `works` is added once and then listed in `known`.
    if (hasWork(db, type, work.name)) {
      result.known << work.name;
      continue;
    }
    db.execute(QStringLiteral("insert into t2w (t, w, sort, u, c, s) values (?, ?, ?, ?, ?, ?)"),
               {type, work.name, sort, work.unit, work.cost, work.ratio});
    ++sort;
    ++result.added;
  }
  tx.commit();
  return result;
}

std::optional<CustomerContact> findCustomer(db::Database& db, const QString& name) {
  // Returns the first customer whose name equals `name` under the column's comparison; phone, fax
  // and contact are read as text.
  auto rs = db.openRecordset(QStringLiteral("select 電話1, 公司傳真, 連絡人 from 客戶 where 客戶名稱 = ?"),
                             {name}, db::RecordsetType::Snapshot);
  if (rs.eof()) return std::nullopt;
  return CustomerContact{rs.text(0), rs.text(1), rs.text(2)};
}

}  // namespace tavo::library

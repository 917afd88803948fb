#pragma once
// What the quotation window reads from the main database for its pick lists and its lines, and the works
// it adds to the library. Every value is bound, so names holding quotes, "*" or "%" are found like any
// other; text compares as the tables' own collation does (Latin letters without case) unless a function
// says otherwise. Every function throws tavo::db::DbError.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavo::db {
class Database;
}

namespace tavo::library {

// The header's and the page end's lists, in stored order unless an order is named.
QStringList categories(db::Database& db);                              // 別
QStringList categoryAreas(db::Database& db, const QString& category);  // k2a of the category
QStringList staffNames(db::Database& db);                              // 員工 中文姓名
QStringList caseWords(db::Database& db);                               // 案
QStringList units(db::Database& db);                                   // u, by sort
QStringList ratios(db::Database& db);                                  // sc, by sort
QStringList lineNotes(db::Database& db);                               // Qps, by sort
QStringList pageEndNotes(db::Database& db);                            // ps, by sort
QStringList workTypes(db::Database& db);                               // 種

// The works of a work type, by sort.
QStringList typeWorks(db::Database& db, const QString& type);
// The sub-items (規格) of a work name, in stored order: the description list of a line.
QStringList workSubItems(db::Database& db, const QString& work);

struct WorkCost {
  QString unit;
  double cost = 0;
  double ratio = 0;
};
// Unit, cost and ratio of a work under a work type (the first row when the library holds the name
// twice); empty fields read as "" and 0. Nothing when the type has no such work.
std::optional<WorkCost> findWork(db::Database& db, const QString& work, const QString& type);
// The markup of a sub-item of a work; nothing when the work has no such sub-item.
std::optional<double> subItemMarkup(db::Database& db, const QString& subItem, const QString& work);

// The work type holds a work of that name under the library's comparison, which ignores Latin case and
// width ("6MM" is "6mm", "矽酸鈣板６mm" is "矽酸鈣板6mm"): the names the library's apply keeps apart.
bool hasWork(db::Database& db, const QString& type, const QString& work);

struct NewWork {
  QString name, unit;
  double cost = 0;
  double ratio = 0;
};
struct AddedWorks {
  int added = 0;      // works appended
  QStringList known;  // names the type held already (under hasWork), in the order given
};
// Appends the works, in order, after the type's existing works (a type without works starts at sort 2,
// where the library's works grid starts). A name the type holds already (hasWork), or that an earlier
// entry just added, goes to `known`; an empty name is skipped. All rows in one transaction: on an error
// nothing is added.
AddedWorks appendWorks(db::Database& db, const QString& type, const std::vector<NewWork>& works);

// The customer of that name (客戶名稱), as the first matching row of the customer book holds it:
// telephone 1, company fax and contact person, raw.
struct CustomerContact {
  QString telephone, fax, contact;
};
std::optional<CustomerContact> findCustomer(db::Database& db, const QString& name);

}  // namespace tavo::library

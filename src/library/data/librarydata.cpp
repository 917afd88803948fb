/*
 * Reads and writes the engineering library's tables: the thirteen lookup word lists, the category
 * and work-type name lists with their dependent tables, the areas of a category, the works of a
 * type and the sub-items of a work. The definitions from lookupLists and listKindDef supply the
 * table and field names that are spliced into SQL text; every value is bound. Each write opens a
 * Transaction, deletes its scope and inserts again in display order, committing only after the
 * last step, so a throw before commit never reaches commit. Duplicate names are refused in two
 * ways: whole-scope writes are checked in memory by refuseSameNames, while addName and renameName
 * ask the database through equalEntry.
 */
#include "library/data/librarydata.h"

#include <QHash>
#include <QRegularExpression>
#include <optional>

#include "platform/db/db.h"
#include "platform/text/text.h"

namespace tavo::library {

using db::Database;
using db::RecordsetType;
using db::Transaction;

// Table and field names below are constants of the delivered structure; only values are ever bound.

namespace {

// Names that the database's text comparison (Latin case and width ignored) finds equal are one name: a
// second one is refused, so a rename or delete by name can only ever meet the entry the user chose.
[[noreturn]] void refuseDuplicate(const QString& list, const QString& name) {
  // Uses the DuplicateKey code with the message "<list>「name」重複".
  throw db::DbError(db::err::DuplicateKey, QStringLiteral("%1「%2」重複").arg(list, name));
}

// A scope written whole holds each non-empty name once under the database's comparison. An older
// library may already hold a pair that differs only in Latin case or width: the write is refused before
// anything changes, naming both entries by their place in the list (the row of the grid that shows it), so
// that the user can rename one and apply again.
void refuseSameNames(const QStringList& names, const QString& list) {
  // Maps each name's equality key to the index where it first appeared.
  QHash<QString, qsizetype> first;
  for (qsizetype i = 0; i < names.size(); ++i) {
    // Empty names are neither keyed nor refused, so several blank rows can be written.
    if (names[i].isEmpty()) continue;
    const QString key = text::big5EqualityKey(names[i]);
    const auto seen = first.constFind(key);
    if (seen == first.constEnd()) {
      first.insert(key, i);
      continue;
    }
    // Only the first clashing pair is reported. For ["A", "b", "a"], where "A" and "a" share a
    // key, the message names items 1 and 3.
    throw db::DbError(db::err::DuplicateKey,
                      QStringLiteral("%1第 %2 項「%3」與第 %4 項「%5」重複（英文大小寫、全形半形視為相同），"
                                     "請將其中一個改名後再套用")
                          .arg(list)
                          .arg(*seen + 1)
                          .arg(names[*seen])
                          .arg(i + 1)
                          .arg(names[i]));
  }
}

}  // namespace

const std::array<LookupListDef, kLookupListCount>& lookupLists() {
  // Each entry gives table, order field, text field and caption. Its index is the index used by
  // readLookupList, writeLookupLists and LookupTexts.
  static const std::array<LookupListDef, kLookupListCount> lists{{
      {"u", "sort", "u", QStringLiteral("單位：")},
      {QStringLiteral("行業"), "sort", QStringLiteral("行"), QStringLiteral("行業別：")},
      {QStringLiteral("地區"), "sort", QStringLiteral("地"), QStringLiteral("地區性：")},
      {QStringLiteral("收款"), "sort", QStringLiteral("收"), QStringLiteral("收款方式：")},
      {QStringLiteral("付款"), "sort", QStringLiteral("付"), QStringLiteral("付款方式：")},
      {"ps", "sort", "ps", QStringLiteral("頁尾備註：")},
      {QStringLiteral("工班"), "w_id", QStringLiteral("工班"), QStringLiteral("工班：")},
      {QStringLiteral("材料"), "p_id", QStringLiteral("材料"), QStringLiteral("供應材料：")},
      {QStringLiteral("案"), "sort", QStringLiteral("案"), QStringLiteral("工程案名：")},
      {"Ctp", "tp_id", "tp", QStringLiteral("客戶分類：")},
      {"Ptp", "tp_id", "tp", QStringLiteral("廠商分類：")},
      {"Qps", "sort", "ps", QStringLiteral("報價單項備註：")},
      {"sc", "sort", "sc", QStringLiteral("比例：")},
  }};
  return lists;
}

QStringList readLookupList(Database& db, int index) {
  // std::array::at throws std::out_of_range for an index outside 0..12.
  const LookupListDef& l = lookupLists().at(size_t(index));
  QStringList texts;
  for (auto rs = db.openRecordset(
           QStringLiteral("select %1 from %2 order by %3").arg(l.textField, l.table, l.orderField), {},
           RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    texts << rs.text(0);
  return texts;
}

void writeLookupLists(Database& db, const LookupTexts& lists) {
  Transaction tx(db);
  for (int i = 0; i < kLookupListCount; ++i) {
    const LookupListDef& l = lookupLists()[size_t(i)];
    // Every table is emptied and refilled, with r + 1 giving order numbers 1..n.
    db.execute(QStringLiteral("delete from %1").arg(l.table));
    const QString insert =
        QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(l.table, l.orderField, l.textField);
    const QStringList& texts = lists[size_t(i)];
    for (int r = 0; r < texts.size(); ++r) db.execute(insert, {r + 1, texts.at(r)});
  }
  tx.commit();
}

const ListKindDef& listKindDef(ListKind kind) {
  // The fields are table, position field, name field, dependent table, dependent field and label.
  // For categories these are 別, k_id, k, then k2a.k, and the label.
  static const ListKindDef categories{QStringLiteral("別"),      "k_id", "k", "k2a", "k",
                                      QStringLiteral("工程類別")};
  static const ListKindDef workTypes{QStringLiteral("種"),      "t_id", "t", "t2w", "t",
                                     QStringLiteral("工程種類")};
  // Any kind other than WorkTypes yields the category definition.
  return kind == ListKind::WorkTypes ? workTypes : categories;
}

QStringList readNames(Database& db, ListKind kind) {
  const ListKindDef& d = listKindDef(kind);
  QStringList names;
  for (auto rs = db.openRecordset(
           QStringLiteral("select %1 from %2 order by %3").arg(d.nameField, d.table, d.positionField), {},
           RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    names << rs.text(0);
  return names;
}

namespace {
void insertNames(Database& db, const ListKindDef& d, const QStringList& names) {
  const QString insert =
      QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(d.table, d.positionField, d.nameField);
  // Positions come from the list order, 1..n.
  for (int i = 0; i < names.size(); ++i) db.execute(insert, {i + 1, names.at(i)});
}
}  // namespace

namespace {
// An entry other than `except` (compared exactly) that equals `name` under the database's comparison.
std::optional<QString> equalEntry(Database& db, const ListKindDef& d, const QString& name,
                                  const QString& except = {}) {
  // With the default null `except`, any equal entry counts. Otherwise the row whose text equals
  // `except` exactly (collate binary) is left out, so renaming "abc" to "ABC" does not find the
  // entry itself.
  auto rs = except.isNull()
                ? db.openRecordset(
                      QStringLiteral("select %2 from %1 where %2 = ? limit 1").arg(d.table, d.nameField),
                      {name}, RecordsetType::Snapshot)
                : db.openRecordset(
                      QStringLiteral("select %2 from %1 where %2 = ? and %2 <> ? collate binary limit 1")
                          .arg(d.table, d.nameField),
                      {name, except}, RecordsetType::Snapshot);
  if (rs.eof()) return std::nullopt;
  return rs.text(0);
}
}  // namespace

void addName(Database& db, ListKind kind, int position, const QString& name) {
  const ListKindDef& d = listKindDef(kind);
  Transaction tx(db);
  // The check and the insert run in one transaction. `position` is stored as given.
  if (equalEntry(db, d, name)) refuseDuplicate(d.label, name);
  db.execute(
      QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(d.table, d.positionField, d.nameField),
      {position, name});
  tx.commit();
}

// Rename and delete match the exact text, so a name differing only in case or width from one stored before
// names were kept apart is left alone.
void renameName(Database& db, ListKind kind, const QString& oldName, const QString& newName) {
  const ListKindDef& d = listKindDef(kind);
  Transaction tx(db);
  if (equalEntry(db, d, newName, oldName)) refuseDuplicate(d.label, newName);
  db.execute(QStringLiteral("update %1 set %2 = ? where %2 = ? collate binary").arg(d.table, d.nameField),
             {newName, oldName});
  // Dependent rows carry the name as copied text, so they are renamed with the same exact match.
  db.execute(QStringLiteral("update %1 set %2 = ? where %2 = ? collate binary")
                 .arg(d.dependentTable, d.dependentField),
             {newName, oldName});
  tx.commit();
}

void deleteName(Database& db, ListKind kind, const QString& name) {
  const ListKindDef& d = listKindDef(kind);
  Transaction tx(db);
  db.execute(QStringLiteral("delete from %1 where %2 = ? collate binary").arg(d.table, d.nameField), {name});
  db.execute(
      QStringLiteral("delete from %1 where %2 = ? collate binary").arg(d.dependentTable, d.dependentField),
      {name});
  // The remaining names are read in stored position order and written back as 1..n. For example,
  // deleting position 2 of 1, 2, 3 leaves 1, 2.
  const QStringList rest = readNames(db, kind);
  db.execute(QStringLiteral("delete from %1").arg(d.table));
  insertNames(db, d, rest);
  tx.commit();
}

void rewriteNames(Database& db, ListKind kind, const QStringList& names) {
  const ListKindDef& d = listKindDef(kind);
  Transaction tx(db);
  // No duplicate check is made here; `names` is stored exactly.
  db.execute(QStringLiteral("delete from %1").arg(d.table));
  insertNames(db, d, names);
  tx.commit();
}

QStringList readAreas(Database& db, const QString& category) {
  QStringList areas;
  for (auto rs = db.openRecordset("select a from k2a where k = ? order by sort", {category},
                                  RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    areas << rs.text(0);
  return areas;
}

void writeAreas(Database& db, const QString& category, const QStringList& areas) {
  // The check runs before the transaction, so a refused list changes nothing.
  refuseSameNames(areas, QStringLiteral("區域"));
  Transaction tx(db);
  db.execute("delete from k2a where k = ?", {category});
  for (int i = 0; i < areas.size(); ++i)
    db.execute("insert into k2a (k, a, sort) values (?, ?, ?)", {category, areas.at(i), i + 1});
  tx.commit();
}

bool isNumber(const QString& text) {
  // "  -3.5e2 " and ".5" match, while "1.2.3", "" and "12a" do not.
  static const QRegularExpression number(
      QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
  return number.match(text).hasMatch();
}

namespace {
double numberOrZero(const QString& text) {
  if (!isNumber(text)) return 0;
  bool ok = false;
  // Text that passes the pattern is still converted checked, and a reported failure gives 0.
  const double v = text.trimmed().toDouble(&ok);
  return ok ? v : 0;
}
}  // namespace

std::vector<WorkRow> readWorks(Database& db, const QString& workType) {
  std::vector<WorkRow> works;
  for (auto rs = db.openRecordset("select w, u, c, s from t2w where t = ? order by sort", {workType},
                                  RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    works.push_back({rs.text(0), rs.text(1), rs.text(2), rs.text(3)});
  return works;
}

void writeWorks(Database& db, const QString& workType, const std::vector<WorkRow>& works,
                const QStringList& removedWorks) {
  QStringList names;
  for (const WorkRow& w : works) names << w.name;
  refuseSameNames(names, QStringLiteral("施工項目"));
  Transaction tx(db);
  db.execute("delete from t2w where t = ?", {workType});
  for (size_t i = 0; i < works.size(); ++i) {
    const WorkRow& w = works[i];
    // Sort numbers start at 2 (i + 2), so three works get 2, 3 and 4. Cost and ratio are stored as
    // numbers, with non-numbers stored as 0.
    db.execute("insert into t2w (t, w, sort, u, c, s) values (?, ?, ?, ?, ?, ?)",
               {workType, w.name, int(i) + 2, w.unit, numberOrZero(w.cost), numberOrZero(w.ratio)});
  }
  for (const QString& name : removedWorks) {
    // The count spans every work type and runs after this type's rewrite. A removed name's
    // sub-items are deleted only when no type, this one included, still holds that work.
    auto rs = db.openRecordset("select count(*) from t2w where w = ?", {name}, RecordsetType::Snapshot);
    if (rs.number(0) == 0) db.execute("delete from w2d where w = ?", {name});
  }
  tx.commit();
}

std::vector<SubItemRow> readSubItems(Database& db, const QString& work) {
  std::vector<SubItemRow> items;
  for (auto rs = db.openRecordset("select d, c from w2d where w = ? order by sort", {work},
                                  RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    items.push_back({rs.text(0), rs.text(1)});
  return items;
}

void writeSubItems(Database& db, const QString& work, const std::vector<SubItemRow>& items) {
  QStringList names;
  for (const SubItemRow& item : items) names << item.item;
  refuseSameNames(names, QStringLiteral("細項"));
  Transaction tx(db);
  db.execute("delete from w2d where w = ?", {work});
  // Sort numbers run 2..n+1, as for works.
  for (size_t i = 0; i < items.size(); ++i)
    db.execute("insert into w2d (w, d, c, sort) values (?, ?, ?, ?)",
               {work, items[i].item, numberOrZero(items[i].markup), int(i) + 2});
  tx.commit();
}

}  // namespace tavo::library

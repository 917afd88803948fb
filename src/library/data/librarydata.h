#pragma once
// Library `library` (library/data/): the engineering library's data without widgets: these tables, the
// quotation window's lookups and the list prints' filling. Its windows are library `library_ui` in
// library/.
//
// The engineering library's tables as the library window and the list editor read and write them.
//
// Rows link by copied name text. Every list whose order the user controls is saved by deleting its scope
// and inserting it again in display order; each such rewrite, and each rename or delete carried into
// another table, runs in one transaction with its values bound, so a failure leaves the old rows and a
// name holding quotes touches only the rows of that name. Every function throws tavo::db::DbError.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace tavo::db {
class Database;
}

namespace tavo::library {

// One of the thirteen lookup word lists: a table of (order number, text), shown on the library window's
// third tab in a grid placed at (left, top) with the given size in twips under its caption.
struct LookupListDef {
  QString table;
  QString orderField;
  QString textField;
  QString caption;
};
inline constexpr int kLookupListCount = 13;
const std::array<LookupListDef, kLookupListCount>& lookupLists();

using LookupTexts = std::array<QStringList, kLookupListCount>;

QStringList readLookupList(db::Database& db, int index);
// Empties each of the thirteen tables and writes its texts as typed with order numbers 1..n, all thirteen
// in one transaction: a failure leaves every table as it was. A lookup list is a list of words to pick
// from, so repeated and empty texts are stored like any other.
void writeLookupLists(db::Database& db, const LookupTexts& lists);

// The two ordered name lists of the list editor: categories (別, whose areas live in k2a) and work types
// (種, whose works live in t2w).
enum class ListKind { Categories, WorkTypes };

struct ListKindDef {
  QString table, positionField, nameField;
  QString dependentTable, dependentField;
  QString label;  // the list's name in its messages
};
const ListKindDef& listKindDef(ListKind kind);

// The names in position order.
QStringList readNames(db::Database& db, ListKind kind);
// Adds (position, name) at the end of the table. A name equal to a listed one under the database's text
// comparison (Latin case and width ignored) is refused with error 3022 and "<list>「name」重複".
void addName(db::Database& db, ListKind kind, int position, const QString& name);
// Renames the entry of exactly that text and the dependent rows that copy it; a new name equal to another
// entry is refused like addName (a change of case or width of the entry itself is allowed).
void renameName(db::Database& db, ListKind kind, const QString& oldName, const QString& newName);
// Deletes the entry of exactly that text with every dependent row of that text, then renumbers the rest
// 1..n in their stored position order.
void deleteName(db::Database& db, ListKind kind, const QString& name);
// Rewrites the list table with exactly `names`, positions 1..n.
void rewriteNames(db::Database& db, ListKind kind, const QStringList& names);

// Areas of one category in sort order; written with sort 1..n. In this and every other scope written
// whole below, a non-empty name given twice under the database's comparison (Latin case and width
// ignored) refuses the write, before anything changes, with error 3022 and a message that names both
// entries by their place in the list and asks to rename one.
QStringList readAreas(db::Database& db, const QString& category);
void writeAreas(db::Database& db, const QString& category, const QStringList& areas);

// A work of a work type as the works grid shows it: name, unit, cost and ratio as texts.
struct WorkRow {
  QString name, unit, cost, ratio;
  bool operator==(const WorkRow&) const = default;
};
std::vector<WorkRow> readWorks(db::Database& db, const QString& workType);
// Rewrites the type's works with sort 2..n+1; a cost or ratio that is no number is stored as 0. Then the
// sub-items of each name in `removedWorks` are deleted when no work type holds a work of that name any
// more (sub-items belong to a work name, shared by every type that has it).
void writeWorks(db::Database& db, const QString& workType, const std::vector<WorkRow>& works,
                const QStringList& removedWorks = {});

// A sub-item of a work name: the sub-item and its markup as texts.
struct SubItemRow {
  QString item, markup;
  bool operator==(const SubItemRow&) const = default;
};
std::vector<SubItemRow> readSubItems(db::Database& db, const QString& work);
// Rewrites the work name's sub-items with sort 2..n+1; a markup that is no number is stored as 0.
void writeSubItems(db::Database& db, const QString& work, const std::vector<SubItemRow>& items);

// True when the text reads wholly as one number (blanks around it, a sign, digits with at most one ".",
// an exponent); "1.2.3", "" and "12a" are no numbers.
bool isNumber(const QString& text);

}  // namespace tavo::library

#pragma once
// The record books speak SQL in their widget-free core only (src/records/core): this store, the vendor
// links (vendorlinks.h), the full-text search and the list prints; no window of the books holds SQL.
// The store holds the rows of the three books: customers 客戶, vendors 廠商 and staff 員工, each read
// and written by field position and keyed by its name field. Every value is bound, so a name holding
// quotes is found, changed and deleted alone. Every function throws tavo::db::DbError; a duplicate name
// comes back as 3022 carrying the book's own message.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavo::db {
class Database;
class Recordset;
}  // namespace tavo::db

namespace tavo::records {

enum class Book { Customers, Vendors, Staff };

struct BookSpec {
  Book book;
  QString table;
  QString numberField;
  QString keyField;
  int fieldCount;
  QList<int> writtenPositions;  // ascending; staff never writes 權限 or pass
  QList<int> integerPositions;  // stored as whole numbers (the vendor kind)
  QStringList listedFields;     // the list grid's columns 1..n: number, name, then three or four more
  QString typeQuery;            // the stored query of the type filter (typeFilter reads the same from the
                                // table); empty: the book has none
  QString duplicateMessage;     // error 3022 in the book's own words
  QString selectPrompt;         // asks for a row of the list first
};

const BookSpec& bookSpec(Book book);

// One row of a listing: the listed fields as texts (Null as "") and the record's type.
struct ListedRecord {
  QStringList fields;
  QString type;
  const QString& number() const { return fields.at(0); }
  const QString& key() const { return fields.at(1); }
};

struct City {
  QString name, areaCode;
};

// How a staff password change ended; the refusals in the order they are checked.
enum class PasswordChange { Changed, WrongPassword, NoStaffEditRight, ConfirmationDiffers, EmptyPassword };

class RecordStore {
 public:
  RecordStore(std::shared_ptr<db::Database> database, Book book);

  const BookSpec& spec() const { return spec_; }
  db::Database& database() const { return *db_; }

  // Every record of the book by number, then by name.
  std::vector<ListedRecord> list() const;
  // The row of that name as texts by position (Null as ""); nothing when there is none.
  std::optional<QStringList> read(const QString& key) const;
  // Adds a row from the texts by position (positions the book does not write are ignored and take the
  // table's defaults).
  void add(const QStringList& values) const;
  // Rewrites the written positions of the row of that name; false when there is none.
  bool update(const QString& key, const QStringList& values) const;
  // Deletes the row of that name (a vendor with its crew and material links, all or nothing); the
  // number of master rows deleted.
  int remove(const QString& key) const;

  // The stored numbers that begin with `prefix` (a letter or two digits, never a pattern character), in
  // no particular order.
  QStringList numbersWithPrefix(const QString& prefix) const;

  // The field names of the book's table in physical order, read once for the store's life.
  const QStringList& fieldNames() const;

  // The type filter's entries in the order offered (Null as ""); empty for staff.
  QStringList typeFilter() const;
  // 縣市 in stored order.
  std::vector<City> cities() const;
  // 中文姓名 of the staff in stored order.
  QStringList staffNames() const;
  // One of the engineering library's lookup lists (librarydata.h) in display order.
  QStringList lookupList(int index) const;

  // Staff: stores the salted hash of a new password for the employee of that name, in one transaction
  // that first checks the typed old password against the stored hash. An employee without a password
  // yet (an empty pass) takes an empty old password, and only from a user with the staff edit right.
  // Then the confirmation must equal the new password exactly, and the new password must not be empty.
  // No such employee counts as a wrong password. Nothing is written unless the change is made. Throws
  // DbError, or std::runtime_error when no hash can be computed.
  // Staff: whether the employee of that name has a password stored (an old one to type before a change).
  bool staffHasPassword(const QString& name) const;
  PasswordChange changeStaffPassword(const QString& name, const QString& oldPassword,
                                     const QString& newPassword, const QString& confirmation,
                                     bool mayEditStaff) const;

 private:
  void write(db::Recordset& rs, const QStringList& values) const;
  std::shared_ptr<db::Database> db_;
  const BookSpec& spec_;
  mutable std::optional<QStringList> fieldNames_;
};

}  // namespace tavo::records

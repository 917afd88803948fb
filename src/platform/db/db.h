#pragma once
// The database layer: a small record-set API over SQLite in the vocabulary the routines speak.
//
// Use:
//   auto db = tavo::db::Database::open(path);                 // throws DbError 3024/3044/3043/3343
//   db->execute("delete from k2a where k = ?", {category});   // values are always bound, never pasted
//   tavo::db::Transaction tx(*db);                            // rolls back unless commit() is reached
//   auto rs = db->openRecordset("k2a");                       // a table, a stored query or a SELECT
//   rs.addNew(); rs.setValue(0, category); rs.setValue(1, area); rs.setValue(2, 1); rs.update();
//   tx.commit();
//   for (auto rs = db->openRecordset("select a from k2a where k = ? order by sort", {category});
//        !rs.eof(); rs.moveNext())
//     areas << rs.text(0);
//   for (tavo::db::RowReader row(*db, "select a, n from k2a where k = ?", {category}); row.next();)
//     sums += row.number(1);                                  // thousands of rows, read forward once
//
// Text rules of the delivered files: text columns use the collation BIG5 (Latin case and full/half width
// ignored, Big5 order for Chinese), so "=" and unique names ignore letter case and a duplicate name
// raises 3022. The SQL operator LIKE takes the patterns "*", "?", "#", "[a-c]" and "[!a-c]" (likeMatch
// below); bind the pattern like any other value. A read that names no order returns rows in the order
// they were stored. Every failure is thrown as DbError.
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/openwork.h"
#include "platform/text/numberedError.h"

struct sqlite3_stmt;

namespace tavo::db {

// The one error type of the layer: the error number the routines branch on (3022 duplicate key,
// 3024 file not found, 3043 disk error, 3044 invalid path, 3021 no current record, ...) and a
// description for the user.
class DbError : public text::NumberedError {
 public:
  using NumberedError::NumberedError;
};

// Error numbers the routines test.
namespace err {
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int NotEditing = 3020;
inline constexpr int DuplicateKey = 3022;
inline constexpr int FileNotFound = 3024;
inline constexpr int ReadOnly = 3027;
inline constexpr int DiskError = 3043;
inline constexpr int InvalidPath = 3044;
inline constexpr int Damaged = 3049;
inline constexpr int TooFewParameters = 3061;
inline constexpr int SyntaxError = 3075;
inline constexpr int NoSuchTableOrQuery = 3078;
inline constexpr int Locked = 3260;
inline constexpr int ItemNotFound = 3265;
inline constexpr int RequiredField = 3314;
inline constexpr int NotADatabase = 3343;
inline constexpr int ConversionError = 3421;
// The file under the database's path was cut short, overwritten, replaced, moved or deleted by another
// program: the write was refused, and the connection writes nothing more until the database is opened again.
inline constexpr int ChangedOutside = 3197;
}  // namespace err

namespace detail {
struct Connection;
class Statement;
}  // namespace detail

class Recordset;

// How a database file is opened: ReadOnly never writes the file (nor creates a journal beside it).
enum class OpenMode { ReadWrite, ReadOnly };

// Whether a database file that is a symbolic link is opened: the program folder's own databases refuse one
// (and a journal beside them that is a link), since their writes would land in whatever file it names.
// The folders above the file may be links either way.
enum class SymLinks { Follow, Refuse };

enum class RecordsetType {
  Dynaset,   // a table or a single-table SELECT can be edited; anything else reads only
  Snapshot,  // reads only
};

class Database {
 public:
  // Opens an existing database file for reading and writing (read only when the file is write
  // protected). Never creates a file. Throws DbError: 3044 when the folder does not exist, 3024 when the
  // file does not, 3043 when it cannot be read or it or its journal is a refused symbolic link (the message
  // names the link), 3343 when it is no database.
  // In ReadOnly mode every statement that would write throws 3027.
  static std::shared_ptr<Database> open(const QString& path, OpenMode mode = OpenMode::ReadWrite,
                                        SymLinks links = SymLinks::Follow);
  // Creates a new, empty database file readable and writable by its owner only; throws DbError when
  // the file exists or cannot be made.
  static std::shared_ptr<Database> create(const QString& path);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const QString& path() const { return path_; }

  // Runs one statement with its values bound to "?" in order; returns the number of rows it changed.
  int execute(const QString& sql, const QVariantList& params = {});
  // Runs a script of several statements that takes no values (the delivered structure).
  void executeScript(const QString& sql);

  // A table or stored query by name (table: storage order, editable; stored query: read only) or a
  // statement with its values bound. The rows are read when the record set is opened (a table's when
  // it is first navigated, so appending to a big table reads nothing).
  Recordset openRecordset(const QString& source, const QVariantList& params = {},
                          RecordsetType type = RecordsetType::Dynaset);

  // The field names of a table or stored query in physical order; 3265 when there is none of that name.
  QStringList fieldNames(const QString& tableOrQuery);
  // True when a table or stored query of that name exists (names compare without Latin case).
  bool hasTableOrQuery(const QString& name);

 private:
  friend class Transaction;
  friend class RowWriter;
  friend class RowReader;
  explicit Database(QString path, std::shared_ptr<detail::Connection> connection);
  QString path_;
  std::shared_ptr<detail::Connection> connection_;
};

// A scoped transaction: everything between its construction and commit() is written whole, or not at
// all when the guard is left without commit() (an exception on the way). Guards nest. From its begin to its
// end the thread's work is open (workOpen()): a progress display only paints.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  std::shared_ptr<detail::Connection> connection_;
  QString name_;
  bool outer_ = false;
  bool done_ = false;
  detail::OpenWork open_;  // closed once the transaction is committed or rolled back
};

// One statement prepared once and run for many rows, its values bound in order by type: the way to write
// thousands of rows, without a QVariant per value. Text is bound as UTF-8; a null text stores the empty
// text, never Null. A value past the statement's last, or run() with fewer values than it takes, throws
// DbError 3061 and drops that row; a failing run throws as execute() does. Either way the next value
// bound starts a new row.
//   RowWriter insert(db, "insert into t values (?, ?, ?)");
//   for (...) insert.text(name).real(price).null().run();
class RowWriter {
 public:
  RowWriter(Database& db, const QString& sql);
  ~RowWriter();
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  RowWriter& null();
  RowWriter& integer(qint64 value);
  RowWriter& real(double value);
  RowWriter& text(QStringView value);
  // Two texts joined, without building the joined text first.
  RowWriter& text(QStringView first, QStringView second);
  // Runs the statement with the values bound; returns the number of rows it changed.
  int run();

 private:
  int next();
  std::shared_ptr<detail::Connection> connection_;
  std::unique_ptr<detail::Statement> statement_;
  std::vector<std::string> buffers_;  // the UTF-8 of each text value, reused from row to row
  QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
  int count_ = 0;
  int bound_ = 0;
};

// One statement run once and read forward row by row, its fields read by position straight from the
// database, without a QVariant per value: the way to read thousands of rows. Its values are bound as
// openRecordset binds them. A field read before the first next() or after next() returned false throws
// DbError 3021, a position past the last field 3265; a failing step throws as execute() does. The read
// stays open until the reader is gone.
//   RowReader rows(db, "select name, price from t where k = ? order by name", {category});
//   while (rows.next()) { names << rows.text(0); prices << rows.number(1); }
class RowReader {
 public:
  RowReader(Database& db, const QString& sql, const QVariantList& params = {});
  ~RowReader();
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;

  // Moves to the next row; false when there is none.
  bool next();
  int fieldCount() const;
  bool isNull(int index) const;
  // As Recordset::text and Recordset::number read a field: null gives "" and 0, a number its plain
  // decimal text, a text its leading number.
  QString text(int index) const;
  // Two fields' texts joined, without building each text first.
  QString text(int first, int second) const;
  double number(int index) const;
  // The stored value (null, qlonglong, double, QString or QByteArray), for a field whose kind matters.
  QVariant value(int index) const;
  // The UTF-8 bytes of a field stored as text, valid until next(); nothing for any other kind.
  std::optional<QByteArrayView> storedUtf8(int index) const;

 private:
  sqlite3_stmt* field(int index) const;
  QString storedText(sqlite3_stmt* st, int index) const;
  std::shared_ptr<detail::Connection> connection_;
  std::unique_ptr<detail::Statement> statement_;
  mutable std::vector<std::optional<QString>> lastTexts_;  // each field's text of the row before
  enum class Position { Before, OnRow, After } position_ = Position::Before;
};

// The rows of one open: navigation with BOF/EOF, fields by position or name, and for a table or a
// single-table SELECT, addNew()/edit() ... setValue() ... update(). Field names compare without case.
// A field read on BOF or EOF throws 3021; setValue() outside addNew()/edit() throws 3020; an unknown
// field name throws 3265.
class Recordset {
 public:
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  ~Recordset();

  bool bof();
  bool eof();
  int recordCount();
  void moveFirst();
  void moveLast();
  void moveNext();
  void movePrevious();

  int fieldCount() const;
  QString fieldName(int index) const;
  // Position of a field by name (without case), -1 when there is none.
  int fieldIndex(const QString& name) const;

  // The stored value (null, qlonglong, double, QString or QByteArray); while editing, the new value.
  QVariant value(int index);
  QVariant value(const QString& name);
  // The value as text: null gives "", numbers their plain decimal text.
  QString text(int index);
  QString text(const QString& name);
  // The value as a number: null and text without a leading number give 0.
  double number(int index);
  double number(const QString& name);

  bool updatable() const;
  // Starts a new row (fields not set take the table's defaults) or an edit of the current row.
  void addNew();
  void edit();
  void setValue(int index, const QVariant& value);
  void setValue(const QString& name, const QVariant& value);
  // Writes the new or edited row; on failure throws and leaves the table and the edit as they were.
  // After a new row the current row stays where it was; the new row is added at the end.
  void update();
  void cancelUpdate();
  void close();

 private:
  friend class Database;
  struct State;
  explicit Recordset(std::unique_ptr<State> state);
  State& s();
  const State& s() const;
  std::unique_ptr<State> state_;
};

// Pattern matching of the SQL LIKE operator: "*" any run of characters, "?" one character, "#" one
// digit, "[abc]" / "[a-c]" one character of the list, "[!a-c]" one character not in it; letters compare
// without case and width; every other character stands for itself.
bool likeMatch(const QString& text, const QString& pattern);

// True when text columns hold the two texts equal (the collation BIG5: Latin case and width ignored).
bool sameText(const QString& a, const QString& b);

// The journal of a save that crashed is rolled back only into the file it was written for. One found
// beside another file (a backup put back after the crash) is kept aside under the journal's name with the
// date and time, never played, and the file opens as it is. The messages for the journals kept aside since
// the last call, one each, naming the database file and where its journal was kept.
QStringList takeJournalNotices();

}  // namespace tavo::db

#pragma once
// Inside the database layer: one SQLite connection with its statement cache, and the mapping of
// SQLite's failures onto the layer's error numbers.
#include <sqlite3.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/db/db.h"
#include "platform/db/guardvfs.h"

namespace tavo::db::detail {

struct Connection {
  sqlite3* handle = nullptr;
  QString path;
  int savepointCounter = 0;
  // The guard of the main file: once it found the file changed by another program, nothing more is written.
  GuardedFile* guard = nullptr;
  // Set once the file has read as a database: only then can a failure be a change from outside.
  bool opened = false;
  // Prepared statements by their SQL text; a statement in use is taken out and put back when done, so
  // a statement is never shared by two users at once.
  std::unordered_map<std::string, sqlite3_stmt*> cache;

  ~Connection();
  // The collation, the LIKE function and the connection settings every connection gets.
  void configure();
  sqlite3_stmt* take(const std::string& sql);
  void giveBack(const std::string& sql, sqlite3_stmt* stmt);
};

// The error for a failed SQLite call: its result code, the connection's message, when known the file it
// concerned and the system's error number behind it (sqlite3_system_errno, 0 when none). The description
// gives the reason in the user's words, not SQLite's message.
DbError sqliteError(int code, const QString& message, const QString& path = {}, int systemError = 0);
// `writing`: the failure of a statement that writes (or ends a transaction). The file is checked then, so a
// write into a file another program changed is told as such (3197), never as a table it no longer finds.
DbError sqliteError(Connection& c, int code, bool writing = false);
// The error to give when another program changed the file under the connection (3197), told by what it did.
std::optional<DbError> changedOutside(Connection& c, bool writing);

// One statement of the cache: prepared (or taken from the cache), bound, stepped, and reset and put
// back when it goes out of scope.
class Statement {
 public:
  Statement(Connection& c, const QString& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(const QVariantList& params);
  // True while a row is there; false when the statement is done. Throws DbError on failure.
  bool step();
  sqlite3_stmt* get() const { return stmt_; }
  int columnCount() const { return sqlite3_column_count(stmt_); }
  QVariant column(int index) const;

 private:
  Connection& c_;
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
};

QString quoteIdentifier(const QString& name);

// A field's value as Recordset::text and Recordset::number read it.
QString fieldText(const QVariant& value);
double fieldNumber(const QVariant& value);

// The errors of a field read off a row (3021) or by a position past the last field (3265).
DbError noCurrentRecord();
DbError itemNotFound(int index);

// The collation BIG5 that every connection registers (sqlite3_create_collation_v2's comparison).
int collateBig5(void*, int lengthA, const void* a, int lengthB, const void* b);

}  // namespace tavo::db::detail

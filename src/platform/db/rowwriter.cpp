/*
 * Binds the values of one row, in parameter order, to one prepared statement and runs it, so the
 * same statement can be used row after row. Each null, integer, real or text call takes the next
 * parameter through next(). run checks that every parameter was given, steps the statement to its
 * end, resets it and returns the change count, ready for the next row.
 */
#include <QStringEncoder>
#include <utility>

#include "platform/db/connection.h"
#include "platform/db/db.h"

namespace tavo::db {

RowWriter::RowWriter(Database& db, const QString& sql)
    : connection_(db.connection_), statement_(std::make_unique<detail::Statement>(*connection_, sql)) {
  count_ = sqlite3_bind_parameter_count(statement_->get());
  // One UTF-8 buffer per parameter, reused row after row for text values.
  buffers_.resize(size_t(count_));
}

RowWriter::~RowWriter() = default;

// A row that fails while its values are bound is dropped whole: the next value starts a new row.
int RowWriter::next() {
  // Example: with 2 parameters, a third value throws, reporting that 3 were received. bound_ is
  // back at 0, so the next value is parameter 1 of a new row.
  if (bound_ >= count_) {
    const int bound = std::exchange(bound_, 0);
    throw DbError(err::TooFewParameters,
                  QStringLiteral("參數數目不符，預期為 %1，收到 %2。").arg(count_).arg(bound + 1));
  }
  // Parameters are numbered from 1, as sqlite3_bind_* expects.
  return ++bound_;
}

namespace {
void check(detail::Connection& c, int rc) {
  if (rc != SQLITE_OK) throw detail::sqliteError(c, rc);
}
}  // namespace

RowWriter& RowWriter::null() {
  check(*connection_, sqlite3_bind_null(statement_->get(), next()));
  return *this;
}

RowWriter& RowWriter::integer(qint64 value) {
  check(*connection_, sqlite3_bind_int64(statement_->get(), next(), value));
  return *this;
}

RowWriter& RowWriter::real(double value) {
  check(*connection_, sqlite3_bind_double(statement_->get(), next(), value));
  return *this;
}

RowWriter& RowWriter::text(QStringView value) { return text(value, {}); }

RowWriter& RowWriter::text(QStringView first, QStringView second) {
  const int n = next();
  // The buffer stays untouched until this value is bound again, after the run that reads it.
  std::string& utf8 = buffers_[size_t(n - 1)];
  // requiredSpace gives an upper bound for both parts, and the length bound is measured from the
  // real end. This way the two parts go in as one text without being joined first.
  utf8.resize(size_t(encoder_.requiredSpace(first.size() + second.size())));
  char* end = encoder_.appendToBuffer(utf8.data(), first);
  end = encoder_.appendToBuffer(end, second);
  check(*connection_, sqlite3_bind_text64(statement_->get(), n, utf8.data(), quint64(end - utf8.data()),
                                          SQLITE_STATIC, SQLITE_UTF8));
  return *this;
}

int RowWriter::run() {
  // bound_ is cleared before the check, so a short row is dropped and the next value starts a new
  // one.
  const int bound = std::exchange(bound_, 0);
  if (bound != count_)
    throw DbError(err::TooFewParameters,
                  QStringLiteral("參數數目不符，預期為 %1，收到 %2。").arg(count_).arg(bound));
  // Any result rows are stepped over and ignored. sqlite3_changes then gives the count from the
  // connection's latest INSERT, UPDATE or DELETE.
  while (statement_->step()) {
  }
  sqlite3_reset(statement_->get());
  return sqlite3_changes(connection_->handle);
}

}  // namespace tavo::db

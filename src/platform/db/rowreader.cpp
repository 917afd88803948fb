#include <QAnyStringView>
#include <QStringDecoder>
#include <QUtf8StringView>

#include "platform/db/connection.h"
#include "platform/db/db.h"
#include "platform/db/storedtext.h"

namespace tavo::db {

RowReader::RowReader(Database& db, const QString& sql, const QVariantList& params)
    : connection_(db.connection_), statement_(std::make_unique<detail::Statement>(*connection_, sql)) {
  statement_->bind(params);
  lastTexts_.resize(size_t(statement_->columnCount()));
}

RowReader::~RowReader() = default;

bool RowReader::next() {
  if (position_ == Position::After) return false;
  try {
    position_ = statement_->step() ? Position::OnRow : Position::After;
  } catch (...) {
    position_ = Position::After;
    throw;
  }
  return position_ == Position::OnRow;
}

int RowReader::fieldCount() const { return statement_->columnCount(); }

sqlite3_stmt* RowReader::field(int index) const {
  if (position_ != Position::OnRow) throw detail::noCurrentRecord();
  if (index < 0 || index >= statement_->columnCount()) throw detail::itemNotFound(index);
  return statement_->get();
}

bool RowReader::isNull(int index) const { return sqlite3_column_type(field(index), index) == SQLITE_NULL; }

namespace {

QByteArrayView utf8Of(sqlite3_stmt* st, int index) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, index));
  return {data, sqlite3_column_bytes(st, index)};
}
}  // namespace

// Texts repeat from row to row (a path, a unit): a text equal to the field's previous one is that text
// again, shared instead of decoded and allocated once more.
QString RowReader::storedText(sqlite3_stmt* st, int index) const {
  const QUtf8StringView utf8(utf8Of(st, index));
  std::optional<QString>& last = lastTexts_[size_t(index)];
  if (!last || !QAnyStringView::equal(utf8, *last)) last = detail::fromStoredUtf8(utf8);
  return *last;
}

QString RowReader::text(int index) const {
  sqlite3_stmt* st = field(index);
  switch (sqlite3_column_type(st, index)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_TEXT:
      return storedText(st, index);
    default:
      return detail::fieldText(statement_->column(index));
  }
}

QString RowReader::text(int first, int second) const {
  sqlite3_stmt* st = field(first);
  field(second);
  const int a = sqlite3_column_type(st, first), b = sqlite3_column_type(st, second);
  const auto textOrNull = [](int type) { return type == SQLITE_TEXT || type == SQLITE_NULL; };
  if (!textOrNull(a) || !textOrNull(b)) return text(first) + text(second);
  const QByteArrayView one = a == SQLITE_TEXT ? utf8Of(st, first) : QByteArrayView();
  const QByteArrayView two = b == SQLITE_TEXT ? utf8Of(st, second) : QByteArrayView();
  // Each part decoded on its own, as two texts read apart and joined would be.
  QStringDecoder decoder(QStringDecoder::Utf8, detail::kStoredTextFlags);
  QString joined(decoder.requiredSpace(one.size() + two.size()), Qt::Uninitialized);
  QChar* end = decoder.appendToBuffer(joined.data(), one);
  end = decoder.appendToBuffer(end, two);
  joined.truncate(end - joined.constData());
  return joined;
}

double RowReader::number(int index) const {
  sqlite3_stmt* st = field(index);
  switch (sqlite3_column_type(st, index)) {
    case SQLITE_NULL:
      return 0;
    case SQLITE_FLOAT:
    case SQLITE_INTEGER:
      return sqlite3_column_double(st, index);
    default:
      return detail::fieldNumber(statement_->column(index));
  }
}

// One call into the statement, not three: a search reads every field of every row this way. The value is
// one the statement's accessors would give (a connection serves one thread, so it needs no lock).
std::optional<QByteArrayView> RowReader::storedUtf8(int index) const {
  sqlite3_value* v = sqlite3_column_value(field(index), index);
  if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
  return QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

QVariant RowReader::value(int index) const {
  sqlite3_stmt* st = field(index);
  if (sqlite3_column_type(st, index) == SQLITE_TEXT) return QVariant(storedText(st, index));
  return statement_->column(index);
}

}  // namespace tavo::db

/*
 * Rows of a table, a view or a SELECT are read into memory and walked with a current position, and
 * edits and appends are written back to one base table. openRecordset decides from the source
 * whether the rows carry their rowid and which table, if any, may be written, and takes the field
 * names from the prepared statement. It loads the rows at once, except for a table opened by name,
 * which loads on first navigation. Navigation and reads go through State::load. addNew or edit
 * fill a buffer that setValue marks dirty, and update writes only the dirty fields by rowid, then
 * reads the row back into the cached rows.
 */
#include <QRegularExpression>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/db.h"

namespace tavo::db {

// Everything a Recordset holds. A null state means closed or moved from, and s() throws for it. A
// non-empty baseTable is only set where withRowid is also set, so an updatable set always has
// rowids parallel to rows.
struct Recordset::State {
  std::shared_ptr<detail::Connection> conn;
  QString sql;  // the statement that reads the rows; for a table its first column is the rowid
  QVariantList params;
  bool withRowid = false;
  bool loaded = false;
  QStringList names;
  QString baseTable;    // empty: read only
  QStringList origins;  // the base table's column behind each field
  std::vector<std::vector<QVariant>> rows;
  std::vector<qint64> rowids;
  qsizetype pos = 0;  // -1 BOF, rows.size() EOF
  enum class Mode { None, AddNew, Edit } mode = Mode::None;
  // buffer and dirty hold one slot per field while AddNew or Edit is pending and are empty
  // otherwise. dirty marks the fields setValue touched, and those are the only ones update writes.
  std::vector<QVariant> buffer;
  std::vector<bool> dirty;
  // Appending row after row sets the same fields each time: the INSERT for that set of fields and the
  // re-read of a row are prepared once and kept with the recordset (after conn, so they go first).
  std::unique_ptr<detail::Statement> insert;
  // The dirty mask that `insert` was prepared for.
  std::vector<bool> insertFields;
  std::unique_ptr<detail::Statement> rereadStatement;

  qsizetype count() const { return qsizetype(rows.size()); }

  // Runs the statement once and keeps every row, and later calls return at once, so rows written
  // by other statements after that are not seen. The rowid column, when present, is split off into
  // rowids, so field indexes stay 0-based over names.
  void load() {
    if (loaded) return;
    detail::Statement st(*conn, sql);
    st.bind(params);
    const int first = withRowid ? 1 : 0;
    const int n = st.columnCount();
    while (st.step()) {
      std::vector<QVariant> row;
      row.reserve(size_t(n - first));
      for (int i = first; i < n; ++i) row.push_back(st.column(i));
      rows.push_back(std::move(row));
      if (withRowid) rowids.push_back(sqlite3_column_int64(st.get(), 0));
    }
    loaded = true;
    pos = 0;
  }

  void checkIndex(int index) const {
    if (index < 0 || index >= names.size()) throw detail::itemNotFound(index);
  }

  // Reads the row with this rowid from baseTable, one column per field through origins, so the
  // cached row holds what the table stores rather than what was bound.
  std::vector<QVariant> reread(qint64 rowid) {
    if (!rereadStatement) {
      QStringList columns;
      for (const QString& o : origins) columns << detail::quoteIdentifier(o);
      rereadStatement = std::make_unique<detail::Statement>(
          *conn, QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?")
                     .arg(columns.join(QLatin1Char(',')), detail::quoteIdentifier(baseTable)));
    }
    detail::Statement& st = *rereadStatement;
    st.bind({rowid});
    std::vector<QVariant> row;
    if (st.step()) {
      row.reserve(size_t(st.columnCount()));
      for (int i = 0; i < st.columnCount(); ++i) row.push_back(st.column(i));
    }
    // Reset after its single step, so the kept statement does not stay stepped between calls.
    sqlite3_reset(st.get());
    // A row gone meanwhile (deleted by a statement) keeps the values that were written.
    if (row.size() != size_t(names.size())) return buffer;
    return row;
  }

  // The INSERT of the fields set in `dirty`, prepared when that set differs from the last one.
  detail::Statement& insertStatement() {
    if (insert && insertFields == dirty) return *insert;
    // Example: with fields (a, b, c) and only a and c set, this builds INSERT INTO t (a,c) VALUES
    // (?,?) with quoted identifiers. With no field set, the row takes the table's defaults.
    QStringList columns, marks;
    for (size_t i = 0; i < dirty.size(); ++i) {
      if (!dirty[i]) continue;
      columns << detail::quoteIdentifier(origins.at(qsizetype(i)));
      marks << QStringLiteral("?");
    }
    const QString table = detail::quoteIdentifier(baseTable);
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // The old statement is released before the new one is prepared, so at most one INSERT is held.
    insert.reset();
    insert = std::make_unique<detail::Statement>(*conn, sql);
    insertFields = dirty;
    return *insert;
  }
};

namespace {

using detail::noCurrentRecord;

// Matches a leading SELECT that is not followed by DISTINCT or ALL. Splicing the rowid in front of
// either keyword would leave that keyword after the rowid column.
const QRegularExpression& plainSelect() {
  static const QRegularExpression re(QStringLiteral(R"(^\s*select\s+(?!distinct\b|all\b))"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A GROUP BY anywhere in the text, including inside a subquery, keeps the source read only.
const QRegularExpression& groupBy() {
  static const QRegularExpression re(QStringLiteral(R"(\bgroup\s+by\b)"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A single name, optionally in square brackets: "[Orders]" and "Orders" both capture Orders. A
// name with a space, such as "[My Table]", does not match and is taken as SQL text.
const QRegularExpression& bareName() {
  static const QRegularExpression re(QStringLiteral(R"(^\[?([^\s\[\]'"();,]+)\]?$)"));
  return re;
}

}  // namespace

// Only a Dynaset over a table named as such, or over a single-table plain SELECT, gets a baseTable
// and can be written. Any other type, a view, and any other SQL give a read-only set.
Recordset Database::openRecordset(const QString& source, const QVariantList& params, RecordsetType type) {
  auto st = std::make_unique<Recordset::State>();
  st->conn = connection_;
  st->params = params;
  const QString trimmed = source.trimmed();
  const QRegularExpressionMatch name = bareName().match(trimmed);
  if (name.hasMatch()) {
    // The lookup ignores case, and the stored spelling in `real` is used from then on.
    detail::Statement lookup(*connection_,
                             QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN "
                                            "('table','view') AND name = ? COLLATE NOCASE"));
    lookup.bind({name.captured(1)});
    if (!lookup.step()) {
      // A name missing from a file that another program is changing is told as that change.
      if (auto changed = detail::changedOutside(*connection_, false)) throw *changed;
      throw DbError(err::NoSuchTableOrQuery,
                    QStringLiteral("找不到輸入資料表或查詢 '%1'。請確定它存在，且名稱拼寫正確。")
                        .arg(name.captured(1)));
    }
    const QString kind = lookup.column(0).toString();
    const QString real = lookup.column(1).toString();
    if (!params.isEmpty())
      throw DbError(err::TooFewParameters, QStringLiteral("資料表或查詢 '%1' 不接受參數。").arg(real));
    if (kind == QLatin1String("table")) {
      st->sql =
          QStringLiteral("SELECT _rowid_, * FROM %1 ORDER BY _rowid_").arg(detail::quoteIdentifier(real));
      st->withRowid = true;
      if (type == RecordsetType::Dynaset) st->baseTable = real;
    } else {
      // A view is read without a rowid, so its rows cannot be written back.
      st->sql = QStringLiteral("SELECT * FROM %1").arg(detail::quoteIdentifier(real));
    }
  } else {
    st->sql = trimmed;
    // A single-table SELECT can be edited: read each row's rowid with it. Joins, groups, subqueries and
    // computed fields stay read only.
    const QRegularExpressionMatch select = plainSelect().match(trimmed);
    if (type == RecordsetType::Dynaset && select.hasMatch() && !groupBy().match(trimmed).hasMatch()) {
      // capturedEnd lies just past the whitespace after SELECT, so "SELECT a, b FROM t WHERE x >
      // 1" becomes "SELECT _rowid_, a, b FROM t WHERE x > 1".
      const QString withRowid = QStringLiteral("SELECT _rowid_, ") + trimmed.mid(select.capturedEnd());
      try {
        // Preparing the probe tells where each column comes from. The set is writable only if the
        // rowid column has a table and every other column is a plain column of that same table in
        // the main database. The first column that fails, such as a computed one, stops the loop.
        detail::Statement probe(*connection_, withRowid);
        const char* table = sqlite3_column_table_name(probe.get(), 0);
        bool single = table != nullptr;
        QStringList origins;
        for (int i = 1; single && i < probe.columnCount(); ++i) {
          const char* t = sqlite3_column_table_name(probe.get(), i);
          const char* o = sqlite3_column_origin_name(probe.get(), i);
          const char* d = sqlite3_column_database_name(probe.get(), i);
          single = t && o && d && qstrcmp(t, table) == 0 && qstrcmp(d, "main") == 0;
          if (single) origins << QString::fromUtf8(o);
        }
        // The rowid is kept in the statement even when the fields are not all from one table. It
        // is then read and dropped, and baseTable stays empty.
        st->sql = withRowid;
        st->withRowid = true;
        if (single) {
          st->baseTable = QString::fromUtf8(table);
          st->origins = origins;
        }
      } catch (const DbError&) {
        // Not a statement that can carry the rowid: read it as it was written.
      }
    }
  }
  {
    // The names come from the final statement with the rowid column skipped, so field i is column
    // i+1 when withRowid is set.
    detail::Statement prepared(*connection_, st->sql);
    for (int i = st->withRowid ? 1 : 0; i < prepared.columnCount(); ++i)
      st->names << QString::fromUtf8(sqlite3_column_name(prepared.get(), i));
  }
  // A table by name reads SELECT *, so its field names are its column names and serve as origins.
  if (!st->baseTable.isEmpty() && st->origins.isEmpty()) st->origins = st->names;
  // A table is read when it is first navigated, so that opening it to append costs nothing.
  if (!(st->withRowid && name.hasMatch())) st->load();
  return Recordset(std::move(st));
}

Recordset::Recordset(std::unique_ptr<State> state) : state_(std::move(state)) {}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

// Every member goes through s(). After close() or a move the state is null, and any call throws a
// DbError.
Recordset::State& Recordset::s() {
  if (!state_) throw DbError(3420, QStringLiteral("物件無效或已不存在。"));
  return *state_;
}

const Recordset::State& Recordset::s() const {
  if (!state_) throw DbError(3420, QStringLiteral("物件無效或已不存在。"));
  return *state_;
}

// Loads first, so a table opened by name reads its rows here.
bool Recordset::bof() {
  State& st = s();
  st.load();
  return st.rows.empty() || st.pos < 0;
}

bool Recordset::eof() {
  State& st = s();
  st.load();
  return st.rows.empty() || st.pos >= st.count();
}

int Recordset::recordCount() {
  State& st = s();
  st.load();
  return int(st.count());
}

void Recordset::moveFirst() {
  State& st = s();
  st.load();
  if (st.rows.empty()) throw noCurrentRecord();
  st.pos = 0;
}

void Recordset::moveLast() {
  State& st = s();
  st.load();
  if (st.rows.empty()) throw noCurrentRecord();
  st.pos = st.count() - 1;
}

void Recordset::moveNext() {
  // From the last row, this moves to pos == count, the EOF position, and a further call throws.
  // movePrevious likewise reaches -1 from the first row.
  if (eof()) throw noCurrentRecord();
  ++s().pos;
}

void Recordset::movePrevious() {
  if (bof()) throw noCurrentRecord();
  --s().pos;
}

int Recordset::fieldCount() const { return int(s().names.size()); }

QString Recordset::fieldName(int index) const {
  s().checkIndex(index);
  return s().names.at(index);
}

// The comparison ignores case, and with two fields of the same name the first wins. It returns -1
// when none matches, which requireField turns into an error.
int Recordset::fieldIndex(const QString& name) const {
  const QStringList& names = s().names;
  for (int i = 0; i < names.size(); ++i)
    if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

namespace {
int requireField(const Recordset& rs, const QString& name) {
  const int i = rs.fieldIndex(name);
  if (i < 0) throw DbError(err::ItemNotFound, QStringLiteral("在此集合中找不到項目 '%1'。").arg(name));
  return i;
}
}  // namespace

QVariant Recordset::value(int index) {
  State& st = s();
  st.checkIndex(index);
  // While AddNew or Edit is pending, the buffer answers even without a current row, so a value
  // just set reads back before update.
  if (st.mode != State::Mode::None) return st.buffer[size_t(index)];
  if (bof() || eof()) throw noCurrentRecord();
  return st.rows[size_t(st.pos)][size_t(index)];
}

QVariant Recordset::value(const QString& name) { return value(requireField(*this, name)); }

QString Recordset::text(int index) { return detail::fieldText(value(index)); }

QString Recordset::text(const QString& name) { return text(requireField(*this, name)); }

double Recordset::number(int index) { return detail::fieldNumber(value(index)); }

double Recordset::number(const QString& name) { return number(requireField(*this, name)); }

bool Recordset::updatable() const { return !s().baseTable.isEmpty(); }

// Needs no current row and neither loads nor moves. Every field starts null and unset, so update
// inserts only what setValue gave and leaves the other columns to the table's defaults.
void Recordset::addNew() {
  State& st = s();
  if (st.baseTable.isEmpty())
    throw DbError(err::ReadOnly, QStringLiteral("無法更新，資料庫或物件是唯讀的。"));
  st.mode = State::Mode::AddNew;
  st.buffer.assign(size_t(st.names.size()), QVariant());
  st.dirty.assign(size_t(st.names.size()), false);
}

void Recordset::edit() {
  State& st = s();
  if (st.baseTable.isEmpty())
    throw DbError(err::ReadOnly, QStringLiteral("無法更新，資料庫或物件是唯讀的。"));
  if (bof() || eof()) throw noCurrentRecord();
  st.mode = State::Mode::Edit;
  // A second addNew or edit simply replaces the pending buffer.
  st.buffer = st.rows[size_t(st.pos)];
  st.dirty.assign(size_t(st.names.size()), false);
}

void Recordset::setValue(int index, const QVariant& value) {
  State& st = s();
  st.checkIndex(index);
  if (st.mode == State::Mode::None)
    throw DbError(err::NotEditing,
                  QStringLiteral("尚未執行 AddNew 或 Edit 就執行了 Update 或 CancelUpdate。"));
  // A field may be set again; it is written once, with its last value.
  st.buffer[size_t(index)] = value;
  st.dirty[size_t(index)] = true;
}

void Recordset::setValue(const QString& name, const QVariant& value) {
  setValue(requireField(*this, name), value);
}

void Recordset::update() {
  State& st = s();
  if (st.mode == State::Mode::None)
    throw DbError(err::NotEditing,
                  QStringLiteral("尚未執行 AddNew 或 Edit 就執行了 Update 或 CancelUpdate。"));
  // The dirty fields' values in field order, which is the order in which both the INSERT columns
  // and the SET list are built.
  QVariantList values;
  values.reserve(qsizetype(st.dirty.size()) + 1);
  for (size_t i = 0; i < st.dirty.size(); ++i)
    if (st.dirty[i]) values << st.buffer[i];
  if (st.mode == State::Mode::AddNew) {
    detail::Statement& ins = st.insertStatement();
    ins.bind(values);
    ins.step();
    // Reset right after the step, so the kept statement does not remain stepped until the next
    // append.
    sqlite3_reset(ins.get());
    const qint64 rowid = sqlite3_last_insert_rowid(st.conn->handle);
    // If the rows are not loaded yet, nothing is appended, because the first load reads the new
    // row from the table. Otherwise the row goes at the end, and a position at EOF moves along to
    // stay at EOF: count 3 with pos 3 becomes count 4 with pos 4.
    if (st.loaded) {
      const bool atEnd = st.pos >= st.count();
      st.rows.push_back(st.reread(rowid));
      st.rowids.push_back(rowid);
      if (atEnd) st.pos = st.count();
    }
  } else {
    const qint64 rowid = st.rowids[size_t(st.pos)];
    // With no field set, nothing is written and the cached row stays as it was.
    if (!values.isEmpty()) {
      QStringList sets;
      for (size_t i = 0; i < st.dirty.size(); ++i)
        if (st.dirty[i])
          sets << detail::quoteIdentifier(st.origins.at(qsizetype(i))) + QStringLiteral(" = ?");
      // Unlike the INSERT, the UPDATE is prepared on each call. The rowid is bound last, after the
      // SET values.
      detail::Statement upd(*st.conn,
                            QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?")
                                .arg(detail::quoteIdentifier(st.baseTable), sets.join(QLatin1Char(','))));
      values << rowid;
      upd.bind(values);
      upd.step();
      st.rows[size_t(st.pos)] = st.reread(rowid);
    }
  }
  // Edit mode ends only after the writes. If anything above throws, the mode and buffer remain, so
  // update can be called again or the change dropped with cancelUpdate.
  st.mode = State::Mode::None;
  st.buffer.clear();
  st.dirty.clear();
}

// Unlike update, this is accepted when no edit is pending. The cached rows are untouched.
void Recordset::cancelUpdate() {
  State& st = s();
  st.mode = State::Mode::None;
  st.buffer.clear();
  st.dirty.clear();
}

// Drops the state together with its kept statements, so every later call on this object throws
// through s().
void Recordset::close() { state_.reset(); }

}  // namespace tavo::db

#include "platform/db/connection.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/db/like.h"
#include "platform/db/openwork.h"
#include "platform/db/storedtext.h"
#include "platform/text/failureReason.h"
#include "platform/text/heartbeat.h"
#include "platform/text/numbers.h"
#include "platform/text/settingsfile.h"
#include "platform/text/text.h"

namespace tavo::db {

bool sameText(const QString& a, const QString& b) {
  const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
  return detail::collateBig5(nullptr, int(ua.size()), ua.constData(), int(ub.size()), ub.constData()) == 0;
}

namespace detail {

// Text order of the delivered files: Latin case and width ignored, Big5 order for Chinese. Plain ASCII
// on both sides, the common case of keys and paths, is compared without decoding.
int collateBig5(void*, int lengthA, const void* a, int lengthB, const void* b) {
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  if (lengthA == lengthB && std::memcmp(pa, pb, size_t(lengthA)) == 0) return 0;
  bool ascii = true;
  for (int i = 0; i < lengthA && ascii; ++i) ascii = pa[i] < 0x80;
  for (int i = 0; i < lengthB && ascii; ++i) ascii = pb[i] < 0x80;
  if (ascii) {
    const int n = std::min(lengthA, lengthB);
    for (int i = 0; i < n; ++i) {
      unsigned char ca = pa[i], cb = pb[i];
      if (ca >= 'A' && ca <= 'Z') ca = ca - 'A' + 'a';
      if (cb >= 'A' && cb <= 'Z') cb = cb - 'A' + 'a';
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
  }
  // Equal leading characters have equal keys: the order is decided from the first character that differs,
  // so only the rest of each text is decoded (paths share long leading parts).
  int same = 0;
  while (same < lengthA && same < lengthB && pa[same] == pb[same]) ++same;
  const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  while (same > 0 &&
         ((same < lengthA && continuation(pa[same])) || (same < lengthB && continuation(pb[same]))))
    --same;
  const QByteArrayView restA(pa + same, lengthA - same), restB(pb + same, lengthB - same);
  // Short rests are decoded on the stack: the comparison runs for every row a statement compares.
  constexpr qsizetype kShort = 128;
  if (restA.size() <= kShort && restB.size() <= kShort) {
    char16_t bufferA[kShort], bufferB[kShort];
    QStringDecoder decoderA(QStringDecoder::Utf8, kStoredTextFlags);
    QStringDecoder decoderB(QStringDecoder::Utf8, kStoredTextFlags);
    const QChar* endA = decoderA.appendToBuffer(reinterpret_cast<QChar*>(bufferA), restA);
    const QChar* endB = decoderB.appendToBuffer(reinterpret_cast<QChar*>(bufferB), restB);
    return text::compareBig5(QStringView(bufferA, endA - reinterpret_cast<QChar*>(bufferA)),
                             QStringView(bufferB, endB - reinterpret_cast<QChar*>(bufferB)));
  }
  return text::compareBig5(fromStoredUtf8(restA), fromStoredUtf8(restB));
}

namespace {

// How long a save waits for another program's save before it is refused as locked.
constexpr std::chrono::seconds kLockWait{5};

QString valueText(sqlite3_value* v) {
  return fromStoredUtf8(
      QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
}

// like(pattern, text): the LIKE operator with the patterns of likeMatch. The compiled pattern is kept
// with the statement while the pattern stays the same, and shared by every LIKE of the statement.
void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  using Compiled = std::shared_ptr<const LikePattern>;
  const auto* kept = static_cast<const Compiled*>(sqlite3_get_auxdata(ctx, 0));
  Compiled pattern = kept ? *kept : LikePattern::shared(valueText(argv[0]));
  if (!kept)
    sqlite3_set_auxdata(ctx, 0, new Compiled(pattern), [](void* p) { delete static_cast<Compiled*>(p); });
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  sqlite3_result_int(ctx, pattern->matchesUtf8(QByteArrayView(text, sqlite3_value_bytes(argv[1]))) ? 1 : 0);
}

QString objectName(const QString& message) {
  // "no such table: main.x" -> "x"
  QString name = message.section(QLatin1Char(':'), 1).trimmed();
  if (name.startsWith(QLatin1String("main."))) name = name.mid(5);
  return name;
}

}  // namespace

namespace {

// The reason of a failure in the user's words: the system's own reason where SQLite passes one on, else
// the reason of the result code, with the number in brackets; never SQLite's English message. A broken
// constraint names the column it concerns ("table.column"), which callers tell their keys apart by.
QString failureDetail(int code, const QString& message, int systemError) {
  using text::FailureReason;
  const int primary = code & 0xff;
  // The system's number is that of the connection's last file failure: it belongs to a file failure only,
  // and to a full database only when it says the disk is full.
  const bool fileFailure = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN ||
                           (primary == SQLITE_FULL && (systemError == ENOSPC || systemError == EDQUOT));
  if (fileFailure && systemError != 0 && text::systemFailureReason(systemError) != FailureReason::Other)
    return QStringLiteral("（%1）").arg(text::systemErrorText(systemError));
  FailureReason reason = FailureReason::Other;
  switch (primary) {
    case SQLITE_FULL:
      reason = FailureReason::DatabaseFull;
      break;
    case SQLITE_READONLY:
      reason = FailureReason::ReadOnly;
      break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      reason = FailureReason::NoPermission;
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      reason = FailureReason::DatabaseLocked;
      break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      reason = FailureReason::Damaged;
      break;
    case SQLITE_IOERR:
      reason = FailureReason::IoError;
      break;
    case SQLITE_CANTOPEN:
      reason = FailureReason::NotFound;
      break;
    case SQLITE_NOMEM:
      reason = FailureReason::NoMemory;
      break;
    case SQLITE_TOOBIG:
      reason = FailureReason::FileTooLarge;
      break;
    case SQLITE_CONSTRAINT: {
      const qsizetype at = message.indexOf(QLatin1String("failed: "));
      if (at >= 0) return QStringLiteral("（欄位 %1）").arg(message.mid(at + 8));
      // A trigger's own refusal: the text the structure gives it.
      return message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(message);
    }
    case SQLITE_ERROR:  // a statement the program got wrong: SQLite's words are the only ones that say where
      return message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(message);
    default:
      break;
  }
  if (reason == FailureReason::Other) return QStringLiteral("（資料庫錯誤 %1）").arg(code);
  return QStringLiteral("（%1，資料庫錯誤 %2）").arg(text::failureReasonText(reason)).arg(code);
}

}  // namespace

DbError sqliteError(int code, const QString& message, const QString& path, int systemError) {
  const QString detail = failureDetail(code, message, systemError);
  const QString file = path.isEmpty() ? QString() : QStringLiteral(" '%1'").arg(path);
  switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      return DbError(err::DuplicateKey,
                     QStringLiteral("所要求的變更無法完成，因為它會在索引或主索引鍵中產生重複的值。"
                                    "請變更含有重複資料的欄位值後再試一次。") +
                         detail);
    case SQLITE_CONSTRAINT_NOTNULL:
      return DbError(err::RequiredField, QStringLiteral("欄位不可以是空值 (Null)。") + detail);
    case SQLITE_CONSTRAINT_DATATYPE:
      return DbError(err::ConversionError, QStringLiteral("資料類型轉換錯誤。") + detail);
    default:
      break;
  }
  switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
      return DbError(3317, QStringLiteral("有一或多個值不符合欄位的驗證規則。") + detail);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return DbError(err::Locked, QStringLiteral("無法更新，資料目前被鎖定。") + detail);
    case SQLITE_READONLY:
      return DbError(err::ReadOnly, QStringLiteral("無法更新，資料庫或物件是唯讀的。") + detail);
    case SQLITE_NOTADB:
      return DbError(err::NotADatabase, QStringLiteral("無法辨認的資料庫格式%1。").arg(file));
    case SQLITE_CORRUPT:
      return DbError(err::Damaged, QStringLiteral("無法開啟資料庫%1，檔案可能已損毀。").arg(file) + detail);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_PERM:
      return DbError(err::DiskError, QStringLiteral("磁碟或網路錯誤%1。").arg(file) + detail);
    case SQLITE_ERROR:
      if (message.startsWith(QLatin1String("no such table")))
        return DbError(err::NoSuchTableOrQuery,
                       QStringLiteral("找不到輸入資料表或查詢 '%1'。請確定它存在，且名稱拼寫正確。")
                           .arg(objectName(message)));
      if (message.startsWith(QLatin1String("no such column")))
        return DbError(err::TooFewParameters, QStringLiteral("找不到欄位 '%1'。").arg(objectName(message)));
      return DbError(err::SyntaxError, QStringLiteral("SQL 陳述式錯誤。") + detail);
    default:
      return DbError(3000 + (code & 0xff), QStringLiteral("資料庫錯誤。") + detail);
  }
}

std::optional<DbError> changedOutside(Connection& c, bool writing) {
  if (checkFile(c.guard) == FileChange::None) return std::nullopt;
  return DbError(err::ChangedOutside, fileChangeMessage(changeToTell(c.guard), c.path, writing));
}

DbError sqliteError(Connection& c, int code, bool writing) {
  const QString message = QString::fromUtf8(sqlite3_errmsg(c.handle));
  // A failed write (for any reason but a broken rule) or a table the file no longer holds: whether another
  // program changed the file decides what the user is told. Other failed reads keep their own error.
  const bool brokenRule = (code & 0xff) == SQLITE_CONSTRAINT;
  if (!brokenRule && (writing || message.startsWith(QLatin1String("no such table")))) {
    if (auto changed = changedOutside(c, writing)) return *changed;
  }
  const int systemError = sqlite3_system_errno(c.handle);
  // A journal that another program made a link while the connection was open: SQLite will not open it.
  if (systemError == ELOOP && ((code & 0xff) == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_IOERR)) {
    const QString journal = c.path + QStringLiteral("-journal");
    if (QFileInfo(journal).isSymLink()) return DbError(err::DiskError, text::linkRefusedMessage(journal));
  }
  DbError error = sqliteError(code, message, c.path, systemError);
  // A read of a file that was whole when it was opened keeps the error of a damaged or missing file, told
  // in words that say what the other program did.
  const int primary = code & 0xff;
  if (c.opened && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR ||
                   primary == SQLITE_CANTOPEN)) {
    if (checkFile(c.guard) != FileChange::None)
      return DbError(error.number(), fileChangeMessage(changeToTell(c.guard), c.path, false));
  }
  return error;
}

Connection::~Connection() {
  for (auto& [sql, stmt] : cache) sqlite3_finalize(stmt);
  if (handle) sqlite3_close_v2(handle);
}

void Connection::configure() {
  sqlite3_extended_result_codes(handle, 1);
  // Another program's save holds the file: wait for it, looking often, so that a program saving again and
  // again never keeps this one out. The wait is shown (the busy cursor at once, the box after a moment) by
  // the job's own display or, where no job shows one, by the wait display, which stays until the save is
  // in or refused; inside the handler it only paints.
  sqlite3_busy_handler(
      handle,
      [](void*, int tries) {
        using Clock = std::chrono::steady_clock;
        thread_local Clock::time_point since;
        if (tries == 0) since = Clock::now();
        if (Clock::now() - since >= kLockWait) return 0;
        {
          const OpenWork inHandler(OpenWork::Handler);
          text::beatWaiting();
        }
        std::this_thread::sleep_for(tries < 50 ? std::chrono::milliseconds(1) : std::chrono::milliseconds(5));
        return 1;
      },
      nullptr);
  // Up to 256 MB of pages stay read between statements (taken only as pages are read): a search or list
  // reads every row of a book, and a book of 100,000 customers (140 MB) would otherwise be read from the
  // file again, a read call per page, each time.
  sqlite3_exec(handle, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
  // Never read through a map of the file: a file cut short by another program or an unreadable page of a
  // network file system would end the program with a signal, where a read call gives an error.
  sqlite3_exec(handle, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
  // A long statement beats as it runs, so the progress display comes up on time during it; the work is
  // open there, so the display only paints.
  sqlite3_progress_handler(
      handle, 20000,
      [](void*) {
        const OpenWork inHandler(OpenWork::Handler);
        text::heartbeat();
        return 0;
      },
      nullptr);
  sqlite3_create_collation_v2(handle, "BIG5", SQLITE_UTF8, nullptr, collateBig5, nullptr);
  sqlite3_create_function_v2(handle, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                             nullptr, likeFunction, nullptr, nullptr, nullptr);
}

sqlite3_stmt* Connection::take(const std::string& sql) {
  auto it = cache.find(sql);
  if (it != cache.end()) {
    sqlite3_stmt* stmt = it->second;
    cache.erase(it);
    return stmt;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc =
      sqlite3_prepare_v3(handle, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) throw sqliteError(*this, rc);
  // One statement at a time: whatever follows the first statement would otherwise be ignored silently.
  for (const char* p = tail; p && *p; ++p) {
    if (*p != ';' && !std::isspace(static_cast<unsigned char>(*p))) {
      sqlite3_finalize(stmt);
      throw DbError(err::SyntaxError, QStringLiteral("SQL 陳述式結尾之後還有字元。"));
    }
  }
  if (!stmt) throw DbError(err::SyntaxError, QStringLiteral("SQL 陳述式是空的。"));
  return stmt;
}

void Connection::giveBack(const std::string& sql, sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (cache.size() >= 64) {
    for (auto& [text, cached] : cache) sqlite3_finalize(cached);
    cache.clear();
  }
  if (!cache.emplace(sql, stmt).second) sqlite3_finalize(stmt);
}

Statement::Statement(Connection& c, const QString& sql) : c_(c), sql_(sql.toStdString()) {
  stmt_ = c_.take(sql_);
}

Statement::~Statement() {
  c_.giveBack(sql_, stmt_);
  statementGone(stmt_);
}

void Statement::bind(const QVariantList& params) {
  const int expected = sqlite3_bind_parameter_count(stmt_);
  if (expected != params.size())
    throw DbError(err::TooFewParameters,
                  QStringLiteral("參數數目不符，預期為 %1，收到 %2。").arg(expected).arg(params.size()));
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& v = params.at(i);
    const int n = i + 1;
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
      rc = sqlite3_bind_null(stmt_, n);
    } else {
      switch (v.typeId()) {
        case QMetaType::Bool:
          rc = sqlite3_bind_int(stmt_, n, v.toBool() ? 1 : 0);
          break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
          rc = sqlite3_bind_int64(stmt_, n, v.toLongLong());
          break;
        case QMetaType::Double:
        case QMetaType::Float:
          rc = sqlite3_bind_double(stmt_, n, v.toDouble());
          break;
        case QMetaType::QByteArray: {
          const QByteArray bytes = v.toByteArray();
          rc = sqlite3_bind_blob64(stmt_, n, bytes.isEmpty() ? "" : bytes.constData(), bytes.size(),
                                   SQLITE_TRANSIENT);
          break;
        }
        default: {
          // A null QString must still store the empty text, never Null.
          const QByteArray utf8 = v.toString().toUtf8();
          rc = sqlite3_bind_text64(stmt_, n, utf8.isEmpty() ? "" : utf8.constData(), utf8.size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
          break;
        }
      }
    }
    if (rc != SQLITE_OK) throw sqliteError(c_, rc);
  }
}

bool Statement::step() {
  // Beaten before the statement is open: at its first step outside a transaction events may run, between
  // two rows (or inside a transaction) the display only paints.
  text::heartbeat();
  statementStepping(stmt_);
  // A read inside a transaction belongs to the save that the transaction makes. Asked before the step,
  // since a failure may end the transaction.
  const bool writing = !sqlite3_stmt_readonly(stmt_) || !sqlite3_get_autocommit(c_.handle);
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) {
    workMayHaveClosed();
    return false;
  }
  DbError error = sqliteError(c_, rc, writing);
  sqlite3_reset(stmt_);
  workMayHaveClosed();
  throw error;
}

QVariant Statement::column(int index) const {
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt_, index));
    case SQLITE_TEXT:
      return QVariant(
          fromStoredUtf8(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index)),
                                        sqlite3_column_bytes(stmt_, index))));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, index)),
                                 sqlite3_column_bytes(stmt_, index)));
    default:
      return QVariant();
  }
}

QString fieldText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  if (value.typeId() == QMetaType::Double) return text::numberText(value.toDouble());
  return value.toString();
}

double fieldNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
      return value.toDouble();
    case QMetaType::QString:
      return text::readNumber(value.toString());
    default:
      return 0;
  }
}

DbError noCurrentRecord() { return DbError(err::NoCurrentRecord, QStringLiteral("沒有目前的記錄。")); }

DbError itemNotFound(int index) {
  return DbError(err::ItemNotFound, QStringLiteral("在此集合中找不到項目 %1。").arg(index));
}

QString quoteIdentifier(const QString& name) {
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace detail
}  // namespace tavo::db

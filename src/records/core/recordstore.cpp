#include "records/core/recordstore.h"

#include <algorithm>

#include "library/data/librarydata.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "shell/core/passwordHash.h"

namespace tavo::records {
namespace {

QList<int> range(int from, int to) {
  QList<int> r;
  for (int i = from; i <= to; ++i) r << i;
  return r;
}

}  // namespace

const BookSpec& bookSpec(Book book) {
  static const BookSpec specs[] = {
      {
          .book = Book::Customers,
          .table = QStringLiteral("客戶"),
          .numberField = QStringLiteral("客戶編號"),
          .keyField = QStringLiteral("客戶名稱"),
          .fieldCount = 35,
          .writtenPositions = range(0, 34),
          .integerPositions = {},
          .listedFields = {QStringLiteral("客戶編號"), QStringLiteral("客戶名稱"), QStringLiteral("公司地址"),
                           QStringLiteral("電話1"), QStringLiteral("連絡人"), QStringLiteral("連絡人大哥大")},
          .typeQuery = QStringLiteral("Tp4C"),
          .duplicateMessage = QStringLiteral("客戶名稱重複"),
          .selectPrompt = QStringLiteral("請先選取表格中一個客戶"),
      },
      {
          .book = Book::Vendors,
          .table = QStringLiteral("廠商"),
          .numberField = QStringLiteral("廠商編號"),
          .keyField = QStringLiteral("廠商名稱"),
          .fieldCount = 38,
          .writtenPositions = range(0, 37),
          .integerPositions = {35},
          .listedFields = {QStringLiteral("廠商編號"), QStringLiteral("廠商名稱"), QStringLiteral("公司地址"),
                           QStringLiteral("電話1"), QStringLiteral("連絡人"), QStringLiteral("連絡人大哥大")},
          .typeQuery = QStringLiteral("Tp4P"),
          .duplicateMessage = QStringLiteral("廠商名稱重複"),
          .selectPrompt = QStringLiteral("請先選取表格中一個廠商"),
      },
      {
          .book = Book::Staff,
          .table = QStringLiteral("員工"),
          .numberField = QStringLiteral("員工編號"),
          .keyField = QStringLiteral("中文姓名"),
          .fieldCount = 19,
          .writtenPositions = range(0, 15) << 18,
          .integerPositions = {},
          .listedFields = {QStringLiteral("員工編號"), QStringLiteral("中文姓名"), QStringLiteral("地址"),
                           QStringLiteral("住家電話"), QStringLiteral("行動電話")},
          .typeQuery = QString(),
          .duplicateMessage = QStringLiteral("員工姓名重複"),
          .selectPrompt = QStringLiteral("請先選取表格中一個員工姓名"),
      },
  };
  return specs[int(book)];
}

// Table and field names below come from the book specs, never from input; every value is bound.
RecordStore::RecordStore(std::shared_ptr<db::Database> database, Book book)
    : db_(std::move(database)), spec_(bookSpec(book)) {}

std::vector<ListedRecord> RecordStore::list() const {
  // Staff have no type field: their listing reads an empty one in its place. Only the listed fields are
  // read, each straight from the row into its text.
  const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4, %5")
                          .arg(spec_.listedFields.join(QStringLiteral(", ")),
                               spec_.typeQuery.isEmpty() ? QStringLiteral("''") : QStringLiteral("type"),
                               spec_.table, spec_.numberField, spec_.keyField);
  const int n = int(spec_.listedFields.size());
  std::vector<ListedRecord> rows;
  for (db::RowReader row(*db_, sql); row.next();) {
    ListedRecord& r = rows.emplace_back();
    r.fields.reserve(n);
    for (int i = 0; i < n; ++i) r.fields << row.text(i);
    r.type = row.text(n);
  }
  return rows;
}

const QStringList& RecordStore::fieldNames() const {
  if (!fieldNames_) fieldNames_ = db_->fieldNames(spec_.table);
  return *fieldNames_;
}

namespace {
// A record is read without its stored password: the staff row comes back with pass empty.
QString readColumns(Book book) {
  if (book != Book::Staff) return QStringLiteral("*");
  return QStringLiteral(
      "員工編號, 中文姓名, 英文姓名, 部門, 身分字號, 地址, 郵遞區號, 電子郵件, 住家電話, 行動電話, 生日, "
      "僱用日期, 薪水, 緊急連絡人姓名, 緊急連絡人電話, 備註, 權限, NULL, 職稱");
}
}  // namespace

std::optional<QStringList> RecordStore::read(const QString& key) const {
  auto rs = db_->openRecordset(QStringLiteral("SELECT %3 FROM %1 WHERE %2 = ?")
                                   .arg(spec_.table, spec_.keyField, readColumns(spec_.book)),
                               {key}, db::RecordsetType::Snapshot);
  if (rs.eof()) return std::nullopt;
  QStringList values;
  for (int i = 0; i < rs.fieldCount(); ++i) values << rs.text(i);
  return values;
}

void RecordStore::write(db::Recordset& rs, const QStringList& values) const {
  for (int pos : spec_.writtenPositions) {
    const QString text = pos < values.size() ? values.at(pos) : QString();
    if (spec_.integerPositions.contains(pos))
      rs.setValue(pos, text.trimmed().toLongLong());
    else
      rs.setValue(pos, text);
  }
}

namespace {
// Unique keys besides the book's name, each with the message of its own box.
struct OtherUniqueKey {
  Book book;
  const char16_t* field;
  const char16_t* message;
};
constexpr OtherUniqueKey kOtherUniqueKeys[] = {{Book::Staff, u"英文姓名", u"英文姓名重複"}};

// A duplicate key in the book's own words, naming the box whose value is taken; any other error as it
// came. The database names the clashing column as "table.column".
template <class F>
void storing(const BookSpec& spec, F&& f) {
  try {
    f();
  } catch (const db::DbError& e) {
    if (e.number() != db::err::DuplicateKey) throw;
    for (const OtherUniqueKey& key : kOtherUniqueKeys) {
      if (key.book == spec.book &&
          e.description().contains(spec.table + u'.' + QString::fromUtf16(key.field)))
        throw db::DbError(db::err::DuplicateKey, QString::fromUtf16(key.message));
    }
    throw db::DbError(db::err::DuplicateKey, spec.duplicateMessage);
  }
}
}  // namespace

void RecordStore::add(const QStringList& values) const {
  storing(spec_, [&] {
    db::Transaction tx(*db_);
    auto rs = db_->openRecordset(spec_.table);
    rs.addNew();
    write(rs, values);
    rs.update();
    tx.commit();
  });
}

bool RecordStore::update(const QString& key, const QStringList& values) const {
  bool found = false;
  // One transaction from the read to the write, so a file changed under the book is told as such.
  storing(spec_, [&] {
    db::Transaction tx(*db_);
    auto rs = db_->openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(spec_.table, spec_.keyField), {key});
    if (rs.eof()) return;
    found = true;
    rs.edit();
    write(rs, values);
    rs.update();
    tx.commit();
  });
  return found;
}

int RecordStore::remove(const QString& key) const {
  db::Transaction tx(*db_);
  const int n =
      db_->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(spec_.table, spec_.keyField), {key});
  if (spec_.book == Book::Vendors) {
    db_->execute(QStringLiteral("DELETE FROM 商vs工 WHERE 廠商名稱 = ?"), {key});
    db_->execute(QStringLiteral("DELETE FROM 商vs料 WHERE 廠商名稱 = ?"), {key});
  }
  tx.commit();
  return n;
}

QStringList RecordStore::numbersWithPrefix(const QString& prefix) const {
  QStringList numbers;
  for (auto rs = db_->openRecordset(
           QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE ?").arg(spec_.numberField, spec_.table),
           {prefix + u'*'}, db::RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    numbers << rs.text(0);
  return numbers;
}

QStringList RecordStore::typeFilter() const {
  QStringList types;
  if (spec_.typeQuery.isEmpty()) return types;
  // What the stored query offers: every type once as the collation compares (a missing one as the empty
  // text), in its order. The table gives its few distinct stored texts by their bytes, which is quick;
  // those the collation holds equal are then made one here.
  for (db::RowReader row(*db_, QStringLiteral("SELECT DISTINCT type FROM %1").arg(spec_.table)); row.next();)
    types << row.text(0);
  std::stable_sort(types.begin(), types.end(),
                   [](const QString& a, const QString& b) { return text::compareBig5(a, b) < 0; });
  types.erase(std::unique(types.begin(), types.end(),
                          [](const QString& a, const QString& b) { return text::compareBig5(a, b) == 0; }),
              types.end());
  return types;
}

std::vector<City> RecordStore::cities() const {
  std::vector<City> cities;
  for (auto rs = db_->openRecordset(QStringLiteral("縣市"), {}, db::RecordsetType::Snapshot); !rs.eof();
       rs.moveNext())
    cities.push_back({rs.text(1), rs.text(2)});
  return cities;
}

QStringList RecordStore::staffNames() const {
  QStringList names;
  for (auto rs =
           db_->openRecordset(QStringLiteral("SELECT 中文姓名 FROM 員工"), {}, db::RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    names << rs.text(0);
  return names;
}

QStringList RecordStore::lookupList(int index) const { return library::readLookupList(*db_, index); }

bool RecordStore::staffHasPassword(const QString& name) const {
  auto rs = db_->openRecordset(QStringLiteral("SELECT pass FROM 員工 WHERE 中文姓名 = ?"), {name},
                               db::RecordsetType::Snapshot);
  return !rs.eof() && !rs.text(0).isEmpty();
}

PasswordChange RecordStore::changeStaffPassword(const QString& name, const QString& oldPassword,
                                                const QString& newPassword, const QString& confirmation,
                                                bool mayEditStaff) const {
  db::Transaction tx(*db_);
  auto rs = db_->openRecordset(QStringLiteral("SELECT pass FROM 員工 WHERE 中文姓名 = ?"), {name},
                               db::RecordsetType::Snapshot);
  if (rs.eof()) return PasswordChange::WrongPassword;
  const QString stored = rs.text(0);
  rs.close();
  if (stored.isEmpty()) {
    // No password yet: anyone could give the empty one, so only a staff editor may set the first.
    if (!oldPassword.isEmpty()) return PasswordChange::WrongPassword;
    if (!mayEditStaff) return PasswordChange::NoStaffEditRight;
  } else if (!shell::verifyPassword(stored, oldPassword)) {
    return PasswordChange::WrongPassword;
  }
  if (newPassword != confirmation) return PasswordChange::ConfirmationDiffers;
  if (newPassword.isEmpty()) return PasswordChange::EmptyPassword;
  db_->execute(QStringLiteral("UPDATE 員工 SET pass = ? WHERE 中文姓名 = ?"),
               {shell::hashPassword(newPassword), name});
  tx.commit();
  return PasswordChange::Changed;
}

}  // namespace tavo::records

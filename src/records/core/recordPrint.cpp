#include "records/core/recordPrint.h"

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/workbook/workbook.h"

namespace tavo::records {

using db::Recordset;
using db::RecordsetType;
using workbook::BorderIndex;
using workbook::Workbook;

namespace {

// The whole table in number order. The table and field names are the book's own constants; nothing the
// user chose enters the statement.
Recordset openBook(db::Database& db, Book book) {
  const BookSpec& spec = bookSpec(book);
  return db.openRecordset(QStringLiteral("select * from %1 order by %2").arg(spec.table, spec.numberField),
                          {}, RecordsetType::Snapshot);
}

Workbook openTemplate(const QString& relative) {
  return Workbook::open(text::programFolder() + QLatin1Char('/') + relative);
}

QString withoutSemicolons(QString text) { return text.remove(u';'); }

// The position of a field in the result; a table without it fails as a missing field does.
int fieldOf(const Recordset& rs, const QString& name) {
  const int index = rs.fieldIndex(name);
  if (index < 0)
    throw db::DbError(db::err::ItemNotFound, QStringLiteral("在此集合中找不到項目 '%1'。").arg(name));
  return index;
}

}  // namespace

QString listTemplate(Book book) {
  switch (book) {
    case Book::Customers:
      return QStringLiteral("Pother/客戶資料.xlsx");
    case Book::Vendors:
      return QStringLiteral("Pother/廠商資料.xlsx");
    case Book::Staff:
      return QStringLiteral("Pother/員工資料.xlsx");
  }
  return {};
}

QString labelTemplate() { return QStringLiteral("Pother/Label.xlsx"); }

QStringList listPrintFields(db::Database& db, Book book) {
  QStringList names = db.fieldNames(bookSpec(book).table);
  names.removeIf([book](const QString& name) {
    if (book != Book::Staff) return name == QLatin1String("type");
    return name.compare(QLatin1String("Pass"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("權限"), Qt::CaseInsensitive) == 0;
  });
  return names;
}

Workbook fillRecordList(db::Database& db, Book book, const QStringList& names,
                        const PrintProgress& progress) {
  Workbook wb = openTemplate(listTemplate(book));
  auto& ws = wb.worksheet(1);
  Recordset rs = openBook(db, book);
  QList<int> fields;
  for (const QString& name : names) fields << fieldOf(rs, name);
  const int n = int(names.size());
  for (int i = 0; i < n; ++i) ws.cell(2, i + 1).setValue(names[i]);
  const int total = rs.recordCount();
  int row = 3;
  for (; !rs.eof(); rs.moveNext(), ++row) {
    // Text cells, so telephones, postcodes and numbers with leading zeros keep them.
    for (int i = 0; i < n; ++i) ws.cell(row, i + 1).setValue(withoutSemicolons(rs.text(fields[i])));
    if (progress) progress(row - 2, total);
  }
  if (n > 0) {
    auto header = ws.range(2, 1, 2, n);
    for (BorderIndex edge : {BorderIndex::EdgeLeft, BorderIndex::EdgeTop, BorderIndex::EdgeBottom,
                             BorderIndex::EdgeRight, BorderIndex::InsideVertical})
      header.setBorder(edge);
  }
  return wb;
}

Workbook fillMailingLabels(db::Database& db, Book book, const PrintProgress& progress) {
  const BookSpec& spec = bookSpec(book);
  Workbook wb = openTemplate(labelTemplate());
  auto& ws = wb.worksheet(1);
  Recordset rs = openBook(db, book);
  const int postcode = fieldOf(rs, QStringLiteral("郵遞區號"));
  const int address = fieldOf(rs, QStringLiteral("公司地址"));
  const int name = fieldOf(rs, spec.keyField);
  const int contact = fieldOf(rs, QStringLiteral("連絡人"));
  const int number = fieldOf(rs, spec.numberField);
  const int total = rs.recordCount();
  for (int k = 0; !rs.eof(); rs.moveNext(), ++k) {
    const int top = 2 + 5 * (k / 3), column = 1 + k % 3;
    ws.cell(top, column).setValue(rs.text(postcode));
    ws.cell(top + 1, column).setValue(withoutSemicolons(rs.text(address)));
    ws.cell(top + 2, column).setValue(QStringLiteral("    ") + rs.text(name));
    ws.cell(top + 3, column).setValue(rs.text(contact) + QStringLiteral("  君 啟     ") + rs.text(number));
    if (progress) progress(k + 1, total);
  }
  return wb;
}

}  // namespace tavo::records

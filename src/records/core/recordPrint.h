#pragma once
// The record books' prints, without widgets: a book as a list of chosen columns and the customers or
// vendors as mailing labels, each written into the first worksheet of an in-memory copy of its template
// in the program folder's Pother/ folder. The windows save and show the workbook these return.
#include <QString>
#include <QStringList>
#include <functional>

#include "records/core/recordstore.h"

namespace tavo::workbook {
class Workbook;
}

namespace tavo::records {

// Called with the records written and the records in all, as the fill goes.
using PrintProgress = std::function<void(int done, int total)>;

// The template's path relative to the program folder: "Pother/客戶資料.xlsx", ... and "Pother/Label.xlsx".
QString listTemplate(Book book);
QString labelTemplate();

// The names a book's list offers, in table order: every field but "type" (exact letter case) for
// customers and vendors, every field but Pass and 權限 (any letter case) for staff. Throws DbError.
QStringList listPrintFields(db::Database& db, Book book);

// Row 2: the names, with a thin border round and between them; from row 3 one record per row in number
// order, every value as text with ";" removed (Null: empty). Row 1 is the template's. Throws DbError
// (a name the table does not have is 3265) or WorkbookError.
workbook::Workbook fillRecordList(db::Database& db, Book book, const QStringList& names,
                                  const PrintProgress& progress = {});

// Customers or vendors in number order, three labels across in bands of five rows from row 2: postcode,
// address without ";", four blanks and the name, then the contact, "  君 啟", five blanks and the number.
// Throws DbError or WorkbookError.
workbook::Workbook fillMailingLabels(db::Database& db, Book book, const PrintProgress& progress = {});

}  // namespace tavo::records

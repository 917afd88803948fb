#pragma once
// What the record books' print windows share: the caption, the edit right that every print of a book
// needs, and the run of one print from template to shown workbook.
#include <QString>
#include <functional>

class QWidget;

#include "records/core/recordPrint.h"
#include "shell/printMessages.h"

namespace tavo::workbook {
class Workbook;
}

namespace tavo::records {

// "客戶資料列印", "廠商資料列印", "員工資料列印".
QString printCaption(Book book);
// The book's edit right: the lists show every field of the book (the staff list its 身分字號 and 薪水),
// so a user who may not edit it prints nothing of it.
bool mayPrint(Book book);

// One print of `book` into a copy of the template at `templatePath` (relative to the program folder):
// without the book's edit right nothing happens. A missing template, a database or workbook error and a
// spreadsheet program that cannot be started after the save (the message names the saved file) are
// shown here, after the progress has stopped, and give false; nothing half-written stays in output/.
// True when the workbook was saved and opened; `savedPath` then receives the saved file.
bool runRecordPrint(Book book, const QString& templatePath,
                    const std::function<workbook::Workbook(db::Database&, const PrintProgress&)>& fill,
                    QString* savedPath = nullptr);

// The "no spreadsheet program" warning when none is installed; true when the print may go on.
using shell::spreadsheetProgramPresent;

// The labels of the customers or vendors (PrintMailingLabels): the spreadsheet check, then the print.
bool PrintMailingLabels(Book book, QString* savedPath = nullptr);

}  // namespace tavo::records

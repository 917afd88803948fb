#include "library/libraryPrint.h"

#include <algorithm>
#include <functional>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/text/text.h"
#include "platform/workbook/workbook.h"
#include "shell/printMessages.h"

namespace tavo::library {

using tavo::db::Database;
using tavo::db::Recordset;
using tavo::db::RecordsetType;
using tavo::workbook::Worksheet;

namespace {

const QString kHeadingMark = QStringLiteral("：");

// Called with the rows done and the rows in all, so the progress dialog can follow the fill.
using Progress = std::function<void(int done, int total)>;

// Thin lines round and inside the block the print filled, so the list prints as one table.
void boxRows(Worksheet& ws, int lastRow, int lastColumn) {
  if (lastRow >= 3 && lastColumn >= 1) ws.range(3, 1, lastRow, lastColumn).setBorders();
}

bool differs(const QString& a, const QString& b) { return tavo::text::compareBig5(a, b) != 0; }

// The twelve printed lookup lists in column order (the thirteenth, sc, is not printed). Ties of the
// order number keep the order the rows were stored in.
const char* const kLookupStatements[] = {
    "select u from u order by sort, _rowid_",       "select 行 from 行業 order by sort, _rowid_",
    "select 地 from 地區 order by sort, _rowid_",   "select 收 from 收款 order by sort, _rowid_",
    "select 付 from 付款 order by sort, _rowid_",   "select ps from ps order by sort, _rowid_",
    "select 工班 from 工班 order by w_id, _rowid_", "select 材料 from 材料 order by p_id, _rowid_",
    "select 案 from 案 order by sort, _rowid_",     "select tp from Ctp order by tp_id, _rowid_",
    "select tp from Ptp order by tp_id, _rowid_",   "select ps from Qps order by sort, _rowid_",
};

void PrintLookupLists(Database& db, Worksheet& ws, const Progress& progress) {
  const int lists = static_cast<int>(std::size(kLookupStatements));
  int lastRow = 2;
  for (int i = 0; i < lists; ++i) {
    int row = 3;
    for (Recordset rs =
             db.openRecordset(QString::fromUtf8(kLookupStatements[i]), {}, RecordsetType::Snapshot);
         !rs.eof(); rs.moveNext())
      ws.cell(row++, i + 1).setValue(rs.value(0));
    lastRow = std::max(lastRow, row - 1);
    progress(i + 1, lists);
  }
  boxRows(ws, lastRow, lists);
}

// Pk2a: each category in row 3 of columns 1, 3, 5, ..., its areas from row 3 down in the column to its
// right.
void PrintCategories(Database& db, Worksheet& ws, const Progress& progress) {
  Recordset rs = db.openRecordset(QStringLiteral("Pk2a"), {}, RecordsetType::Snapshot);
  if (rs.eof()) return;
  const int total = rs.recordCount();
  QString current = rs.text(0);
  int headingColumn = 1;
  int areaRow = 3;
  int lastRow = 3;
  ws.cell(3, headingColumn).setValue(current + kHeadingMark);
  for (int done = 0; !rs.eof(); rs.moveNext()) {
    const QString category = rs.text(0);
    if (differs(category, current)) {
      headingColumn += 2;
      current = category;
      ws.cell(3, headingColumn).setValue(current + kHeadingMark);
      areaRow = 3;
    }
    ws.cell(areaRow, headingColumn + 1).setValue(rs.value(1));
    lastRow = std::max(lastRow, areaRow);
    ++areaRow;
    progress(++done, total);
  }
  boxRows(ws, lastRow, headingColumn + 1);
}

// Pt2w: the title in A1, then one row per work from row 3 (work, unit, cost, ratio in columns 2 to 5),
// with the work type's name in column 1 of the first row of each type.
void PrintWorkTypes(Database& db, Worksheet& ws, const Progress& progress) {
  ws.cell(1, 1).setValue(QStringLiteral("工程種類列表："));
  Recordset rs = db.openRecordset(QStringLiteral("Pt2w"), {}, RecordsetType::Snapshot);
  if (rs.eof()) return;
  const int total = rs.recordCount();
  QString current = rs.text(0);
  ws.cell(3, 1).setValue(current + kHeadingMark);
  int row = 3;
  for (; !rs.eof(); rs.moveNext(), ++row) {
    const QString workType = rs.text(0);
    if (differs(workType, current)) {
      ws.cell(row, 1).setValue(workType + kHeadingMark);
      current = workType;
    }
    for (int field = 1; field <= 4; ++field) ws.cell(row, field + 1).setValue(rs.value(field));
    progress(row - 2, total);
  }
  boxRows(ws, row - 1, 5);
}

// Pt2w2d: one row per sub-item from row 3 (sub-item and markup in columns 3 and 4), with the work
// type's and the work's names in columns 1 and 2 of the first row of each work.
void PrintSubItems(Database& db, Worksheet& ws, const Progress& progress) {
  Recordset rs = db.openRecordset(QStringLiteral("Pt2w2d"), {}, RecordsetType::Snapshot);
  if (rs.eof()) return;
  const int total = rs.recordCount();
  QString currentType = rs.text(0);
  QString currentWork = rs.text(1);
  ws.cell(3, 1).setValue(currentType + kHeadingMark);
  ws.cell(3, 2).setValue(currentWork + kHeadingMark);
  int row = 3;
  for (; !rs.eof(); rs.moveNext(), ++row) {
    const QString workType = rs.text(0);
    const QString work = rs.text(1);
    // A work of the same name under the next work type gets its own heading too: sub-items belong to a
    // work name, so running on would list them twice under the first type's name.
    if (differs(work, currentWork) || differs(workType, currentType)) {
      ws.cell(row, 1).setValue(workType + kHeadingMark);
      ws.cell(row, 2).setValue(work + kHeadingMark);
      currentType = workType;
      currentWork = work;
    }
    ws.cell(row, 3).setValue(rs.value(2));
    ws.cell(row, 4).setValue(rs.value(3));
    progress(row - 2, total);
  }
  boxRows(ws, row - 1, 4);
}

void fill(LibraryPrint which, Database& db, Worksheet& ws, const Progress& progress) {
  switch (which) {
    case LibraryPrint::LookupLists:
      return PrintLookupLists(db, ws, progress);
    case LibraryPrint::Categories:
      return PrintCategories(db, ws, progress);
    case LibraryPrint::WorkTypes:
      return PrintWorkTypes(db, ws, progress);
    case LibraryPrint::SubItems:
      return PrintSubItems(db, ws, progress);
  }
}

}  // namespace

QString libraryListTemplate(LibraryPrint which) {
  switch (which) {
    case LibraryPrint::LookupLists:
      return QStringLiteral("Pother/其他詞庫.xlsx");
    case LibraryPrint::Categories:
      return QStringLiteral("Pother/工程類別.xlsx");
    case LibraryPrint::WorkTypes:
      return QStringLiteral("Pother/工程種類.xlsx");
    case LibraryPrint::SubItems:
      return QStringLiteral("Pother/細項加成.xlsx");
  }
  return {};
}

bool printLibraryList(LibraryPrint which, Database& db, QString* savedPath) {
  if (savedPath) savedPath->clear();
  if (!shell::spreadsheetProgramPresent()) return false;
  const QString templatePath = tavo::text::programFolder() + QLatin1Char('/') + libraryListTemplate(which);
  return shell::runTemplatePrint(
      templatePath,
      [&](const std::function<void(int, int)>& progress) {
        auto book = tavo::workbook::Workbook::open(templatePath);
        fill(which, db, book.worksheet(1), progress);
        return book;
      },
      savedPath);
}

}  // namespace tavo::library

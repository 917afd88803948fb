#pragma once
// The library's list prints as data: which lists there are, the template each fills and the filling of
// its sheet from the main database. Running a print (progress, saving, opening, messages) is the
// windows library's (library/libraryPrint.h).
#include <QString>
#include <functional>

namespace tavo::db {
class Database;
}
namespace tavo::workbook {
class Worksheet;
}

namespace tavo::library {

// The four "列印" buttons of the library window.
enum class LibraryPrint {
  LookupLists,  // cmdPo: the lookup lists, one per column           -> Pother/其他詞庫.xlsx
  Categories,   // cmdPrK: categories with their areas (Pk2a)        -> Pother/工程類別.xlsx
  WorkTypes,    // cmdPrt: work types with their works (Pt2w)        -> Pother/工程種類.xlsx
  SubItems,     // cmdPrd: works with their sub-items (Pt2w2d)       -> Pother/細項加成.xlsx
};

// The template's path relative to the program folder, e.g. "Pother/工程類別.xlsx".
QString libraryListTemplate(LibraryPrint which);

// Called with the rows done and the rows in all, so a progress display can follow the fill.
using ListPrintProgress = std::function<void(int done, int total)>;

// Writes the list into the first sheet of its template from `db`; throws tavo::db::DbError or
// tavo::workbook::WorkbookError as the layers do.
void fillLibraryList(LibraryPrint which, tavo::db::Database& db, tavo::workbook::Worksheet& ws,
                     const ListPrintProgress& progress);

}  // namespace tavo::library

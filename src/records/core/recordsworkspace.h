#pragma once
// What the record books remember for the whole run, whatever happens to their windows: one per run,
// made by the program and handed to every book window it opens (the toolbar's and the quotation's
// customer pick alike), so a book opened again starts where the last one left off.
#include <QString>

#include "records/core/recordstore.h"

namespace tavo::records {

// One book's memory: the edit mode ("AddF", "EditF", "QureF" or empty), the record last selected in the
// list and the prefix that a save or a delete lists again.
struct BookState {
  QString EditMode;
  QString RememberedPrefix;
  QString SelectedName;
};

struct RecordsWorkspace {
  BookState customers, vendors, staff;
  // The vendor book's link kind last listed or edited: "w" crews, "p" materials.
  QString LinkMode;
  // The text 全文搜尋 was last given: the next search of any book offers it.
  QString LastSearchText;

  BookState& book(Book b) { return b == Book::Customers ? customers : b == Book::Vendors ? vendors : staff; }
};

}  // namespace tavo::records

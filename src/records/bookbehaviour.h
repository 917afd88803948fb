#pragma once
// What one record book does its own way inside the shared RecordEditor: its detail frame and the
// controls it adds to the strip, its lookup lists, how it shows and stores a record and its own
// commands (the vendor's crew and material links, the staff's password frame). The editor runs every
// command the three books share and calls these hooks at the points where a book differs.
#include <QList>
#include <memory>

class QWidget;

namespace tavo::records {

class RecordEditor;
enum class Book;

class BookBehaviour {
 public:
  explicit BookBehaviour(RecordEditor& editor) : w(editor) {}
  virtual ~BookBehaviour() = default;
  BookBehaviour(const BookBehaviour&) = delete;
  BookBehaviour& operator=(const BookBehaviour&) = delete;

  // The book's own controls of the filter strip and the button row.
  virtual void buildStrip() {}
  // Fills Frame1 with the detail controls, in ascending field position.
  virtual void buildFrame() = 0;
  // Entry boxes beyond the filters where Enter does not move on.
  virtual QList<QWidget*> keepEnter() { return {}; }
  // The list of cbTp, loaded before the type filter that is read from the same rows.
  virtual void loadTypes() {}
  // The other lookup lists of the detail form, as the book opens.
  virtual void loadLookups() = 0;
  // After the first listing.
  virtual void opened() {}
  // Shows the selected record in the detail frame (ShowSelected).
  virtual void show();
  // Stores the record being added or edited (確定).
  virtual void save();
  // After a record's values went into the boxes.
  virtual void filled() {}
  virtual void addStarted() {}
  virtual void editStarted() {}
  virtual void panesEnabled(bool) {}

 protected:
  // Loads the library's list number `list` into the combo box named `box`.
  void loadList(const char* box, int list);
  // The lists of the customer and vendor forms: cities, staff names, industries, regions and, in cb7,
  // the terms list `termsList`.
  void loadCompanyLists(int termsList);

  RecordEditor& w;
};

std::unique_ptr<BookBehaviour> customerBehaviour(RecordEditor& editor);
std::unique_ptr<BookBehaviour> vendorBehaviour(RecordEditor& editor);
std::unique_ptr<BookBehaviour> staffBehaviour(RecordEditor& editor);

}  // namespace tavo::records

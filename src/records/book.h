#pragma once
// A record book inside the shared RecordEditor, the way a per-kind editor adds its page to a shared
// frame: the editor keeps the filter strip, the list, the button row and the number and name boxes T1
// and T2, and offers each book a BookHost; the book owns every other control of its window, builds its
// detail frame into the host's frame through the host's field slots, and answers the hooks below where
// the books differ.
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>

#include "records/detailpane.h"

namespace tavo::ui {
class BusyIndicator;
}

class QAbstractItemModel;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tavo::records {

class RecordStore;
class BookModel;
enum class Book;

// The customer the book hands back to a quotation: name, site address (city then address), telephone
// (area code then number), fax and contact person.
struct CustomerPick {
  QString name, address, telephone, fax, contact;
  bool operator==(const CustomerPick&) const = default;
};

// What the editor offers the book it holds.
class BookHost {
 public:
  // The window: the parent of the book's strip controls and of its connections, and where the book
  // finds its controls by object name.
  virtual QWidget& widget() = 0;
  virtual Book book() const = 0;
  // The book's request to select a record first, for a command that needs one.
  virtual QString selectPrompt() const = 0;
  // The name of the record the list selected; empty when none is.
  virtual QString selectedName() const = 0;
  // What the window is doing: "AddF" adding, "EditF" editing a record, "QureF" listing a full-text
  // search; otherwise empty.
  virtual QString editMode() const = 0;
  // Which of the vendors' link lists (crews or materials) the window works with now.
  virtual QString linkMode() const = 0;
  virtual void setLinkMode(const QString& mode) = 0;
  // The detail frame, and the three buttons in it the book places: 修改, 確定, 取消.
  virtual QGroupBox* frame() = 0;
  struct EditButtons {
    QPushButton *edit, *save, *cancel;
  };
  virtual EditButtons editButtons() = 0;
  // An editable filter box of the strip, at twips, showing `text` as its caption: only an entry chosen
  // from its list lists.
  virtual QComboBox* addFilterBox(const char* name, const QString& text, int left, int top, int width,
                                  int height) = 0;
  // Names and places the control of one field, puts its caption at its left and gives it the field's
  // slot, which the show, the edit load, the store and the search walk; the caption, when it has one.
  virtual QLabel* addField(const pane::ControlSpec& c, QWidget* control) = 0;
  // The number box T1 and the name box T2 (once the frame is built).
  virtual QLineEdit* numberBox() = 0;
  virtual QLineEdit* nameBox() = 0;
  // The book's store and the model over it; null when the main database did not open.
  virtual RecordStore* store() = 0;
  virtual BookModel* bookModel() = 0;
  // The database error of the open, shown, when there is no store; true then.
  virtual bool refuseWithoutDatabase() = 0;
  // Reloads the rows and lists those `filter` keeps once `narrow` has set it up. Failed (the error
  // shown) or Empty leave the grid as it was, shown.
  enum class Listing { Listed, Empty, Failed };
  virtual Listing listThrough(const QAbstractItemModel* filter, const std::function<void()>& narrow) = 0;
  // Loads the selected record into the slots; false when none is selected, there is no store or the read
  // failed (shown). A row that has gone empties the slots unless `keepWhenGone`.
  virtual bool fillSelected(bool keepWhenGone) = 0;
  // The slots' texts in field order, a pair joined by ";"; the second part of `trimmed` stored trimmed.
  virtual QStringList fieldValues(const QWidget* trimmed) const = 0;
  // Stores the record being added or edited and returns to browsing: refused while the number, the name
  // or `shortName` is empty; on an update the second part of `trimmedOnUpdate` is stored trimmed.
  virtual void storeRecord(QLineEdit* shortName, const QWidget* trimmedOnUpdate) = 0;
  // Fills `box` with what `read` gives, nothing chosen; a database error is shown and the box kept.
  virtual void lookupInto(QComboBox* box, const std::function<QStringList()>& read) = 0;
  // A click from code leaves the focus in the name box: a record being added is numbered from its name
  // all the same before it is stored.
  virtual void numberFromFocusedName() = 0;
  // After the book stored the record itself: the browse set of buttons, the remembered prefix's records
  // listed, the panes disabled, the list enabled and the window browsing.
  virtual void browseAfterStore() = 0;
  // Moves the focus on, as Tab does.
  virtual void focusNext() = 0;
  // Pick mode: a quotation waits for a customer; handBack gives it one and closes the window.
  virtual bool picking() const = 0;
  virtual void handBack(const CustomerPick& pick) = 0;

 protected:
  ~BookHost() = default;
};

class RecordBook {
 public:
  // A book is made as its window starts to open: the busy cursor from then on, and the busy box should the
  // opening of a large book run past half a second. Without the main database yet, the window asks for it
  // first, and the cursor waits for the type list (loadTypes).
  explicit RecordBook(BookHost& host);
  virtual ~RecordBook();
  RecordBook(const RecordBook&) = delete;
  RecordBook& operator=(const RecordBook&) = delete;

  // The book's own controls of the filter strip and the button row.
  virtual void buildStrip() {}
  // Fills the host's frame with the detail controls, in ascending field position.
  virtual void buildFrame() = 0;
  // The window's controls by object name in tab order; absent ones are skipped.
  virtual std::span<const char* const> tabOrder() const = 0;
  // Entry boxes beyond the editor's filters where Enter does not move on.
  virtual QList<QWidget*> keepEnter() { return {}; }
  // The list of the type box (loadTypeList), loaded before the type filter that is read from the same rows.
  void loadTypes();
  // The lookup lists of the detail form, as the book opens.
  virtual void loadLookups() = 0;
  // The city boxes' lists, each city with its area code; nothing without a store.
  void LoadCityLists();
  // After the first listing: the book's own last steps, then the opening is over.
  void opened();
  // Shows the selected record in the detail frame (ShowSelected).
  virtual void show() { host.fillSelected(false); }
  // Stores the record being added or edited (確定).
  virtual void save() = 0;
  // After a record's values went into the slots.
  virtual void filled() {}
  // After every box of the window was emptied.
  virtual void cleared() {}
  virtual void addStarted() {}
  // The box an edit starts in, focused before the record is loaded.
  virtual QWidget* editFocus() = 0;
  virtual void editStarted() {}
  // Enables or disables the detail panes.
  virtual void enablePanes(bool enabled) = 0;
  // 列印, with the book's edit right: the book's print window.
  virtual void print() = 0;

 protected:
  // The book's control of that object name; null when it has none.
  template <class W = QWidget>
  W* control(const char* name) const {
    return qobject_cast<W*>(controlNamed(name));
  }
  QWidget* controlNamed(const char* name) const;
  // Loads the library's list number `list` into `box`.
  void loadList(QComboBox* box, int list);
  // The lists of the customer and vendor forms: cities, staff names, industries cb5, regions cb6 and, in
  // cb7, the terms list `termsList`.
  void loadCompanyLists(int termsList);
  // The copies the customer and vendor forms make as the user types: a city picked in cb1 into
  // `cityCopies` and its area code into the seven area-code boxes, 電話1's number into three more, the
  // picked date into T34, the name's first four characters into the short name T3.
  void connectCompanyEntryRules(const QList<QComboBox*>& cityCopies);
  // What a city picked from cb1's list makes `copy` do with the city's index, before the focus moves
  // on. A load or a typed city, even one of the list, copies nothing, so a stored area code is never
  // replaced by a copied one: Enter and leaving the box choose nothing.
  void onCityPicked(const std::function<void(int)>& copy);

  // Loads the book's type box, where it has one.
  virtual void loadTypeList() {}
  // The book's own steps after the first listing.
  virtual void whenOpened() {}

  BookHost& host;
  // The city boxes, cb1 first, that LoadCityLists fills, and the area code of each city of cb1 (L1).
  QList<QComboBox*> cityBoxes_;
  QStringList areaCodes_;

 private:
  // Stopped before a message of the opening, so that no message waits under the busy cursor or box.
  void stopOpening();
  std::unique_ptr<ui::BusyIndicator> opening_;
};

std::unique_ptr<RecordBook> customerBook(BookHost& host);
std::unique_ptr<RecordBook> vendorBook(BookHost& host);
std::unique_ptr<RecordBook> staffBook(BookHost& host);

}  // namespace tavo::records

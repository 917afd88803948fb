#pragma once
// The record editor: the one window design of the customer, vendor and staff books. A strip of filters
// (number prefix, type, for vendors crews and materials), the list grid HFG, a row of buttons and the
// detail frame that page mode shows. The rows come from the book's RecordStore through its BookModel;
// the prefix and type filters are proxies over it, so a listing runs one statement whatever it filters.
// What one book does its own way (its frame, lookup lists, show and save, the vendor's links, the
// staff's password frame) is that book's BookBehaviour; what a book remembers for the run is its
// BookState in the RecordsWorkspace the window is given.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "records/core/bookmodels.h"
#include "records/core/recordstore.h"
#include "records/core/recordsworkspace.h"
#include "records/detailpane.h"

namespace tavo::ui {
class FlexGrid;
class DatePicker;
class TabControl;
}  // namespace tavo::ui

namespace tavo::records {

// The customer the book hands back to a quotation: name, site address (city then address), telephone
// (area code then number), fax and contact person.
struct CustomerPick {
  QString name, address, telephone, fax, contact;
  bool operator==(const CustomerPick&) const = default;
};

class BookBehaviour;
class CustomerBook;
class VendorBook;
class StaffBook;

class RecordEditor : public QWidget {
  Q_OBJECT
 public:
  // A customer book given `onPick` is in pick mode: it shows 傳回報價單, which hands the customer shown
  // to onPick and closes the book. The book lists its records as it opens and keeps what it remembers
  // in `workspace`, which must outlive it.
  RecordEditor(Book book, RecordsWorkspace& workspace, QWidget* parent = nullptr,
               std::function<void(const CustomerPick&)> onPick = {});
  ~RecordEditor() override;

  Book book() const { return book_; }
  const BookSpec& spec() const { return bookSpec(book_); }
  RecordsWorkspace& workspace() const { return workspace_; }
  BookState& state() const { return workspace_.book(book_); }

  template <class W = QWidget>
  W* field(const QString& name) const {
    return findChild<W*>(name);
  }

  bool pageMode() const { return pageMode_; }
  void SetPageMode(bool on);
  void SetListGridHeader();
  // Lists the records whose number begins with the prefix, walking on to the next prefix that has some.
  // With `orEveryRecord`, a walk that ends without rows lists every record instead while the book holds
  // any, so a relist never shows an empty list over records that are there.
  void LoadByPrefix(const QString& prefix, bool orEveryRecord = false);
  // Lists the records of that type.
  void LoadByType(const QString& type);
  // Browse set or edit set of buttons, then the edit right.
  void SetEditButtons(bool editing);
  void EnableDetailPanes(bool enabled);
  // Loads the record of the selected name into the detail frame; nothing when no name is selected.
  // A row that has gone empties the boxes, in the staff book it leaves them as they were.
  void ShowSelected();

  // The commands of every book.
  void cmdAdd_Click();
  void cmdEdit_Click();
  void cmdY_Click();
  void cmdN_Click();
  void cmdDel_Click();
  // 列印: the print-kind chooser (customers, vendors) or the column chooser (staff); nothing without the
  // book's edit right.
  void cmdPp_Click();
  // Gives a record being added its number from its name (the book's name box as the focus leaves it):
  // into T1, and in the vendor book RememberedPrefix takes the prefix first. An empty name changes
  // nothing; a failed query is shown and T1 keeps what it showed.
  void assignNumber(const QString& name);
  // Empties every text box, multi-line box and combo box of the window, the filter boxes included.
  void ClearAllFields();

  // The city lists of the detail form (with the area code of each city) and the type filter Combo2.
  void LoadCityLists();
  void LoadTypeFilter();

  // One detail field: its position in the book's table and the control holding it; a pair has a second
  // control for the part after ";".
  struct FieldSlot {
    int position;
    QWidget* first;
    QWidget* second;
  };
  const std::vector<FieldSlot>& fieldSlots() const { return slots_; }

  void Command2_Click();
  void Command3_Click();
  void HFG_Click();
  void HFG_DblClick();
  void HFG_KeyMoved(int key);
  void cmd2Q_Click();

  // 全文搜尋 (Command1): asks for a text, offering `lastText`, which keeps the answer, and lists in the
  // grid one row per field of a record holding it; without a text (Cancel) the grid stays and the mode
  // returns to browsing.
  void SearchAllFields(QString& lastText);

  // The models behind the grid (tests).
  const BookModel& model() const { return *model_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class BookBehaviour;
  friend class CustomerBook;
  friend class VendorBook;
  friend class StaffBook;

  // The controls, the books' own. Each carries its member's name as its object name (ck[i] is "ck0" and
  // "ck1"; the strip's caption Label1 is named per book), which is how tests find them.
  QLabel* Label1 = nullptr;
  QComboBox* Combo1 = nullptr;  // number prefix
  QComboBox* Combo2 = nullptr;  // type (customers, vendors)
  QComboBox* cbW = nullptr;     // vendors: crews
  QComboBox* cbP = nullptr;     // vendors: materials
  ui::FlexGrid* HFG = nullptr;
  QPushButton* cmdPp = nullptr;
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdDel = nullptr;
  QLabel* lbf = nullptr;
  QPushButton* cmd2Q = nullptr;  // customers only: 傳回報價單
  QPushButton* Command1 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command2 = nullptr;
  QGroupBox* Frame1 = nullptr;
  // The detail panes (customers P1 to P4; the others P1 until their fields join).
  QWidget* P1 = nullptr;
  QWidget* P2 = nullptr;
  QWidget* P3 = nullptr;
  QWidget* P4 = nullptr;
  QPushButton* cmdEdit = nullptr;
  QPushButton* cmdY = nullptr;
  QPushButton* cmdN = nullptr;
  // Number and name of every book; the other detail controls are found by object name (field()).
  QLineEdit* T1 = nullptr;
  QLineEdit* T2 = nullptr;
  // Customers: short name, 施工地址 city and street, 電話1, 傳真, 連絡人, 登錄日期, remarks, type.
  QLineEdit* T3 = nullptr;
  QComboBox* cb1 = nullptr;
  QComboBox* cb2 = nullptr;
  QComboBox* cb3 = nullptr;
  QLineEdit* T8 = nullptr;
  QLineEdit* T10 = nullptr;
  QLineEdit* T11 = nullptr;
  QLineEdit* T14 = nullptr;
  QLineEdit* T15 = nullptr;
  QLineEdit* T24 = nullptr;
  QLineEdit* T34 = nullptr;
  QPlainTextEdit* T35 = nullptr;
  QComboBox* cbTp = nullptr;
  ui::DatePicker* DTP1 = nullptr;
  // Vendors: the detail tabs, the kind boxes ck(0) 施工廠商 and ck(1) 材料供應, the crew frame Fm1 and the
  // material frame Fm2 with their lists and chooser buttons, and the description box.
  ui::TabControl* SSTab1 = nullptr;
  QCheckBox* ck[2] = {nullptr, nullptr};
  QGroupBox* Fm1 = nullptr;
  QGroupBox* Fm2 = nullptr;
  QListWidget* Lw = nullptr;
  QListWidget* Lp = nullptr;
  QPushButton* cmW = nullptr;
  QPushButton* cmP = nullptr;
  QPlainTextEdit* T40 = nullptr;

  void buildControls();
  // An editable filter box of the strip, at twips, showing `text` as its caption.
  QComboBox* makeFilterBox(const char* name, const QString& text, int left, int top, int width, int height);
  // The detail members the frame built, found by their object names; absent ones stay null.
  void bindDetailMembers();
  void fitMode();
  // Names and places the control of one field, puts its caption at its left and records the control for
  // the field's position; the caption, when the field has one.
  QLabel* addField(const pane::ControlSpec& c, QWidget* control);
  // The copies the customer and vendor books make as the user types: a city picked in cb1 into
  // `cityCopies` and its area code into the seven area-code boxes, 電話1's number into three more, the
  // picked date into T34, the name's first four characters into the short name T3.
  void connectEntryRules(const QList<QComboBox*>& cityCopies);
  void setTabOrders();
  // The row's texts into the detail controls in ascending position; the date picker follows a stored date.
  void fillFields(const QStringList& row);
  QStringList fieldValues(bool trimInvoiceStreet) const;
  // Reads the selected record; nothing when none is selected, its row has gone or the read failed (the
  // error shown, and with refuseWhenGone the request to select a row).
  std::optional<QStringList> readSelected(bool refuseWhenGone);
  // Loads the selected record into the boxes; false when none is selected, the book has no database or
  // the read failed (shown). A row that has gone empties the boxes unless `keepWhenGone`.
  bool fillSelected(bool keepWhenGone);
  // Stores the record being added or edited (customers, vendors) and returns to browsing.
  void storeRecord();
  void lookupInto(QComboBox* box, const std::function<QStringList()>& read);
  void load();
  void fillGrid(const QAbstractItemModel& rows);
  // Reloads the rows and lists those `filter` keeps once `narrow` has set it up. Failed (the error
  // shown) or Empty leave the grid as it was, shown.
  enum class Listing { Listed, Empty, Failed };
  Listing listThrough(const QAbstractItemModel* filter, const std::function<void()>& narrow);
  // The database error of a listing or of the open, shown; the window stays as it was.
  bool refuseWithoutDatabase();
  int nameColumn() const;
  bool selectRow(int row);

  Book book_;
  RecordsWorkspace& workspace_;
  std::function<void(const CustomerPick&)> onPick_;
  std::unique_ptr<BookBehaviour> behaviour_;
  std::unique_ptr<RecordStore> store_;
  BookModel* model_ = nullptr;
  PrefixFilterProxy* prefixFilter_ = nullptr;
  TypeFilterProxy* typeFilter_ = nullptr;
  QString openError_;
  std::vector<FieldSlot> slots_;
  QStringList areaCodes_;  // L1: the area code of each city of cb1
  bool pageMode_ = false;
};

// The books' windows, each remembering its state in `workspace`, which must outlive them.
QWidget* makeCustomerBook(RecordsWorkspace& workspace);
QWidget* makeVendorBook(RecordsWorkspace& workspace);
QWidget* makeStaffBook(RecordsWorkspace& workspace);
// Opens the customer book modally in pick mode, whatever the user's customer rights. The customer handed
// back has every "|" replaced by "｜", since no cell of a quotation may hold one; closing the book
// without handing one back gives nothing.
std::optional<CustomerPick> pickCustomer(RecordsWorkspace& workspace);

}  // namespace tavo::records

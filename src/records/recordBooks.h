#pragma once
// The record editor: the one window design of the customer, vendor and staff books. A strip of filters
// (number prefix, type), the list grid HFG, a row of buttons and the detail frame that page mode shows.
// The rows come from the book's RecordStore through its BookModel; the prefix and type filters are
// proxies over it, so a listing runs one statement whatever it filters. The book itself (CustomerBook,
// VendorBook, StaffBook) owns its controls and builds them into the frame and the field slots the
// editor offers it as their BookHost; what a book remembers for the run is its BookState in the
// RecordsWorkspace the window is given.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "records/book.h"
#include "records/core/bookmodels.h"
#include "records/core/recordstore.h"
#include "records/core/recordsworkspace.h"

namespace tavo::ui {
class FlexGrid;
}

namespace tavo::records {

class RecordEditor : public QWidget, private BookHost {
  Q_OBJECT
 public:
  // A customer book given `onPick` is in pick mode: it shows 傳回報價單, which hands the customer shown
  // to onPick and closes the book. The book lists its records as it opens and keeps what it remembers
  // in `workspace`, which must outlive it.
  RecordEditor(Book book, RecordsWorkspace& workspace, QWidget* parent = nullptr,
               std::function<void(const CustomerPick&)> onPick = {});
  ~RecordEditor() override;

  Book book() const override { return book_; }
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
  // 列印: the book's print chooser (the print kind, or the staff's columns); nothing without the book's
  // edit right.
  void cmdPp_Click();
  // Gives a record being added its number from its name (the book's name box as the focus leaves it):
  // into T1, and in the vendor book RememberedPrefix takes the prefix first. An empty name changes
  // nothing; a failed query is shown and T1 keeps what it showed.
  void assignNumber(const QString& name);
  // Empties every text box, multi-line box, combo box and list of the window, the filter boxes included.
  void ClearAllFields();

  // The type filter Combo2.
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

  // 全文搜尋 (Command1): asks for a text, offering `lastText`, which keeps the answer, and lists in the
  // grid one row per field of a record holding it; without a text (Cancel) the grid stays and the mode
  // returns to browsing.
  void SearchAllFields(QString& lastText);
  // The caption says when the list shows only part of the book (a prefix, a type, search hits) and that
  // the show-all button lists every record; a list of every record has the plain caption.
  void sayWhatIsListed(bool part);

  // The models behind the grid (tests).
  const BookModel& model() const { return *model_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The controls the editor keeps; each carries its member's name as its object name (the strip's
  // caption Label1 is named per book), which is how tests find them. The book's own controls are the
  // book's.
  QLabel* Label1 = nullptr;
  QComboBox* Combo1 = nullptr;  // number prefix
  QComboBox* Combo2 = nullptr;  // type (customers, vendors)
  ui::FlexGrid* HFG = nullptr;
  QPushButton* cmdPp = nullptr;
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdDel = nullptr;
  QLabel* lbf = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command2 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QPushButton* cmdEdit = nullptr;
  QPushButton* cmdY = nullptr;
  QPushButton* cmdN = nullptr;
  // Number and name of every book, built by the book into its frame.
  QLineEdit* T1 = nullptr;
  QLineEdit* T2 = nullptr;

  // What the editor offers its book.
  QWidget& widget() override { return *this; }
  QString selectPrompt() const override { return spec().selectPrompt; }
  QString selectedName() const override { return state().SelectedName; }
  QString editMode() const override { return state().EditMode; }
  QString linkMode() const override { return workspace_.LinkMode; }
  void setLinkMode(const QString& mode) override { workspace_.LinkMode = mode; }
  QGroupBox* frame() override { return Frame1; }
  EditButtons editButtons() override { return {cmdEdit, cmdY, cmdN}; }
  QComboBox* addFilterBox(const char* name, const QString& text, int left, int top, int width,
                          int height) override;
  QLabel* addField(const pane::ControlSpec& c, QWidget* control) override;
  QLineEdit* numberBox() override { return T1; }
  QLineEdit* nameBox() override { return T2; }
  RecordStore* store() override { return store_.get(); }
  BookModel* bookModel() override { return model_; }
  bool refuseWithoutDatabase() override;
  Listing listThrough(const QAbstractItemModel* filter, const std::function<void()>& narrow) override;
  bool fillSelected(bool keepWhenGone) override;
  QStringList fieldValues(const QWidget* trimmed) const override;
  void storeRecord(QLineEdit* shortName, const QWidget* trimmedOnUpdate) override;
  void lookupInto(QComboBox* box, const std::function<QStringList()>& read) override;
  void numberFromFocusedName() override;
  void browseAfterStore() override;
  void focusNext() override { focusNextChild(); }
  bool picking() const override { return bool(onPick_); }
  void handBack(const CustomerPick& pick) override;

  void buildControls();
  void fitMode();
  // Esc closes the book as its close box does; while a record is being added or edited and anything was
  // typed, only after a Yes to the question (No is the default).
  void escapePressed();
  void setTabOrders();
  // The row's texts into the detail controls in ascending position.
  void fillFields(const QStringList& row);
  // Reads the selected record; nothing when none is selected, its row has gone or the read failed (the
  // error shown, and with refuseWhenGone the request to select a row).
  std::optional<QStringList> readSelected(bool refuseWhenGone);
  void load();
  void fillGrid(const QAbstractItemModel& rows);
  int nameColumn() const;
  bool selectRow(int row);

  Book book_;
  RecordsWorkspace& workspace_;
  std::function<void(const CustomerPick&)> onPick_;
  std::unique_ptr<RecordBook> recordBook_;
  std::unique_ptr<RecordStore> store_;
  BookModel* model_ = nullptr;
  PrefixFilterProxy* prefixFilter_ = nullptr;
  TypeFilterProxy* typeFilter_ = nullptr;
  QString openError_;
  std::vector<FieldSlot> slots_;
  bool pageMode_ = false;
  int captionRoom_ = 0;   // pixels the detail form grew by to show its caption whole
  bool editing_ = false;  // adding or editing a record (the edit set of buttons)
  QStringList valuesAtEditStart_;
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

#pragma once
// The record editor: the one window design of the customer, vendor and staff books. A strip of filters
// (number prefix, type, for vendors crews and materials), the list grid HFG, a row of buttons and the
// detail frame that page mode shows. The rows come from the book's RecordStore through its BookModel;
// the prefix and type filters are proxies over it, so a listing runs one statement whatever it filters.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "records/bookmodels.h"
#include "records/recordstore.h"

namespace tavo::ui {
class FlexGrid;
}

namespace tavo::records {

// The customer the book hands back to a quotation: name, site address (city then address), telephone
// (area code then number), fax and contact person.
struct CustomerPick {
  QString name, address, telephone, fax, contact;
  bool operator==(const CustomerPick&) const = default;
};

// What a book remembers for the whole run, whatever happens to its window: the edit mode ("AddF",
// "EditF", "QureF" or empty), the record last selected in the list and the prefix that a save or a
// delete lists again. The vendor book's selected name is the shared mdPro::SelectedVendor.
struct BookState {
  QString EditMode;
  QString RememberedPrefix;
};
BookState& bookState(Book book);
QString& SelectedName(Book book);

class RecordEditor : public QWidget {
  Q_OBJECT
 public:
  // A customer book given `onPick` is in pick mode: it shows 傳回報價單, which hands the customer shown
  // to onPick and closes the book. The book lists its records as it opens.
  explicit RecordEditor(Book book, QWidget* parent = nullptr,
                        std::function<void(const CustomerPick&)> onPick = {});
  ~RecordEditor() override;

  Book book() const { return book_; }
  const BookSpec& spec() const { return bookSpec(book_); }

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
  QWidget* P1 = nullptr;  // the detail fields
  QPushButton* cmdEdit = nullptr;
  QPushButton* cmdY = nullptr;
  QPushButton* cmdN = nullptr;
  // The customer shown (customers only): 客戶名稱, 施工地址 city and address, 電話1 area code and
  // number, 傳真 area code and number, 連絡人.
  QLineEdit* T2 = nullptr;
  QLineEdit* siteCity = nullptr;
  QLineEdit* siteAddress = nullptr;
  QLineEdit* telArea = nullptr;
  QLineEdit* telNumber = nullptr;
  QLineEdit* faxArea = nullptr;
  QLineEdit* faxNumber = nullptr;
  QLineEdit* contact = nullptr;

  bool pageMode() const { return pageMode_; }
  void SetPageMode(bool on);
  void SetListGridHeader();
  // Lists the records whose number begins with the prefix, walking on to the next prefix that has some.
  void LoadByPrefix(const QString& prefix);
  // Lists the records of that type.
  void LoadByType(const QString& type);
  // Browse set or edit set of buttons, then the edit right.
  void SetEditButtons(bool editing);
  void EnableDetailPanes(bool enabled);
  // Loads the record of the selected name into the detail frame; nothing when no name is selected.
  void ShowSelected();

  void Command2_Click();
  void Command3_Click();
  void HFG_Click();
  void HFG_DblClick();
  void HFG_KeyMoved(int key);
  void cmd2Q_Click();

  // The models behind the grid (tests).
  const BookModel& model() const { return *model_; }

 private:
  void buildControls();
  void load();
  void fillGrid(const QAbstractItemModel& rows);
  // The database error of a listing or of the open, shown; the window stays as it was.
  bool refuseWithoutDatabase();
  int nameColumn() const;
  bool selectRow(int row);

  Book book_;
  std::function<void(const CustomerPick&)> onPick_;
  std::unique_ptr<RecordStore> store_;
  BookModel* model_ = nullptr;
  PrefixFilterProxy* prefixFilter_ = nullptr;
  TypeFilterProxy* typeFilter_ = nullptr;
  QString openError_;
  bool pageMode_ = false;
};

QWidget* makeCustomerBook();
// Opens the customer book modally in pick mode, whatever the user's customer rights. The customer handed
// back has every "|" replaced by "｜", since no cell of a quotation may hold one; closing the book
// without handing one back gives nothing.
std::optional<CustomerPick> pickCustomer();
QWidget* makeVendorBook();
QWidget* makeStaffBook();

}  // namespace tavo::records

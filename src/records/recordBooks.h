#pragma once
// The three record books as the toolbar and the quotation window reach them. For now each book is its
// window frame: the placement, the pick button and the editing buttons gated by rights; the list,
// filters and editing come with the books themselves.
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

namespace tavo::records {

// The customer the book hands back to a quotation: name, site address (city then address), telephone
// (area code then number), fax and contact person.
struct CustomerPick {
  QString name, address, telephone, fax, contact;
  bool operator==(const CustomerPick&) const = default;
};

class RecordBookWindow : public QWidget {
  Q_OBJECT
 public:
  enum Book { Customers, Vendors, Staff };
  // A customer book given `onPick` is in pick mode: it shows 傳回報價單, which hands the customer shown
  // to onPick and closes the book.
  explicit RecordBookWindow(Book book, QWidget* parent = nullptr,
                            std::function<void(const CustomerPick&)> onPick = {});

  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdEdit = nullptr;
  QPushButton* cmdDel = nullptr;
  QPushButton* cmdPp = nullptr;
  QPushButton* cmd2Q = nullptr;  // customers only: 傳回報價單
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

  // Hides add, edit, delete and print when the user lacks the book's edit right; runs at load and at
  // every switch between browsing and editing.
  void applyEditGate();
  void cmd2Q_Click();

 private:
  Book book_;
  std::function<void(const CustomerPick&)> onPick_;
};

QWidget* makeCustomerBook();
// Opens the customer book modally in pick mode. The customer handed back has every "|" replaced by "｜",
// since no cell of a quotation may hold one; closing the book without handing one back gives nothing.
std::optional<CustomerPick> pickCustomer();
QWidget* makeVendorBook();
QWidget* makeStaffBook();

}  // namespace tavo::records

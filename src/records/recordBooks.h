#pragma once
// The three record books as the toolbar and the quotation window reach them. For now each book is its
// window frame: the placement, the pick button and the editing buttons gated by rights; the list,
// filters and editing come with the books themselves.
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace tavo::records {

class RecordBookWindow : public QWidget {
  Q_OBJECT
 public:
  enum Book { Customers, Vendors, Staff };
  explicit RecordBookWindow(Book book, QWidget* parent = nullptr);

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

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Book book_;
};

QWidget* makeCustomerBook();
QWidget* makeVendorBook();
QWidget* makeStaffBook();

}  // namespace tavo::records

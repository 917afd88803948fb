#include "records/recordBooks.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

#include "platform/ui/conventions.h"
#include "platform/ui/windows.h"
#include "shell/rights.h"
#include "shell/session.h"

namespace tavo::records {

RecordBookWindow::RecordBookWindow(Book book, QWidget* parent,
                                   std::function<void(const CustomerPick&)> onPick)
    : QWidget(parent), book_(book), onPick_(std::move(onPick)) {
  static const char* names[] = {"frmCus", "frmPrv", "frmSta"};
  static const QString captions[] = {QStringLiteral("客戶資料"), QStringLiteral("廠商資料"),
                                     QStringLiteral("員工資料")};
  static const int heights[] = {3600, 3500, 3300};
  setObjectName(names[book]);
  setWindowTitle(captions[book]);
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout();
  cmdAdd = new QPushButton(QStringLiteral("新增"), this);
  cmdEdit = new QPushButton(QStringLiteral("修改"), this);
  cmdDel = new QPushButton(QStringLiteral("刪除"), this);
  cmdPp = new QPushButton(QStringLiteral("列印"), this);
  cmdAdd->setObjectName("cmdAdd");
  cmdEdit->setObjectName("cmdEdit");
  cmdDel->setObjectName("cmdDel");
  cmdPp->setObjectName("cmdPp");
  for (QPushButton* b : {cmdAdd, cmdEdit, cmdDel, cmdPp}) buttons->addWidget(b);
  if (book == Customers) {
    cmd2Q = new QPushButton(QStringLiteral("傳回報價單"), this);
    cmd2Q->setObjectName("cmd2Q");
    cmd2Q->setVisible(bool(onPick_));
    buttons->addWidget(cmd2Q);
    connect(cmd2Q, &QPushButton::clicked, this, &RecordBookWindow::cmd2Q_Click);
    auto* form = new QFormLayout();
    auto field = [&](QLineEdit*& edit, const char* name, const QString& label) {
      edit = new QLineEdit(this);
      edit->setObjectName(name);
      form->addRow(label, edit);
    };
    field(T2, "T2", QStringLiteral("客戶名稱:"));
    field(siteCity, "siteCity", QStringLiteral("施工地址(縣市):"));
    field(siteAddress, "siteAddress", QStringLiteral("施工地址:"));
    field(telArea, "telArea", QStringLiteral("電話1(區碼):"));
    field(telNumber, "telNumber", QStringLiteral("電話1:"));
    field(faxArea, "faxArea", QStringLiteral("傳真(區碼):"));
    field(faxNumber, "faxNumber", QStringLiteral("傳真:"));
    field(contact, "contact", QStringLiteral("連絡人:"));
    layout->addLayout(form);
  }
  buttons->addStretch();
  layout->insertLayout(0, buttons);
  layout->addStretch();
  ui::applyFieldConventions(this);
  ui::resizeWindowTwips(this, 11000, heights[book]);
  const QRect r = ui::windowRectTwips(this);
  ui::moveWindowTwips(this, (ui::screenWidthTwips() - r.width()) / 2, 615);
  applyEditGate();
}

void RecordBookWindow::applyEditGate() {
  using tavo::shell::Gate;
  static const Gate gates[] = {Gate::CustomersEditHidden, Gate::VendorsEditHidden, Gate::StaffEditHidden};
  const bool hide = tavo::shell::blocked(gates[book_], tavo::shell::session().user.rights);
  for (QPushButton* b : {cmdAdd, cmdEdit, cmdDel, cmdPp}) b->setVisible(!hide);
}

void RecordBookWindow::cmd2Q_Click() {
  if (!onPick_) return;
  auto cell = [](QString text) { return text.replace(u'|', u'｜'); };
  onPick_({cell(T2->text()), cell(siteCity->text() + siteAddress->text()),
           cell(telArea->text() + telNumber->text()), cell(faxArea->text() + faxNumber->text()),
           cell(contact->text())});
  close();
}

namespace {
QWidget* make(RecordBookWindow::Book book) {
  auto* w = new RecordBookWindow(book);
  w->setAttribute(Qt::WA_DeleteOnClose);
  return w;
}
}  // namespace

QWidget* makeCustomerBook() { return make(RecordBookWindow::Customers); }
QWidget* makeVendorBook() { return make(RecordBookWindow::Vendors); }
QWidget* makeStaffBook() { return make(RecordBookWindow::Staff); }

std::optional<CustomerPick> pickCustomer() {
  auto answer = std::make_shared<std::optional<CustomerPick>>();
  auto* book = new RecordBookWindow(RecordBookWindow::Customers, nullptr,
                                    [answer](const CustomerPick& pick) { *answer = pick; });
  book->setAttribute(Qt::WA_DeleteOnClose);
  ui::showModal(book);
  return *answer;
}

}  // namespace tavo::records

// The two header rows: customer, case name, salesperson, category, number, site address and date, and
// the customer pick through the customer book. The boxes show the document's header and write into it.
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ.h"
#include "records/recordBooks.h"
#include "shell/appWindows.h"

namespace tavo::quotation {

QString frmQ::quoteDateText(const QDate& date) { return tavo::text::rocDatePadded(date); }

QString frmQ::quoteNumberFor(const QString& dateText) {
  return dateText.split(u'/').join(QString()) + QStringLiteral("_");
}

void frmQ::connectHeader() {
  auto written = [this] {
    if (!showingDocument_) headerFromBoxes();
  };
  for (QLineEdit* box : {txtCn, txtNo, txtAddr, txtQD}) connect(box, &QLineEdit::textChanged, this, written);
  for (QComboBox* box : {cbEcn, cbSal, cbK}) connect(box, &QComboBox::editTextChanged, this, written);
}

void frmQ::headerFromBoxes() {
  QuotationHeader h = document().header();
  h.customerName = txtCn->text();
  h.caseName = cbEcn->currentText();
  h.salesperson = cbSal->currentText();
  h.category = cbK->currentText();
  h.quoteNumber = txtNo->text();
  h.siteAddress = txtAddr->text();
  h.quoteDate = txtQD->text();
  document().setHeader(h);
}

void frmQ::showHeader() {
  ++showingDocument_;
  const QuotationHeader& h = document().header();
  auto line = [](QLineEdit* box, const QString& t) {
    if (box->text() != t) box->setText(t);
  };
  auto combo = [](QComboBox* box, const QString& t) {
    if (box->currentText() != t) box->setEditText(t);
  };
  line(txtCn, h.customerName);
  combo(cbEcn, h.caseName);
  combo(cbSal, h.salesperson);
  combo(cbK, h.category);  // its change reloads the category's areas
  line(txtNo, h.quoteNumber);
  line(txtAddr, h.siteAddress);
  line(txtQD, h.quoteDate);
  lbCtel->setText(h.customerTel);
  lbConn->setText(h.customerContact);
  --showingDocument_;
}

void frmQ::PickCustomer() {
  // The book may be open from the toolbar; it comes back modal, in pick mode.
  if (QWidget* open = tavo::shell::openAppWindow(tavo::shell::AppWindow::Customers)) open->close();
  tavo::records::RecordsWorkspace fresh;
  const std::optional<tavo::records::CustomerPick> pick =
      tavo::records::pickCustomer(workspace().records ? *workspace().records : fresh);
  if (!pick) return;
  QuotationHeader h = document().header();
  h.customerName = h.caseName = pick->name;
  h.siteAddress = pick->address;
  h.customerContact = pick->contact;
  h.customerTel = pick->telephone;
  h.customerFax = pick->fax;
  document().setHeader(h);
}

void frmQ::cbEcn_Click(int index) {
  if (index < 0 || index >= cbEcn->count()) return;
  cbEcn->setEditText(txtCn->text() + cbEcn->itemText(index));
}

void frmQ::DTP_CloseUp() { txtQD->setText(quoteDateText(DTP->value())); }

}  // namespace tavo::quotation

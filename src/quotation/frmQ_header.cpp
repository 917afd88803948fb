// The two header rows: customer, case name, salesperson, category, number, site address and date, and
// the customer pick through the customer book.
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

void frmQ::PickCustomer() {
  // The book may be open from the toolbar; it comes back modal, in pick mode.
  if (QWidget* open = tavo::shell::openAppWindow(tavo::shell::AppWindow::Customers)) open->close();
  const std::optional<tavo::records::CustomerPick> pick = tavo::records::pickCustomer();
  if (!pick) return;
  QuoteCusTel = pick->telephone;
  QuoteCusFax = pick->fax;
  QuoteCusContact = pick->contact;
  txtCn->setText(pick->name);
  cbEcn->setEditText(pick->name);
  txtAddr->setText(pick->address);
  lbConn->setText(pick->contact);
  lbCtel->setText(pick->telephone);
}

void frmQ::cbEcn_Click(int index) {
  if (index < 0 || index >= cbEcn->count()) return;
  cbEcn->setEditText(txtCn->text() + cbEcn->itemText(index));
}

void frmQ::DTP_CloseUp() { txtQD->setText(quoteDateText(DTP->value())); }

}  // namespace tavo::quotation

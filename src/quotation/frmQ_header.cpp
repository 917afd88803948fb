// The two header rows: customer, case name, salesperson, category, number, site address and date, and
// the customer pick through the customer book.
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ.h"
#include "records/recordBooks.h"
#include "shell/appWindows.h"
#include "shell/mdM.h"

namespace tavo::quotation {

QString frmQ::quoteDateText(const QDate& date) { return tavo::text::rocDatePadded(date); }

QString frmQ::quoteNumberFor(const QString& dateText) {
  return dateText.split(u'/').join(QString()) + QStringLiteral("_");
}

void frmQ::PickCustomer() {
  mdM::CusPickMode = true;
  mdM::CusPicked = false;
  // The book may be open from the toolbar; it comes back modal, in pick mode.
  if (QWidget* open = tavo::shell::openAppWindow(tavo::shell::AppWindow::Customers)) open->close();
  QWidget* book = tavo::records::makeCustomerBook();
  tavo::ui::showModal(book);
  if (!mdM::CusPicked) return;
  txtCn->setText(mdM::QuoteCusName);
  cbEcn->setEditText(mdM::QuoteCusName);
  txtAddr->setText(mdM::QuoteCusAddress);
  lbConn->setText(mdM::QuoteCusContact);
  lbCtel->setText(mdM::QuoteCusTel);
}

void frmQ::cbEcn_Click(int index) {
  if (index < 0 || index >= cbEcn->count()) return;
  cbEcn->setEditText(txtCn->text() + cbEcn->itemText(index));
}

void frmQ::DTP_CloseUp() { txtQD->setText(quoteDateText(DTP->value())); }

}  // namespace tavo::quotation

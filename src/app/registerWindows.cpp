/*
 * Registers with the toolbar one factory per window kind, each building a new window when called.
 * The quotation and record-book factories capture the two workspaces by reference, so both must
 * outlive every window they make. It also links the quotation workspace to the records one, and
 * installs the library's exit check and print handler.
 */
#include "app/registerWindows.h"

#include "library/library.h"
#include "library/libraryPrint.h"
#include "quotation/frmQ.h"
#include "records/recordBooks.h"
#include "shell/appWindows.h"
#include "shell/core/session.h"
#include "shell/frmSet.h"

namespace tavo::app {

void registerWindows(quotemodel::QuotationWorkspace& quotation, records::RecordsWorkspace& records) {
  using tavo::shell::AppWindow;
  using tavo::shell::registerAppWindow;
  registerAppWindow(AppWindow::Quotation,
                    [&quotation] { return tavo::quotation::makeQuotationWindow(quotation); });
  // The quotation's customer pick reaches the record books' workspace through this pointer.
  quotation.records = &records;
  registerAppWindow(AppWindow::Customers, [&records] { return tavo::records::makeCustomerBook(records); });
  registerAppWindow(AppWindow::Vendors, [&records] { return tavo::records::makeVendorBook(records); });
  registerAppWindow(AppWindow::Staff, [&records] { return tavo::records::makeStaffBook(records); });
  registerAppWindow(AppWindow::Library, tavo::library::makeLibraryWindow);
  // Lookup lists edited in an open library window are saved on the way out too.
  tavo::shell::setExitCheck(tavo::library::saveOpenLibraryLists);
  tavo::library::setLibraryPrintHandler([](tavo::library::LibraryPrint which) {
    // With no main database open in the session, a library print request does nothing.
    if (auto db = tavo::shell::session().mainDatabase) tavo::library::printLibraryList(which, *db);
  });
  registerAppWindow(AppWindow::Settings, [] {
    auto* w = new tavo::shell::frmSet();
    w->setAttribute(Qt::WA_DeleteOnClose);  // each showing after a close loads it again
    return w;
  });
}

}  // namespace tavo::app

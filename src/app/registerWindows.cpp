#include "app/registerWindows.h"

#include "library/library.h"
#include "library/libraryPrint.h"
#include "quotation/frmQ.h"
#include "records/recordBooks.h"
#include "shell/appWindows.h"
#include "shell/core/session.h"
#include "shell/frmSet.h"

namespace tavo::app {

void registerWindows(quotation::QuotationWorkspace& quotation) {
  using tavo::shell::AppWindow;
  using tavo::shell::registerAppWindow;
  registerAppWindow(AppWindow::Quotation,
                    [&quotation] { return tavo::quotation::makeQuotationWindow(quotation); });
  registerAppWindow(AppWindow::Customers, tavo::records::makeCustomerBook);
  registerAppWindow(AppWindow::Vendors, tavo::records::makeVendorBook);
  registerAppWindow(AppWindow::Staff, tavo::records::makeStaffBook);
  registerAppWindow(AppWindow::Library, tavo::library::makeLibraryWindow);
  // Lookup lists edited in an open library window are saved on the way out too.
  tavo::shell::setExitCheck(tavo::library::saveOpenLibraryLists);
  tavo::library::setLibraryPrintHandler([](tavo::library::LibraryPrint which) {
    if (auto db = tavo::shell::session().mainDatabase) tavo::library::printLibraryList(which, *db);
  });
  registerAppWindow(AppWindow::Settings, [] {
    auto* w = new tavo::shell::frmSet();
    w->setAttribute(Qt::WA_DeleteOnClose);  // each showing after a close loads it again
    return w;
  });
}

}  // namespace tavo::app

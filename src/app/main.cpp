#include <QApplication>
#include <QTextStream>
#include <cstring>

#include "library/library.h"
#include "library/libraryPrint.h"
#include "platform/text/paths.h"
#include "platform/ui/conventions.h"
#include "quotation/frmQ.h"
#include "records/recordBooks.h"
#include "shell/appWindows.h"
#include "shell/frmSet.h"
#include "shell/frmSplash.h"
#include "shell/mdM.h"
#include "shell/startup.h"

namespace {

void registerWindows() {
  using tavo::shell::AppWindow;
  using tavo::shell::registerAppWindow;
  registerAppWindow(AppWindow::Quotation, tavo::quotation::makeQuotationWindow);
  registerAppWindow(AppWindow::Customers, tavo::records::makeCustomerBook);
  registerAppWindow(AppWindow::Vendors, tavo::records::makeVendorBook);
  registerAppWindow(AppWindow::Staff, tavo::records::makeStaffBook);
  registerAppWindow(AppWindow::Library, tavo::library::makeLibraryWindow);
  // Lookup lists edited in an open library window are saved on the way out too.
  tavo::shell::setExitCheck(tavo::library::saveOpenLibraryLists);
  tavo::library::setLibraryPrintHandler([](tavo::library::LibraryPrint which) {
    if (mdM::MainDatabase) tavo::library::printLibraryList(which, *mdM::MainDatabase);
  });
  registerAppWindow(AppWindow::Settings, [] {
    auto* w = new tavo::shell::frmSet();
    w->setAttribute(Qt::WA_DeleteOnClose);  // each showing after a close loads it again
    return w;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const QString version = QStringLiteral("%1.5 build %2.%3")
                              .arg(tavo::text::versionMajor())
                              .arg(tavo::text::versionMinor())
                              .arg(tavo::text::versionRevision(), 4, 10, QChar(u'0'));
  // Answered before any window system is needed, so it works on a machine without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      QTextStream(stdout) << "Tavo III " << version << "\n";
      return 0;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tavo III");
  QApplication::setApplicationVersion(version);
  // The program ends through its own exits (login cancel, third failure, toolbar), never because the
  // splash or login closed.
  app.setQuitOnLastWindowClosed(false);
  tavo::ui::installTranslations(app);
  tavo::shell::installFonts();
  QString error;
  if (!tavo::shell::prepareProgramFolder(&error)) {
    QTextStream(stderr) << error << "\n";
    return 1;
  }
  registerWindows();
  auto* splash = new tavo::shell::frmSplash();
  splash->show();
  return app.exec();
}

#include <QApplication>
#include <QTextStream>
#include <csignal>
#include <cstring>

#include "app/registerWindows.h"
#include "platform/text/memory.h"
#include "platform/text/paths.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "quotefile/autosave.h"
#include "quotemodel/quotationworkspace.h"
#include "records/core/recordsworkspace.h"
#include "shell/frmSplash.h"
#include "shell/withDialogs.h"

int main(int argc, char** argv) {
  // Past a file size limit a write fails with its error, which every save reports, instead of ending the
  // program with the user's work unsaved.
  std::signal(SIGXFSZ, SIG_IGN);
  tavo::text::keepLargeBlocksOutOfTheHeap();
  const QString version = QStringLiteral("%1.5 build %2.%3")
                              .arg(tavo::text::versionMajor())
                              .arg(tavo::text::versionMinor())
                              .arg(tavo::text::versionRevision(), 4, 10, QChar(u'0'));
  // Answered before any window system is needed, so it works on a machine without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      QTextStream(stdout) << tavo::text::kApplicationTitle << " " << version << "\n";
      return 0;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(tavo::text::kApplicationTitle);
  QApplication::setApplicationVersion(version);
  // The program ends through its own exits (login cancel, third failure, toolbar), never because the
  // splash or login closed.
  app.setQuitOnLastWindowClosed(false);
  tavo::ui::installTranslations(app);
  // Every window opens whole on the screen and clear of the toolbar.
  tavo::ui::keepWindowsClear(&app);
  // A control the keyboard reaches shows its focus mark.
  tavo::ui::showKeyboardFocusMarks(&app);
  tavo::shell::installFonts();
  // The prints ask which program opens their result; the answer is ready before the first print.
  tavo::text::lookUpSpreadsheetOpenerInBackground();
  // A start that cannot make its folder or databases says why in a message box and ends.
  if (!tavo::shell::startProgramFolder()) return 1;
  // Kept before any autosave of this run can replace what a crashed run left; released at a clean end.
  const tavo::quotefile::SessionGuard session;
  if (const QString message = session.startMessage(); !message.isEmpty())
    tavo::ui::msgBox(message, tavo::ui::Buttons::OK,
                     session.autosaveHeldBack() || !session.kept() ? tavo::ui::Icon::Exclamation
                                                                   : tavo::ui::Icon::Information);
  // The open quotation with what outlives a close of its window: one for the whole run.
  tavo::quotemodel::QuotationWorkspace quotation;
  // What the record books remember between their windows: one for the whole run.
  tavo::records::RecordsWorkspace records;
  tavo::app::registerWindows(quotation, records);
  auto* splash = new tavo::shell::frmSplash();
  splash->show();
  return app.exec();
}

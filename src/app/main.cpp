#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QTextStream>

#include "platform/text/paths.h"
#include "shell/startup.h"

#include <cstring>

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
  tavo::shell::installFonts();
  QString error;
  if (!tavo::shell::prepareProgramFolder(&error)) {
    QTextStream(stderr) << error << "\n";
    return 1;
  }
  QMainWindow window;
  window.setWindowTitle("Tavo III");
  window.resize(800, 600);
  window.show();
  return app.exec();
}

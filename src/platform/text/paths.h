#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavo::text {

// The program folder: $TAVO3_HOME when set, else $XDG_DATA_HOME/tavo3 (~/.local/share/tavo3). Paths use "/".
QString programFolder();
// The delivered data folder (schema, default settings, templates, report files): $TAVO3_DATA when set,
// else the build's generated data, the source tree's data, or the installed share folder.
QStringList dataFolders();
// Finds a delivered file by its path relative to the data folder; empty when none has it.
QString findDataFile(const QString& relativePath);

// The command (program and leading arguments) that opens an .xlsx file in the desktop's spreadsheet
// program: xdg-open when a desktop program is registered for .xlsx, else soffice or libreoffice from the
// PATH; empty when there is none. Looked up once for the PATH the program runs with and kept.
QStringList spreadsheetOpener();
// Starts that look-up on a worker thread, so that no print waits for it; a caller that asks meanwhile
// waits for its answer.
void lookUpSpreadsheetOpenerInBackground();
// The environment the spreadsheet program starts with: the program's own, with a character-set locale
// that reads the UTF-8 file names this program hands it (a UTF-8 one the machine has, else C), and where
// the user chose no language (no locale, C or POSIX) Chinese messages when the machine has zh_TW.UTF-8.
// A language the user chose stays; LC_ALL, when set, is spread over the categories it stood for.
QProcessEnvironment spreadsheetEnvironment(QProcessEnvironment base);
// The same with the machine's locales given: the character set of a locale name, nullopt when the
// machine cannot load it.
using LocaleCodeset = std::function<std::optional<QString>(const QString&)>;
QProcessEnvironment spreadsheetEnvironment(QProcessEnvironment base, const LocaleCodeset& codesetOf);

// How the spreadsheet program starts on `file`: `opener` (spreadsheetOpener()) with `file` after its
// arguments, in spreadsheetEnvironment(base). LibreOffice started directly is also asked for its Chinese
// texts where the user chose no language; that option yields to a language chosen in its own settings.
struct SpreadsheetStart {
  QString program;
  QStringList arguments;
  QProcessEnvironment environment;
};
SpreadsheetStart spreadsheetStart(const QStringList& opener, const QString& file,
                                  const QProcessEnvironment& base);

// Starts program with arguments in environment (an empty one: this process's own), in a session of its
// own, reading and writing the null device. The process is spawned, not forked: not one page of this process
// is copied or marked for copying, so nothing this process does afterwards is slowed by it. Its exit is
// collected by one thread that collects every program started here. False when it could not be started.
bool startProgram(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment);
inline bool startProgram(const SpreadsheetStart& start) {
  return startProgram(start.program, start.arguments, start.environment);
}

// The program's name: the title of its boxes, its application name, the creator of its PDF files.
inline const QString kApplicationTitle = QStringLiteral("Tavo III");

int versionMajor();
int versionMinor();
int versionRevision();

}  // namespace tavo::text

#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '[' << l.join("|").toStdString() << ']';
}

namespace tavo::test {
// The program folder of this test process: a fresh temporary folder, also exported as TAVO3_HOME.
QString programFolder();
// Writes bytes to a file, creating its folder; returns the full path.
QString writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// The permission bits of a file or folder (0700, 0600, ...) without following a link; 0 when it is missing.
unsigned fileMode(const QString& path);
// Runs `check` as a user who cannot write files that are not theirs: as root (whose writes no mode stops) in
// a child process that gives up its rights, with `folder` opened to others so the child reaches its files;
// otherwise in this process. Returns what `check` returns, 100 when the rights could not be given up, -1
// when the child did not end normally.
int runWithoutRootRights(const QString& folder, const std::function<int()>& check);

// Converts spreadsheet files to PDF with LibreOffice, one soffice run for all of them, into outDir (with
// a private HOME and user profile under it, so parallel tests never share LibreOffice's lock). Returns
// the PDF paths in the order of `files`; empty with *error set when soffice is missing, hangs or writes
// no PDF. Callers skip when soffice is not on the PATH.
QStringList convertToPdf(const QStringList& files, const QString& outDir, QString* error = nullptr);
// The text of a PDF by pdftotext, "\f" between pages; `layout` keeps each table row on one line. Empty
// when pdftotext is missing or fails.
QString pdfText(const QString& pdf, bool layout = false);
}  // namespace tavo::test

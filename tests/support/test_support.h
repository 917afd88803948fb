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
// The limit of a test's wait that only a hang reaches (a helper program such as pdftotext, a timer, a
// file another process writes): ten minutes, whatever the machine's load. Every such wait ends as soon
// as what it waits for is there.
inline constexpr int kHangLimitMs = 600'000;

// Paths of this checkout and of its build: the delivered data the build wrote, the delivered data's
// sources, the tests' own files (`relative` starts with "/" or is a folder under tests/). They are compiled
// into one object only, so a clone in another folder reuses every other test object from the compiler cache.
QString dataBuildPath(QStringView relative = {});
QString dataSourcePath(QStringView relative = {});
QString testSourcePath(QStringView relative = {});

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
// no PDF. Callers skip when soffice is not on the PATH. The run waits for any other soffice run of the
// tests on this machine, and may take the time its work needs (sofficeLimitMs).
QStringList convertToPdf(const QStringList& files, const QString& outDir, QString* error = nullptr);

// A soffice run of the tests on this machine: one at a time, whichever process or test run starts it,
// since two at once on a busy machine make both late. Taken on construction (waiting for the other
// run), given back on destruction; a process that dies gives it back too. `error()` is set, and nothing
// was taken, when the test runs under CTest without the soffice resource lock: such a test must be
// listed under SOFFICE_TESTS of its tavo_add_test.
class SofficeTurn {
 public:
  SofficeTurn();
  ~SofficeTurn();
  SofficeTurn(const SofficeTurn&) = delete;
  SofficeTurn& operator=(const SofficeTurn&) = delete;
  const QString& error() const { return error_; }

 private:
  int fd_ = -1;
  QString error_;
};

// How long one soffice run may take for spreadsheet files of `pages` pages in all (an estimate): its
// start on a loaded machine, a while per file and per page, all of it generous.
int sofficeLimitMs(int files, int pages);
// The pages a saved spreadsheet file is expected to print, from its size.
int estimatedPages(const QString& file);
// The text of a PDF by pdftotext, "\f" between pages; `layout` keeps each table row on one line. Empty
// when pdftotext is missing or fails.
QString pdfText(const QString& pdf, bool layout = false);
}  // namespace tavo::test

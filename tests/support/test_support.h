#pragma once
#include <sys/types.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

class QTemporaryDir;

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
// It runs in a fresh process of its own (runInChild), so it never copies a process that runs threads.
int runWithoutRootRights(const QString& folder, const std::function<int()>& check);

// Test children are this test binary started again (never a copy of this process, whose threads, SQLite
// and Qt would be left half-made in it), running the current test case alone.
//
// A part of a test case in a process of its own: the Nth call of runInChild in a case starts the case
// again in a child process, where it runs as here up to the same call; there `part` runs in place and
// the case goes on to its end, so what the case checks afterwards is checked in the child too. Every
// other call in that child returns 0 without running its part. Returns what `part` returned in the
// child, 125 when a check of the case failed there, -1 when the child did not end normally.
int runInChild(const std::function<int()>& part);

// A role a test child can be started in: `run` is given the argument it was started with, and the child
// ends with what run returns. A role is defined once per test binary, as a static object.
class ChildRole {
 public:
  ChildRole(const char* name, std::function<int(const QString& argument)> run);
};

// A child started in a role, for a test that talks to it, kills it or waits for it. `keepFds` stay open in
// the child under the same numbers. Its temporary files are kept in a folder of its own, removed when this
// goes; a child still running then is killed.
class TestChild {
 public:
  TestChild(const QString& role, const QString& argument = {}, const std::vector<int>& keepFds = {});
  ~TestChild();
  TestChild(const TestChild&) = delete;
  TestChild& operator=(const TestChild&) = delete;
  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  // Waits for its end; its wait status, -1 when it was not started.
  int wait();
  // Ends it with SIGKILL (as a crash does) and waits for it; its wait status.
  int kill();
  // What it exited with; -1 when it did not exit by itself.
  int exitCode();

 private:
  friend int runInChild(const std::function<int()>& part);
  TestChild(const QStringList& childArguments, const std::vector<int>& keepFds);
  std::unique_ptr<QTemporaryDir> temp_;
  pid_t pid_ = -1;
  int status_ = -1;
};

// A program run to its end, started by posix_spawn (nothing of this process is copied, whatever threads it
// runs), with what it wrote. exitCode is -1 when it could not start, was killed, or ran past limitMs and
// was killed then.
struct ProgramRun {
  int exitCode = -1;
  QByteArray out, err;
};
// `environment` empty: this process's own.
ProgramRun runProgram(const QString& program, const QStringList& arguments, int limitMs = kHangLimitMs,
                      const QProcessEnvironment& environment = {});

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

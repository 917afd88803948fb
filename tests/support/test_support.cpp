/*
 * Gives tests their helpers. These are build and source paths compiled in from macros, small file
 * helpers, and a machine-wide turn for soffice runs that PDF conversion and pdftotext use. Child
 * processes re-execute this test binary filtered to the current case: the role, argument and call
 * flags are read back from /proc/self/cmdline. RoleDispatch, a gtest environment, diverts a role
 * child before any test runs. runInChild numbers its calls within a case, so parent and child
 * agree on which part runs in the child. runProgram spawns programs with piped output and a
 * deadline, and all other process starts go through it or TestChild.
 */
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <map>
#include <string>

namespace tavo::test {
// dataBuildPath and dataSourcePath add no separator, while testSourcePath adds "/". For example,
// `testSourcePath(u"data/a")` gives "<tests>/data/a".
QString dataBuildPath(QStringView relative) { return QStringLiteral(TAVO3_DATA_BUILD_DIR).append(relative); }
QString dataSourcePath(QStringView relative) {
  return QStringLiteral(TAVO3_DATA_SOURCE_DIR).append(relative);
}
QString testSourcePath(QStringView relative) {
  return QStringLiteral(TAVO3_TESTS_SOURCE_DIR "/").append(relative);
}

// Empty when TAVO3_HOME is unset. The test entry point sets it to a temporary folder.
QString programFolder() { return qEnvironmentVariable("TAVO3_HOME"); }

QString writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // Returns an empty string when the file can't be opened, and the absolute path otherwise.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  f.write(bytes);
  return QFileInfo(path).absoluteFilePath();
}

unsigned fileMode(const QString& path) {
  struct stat st {};
  // lstat reports the link itself. The 07777 mask keeps the permission, setuid, setgid and sticky
  // bits and drops the file-type bits, so a regular file with mode 0100644 gives 0644.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  // An unreadable file and an empty file both give an empty array.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

SofficeTurn::SofficeTurn() {
  // The value "none" comes from main's `--tavo3-soffice-lock=` flag.
  if (qEnvironmentVariable("TAVO3_SOFFICE_LOCK") == QLatin1String("none")) {
    error_ = QStringLiteral(
        "this test runs soffice without CTest's soffice resource lock: list it under SOFFICE_TESTS in its "
        "tavo_add_test");
    return;
  }
  // A kernel lock: released by the kernel when the holder ends, however it ends.
  const QByteArray path = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tavo3-tests-soffice.lock"));
  // O_CLOEXEC keeps the lock's descriptor out of spawned programs. An inherited copy would share
  // the open file description and hold the flock after this object closes its own. If open fails,
  // fd_ stays -1 and nothing is waited for.
  fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ >= 0)
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

SofficeTurn::~SofficeTurn() {
  if (fd_ >= 0) ::close(fd_);
}

int sofficeLimitMs(int files, int pages) {
  // Unloaded, LibreOffice starts in a few seconds and prints a page in a fraction of one; a machine
  // running other tests at several times its cores may be ten times slower.
  constexpr int kStartMs = 180'000, kPerFileMs = 30'000, kPerPageMs = 3'000;
  // Negative counts count as 0. For example, 2 files and 10 pages give 180000 + 60000 + 30000 =
  // 270000 ms.
  return kStartMs + std::max(files, 0) * kPerFileMs + std::max(pages, 0) * kPerPageMs;
}

// For example, a 5000-byte file gives 1 + 2 = 3 pages, and a missing file (size 0) gives 1.
int estimatedPages(const QString& file) {
  // A page of a print is some 50 rows: about 2 KB of the compressed package, whose parts that are not
  // rows count as a page or two.
  return 1 + static_cast<int>(QFileInfo(file).size() / 2048);
}

QStringList convertToPdf(const QStringList& files, const QString& outDir, QString* error) {
  // Sets `*error` only when the caller passed one, and always returns an empty list.
  auto failed = [&](const QString& why) {
    if (error) *error = why;
    return QStringList();
  };
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) return failed(QStringLiteral("soffice is not installed"));
  // The turn is held until the function returns, which covers both the soffice run and the PDF
  // checks.
  const SofficeTurn turn;
  if (!turn.error().isEmpty()) return failed(turn.error());
  int pages = 0;
  for (const QString& file : files) pages += estimatedPages(file);
  QDir().mkpath(outDir);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // HOME and the user profile both sit under outDir, so each call has its own LibreOffice state.
  env.insert(QStringLiteral("HOME"), outDir + QStringLiteral("/home"));
  const int limitMs = sofficeLimitMs(int(files.size()), pages);
  const ProgramRun run = runProgram(
      soffice,
      QStringList{QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profile"),
                  QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                  QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir} +
          files,
      limitMs, env);
  // runProgram gives -1 when soffice did not start, was killed, or ran out of time. A nonzero exit
  // code is not treated as failure here: the missing-PDF check below catches it.
  if (run.exitCode < 0)
    return failed(QStringLiteral("soffice did not start or did not finish in %1 s (%2 files, about %3 pages)")
                      .arg(limitMs / 1000)
                      .arg(files.size())
                      .arg(pages));
  QStringList pdfs;
  for (const QString& file : files) {
    // The expected name is the input's complete base name, so "x/b.report.xlsx" becomes
    // "<outDir>/b.report.pdf". Two inputs with the same base name map to one PDF.
    const QString pdf =
        outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
    if (!QFileInfo::exists(pdf))
      return failed(QStringLiteral("no PDF for %1: %2").arg(file, QString::fromLocal8Bit(run.err)));
    pdfs << pdf;
  }
  return pdfs;
}

QString pdfText(const QString& pdf, bool layout) {
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) return {};
  QStringList args;
  if (layout) args << QStringLiteral("-layout");
  // The output file "-" makes pdftotext write to standard output, which runProgram collects in
  // `run.out`.
  const ProgramRun run = runProgram(pdftotext, args << pdf << QStringLiteral("-"));
  if (run.exitCode != 0) return {};
  return QString::fromUtf8(run.out);
}

namespace {

// These flags are read back from /proc/self/cmdline, so no caller has to pass main's argv here.
constexpr std::string_view kRoleFlag = "--tavo3-child-role=";
constexpr std::string_view kArgumentFlag = "--tavo3-child-argument=";
constexpr std::string_view kCallFlag = "--tavo3-child-call=";

// What this process was started as: a test run's own process, or a child in a role or for a call.
struct Invocation {
  QString role;
  QString argument;
  // -1 marks a process that was not started for a runInChild call.
  int call = -1;
};

const Invocation& invocation() {
  // Parsed once, on first use. If cmdline can't be read, the role is empty and the call is -1, so
  // the process runs as a normal test run. A repeated flag keeps its last value.
  static const Invocation self = [] {
    Invocation read;
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) return read;
    for (const QByteArray& arg : cmdline.readAll().split('\0')) {
      const std::string_view a(arg.constData(), size_t(arg.size()));
      if (a.starts_with(kRoleFlag)) read.role = QString::fromUtf8(arg.mid(int(kRoleFlag.size())));
      if (a.starts_with(kArgumentFlag)) read.argument = QString::fromUtf8(arg.mid(int(kArgumentFlag.size())));
      if (a.starts_with(kCallFlag)) read.call = arg.mid(int(kCallFlag.size())).toInt();
    }
    return read;
  }();
  return self;
}

// A function-local static, so ChildRole objects in other translation units can register, whatever
// the order of static initialization.
std::map<QString, std::function<int(const QString&)>>& roles() {
  static std::map<QString, std::function<int(const QString&)>> all;
  return all;
}

// A child started in a role does that and nothing else, before any test runs.
class RoleDispatch : public ::testing::Environment {
 public:
  // Runs before the first test. _exit skips destructors and atexit handlers, which is why the
  // streams are flushed by hand. An unknown role exits with 126.
  void SetUp() override {
    const Invocation& self = invocation();
    if (self.role.isEmpty()) return;
    const auto role = roles().find(self.role);
    fflush(stdout);
    if (role == roles().end()) ::_exit(126);
    const int code = role->second(self.argument);
    fflush(stdout);
    fflush(stderr);
    ::_exit(code);
  }
};
// Registered during static initialization, so it is in place before RUN_ALL_TESTS. gtest takes
// ownership of the environment.
[[maybe_unused]] ::testing::Environment* const roleDispatch =
    ::testing::AddGlobalTestEnvironment(new RoleDispatch);

// Empty outside a running test.
std::string currentTestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return test ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
}

// The calls of runInChild in the running case, counted from 0.
int nextCall() {
  // The counter restarts whenever the case name changes. Parent and child run the same case code,
  // so the same call gets the same number in both; for example, the third call in a case is number
  // 2.
  static std::string test;
  static int calls = 0;
  if (const std::string now = currentTestName(); now != test) {
    test = now;
    calls = 0;
  }
  return calls++;
}

// In a child started for a call: the part's result, given as the child's exit code once the case ended.
class CallResult : public ::testing::EmptyTestEventListener {
 public:
  explicit CallResult(int result) : result_(result) {}
  // Exits with the part's result only if every check passed, and with 125 otherwise. _exit stops
  // gtest's own exit code from replacing the result.
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    fflush(stdout);
    fflush(stderr);
    ::_exit(unit.Passed() ? result_ : 125);
  }

 private:
  int result_;
};

}  // namespace

ChildRole::ChildRole(const char* name, std::function<int(const QString&)> run) {
  // A second role with the same name replaces the first.
  roles()[QString::fromUtf8(name)] = std::move(run);
}

TestChild::TestChild(const QString& role, const QString& argument, const std::vector<int>& keepFds)
    : TestChild(
          QStringList{QString::fromUtf8(kRoleFlag.data(), qsizetype(kRoleFlag.size())) + role,
                      QString::fromUtf8(kArgumentFlag.data(), qsizetype(kArgumentFlag.size())) + argument},
          keepFds) {}

TestChild::TestChild(const QStringList& childArguments, const std::vector<int>& keepFds)
    : temp_(std::make_unique<QTemporaryDir>()) {
  // Reached by a child that gives up its rights.
  QFile::setPermissions(temp_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                           QFileDevice::ExeOther);
  char self[4096] = {};
  // If the executable's path can't be read, pid_ stays -1 and started() is false.
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return;
  // Re-runs only the current case, with brief output.
  std::vector<QByteArray> argumentBytes{
      QByteArray(self), QByteArray("--gtest_filter=") + QByteArray::fromStdString(currentTestName()),
      QByteArray("--gtest_brief=1")};
  for (const QString& a : childArguments) argumentBytes.push_back(a.toUtf8());
  std::vector<QByteArray> environmentBytes;
  // Every TMPDIR entry is dropped and replaced, so the child's temporary files land in temp_ and
  // go away with it.
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("TMPDIR=")) environmentBytes.emplace_back(*e);
  environmentBytes.push_back("TMPDIR=" + QFile::encodeName(temp_->path()));
  std::vector<char*> argv, envp;
  for (QByteArray& a : argumentBytes) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (QByteArray& e : environmentBytes) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // A descriptor given to itself is kept open across the exec.
  for (int fd : keepFds) posix_spawn_file_actions_adddup2(&files, fd, fd);
  // Flushed so that what this process has buffered appears before the child's output on the shared
  // streams.
  fflush(stdout);
  fflush(stderr);
  // A failed spawn leaves pid_ at -1.
  if (::posix_spawn(&pid_, self, &files, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&files);
}

TestChild::~TestChild() {
  // The body kills a child that was not yet waited for, and temp_ is removed after the body.
  if (pid_ > 0 && status_ == -1) kill();
}

int TestChild::wait() {
  if (pid_ <= 0) return -1;
  // The status is cached, so waitpid runs only once for a pid. A waitpid error other than EINTR
  // returns -1 and caches nothing.
  if (status_ == -1) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0)
      if (errno != EINTR) return -1;
    status_ = status;
  }
  return status_;
}

int TestChild::kill() {
  // Only signals a child that has not yet been reaped, so a reused pid is never hit.
  if (pid_ > 0 && status_ == -1) ::kill(pid_, SIGKILL);
  return wait();
}

int TestChild::exitCode() {
  const int status = wait();
  // A child killed by a signal gives -1.
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runInChild(const std::function<int()>& part) {
  const int call = nextCall();
  const Invocation& self = invocation();
  // In a call child, every other call returns 0. The matching call runs its part and appends a
  // listener that turns its result into the exit code. For example, the parent's call 1 starts a
  // child with `--tavo3-child-call=1`, and in that child call 0 returns 0 while call 1 runs.
  if (self.call >= 0) {
    if (self.call != call) return 0;
    const int result = part();
    ::testing::UnitTest::GetInstance()->listeners().Append(new CallResult(result));
    return result;
  }
  TestChild child(
      QStringList{QString::fromUtf8(kCallFlag.data(), qsizetype(kCallFlag.size())) + QString::number(call)},
      {});
  return child.exitCode();
}

int runWithoutRootRights(const QString& folder, const std::function<int()>& check) {
  // A process that is not root runs `check` here, in this process.
  if (geteuid() != 0) return check();
  // Mode 0755 so that user 65534 can reach the files that root made.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
  return runInChild([&] {
    // The rights are given up for the check only (the saved user stays root), so the case can clean up
    // after it as root, as it made its files.
    if (::setresgid(65534, 65534, 0) != 0) return 100;
    if (::setresuid(65534, 65534, 0) != 0) {
      ::setresgid(0, 0, 0);
      return 100;
    }
    const int result = check();
    // The user is restored first to regain root, then the group. If either restore fails, the
    // child exits with 100, because it can't go on as root.
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0) ::_exit(100);
    return result;
  });
}

ProgramRun runProgram(const QString& program, const QStringList& arguments, int limitMs,
                      const QProcessEnvironment& environment) {
  ProgramRun run;
  // A name without "/" is looked up on PATH. If the lookup finds nothing, the result keeps
  // exitCode -1.
  const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return run;
  std::vector<QByteArray> argumentBytes{QFile::encodeName(path)};
  for (const QString& a : arguments) argumentBytes.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& a : argumentBytes) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> environmentBytes;
  for (const QString& entry : environment.toStringList()) environmentBytes.push_back(entry.toLocal8Bit());
  std::vector<char*> envp;
  for (QByteArray& e : environmentBytes) envp.push_back(e.data());
  envp.push_back(nullptr);
  int out[2], err[2];
  // O_CLOEXEC pipes reach the child only through the dup2 actions below, and no other process
  // spawned here inherits them.
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // Standard input is /dev/null, so a program that reads it gets end of file instead of waiting.
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, err[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv.front(), &files, nullptr, argv.data(),
                                    environment.isEmpty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&files);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }
  QElapsedTimer timer;
  timer.start();
  // Both pipes are drained together, so a child blocked on one full pipe is never left waiting
  // while the other is read.
  pollfd reads[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  QByteArray* into[2] = {&run.out, &run.err};
  bool late = false;
  while (reads[0].fd >= 0 || reads[1].fd >= 0) {
    // The time left is recomputed on each pass, and poll wakes at least once a second.
    const qint64 left = limitMs - timer.elapsed();
    if (left <= 0) {
      late = true;
      break;
    }
    if (::poll(reads, 2, int(std::min<qint64>(left, 1000))) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (reads[i].fd < 0 || reads[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(reads[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, n);
      } else if (n == 0 || errno != EINTR) {
        ::close(reads[i].fd);
        reads[i].fd = -1;
      }
    }
  }
  for (const pollfd& r : reads)
    if (r.fd >= 0) ::close(r.fd);
  // Killed before waitpid, so the wait can't block on a program that is hanging.
  if (late) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // exitCode is set only for a program that ended in time and exited normally.
  if (!late && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace tavo::test

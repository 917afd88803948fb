#pragma once
// What a database holds, read as text: the tests that check what a routine stored compare these rows.
// Header only: each test target links the database layer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariantList>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"

namespace tavo::test {

// Rows of a table, stored query or statement, each row's fields as text joined by "|"; a null field shows
// as `nullText` when one is given, else as its text (empty).
inline QStringList rows(db::Database& db, const QString& source, const QVariantList& params = {},
                        const std::optional<QString>& nullText = std::nullopt) {
  QStringList out;
  for (auto rs = db.openRecordset(source, params, db::RecordsetType::Snapshot); !rs.eof(); rs.moveNext()) {
    QStringList fields;
    for (int i = 0; i < rs.fieldCount(); ++i)
      fields << (nullText && rs.value(i).isNull() ? *nullText : rs.text(i));
    out << fields.join('|');
  }
  return out;
}

// A test's other program is this test binary started again for the current test alone, told the part it
// plays in TAVO_TEST_CHILD: a fresh process, never a fork of this one with its threads, so SQLite, Qt and
// threads run in it as in any program (and ThreadSanitizer can watch the suite). The test begins by asking
// childPart(); in the child it plays that part alone and ends the process with its result.

// The part this process plays, its words as startChild was given them; empty in the test itself.
inline QStringList childPart() {
  const QString part = qEnvironmentVariable("TAVO_TEST_CHILD");
  return part.isEmpty() ? QStringList() : part.split(QChar(0x1f));
}

// Starts the child playing `part`; the descriptors it names must be open without close-on-exec. Its standard
// output (the test runner's own lines) is dropped. Its pid, or -1 when it could not start.
inline pid_t startChild(const QStringList& part) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const std::string role = "TAVO_TEST_CHILD=" + part.join(QChar(0x1f)).toStdString();
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("TAVO_TEST_CHILD=")) env.push_back(*e);
  env.push_back(const_cast<char*>(role.c_str()));
  env.push_back(nullptr);
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, const_cast<char*>(filter.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, exe, &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// How a child process ended.
struct ChildEnd {
  bool signalled = false;  // ended by a signal (its number in `signal`)
  int signal = 0;
  int exitCode = -1;
};

// A reader of a file that another program cuts short while it reads: a child process (startChild, above)
// runs `read` on the parent's file. `read`'s result is the child's exit code; it is given the file's path
// and `cut`, which has the parent cut the file short and returns once it has, so the child reads on from a
// file shorter than when it began. A test calls playCutShortReader first, before it makes any file (in the
// child it plays the reader and ends the process), then readWhileCutShort.
using CutShortReader = std::function<int(const QString& path, const std::function<void()>& cut)>;

inline void playCutShortReader(const CutShortReader& read) {
  const QStringList part = childPart();
  if (part.value(0) != QLatin1String("cutShortReader")) return;
  const int ask = part.value(1).toInt(), done = part.value(2).toInt();
  const auto cut = [&] {
    char c = 1;
    if (::write(ask, &c, 1) != 1 || ::read(done, &c, 1) != 1) ::_exit(90);
  };
  ::_exit(read(part.value(3), cut));
}

// Starts the test's reader on `path`, cuts the file to `keep` bytes when it asks, and returns how the child
// ended.
inline ChildEnd readWhileCutShort(const QString& path, off_t keep) {
  int ask[2], done[2];
  if (::pipe(ask) != 0) return {};
  if (::pipe(done) != 0) {
    ::close(ask[0]);
    ::close(ask[1]);
    return {};
  }
  // The child gets only its own ends.
  ::fcntl(ask[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(done[1], F_SETFD, FD_CLOEXEC);
  const pid_t pid =
      startChild({QStringLiteral("cutShortReader"), QString::number(ask[1]), QString::number(done[0]), path});
  ::close(ask[1]);
  ::close(done[0]);
  if (pid < 0) {
    ::close(ask[0]);
    ::close(done[1]);
    return {};
  }
  char c = 0;
  if (::read(ask[0], &c, 1) == 1) {  // nothing when the child ended before it asked
    if (::truncate(QFile::encodeName(path).constData(), keep) != 0 || ::write(done[1], &c, 1) != 1)
      ::kill(pid, SIGKILL);
  }
  ::close(ask[0]);
  ::close(done[1]);
  int status = 0;
  ChildEnd end;
  if (::waitpid(pid, &status, 0) != pid) return end;
  end.signalled = WIFSIGNALED(status);
  end.signal = end.signalled ? WTERMSIG(status) : 0;
  end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}

// What another program can do to a database file while the program has it open, none of it through SQLite.
enum class OutsideChange { CutShort, NonDatabaseCopiedOver, DatabaseMovedOver, Deleted };

inline const char* outsideChangeName(OutsideChange change) {
  switch (change) {
    case OutsideChange::CutShort:
      return "CutShort";
    case OutsideChange::NonDatabaseCopiedOver:
      return "NonDatabaseCopiedOver";
    case OutsideChange::DatabaseMovedOver:
      return "DatabaseMovedOver";
    case OutsideChange::Deleted:
      return "Deleted";
  }
  return "?";
}

// The words of the program's message for each change.
inline QString outsideChangeWords(OutsideChange change) {
  switch (change) {
    case OutsideChange::CutShort:
      return QStringLiteral("截短");
    case OutsideChange::NonDatabaseCopiedOver:
      return QStringLiteral("不再是資料庫");
    case OutsideChange::DatabaseMovedOver:
      return QStringLiteral("換成另一個檔案");
    case OutsideChange::Deleted:
      return QStringLiteral("移走或刪除");
  }
  return {};
}

// Does `change` to the file at `path` as another program would (cut it to half, copy a text file over it in
// place, move another database over it, delete it) and returns what the file holds afterwards, nothing when
// it is gone: the program must leave exactly that.
inline std::optional<QByteArray> changeFromOutside(const QString& path, OutsideChange change) {
  const QByteArray name = QFile::encodeName(path);
  switch (change) {
    case OutsideChange::CutShort: {
      const off_t half = off_t(QFileInfo(path).size() / 2);
      if (::truncate(name.constData(), half) != 0) return std::nullopt;
      break;
    }
    case OutsideChange::NonDatabaseCopiedOver: {
      QFile file(path);  // the same file, new contents, as cp does
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return std::nullopt;
      QByteArray text;
      for (int i = 0; i < 2000; ++i) text += "line " + QByteArray::number(i) + " of a text file\n";
      file.write(text);
      break;
    }
    case OutsideChange::DatabaseMovedOver: {
      const QString other = path + QStringLiteral(".other");
      QFile::remove(other);
      {
        auto db = db::Database::create(other);
        db->executeScript("CREATE TABLE other (x TEXT); INSERT INTO other VALUES ('another database');");
      }
      if (::rename(QFile::encodeName(other).constData(), name.constData()) != 0) return std::nullopt;
      break;
    }
    case OutsideChange::Deleted:
      ::unlink(name.constData());
      return std::nullopt;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// What is at `path` now: its bytes, nothing when there is no file.
inline std::optional<QByteArray> fileNow(const QString& path) {
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

}  // namespace tavo::test

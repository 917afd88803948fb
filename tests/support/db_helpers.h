#pragma once
// What a database holds, read as text: the tests that check what a routine stored compare these rows.
// Header only: each test target links the database layer.
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <QVariantList>
#include <csignal>
#include <functional>
#include <optional>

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

// How a child process ended.
struct ChildEnd {
  bool signalled = false;  // ended by a signal (its number in `signal`)
  int signal = 0;
  int exitCode = -1;
};

// Runs `read` in a child process and returns how the child ended; `read`'s result is its exit code.
// `read` is given `cut`, which has the parent cut the file at `path` short to `keep` bytes, as another
// program would, and returns once it has: the child reads on from a file that is shorter than when it
// began.
inline ChildEnd readWhileCutShort(const QString& path, off_t keep,
                                  const std::function<int(const std::function<void()>& cut)>& read) {
  int ask[2], done[2];
  if (::pipe(ask) != 0 || ::pipe(done) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(ask[0]);
    ::close(done[1]);
    const auto cut = [&] {
      char c = 1;
      if (::write(ask[1], &c, 1) != 1 || ::read(done[0], &c, 1) != 1) ::_exit(90);
    };
    ::_exit(read(cut));
  }
  ::close(ask[1]);
  ::close(done[0]);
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

}  // namespace tavo::test

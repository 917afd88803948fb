#pragma once
// What a database holds, read as text: the tests that check what a routine stored compare these rows.
// Header only: each test target links the database layer.
#include <fcntl.h>
#include <gtest/gtest.h>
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
#include "test_support.h"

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

// A test's other program is a test child (TestChild in test_support.h) in a role of its own. Its words
// travel as one argument.
inline QString childWords(const QStringList& words) { return words.join(QChar(0x1f)); }
inline QStringList wordsOfChild(const QString& argument) { return argument.split(QChar(0x1f)); }

// A child's wait status, as a test reads it.
struct ChildEnd {
  bool signalled = false;  // ended by a signal (its number in `signal`)
  int signal = 0;
  int exitCode = -1;
};
inline ChildEnd endOf(int status) {
  ChildEnd end;
  if (status < 0) return end;
  end.signalled = WIFSIGNALED(status);
  end.signal = end.signalled ? WTERMSIG(status) : 0;
  end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}

// A reader of a file that another program cuts short while it reads, the role of a child: `read` is given
// the file's path and `cut`, which has the parent cut the file short and returns once it has, so the child
// reads on from a file shorter than when it began; its result is the child's exit code.
using CutShortReader = std::function<int(const QString& path, const std::function<void()>& cut)>;
inline std::function<int(const QString&)> cutShortReader(CutShortReader read) {
  return [read = std::move(read)](const QString& argument) {
    const QStringList words = wordsOfChild(argument);
    const int ask = words.value(0).toInt(), done = words.value(1).toInt();
    const auto cut = [&] {
      char c = 1;
      if (::write(ask, &c, 1) != 1 || ::read(done, &c, 1) != 1) ::_exit(90);
    };
    return read(words.value(2), cut);
  };
}

// Starts the reader of `role` (a ChildRole made by cutShortReader) on `path`, cuts the file to `keep` bytes
// when it asks, and returns how the child ended.
inline ChildEnd readWhileCutShort(const char* role, const QString& path, off_t keep) {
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
  TestChild child(QString::fromUtf8(role),
                  childWords({QString::number(ask[1]), QString::number(done[0]), path}), {ask[1], done[0]});
  ::close(ask[1]);
  ::close(done[0]);
  char c = 0;
  if (child.started() && ::read(ask[0], &c, 1) == 1) {  // nothing when the child ended before it asked
    if (::truncate(QFile::encodeName(path).constData(), keep) != 0 || ::write(done[1], &c, 1) != 1)
      child.kill();
  }
  ::close(ask[0]);
  ::close(done[1]);
  return endOf(child.wait());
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

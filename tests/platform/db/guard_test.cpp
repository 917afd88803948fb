// The database guard under faults: saves killed in the middle of their commit, files changed by another
// program at the moments of a commit where that is hardest to see, and two programs saving one file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include "db_helpers.h"
#include "platform/db/db.h"
#include "platform/db/guardvfs.h"
#include "test_support.h"

using tavo::db::Database;
using tavo::db::DbError;
using tavo::db::Transaction;
using tavo::db::detail::GuardPoint;
namespace err = tavo::db::err;

namespace {

const char* pointName(GuardPoint point) {
  switch (point) {
    case GuardPoint::Locked:
      return "at the exclusive lock";
    case GuardPoint::JournalSync:
      return "at the journal's sync";
    case GuardPoint::PageChecked:
      return "right before the first page goes in";
    case GuardPoint::PageWritten:
      return "after the first page written";
    case GuardPoint::DatabaseSync:
      return "at the database's sync";
  }
  return "?";
}

// A moment of a commit: the `nth` time it reaches `point` (a page written: the first, the third, ...).
struct Moment {
  GuardPoint point;
  int nth = 1;
};

std::string momentName(Moment m) {
  if (m.point == GuardPoint::PageWritten && m.nth > 1)
    return "after page " + std::to_string(m.nth) + " of the commit was written";
  return pointName(m.point);
}

// Runs `action` once, when the commit reaches `moment`; the hook is gone when this goes.
class AtPoint {
 public:
  AtPoint(Moment moment, std::function<void()> action) {
    tavo::db::detail::setGuardPointHookForTests(
        [moment, action = std::move(action), seen = 0](GuardPoint reached) mutable {
          if (reached != moment.point || ++seen != moment.nth) return;
          action();
        });
  }
  AtPoint(GuardPoint point, std::function<void()> action) : AtPoint(Moment{point}, std::move(action)) {}
  ~AtPoint() { tavo::db::detail::setGuardPointHookForTests({}); }
};

QByteArray bytesOf(const QString& path) { return tavo::test::fileNow(path).value_or(QByteArray()); }

void putFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);  // in place, as cp does
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A journal SQLite would play into the file at the next opening: one whose first byte is not zero.
bool hotJournalBeside(const QString& path) {
  const auto journal = tavo::test::fileNow(path + "-journal");
  return journal && !journal->isEmpty() && journal->at(0) != 0;
}

void makeNames(Database& db, int from, int to) {
  Transaction tx(db);
  for (int i = from; i < to; ++i)
    db.execute("insert into names values (?, ?)", {i, QString(300, QChar(u'甲')) + QString::number(i)});
  tx.commit();
}

QString count(Database& db) { return db.openRecordset("select count(*) from names").text(0); }

// Opens the database at `path` with a table of 400 long names.
std::shared_ptr<Database> namesDatabase(const QString& path) {
  QFile::remove(path);
  auto db = Database::create(path);
  db->execute("create table names (n integer, name text)");
  makeNames(*db, 0, 400);
  return db;
}

// The saves the tests kill: one that grows the file and one that shrinks it (its free pages made first).
enum class Save { Grows, Shrinks };
void prepare(Database& db, Save kind) {
  if (kind == Save::Shrinks) db.execute("delete from names where n >= 100");
}
void save(Database& db, Save kind) {
  if (kind == Save::Grows)
    makeNames(db, 1000, 1600);
  else
    db.execute("vacuum");
}

}  // namespace

// The part of the program killed in its save: `kind` of save on the file at `path`, the process killed as the
// commit reaches `point`. Exits 3 when the commit ended without reaching it.
[[noreturn]] void killedSave(const QString& path, Save kind, GuardPoint point) {
  AtPoint kill(point, [] { ::raise(SIGKILL); });
  try {
    save(*Database::open(path), kind);
  } catch (...) {
  }
  ::_exit(3);
}

// The program whose save is killed: its words are the path, the kind of save and the moment of the kill.
const tavo::test::ChildRole killedSaveRole("killed-save", [](const QString& argument) -> int {
  const QStringList words = tavo::test::wordsOfChild(argument);
  killedSave(words.value(0), Save(words.value(1).toInt()), GuardPoint(words.value(2).toInt()));
});

// The same, its growing save begun once the descriptor it is given is readable.
const tavo::test::ChildRole killedOnASign("killed-on-a-sign", [](const QString& argument) -> int {
  const QStringList words = tavo::test::wordsOfChild(argument);
  char c = 0;
  if (::read(words.value(1).toInt(), &c, 1) != 1) ::_exit(4);
  killedSave(words.value(0), Save::Grows, GuardPoint::PageWritten);
});

// Another valid database of 50 names, saved many times: its change counter and size are not the killed
// file's. Returns its bytes.
QByteArray otherDatabase(const QString& path) {
  auto db = namesDatabase(path);
  db->execute("delete from names where n >= 50");
  for (int i = 0; i < 20; ++i)
    db->execute("update names set name = ? where n = ?", {QString("other %1").arg(i), i});
  db.reset();
  return bytesOf(path);
}

// What is put at the path after the crash, before the next opening: nothing (the killed file stays), or
// another database copied over it in place (cp) or moved over it (mv).
enum class PutBack { Nothing, Copied, Moved };

// The journals kept aside beside `path`.
QStringList keptJournals(const QString& path) {
  const QFileInfo file(path);
  return QDir(file.absolutePath()).entryList({file.fileName() + "-journal-*"}, QDir::Files);
}

// A save killed at any moment of its commit (the program crashed, the power went) leaves its journal.
// Where the file was already written (its first page holds a header ahead of the rest), the next opening
// rolls it back: the file is again byte for byte what it was before that save; no hot journal is left, and
// the next save goes in and leaves no journal at all. Where another database was put at the path after the
// crash, the journal is not its own: it is kept aside beside it, owner-only, and never played; the database
// opens byte for byte as it was put there, and the opening says once where the journal was kept.
TEST(DatabaseGuard, ASaveKilledInTheMiddleOfItsCommitIsRolledBackAtTheNextOpening) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mdb");
  for (const PutBack put : {PutBack::Nothing, PutBack::Copied, PutBack::Moved}) {
    for (const Save kind : {Save::Grows, Save::Shrinks}) {
      for (const GuardPoint point :
           {GuardPoint::Locked, GuardPoint::JournalSync, GuardPoint::PageWritten, GuardPoint::DatabaseSync}) {
        SCOPED_TRACE(std::string(kind == Save::Grows ? "growing save killed " : "shrinking save killed ") +
                     pointName(point) +
                     (put == PutBack::Copied  ? ", another database copied over it"
                      : put == PutBack::Moved ? ", another database moved over it"
                                              : ""));
        {
          auto db = namesDatabase(path);
          prepare(*db, kind);
        }
        const QByteArray before = bytesOf(path);
        const QString rowsBefore = kind == Save::Grows ? "400" : "100";
        tavo::test::TestChild child("killed-save", tavo::test::childWords({path, QString::number(int(kind)),
                                                                           QString::number(int(point))}));
        ASSERT_TRUE(child.started());
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended with " << WEXITSTATUS(status);
        const bool fileWritten = point == GuardPoint::PageWritten || point == GuardPoint::DatabaseSync;
        if (fileWritten) {
          ASSERT_TRUE(hotJournalBeside(path));
          ASSERT_FALSE(bytesOf(path) == before);
        }
        if (put != PutBack::Nothing) {
          // Before the journal's first sync its header is still blank: no rollback would play it.
          ASSERT_EQ(hotJournalBeside(path), fileWritten);
          const QString elsewhere = dir.filePath("other.mdb");
          const QByteArray other = otherDatabase(elsewhere);
          if (put == PutBack::Copied)
            putFile(path, other);
          else
            ASSERT_EQ(::rename(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()),
                      0);
          tavo::db::takeJournalNotices();
          auto db = Database::open(path);
          EXPECT_EQ(count(*db), "50");
          EXPECT_TRUE(bytesOf(path) == other);
          EXPECT_FALSE(hotJournalBeside(path));
          const QStringList kept = keptJournals(path);
          if (!fileWritten) {
            EXPECT_TRUE(kept.isEmpty());
            EXPECT_TRUE(tavo::db::takeJournalNotices().isEmpty());
            continue;
          }
          ASSERT_EQ(kept.size(), 1);
          const QString keptPath = dir.filePath(kept.first());
          EXPECT_EQ(QFileInfo(keptPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
          EXPECT_TRUE(tavo::test::fileNow(keptPath)->startsWith("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7"));
          const QStringList notices = tavo::db::takeJournalNotices();
          ASSERT_EQ(notices.size(), 1);
          EXPECT_TRUE(notices.first().contains(keptPath)) << notices.first().toStdString();
          EXPECT_TRUE(tavo::db::takeJournalNotices().isEmpty());
          EXPECT_NO_THROW(save(*db, kind));
          EXPECT_TRUE(keptJournals(path) == kept);
          QFile::remove(keptPath);
          continue;
        }

        auto db = Database::open(path);
        EXPECT_EQ(count(*db), rowsBefore);
        EXPECT_TRUE(bytesOf(path) == before);
        EXPECT_FALSE(hotJournalBeside(path));
        EXPECT_NO_THROW(save(*db, kind));
        EXPECT_EQ(count(*db), kind == Save::Grows ? "1000" : "100");
        EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
        EXPECT_TRUE(keptJournals(path).isEmpty());
      }
    }
  }
}

// A second program with the same file, killed in the middle of a commit, leaves its hot journal; the
// program that stays open rolls it back at its next read and goes on writing.
TEST(DatabaseGuard, AnotherProgramKilledMidCommitIsRolledBackByTheConnectionStillOpen) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mdb");
  namesDatabase(path).reset();
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  ::fcntl(go[1], F_SETFD, FD_CLOEXEC);
  tavo::test::TestChild child("killed-on-a-sign", tavo::test::childWords({path, QString::number(go[0])}),
                              {go[0]});
  ::close(go[0]);
  ASSERT_TRUE(child.started());
  auto db = Database::open(path);
  EXPECT_EQ(count(*db), "400");
  const char c = 1;
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  ::close(go[1]);
  ASSERT_TRUE(WIFSIGNALED(child.wait()));
  ASSERT_TRUE(hotJournalBeside(path));

  EXPECT_EQ(count(*db), "400");
  EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
  EXPECT_NO_THROW(makeNames(*db, 2000, 2010));
  EXPECT_EQ(count(*db), "410");
}

// Another program changes the file at the exclusive lock, at the journal's sync, between two pages of the
// commit or at the database's sync of a save: that save and every later one are refused as a change from
// outside, with the words of what happened; no page is written after the change, so what was copied in
// stays byte for byte; no hot journal is left beside the file. A database put at the path afterwards opens
// byte for byte as it was put there.
TEST(DatabaseGuard, AChangeAtAnyMomentOfACommitIsRefusedAndLeavesNoJournalBehind) {
  enum class Change { CutShort, NonDatabase, LargerBackup, EqualSizeBackup, MovedOver, Deleted };
  struct Case {
    Change change;
    const char* name;
    QString words;
  };
  const Case cases[] = {
      {Change::CutShort, "cut short", QStringLiteral("截短")},
      {Change::NonDatabase, "a text copied over it", QStringLiteral("不再是資料庫")},
      {Change::LargerBackup, "a larger backup put back", QStringLiteral("已被其他程式變更")},
      {Change::EqualSizeBackup, "a backup of the same size put back", QStringLiteral("已被其他程式變更")},
      {Change::MovedOver, "another database moved over it", QStringLiteral("換成另一個檔案")},
      {Change::Deleted, "deleted", QStringLiteral("移走或刪除")},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mdb");
  QByteArray text;
  for (int i = 0; i < 4000; ++i) text += "line " + QByteArray::number(i) + " of a text file\n";

  const Moment moments[] = {{GuardPoint::Locked},
                            {GuardPoint::JournalSync},
                            {GuardPoint::PageWritten, 1},
                            {GuardPoint::PageWritten, 3},
                            {GuardPoint::DatabaseSync}};
  for (const Case& c : cases) {
    for (const Moment point : moments) {
      SCOPED_TRACE(std::string(c.name) + " " + momentName(point));
      auto db = namesDatabase(path);
      // Backups of earlier states: one that grew elsewhere afterwards, one of the same size as the file.
      const QByteArray sameSize = bytesOf(path);
      QByteArray larger;
      {
        const QString copy = dir.filePath("copy.mdb");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        auto other = Database::open(copy);
        makeNames(*other, 5000, 5600);
        other.reset();
        larger = bytesOf(copy);
      }
      db->execute("update names set n = n + 1 where n = 7");
      ASSERT_EQ(bytesOf(path).size(), sameSize.size());

      std::optional<QByteArray> left;
      int number = 0;
      QString description;
      {
        AtPoint change(point, [&] {
          switch (c.change) {
            case Change::CutShort:
              left = tavo::test::changeFromOutside(path, tavo::test::OutsideChange::CutShort);
              return;
            case Change::NonDatabase:
              putFile(path, text);
              break;
            case Change::LargerBackup:
              putFile(path, larger);
              break;
            case Change::EqualSizeBackup:
              putFile(path, sameSize);
              break;
            case Change::MovedOver:
              left = tavo::test::changeFromOutside(path, tavo::test::OutsideChange::DatabaseMovedOver);
              return;
            case Change::Deleted:
              left = tavo::test::changeFromOutside(path, tavo::test::OutsideChange::Deleted);
              return;
          }
          left = tavo::test::fileNow(path);
        });
        try {
          makeNames(*db, 1000, 1600);
        } catch (const DbError& e) {
          number = e.number();
          description = e.description();
        }
      }
      EXPECT_EQ(number, err::ChangedOutside) << description.toStdString();
      EXPECT_TRUE(description.contains(c.words)) << description.toStdString();
      EXPECT_FALSE(description.contains(QStringLiteral("系統錯誤"))) << description.toStdString();
      EXPECT_TRUE(tavo::test::fileNow(path) == left);
      EXPECT_FALSE(hotJournalBeside(path));

      EXPECT_THROW(makeNames(*db, 2000, 2001), DbError);
      EXPECT_THROW(db->execute("delete from names"), DbError);
      EXPECT_TRUE(tavo::test::fileNow(path) == left);
      EXPECT_FALSE(hotJournalBeside(path));
      db.reset();
      EXPECT_FALSE(hotJournalBeside(path));

      // The user puts the right file back and opens it again: nothing of the refused save goes into it.
      QFile::remove(path);
      putFile(path, larger);
      auto reopened = Database::open(path);
      EXPECT_EQ(count(*reopened), "1000");
      EXPECT_TRUE(bytesOf(path) == larger);
      EXPECT_NO_THROW(makeNames(*reopened, 7000, 7001));
    }
  }
}

// Another program cuts the file, copies a text over it or puts an older backup back, in the last moment
// before a page of the commit goes in, after every look at the file. A page that ends below the file's end
// leaves a cut showing to the next look; a page that ends at the end, or past it, would grow the file again
// over the cut, zeros where the pages below it were, at a size every later look takes for whole. Page 1
// would put over a backup the very bytes that tell it, and the rest of the save would follow into it. The
// change counter page 1 holds goes in last, and a backup put back just before is told too. Every time that
// save and every later one are refused with the words of what happened, and the file keeps what the first
// refusal found.
TEST(DatabaseGuard, AFileChangedInTheMomentBeforeAPageGoesInIsToldAndTakesNoMoreOfTheSave) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mdb");
  const auto grow = [](Database& db) { makeNames(db, 1000, 1600); };
  // The newest row lies in the file's last page: page 1 and that page are written, the size stays.
  const auto rewriteLast = [](Database& db) {
    db.execute("update names set n = n + 1 where rowid = (select max(rowid) from names)");
  };
  // The file as a backup holds it, and the file one save later, where the tests change it.
  QByteArray backup;
  const auto databaseToChange = [&] {
    auto db = namesDatabase(path);
    backup = bytesOf(path);
    db->execute("update names set n = n + 1 where n = 7");
    return db;
  };
  // The pages the growing save writes, and from which of them on each one grows the file.
  int pages = 0, firstGrowing = 0;
  {
    auto db = databaseToChange();
    const qint64 size = QFileInfo(path).size();
    tavo::db::detail::setGuardPointHookForTests([&](GuardPoint reached) {
      if (reached != GuardPoint::PageWritten) return;
      ++pages;
      if (firstGrowing == 0 && QFileInfo(path).size() > size) firstGrowing = pages;
    });
    grow(*db);
    tavo::db::detail::setGuardPointHookForTests({});
  }
  ASSERT_GT(firstGrowing, 2);
  ASSERT_GT(pages, firstGrowing);
  QByteArray text;
  for (int i = 0; i < 2000; ++i) text += "line " + QByteArray::number(i) + " of a text file\n";

  enum class Change { Cut, Text, Backup };
  const struct {
    const char* name;
    std::function<void(Database&)> save;
    Change change;
    int nth;  // of the moments right before a page, or page 1's counters, goes in
    QString words;
  } cases[] = {
      {"cut before a page inside the file", grow, Change::Cut, 2, QStringLiteral("截短")},
      {"cut before the first page that grows it", grow, Change::Cut, firstGrowing, QStringLiteral("截短")},
      {"cut before the last page", grow, Change::Cut, pages, QStringLiteral("截短")},
      {"cut before the file's last page is written again", rewriteLast, Change::Cut, 2,
       QStringLiteral("截短")},
      {"a text copied over before the last page", grow, Change::Text, pages, QStringLiteral("不再是資料庫")},
      {"a backup put back before page 1", grow, Change::Backup, 1, QStringLiteral("已被其他程式變更")},
      {"a backup put back before page 1's counters", grow, Change::Backup, pages + 1,
       QStringLiteral("已被其他程式變更")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = databaseToChange();
    int number = 0;
    QString description;
    bool reached = false;
    {
      AtPoint change(Moment{GuardPoint::PageChecked, c.nth}, [&] {
        reached = true;
        switch (c.change) {
          case Change::Cut:
            (void)tavo::test::changeFromOutside(path, tavo::test::OutsideChange::CutShort);
            break;
          case Change::Text:
            putFile(path, text);
            break;
          case Change::Backup:
            putFile(path, backup);
            break;
        }
      });
      try {
        c.save(*db);
      } catch (const DbError& e) {
        number = e.number();
        description = e.description();
      }
    }
    ASSERT_TRUE(reached);
    EXPECT_EQ(number, err::ChangedOutside) << description.toStdString();
    EXPECT_TRUE(description.contains(c.words)) << description.toStdString();
    const auto left = tavo::test::fileNow(path);
    EXPECT_THROW(makeNames(*db, 2000, 2001), DbError);
    EXPECT_THROW(db->execute("update names set n = n + 1"), DbError);
    EXPECT_TRUE(tavo::test::fileNow(path) == left);
    EXPECT_FALSE(hotJournalBeside(path));
    db.reset();
    if (c.change == Change::Backup) {
      // The backup opens with its rows: none of the refused save went into it.
      auto reopened = Database::open(path);
      EXPECT_EQ(count(*reopened), "400");
      EXPECT_EQ(reopened->openRecordset("select count(*) from names where n = 8").text(0), "1");
    }
  }
}

// A crashed save's journal that holds no page 1 (its commit never wrote the header) is tied to a file by the
// pages the commit began with: played only into a file of that many pages, which its rollback cannot cut;
// kept aside from any other, whose rollback would cut it to that size.
TEST(DatabaseGuard, AJournalWithoutPageOneIsPlayedOnlyIntoAFileOfThePagesItBeganWith) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mdb");
  namesDatabase(path).reset();
  const QByteArray file = bytesOf(path);
  const quint32 pages = quint32(file.size() / 4096);
  ASSERT_EQ(qint64(pages) * 4096, file.size());
  const auto bigEndian = [](quint32 v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
  };
  const struct {
    const char* name;
    quint32 initialPages;
    bool keptAside;
  } cases[] = {{"begun with the file's pages", pages, false}, {"begun with fewer pages", pages / 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Magic, no records, checksum seed, the pages as the commit began, sector and page size.
    QByteArray journal = QByteArray::fromHex("d9d505f920a163d7") + bigEndian(0) + bigEndian(12345) +
                         bigEndian(c.initialPages) + bigEndian(512) + bigEndian(4096);
    journal.append(512 - journal.size(), '\0');
    putFile(path + "-journal", journal);
    ASSERT_TRUE(hotJournalBeside(path));
    tavo::db::takeJournalNotices();
    auto db = Database::open(path);
    EXPECT_EQ(count(*db), "400");
    EXPECT_TRUE(bytesOf(path) == file);
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    EXPECT_EQ(keptJournals(path).size(), c.keptAside ? 1 : 0);
    EXPECT_EQ(tavo::db::takeJournalNotices().size(), c.keptAside ? 1 : 0);
    for (const QString& kept : keptJournals(path)) QFile::remove(dir.filePath(kept));
  }
}

// A copy over the file empties it first and writes a moment later: a save that met the empty file is told by
// what the copy wrote, a text or another database, never as a cut; the copy is left byte for byte.
TEST(DatabaseGuard, ACopyThatEmptiesTheFileFirstIsToldByWhatItWrites) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mdb");
  QByteArray text;
  for (int i = 0; i < 4000; ++i) text += "line " + QByteArray::number(i) + " of a text file\n";
  const struct {
    const char* name;
    bool database;
    QString words;
  } cases[] = {{"a text", false, QStringLiteral("不再是資料庫")},
               {"a backup", true, QStringLiteral("已被其他程式變更")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = namesDatabase(path);
    const QByteArray copied = c.database ? bytesOf(path) : text;
    db->execute("update names set n = n + 1 where n = 7");
    std::thread copier;
    QString description;
    {
      AtPoint copy(Moment{GuardPoint::PageWritten, 2}, [&] {
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0);
        copier = std::thread([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          QFile file(path);
          if (file.open(QIODevice::WriteOnly)) file.write(copied);
        });
      });
      try {
        makeNames(*db, 1000, 1600);
      } catch (const DbError& e) {
        description = e.description();
      }
    }
    copier.join();
    EXPECT_TRUE(description.contains(c.words)) << description.toStdString();
    EXPECT_FALSE(description.contains(QStringLiteral("截短"))) << description.toStdString();
    EXPECT_TRUE(bytesOf(path) == copied);
  }
}

// Another program moves the journal away once the database holds the commit (before its removal): the
// save is in the file and reported as done, and the next save goes in.
TEST(DatabaseGuard, ASaveWhoseJournalAnotherProgramMovedAwayAfterTheSyncIsDone) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mdb");
  auto db = namesDatabase(path);
  {
    AtPoint moveJournal(GuardPoint::DatabaseSync, [&] {
      ASSERT_EQ(::rename(QFile::encodeName(path + "-journal").constData(),
                         QFile::encodeName(dir.filePath("moved-journal")).constData()),
                0);
    });
    EXPECT_NO_THROW(makeNames(*db, 1000, 1600));
  }
  ASSERT_TRUE(QFileInfo::exists(dir.filePath("moved-journal")));
  EXPECT_EQ(count(*db), "1000");
  EXPECT_NO_THROW(makeNames(*db, 2000, 2001));
  db.reset();
  EXPECT_EQ(count(*Database::open(path)), "1001");
}

// One of the two programs of the test below: its saves, each reading its tally and writing it one higher.
// Its words are the path and which tally is its own; it exits with the number of saves refused.
constexpr int kTallySaves = 2000;
const tavo::test::ChildRole tallyingProgram("tallying-program", [](const QString& argument) {
  const QStringList words = tavo::test::wordsOfChild(argument);
  const int who = words.value(1).toInt();
  int refused = 0;
  try {
    auto db = Database::open(words.value(0));
    for (int i = 0; i < kTallySaves; ++i) {
      try {
        Transaction tx(*db);
        const int saves = int(db->openRecordset("select saves from tally where who = ?", {who}).number(0));
        db->execute("update tally set saves = ? where who = ?", {saves + 1, who});
        tx.commit();
      } catch (const DbError& e) {
        if (refused++ == 0) std::fprintf(stderr, "refused: %s\n", e.description().toUtf8().constData());
      }
    }
  } catch (...) {
    return 255;
  }
  return std::min(refused, 254);
});

// Two programs save the same file at once, each reading before it writes: each waits for the other's save
// instead of being refused as locked.
TEST(DatabaseGuard, TwoProgramsSavingOneFileWaitForEachOther) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mdb");
  {
    auto db = Database::create(path);
    db->execute("create table tally (who integer, saves integer)");
    db->execute("insert into tally values (0, 0), (1, 0)");
  }
  tavo::test::TestChild first("tallying-program", tavo::test::childWords({path, "0"}));
  tavo::test::TestChild second("tallying-program", tavo::test::childWords({path, "1"}));
  for (tavo::test::TestChild* child : {&first, &second}) {
    ASSERT_TRUE(child->started());
    EXPECT_EQ(child->exitCode(), 0) << "saves refused";
  }
  auto db = Database::open(path);
  EXPECT_EQ(tavo::test::rows(*db, "select saves from tally order by who"),
            (QStringList{QString::number(kTallySaves), QString::number(kTallySaves)}));
}

#include "platform/db/db.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db_helpers.h"
#include "test_support.h"

using tavo::db::Database;
using tavo::db::DbError;
using tavo::db::RecordsetType;
using tavo::db::Transaction;
namespace err = tavo::db::err;

namespace {

// Runs f and returns the error number it threw, 0 when it threw nothing.
template <typename F>
int errorOf(F&& f) {
  try {
    f();
  } catch (const DbError& e) {
    return e.number();
  }
  return 0;
}

QStringList column(Database& db, const QString& sql, const QVariantList& params = {}) {
  QStringList out;
  for (auto rs = db.openRecordset(sql, params); !rs.eof(); rs.moveNext()) out << rs.text(0);
  return out;
}

// A small schema shaped like the delivered one: a unique name, a number, a text default.
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    db = Database::create(dir.path() + "/t.mdb");
    db->executeScript(
        "CREATE TABLE names (no TEXT COLLATE BIG5, name TEXT COLLATE BIG5 UNIQUE, qty REAL, "
        "  kind INTEGER NOT NULL DEFAULT 7) STRICT;"
        "CREATE TABLE scope (k TEXT COLLATE BIG5, a TEXT COLLATE BIG5, sort INTEGER) STRICT;"
        "CREATE VIEW Kinds AS SELECT kind, count(*) AS n FROM names GROUP BY kind ORDER BY kind;");
  }
  void addName(const QString& no, const QString& name, const QVariant& qty = 0) {
    db->execute("insert into names (no, name, qty) values (?, ?, ?)", {no, name, qty});
  }
  QTemporaryDir dir;
  std::shared_ptr<Database> db;
};

}  // namespace

TEST(DatabaseOpen, MapsEachFailureOntoItsNumberAndNeverCreatesAFile) {
  QTemporaryDir dir;
  const QString garbage = tavo::test::writeFile(dir.path() + "/garbage.mdb", QByteArray(4096, 'x'));
  const QString locked = tavo::test::writeFile(dir.path() + "/locked.mdb", "");
  QFile::setPermissions(locked, {});
  QDir(dir.path()).mkdir("folder.mdb");
  struct Case {
    QString path;
    int number;
  } cases[] = {
      {dir.path() + "/missing/tavo3.mdb", err::InvalidPath},
      {dir.path() + "/tavo3.mdb", err::FileNotFound},
      {garbage, err::NotADatabase},
      {dir.path() + "/folder.mdb", err::DiskError},
      {locked, err::DiskError},
  };
  for (const auto& c : cases) {
    if (c.path == locked && geteuid() == 0) continue;  // root reads any file
    try {
      Database::open(c.path);
      ADD_FAILURE() << "opened " << c.path.toStdString();
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), c.number) << c.path.toStdString();
      EXPECT_FALSE(e.description().isEmpty());
      EXPECT_EQ(e.numberAndDescription(), QString::number(c.number) + "\r\n" + e.description());
    }
  }
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/tavo3.mdb"));
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/missing"));
}

// A database that refuses links is opened through folders that are links (a program folder under a linked
// home); only the file itself, or a journal beside it, that is a link is refused, in Chinese, naming it.
TEST(DatabaseOpen, LinkedFoldersAboveAreFollowedAndOnlyALinkedFileOrJournalIsRefused) {
  QTemporaryDir dir;
  const QString real = dir.path() + "/real", linked = dir.path() + "/linked";
  ASSERT_TRUE(QDir().mkpath(real + "/inner"));
  ASSERT_TRUE(QFile::link(real, linked));
  ASSERT_TRUE(QFile::link(linked + "/inner", dir.path() + "/twice"));  // a link through a link
  {
    auto db = Database::create(real + "/inner/a.mdb");
    db->executeScript("CREATE TABLE t (a TEXT) STRICT;");
  }
  for (const QString& path : {linked + "/inner/a.mdb", dir.path() + "/twice/a.mdb"}) {
    SCOPED_TRACE(path.toStdString());
    auto db = Database::open(path, tavo::db::OpenMode::ReadWrite, tavo::db::SymLinks::Refuse);
    EXPECT_EQ(db->path(), path);
    db->execute("insert into t values (?)", {path});
  }
  EXPECT_EQ(column(*Database::open(real + "/inner/a.mdb"), "select a from t"),
            QStringList({linked + "/inner/a.mdb", dir.path() + "/twice/a.mdb"}));

  const QString target = real + "/inner/a.mdb";
  const QByteArray before = tavo::test::readFile(target);
  ASSERT_TRUE(QFile::link(target, real + "/inner/b.mdb"));
  ASSERT_TRUE(QFile::link(real + "/nowhere", real + "/inner/c.mdb"));
  ASSERT_TRUE(QFile::copy(target, real + "/inner/d.mdb"));
  ASSERT_TRUE(QFile::link(real + "/elsewhere-journal", real + "/inner/d.mdb-journal"));
  ASSERT_TRUE(QFile::copy(target, real + "/inner/e.mdb"));
  ASSERT_TRUE(QFile::link(real + "/elsewhere-wal", real + "/inner/e.mdb-wal"));
  const struct {
    QString path, named;
  } refused[] = {
      {linked + "/inner/b.mdb", linked + "/inner/b.mdb"},
      {linked + "/inner/c.mdb", linked + "/inner/c.mdb"},
      {linked + "/inner/d.mdb", linked + "/inner/d.mdb-journal"},
      {linked + "/inner/e.mdb", linked + "/inner/e.mdb-wal"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path.toStdString());
    try {
      auto db = Database::open(c.path, tavo::db::OpenMode::ReadWrite, tavo::db::SymLinks::Refuse);
      db->execute("insert into t values ('through the link')");
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), err::DiskError);
      EXPECT_TRUE(e.description().startsWith(c.named + " ")) << e.description().toStdString();
      EXPECT_TRUE(e.description().contains(QStringLiteral("符號連結"))) << e.description().toStdString();
      // Chinese throughout: no English words beside the path.
      EXPECT_FALSE(e.description().mid(c.named.size()).contains(QRegularExpression("[A-Za-z]{2,}")))
          << e.description().toStdString();
    }
  }
  EXPECT_EQ(tavo::test::readFile(target), before);
  EXPECT_FALSE(QFileInfo::exists(real + "/nowhere"));
  EXPECT_FALSE(QFileInfo::exists(real + "/elsewhere-journal"));
  EXPECT_FALSE(QFileInfo::exists(real + "/elsewhere-wal"));
  // A database of the user's choosing is still opened through its link.
  EXPECT_NO_THROW(Database::open(linked + "/inner/b.mdb"));
}

TEST(DatabaseCreate, MakesAnOwnerOnlyFileAndRefusesAnExistingOne) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/new.mdb";
  {
    auto db = Database::create(path);
    db->executeScript("CREATE TABLE t (a TEXT) STRICT;");
    db->execute("insert into t values (?)", {"x"});
  }
  const QFileDevice::Permissions perms = QFileInfo(path).permissions();
  EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_EQ(int(perms & 0x77), 0) << "group or others may access the file";
  EXPECT_EQ(errorOf([&] { Database::create(path); }), 3204);
  auto reopened = Database::open(path);
  EXPECT_EQ(column(*reopened, "select a from t"), QStringList{"x"});
}

TEST_F(DbTest, NamesWithQuotesAndWildcardsRoundTripAndDeleteOneRow) {
  const QStringList names = {"O'Neil \"Big\" *", "O'Neil \"Big\" x", "50% off", "%", "*", "a*b", "axb"};
  for (const QString& n : names) addName("1", n);
  for (const QString& n : names)
    EXPECT_EQ(column(*db, "select name from names where name = ?", {n}), QStringList{n});
  EXPECT_EQ(db->execute("delete from names where name = ?", {"O'Neil \"Big\" *"}), 1);
  EXPECT_EQ(db->execute("delete from names where name = ?", {"*"}), 1);
  EXPECT_EQ(db->execute("update names set no = ? where name = ?", {"2", "a*b"}), 1);
  EXPECT_EQ(column(*db, "select name from names"),
            (QStringList{"O'Neil \"Big\" x", "50% off", "%", "a*b", "axb"}));
  EXPECT_EQ(column(*db, "select no from names where name = ?", {"axb"}), QStringList{"1"});
}

TEST_F(DbTest, DuplicateNameRaises3022AlsoWhenOnlyTheCaseDiffers) {
  addName("1", "Abc Co");
  addName("2", "台北");
  EXPECT_EQ(errorOf([&] { addName("3", "abc co"); }), err::DuplicateKey);
  EXPECT_EQ(errorOf([&] { addName("3", "ＡＢＣ co"); }), err::DuplicateKey);  // full width too
  EXPECT_EQ(errorOf([&] { addName("3", "台北"); }), err::DuplicateKey);
  auto rs = db->openRecordset("names");
  rs.addNew();
  rs.setValue(1, "ABC CO");
  EXPECT_EQ(errorOf([&] { rs.update(); }), err::DuplicateKey);
  rs.cancelUpdate();
  EXPECT_EQ(column(*db, "select name from names"), (QStringList{"Abc Co", "台北"}));
  // The same number under two names is fine: only the name is a key.
  EXPECT_NO_THROW(addName("1", "Other"));
}

TEST_F(DbTest, TextEqualityIgnoresCaseAndOrderFollowsBig5) {
  for (const char* n : {"乙", "b", "一", "A", "c", "人", "二"}) addName("1", QString::fromUtf8(n));
  EXPECT_EQ(column(*db, "select name from names where name = ?", {"B"}), QStringList{"b"});
  // Latin first (case ignored), then Chinese by Big5 code, which follows the stroke count.
  EXPECT_EQ(column(*db, "select name from names order by name"),
            (QStringList{"A", "b", "c", "一", "乙", "二", "人"}));
}

TEST_F(DbTest, ReadsWithoutOrderReturnStorageOrder) {
  // A unique name index covers "select name": the read must still come in storage order.
  const QStringList stored = {"zeta", "Alpha", "乙", "mid", "一", "beta"};
  for (const QString& n : stored) addName("1", n);
  EXPECT_EQ(column(*db, "select name from names"), stored);
  EXPECT_EQ(column(*db, "select name from names where no = ?", {"1"}), stored);
  EXPECT_EQ(column(*db, "names"), QStringList({"1", "1", "1", "1", "1", "1"}));
  auto rs = db->openRecordset("names");
  QStringList viaTable;
  for (; !rs.eof(); rs.moveNext()) viaTable << rs.text("name");
  EXPECT_EQ(viaTable, stored);

  // Rewriting a scope (delete + insert 1..n) puts its rows after the others, in the order written.
  for (int i = 1; i <= 3; ++i)
    db->execute("insert into scope values (?, ?, ?)", {"k1", QString("a%1").arg(i), i});
  db->execute("insert into scope values (?, ?, ?)", {"k2", "x", 1});
  db->execute("delete from scope where k = ?", {"k1"});
  for (const char* a : {"c", "A", "b"}) db->execute("insert into scope values (?, ?, ?)", {"k1", a, 0});
  EXPECT_EQ(column(*db, "select a from scope where k = ?", {"K1"}), (QStringList{"c", "A", "b"}));
  EXPECT_EQ(column(*db, "select a from scope"), (QStringList{"x", "c", "A", "b"}));
}

TEST_F(DbTest, FailedStepInsideTransactionLeavesTablesAsTheyWere) {
  addName("1", "keep");
  addName("2", "taken");
  for (int i = 1; i <= 3; ++i)
    db->execute("insert into scope values (?, ?, ?)", {"k", QString::number(i), i});
  const QStringList before = column(*db, "select a from scope");
  EXPECT_EQ(errorOf([&] {
              Transaction tx(*db);
              db->execute("delete from scope where k = ?", {"k"});
              db->execute("insert into scope values (?, ?, ?)", {"k", "new", 1});
              db->execute("update names set name = ? where name = ?", {"renamed", "keep"});
              addName("3", "TAKEN");  // duplicate: throws before commit
              tx.commit();
            }),
            err::DuplicateKey);
  EXPECT_EQ(column(*db, "select a from scope"), before);
  EXPECT_EQ(column(*db, "select name from names"), (QStringList{"keep", "taken"}));

  {  // Nested: the inner guard's part is undone, the outer one's is kept.
    Transaction outer(*db);
    db->execute("insert into scope values (?, ?, ?)", {"k", "outer", 9});
    try {
      Transaction inner(*db);
      db->execute("insert into scope values (?, ?, ?)", {"k", "inner", 9});
      throw DbError(1, "stop");
    } catch (const DbError&) {
    }
    outer.commit();
  }
  EXPECT_EQ(column(*db, "select a from scope where sort = 9"), QStringList{"outer"});
}

TEST_F(DbTest, NavigationAndFieldAccess) {
  auto empty = db->openRecordset("select name from names");
  EXPECT_TRUE(empty.bof());
  EXPECT_TRUE(empty.eof());
  EXPECT_EQ(empty.recordCount(), 0);
  EXPECT_EQ(errorOf([&] { empty.value(0); }), err::NoCurrentRecord);
  EXPECT_EQ(errorOf([&] { empty.moveNext(); }), err::NoCurrentRecord);
  EXPECT_EQ(errorOf([&] { empty.moveFirst(); }), err::NoCurrentRecord);

  addName("001", "a", 1.5);
  addName("002", "b", QVariant());
  db->execute("insert into names (no, name, qty, kind) values (?, ?, ?, ?)", {QVariant(), "c", "1500", 3});
  auto rs = db->openRecordset("select * from names where no is null or no like ?", {"00#"});
  EXPECT_EQ(rs.recordCount(), 3);
  EXPECT_EQ(rs.fieldCount(), 4);
  EXPECT_EQ(rs.fieldName(2), "qty");
  EXPECT_EQ(rs.fieldIndex("NAME"), 1);
  EXPECT_EQ(rs.fieldIndex("none"), -1);
  EXPECT_FALSE(rs.bof());
  EXPECT_EQ(rs.text("Name"), "a");
  EXPECT_EQ(rs.text(2), "1.5");
  EXPECT_EQ(rs.value(3).toInt(), 7);  // default of a field not written
  rs.moveNext();
  EXPECT_TRUE(rs.value("qty").isNull());
  EXPECT_EQ(rs.text("qty"), "");
  EXPECT_EQ(rs.number("qty"), 0);
  rs.moveLast();
  EXPECT_EQ(rs.text(0), "");
  EXPECT_EQ(rs.text("qty"), "1500");  // numeric text stored as a number
  EXPECT_EQ(rs.number("qty"), 1500);
  rs.moveNext();
  EXPECT_TRUE(rs.eof());
  EXPECT_EQ(errorOf([&] { rs.text(0); }), err::NoCurrentRecord);
  rs.movePrevious();
  rs.movePrevious();
  EXPECT_EQ(rs.text(1), "b");
  rs.moveFirst();
  rs.movePrevious();
  EXPECT_TRUE(rs.bof());
  EXPECT_EQ(errorOf([&] { rs.text("nope"); }), err::ItemNotFound);
  EXPECT_EQ(errorOf([&] { rs.value(4); }), err::ItemNotFound);
}

TEST_F(DbTest, AddNewEditUpdateWriteTheTableByPosition) {
  {
    auto rs = db->openRecordset("names");
    for (int i = 0; i < 3; ++i) {
      rs.addNew();
      rs.setValue(0, QString("00%1").arg(i));
      rs.setValue(1, QString("n%1").arg(i));
      rs.setValue(2, "2.5");
      rs.update();
    }
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.text(1), "n0");
    EXPECT_EQ(rs.value(3).toInt(), 7);
  }
  // Edit through a single-table SELECT by name, the way a record is changed.
  {
    auto rs = db->openRecordset("select * from names where name = ?", {"N1"});
    ASSERT_TRUE(rs.updatable());
    rs.edit();
    rs.setValue(2, 4);
    rs.setValue("kind", 1);
    EXPECT_EQ(rs.value(2).toInt(), 4);  // the edit shows before it is written
    rs.update();
    EXPECT_EQ(rs.text("qty"), "4");
  }
  EXPECT_EQ(column(*db, "select kind || ':' || qty from names"), (QStringList{"7:2.5", "1:4.0", "7:2.5"}));
  {  // cancelUpdate drops the edit
    auto rs = db->openRecordset("select name from names");
    rs.edit();
    rs.setValue(0, "dropped");
    rs.cancelUpdate();
    EXPECT_EQ(rs.text(0), "n0");
  }
  EXPECT_EQ(column(*db, "select name from names"), (QStringList{"n0", "n1", "n2"}));

  {  // a new row at EOF stays behind EOF; the current row does not move
    auto rs = db->openRecordset("names");
    rs.moveNext();
    rs.addNew();
    rs.setValue("name", "n3");
    rs.update();
    EXPECT_EQ(rs.text("name"), "n1");
    EXPECT_EQ(rs.recordCount(), 4);
  }
}

// One recordset appending rows that set different fields, with a refused row between them: each row gets
// exactly its own fields (the rest their defaults) and is read back as stored.
TEST_F(DbTest, AppendedRowsWithDifferentFieldsEachGetTheirOwn) {
  auto rs = db->openRecordset("names");
  EXPECT_TRUE(rs.eof());  // read now, so every appended row is read back into the recordset
  const auto append = [&](const QVariantMap& fields) {
    rs.addNew();
    for (auto it = fields.begin(); it != fields.end(); ++it) rs.setValue(it.key(), it.value());
    rs.update();
  };
  append({{"no", "1"}, {"name", "a"}, {"kind", 1}});
  append({{"name", "b"}});
  EXPECT_EQ(errorOf([&] { append({{"name", "A"}, {"qty", 3}}); }), 3022);
  rs.cancelUpdate();
  append({{"name", "c"}, {"qty", 3}});
  append({});
  append({{"no", "5"}, {"name", "e"}, {"kind", 2}});
  EXPECT_EQ(
      column(*db,
             "select ifnull(no, '-') || ':' || ifnull(name, '-') || ':' || ifnull(qty, '-') || ':' || kind "
             "from names"),
      (QStringList{"1:a:-:1", "-:b:-:7", "-:c:3.0:7", "-:-:-:7", "5:e:-:2"}));
  EXPECT_EQ(rs.recordCount(), 5);
  rs.moveLast();
  EXPECT_EQ(rs.text("name"), "e");
  EXPECT_EQ(rs.value("kind").toInt(), 2);
  rs.movePrevious();
  EXPECT_TRUE(rs.value("name").isNull());
  EXPECT_EQ(rs.value("kind").toInt(), 7);
}

TEST_F(DbTest, ReadOnlySourcesAndMisuseAreRefused) {
  addName("1", "a");
  for (const QString& source :
       {QString("Kinds"), QString("select kind, count(*) from names group by kind"),
        QString("select count(*) from names"), QString("select distinct name from names")}) {
    auto rs = db->openRecordset(source);
    EXPECT_FALSE(rs.updatable()) << source.toStdString();
    EXPECT_EQ(errorOf([&] { rs.addNew(); }), err::ReadOnly) << source.toStdString();
  }
  auto snapshot = db->openRecordset("names", {}, RecordsetType::Snapshot);
  EXPECT_FALSE(snapshot.updatable());
  auto rs = db->openRecordset("names");
  EXPECT_EQ(errorOf([&] { rs.setValue(0, "x"); }), err::NotEditing);
  EXPECT_EQ(errorOf([&] { rs.update(); }), err::NotEditing);
}

TEST_F(DbTest, StatementsAndNames) {
  EXPECT_EQ(db->fieldNames("names"), (QStringList{"no", "name", "qty", "kind"}));
  EXPECT_EQ(db->fieldNames("KINDS"), (QStringList{"kind", "n"}));
  EXPECT_EQ(errorOf([&] { db->fieldNames("absent"); }), err::ItemNotFound);
  EXPECT_TRUE(db->hasTableOrQuery("kinds"));
  EXPECT_FALSE(db->hasTableOrQuery("absent"));
  EXPECT_EQ(errorOf([&] { db->openRecordset("absent"); }), err::NoSuchTableOrQuery);
  EXPECT_EQ(errorOf([&] { db->openRecordset("select * from absent"); }), err::NoSuchTableOrQuery);
  EXPECT_EQ(errorOf([&] { db->execute("insert into names (name) values (?)", {}); }), err::TooFewParameters);
  EXPECT_EQ(errorOf([&] { db->execute("selec 1"); }), err::SyntaxError);
  // One statement per call: whatever follows is refused, not run.
  EXPECT_NE(errorOf([&] { db->execute("insert into scope (k) values ('x'); delete from names"); }), 0);
  EXPECT_EQ(column(*db, "select k from scope"), QStringList{});
  // A number field refuses text that is no number instead of storing it as text.
  EXPECT_EQ(errorOf([&] { addName("1", "x", "abc"); }), err::ConversionError);
  EXPECT_EQ(errorOf([&] { addName("1", "y", ""); }), err::ConversionError);
  addName("1", "z", " 12.5 ");
  EXPECT_EQ(column(*db, "select qty from names"), QStringList{"12.5"});
}

TEST_F(DbTest, RowWriterStoresEachValueWithItsTypeRowAfterRow) {
  tavo::db::RowWriter insert(*db, "insert into names (no, name, qty, kind) values (?, ?, ?, ?)");
  // A long text first, then shorter ones: nothing of an earlier row may show through in a later one.
  insert.text(QStringLiteral("一二三四五六七八九十")).text(QString("long name")).real(2.5).integer(3).run();
  insert.text(QString()).text(QStringLiteral("區"), QStringLiteral("域")).real(-0.25).integer(-4).run();
  insert.null().text(QStringLiteral("O'Neil')--"), {}).null().integer(1LL << 40).run();
  EXPECT_EQ(column(*db,
                   "select coalesce(no, '<null>') || '|' || name || '|' || coalesce(qty, '<null>') || "
                   "'|' || kind || '|' || typeof(no) || typeof(qty) from names"),
            (QStringList{"一二三四五六七八九十|long name|2.5|3|textreal", "|區域|-0.25|-4|textreal",
                         "<null>|O'Neil')--|<null>|1099511627776|nullnull"}));

  // Too few or too many values are refused and bind nothing; the writer goes on with the next row.
  EXPECT_EQ(errorOf([&] { insert.text(QString("a")).run(); }), err::TooFewParameters);
  EXPECT_EQ(errorOf([&] { insert.text(QString("b")).text(QString("c")).real(1).integer(1).integer(1); }),
            err::TooFewParameters);
  EXPECT_EQ(errorOf([&] { insert.run(); }), err::TooFewParameters);
  // A failed row changes nothing; the next one is written.
  EXPECT_EQ(errorOf([&] { insert.text(QString("x")).text(QString("LONG NAME")).real(0).integer(0).run(); }),
            err::DuplicateKey);
  EXPECT_EQ(insert.text(QString("y")).text(QString("new")).real(0).integer(0).run(), 1);
  EXPECT_EQ(column(*db, "select name from names"), (QStringList{"long name", "區域", "O'Neil')--", "new"}));
}

// Every kind of stored value read through a RowReader gives what the record set of the same statement
// gives, field by field; a join of two fields equals the two texts joined.
TEST_F(DbTest, RowReaderReadsEachFieldAsTheRecordsetDoes) {
  db->executeScript("CREATE TABLE mixed (a ANY, b ANY) STRICT;");
  const QVariantList values = {QVariant(),
                               QString(""),
                               QStringLiteral("區域一"),
                               QStringLiteral("\uFEFF開頭"),
                               QStringLiteral(" 12.5 坪"),
                               2.5,
                               -0.1,
                               1e21,
                               qlonglong(1) << 40,
                               qlonglong(-7),
                               QByteArray("bl\0ob", 5)};
  for (const QVariant& a : values)
    for (const QVariant& b : {QVariant(), QVariant(QStringLiteral("b")), QVariant(3.25)})
      db->execute("insert into mixed values (?, ?)", {a, b});
  const QString sql = "select a, b, ? from mixed where rowid > ? order by rowid";
  const QVariantList params = {QStringLiteral("參數"), 0};
  tavo::db::RowReader reader(*db, sql, params);
  auto rs = db->openRecordset(sql, params, RecordsetType::Snapshot);
  ASSERT_EQ(reader.fieldCount(), 3);
  int rows = 0;
  for (; !rs.eof(); rs.moveNext(), ++rows) {
    ASSERT_TRUE(reader.next());
    for (int f = 0; f < 3; ++f) {
      SCOPED_TRACE(rs.value(f).toString().toStdString());
      EXPECT_EQ(reader.value(f), rs.value(f));
      EXPECT_EQ(reader.value(f).typeId(), rs.value(f).typeId());
      EXPECT_EQ(reader.isNull(f), rs.value(f).isNull());
      EXPECT_EQ(reader.text(f), rs.text(f));
      EXPECT_EQ(reader.number(f), rs.number(f));
    }
    EXPECT_EQ(reader.text(0, 1), rs.text(0) + rs.text(1));
    EXPECT_EQ(reader.text(1, 0), rs.text(1) + rs.text(0));
    EXPECT_EQ(reader.text(2, 2), rs.text(2) + rs.text(2));
  }
  EXPECT_EQ(rows, int(values.size()) * 3);
  EXPECT_FALSE(reader.next());
  EXPECT_FALSE(reader.next()) << "stays at the end";
}

TEST_F(DbTest, RowReaderRefusesReadsOffARowAndReportsFailures) {
  addName("1", "甲");
  addName("2", "乙");
  tavo::db::RowReader reader(*db, "select no, name from names order by no");
  EXPECT_EQ(errorOf([&] { reader.text(0); }), err::NoCurrentRecord) << "before the first row";
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(errorOf([&] { reader.number(2); }), err::ItemNotFound);
  EXPECT_EQ(errorOf([&] { reader.isNull(-1); }), err::ItemNotFound);
  EXPECT_EQ(errorOf([&] { reader.text(0, 2); }), err::ItemNotFound);
  {
    // The same statement read again while the first read is open: each read has its own rows.
    tavo::db::RowReader again(*db, "select no, name from names order by no");
    QStringList names;
    while (again.next()) names << again.text(1);
    EXPECT_EQ(names, (QStringList{"甲", "乙"}));
  }
  EXPECT_EQ(reader.text(1), "甲");
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(reader.text(1), "乙");
  EXPECT_FALSE(reader.next());
  EXPECT_EQ(errorOf([&] { reader.value(0); }), err::NoCurrentRecord) << "after the last row";

  EXPECT_EQ(errorOf([&] { tavo::db::RowReader(*db, "select * from absent"); }), err::NoSuchTableOrQuery);
  EXPECT_EQ(errorOf([&] { tavo::db::RowReader(*db, "select * from names where no = ?"); }),
            err::TooFewParameters);
  // A statement that fails on its way through the rows throws from next(), and is done.
  tavo::db::RowReader failing(*db, "select abs(-9223372036854775807 - length(name)) from names order by no");
  EXPECT_NE(errorOf([&] { failing.next(); }), 0);
  EXPECT_FALSE(failing.next());
}

// The database's failures a user can meet give their reason in Chinese with the result code, never
// SQLite's English message: a full database, one locked by another program, a damaged file, a read-only
// connection.
TEST_F(DbTest, FailuresAUserCanMeetGiveTheirReasonInChinese) {
  const QString path = dir.path() + "/t.mdb";
  const auto failure = [&](auto&& f) {
    try {
      f();
    } catch (const DbError& e) {
      return e.numberAndDescription();
    }
    return QString();
  };
  const auto noLatinWord = [&](const QString& message) {
    return !QString(message).remove(path).contains(QRegularExpression("[A-Za-z]{2,}"));
  };

  addName("1", "a");
  const QString full = failure([&] {
    db->executeScript("PRAGMA max_page_count = 1;");  // no lower than the pages it has: no page more
    for (int i = 0; i < 100; ++i) addName("1", QString(2000, u'x') + QString::number(i));
  });
  EXPECT_EQ(full,
            QStringLiteral("3043\r\n磁碟或網路錯誤 '%1'。（資料庫或磁碟已滿，資料庫錯誤 13）").arg(path));
  db->executeScript("PRAGMA max_page_count = 1073741823;");

  auto other = Database::open(path);
  other->executeScript("BEGIN EXCLUSIVE;");
  const QString locked = failure([&] { addName("2", "b"); });
  other->executeScript("COMMIT;");
  EXPECT_EQ(
      locked,
      QStringLiteral("3260\r\n無法更新，資料目前被鎖定。（資料庫正由其他程式使用，已被鎖定，資料庫錯誤 5）"));

  auto readOnly = Database::open(path, tavo::db::OpenMode::ReadOnly);
  const QString refused =
      failure([&] { readOnly->execute("insert into names (no, name) values ('3', 'c')"); });
  EXPECT_TRUE(refused.contains(QStringLiteral("（檔案或檔案系統是唯讀的，資料庫錯誤 8）")))
      << refused.toStdString();

  const QString damagedPath = dir.path() + "/damaged.mdb";
  QByteArray bytes = tavo::test::readFile(path);
  ASSERT_GT(bytes.size(), 4096);
  bytes.replace(100, bytes.size() - 100, QByteArray(bytes.size() - 100, '\x5a'));
  tavo::test::writeFile(damagedPath, bytes);
  const QString damaged = failure([&] {
    auto d = Database::open(damagedPath);
    column(*d, "select * from names");
  });
  EXPECT_TRUE(damaged.contains(QStringLiteral("資料庫檔案已損壞"))) << damaged.toStdString();

  for (const QString& message : {full, locked, refused, damaged}) {
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(noLatinWord(QString(message).remove(damagedPath))) << message.toStdString();
  }
}

// A text stored with a leading U+FEFF reads back with it through every reader, is a name of its own beside
// the same text without it, and is found by its own value only; the comparison's long-text path too.
TEST_F(DbTest, ALeadingByteOrderMarkIsKeptAsACharacterOfTheText) {
  const QString longTail = QString(60, QChar(u'區'));
  const QStringList names = {
      QStringLiteral("王"),     QStringLiteral("\uFEFF王"), QStringLiteral("\uFEFF\uFEFF王"),
      QStringLiteral("\uFEFF"), QStringLiteral("王\uFEFF"), longTail,
      QChar(0xFEFF) + longTail};
  for (const QString& n : names) EXPECT_NO_THROW(addName("1", n)) << n.toStdString();
  EXPECT_EQ(errorOf([&] { addName("2", QStringLiteral("\uFEFF王")); }), err::DuplicateKey);
  EXPECT_EQ(column(*db, "select name from names"), names);
  for (const QString& n : names) {
    SCOPED_TRACE(n.toStdString());
    EXPECT_EQ(column(*db, "select name from names where name = ?", {n}), QStringList{n});
    EXPECT_EQ(column(*db, "select name from names where name like ?", {n}), QStringList{n});
    auto rs = db->openRecordset("select name, name from names where name = ?", {n});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(0).toString(), n);
    tavo::db::RowReader reader(*db, "select name, name from names where name = ?", {n});
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.text(0), n);
    EXPECT_EQ(reader.value(0).toString(), n);
    EXPECT_EQ(reader.text(0, 1), n + n);
  }
  // One reader over every row: a text equal to the row before except for the mark is not taken for it.
  tavo::db::RowReader all(*db, "select name from names");
  QStringList read;
  while (all.next()) read << all.text(0);
  EXPECT_EQ(read, names);
  EXPECT_FALSE(tavo::db::sameText(QStringLiteral("\uFEFF王"), QStringLiteral("王")));
}

// The column comparison decides from the first character that differs; the texts share leading parts
// (paths), differ inside a character's bytes, or differ only in case or width after Chinese text.
TEST_F(DbTest, ColumnComparisonAndSameTextFollowBig5OrderWhateverTheTextsShare) {
  const struct {
    const char* a;
    const char* b;
    int order;  // of a against b: -1, 0, 1
  } cases[] = {
      {"Wire", "wire", 0},
      {"ＡＢ", "ab", 0},
      {"客廳", "客廳", 0},
      {"", "", 0},
      {"a", "a ", -1},
      {"Ａ區", "a區", 0},
      {"Ｑ‧區域‧Ａ", "Ｑ‧區域‧a", 0},
      {"Ｑ‧乙", "Ｑ‧丁", -1},  // the bytes differ in the last one only, and order the other way
      {"Ｑ‧客", "Ｑ‧客廳", -1},
      {"Ｑ‧客廳‧b", "Ｑ‧客廳‧B", 0},
      {"Ｑ‧客廳‧x", "Ｑ‧客廳‧一", -1},
      {"區x", "區Y", -1},
  };
  for (const auto& c : cases) {
    const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(tavo::db::sameText(a, b), c.order == 0);
    EXPECT_EQ(column(*db, "select (? > ?2 collate BIG5) - (?1 < ?2 collate BIG5)", {a, b}),
              QStringList{QString::number(c.order)});
    EXPECT_EQ(column(*db, "select (? > ?2 collate BIG5) - (?1 < ?2 collate BIG5)", {b, a}),
              QStringList{QString::number(-c.order)});
  }
}

// The reader of the test below.
const tavo::test::ChildRole cutShortRead("cut-short-read",
                                         tavo::test::cutShortReader([](const QString& file,
                                                                       const std::function<void()>& cut) {
                                           try {
                                             auto child = Database::open(file);
                                             tavo::db::RowReader rows(*child, "select no, name from names");
                                             if (!rows.next()) return 202;
                                             cut();
                                             while (rows.next()) (void)rows.text(0);
                                           } catch (const DbError& e) {
                                             return e.number() - 3000;
                                           } catch (...) {
                                             return 201;
                                           }
                                           return 200;  // read to the end as if nothing had happened
                                         }));

// Another program cuts the file short while a statement reads it (a smaller copy put over it, a network
// file system that loses pages): the reader gets the error of a damaged file and the program goes on; a
// read through a map of the file would end it with a signal instead.
TEST_F(DbTest, AFileCutShortWhileItIsReadGivesAnErrorNotASignal) {
  const QString path = dir.path() + "/t.mdb";
  {
    Transaction tx(*db);
    for (int i = 0; i < 3000; ++i)
      addName(QString(400, QChar(u'甲')) + QString::number(i), QString::number(i));
    tx.commit();
  }
  db.reset();
  const auto end = tavo::test::readWhileCutShort("cut-short-read", path, 8192);
  EXPECT_FALSE(end.signalled) << "signal " << end.signal;
  EXPECT_EQ(end.exitCode + 3000, err::Damaged);
}

// Another program cuts the file short, copies a text file over it, moves another database over it or
// deletes it, without SQLite's locks; the connection still holds the pages it read. Whether the change
// comes while the connection is idle or inside its transaction, the write is refused with 3197 and the
// reason, the file stays as the other program left it, later writes are refused too, and reading goes on
// with an error rather than a signal. A database opened afresh works.
TEST_F(DbTest, AFileChangedByAnotherProgramRefusesEveryWriteAndKeepsWhatThatProgramLeft) {
  using tavo::test::OutsideChange;
  const QString path = dir.path() + "/t.mdb";
  for (const bool insideTransaction : {false, true}) {
    for (const OutsideChange change : {OutsideChange::CutShort, OutsideChange::NonDatabaseCopiedOver,
                                       OutsideChange::DatabaseMovedOver, OutsideChange::Deleted}) {
      SCOPED_TRACE(std::string(tavo::test::outsideChangeName(change)) +
                   (insideTransaction ? " inside a transaction" : " between transactions"));
      QFile::remove(path);
      db = Database::create(path);
      db->executeScript("CREATE TABLE names (no TEXT COLLATE BIG5, name TEXT COLLATE BIG5 UNIQUE, qty REAL)");
      {
        Transaction tx(*db);
        for (int i = 0; i < 400; ++i)
          addName(QString(200, QChar(u'甲')) + QString::number(i), QString::number(i), i);
        tx.commit();
      }
      ASSERT_EQ(column(*db, "select count(*) from names"), QStringList{"400"});

      std::optional<QByteArray> left;
      int number = 0;
      QString description;
      try {
        if (insideTransaction) {
          Transaction tx(*db);
          db->execute("update names set qty = qty + 1");
          left = tavo::test::changeFromOutside(path, change);
          tx.commit();
        } else {
          left = tavo::test::changeFromOutside(path, change);
          db->execute("update names set qty = qty + 1");
        }
      } catch (const DbError& e) {
        number = e.number();
        description = e.description();
      }
      EXPECT_EQ(number, err::ChangedOutside) << description.toStdString();
      EXPECT_TRUE(description.contains(tavo::test::outsideChangeWords(change))) << description.toStdString();
      EXPECT_FALSE(description.contains("names")) << description.toStdString();
      EXPECT_EQ(tavo::test::fileNow(path), left);

      // Nothing more is written, whatever the statement.
      EXPECT_EQ(errorOf([&] { db->execute("insert into names (no, name, qty) values ('x', 'y', 1)"); }),
                err::ChangedOutside);
      EXPECT_EQ(errorOf([&] {
                  Transaction tx(*db);
                  db->execute("delete from names");
                  tx.commit();
                }),
                err::ChangedOutside);
      EXPECT_EQ(tavo::test::fileNow(path), left);
      EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
      // Reading gives a result or an error, never a signal or a crash.
      (void)errorOf([&] { (void)column(*db, "select count(*) from names"); });

      db.reset();
      QFile::remove(path);
      QFile::remove(path + ".other");
      auto fresh = Database::create(path);
      fresh->executeScript("CREATE TABLE t (x INTEGER)");
      fresh.reset();
      auto reopened = Database::open(path);
      EXPECT_EQ(reopened->execute("insert into t values (1)"), 1);
    }
  }
}

// The guard speaks only of what another program did: a second connection of the program writing between
// this one's transactions, and a file grown by this one, are no change.
TEST_F(DbTest, WritesOfAnotherConnectionAreNoOutsideChange) {
  const QString path = dir.path() + "/t.mdb";
  auto second = Database::open(path);
  for (int i = 0; i < 20; ++i) {
    addName(QString::number(i), "first" + QString::number(i));
    second->execute("insert into names (no, name, qty) values (?, ?, 0)", {i, "second" + QString::number(i)});
    Transaction tx(*second);
    second->execute("update names set qty = qty + 1");
    tx.commit();
  }
  EXPECT_EQ(column(*db, "select count(*) from names"), QStringList{"40"});
  EXPECT_EQ(column(*second, "select sum(qty) from names"), column(*db, "select sum(qty) from names"));
}

// The other program of the test below: after a few ms, the change; then a sign that it is done. Its words
// are the path, the change, the ms and the descriptor of the sign.
const tavo::test::ChildRole changingProgram("changing-program", [](const QString& argument) {
  const QStringList words = tavo::test::wordsOfChild(argument);
  ::usleep(useconds_t(1000 * words.value(2).toInt()));
  (void)tavo::test::changeFromOutside(words.value(0), tavo::test::OutsideChange(words.value(1).toInt()));
  const char c = 1;
  return ::write(words.value(3).toInt(), &c, 1) == 1 ? 0 : 1;
});

// The other program changes the file at a moment of its own while this one saves again and again. A save
// may be under way at that moment, but no save that starts once the change is made is reported as done,
// each is refused as a change from outside, and from the first refusal on the file stays exactly as it is.
TEST_F(DbTest, SavesRunningWhileAnotherProgramChangesTheFileAreNeverReportedDoneAfterIt) {
  using tavo::test::OutsideChange;
  const QString path = dir.path() + "/t.mdb";
  for (const OutsideChange change : {OutsideChange::CutShort, OutsideChange::NonDatabaseCopiedOver,
                                     OutsideChange::DatabaseMovedOver, OutsideChange::Deleted}) {
    for (int run = 0; run < 20; ++run) {
      SCOPED_TRACE(std::string(tavo::test::outsideChangeName(change)) + " run " + std::to_string(run));
      db.reset();
      QFile::remove(path);
      QFile::remove(path + ".other");
      db = Database::create(path);
      db->executeScript("CREATE TABLE names (no TEXT, name TEXT, qty REAL)");
      {
        Transaction tx(*db);
        for (int i = 0; i < 200; ++i)
          db->execute("insert into names values (?, ?, 0)", {QString(300, 'x'), i});
        tx.commit();
      }

      int done[2];
      ASSERT_EQ(::pipe(done), 0);
      ::fcntl(done[0], F_SETFD, FD_CLOEXEC);
      tavo::test::TestChild child(
          "changing-program",
          tavo::test::childWords({path, QString::number(int(change)), QString::number(3 * (run % 10)),
                                  QString::number(done[1])}),
          {done[1]});
      ::close(done[1]);
      ASSERT_TRUE(child.started());
      bool changed = false;
      int refusedAfter = 0;
      std::optional<std::optional<QByteArray>> atFirstRefusal;
      for (int save = 0; save < 5000 && refusedAfter < 3; ++save) {
        if (!changed) {
          pollfd p{done[0], POLLIN, 0};
          changed = ::poll(&p, 1, 0) == 1;
        }
        try {
          Transaction tx(*db);
          db->execute("update names set qty = qty + 1 where rowid % 7 = ?", {save % 7});
          db->execute("insert into names values ('n', ?, 1)", {save});
          tx.commit();
          EXPECT_FALSE(changed) << "a save that began after the change was reported done";
        } catch (const DbError& e) {
          if (!changed) continue;  // under way as the file changed
          EXPECT_EQ(e.number(), err::ChangedOutside) << e.description().toStdString();
          if (!atFirstRefusal) atFirstRefusal = tavo::test::fileNow(path);
          ++refusedAfter;
        }
      }
      EXPECT_TRUE(changed);
      ASSERT_TRUE(atFirstRefusal.has_value());
      EXPECT_EQ(tavo::test::fileNow(path), *atFirstRefusal);
      child.wait();
      ::close(done[0]);
    }
  }
}

// A read of a file cut short after it was opened keeps the number of a damaged file and says what the other
// program did; a file that was never whole is told as damaged, as before.
TEST_F(DbTest, AReadOfAFileCutAfterItWasOpenedSaysItWasCutShort) {
  const QString path = dir.path() + "/t.mdb";
  {
    Transaction tx(*db);
    for (int i = 0; i < 2000; ++i)
      addName(QString(300, QChar(u'乙')) + QString::number(i), QString::number(i));
    tx.commit();
  }
  db.reset();
  db = Database::open(path);
  ASSERT_TRUE(tavo::test::changeFromOutside(path, tavo::test::OutsideChange::CutShort).has_value());
  int number = 0;
  QString description;
  try {
    (void)column(*db, "select no from names");
  } catch (const DbError& e) {
    number = e.number();
    description = e.description();
  }
  EXPECT_EQ(number, err::Damaged);
  EXPECT_TRUE(description.contains(QStringLiteral("截短"))) << description.toStdString();
  db.reset();
  EXPECT_EQ(errorOf([&] { (void)column(*Database::open(path), "select no from names"); }), err::Damaged);
}

// While the program runs, another program makes the journal beside the file a link: the save is refused as
// a link, naming the journal, and nothing is written where the link leads.
TEST_F(DbTest, AJournalMadeALinkWhileTheFileIsOpenIsToldAsALink) {
  const QString path = dir.path() + "/t.mdb";
  db.reset();
  db = Database::open(path, tavo::db::OpenMode::ReadWrite, tavo::db::SymLinks::Refuse);
  addName("1", "before the link");
  const QString elsewhere = dir.path() + "/elsewhere";
  ASSERT_TRUE(QFile::link(elsewhere, path + "-journal"));
  int number = 0;
  QString description;
  try {
    addName("2", "through the link");
  } catch (const DbError& e) {
    number = e.number();
    description = e.description();
  }
  EXPECT_EQ(number, err::DiskError);
  EXPECT_TRUE(description.startsWith(path + "-journal ")) << description.toStdString();
  EXPECT_TRUE(description.contains(QStringLiteral("符號連結"))) << description.toStdString();
  EXPECT_FALSE(description.contains(QStringLiteral("太多層"))) << description.toStdString();
  EXPECT_FALSE(QFileInfo::exists(elsewhere));
  QFile::remove(path + "-journal");
  EXPECT_EQ(column(*db, "select name from names"), QStringList{"before the link"});
}

// Another program begins to copy a file over the database in place: the file is empty for a moment, which
// SQLite would read as a database without tables. A table opened by name then is told as the other
// program's change, not as a table the program does not know.
TEST_F(DbTest, ATableMissingFromAFileBeingCopiedOverIsToldAsTheChange) {
  const QString path = dir.path() + "/t.mdb";
  addName("1", "one");
  ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0);
  int number = 0;
  QString description;
  try {
    (void)db->openRecordset("names");
  } catch (const DbError& e) {
    number = e.number();
    description = e.description();
  }
  EXPECT_EQ(number, err::ChangedOutside) << description.toStdString();
  EXPECT_TRUE(description.contains(QStringLiteral("其他程式"))) << description.toStdString();
}

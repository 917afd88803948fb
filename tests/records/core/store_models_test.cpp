/*
 * Tests RecordStore's reading, writing, refusal of duplicates and lookups for the customer, vendor
 * and staff books, then BookModel under its prefix and type filter proxies, then the walk over
 * prefixes. Every test gets its own delivered main database. A store row is a list of field values
 * by position, with the name at position 1 as the record's key. In the Models fixture the members
 * are built in declaration order: the store uses files.db and the model uses the store. A
 * QAbstractItemModelTester watches the model and each proxy and fails the test fatally on any
 * broken model contract.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "records/core/bookmodels.h"
#include "records/core/recordstore.h"
#include "recordsfixture.h"
#include "test_support.h"

using namespace tavo::records;
using tavo::db::DbError;

namespace {

class Store : public ::testing::Test {
 protected:
  tavo::test::RecordsDb files;
};

// Every field holds a single quote, a double quote, a star and a percent sign, so the store must
// write and match them literally; for example field 0 reads 欄0 '"*%.
QStringList sampleRow(const BookSpec& spec, const QString& name) {
  QStringList values;
  for (int i = 0; i < spec.fieldCount; ++i) values << QStringLiteral("欄%1 '\"*%").arg(i);
  values[1] = name;
  // Appending the name keeps field 2 distinct between two sample rows.
  values[2] += name;  // staff login names are unique
  if (spec.book == Book::Vendors) values[35] = "3";
  return values;
}

// add followed by read by name must give back the same list, except for the two staff fields the
// table fills.
TEST_F(Store, RowsGoInAndComeBackByPositionWithQuotesAndPatternCharacters) {
  for (Book book : {Book::Customers, Book::Vendors, Book::Staff}) {
    RecordStore store(files.db, book);
    const BookSpec& spec = store.spec();
    QStringList row = sampleRow(spec, QStringLiteral("O'Brien \"*%"));
    store.add(row);
    QStringList expected = row;
    if (book == Book::Staff) {
      expected[16] = "0";  // rights and password come from the table's defaults
      expected[17] = "";
    }
    ASSERT_EQ(store.read(row[1]), expected) << spec.table.toStdString();
    // A read yields exactly fieldCount values, one for each position in the book's spec.
    EXPECT_EQ(store.read(row[1])->size(), spec.fieldCount);
    row[3] = QStringLiteral("改過 %'");
    expected[3] = row[3];
    EXPECT_TRUE(store.update(row[1], row));
    EXPECT_EQ(store.read(row[1]), expected);
    // An update of a name that is not stored returns false instead of throwing, and a read of it
    // yields nullopt.
    EXPECT_FALSE(store.update(QStringLiteral("無此人"), row));
    EXPECT_EQ(store.read(QStringLiteral("無此人")), std::nullopt);
  }
}

TEST_F(Store, StaffUpdateKeepsRightsAndPassword) {
  RecordStore store(files.db, Book::Staff);
  QStringList row = sampleRow(store.spec(), QStringLiteral("王"));
  store.add(row);
  // The rights and hash are set directly, bypassing the store, so the store's update must leave
  // both untouched even though the row carries other values at 16 and 17.
  files.db->execute("update 員工 set 權限 = 4095, pass = 'hash' where 中文姓名 = ?", {QStringLiteral("王")});
  row[16] = "1";
  row[17] = "clear";
  store.update(QStringLiteral("王"), row);
  const QStringList back = *store.read(QStringLiteral("王"));
  EXPECT_EQ(back[16], "4095");
  EXPECT_EQ(back[17], "") << "a record is read without its password";
  // The hash is checked in the table itself because read returns the password field empty.
  auto rs = files.db->openRecordset("select pass from 員工 where 中文姓名 = ?", {QStringLiteral("王")});
  EXPECT_EQ(rs.text(0), "hash");
}

// For every book, a name that differs only in letter case is refused with error 3022 and a
// book-specific description, while a repeated number under a different name is accepted.
TEST_F(Store, DuplicateNamesAreRefusedInTheBooksWordsAndNumbersMayRepeat) {
  const struct {
    Book book;
    QString message;
  } cases[] = {{Book::Customers, QStringLiteral("客戶名稱重複")},
               {Book::Vendors, QStringLiteral("廠商名稱重複")},
               {Book::Staff, QStringLiteral("員工姓名重複")}};
  for (const auto& c : cases) {
    RecordStore store(files.db, c.book);
    QStringList row = sampleRow(store.spec(), "abc");
    row[0] = "A001";
    store.add(row);
    row[1] = "ABC";
    // Field 2 is changed as well, so that on staff the login name does not clash too and the error
    // can only concern the name.
    row[2] += "-2";  // only the name clashes
    try {
      store.add(row);
      ADD_FAILURE() << "ABC after abc";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), 3022);
      EXPECT_EQ(e.description(), c.message);
    }
    // Field 2 changes with the name, so that the third staff add does not clash on the login name.
    row[1] = row[2] = "def";
    EXPECT_NO_THROW(store.add(row)) << "the same number again";
    EXPECT_EQ(store.list().size(), 2u);
  }
  // The staff's login name is a key of its own: its clash names its own box, on add and on edit.
  RecordStore staff(files.db, Book::Staff);
  QStringList row = sampleRow(staff.spec(), QStringLiteral("甲"));
  staff.add(row);
  const QString login = row[2];
  row = sampleRow(staff.spec(), QStringLiteral("乙"));
  staff.add(row);
  // The login of 甲 in upper case must still clash, both when added as the new record 丙 and when 乙
  // is updated in place.
  row[2] = login.toUpper();
  const QString asNew = QStringLiteral("丙"), asItself = QStringLiteral("乙");
  for (const QString& name : {asNew, asItself}) {
    row[1] = name;
    try {
      if (name == asNew)
        staff.add(row);
      else
        staff.update(name, row);
      ADD_FAILURE() << "a login name taken in another case";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), 3022);
      EXPECT_EQ(e.description(), QStringLiteral("英文姓名重複"));
    }
  }
}

// A name built to read as SQL must be found, changed and removed as a plain value, affecting only
// its own record; for vendors, its rows in the two link tables go with it.
TEST_F(Store, ANameShapedLikeSqlIsReadChangedAndDeletedAlone) {
  const QString sly = QStringLiteral("a' or 'x'='x");
  for (Book book : {Book::Customers, Book::Vendors, Book::Staff}) {
    RecordStore store(files.db, book);
    store.add(sampleRow(store.spec(), "b"));
    store.add(sampleRow(store.spec(), sly));
    if (book == Book::Vendors)
      for (const QString& name : {QString("b"), sly}) {
        files.db->execute("insert into 商vs工 values (?, 'w')", {name});
        files.db->execute("insert into 商vs料 values (?, 'p')", {name});
      }
    EXPECT_EQ(store.read(sly)->at(1), sly);
    QStringList changed = sampleRow(store.spec(), sly);
    changed[2] = "x";
    store.update(sly, changed);
    // b's field 2 still holds its sample value, so the update reached only the sly record.
    EXPECT_EQ(store.read("b")->at(2), sampleRow(store.spec(), "b")[2]);
    // remove returns the number of records it deleted.
    EXPECT_EQ(store.remove(sly), 1);
    ASSERT_EQ(store.list().size(), 1u);
    EXPECT_EQ(store.list()[0].key(), "b");
    if (book == Book::Vendors) {
      EXPECT_EQ(files.db->openRecordset("select * from 商vs工").recordCount(), 1);
      EXPECT_EQ(files.db->openRecordset("select * from 商vs料").recordCount(), 1);
    }
  }
}

// typeFilter lists the customer types with a Null type shown as an empty entry; the staff book has
// no type list.
TEST_F(Store, ReadersOfTheLookups) {
  RecordStore store(files.db, Book::Customers);
  files.customers({{"A001", "甲", "", "", "", "", "<null>"}, {"A002", "乙", "", "", "", "", "VIP"}});
  EXPECT_EQ(store.typeFilter(), QStringList({"", "VIP"}));
  EXPECT_TRUE(RecordStore(files.db, Book::Staff).typeFilter().isEmpty());
  // What the stored query of each book offers: types apart only in letter case or width once, Chinese
  // in stroke order, empty and missing as one empty entry first.
  for (const auto& [book, query] : {std::pair{Book::Customers, "Tp4C"}, {Book::Vendors, "Tp4P"}}) {
    const BookSpec& spec = bookSpec(book);
    // Nine values cover repeats in another case or width, a Null, an empty text and an exact
    // repeat.
    const QVariantList types = {"住宅", "vip", "公司", "ＶＩＰ", QVariant(), "", "一般", "VIP", "住宅"};
    for (int i = 0; i < types.size(); ++i)
      files.db->execute(
          QStringLiteral("insert into %1 (%2, type) values (?, ?)").arg(spec.table, spec.keyField),
          {QStringLiteral("t%1").arg(i), types[i]});
    QStringList offered;
    for (auto rs = files.db->openRecordset(query); !rs.eof(); rs.moveNext()) offered << rs.text(0);
    const QStringList listed = RecordStore(files.db, book).typeFilter();
    ASSERT_EQ(listed.size(), offered.size()) << query;
    for (qsizetype i = 0; i < listed.size(); ++i)
      EXPECT_TRUE(tavo::db::sameText(listed[i], offered[i])) << query << " " << i;
  }
  // A freshly delivered database already holds cities.
  EXPECT_FALSE(store.cities().empty());
  files.db->execute("insert into 員工 (中文姓名) values ('乙'), ('甲')");
  EXPECT_EQ(store.staffNames(), QStringList({QStringLiteral("乙"), QStringLiteral("甲")}));
}

// ---- models ----

class Models : public ::testing::Test {
 protected:
  tavo::test::RecordsDb files;
  RecordStore store{files.db, Book::Customers};
  BookModel model{&store};
  PrefixFilterProxy prefix;
  TypeFilterProxy type;
  QAbstractItemModelTester t1{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
  QAbstractItemModelTester t2{&prefix, QAbstractItemModelTester::FailureReportingMode::Fatal};
  QAbstractItemModelTester t3{&type, QAbstractItemModelTester::FailureReportingMode::Fatal};
  void SetUp() override {
    prefix.setSourceModel(&model);
    type.setSourceModel(&model);
  }
  // Column 1 holds the name, which is the key shown for each row.
  static QStringList keys(const QAbstractItemModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, 1).data().toString();
    return out;
  }
};

TEST_F(Models, ReloadFilterRefilterAndReloadAfterADelete) {
  model.reload();
  EXPECT_EQ(model.rowCount(), 0);
  files.customers({{"A012", "乙", QStringLiteral("台北市;中山路1號"), "02;2345", QStringLiteral("林;小姐"),
                    "0912", "VIP"},
                   {"A001", "甲", "", "", "", "", ""},
                   {"05012", "丙", "", "", "", "", "<null>"},
                   {"A100", "丁", "", "", "", "", "VIP"},
                   {"", "戊", "", "", "", "", "VIP"}});
  model.reload();
  // Rows come back in number order: the empty number first, then 05012, A001, A012 and A100.
  EXPECT_EQ(keys(model), QStringList({"戊", "丙", "甲", "乙", "丁"}));
  EXPECT_EQ(model.columnCount(), 6);
  // Row 3 is A012, the record named 乙.
  const QModelIndex a012 = model.index(3, 0);
  // A semicolon inside address, telephone and contact is shown as a space.
  EXPECT_EQ(model.index(3, 2).data().toString(), QStringLiteral("台北市 中山路1號"));
  EXPECT_EQ(model.index(3, 3).data().toString(), "02 2345");
  EXPECT_EQ(model.index(3, 4).data().toString(), QStringLiteral("林 小姐"));
  EXPECT_EQ(model.index(3, 5).data().toString(), "0912") << "the mobile column is shown as stored";
  EXPECT_EQ(a012.data(BookModel::KeyRole).toString(), "乙");
  EXPECT_EQ(a012.data(BookModel::TypeRole).toString(), "VIP");

  const struct {
    QString prefix;
    QStringList keys;
  } prefixes[] = {{"", {"戊", "丙", "甲", "乙", "丁"}},  // the empty prefix takes a row without number
                  {"a", {"甲", "乙", "丁"}},
                  {"A0", {"甲", "乙"}},  // A012, not A100
                  {"0", {"丙"}},         // 05012, not A012
                  {"A0123", {}}};
  // Prefixes match regardless of case, so a takes the A numbers, and the empty prefix takes every
  // row.
  for (const auto& c : prefixes) {
    prefix.setPrefix(c.prefix);
    EXPECT_EQ(keys(prefix), c.keys) << c.prefix.toStdString();
  }
  // The type filter ignores case as well: vip takes the VIP rows.
  type.setType("");
  EXPECT_EQ(keys(type), QStringList({"丙", "甲"})) << "the empty type takes empty and missing types";
  type.setType("vip");
  EXPECT_EQ(keys(type), QStringList({"戊", "乙", "丁"}));

  // After the delete and reload, both proxies follow the new rows while keeping the prefix and
  // type they were given.
  prefix.setPrefix("A");
  store.remove("乙");
  model.reload();
  EXPECT_EQ(keys(prefix), QStringList({"甲", "丁"}));
  EXPECT_EQ(keys(type), QStringList({"戊", "丁"}));
}

TEST_F(Models, AFailedReloadKeepsTheRowsAndSaysNothing) {
  files.customers({{"A001", "甲", "", "", "", "", ""}});
  model.reload();
  files.db->execute("alter table 客戶 rename to 客戶舊");
  // The spies are attached after the first reload, so they count only the signals of the failing
  // one.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
  // Renaming the table makes the reload throw DbError; the model then emits no reset and keeps its
  // old rows.
  EXPECT_THROW(model.reload(), DbError);
  EXPECT_EQ(resets.count() + aboutToReset.count(), 0);
  EXPECT_EQ(keys(model), QStringList({"甲"}));
}

// ---- the walk ----

TEST(Walk, NextPrefix) {
  // Leading digits are read as a number and stepped with two-digit padding up to 33, after which
  // comes A; so 5A gives 06 and 12345, past 33, gives A. A letter steps to the next letter in the
  // same case, ignoring what follows it, except that Z gives nothing. An empty text, a non-Latin
  // character or a sign gives nothing.
  const struct {
    QString from;
    std::optional<QString> next;
  } cases[] = {{"01", "02"}, {"08", "09"},
               {"09", "10"}, {"32", "33"},
               {"33", "A"},  {"5A", "06"},
               {"A", "B"},   {"A0", "B"},
               {"y", "z"},   {"Z", {}},
               {"z", {}},    {"Z0", {}},
               {"", {}},     {QStringLiteral("中1"), {}},
               {"-1", {}},   {"12345", "A"}};
  for (const auto& c : cases) EXPECT_EQ(nextPrefix(c.from), c.next) << c.from.toStdString();
}

TEST(Walk, PrefixOfTheFirstNumber) {
  EXPECT_EQ(prefixOfNumber("A012"), "A");
  EXPECT_EQ(prefixOfNumber("05012"), "05");
  // A number that yields neither a leading letter nor two leading digits gives 編號.
  EXPECT_EQ(prefixOfNumber("AB"), QStringLiteral("編號"));
}

// walkPrefixes returns every prefix it set on the proxy, stopping at the first one that shows rows
// or when nextPrefix gives nothing, and leaves the proxy filtered by the last prefix.
TEST_F(Models, TheWalkStepsToThePrefixThatHasRecords) {
  model.reload();
  prefix.setSourceModel(&model);
  // An empty table: every prefix from 01 to 33 and A to Z is tried, then the walk gives up.
  EXPECT_EQ(walkPrefixes(prefix, "01").size(), 59);
  EXPECT_EQ(prefix.rowCount(), 0);

  files.customers({{"07001", "甲", "", "", "", "", ""},
                   {"07002", "乙", "", "", "", "", ""},
                   {"A001", "丙", "", "", "", "", ""}});
  model.reload();
  EXPECT_EQ(walkPrefixes(prefix, "05"), QStringList({"05", "06", "07"}));
  EXPECT_EQ(keys(prefix), QStringList({"甲", "乙"}));
  // Nothing is stored from 08 to 33, so the walk goes on into the letters and stops at A, which
  // holds A001.
  EXPECT_EQ(walkPrefixes(prefix, "08").last(), "A") << "past 33 the letters follow";
  // From a letter the digits are never reached.
  EXPECT_EQ(walkPrefixes(prefix, "X"), QStringList({"X", "Y", "Z"}));
  EXPECT_EQ(prefix.rowCount(), 0);
  // Z0 and 中1 have no next prefix, so the walk tries each of them once and stops.
  EXPECT_EQ(walkPrefixes(prefix, "Z0"), QStringList({"Z0"}));
  EXPECT_EQ(walkPrefixes(prefix, QStringLiteral("中1")), QStringList({QStringLiteral("中1")}));
  EXPECT_EQ(walkPrefixes(prefix, "5A"), QStringList({"5A", "06", "07"}));
}

}  // namespace

/*
 * Checks the lookups a quotation reads from the library tables: a category's areas, a type's
 * works, a work's sub-items and their markup, one work's unit, cost and ratio, appending works to
 * a type, and a customer's contacts. Each test starts from the delivered database with t2w, w2d,
 * k2a and 客戶 emptied. The names used carry quotes, '*', '%' or '_', so a match must be exact text
 * under the library's comparison rather than a pattern.
 */
#include "library/data/quotationlookups.h"

#include <gtest/gtest.h>

#include "library/data/librarydata.h"
#include "libraryfixture.h"
#include "test_support.h"

using namespace tavo::library;
using tavo::test::LibraryDb;

namespace {

// Names that a pasted statement or a pattern would get wrong.
const QString kQuote = QStringLiteral("O'Brien 木作");
const QString kDouble = QStringLiteral("\"油漆\" 工程");
// Each is paired in the tests with a name that only a wildcard or LIKE pattern would confuse it
// with, such as 門X or 100X 系統櫃.
const QString kStar = QStringLiteral("門*");
const QString kPercent = QStringLiteral("100% 系統櫃");

struct Lookups : ::testing::Test {
  LibraryDb f;
  // Empties the four tables so each test sees only the rows it inserts itself.
  void SetUp() override {
    f.db->execute("delete from t2w");
    f.db->execute("delete from w2d");
    f.db->execute("delete from k2a");
    f.db->execute("delete from 客戶");
  }
  // Inserts one t2w row directly with the given sort, without writeWorks' numbering or number
  // parsing.
  void work(const QString& type, const QString& name, int sort, const QString& unit, double cost,
            double ratio) {
    f.db->execute("insert into t2w (t, w, sort, u, c, s) values (?, ?, ?, ?, ?, ?)",
                  {type, name, sort, unit, cost, ratio});
  }
};

}  // namespace

TEST_F(Lookups, ListsMatchTheNameGivenAndNoOther) {
  for (const QString& k : {kQuote, kStar, QStringLiteral("門X"), kPercent, QStringLiteral("100X 系統櫃")})
    f.db->execute("insert into k2a (k, a, sort) values (?, ?, 1)", {k, QStringLiteral("區:") + k});
  f.db->execute("insert into k2a (k, a, sort) values (?, ?, 2)", {kQuote, QStringLiteral("客廳")});
  EXPECT_EQ(categoryAreas(*f.db, kQuote),
            (QStringList{QStringLiteral("區:") + kQuote, QStringLiteral("客廳")}));
  EXPECT_EQ(categoryAreas(*f.db, kStar), QStringList{QStringLiteral("區:") + kStar});
  EXPECT_EQ(categoryAreas(*f.db, kPercent), QStringList{QStringLiteral("區:") + kPercent});
  // A text shaped like a condition matches no category and returns an empty list.
  EXPECT_TRUE(categoryAreas(*f.db, "x' or '1'='1").isEmpty());

  // Works of a type in sort order, not stored order; Latin letters match without case.
  work("Type A", "second", 3, "式", 1, 1);
  work("Type A", kDouble, 2, "坪", 1, 1);
  work("type a", "third", 4, "尺", 1, 1);
  work(kStar, "other", 2, "", 0, 0);
  EXPECT_EQ(typeWorks(*f.db, "TYPE A"), (QStringList{kDouble, "second", "third"}));
  EXPECT_EQ(typeWorks(*f.db, kStar), QStringList{"other"});
  // "門%" matches nothing although 門* exists, so '%' is plain text here.
  EXPECT_TRUE(typeWorks(*f.db, QStringLiteral("門%")).isEmpty());

  f.db->execute("insert into w2d (w, d, c, sort) values (?, ?, ?, 1)", {kDouble, kPercent, 150});
  f.db->execute("insert into w2d (w, d, c, sort) values (?, ?, ?, 2)", {kDouble, "Big", 20});
  f.db->execute("insert into w2d (w, d, c, sort) values (?, ?, ?, 1)", {"second", "x", 1});
  EXPECT_EQ(workSubItems(*f.db, kDouble), (QStringList{kPercent, "Big"}));
  // The sub-item name comes first, then the work. "BIG" finds "Big" without case and returns its
  // markup 20.
  EXPECT_EQ(subItemMarkup(*f.db, "BIG", kDouble), 20);
  EXPECT_EQ(subItemMarkup(*f.db, kPercent, kDouble), 150);
  // A name that would match only as a pattern gives no value rather than 0.
  EXPECT_EQ(subItemMarkup(*f.db, "100X 系統櫃", kDouble), std::nullopt);
}

TEST_F(Lookups, AWorkGivesItsUnitCostAndRatio) {
  work(kQuote, kPercent, 2, QStringLiteral("坪"), 1200.5, 1.25);
  work(kQuote, kPercent, 3, QStringLiteral("式"), 9, 9);  // held twice: the first row counts
  work(kQuote, "Abc", 4, "", 0, 0);
  const std::optional<WorkCost> found = findWork(*f.db, kPercent, kQuote);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->unit, QStringLiteral("坪"));
  EXPECT_EQ(found->cost, 1200.5);
  EXPECT_EQ(found->ratio, 1.25);
  // The work name matches without Latin case; the type must still match whole.
  EXPECT_TRUE(findWork(*f.db, "aBC", kQuote));
  EXPECT_FALSE(findWork(*f.db, QStringLiteral("100_ 系統櫃"), kQuote));
  EXPECT_FALSE(findWork(*f.db, kPercent, QStringLiteral("O'Brien")));
}

TEST_F(Lookups, AppendedWorksFollowTheTypesOwnAndSkipNamesItHoldsUnderTheLibrarysComparison) {
  work(kStar, "Abc", 5, "", 0, 0);
  work(kStar, QStringLiteral("矽酸鈣板6mm"), 6, "", 0, 0);
  work(QStringLiteral("門X"), "other", 9, "", 0, 0);
  // Names that differ only in Latin case or width are the one name the library's apply keeps: known.
  const AddedWorks added = appendWorks(*f.db, kStar,
                                       {{kQuote, "m2", 10, 1.1},
                                        {"", "x", 1, 1},
                                        {"Abc", "", 0, 0},
                                        {"abc", "", 0, 0},
                                        {QStringLiteral("ＡＢＣ"), "", 0, 0},
                                        {QStringLiteral("矽酸鈣板６MM"), "", 0, 0},
                                        {kQuote, "", 0, 0},
                                        {kQuote.toUpper(), "", 0, 0},
                                        {kPercent, QStringLiteral("坪"), 2.5, 0}});
  EXPECT_EQ(added.added, 2);
  EXPECT_EQ(added.known, (QStringList{"Abc", "abc", QStringLiteral("ＡＢＣ"), QStringLiteral("矽酸鈣板６MM"),
                                      kQuote, kQuote.toUpper()}));
  // New works continue after the type's highest sort 6, getting 7 and 8.
  EXPECT_EQ(f.rows("select w, sort, u, c, s from t2w where t = ? order by sort", {kStar}),
            (QStringList{"Abc|5||0|0", QStringLiteral("矽酸鈣板6mm|6||0|0"), kQuote + "|7|m2|10|1.1",
                         kPercent + QStringLiteral("|8|坪|2.5|0")}));
  // The library's apply takes the type as it now stands.
  EXPECT_NO_THROW(writeWorks(*f.db, kStar, readWorks(*f.db, kStar)));
  EXPECT_TRUE(hasWork(*f.db, kStar, "abc"));
  EXPECT_TRUE(hasWork(*f.db, kStar, "ABC"));
  EXPECT_TRUE(hasWork(*f.db, kStar, QStringLiteral("矽酸鈣板６ｍｍ")));
  // Matching is on the whole name, so a shorter prefix is not found.
  EXPECT_FALSE(hasWork(*f.db, kStar, QStringLiteral("矽酸鈣板6m")));
  EXPECT_FALSE(hasWork(*f.db, QStringLiteral("門X"), kQuote));
  // A type without works starts where the library's works grid starts.
  EXPECT_EQ(appendWorks(*f.db, kDouble, {{"n", "", 0, 0}}).added, 1);
  // The first work of an empty type gets sort 2.
  EXPECT_EQ(f.rows("select sort from t2w where t = ?", {kDouble}), QStringList{"2"});
}

TEST_F(Lookups, AFailedAppendAddsNothing) {
  // The second appended work is refused, and the first must not stay behind.
  f.refuseInserts("t2w", "w");
  EXPECT_THROW(appendWorks(*f.db, kQuote, {{"first", "", 0, 0}, {LibraryDb::kRefused, "", 0, 0}}),
               tavo::db::DbError);
  EXPECT_TRUE(f.rows("select w from t2w where t = ?", {kQuote}).isEmpty());
}

TEST_F(Lookups, ACustomerIsFoundByItsWholeName) {
  const auto add = [&](const QString& name, const QString& tel) {
    f.db->execute("insert into 客戶 (客戶名稱, 電話1, 公司傳真, 連絡人) values (?, ?, ?, ?)",
                  {name, tel, "02;1", QStringLiteral("林小姐")});
  };
  add(kQuote, "02;27001234");
  add(QStringLiteral("O'Brien 木作 分店"), "03;1");
  add(kPercent, "04;1");
  // Found by its whole name with Latin case ignored; the telephone shows the row chosen is not the
  // branch whose name starts with it.
  const std::optional<CustomerContact> found = findCustomer(*f.db, QStringLiteral("o'brien 木作"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->telephone, "02;27001234");
  EXPECT_EQ(found->fax, "02;1");
  EXPECT_EQ(found->contact, QStringLiteral("林小姐"));
  EXPECT_EQ(findCustomer(*f.db, kPercent)->telephone, "04;1");
  // A partial name, even with '%', finds nothing.
  EXPECT_FALSE(findCustomer(*f.db, QStringLiteral("100%")));
  EXPECT_FALSE(findCustomer(*f.db, "' or 1=1 --"));
}

/*
 * Checks the library's table writers and readers against a fresh copy of the delivered main
 * database in each test. It covers areas per category (k2a), works per type (t2w), sub-items per
 * work name (w2d), the lookup lists, and the list editor's add, rename, delete and whole-list
 * rewrite of categories and work types. Each write is checked for its numbering, for leaving rows
 * of other keys alone, and for keeping the old rows when a trigger makes one insert fail. Names
 * carrying quotes show that such names are stored and matched as plain text.
 */
#include "library/data/librarydata.h"

#include <gtest/gtest.h>

#include <functional>

#include "library_names.h"
#include "libraryfixture.h"

namespace tavo::library {
// Lets gtest print a ListKind by name in failure messages; any value other than Categories prints
// as WorkTypes.
void PrintTo(ListKind k, std::ostream* os) {
  *os << (k == ListKind::Categories ? "Categories" : "WorkTypes");
}
}  // namespace tavo::library

using namespace tavo::library;
using tavo::db::DbError;
using tavo::test::LibraryDb;

using tavo::test::kInjection;

namespace {

// A name holding double quotes, single quotes and a space, used beside kInjection wherever a name
// is written, renamed or matched.
const QString kQuoted = QStringLiteral("門\"窗\" 'A'");

}  // namespace

TEST(LibraryAreas, RewriteKeepsOtherCategoriesAndNumbersOneToN) {
  LibraryDb f;
  writeAreas(*f.db, "甲", {"客廳", "", "主臥"});
  writeAreas(*f.db, "乙", {"廚房"});
  // Rewriting 甲 replaces its three rows with four. The expected rows show 乙's row keeping its
  // place before them, and 甲's new rows numbered 1 to 4 in the given order, with the empty area
  // stored as an empty text rather than dropped.
  writeAreas(*f.db, "甲", {"主臥", "客廳", "", "浴室"});
  EXPECT_EQ(f.rows("select k, a, sort from k2a order by rowid"),
            (QStringList{"乙|廚房|1", "甲|主臥|1", "甲|客廳|2", "甲||3", "甲|浴室|4"}));
  // readAreas returns the category's areas in sort order, empty entries included.
  EXPECT_EQ(readAreas(*f.db, "甲"), (QStringList{"主臥", "客廳", "", "浴室"}));
  // Names compare without Latin case, as the users' old files did.
  writeAreas(*f.db, "Abc", {"x"});
  // Written as "Abc" and read as "aBC": the category key matches without Latin case.
  EXPECT_EQ(readAreas(*f.db, "aBC"), QStringList{"x"});
  // An empty list deletes every row of that category and leaves 乙's row alone.
  writeAreas(*f.db, "甲", {});
  EXPECT_TRUE(readAreas(*f.db, "甲").isEmpty());
  EXPECT_EQ(readAreas(*f.db, "乙"), QStringList{"廚房"});
}

TEST(LibraryAreas, NamesWithQuotesTouchOnlyTheirOwnRows) {
  LibraryDb f;
  writeAreas(*f.db, "甲", {"a"});
  writeAreas(*f.db, kInjection, {"b", "c"});
  writeAreas(*f.db, kQuoted, {"d"});
  EXPECT_EQ(readAreas(*f.db, kInjection), (QStringList{"b", "c"}));
  // Clearing kInjection's list must delete only its own two rows; the expected rows show 甲 and
  // kQuoted untouched.
  writeAreas(*f.db, kInjection, {});
  EXPECT_EQ(f.rows("select k, a from k2a order by rowid"), (QStringList{"甲|a", kQuoted + "|d"}));
}

TEST(LibraryAreas, AFailingInsertLeavesTheOldRows) {
  LibraryDb f;
  writeAreas(*f.db, "甲", {"a", "b"});
  // From here any area insert whose text is kRefused aborts. The second of the three new rows
  // fails, so the expected rows require the whole rewrite, its delete included, to be undone.
  f.refuseInserts("k2a", "a");
  EXPECT_THROW(writeAreas(*f.db, "甲", {"c", LibraryDb::kRefused, "d"}), DbError);
  EXPECT_EQ(f.rows("select k, a, sort from k2a"), (QStringList{"甲|a|1", "甲|b|2"}));
}

TEST(LibraryWorks, StoredWithSortFromTwoAndNumbersOrZero) {
  LibraryDb f;
  // Works are numbered from 2. A unit, cost or ratio that is not a number (empty, "1.2.3", "abc")
  // is stored as 0. " 45.5 " is trimmed to 45.5 and "1e1" is read as 10, so the four rows get sort
  // 2 to 5.
  writeWorks(*f.db, "水電",
             {{"配線", "式", "1200", ""},
              {"", "", "", "1.3"},
              {kQuoted, "m", "1.2.3", "abc"},
              {"燈具", "組", " 45.5 ", "1e1"}});
  EXPECT_EQ(f.rows("select t, w, sort, u, c, s from t2w"),
            (QStringList{"水電|配線|2|式|1200|0", "水電||3||0|1.3", "水電|" + kQuoted + "|4|m|0|0",
                         "水電|燈具|5|組|45.5|10"}));
  // Costs are doubles: 1.3 is read back as 1.3, not as a single-precision neighbour.
  const auto works = readWorks(*f.db, "水電");
  ASSERT_EQ(works.size(), 4u);
  // readWorks gives the numbers back as text, so the second row's empty cost comes back as "0".
  EXPECT_EQ(works[1], (WorkRow{"", "", "0", "1.3"}));
  EXPECT_EQ(works[2].name, kQuoted);
  // typeof shows both numeric fields stored as real, even the whole number 1200.
  EXPECT_EQ(f.rows("select typeof(c), typeof(s) from t2w where w = ?", {"配線"}), QStringList{"real|real"});
}

TEST(LibraryWorks, RemovedWorksTakeTheirSubItemsOnlyWhenNoTypeStillHasThem) {
  LibraryDb f;
  writeWorks(*f.db, "水電", {{"配線", "", "", ""}, {"燈具", "", "", ""}, {"拆除", "", "", ""}});
  writeWorks(*f.db, "木作", {{"燈具", "", "", ""}});
  for (const char* w : {"配線", "燈具", "拆除", "其他"}) writeSubItems(*f.db, w, {{"細項", "10"}});

  // 配線 leaves every type; 燈具 stays under 木作; 拆除 is removed but added again in the same apply.
  writeWorks(*f.db, "水電", {{"拆除", "", "", ""}}, {"配線", "燈具", "拆除"});
  EXPECT_TRUE(readSubItems(*f.db, "配線").empty());
  EXPECT_EQ(readSubItems(*f.db, "燈具").size(), 1u);
  EXPECT_EQ(readSubItems(*f.db, "拆除").size(), 1u);
  EXPECT_EQ(readSubItems(*f.db, "其他").size(), 1u);
}

TEST(LibraryWorks, AFailingInsertLeavesTheOldRowsAndSubItems) {
  LibraryDb f;
  writeWorks(*f.db, "水電", {{"配線", "式", "1", "2"}});
  writeSubItems(*f.db, "配線", {{"a", "1"}});
  f.refuseInserts("t2w", "w");
  // The second new work is refused. The old 配線 row and its sub-item must both be back, so the
  // sub-item removal is undone together with the works rewrite.
  EXPECT_THROW(writeWorks(*f.db, "水電", {{"新", "", "", ""}, {LibraryDb::kRefused, "", "", ""}}, {"配線"}),
               DbError);
  EXPECT_EQ(f.rows("select t, w, sort, u, c, s from t2w"), QStringList{"水電|配線|2|式|1|2"});
  EXPECT_EQ(readSubItems(*f.db, "配線").size(), 1u);
}

TEST(LibrarySubItems, SharedByWorkNameStoredFromTwo) {
  LibraryDb f;
  // Sub-items are numbered from 2. An empty cost and the non-number "1.2.3" are stored as 0, and
  // the empty row keeps its place at sort 3.
  writeSubItems(*f.db, kQuoted, {{"A", "150"}, {"", ""}, {"C", "1.2.3"}});
  writeSubItems(*f.db, "別的", {{"Z", "1"}});
  EXPECT_EQ(f.rows("select w, d, c, sort from w2d where w = ?", {kQuoted}),
            (QStringList{kQuoted + "|A|150|2", kQuoted + "||0|3", kQuoted + "|C|0|4"}));
  EXPECT_EQ(readSubItems(*f.db, kQuoted), (std::vector<SubItemRow>{{"A", "150"}, {"", "0"}, {"C", "0"}}));
  // Applying the same rows again stores the same rows.
  writeSubItems(*f.db, kQuoted, readSubItems(*f.db, kQuoted));
  EXPECT_EQ(f.rows("select w, d, c, sort from w2d where w = ?", {kQuoted}),
            (QStringList{kQuoted + "|A|150|2", kQuoted + "||0|3", kQuoted + "|C|0|4"}));
  // Rows of another work name are left alone.
  EXPECT_EQ(f.rows("select d from w2d where w = ?", {"別的"}), QStringList{"Z"});
}

// Every list is stored as typed: repeats (also in another case or width) and empty texts keep their places.
TEST(LibraryLookupLists, ThirteenTablesRewrittenOneToNAsTypedAllOrNothing) {
  LibraryDb f;
  LookupTexts lists;
  // Every list except index 3 gets six entries: a repeat, two empty texts, an upper-case and a
  // full-width variant. List 3 is left empty.
  for (int i = 0; i < kLookupListCount; ++i)
    if (i != 3)
      lists[size_t(i)] =
          QStringList{QString("a%1").arg(i),        "", QString("a%1").arg(i), "", QString("A%1").arg(i),
                      QStringLiteral("ａ%1").arg(i)};
  writeLookupLists(*f.db, lists);
  for (int i = 0; i < kLookupListCount; ++i) {
    const LookupListDef& l = lookupLists()[size_t(i)];
    EXPECT_EQ(readLookupList(*f.db, i), lists[size_t(i)]) << l.table.toStdString();
    if (i != 3) {
      // Each table's order field numbers the entries 1 to 6 exactly as given, repeats and empties
      // included; list 3 holds nothing to compare.
      EXPECT_EQ(f.rows(QString("select %1, %2 from %3").arg(l.orderField, l.textField, l.table)),
                (QStringList{QString("1|a%1").arg(i), "2|", QString("3|a%1").arg(i), "4|",
                             QString("5|A%1").arg(i), QStringLiteral("6|ａ%1").arg(i)}));
    }
  }
  EXPECT_EQ(f.rows(QStringLiteral("select count(*) from 收款")), QStringList{"0"});

  // Inserts into sc whose text is kRefused now abort. The expectations below tie list 12 to that
  // table.
  f.refuseInserts("sc", "sc");
  LookupTexts broken = lists;
  broken[0] = QStringList{"新單位"};
  broken[12] = QStringList{LibraryDb::kRefused};
  // List 0 changes and list 12 fails. List 0 must read back unchanged afterwards, so all lists are
  // written as one unit.
  EXPECT_THROW(writeLookupLists(*f.db, broken), DbError);
  EXPECT_EQ(readLookupList(*f.db, 0), lists[0]);
  EXPECT_EQ(readLookupList(*f.db, 12), lists[12]);
}

// The list editor's writes behave alike for categories and work types.
class LibraryNames : public ::testing::TestWithParam<ListKind> {};

TEST_P(LibraryNames, AddRenameCarriedIntoTheDependentTableNotIntoSubItems) {
  LibraryDb f;
  const ListKind kind = GetParam();
  const ListKindDef& d = listKindDef(kind);
  // Positions 1 to 3 are passed explicitly; the names read back in that order.
  for (int i = 0; i < 3; ++i) addName(*f.db, kind, i + 1, QStringList{"甲", kInjection, "乙"}[i]);
  EXPECT_EQ(readNames(*f.db, kind), (QStringList{"甲", kInjection, "乙"}));
  const QString depRows = QString("select %1 from %2 order by rowid").arg(d.dependentField, d.dependentTable);
  if (kind == ListKind::Categories) {
    writeAreas(*f.db, "甲", {"a", "b"});
    writeAreas(*f.db, "乙", {"c"});
  } else {
    writeWorks(*f.db, "甲", {{"a", "", "", ""}, {"b", "", "", ""}});
    writeWorks(*f.db, "乙", {{"c", "", "", ""}});
    writeSubItems(*f.db, "a", {{"d", "1"}});
  }
  // Renaming 甲 must rewrite both of its dependent rows and leave 乙's row and the positions 1 to 3
  // as they were. For work types, w2d stays untouched because sub-items are keyed by the work name
  // "a", not by the type.
  renameName(*f.db, kind, "甲", kQuoted);
  EXPECT_EQ(readNames(*f.db, kind), (QStringList{kQuoted, kInjection, "乙"}));
  EXPECT_EQ(f.rows(depRows), (QStringList{kQuoted, kQuoted, "乙"}));
  EXPECT_EQ(f.rows(QString("select %1 from %2").arg(d.positionField, d.table)), (QStringList{"1", "2", "3"}));
  if (kind == ListKind::WorkTypes) {
    EXPECT_EQ(readSubItems(*f.db, "a").size(), 1u);
  }
}

TEST_P(LibraryNames, DeleteCascadesRenumbersAndTouchesOnlyThatName) {
  LibraryDb f;
  const ListKind kind = GetParam();
  const ListKindDef& d = listKindDef(kind);
  const QStringList names{"甲", kInjection, "乙", "丙"};
  rewriteNames(*f.db, kind, names);
  for (const QString& n : names) {
    if (kind == ListKind::Categories) {
      writeAreas(*f.db, n, {n + "1", n + "2"});
    } else {
      writeWorks(*f.db, n, {{n + "1", "", "", ""}});
    }
  }
  if (kind == ListKind::WorkTypes) writeSubItems(*f.db, kInjection + "1", {{"d", "1"}});

  // Deleting the second of four names removes its dependent rows and renumbers the remaining
  // positions 1 to 3 without a gap.
  deleteName(*f.db, kind, kInjection);
  EXPECT_EQ(f.rows(QString("select %1, %2 from %3").arg(d.positionField, d.nameField, d.table)),
            (QStringList{"1|甲", "2|乙", "3|丙"}));
  const QString depNames = QString("select distinct %1 from %2").arg(d.dependentField, d.dependentTable);
  EXPECT_EQ(f.rows(depNames), (QStringList{"甲", "乙", "丙"}));
  // Deleting a work type leaves the sub-items of its works: they belong to the work name.
  if (kind == ListKind::WorkTypes) {
    EXPECT_EQ(readSubItems(*f.db, kInjection + "1").size(), 1u);
  }
}

TEST_P(LibraryNames, AFailingCascadeLeavesBothTables) {
  LibraryDb f;
  const ListKind kind = GetParam();
  const ListKindDef& d = listKindDef(kind);
  rewriteNames(*f.db, kind, {"甲", "乙"});
  if (kind == ListKind::Categories) {
    writeAreas(*f.db, "甲", {"a"});
  } else {
    writeWorks(*f.db, "甲", {{"a", "", "", ""}});
  }
  // The list table is rewritten last by a delete; refusing its re-insert breaks the delete half-way.
  f.refuseInserts(d.table, d.nameField);
  // The trigger refuses only kRefused, so the same two names still write through.
  rewriteNames(*f.db, kind, {"甲", "乙"});
  // Writing kRefused fails half-way; the old two names must remain.
  EXPECT_THROW(rewriteNames(*f.db, kind, {"甲", LibraryDb::kRefused}), DbError);
  EXPECT_EQ(readNames(*f.db, kind), (QStringList{"甲", "乙"}));
  // A trigger now aborts every update of the dependent table, so a rename fails on the cascade;
  // the list names must still read 甲, 乙.
  f.db->executeScript(QString("create trigger refuse_update before update on %1 "
                              "begin select raise(abort, 'refused'); end;")
                          .arg(d.dependentTable));
  EXPECT_THROW(renameName(*f.db, kind, "甲", "丁"), DbError);
  EXPECT_EQ(readNames(*f.db, kind), (QStringList{"甲", "乙"}));
}

// Names equal under the database's comparison (Latin case, full and half width) are one name.
TEST_P(LibraryNames, ANameEqualUnderTheComparisonIsRefusedAsADuplicate) {
  LibraryDb f;
  const ListKind kind = GetParam();
  const ListKindDef& d = listKindDef(kind);
  addName(*f.db, kind, 1, "abc");
  addName(*f.db, kind, 2, QStringLiteral("甲"));
  // Each spelling equals "abc" under the comparison: the same text, upper case, full width, and a
  // mix of widths and cases.
  for (const QString& same :
       {QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("ａｂｃ"), QStringLiteral("ＡbＣ")}) {
    SCOPED_TRACE(same.toStdString());
    try {
      addName(*f.db, kind, 3, same);
      ADD_FAILURE() << "added";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), 3022);
      // The message is the list's label followed by the refused name in corner brackets and 重複.
      EXPECT_EQ(e.description(), d.label + QStringLiteral("「") + same + QStringLiteral("」重複"));
    }
    try {
      // A rename of 甲 to any of these spellings is refused with the same error number.
      renameName(*f.db, kind, QStringLiteral("甲"), same);
      ADD_FAILURE() << "renamed";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), 3022);
    }
  }
  EXPECT_EQ(readNames(*f.db, kind), (QStringList{"abc", QStringLiteral("甲")}));
  // An entry may change the case or width of its own name.
  renameName(*f.db, kind, "abc", QStringLiteral("ＡＢＣ"));
  EXPECT_EQ(readNames(*f.db, kind), (QStringList{QStringLiteral("ＡＢＣ"), QStringLiteral("甲")}));
  // The labels used in the messages above differ per kind.
  EXPECT_EQ(d.label, kind == ListKind::Categories ? QStringLiteral("工程類別") : QStringLiteral("工程種類"));
}

// Lists stored before names were kept apart may hold such names side by side: a rename or delete acts on
// the entry chosen and its own dependent rows only.
TEST_P(LibraryNames, RenameAndDeleteTouchOnlyTheChosenEntryOfOldEqualNames) {
  LibraryDb f;
  const ListKind kind = GetParam();
  const ListKindDef& d = listKindDef(kind);
  const QStringList names{"abc", "ABC", QStringLiteral("ａｂｃ")};
  rewriteNames(*f.db, kind, names);
  const QString insertDependent = kind == ListKind::Categories
                                      ? "insert into k2a (k, a, sort) values (?, ?, 1)"
                                      : "insert into t2w (t, w, sort) values (?, ?, 2)";
  // Each name gets one dependent row written directly, so each equal-looking name has its own row
  // to follow. Work rows use sort 2, the first sort writeWorks gives.
  for (const QString& n : names) f.db->execute(insertDependent, {n, "of " + n});
  const QString dependents =
      QString("select %1 from %2 order by rowid").arg(d.dependentField, d.dependentTable);

  // Only the second entry and its one dependent row change, though abc and ａｂｃ are equal to ABC
  // under the comparison.
  renameName(*f.db, kind, "ABC", "xyz");
  EXPECT_EQ(readNames(*f.db, kind), (QStringList{"abc", "xyz", QStringLiteral("ａｂｃ")}));
  EXPECT_EQ(f.rows(dependents), (QStringList{"abc", "xyz", QStringLiteral("ａｂｃ")}));
  deleteName(*f.db, kind, QStringLiteral("ａｂｃ"));
  EXPECT_EQ(readNames(*f.db, kind), (QStringList{"abc", "xyz"}));
  EXPECT_EQ(f.rows(dependents), (QStringList{"abc", "xyz"}));
}

// Every name list the library window writes whole refuses a name it would hold twice, naming both entries
// by their place and asking to rename one, and keeps its old rows (the lookup lists are word lists and take
// repeats: above).
TEST(LibraryScopes, ANameTwiceInOneListIsRefusedAndTheOldRowsStay) {
  LibraryDb f;
  writeAreas(*f.db, QStringLiteral("甲"), {QStringLiteral("客廳"), "Bath"});
  writeAreas(*f.db, QStringLiteral("乙"), {QStringLiteral("客廳")});  // another category: its own list
  writeWorks(*f.db, QStringLiteral("木作"), {{"Wall", "", "1", "1"}});
  writeSubItems(*f.db, "Wall", {{"x", "1"}});

  const struct {
    const char* name;
    std::function<void()> write;
    QString message;
  } cases[] = {
      {"areas",
       [&] {
         // bath and BATH are equal under the comparison; the message counts places from 1 over the
         // new list, giving 1 and 3.
         writeAreas(*f.db, QStringLiteral("甲"), {"bath", QStringLiteral("客廳"), "BATH"});
       },
       QStringLiteral("區域第 1 項「bath」與第 3 項「BATH」重複（英文大小寫、全形半形視為相同），"
                      "請將其中一個改名後再套用")},
      {"works",
       [&] {
         writeWorks(*f.db, QStringLiteral("木作"),
                    {{"wall", "", "", ""}, {QStringLiteral("ＷＡＬＬ"), "", "", ""}});
       },
       QStringLiteral("施工項目第 1 項「wall」與第 2 項「ＷＡＬＬ」重複（英文大小寫、全形半形視為相同），"
                      "請將其中一個改名後再套用")},
      {"sub-items",
       [&] {
         // Sub-items of one work follow the same rule, so y and Y are one name.
         writeSubItems(*f.db, "Wall", {{"y", "1"}, {"Y", "2"}});
       },
       QStringLiteral("細項第 1 項「y」與第 2 項「Y」重複（英文大小寫、全形半形視為相同），"
                      "請將其中一個改名後再套用")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.write();
      ADD_FAILURE() << "written";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), 3022);
      EXPECT_EQ(e.description(), c.message);
    }
  }
  // None of the refused writes changed the stored rows.
  EXPECT_EQ(readAreas(*f.db, QStringLiteral("甲")), (QStringList{QStringLiteral("客廳"), "Bath"}));
  EXPECT_EQ(readWorks(*f.db, QStringLiteral("木作")), (std::vector<WorkRow>{{"Wall", "", "1", "1"}}));
  EXPECT_EQ(readSubItems(*f.db, "Wall"), (std::vector<SubItemRow>{{"x", "1"}}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LibraryNames, ::testing::Values(ListKind::Categories, ListKind::WorkTypes),
                         [](const auto& info) {
                           // Gives each instance a readable name in the test output.
                           return info.param == ListKind::Categories ? std::string("Categories")
                                                                     : std::string("WorkTypes");
                         });

TEST(LibraryNumbers, WhatCountsAsANumber) {
  struct Case {
    const char* text;
    bool number;
  };
  // Accepted: surrounding spaces, a sign, an exponent, and a dot with digits on only one side.
  // Refused: an empty text, a lone dot, two dots, trailing letters and an inner space. This
  // matches how the work and sub-item writes turn such texts into 0 above.
  for (const Case& c : {Case{"0", true},
                        {"1200", true},
                        {"1.3", true},
                        {".5", true},
                        {"5.", true},
                        {" 12 ", true},
                        {"-3", true},
                        {"1e3", true},
                        {"", false},
                        {".", false},
                        {"1.2.3", false},
                        {"12a", false},
                        {"a", false},
                        {"1 2", false}})
    EXPECT_EQ(isNumber(c.text), c.number) << c.text;
}

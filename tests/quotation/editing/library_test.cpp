// What the editing half reads from the library and writes into it: chooser names, a picked work, the
// cost of a chosen sub-item, and the names of lines added as new works.
#include <gtest/gtest.h>

#include "../../quotemodel/fixture.h"
#include "library_fixture.h"
#include "quotation/frmAddw_names.h"
#include "quotation/frmQ_editLibrary.h"
#include "shell/core/rights.h"

using namespace tavo::quotation;
using namespace tavo::quotation::test;
using namespace tavo::quotemodel::test;
namespace fromLibrary = tavo::quotation::fromLibrary;

// categoryAreas keeps the library's sort order and both rows of 客廳, and a category whose name
// holds an apostrophe and double quotes still finds its one area.
TEST(ChooserEntries, LibraryNamesWithoutTheUsedOnes) {
  auto db = makeLibrary();
  EXPECT_EQ(fromLibrary::categoryAreas(*db, "住宅"), QStringList({"客廳", "主臥室", "廚房", "客廳"}));
  EXPECT_EQ(fromLibrary::categoryAreas(*db, "O'Brien \"店\""), QStringList({"門口"}));
  EXPECT_EQ(fromLibrary::workTypes(*db), QStringList({"木作", "油漆", "水電", "拆除"}));
  // An add list starts with the entry for a typed name; a name listed twice goes twice.
  EXPECT_EQ(fromLibrary::chooserEntries(fromLibrary::categoryAreas(*db, "住宅"), true, {"客廳"}),
            QStringList({"???...", "主臥室", "廚房"}));
  // With the flag false no typed-name entry comes first; the used 木作 and 油漆 drop out, leaving 水電.
  EXPECT_EQ(fromLibrary::chooserEntries({"木作", "油漆", "水電"}, false, {"木作", "油漆"}),
            QStringList({"水電"}));
  // With nothing to list, an add list still holds the typed-name entry alone.
  EXPECT_EQ(fromLibrary::chooserEntries({}, true, {}), QStringList({"???..."}));
}

// findWork matches both name and type: 天花板 exists under 木作 (1000, 1.3) and under 油漆 (300, 1.2),
// and the 油漆 row's unit, cost and ratio are returned.
TEST(FindWork, ByNameUnderTheWorkType) {
  auto db = makeLibrary();
  auto w = fromLibrary::findWork(*db, "天花板", "油漆");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->unit, "坪");
  EXPECT_EQ(w->cost, 300);
  EXPECT_EQ(w->ratio, 1.2);
  EXPECT_TRUE(fromLibrary::findWork(*db, "櫃\"子\"", "木作")) << "a double quote in the name";
  EXPECT_TRUE(fromLibrary::findWork(*db, "門's", "木作")) << "an apostrophe in the name";
  EXPECT_FALSE(fromLibrary::findWork(*db, "牆面", "木作")) << "a work of another type";
}

TEST(FindWork, EmptyLibraryFieldsReadAsEmptyTextAndZero) {
  auto db = makeLibrary();
  // This work row gives no unit, cost or ratio, and its sub-item below gives no cost.
  db->execute("insert into t2w (t, w, sort) values (?, ?, ?)", {"木作", "空白", 9});
  db->execute("insert into w2d (w, d, sort) values (?, ?, ?)", {"空白", "無價", 2});
  const auto w = fromLibrary::findWork(*db, "空白", "木作");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->unit, "");
  EXPECT_EQ(w->cost, 0);
  EXPECT_EQ(w->ratio, 0);
  EXPECT_EQ(fromLibrary::subItemCost(*db, "無價", "空白", P("客廳/木作")), 0);
}

// The result is the sub-item's cost plus the cost of the same-named work under the path's work
// type: 平頂 50 + 木作 天花板 1000 = 1050, with 油漆 天花板 300 it is 350, 烤漆 30 + 櫃"子" 2500 = 2530, and 造型
// 200 + 1000 = 1200 for the deeper leaf.
TEST(SubItemCost, TheWorkOfTheLinesOwnWorkTypePlusTheMarkup) {
  auto db = makeLibrary();
  const QString wood = P("客廳/木作"), paint = P("客廳/油漆");
  EXPECT_EQ(fromLibrary::subItemCost(*db, "平頂", "天花板", wood), 1050);
  EXPECT_EQ(fromLibrary::subItemCost(*db, "平頂", "天花板", paint), 350)
      << "not the first 天花板 of any type";
  EXPECT_EQ(fromLibrary::subItemCost(*db, "烤漆", "櫃\"子\"", wood), 2530);
  // A leaf below a work type without works of its own takes the work of that type.
  EXPECT_EQ(fromLibrary::subItemCost(*db, "造型", "天花板", P("客廳/木作/細部")), 1200);
  // 烤漆 belongs to 櫃"子", not 天花板; under 水電 there is no 天花板 at all, so both give no value.
  EXPECT_FALSE(fromLibrary::subItemCost(*db, "烤漆", "天花板", wood)) << "no such sub-item for the work";
  EXPECT_FALSE(fromLibrary::subItemCost(*db, "平頂", "天花板", P("客廳/水電"))) << "no such work in the path";
}

namespace {
// A leaf of work type `type` with the given lines "name|unit|cost|ratio".
QuotationModel leaf(const QString& type, const QStringList& lines, bool noAreaLevel = false) {
  QuotationModel m;
  QStringList rows;
  const QString leafRel = noAreaLevel ? type : "客廳/" + type;
  // Each line must hold at least three '|' or c[3] is out of range; name, unit, cost and ratio
  // land in row fields 1, 3, 7 and 9, so "|||" makes a row with all four empty.
  for (const QString& l : lines) {
    const QStringList c = l.split('|');
    rows << QStringList{leafRel, c[0], "", c[1], "1", "", "", c[2], "", c[3], "", ""}.join('|');
  }
  load(m, {leafRel}, rows);
  m.NoAreaLevel = noAreaLevel;
  m.SwitchNodeView(P(leafRel));
  return m;
}
// Each work of the type as "w|sort|u|c|s" in sort order, all read as text, e.g. 天花板|2|坪|1000|1.3.
QStringList worksOf(tavo::db::Database& db, const QString& type) {
  QStringList out;
  for (auto rs = db.openRecordset("select w, sort, u, c, s from t2w where t = ? order by sort", {type});
       !rs.eof(); rs.moveNext())
    out << QStringList{rs.text(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4)}.join('|');
  return out;
}
}  // namespace

TEST(AddLineNames, NewNamesFollowTheTypesWorksAndKnownOnesAreListed) {
  auto db = makeLibrary();
  // Traced: 天花板 and 門's are works already; 新櫃 is new and gets sort 7, one past Shelf's 6; the
  // empty line adds nothing; 地板 gets sort 8 with 0 and 0; the second 新櫃 is now known and its 9 and
  // 9 are not stored; shelf matches Shelf.
  QuotationModel m = leaf("木作", {"天花板|坪|1000|1.3", "新櫃|尺|1200|1.5", "門's|樘|1|1", "|||",
                                   "地板|坪||", "新櫃|尺|9|9", "shelf|座|1|1"});
  const AddedNames r = addLineNamesToLibrary(*db, "木作", m.viewLines());
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.known, QStringList({"天花板", "門's", "新櫃", "shelf"}));
  EXPECT_EQ(worksOf(*db, "木作"),
            QStringList({"天花板|2|坪|1000|1.3", "櫃\"子\"|3|尺|2500|1.4", "門's|4|樘|800|1.5",
                         "Shelf|6|座|100|2", "新櫃|7|尺|1200|1.5", "地板|8|坪|0|0"}))
      << "the empty ratio is stored as 0; a name differing only in letter case is the work the type has";
}

TEST(AddLineNames, AWorkTypeWithoutWorksStartsItsList) {
  auto db = makeLibrary();
  // 水電 has no works, so the first added work gets sort 2 and the next one 3.
  QuotationModel m = leaf("水電", {"插座|個|150|1.4", "開關|個|80|1.5"});
  const AddedNames r = addLineNamesToLibrary(*db, "水電", m.viewLines());
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(worksOf(*db, "水電"), QStringList({"插座|2|個|150|1.4", "開關|3|個|80|1.5"}));
  EXPECT_TRUE(hasw(*db, "插座", "水電"));
  EXPECT_FALSE(hasw(*db, "插座", "木作"));
  EXPECT_TRUE(hasw(*db, "shelf", "木作")) << "letter case and width do not count, as in the library";
  EXPECT_TRUE(hasw(*db, QStringLiteral("ｓｈｅｌｆ"), "木作"));
}

TEST(AddLineNames, OnlyAtAWorkTypeLeafAndWithTheLibraryRight) {
  // 4095 sets bits 0 to 11; noLibraryEdit clears only bit 9 (512), giving 3583.
  const int all = 4095, noLibraryEdit = 4095 & ~(1 << 9);
  QuotationModel m;
  load(m, {"客廳/木作", "臥室"}, {"客廳/木作|a", "臥室|b"});
  struct Case {
    const char* node;
    bool noAreaLevel;
    int rights;
    AddNamesRefusal expected;
  } cases[] = {
      {"", false, all, AddNamesRefusal::NotWorkType},      // the root
      {"客廳", false, all, AddNamesRefusal::NotWorkType},  // an area with work types
      {"臥室", false, all, AddNamesRefusal::NotWorkType},  // an area that is a leaf
      {"臥室", true, all, AddNamesRefusal::None},          // a level-1 work type
      {"客廳/木作", false, all, AddNamesRefusal::None},
      {"客廳/木作", false, noLibraryEdit, AddNamesRefusal::NoRight},
  };
  // One model serves every case: NoAreaLevel is set before switching the view, so 臥室 counts as a
  // work type only when the area level is off.
  for (const auto& c : cases) {
    m.NoAreaLevel = c.noAreaLevel;
    m.SwitchNodeView(P(c.node));
    EXPECT_EQ(addNamesAllowed(m, c.rights), c.expected) << c.node;
  }
  QuotationModel alone;
  EXPECT_EQ(addNamesAllowed(alone, all), AddNamesRefusal::NotWorkType) << "the root alone";
}

/*
 * Checks the 統計 table built from a quotation's view, and the stored queries and readers over it.
 * BuildStatisticsTable writes one row per view line. NumberStatisticsGroups then sets the group
 * number sn and, in the work-type modes, rewrites tre and Des. BuildNumberedStatisticsTable does
 * both in one pass and must match the two-step result, which numberBySql restates as plain SQL
 * statements. The readers for totals, groups, area paths, path sums and counts are compared with
 * the stored queries TOTAL, AoT, T, AotS, SAoT, ST, LC and AlbyP. Each test gets its own
 * statistics file in a temporary folder.
 */
#include "quotereports/statistics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <stdexcept>

#include "db_helpers.h"
#include "fixture.h"
#include "platform/db/db.h"
#include "quotemodel/quotationmodel.h"
#include "shell/core/firstStartDatabases.h"

using namespace tavo::quotereports;
using tavo::db::Database;
using tavo::db::DbError;
using tavo::quotemodel::QuotationModel;
using tavo::quotemodel::QuoteTree;
using tavo::quotemodel::test::load;
using tavo::quotemodel::test::P;

namespace {

class StatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString path = dir.path() + "/sta.mdb";
    tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
    sta = tavo::shell::openDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
  }

  // Rows of a stored query or statement, fields as text joined by "|", null shown as "<null>".
  QStringList rows(const QString& source, const QVariantList& params = {}) {
    return tavo::test::rows(*sta, source, params, QStringLiteral("<null>"));
  }
  QStringList column(const QString& source, const QString& field) {
    QStringList out;
    // Walks the recordset of a table or stored query and reads one field by name from each row.
    for (auto rs = sta->openRecordset(source); !rs.eof(); rs.moveNext()) out << rs.text(field);
    return out;
  }

  // Rebuilds 統計 from a quotation ("A/x|name|spec|unit|qty|price|amount|cost|costamt|ratio|note").
  void build(const QStringList& leaves, const QStringList& lines) {
    load(model, leaves, lines);
    // Each call replaces the table's rows with those of the current view.
    BuildStatisticsTable(*sta, model);
  }

  QTemporaryDir dir;
  std::shared_ptr<Database> sta;
  QuotationModel model;
};

// Lines owned by the root itself: a tree of the root alone whose block is the root's.
void loadRootLines(QuotationModel& m, const QStringList& names) {
  // Every row's key is QuoteTree::RootKey, so the view is the root's own block. Each line has
  // quantity 1, price 10 and amount 10.
  m.beginLoad();
  for (const QString& name : names) m.store().appendRow({QuoteTree::RootKey, name, "", "", "1", "10", "10"});
  m.finishLoad();
}

}  // namespace

TEST_F(StatisticsTest, RebuildWritesOneRowPerViewLine) {
  // A 統計 row holds tre, Des, the line's nine cells from spec to note, then AoT, T, sn and sot. For
  // X, amount 20 and cost amount 16 land in the seventh and ninth fields.
  struct Case {
    const char* what;
    QStringList leaves, lines;
    QStringList expected;  // 統計 in storage order
  } cases[] = {
      {"no lines: the empty view line", {}, {}, {"||||0|0|0|0|0|0||<null>|<null>|0|1"}},
      {"a leaf one level below the root",
       {"X"},
       {"X|n|s|u|2|10|20|8|16|1.25|note"},
       {"Ｑ‧X|n|s|u|2|10|20|8|16|1.25|note|X|<null>|1|1"}},
      {"empty cells read as 0 and empty text",
       {"A/t"},
       {"A/t|only a name"},
       {"Ｑ‧A‧t|only a name|||0|0|0|0|0|0||A|t|1|1"}},
      {"number cells read as the editor reads them",
       {"A/t"},
       {"A/t|n||| 1,000|abc|12.5x|-3|.5|1.2.3"},
       {"Ｑ‧A‧t|n|||1|0|12.5|-3|0.5|1.2||A|t|1|1"}},
      {"the path of a block stands on its first row only",
       {"A/x", "A/y/z"},
       {"A/x|a", "A/x|b", "A/x|c", "A/y/z|d"},
       {"Ｑ‧A‧x|a|||0|0|0|0|0|0||A|x|1|1", "Ｑ‧A‧x|b|||0|0|0|0|0|0||A|x|1|2",
        "Ｑ‧A‧x|c|||0|0|0|0|0|0||A|x|1|3", "Ｑ‧A‧y‧z|d|||0|0|0|0|0|0||A|y|2|4"}},
      {"an empty level name is a name, never a missing level",
       {"/t", "A/"},
       {"/t|a", "A/|b"},
       {"Ｑ‧‧t|a|||0|0|0|0|0|0|||t|1|1", "Ｑ‧A‧|b|||0|0|0|0|0|0||A||2|2"}},
      {"names that would break pasted SQL are stored as they are",
       {"O'Neil/x') or ('1'='1"},
       {"O'Neil/x') or ('1'='1|it's"},
       {"Ｑ‧O'Neil‧x') or ('1'='1|it's|||0|0|0|0|0|0||O'Neil|x') or ('1'='1|1|1"}},
  };
  // Number cells take their leading number: " 1,000" gives 1 because the comma ends it, "12.5x"
  // gives 12.5, "1.2.3" gives 1.2, ".5" gives 0.5 and "abc" gives 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared first, so a case without leaves does not keep the previous case's lines.
    model.clearQuotation();
    // The empty case loads nothing, and the view's single empty line is written as one row with sn
    // 0.
    if (!c.leaves.isEmpty() || !c.lines.isEmpty()) load(model, c.leaves, c.lines);
    BuildStatisticsTable(*sta, model);
    // sn counts blocks and sot counts lines. The three A/x lines share sn 1 with sot 1 to 3, and
    // A/y/z has sn 2 and sot 4. T takes only the second level, so A/y/z has T = y.
    EXPECT_EQ(rows("統計"), c.expected);
  }

  // Root lines have tre "Ｑ" and null AoT and T, and still form block 1.
  loadRootLines(model, {"r1", "r2"});
  BuildStatisticsTable(*sta, model);
  EXPECT_EQ(rows("select tre, Des, AoT, T, sn, sot from 統計"),
            (QStringList{"Ｑ|r1|<null>|<null>|1|1", "Ｑ|r2|<null>|<null>|1|2"}));
}

TEST_F(StatisticsTest, EmptyQuotationHasZeroTotalsAndNoGroup) {
  BuildStatisticsTable(*sta, model);
  // With no amounts, AvgRat is 1 rather than a division by zero.
  const StatisticsTotals totals = readStatisticsTotals(*sta);
  EXPECT_EQ(totals.SumTop, 0);
  EXPECT_EQ(totals.SumToc, 0);
  EXPECT_EQ(totals.Profit, 0);
  EXPECT_EQ(totals.AvgRat, 1);
  EXPECT_TRUE(readStatisticsGroups(*sta, GroupQuery::Aot).empty());
  EXPECT_TRUE(readStatisticsGroups(*sta, GroupQuery::T).empty());
  EXPECT_TRUE(rows("AotS").isEmpty());
  // LC still lists one path: the one from the empty view line.
  EXPECT_EQ(rows("LC").size(), 1);

  // No group: numbering changes nothing, even where it would rewrite paths.
  for (GroupMode mode : {GroupMode::ByWorkType, GroupMode::ByWorkTypePerArea}) {
    // With no group, neither mode rewrites tre or Des.
    NumberStatisticsGroups(*sta, true, false, mode);
    NumberStatisticsGroups(*sta, false, false, mode);
    EXPECT_EQ(rows("統計"), QStringList{"||||0|0|0|0|0|0||<null>|<null>|0|1"});
  }
}

TEST_F(StatisticsTest, RebuildWithALeafShownIsRefusedAndChangesNothing) {
  build({"A/x"}, {"A/x|old"});
  // Showing a leaf puts its lines in the view being edited. The rebuild refuses with logic_error
  // and the table keeps its old row.
  model.SwitchNodeView(P("A/x"));
  model.SetLineCell(1, tavo::quotemodel::ColName, QString("edited"));
  EXPECT_THROW(BuildStatisticsTable(*sta, model), std::logic_error);
  EXPECT_EQ(column("統計", "Des"), QStringList{"old"});

  model.beginLoad();  // a file being read: no node shown yet
  EXPECT_THROW(BuildStatisticsTable(*sta, model), std::logic_error);
}

TEST_F(StatisticsTest, FailedRebuildLeavesTheTableEmpty) {
  build({"A/x"}, {"A/x|previous quotation"});
  // The trigger aborts the insert of the row with sot 100, so the rebuild stops partway. None of
  // the new rows remain, and the previous quotation's row is gone too.
  sta->executeScript(
      "CREATE TRIGGER fail100 BEFORE INSERT ON 統計 WHEN NEW.sot = 100 BEGIN SELECT RAISE(ABORT, 'full'); "
      "END;");
  QStringList lines;
  for (int i = 1; i <= 150; ++i) lines << QString("B/y|line %1").arg(i);
  model.clearQuotation();
  load(model, {"B/y"}, lines);
  EXPECT_THROW(BuildStatisticsTable(*sta, model), DbError);
  EXPECT_TRUE(rows("統計").isEmpty()) << "neither half of this quotation nor the previous one";

  sta->executeScript("DROP TRIGGER fail100;");
  BuildStatisticsTable(*sta, model);
  EXPECT_EQ(rows("統計").size(), 150);
  // All 150 lines are one block, so each has sn 1.
  EXPECT_EQ(rows("select count(*) from 統計 where sn = 1"), QStringList{"150"});
}

// The rows are the connection's own, in memory: rebuilding and reading them leaves sta.mdb byte for byte
// as it was and beside it no journal, so no kill or power cut in the middle can damage it; a file that
// cannot be written serves as well, and another connection (another window) keeps its own rows.
TEST_F(StatisticsTest, RebuildsNeverWriteTheFile) {
  const QString path = dir.path() + "/sta.mdb";
  // The file's bytes are read before any rebuild and compared after all of them.
  const QByteArray before = tavo::test::readFile(path);
  load(model, {"A/x", "B/y"}, {"A/x|first|||1|10|10", "B/y|second|||2|10|20"});
  for (GroupMode mode : {GroupMode::ByLevelOne, GroupMode::ByWorkType, GroupMode::ByWorkTypePerArea})
    BuildNumberedStatisticsTable(*sta, model, mode != GroupMode::ByLevelOne, mode);
  BuildStatisticsTable(*sta, model);
  // Amounts 10 + 20 = 30 with no cost, so profit is 30 and the average ratio is 1.
  EXPECT_EQ(rows("TOTAL"), QStringList{"30|0|30|1"});
  EXPECT_EQ(tavo::test::readFile(path), before);
  // No journal or other file appears beside sta.mdb.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sta.mdb"});

  auto other = tavo::shell::openDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
  // A second connection to the same file sees none of the first connection's rows.
  EXPECT_EQ(other->openRecordset("統計").recordCount(), 0);

  QFile::setPermissions(path, QFileDevice::ReadOwner);
  auto readOnly = tavo::shell::openDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
  // Building works on a file that is only readable.
  BuildStatisticsTable(*readOnly, model);
  EXPECT_EQ(readOnly->openRecordset("統計").recordCount(), 2);
  EXPECT_EQ(rows("LC"), (QStringList{"Ｑ‧A‧x|1", "Ｑ‧B‧y|1"})) << "the first connection's rows stay";
}

TEST_F(StatisticsTest, NumberingAndGroupModeRewrites) {
  // Every line's name is its own leaf text, so Des starts as the leaf and shows how each mode
  // rewrites it. sn is the group number.
  struct Case {
    const char* what;
    QStringList leaves;
    bool byWorkType;
    bool noAreaLevel;
    GroupMode mode;
    QStringList expected;  // tre|Des|sn in storage order
  } cases[] = {
      {"by area, paths kept",
       {"P/W", "P/V", "Q/W"},
       false,
       false,
       GroupMode::ByLevelOne,
       {"Ｑ‧P‧W|P/W|1", "Ｑ‧P‧V|P/V|1", "Ｑ‧Q‧W|Q/W|2"}},
      {"by work type: the area goes to the name",
       {"P/W", "P/V", "Q/W"},
       true,
       false,
       GroupMode::ByWorkType,
       {"Ｑ‧W|PP/W|1", "Ｑ‧V|PP/V|2", "Ｑ‧W|QQ/W|1"}},
      {"by work type then area: the area goes to the end",
       {"P/W", "P/V", "Q/W"},
       true,
       false,
       GroupMode::ByWorkTypePerArea,
       {"Ｑ‧W‧P|P/W|1", "Ｑ‧V‧P|P/V|2", "Ｑ‧W‧Q|Q/W|1"}},
      {"without an area level the first level is the group",
       {"W/x", "V"},
       true,
       true,
       GroupMode::ByLevelOne,
       {"Ｑ‧W‧x|W/x|1", "Ｑ‧V|V|2"}},
      {"lines directly under an area keep their block number",
       {"A/W", "H", "B/W", "B/V"},
       true,
       false,
       GroupMode::ByWorkType,
       {"Ｑ‧W|AA/W|1", "Ｑ‧H|HH|2", "Ｑ‧W|BB/W|1", "Ｑ‧V|BB/V|3"}},
      {"a path of the area alone stays in mode 2", {"A"}, false, false, GroupMode::ByWorkType, {"Ｑ‧A|AA|1"}},
      {"the area's name further down the path is another node (mode 2)",
       {"廳/客廳/x", "A/A/x"},
       false,
       false,
       GroupMode::ByWorkType,
       {"Ｑ‧客廳‧x|廳廳/客廳/x|1", "Ｑ‧A‧x|AA/A/x|2"}},
      {"the area's name further down the path is another node (mode 3)",
       {"廳/客廳/x", "A/A/x"},
       false,
       false,
       GroupMode::ByWorkTypePerArea,
       {"Ｑ‧客廳‧x‧廳|廳/客廳/x|1", "Ｑ‧A‧x‧A|A/A/x|2"}},
      {"an empty area is a group of its own",
       {"/W", "P/W", "/V"},
       false,
       false,
       GroupMode::ByLevelOne,
       {"Ｑ‧‧W|/W|1", "Ｑ‧‧V|/V|1", "Ｑ‧P‧W|P/W|2"}},
      {"an empty area is dropped from the path and named by nothing (mode 2)",
       {"/W", "P/W", "/V"},
       true,
       false,
       GroupMode::ByWorkType,
       {"Ｑ‧W|/W|1", "Ｑ‧V|/V|2", "Ｑ‧W|PP/W|1"}},
      {"an empty area goes to the end of the path (mode 3)",
       {"/W", "P/W", "/V"},
       true,
       false,
       GroupMode::ByWorkTypePerArea,
       {"Ｑ‧W‧|/W|1", "Ｑ‧V‧|/V|2", "Ｑ‧W‧P|P/W|1"}},
      {"an empty work type is a group of its own (mode 2)",
       {"A/", "A/W", "B/"},
       true,
       false,
       GroupMode::ByWorkType,
       {"Ｑ‧|AA/|1", "Ｑ‧W|AA/W|2", "Ｑ‧|BB/|1"}},
      {"names with quotes are numbered and rewritten",
       {"O'Neil/x') or ('1'='1", "B/x') or ('1'='1"},
       true,
       false,
       GroupMode::ByWorkType,
       {"Ｑ‧x') or ('1'='1|O'NeilO'Neil/x') or ('1'='1|1", "Ｑ‧x') or ('1'='1|BB/x') or ('1'='1|1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList lines;
    // Each line's name is its own leaf, so the rewrites of Des show against a known starting
    // value.
    for (const QString& leaf : c.leaves) lines << leaf + "|" + leaf;
    model.clearQuotation();
    build(c.leaves, lines);
    // Mode 2 drops the area from tre and puts it before Des: P/W's row becomes "Ｑ‧W" with Des "P"
    // + "P/W". Mode 3 moves the area to the end, giving "Ｑ‧W‧P". In both, sn numbers the work
    // types W as 1 and V as 2.
    NumberStatisticsGroups(*sta, c.byWorkType, c.noAreaLevel, c.mode);
    // Only the leading area is removed, so "Ｑ‧A‧A‧x" becomes "Ｑ‧A‧x". An empty area's "Ｑ‧‧W"
    // becomes "Ｑ‧W".
    EXPECT_EQ(rows("select tre, Des, sn from 統計"), c.expected);
  }

  // A row without a level-1 name: mode 3 appends the separator; mode 2 leaves it.
  loadRootLines(model, {"r"});
  BuildStatisticsTable(*sta, model);
  NumberStatisticsGroups(*sta, false, false, GroupMode::ByWorkType);
  EXPECT_EQ(rows("select tre, Des, sn from 統計"), QStringList{"Ｑ|r|1"});
  BuildStatisticsTable(*sta, model);
  NumberStatisticsGroups(*sta, false, false, GroupMode::ByWorkTypePerArea);
  EXPECT_EQ(rows("select tre, Des, sn from 統計"), QStringList{"Ｑ‧|r|1"});
}

// Rows written straight into the table, so that one fixture holds what no single tree can: named and
// unnamed groups at both levels and two spellings of one name.
TEST_F(StatisticsTest, StoredQueriesKeepTheirContracts) {
  struct Row {
    QString tre;
    double top, toc;
    QVariant aot, t;
  } fixture[] = {
      {"Ｑ‧Zone‧Wire", 1, 1, "Zone", "Wire"}, {"Ｑ‧Zone‧Wire", 1, 2, "Zone", "Wire"},
      {"Ｑ‧Area‧carp", 9, 8, "Area", "carp"}, {"Ｑ‧Area‧wire", 4, 0, "Area", "wire"},
      {"Ｑ‧Area", 5, 5, "Area", QVariant()},  {"Ｑ", 1, 1, QVariant(), QVariant()},
  };
  int sot = 0;
  for (const Row& r : fixture) {
    ++sot;
    // The columns are as in 統計: tre, Des, two empty text cells, quantity and price 0, amount, cost
    // 0, cost amount, ratio 0, an empty note, AoT, T, sn and sot, with sn equal to sot.
    sta->execute("insert into 統計 values (?, '', '', '', 0, 0, ?, 0, ?, 0, '', ?, ?, ?, ?)",
                 {r.tre, r.top, r.toc, r.aot, r.t, sot, sot});
  }

  const StatisticsTotals totals = readStatisticsTotals(*sta);
  EXPECT_EQ(rows("TOTAL").size(), 1);
  // SumTop is 1+1+9+4+5+1 = 21 and SumToc 1+2+8+0+5+1 = 17, so profit is 4 and AvgRat 21 ÷ 17 =
  // 1.235…, shown as 1.24.
  EXPECT_EQ(
      QString("%1|%2|%3|%4").arg(totals.SumTop).arg(totals.SumToc).arg(totals.Profit).arg(totals.AvgRat),
      "21|17|4|1.24");

  auto groups = [&](GroupQuery q) {
    QStringList out;
    for (const StatisticsGroup& g : readStatisticsGroups(*sta, q))
      out << QString("%1|%2|%3|%4|%5").arg(g.name).arg(g.SumTop).arg(g.SumToc).arg(g.Profit).arg(g.AvgRat);
    return out;
  };
  // AvgRat as read: 2 ÷ 3 gives 0.67, 9 ÷ 8 = 1.125 gives 1.12 (half to even).
  EXPECT_EQ(groups(GroupQuery::Aot), (QStringList{"Zone|2|3|-1|0.67", "Area|18|13|5|1.38", "|1|1|0|1"}));
  // Area adds 9+4+5 = 18 over 8+0+5 = 13. Work types group without regard to case: Wire and wire
  // make 1+1+4 = 6 over 1+2+0 = 3, a ratio of 2. The unnamed type takes the Area row and the root
  // row, 5+1 = 6 both ways.
  EXPECT_EQ(groups(GroupQuery::T), (QStringList{"Wire|6|3|3|2", "carp|9|8|1|1.12", "|6|6|0|1"}));
  // aot and AoT name the same stored query, so their rows match.
  EXPECT_EQ(rows("aot"), rows("AoT"));
  // AotS gives each area's SumTop and its row count Ct: 2 for Zone, 3 for Area and 1 for the
  // unnamed area.
  EXPECT_EQ(rows("AotS"), (QStringList{"Zone|2|2", "Area|18|3", "|1|1"}));
  EXPECT_EQ(column("AotS", "Ct"), (QStringList{"2", "3", "1"}));
  // SAoT and ST give one row per name and path, with the number of rows holding that pair.
  EXPECT_EQ(rows("SAoT"), (QStringList{"2|Zone|Ｑ‧Zone‧Wire", "1|Area|Ｑ‧Area‧carp", "1|Area|Ｑ‧Area‧wire",
                                       "1|Area|Ｑ‧Area", "1||Ｑ"}));
  EXPECT_EQ(rows("ST"), (QStringList{"2|Wire|Ｑ‧Zone‧Wire", "1|carp|Ｑ‧Area‧carp", "1|wire|Ｑ‧Area‧wire",
                                     "1||Ｑ‧Area", "1||Ｑ"}));
  // LC counts distinct paths: five, since the two Zone rows share one.
  EXPECT_EQ(rows("LC").size(), 5);

  auto areaPaths = [&](const QString& area) {
    QStringList out;
    for (const AreaPath& p : readAreaPaths(*sta, area)) out << p.AoT + "|" + p.Tre;
    return out;
  };
  // Areas match regardless of letter case. A name with quote characters is matched as plain text
  // and finds nothing, and the empty name finds the root row.
  EXPECT_EQ(areaPaths("area"), (QStringList{"Area|Ｑ‧Area‧carp", "Area|Ｑ‧Area‧wire", "Area|Ｑ‧Area"}));
  EXPECT_EQ(areaPaths(""), QStringList{"|Ｑ"});
  EXPECT_TRUE(areaPaths("x' or '1'='1").isEmpty());

  const PathSums sums = readPathSums(*sta, "Ｑ‧Zone‧Wire");
  // The two Zone/Wire rows give 1 + 1 = 2 and 1 + 2 = 3, so profit is −1. An unknown path sums to
  // 0.
  EXPECT_EQ(QString("%1|%2|%3").arg(sums.SumTop).arg(sums.SumToc).arg(sums.Profit), "2|3|-1");
  EXPECT_EQ(readPathSums(*sta, "Ｑ‧none").SumTop, 0);

  // Numbering by work type matches names by equality: the unnamed group's rows keep their block number.
  NumberStatisticsGroups(*sta, true, false, GroupMode::ByLevelOne);
  // AlbyP orders rows by group: Wire (sot 1 and 2) and wire (sot 4) share sn 1 and come before
  // carp (sot 3, sn 2). The rows without T keep the sn they were inserted with, 5 and 6.
  EXPECT_EQ(column("AlbyP", "sot"), (QStringList{"1", "2", "4", "3", "5", "6"}));
  EXPECT_EQ(column("AlbyP", "sn"), (QStringList{"1", "1", "1", "2", "5", "6"}));
}

TEST_F(StatisticsTest, AlbyPKeepsTheRowsOfOnePathTogether) {
  // Work type W holds x and y in area P and x again in area Q: numbered by work type, Q's x lines join
  // P's x lines instead of forming a second run after y.
  build({"P/W/x", "P/W/y", "Q/W/x", "Q/V"}, {"P/W/x|1", "P/W/x|2", "P/W/y|3", "Q/W/x|4", "Q/V|5"});
  NumberStatisticsGroups(*sta, true, false, GroupMode::ByWorkType);
  EXPECT_EQ(rows("select tre, Des, sn from AlbyP"),
            (QStringList{"Ｑ‧W‧x|P1|1", "Ｑ‧W‧x|P2|1", "Ｑ‧W‧x|Q4|1", "Ｑ‧W‧y|P3|1", "Ｑ‧V|Q5|2"}));
  // Three paths remain once the areas are removed.
  EXPECT_EQ(rows("LC").size(), 3);
  EXPECT_EQ(rows("ST"), (QStringList{"3|W|Ｑ‧W‧x", "1|W|Ｑ‧W‧y", "1|V|Ｑ‧V"}));

  // This reader keeps the lines' order by sot, not AlbyP's order, and returns AoT and T as stored.
  const std::vector<StatisticsRow> inLineOrder = readStatisticsRowsInLineOrder(*sta);
  ASSERT_EQ(inLineOrder.size(), 5u);
  EXPECT_EQ(inLineOrder[3].tre, "Ｑ‧W‧x");
  EXPECT_EQ(inLineOrder[3].Des, "Q4");
  EXPECT_EQ(inLineOrder[3].AoT, "Q");
  EXPECT_EQ(inLineOrder[3].T, "W");
  EXPECT_EQ(inLineOrder[3].sot, 4);
}

namespace {

// The numbering written as statements over the table as it stands: the reference that the numbered
// rebuild and NumberStatisticsGroups, which work it out in memory, must agree with row for row.
void numberBySql(Database& sta, bool byWorkType, bool noAreaLevel, GroupMode mode) {
  // Work types are the key only when there is an area level to step over; otherwise the
  // first-level names number the groups.
  const bool byT = !noAreaLevel && byWorkType;
  const QString key = byT ? "T" : "AoT";
  QStringList names;
  for (auto rs = sta.openRecordset(key); !rs.eof(); rs.moveNext()) names << rs.text(0);
  // With no group there is nothing to number or rewrite.
  if (names.isEmpty()) return;
  // Names are matched under the BIG5 collation, which the two-case work type below shows joining
  // Wire and wire into one number.
  sta.execute("CREATE TEMP TABLE g (name TEXT COLLATE BIG5 PRIMARY KEY, d INTEGER)");
  // d is the name's position in the stored query's rows, counted from 1.
  for (int d = 0; d < names.size(); ++d) sta.execute("INSERT INTO temp.g VALUES (?, ?)", {names[d], d + 1});
  // A row whose key is null or matches no name keeps its sn.
  const QString number = QString("sn = coalesce((SELECT d FROM temp.g WHERE name = 統計.%1), sn)").arg(key);
  // With AoT "A", the first length("A") + 3 = 4 characters "Ｑ‧A‧" match, and the path becomes "Ｑ‧"
  // plus everything after character 4. With AoT null, the comparison is null and tre stays as it
  // is.
  const QString withoutArea =
      "CASE WHEN substr(tre, 1, length(AoT) + 3) = (?1 || AoT || ?2) COLLATE BINARY "
      "THEN ?1 || substr(tre, length(AoT) + 4) ELSE tre END";
  // ?1 is the root key followed by the separator; ?2 is the separator alone.
  const QVariantList separators = {QString(QuoteTree::RootKey + QuoteTree::PathSeparator),
                                   QuoteTree::PathSeparator};
  if (mode == GroupMode::ByWorkType)
    sta.execute(QString("UPDATE 統計 SET %1, tre = %2, Des = coalesce(AoT, '') || coalesce(Des, '')")
                    .arg(number, withoutArea),
                separators);
  else if (mode == GroupMode::ByWorkTypePerArea)
    sta.execute(QString("UPDATE 統計 SET %1, tre = (%2) || ?2 || coalesce(AoT, '')").arg(number, withoutArea),
                separators);
  else
    sta.execute(QString("UPDATE 統計 SET %1").arg(number));
  // Dropped so that the next call can create it again.
  sta.execute("DROP TABLE temp.g");
}

}  // namespace

TEST_F(StatisticsTest, NumberedRebuildWritesWhatNumberingTheTableGives) {
  struct Case {
    const char* what;
    QStringList leaves, lines;
    bool noAreaLevel = false;
    bool rootLines = false;
  } cases[] = {
      {"areas and work types", {"P/W", "P/V", "Q/W"}, {"P/W|a", "P/W|b", "P/V|c", "Q/W|d"}},
      {"without an area level", {"P/W", "P/V", "Q/W"}, {"P/W|a", "P/V|c", "Q/W|d"}, true},
      {"work types spelt in two cases are one group",
       {"Zone/Wire/a", "Area/carp", "Area/wire"},
       {"Zone/Wire/a|1|||1|2|2|1|1", "Area/carp|2", "Area/wire|3", "Zone/Wire/a|4"}},
      {"lines directly under an area and a level-1 leaf",
       {"A/W", "H", "B/W", "B/V"},
       {"A/W|1", "H|2", "B/W|3", "B/V|4"}},
      {"the area's name further down the path", {"廳/客廳/x", "A/A/x"}, {"廳/客廳/x|1", "A/A/x|2"}},
      {"names with quotes",
       {"O'Neil/x') or ('1'='1", "B/x') or ('1'='1"},
       {"O'Neil/x') or ('1'='1|it's", "B/x') or ('1'='1|b"}},
      {"lines before the first path", {"A/x"}, {"|orphan", "A/x|a", "|b"}},
      {"the empty quotation", {}, {}},
      {"lines of the root itself", {}, {}, false, true},
  };
  for (const Case& c : cases) {
    for (const bool byWorkType : {false, true}) {
      for (const GroupMode mode :
           {GroupMode::ByLevelOne, GroupMode::ByWorkType, GroupMode::ByWorkTypePerArea}) {
        SCOPED_TRACE(
            QString("%1, by work type %2, mode %3").arg(c.what).arg(byWorkType).arg(int(mode)).toStdString());
        model.clearQuotation();
        if (c.rootLines)
          loadRootLines(model, {"r1", "r2"});
        else if (!c.leaves.isEmpty())
          load(model, c.leaves, c.lines);
        // The area level is set on the model directly, and the numbering below is told the same
        // value.
        model.NoAreaLevel = c.noAreaLevel;

        BuildStatisticsTable(*sta, model);
        // The reference result: a plain build, then numbering by statements.
        numberBySql(*sta, byWorkType, c.noAreaLevel, mode);
        const QStringList expected = rows("統計");

        // The numbered rebuild must give the reference rows in one pass.
        BuildNumberedStatisticsTable(*sta, model, byWorkType, mode);
        EXPECT_EQ(rows("統計"), expected) << "numbered rebuild";
        BuildStatisticsTable(*sta, model);
        NumberStatisticsGroups(*sta, byWorkType, c.noAreaLevel, mode);
        EXPECT_EQ(rows("統計"), expected) << "numbering the table";
        // Numbering a numbered table again, as a second print would without a rebuild.
        numberBySql(*sta, !byWorkType, c.noAreaLevel, mode);
        const QStringList twiceExpected = rows("統計");
        BuildStatisticsTable(*sta, model);
        NumberStatisticsGroups(*sta, byWorkType, c.noAreaLevel, mode);
        NumberStatisticsGroups(*sta, !byWorkType, c.noAreaLevel, mode);
        EXPECT_EQ(rows("統計"), twiceExpected) << "numbering twice";
      }
    }
  }
  // The case that the groups of a work type spelt twice are one shows in the numbers themselves.
  model.clearQuotation();
  load(model, {"Zone/Wire/a", "Area/carp", "Area/wire"}, {"Zone/Wire/a|1", "Area/carp|2", "Area/wire|3"});
  // Wire and wire are one work type numbered 1, and carp is numbered 2. Des gains the area, giving
  // Zone1, Area2 and Area3.
  BuildNumberedStatisticsTable(*sta, model, true, GroupMode::ByWorkType);
  EXPECT_EQ(rows("select tre, Des, sn from 統計"),
            (QStringList{"Ｑ‧Wire‧a|Zone1|1", "Ｑ‧carp|Area2|2", "Ｑ‧wire|Area3|1"}));
}

// The sums of every path read at once must be the very doubles of the per-path statement: the same
// rows, equal paths as the table compares them, added in the same order.
TEST_F(StatisticsTest, PathSumsTableGivesWhatReadPathSumsGives) {
  // The fixture holds paths that differ in case and width, a null path and null amounts. The ±1e16
  // amounts make each sum depend on the order of addition, so any difference in grouping or order
  // changes the bits.
  const struct {
    QVariant tre;
    QVariant top, toc;
  } fixture[] = {
      {"Ｑ‧A‧x", 0.1, 0.3}, {"Ｑ‧a‧X", 0.2, 0.2},      {"Ｑ‧A‧x", 0.3, 0.1},    {"Ｑ‧B", 1.5, QVariant()},
      {QVariant(), 9, 9},   {"Ｑ‧B", QVariant(), 2.5}, {"Ｑ‧Ａ‧ｘ", 1e16, 1.0}, {"Ｑ‧A‧x", -1e16, 0.7},
  };
  int sot = 0;
  for (const auto& r : fixture) {
    ++sot;
    sta->execute("insert into 統計 values (?, '', '', '', 0, 0, ?, 0, ?, 0, '', NULL, NULL, ?, ?)",
                 {r.tre, r.top, r.toc, sot, sot});
  }
  // Built once from the table, then asked for each path.
  const PathSumsTable table(*sta);
  for (const char* path : {"Ｑ‧A‧x", "Ｑ‧a‧x", "Ｑ‧Ａ‧ｘ", "Ｑ‧B", "Ｑ‧b", "Ｑ‧none", ""}) {
    SCOPED_TRACE(path);
    const PathSums expected = readPathSums(*sta, QString::fromUtf8(path));
    const PathSums got = table.sums(QString::fromUtf8(path));
    // memcmp demands identical bits, which is stricter than ==; == would also accept -0.0 for 0.0.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << got.SumTop << " " << got.SumToc << " != " << expected.SumTop << " " << expected.SumToc;
  }
}

// The counts give the number of rows of the stored queries they stand for, whatever paths and level-1
// names the table holds: no path, the empty one, letter case and width variants, a name in two groups.
TEST_F(StatisticsTest, PathCountsGiveTheRowsOfLCAndSAoT) {
  const QVariant none;
  const struct Case {
    const char* name;
    std::vector<std::pair<QVariant, QVariant>> rows;  // tre, AoT
  } cases[] = {
      {"no row", {}},
      {"the empty quotation", {{"", none}}},
      {"one path on several rows", {{"Ｑ‧A‧x", "A"}, {"Ｑ‧A‧x", "A"}, {"Ｑ‧A‧y", "A"}}},
      {"no path, the empty path, the root",
       {{none, none}, {"", none}, {none, ""}, {"Ｑ", none}, {"", ""}, {none, none}}},
      {"paths and names equal but for letter case or width",
       {{"Ｑ‧A‧x", "A"}, {"Ｑ‧a‧X", "a"}, {"Ｑ‧Ａ‧ｘ", "Ａ"}, {"Ｑ‧A‧x ", "A"}, {"Ｑ‧區‧木作", "區"}}},
      {"one path under two names, a name missing or empty",
       {{"Ｑ‧A‧x", "A"}, {"Ｑ‧A‧x", "B"}, {"Ｑ‧A‧x", none}, {"Ｑ‧A‧x", ""}, {"Ｑ‧B", "b"}, {"Ｑ‧B", "B"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty table.
    sta->execute("delete from 統計");
    int sot = 0;
    for (const auto& [tre, aot] : c.rows) {
      ++sot;
      // Only tre, AoT, sn and sot are set; the other columns take their defaults.
      sta->execute("insert into 統計 (tre, AoT, sn, sot) values (?, ?, ?, ?)", {tre, aot, sot, sot});
    }
    // The counts must equal the stored queries' row counts for the same rows.
    EXPECT_EQ(countStatisticsPaths(*sta), int(rows("LC").size()));
    EXPECT_EQ(countAreaPaths(*sta), int(rows("SAoT").size()));
  }
}

// A large quotation's rebuild tells its progress as it writes, in order and to the last line, so a print's
// percent moves through its statistics; a small one tells at least its end.
TEST_F(StatisticsTest, NumberedRebuildTellsItsProgressToTheLastLine) {
  for (const int lines : {3, 1000}) {
    SCOPED_TRACE(lines);
    QStringList rowsOfLeaf;
    for (int i = 0; i < lines; ++i) rowsOfLeaf << QStringLiteral("A/x|w%1|||1|10|10").arg(i);
    load(model, {"A/x"}, rowsOfLeaf);
    std::vector<std::pair<int, int>> told;
    // The callback receives the number of lines written so far and the total.
    BuildNumberedStatisticsTable(*sta, model, false, GroupMode::ByLevelOne,
                                 [&told](int done, int total) { told.emplace_back(done, total); });
    ASSERT_FALSE(told.empty());
    const int total = told.back().second;
    // The total is the view's line count.
    EXPECT_EQ(total, model.viewRowCount());
    EXPECT_EQ(told.back().first, total);
    for (size_t i = 0; i < told.size(); ++i) {
      EXPECT_EQ(told[i].second, total);
      if (i > 0) {
        // Each report must move forward; a repeated count is a failure.
        EXPECT_GT(told[i].first, told[i - 1].first);
      }
    }
    // A thousand lines must report at least three times, not only at the end.
    if (lines > 500) {
      EXPECT_GE(told.size(), size_t(3)) << "the percent stood still through the step";
    }
    // Every view line was written.
    EXPECT_EQ(sta->openRecordset("統計").recordCount(), total);
  }
}

/*
 * Tests how a quotation's lines become the statistics view: grouped by area or by work type, each
 * group's subtotal, cost, margin, ratio and share, and a total row, with columns blanked by print
 * rights and the result written to a worksheet. The fixture makes a fresh statistics database in a
 * temporary folder for each test. Each view() call loads a model, builds the statistics table in
 * that database, then reads the view back; the build must come before the read.
 */
#include "quotereports/statisticsView.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "fixture.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationmodel.h"
#include "quotereports/statistics.h"
#include "shell/core/firstStartDatabases.h"

using namespace tavo::quotereports;
using tavo::quotemodel::QuotationModel;
using tavo::quotemodel::test::load;

namespace {

class StatisticsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString path = dir.path() + "/sta.mdb";
    tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
    sta = tavo::shell::openDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
  }

  // The two hidden flags reach the reader only through PrintShows::ofRights, so a test cannot set
  // a column directly.
  StatisticsView view(const QStringList& leaves, const QStringList& lines,
                      StatisticsBy by = StatisticsBy::Area, bool noAreaLevel = false,
                      bool pricesHidden = false, bool costsHidden = false) {
    QuotationModel model;
    load(model, leaves, lines);
    BuildStatisticsTable(*sta, model);
    return readStatisticsView(*sta, by, noAreaLevel, PrintShows::ofRights(pricesHidden, costsHidden));
  }

  // Skips column 0, so row(v, r)[0] is v.rows[r][1]; tests that index v.rows directly use the
  // view's own column numbers.
  static QStringList row(const StatisticsView& v, int r) {
    QStringList out;
    for (int c = 1; c < kStatisticsColumns; ++c) out << v.rows.at(r)[c];
    return out;
  }

  QTemporaryDir dir;
  std::shared_ptr<tavo::db::Database> sta;
};

// Two areas with work types below them; amounts, costs and ratios distinct per line.
const QStringList kLeaves = {"客廳/木作", "客廳/油漆", "主臥/木作"};
// Traced through the first test: 客廳 gives 200+100=300 subtotal, 100+80=180 cost and 120 margin. 主臥
// gives 100, 50 and 50. The total is 400, 230 and 170.
const QStringList kLines = {"客廳/木作|櫃|||1|200|200|100|100|2", "客廳/油漆|漆|||1|100|100|80|80|1.25",
                            "主臥/木作|床|||1|100|100|50|50|2"};

}  // namespace

TEST_F(StatisticsViewTest, GroupRowsSharesAndTheTotalRow) {
  const StatisticsView area = view(kLeaves, kLines);
  ASSERT_EQ(area.rows.size(), 4u);
  EXPECT_EQ(row(area, 0),
            QStringList({"       區    域", "小 計", "成本複計", "毛 利", "平均比例", "佔總價比"}));
  // The group order is not asserted, so each area is found by name; the +1 skips the header row.
  const QStringList names = {row(area, 1)[0], row(area, 2)[0]};
  const int living = names.indexOf("客廳") + 1;
  const int bedroom = names.indexOf("主臥") + 1;
  ASSERT_GT(living, 0);
  ASSERT_GT(bedroom, 0);
  EXPECT_EQ(row(area, living).mid(1, 3), QStringList({"300", "180", "120"}));
  // Shares divide by the grand total: 300/400 = 75% and 100/400 = 25%.
  EXPECT_EQ(row(area, living)[5], "75%");
  EXPECT_EQ(row(area, bedroom)[5], "25%");
  // The total ratio is 400/230 ≈ 1.739, shown as 1.74; it is taken from the totals, not averaged
  // from the line ratios.
  EXPECT_EQ(row(area, 3), QStringList({" 合 計 ", "400", "230", "170", "1.74", "100%"}));
  EXPECT_TRUE(area.hasTotalRow);
  EXPECT_FALSE(area.areaViewDisabled);

  const StatisticsView work = view(kLeaves, kLines, StatisticsBy::WorkType);
  ASSERT_EQ(work.rows.size(), 4u);
  EXPECT_EQ(work.rows[0][1], "       工    種");
  QStringList workNames = {row(work, 1)[0], row(work, 2)[0]};
  workNames.sort();
  EXPECT_EQ(workNames, QStringList({"木作", "油漆"}));
  EXPECT_EQ(row(work, 3)[1], "400");
}

TEST_F(StatisticsViewTest, SharesRoundToTwoDecimalsHalfToEven) {
  const StatisticsView v =
      view({"甲/t", "乙/t", "丙/t"}, {"甲/t|a|||1|125|125", "乙/t|b|||1|135|135", "丙/t|c|||1|740|740"});
  // A header, three groups and the total row.
  ASSERT_EQ(v.rows.size(), 5u);
  QMap<QString, QString> share;
  // Shares over 1000: 12.5% rounds to 12 and 13.5% rounds to 14, both to the even digit.
  for (int r = 1; r <= 3; ++r) share[v.rows[r][1]] = v.rows[r][6];
  EXPECT_EQ(share["甲"], "12%");
  EXPECT_EQ(share["乙"], "14%");
  EXPECT_EQ(share["丙"], "74%");
}

TEST_F(StatisticsViewTest, LargeTotalsKeepEveryDigitAndAZeroTotalHasNoShares) {
  const StatisticsView big = view({"甲/t"}, {"甲/t|a|||1|12345678.9|12345678.9"});
  EXPECT_EQ(big.rows[1][2], "12345678.9");
  EXPECT_EQ(big.rows.back()[2], "12345678.9");

  // A zero grand total would divide by zero, so shares are left blank, but the total row is still
  // written.
  const StatisticsView zero = view({"甲/t"}, {"甲/t|a|||1|0|0"});
  EXPECT_EQ(zero.rows[1][6], "");
  EXPECT_EQ(zero.rows.back()[6], "");
  EXPECT_EQ(zero.rows.back()[1], " 合 計 ");

  // An empty quotation has no group: one empty row and no total row.
  const StatisticsView empty = view({}, {});
  // The header plus one blank row.
  ASSERT_EQ(empty.rows.size(), 2u);
  EXPECT_FALSE(empty.hasTotalRow);
  EXPECT_EQ(row(empty, 1), QStringList(6, QString()));
}

TEST_F(StatisticsViewTest, WithoutAreaLevelTheWorkTypeViewListsTheFirstLevel) {
  const StatisticsView v =
      view({"木作", "油漆"}, {"木作|櫃|||1|300|300", "油漆|漆|||1|100|100"}, StatisticsBy::WorkType, true);
  EXPECT_TRUE(v.areaViewDisabled);
  ASSERT_EQ(v.rows.size(), 4u);
  QStringList names = {v.rows[1][1], v.rows[2][1]};
  names.sort();
  EXPECT_EQ(names, QStringList({"木作", "油漆"}));
  EXPECT_EQ(v.rows[0][1], "       工    種");
}

// What a right hides holds no text at all, so it can reach neither the grid nor the print.
TEST_F(StatisticsViewTest, RightsHideColumnsAndTheirTexts) {
  struct Case {
    bool prices, costs;
    QList<int> shown;
  } cases[] = {
      {false, false, {1, 2, 3, 4, 5, 6}}, {false, true, {1, 2}}, {true, false, {1, 3}}, {true, true, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("prices hidden %1, costs hidden %2").arg(c.prices).arg(c.costs).toStdString());
    const StatisticsView v = view(kLeaves, kLines, StatisticsBy::Area, false, c.prices, c.costs);
    // The total row goes with its last figure: no " 合 計 " stands alone.
    const bool figures = c.shown.size() > 1;
    EXPECT_EQ(v.hasTotalRow, figures);
    EXPECT_EQ(v.rows.back()[1] == " 合 計 ", figures);
    EXPECT_EQ(v.rows.size(), figures ? 4u : 3u);
    for (int col = 1; col < kStatisticsColumns; ++col) {
      EXPECT_EQ(v.visible[col], c.shown.contains(col)) << col;
      if (!c.shown.contains(col)) {
        for (const StatisticsCells& cells : v.rows) EXPECT_EQ(cells[col], "") << col;
      }
    }
  }
}

TEST_F(StatisticsViewTest, TheSheetGetsNumbersPercentagesAndLinesOnlyWhereShown) {
  const QString tpl = tavo::test::dataBuildPath(u"/Pother/統計.xlsx");
  for (bool pricesHidden : {false, true}) {
    // Each pass opens the template again, so cells written with prices shown cannot carry over
    // into the hidden pass.
    auto book = tavo::workbook::Workbook::open(tpl);
    auto& ws = book.worksheet(1);
    const StatisticsView v = view(kLeaves, kLines, StatisticsBy::Area, false, pricesHidden, false);
    fillStatisticsSheet(ws, v);
    EXPECT_EQ(ws.cell(1, 1).text(), "       區    域");
    EXPECT_EQ(ws.cell(4, 1).text(), " 合 計 ");
    if (!pricesHidden) {
      EXPECT_EQ(ws.cell(1, 2).text(), "小 計");
      // Figures go into the sheet as doubles, not text. The share 100% is stored as 1 and shown
      // through the "0%" format.
      EXPECT_EQ(ws.cell(4, 2).value().typeId(), QMetaType::Double);
      EXPECT_DOUBLE_EQ(ws.cell(4, 2).value().toDouble(), 400);
      EXPECT_DOUBLE_EQ(ws.cell(4, 5).value().toDouble(), 1.74);
      EXPECT_DOUBLE_EQ(ws.cell(4, 6).value().toDouble(), 1);
      EXPECT_EQ(ws.cell(4, 6).numberFormat(), "0%");
    } else {
      for (int c : {2, 4, 5, 6})
        for (int r = 1; r <= 4; ++r) EXPECT_TRUE(ws.cell(r, c).text().isEmpty()) << r << "," << c;
      // With prices hidden the cost column still holds its number.
      EXPECT_DOUBLE_EQ(ws.cell(4, 3).value().toDouble(), 230);
    }
    using tavo::workbook::BorderWeight;
    using tavo::workbook::Side;
    EXPECT_EQ(ws.cell(1, 1).border(Side::Top), BorderWeight::Thin);
    EXPECT_EQ(ws.cell(4, 6).border(Side::Right), BorderWeight::Thin);
    EXPECT_EQ(ws.cell(4, 6).border(Side::Bottom), BorderWeight::Thin);
    // Borders end at the view's last row, the total, so the row below it has none.
    EXPECT_EQ(ws.cell(5, 1).border(Side::Bottom), BorderWeight::None);
  }
}

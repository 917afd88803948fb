// The delivered report files run over a small pt.mdb onto the recording canvas: every row on its row and
// page, the header fields in their places, the notes after the last row, the page numbers.
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/report/canvas.h"
#include "platform/report/definition.h"
#include "report_fixture.h"

using namespace tavo::report;
using tavo::test::appendRows;
using tavo::test::coverRows;
using tavo::test::deliveredReport;
using tavo::test::detailRows;
using Entry = RecordingCanvas::Entry;

namespace {

constexpr double kTolerance = 0.01;  // mm

Definition definitionOf(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return parseDefinition(QString::fromUtf8(file.readAll()), path);
}

// Page geometry of a definition's band, in paper millimetres.
struct BandGeometry {
  Definition def;
  double rowTop(int page, int row) const {
    const Band& b = *def.band;
    return def.margins.top() + (page == 1 ? b.firstTop : b.laterTop) + b.titleHeight + row * b.rowHeight;
  }
  // Where a left-aligned text of column k starts.
  double textLeft(int column) const { return def.margins.left() + def.band->columns[size_t(column)].x + 1; }
  double cellRight(int column) const {
    const Column& c = def.band->columns[size_t(column)];
    return def.margins.left() + c.x + c.width;
  }
  int rowsOn(int page) const { return page == 1 ? def.band->firstRows : def.band->laterRows; }
};

// The texts starting at x on a page, below `from`, from top to bottom.
QStringList textsAt(const RecordingCanvas& canvas, int page, double x, double from) {
  std::vector<Entry> hits;
  for (const Entry& e : canvas.texts(page))
    if (std::abs(e.box.left() - x) < kTolerance && e.box.top() >= from - kTolerance) hits.push_back(e);
  std::stable_sort(hits.begin(), hits.end(),
                   [](const Entry& a, const Entry& b) { return a.box.top() < b.box.top(); });
  QStringList texts;
  for (const Entry& e : hits) texts << e.text;
  return texts;
}

const Entry* textAtPosition(const RecordingCanvas& canvas, int page, double x, double y) {
  for (const Entry& e : canvas.entries())
    if (e.kind == Entry::Text && e.page == page && std::abs(e.box.left() - x) < kTolerance &&
        std::abs(e.box.top() - y) < kTolerance)
      return &e;
  return nullptr;
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    dataPath = dir.path() + "/pt.mdb";
    db = tavo::test::createPrintDatabase(dataPath);
  }

  RecordingCanvas render(const QString& report) {
    ReportRenderer crPt;
    crPt.setDataFile(dataPath);
    crPt.setReportFile(report);
    RecordingCanvas canvas;
    crPt.render(canvas);
    EXPECT_EQ(crPt.lastPageCount(), canvas.pageCount());
    return canvas;
  }

  QTemporaryDir dir;
  QString dataPath;
  std::shared_ptr<tavo::db::Database> db;
};

}  // namespace

TEST_F(ReportTest, CoverRowsComeInInsertionOrderOnTheirRowsAndPages) {
  const BandGeometry fp{definitionOf(deliveredReport("fp.rpt"))};
  ASSERT_EQ(fp.def.band->firstRows, 29);
  ASSERT_EQ(fp.def.band->laterRows, 29);
  for (const auto& [groups, pages] : std::vector<std::pair<int, int>>{{1, 1}, {30, 2}}) {
    SCOPED_TRACE(groups);
    db->execute("delete from pfp");
    const auto rows = coverRows(groups);
    appendRows(*db, "pfp", rows);
    const RecordingCanvas canvas = render(deliveredReport("fp.rpt"));
    ASSERT_EQ(canvas.pageCount(), pages);
    for (int page = 1; page <= pages; ++page) {
      // The item column of this page holds its share of the rows, in the order they were stored: the
      // fee row up to its TAB, the labels with their leading blanks, the filler blanks.
      QStringList expected;
      const int first = (page - 1) * 29;
      for (int i = first; i < std::min<int>(first + 29, int(rows.size())); ++i)
        expected << rows[size_t(i)].at(1).section('\t', 0, 0);
      EXPECT_EQ(textsAt(canvas, page, fp.textLeft(1), fp.rowTop(page, 0)), expected);
      for (int i = first; i < std::min<int>(first + 29, int(rows.size())); ++i) {
        const QString amount = rows[size_t(i)].value(4);
        if (amount.isEmpty()) continue;
        // Each amount sits right-aligned in its own row.
        const double top = fp.rowTop(page, i - first);
        bool found = false;
        for (const Entry& e : canvas.texts(page))
          if (e.text == amount && std::abs(e.box.top() - top) < kTolerance) {
            EXPECT_NEAR(e.box.right(), fp.cellRight(4) - 1, kTolerance);
            found = true;
          }
        EXPECT_TRUE(found) << "amount of row " << i;
      }
    }
    EXPECT_TRUE(canvas.findText(QStringLiteral("第 1 頁 / 共 %1 頁").arg(pages), 1));
    EXPECT_TRUE(canvas.findText(QStringLiteral("第 %1 頁 / 共 %1 頁").arg(pages), pages));
  }
}

TEST_F(ReportTest, CoverFeeRowSendsItsTabToTheNextTabStopAndHeaderFieldsSitInTheirPlaces) {
  const BandGeometry fp{definitionOf(deliveredReport("fp.rpt"))};
  appendRows(*db, "pfp", coverRows(1));
  const RecordingCanvas canvas = render(deliveredReport("fp.rpt"));

  const Entry* fee = canvas.findText("設計費");
  const Entry* rate = canvas.findText("2000元/坪");
  ASSERT_TRUE(fee && rate);
  const double tab = fp.def.band->columns[1].tab;
  EXPECT_NEAR(fee->box.left(), fp.textLeft(1), kTolerance);
  EXPECT_NEAR(rate->box.left(), fp.textLeft(1) + tab, kTolerance);
  EXPECT_NEAR(rate->box.top(), fee->box.top(), kTolerance);
  EXPECT_NEAR(fee->box.top(), fp.rowTop(1, 1), kTolerance);

  // Each header field at the place its line gives; the fields the data leave null draw nothing.
  const double left = fp.def.margins.left(), top = fp.def.margins.top();
  int nulls = 0;
  for (const Item& item : fp.def.items) {
    if (item.kind != Item::Field || item.field.table != "phead") continue;
    const QString value = db->openRecordset("phead").text(item.field.name);
    SCOPED_TRACE(item.field.name.toStdString());
    if (value.isEmpty()) {
      ++nulls;
      for (const Entry& e : canvas.texts(1))
        EXPECT_FALSE(std::abs(e.box.top() - (top + item.y)) < kTolerance &&
                     e.box.left() >= left + item.x - kTolerance && e.box.left() < left + item.x + item.width)
            << e.text.toStdString();
      continue;
    }
    const Entry* e = canvas.findText(value, 1);
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->box.top(), top + item.y, kTolerance);
    if (item.align == Align::Left) {
      EXPECT_NEAR(e->box.left(), left + item.x, kTolerance);
    } else if (item.align == Align::Center) {
      EXPECT_NEAR(e->box.center().x(), left + item.x + item.width / 2, kTolerance);
    }
  }
  EXPECT_EQ(nulls, 2);  // cof and cf
  // The company, the customer and the salesperson from phead; the title from the file itself.
  for (const char* text : {"大安室內裝修有限公司", "林美華", "陳志明", "1151212_01", "報價單"})
    EXPECT_TRUE(canvas.findText(text, 1)) << text;
}

TEST_F(ReportTest, CoverNotesFollowTheLastRowOrOpenANewPageWhenTheLastPageIsFull) {
  const BandGeometry fp{definitionOf(deliveredReport("fp.rpt"))};
  appendRows(*db, "ps1", {{"2. 工程款分三期付款"}});
  appendRows(*db, "ps4", {{"5. 本報價單有效期限三十天"}});
  const double left = fp.def.margins.left();
  const Closing closing = *fp.def.closing;

  // 1 group: 26 rows, the notes right below them; ps0, ps2 and ps3 are empty and keep their places.
  appendRows(*db, "pfp", coverRows(1));
  RecordingCanvas canvas = render(deliveredReport("fp.rpt"));
  ASSERT_EQ(canvas.pageCount(), 1);
  const double below = fp.rowTop(1, 26) + closing.gap;
  const Entry* second = canvas.findText("2. 工程款分三期付款");
  const Entry* fifth = canvas.findText("5. 本報價單有效期限三十天");
  ASSERT_TRUE(second && fifth);
  EXPECT_EQ(second->page, 1);
  EXPECT_NEAR(second->box.top(), below + 4.5, kTolerance);
  EXPECT_NEAR(second->box.left(), left, kTolerance);
  EXPECT_NEAR(fifth->box.top(), below + 18, kTolerance);
  EXPECT_FALSE(textAtPosition(canvas, 1, left, below));

  // 25 groups: 29 rows and no filler fill the page; the notes go to a page of their own, with the
  // header and the page numbers but no band.
  db->execute("delete from pfp");
  appendRows(*db, "pfp", coverRows(25));
  canvas = render(deliveredReport("fp.rpt"));
  ASSERT_EQ(canvas.pageCount(), 2);
  EXPECT_EQ(textsAt(canvas, 1, fp.textLeft(1), fp.rowTop(1, 0)).size(), 29);
  second = canvas.findText("2. 工程款分三期付款");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->page, 2);
  EXPECT_NEAR(second->box.top(), fp.def.margins.top() + fp.def.band->laterTop + 4.5, kTolerance);
  EXPECT_FALSE(canvas.findText("項目", 2));
  EXPECT_TRUE(canvas.findText("大安室內裝修有限公司", 2));
  EXPECT_TRUE(canvas.findText("第 2 頁 / 共 2 頁", 2));
}

TEST_F(ReportTest, DetailPagesHold33RowsOnTheFirstAnd34OnEachLaterPage) {
  const BandGeometry pb{definitionOf(deliveredReport("pb.rpt"))};
  ASSERT_EQ(pb.rowsOn(1), 33);
  ASSERT_EQ(pb.rowsOn(2), 34);
  // 33, 67, 101: what the detail writer's fillers give; 34 and 68: counts they leave one row over.
  for (const auto& [rows, pages] :
       std::vector<std::pair<int, int>>{{0, 1}, {33, 1}, {34, 2}, {67, 2}, {68, 3}, {101, 3}}) {
    SCOPED_TRACE(rows);
    db->execute("delete from pbody");
    std::vector<QStringList> body;
    for (int i = 1; i <= rows; ++i) body.push_back({"", QStringLiteral("第%1列").arg(i)});
    appendRows(*db, "pbody", body);
    const RecordingCanvas canvas = render(deliveredReport("pb.rpt"));
    EXPECT_EQ(canvas.pageCount(), pages);
    int row = 0;
    for (int page = 1; page <= canvas.pageCount(); ++page) {
      const int here = std::min(rows - row, pb.rowsOn(page));
      for (int k = 0; k < here; ++k, ++row) {
        const Entry* e = canvas.findText(QStringLiteral("第%1列").arg(row + 1));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->page, page);
        EXPECT_NEAR(e->box.top(), pb.rowTop(page, k), kTolerance);
      }
    }
    EXPECT_EQ(row, rows);
  }
}

TEST_F(ReportTest, DetailHeadingsKeepTheirIndentationAndTheFirstPageHeaderIsOneRowTaller) {
  const BandGeometry pb{definitionOf(deliveredReport("pb.rpt"))};
  appendRows(*db, "pbody", detailRows(67));
  const RecordingCanvas canvas = render(deliveredReport("pb.rpt"));
  ASSERT_EQ(canvas.pageCount(), 2);
  // Headings as stored: the level's blanks before the name, at the column's own start.
  const QStringList items = textsAt(canvas, 1, pb.textLeft(1), pb.rowTop(1, 0));
  ASSERT_GE(items.size(), 3);
  EXPECT_EQ(items.mid(0, 3), QStringList({"木作工程", "  天花板", "矽酸鈣板天花板 6mm"}));
  const Entry* subheading = canvas.findText("  天花板", 1);
  ASSERT_TRUE(subheading);
  EXPECT_NEAR(subheading->box.left(), pb.textLeft(1), kTolerance);

  const double top = pb.def.margins.top();
  const Entry* title1 = canvas.findText("品名規格", 1);
  const Entry* title2 = canvas.findText("品名規格", 2);
  ASSERT_TRUE(title1 && title2);
  EXPECT_NEAR(title1->box.top(), top + pb.def.band->firstTop, kTolerance);
  EXPECT_NEAR(title2->box.top(), top + pb.def.band->laterTop, kTolerance);
  EXPECT_NEAR(title1->box.top() - title2->box.top(), pb.def.band->rowHeight, kTolerance);
  EXPECT_TRUE(canvas.findText("林美華", 1));
  EXPECT_FALSE(canvas.findText("林美華", 2));
  for (int page = 1; page <= 2; ++page) {
    EXPECT_TRUE(canvas.findText("和平新城林宅", page));
    EXPECT_TRUE(canvas.findText("1151212_01", page));
    EXPECT_TRUE(canvas.findText(QStringLiteral("第 %1 頁 / 共 2 頁").arg(page), page));
  }
}

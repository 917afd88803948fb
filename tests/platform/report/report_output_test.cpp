// The two delivered reports of a sample quotation as a person gets them: a real PDF read back with
// poppler (pages, Chinese text, the embedded font), and page 1 drawn on an image.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/report/canvas.h"
#include "platform/report/report.h"
#include "print_database_test.h"
#include "report_fixture.h"
#include "shell/core/startup.h"
#include "test_support.h"

using namespace tavo::report;
using tavo::test::appendRows;
using tavo::test::deliveredReport;

namespace {

// A quotation of three work types with fees, tax and two notes, as the print writers leave pt.mdb.
class SampleQuotation : public tavo::test::PrintDatabaseTest {
 protected:
  void fill(tavo::db::Database& db) override {
    std::vector<QStringList> cover{
        {"壹", "木作工程", "式", "1", "386,500"},
        {"貳", "油漆工程", "式", "1", "92,000"},
        {"參", "水電工程", "式", "1", "128,400"},
        {"", "設計費\t2000元/坪", "坪", "30", "60,000"},
        {"", "監工費", "總價", "5%", "30,345"},
        {"", "    合  計", "", "", "697,245"},
        {"", "    稅  金", "", "", "34,862"},
        {"", "    總  計", "", "", "732,107"},
        {"", "總價: 新台幣 柒拾參萬貳仟壹佰零柒 元整(含稅)", "", "", ""},
    };
    for (int i = 0; i < 22 - 3; ++i) cover.push_back({"", " "});
    appendRows(db, "pfp", cover);
    appendRows(db, "ps0", {{"1. 本報價單有效期限三十天"}});
    appendRows(db, "ps2", {{"3. 工程款分三期付款：簽約 30%、完工 60%、驗收 10%"}});
    std::vector<QStringList> body{
        {"壹", "木作工程"},
        {"一", "  客廳"},
        {"1", "矽酸鈣板天花板 6mm", "坪", "12", "8,000", "96,000", "含批土"},
        {"2", "木作電視牆", "式", "1", "85,000", "85,000", ""},
        {"", "小計", "", "", "", "181,000"},
        {"二", "  主臥室"},
        {"1", "系統衣櫃 W240×H240", "組", "1", "205,500", "205,500", "E1 板材"},
        {"", "小計", "", "", "", "205,500"},
        {"貳", "油漆工程"},
        {"1", "全室乳膠漆", "坪", "46", "2,000", "92,000", "兩底三度"},
        {"", "小計", "", "", "", "92,000"},
        {"參", "水電工程"},
        {"1", "插座迴路更新", "口", "18", "1,800", "32,400", ""},
        {"2", "全室配線更新", "式", "1", "96,000", "96,000", ""},
        {"", "小計", "", "", "", "128,400"},
    };
    while (body.size() < 67) body.push_back({"", " "});
    appendRows(db, "pbody", body);
  }
};

}  // namespace

TEST_F(SampleQuotation, PdfHoldsThePagesTheChineseTextAndTheEmbeddedFont) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
      QStandardPaths::findExecutable("pdffonts").isEmpty())
    GTEST_SKIP() << "poppler-utils is not installed";
  const QString out = dir.path() + "/pdf";
  struct Expect {
    const char* report;
    int pages;
    QStringList texts;
  };
  const Expect expects[] = {
      {"fp.rpt",
       1,
       {"報價單", "大安室內裝修有限公司", "木作工程", "總價: 新台幣 柒拾參萬貳仟壹佰零柒 元整(含稅)",
        "3. 工程款分三期付款", "第 1 頁 / 共 1 頁"}},
      {"pb.rpt", 2, {"品名規格", "矽酸鈣板天花板 6mm", "系統衣櫃", "兩底三度", "第 2 頁 / 共 2 頁"}},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.report);
    ReportRenderer crPt;
    crPt.setPdfFolder(out);
    crPt.setDataFile(dataPath);
    crPt.setReportFile(deliveredReport(e.report));
    crPt.run();
    EXPECT_EQ(crPt.lastPageCount(), e.pages);
    const QString text = tavo::test::pdfText(crPt.lastPdf());
    EXPECT_EQ(text.count('\f'), e.pages);  // pdftotext ends every page with a form feed
    for (const QString& t : e.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString();

    QProcess fonts;
    fonts.start("pdffonts", {crPt.lastPdf()});
    ASSERT_TRUE(fonts.waitForFinished(tavo::test::kHangLimitMs));
    const QString listing = QString::fromUtf8(fonts.readAllStandardOutput());
    // name type encoding emb sub uni ...: every text, Latin letters and digits too, is drawn in AR PL
    // UMing, and the font travels in the file. Without the mapping, Latin text falls back to another font.
    const QStringList lines = listing.split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(lines.isEmpty()) << listing.toStdString();
    for (const QString& line : lines) {
      const QStringList columns = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
      EXPECT_TRUE(columns.value(0).contains("UMing", Qt::CaseInsensitive)) << line.toStdString();
      EXPECT_TRUE(columns.size() > 5 && columns.at(columns.size() - 5) == "yes") << line.toStdString();
    }
  }
}

TEST_F(SampleQuotation, FirstPagesDrawnOnImages) {
  // TAVO3_SCREENSHOT_DIR=/tmp keeps the pictures.
  const QString keep = qEnvironmentVariable("TAVO3_SCREENSHOT_DIR");
  for (const char* report : {"fp.rpt", "pb.rpt"}) {
    SCOPED_TRACE(report);
    ReportRenderer crPt;
    crPt.setDataFile(dataPath);
    crPt.setReportFile(deliveredReport(report));
    ImageCanvas canvas(100);
    crPt.render(canvas);
    ASSERT_FALSE(canvas.pages().empty());
    const QImage& page = canvas.pages().front();
    EXPECT_EQ(page.size(), QSize(827, 1169));  // A4 at 100 dots per inch
    // Ink in the header (the company name) and down the band's grid, nothing in the margins.
    auto inked = [&](const QRect& area) {
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
          if (qGray(page.pixel(x, y)) < 128) return true;
      return false;
    };
    EXPECT_TRUE(inked(QRect(60, 47, 708, 30)));
    EXPECT_TRUE(inked(QRect(60, 600, 708, 30)));
    EXPECT_FALSE(inked(QRect(0, 0, 50, 1169)));
    if (!keep.isEmpty())
      page.save(QDir(keep).filePath(QStringLiteral("report_%1_page1.png").arg(report).replace(".rpt", "")));
  }
}

TEST(DeliveredReports, FirstStartPutsBothInTheProgramFolderWhereTheyRunOverTheNewPrintDatabase) {
  const QString folder = tavo::test::programFolder();
  const QString mine = tavo::test::writeFile(folder + "/pb.rpt", "page size=A5\n");  // the user's own
  QString error;
  ASSERT_TRUE(tavo::shell::prepareProgramFolder(&error)) << error.toStdString();
  EXPECT_EQ(tavo::test::readFile(folder + "/fp.rpt"), tavo::test::readFile(deliveredReport("fp.rpt")));
  EXPECT_EQ(tavo::test::readFile(mine), "page size=A5\n");
  ReportRenderer crPt;
  crPt.setDataFile(folder + "/pt.mdb");
  crPt.setReportFile(folder + "/fp.rpt");
  RecordingCanvas canvas;
  crPt.render(canvas);
  EXPECT_EQ(canvas.pageCount(), 1);
  EXPECT_TRUE(canvas.findText("報價單"));
}

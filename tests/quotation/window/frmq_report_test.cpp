// The report menu 列印(&R) through the quotation window: opening it fills pt.mdb, its items print the
// cover and the detail report (to PDF through the report layer's PDF folder, or in the preview window).
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>

#include "../../../bench/shared/quotation20000.h"
#include "../../quotemodel/money_cases.h"
#include "beat_gap.h"
#include "frmq_fixture.h"
#include "platform/preview/preview.h"
#include "platform/report/report.h"
#include "platform/text/numbers.h"
#include "platform/text/numerals.h"
#include "platform/text/settingsfile.h"
#include "platform/ui/windows.h"
#include "quotefile/quotationfile.h"
#include "quotereports/headings.h"

namespace tavo::quotation::test {
namespace {

using tavo::ui::Answer;

inline QString ptPath() { return folder() + "/pt.mdb"; }
inline QString sample(const QString& name) { return casesDir() + "/" + name; }

// The figure at the end of the line of a laid-out page text whose label is the two characters, blanks
// between them allowed.
QString figureOf(const QString& page, const QString& label) {
  const QRegularExpression line(
      label.at(0) + QStringLiteral("\\s*") + label.at(1) + QStringLiteral("\\s+(-?[0-9][0-9,.]*)\\s*$"),
      QRegularExpression::MultilineOption);
  return line.match(page).captured(1);
}

class FrmQReportTest : public FrmQTest {
 protected:
  void SetUp() override {
    FrmQTest::SetUp();
    static bool ptSaved = false;
    if (!ptSaved) {
      QFile::remove(ptPath() + ".pristine");
      ASSERT_TRUE(QFile::copy(ptPath(), ptPath() + ".pristine"));
      ptSaved = true;
    }
    restore(ptPath());
    for (const char* report : {"fp.rpt", "pb.rpt"}) {
      QFile::remove(folder() + "/" + report + ".kept");
      QFile::copy(folder() + "/" + report, folder() + "/" + report + ".kept");
    }
    auto db = tavo::db::Database::open(mainDbPath());
    db->execute("UPDATE company SET co_name = ?, co_tel = ?", {"King's 裝修工坊", "02-27001234"});
    QFont::insertSubstitutions(QStringLiteral("新細明體"),
                               {"AR PL UMing TW", "AR PL UMing TW MBE", "AR PL UMing"});
    qputenv("TAVO3_REPORT_PDF", pdf.path().toUtf8());
  }
  void TearDown() override {
    qunsetenv("TAVO3_REPORT_PDF");
    frmQ::setReportPrinterLookup(nullptr);
    for (const char* report : {"fp.rpt", "pb.rpt"}) {
      QFile::remove(folder() + "/" + report);
      QFile::rename(folder() + "/" + report + ".kept", folder() + "/" + report);
    }
    FrmQTest::TearDown();
  }

  static void openMenu(frmQ& w) { emit pageOf(w).mP()->aboutToShow(); }
  QString pdfOf(const char* report) const { return pdf.path() + "/" + report + ".pdf"; }
  // Prints one report and gives its text; empty when no PDF was written.
  QString print(QAction* item, const char* report) {
    QFile::remove(pdfOf(report));
    item->trigger();
    return QFile::exists(pdfOf(report)) ? tavo::test::pdfText(pdfOf(report)) : QString();
  }

  // Every table of pt.mdb, rows joined.
  static QStringList tables() {
    QStringList out;
    auto pt = tavo::db::Database::open(ptPath());
    for (const char* t : {"phead", "pfp", "ps0", "ps1", "ps2", "ps3", "ps4", "pbody"})
      for (auto rs = pt->openRecordset(t); !rs.eof(); rs.moveNext()) {
        QStringList fields{t};
        for (int i = 0; i < rs.fieldCount(); ++i) fields << (rs.value(i).isNull() ? "-" : rs.text(i));
        out << fields.join('|');
      }
    return out;
  }
  static int rowCount(const char* table) {
    return tavo::db::Database::open(ptPath())->openRecordset(table).recordCount();
  }

  QTemporaryDir pdf;
};

TEST_F(FrmQReportTest, TheMenuWritesTheQuotationAndBothReportsPrintIt) {
  frmQ& w = open();
  openFile(w, sample("two-areas/expected.tvo"));
  // A leaf on view with an edit the store does not hold yet: the menu shows the root first.
  w.SwitchNodeView(QuoteTree::RootKey + QStringLiteral("‧主臥室‧木作工程"));
  openMenu(w);
  EXPECT_EQ(w.printOptions().GroupMode, PrintOptions::Group::ByWorkType) << "a quotation with areas";
  EXPECT_EQ(w.model().NodeKey(), QuoteTree::RootKey);
  const QStringList data = tables();
  EXPECT_TRUE(data.contains("pfp|壹|木作工程|式|1|89,400")) << data.join('\n').toStdString();
  EXPECT_TRUE(data.contains("pbody|1|客廳 平頂天花板矽酸鈣板 6mm|坪|10|3,500|35,000|含角材"));

  const QString cover = print(pageOf(w).mPfp(), "fp");
  for (const QString& t : {QStringLiteral("King's 裝修工坊"), QStringLiteral("林美華"),
                           QStringLiteral("木作工程"), QStringLiteral("89,400"),
                           QStringLiteral("總價: 新台幣 ") +
                               quotereports::AmountInWords(w.document().pageEnd().quotedTotal.toDouble()),
                           QStringLiteral("1. 本報價有效期限30天")})
    EXPECT_TRUE(cover.contains(t)) << t.toStdString() << "\n" << cover.toStdString();
  const QString detail = print(pageOf(w).mPdt(), "pb");
  for (const QString& t : {QStringLiteral("King's 裝修工坊"), QStringLiteral("壹"),
                           QStringLiteral("木作工程"), QStringLiteral("客廳 平頂天花板"),
                           QStringLiteral("35,000"), QStringLiteral("小計"), QStringLiteral("89,400")})
    EXPECT_TRUE(detail.contains(t)) << t.toStdString() << "\n" << detail.toStdString();

  // Opened again without a change: the same data and the same pages.
  openMenu(w);
  EXPECT_EQ(tables(), data);
  EXPECT_EQ(print(pageOf(w).mPfp(), "fp"), cover);
  EXPECT_EQ(print(pageOf(w).mPdt(), "pb"), detail);
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
}

// Fees of cents, tax and a discount: the cover on paper shows each closing figure in whole NT$, and
// 合計 + 稅金 + 折扣 is the 總計 the words give.
TEST_F(FrmQReportTest, TheCoverOfADiscountedQuotationAddsUpInWholeNt) {
  frmQ& w = open();
  openFile(w, sample("two-areas/expected.tvo"));
  PageEnd pe = w.document().pageEnd();
  pe.designCounted = 1;
  pe.designFee = {QStringLiteral("設計費"), false, QStringLiteral("30.5"), QStringLiteral("1999.9"), {}};
  pe.supervisionCounted = 1;
  pe.supervisionFee = {QStringLiteral("監工費"), true, {}, QStringLiteral("0.05"), {}};
  pe.taxCounted = 1;
  pe.discount = QStringLiteral("-5000");
  pe.notes[0] = QStringLiteral("本報價有效期限30天");
  w.document().setPageEnd(pe);
  openMenu(w);
  const QString total = w.document().pageEnd().quotedTotal;
  ASSERT_FALSE(total.isEmpty());

  print(pageOf(w).mPfp(), "fp");
  const QString cover = tavo::test::pdfText(pdfOf("fp"), true);
  const auto figure = [&](const QString& label) { return figureOf(cover, label); };
  double sum = 0;
  for (const QString& label : {QStringLiteral("合計"), QStringLiteral("稅金"), QStringLiteral("折扣")}) {
    const QString shown = figure(label);
    EXPECT_TRUE(!shown.isEmpty() && !shown.contains('.'))
        << label.toStdString() << ": " << shown.toStdString() << "\n"
        << cover.toStdString();
    sum += QString(shown).remove(',').toDouble();
  }
  EXPECT_EQ(figure(QStringLiteral("折扣")), QStringLiteral("-5,000"));
  const double quoted = tavo::text::roundHalfEven(total.toDouble());
  EXPECT_EQ(figure(QStringLiteral("總計")), tavo::text::GroupThousands(static_cast<long long>(quoted)));
  EXPECT_EQ(sum, quoted) << cover.toStdString();
  EXPECT_TRUE(cover.contains(quotereports::AmountInWords(quoted)));
  // Two fees, tax and a discount still leave the notes room on the page of the rows.
  EXPECT_EQ(cover.count('\f'), 1);
  EXPECT_TRUE(cover.contains(QStringLiteral("1. 本報價有效期限30天")));
}

// A fee by 坪 of 30.5 × 1,001 without tax, entered in the panel: the cover prints the fee, 合計 and 總計 as
// the whole figures the panel shows, the groups and the fee make 合計. Then a fee of 4.5% of the total and
// a discount typed with cents: the rate prints as typed, the discount as its whole NT$.
TEST_F(FrmQReportTest, TheCoverPrintsTheWholeFiguresThePanelShows) {
  QTemporaryDir files;
  quotemodel::test::writeMoneyLinesFile(files.filePath("m.tvo"), 600000, 400000);
  frmQ& w = open();
  openFile(w, files.filePath("m.tvo"));
  w.TogglePageEndPanel();
  pageOf(w).ckTax()->setChecked(false);
  pageOf(w).Dop2()->setChecked(true);
  pageOf(w).txtDp()->setText("30.5");
  pageOf(w).txtdx()->setText("1001");
  pageOf(w).ckD()->setChecked(true);
  EXPECT_EQ(pageOf(w).txtDt()->text(), QStringLiteral("30530"));
  EXPECT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("1030530"));
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("1030530"));

  const auto printed = [&] {
    openMenu(w);
    print(pageOf(w).mPfp(), "fp");
    return tavo::test::pdfText(pdfOf("fp"), true);
  };
  const auto number = [](const QString& shown) { return QString(shown).remove(',').toDouble(); };
  QString cover = printed();
  const QRegularExpression feeLine(QStringLiteral("設計費.*\\s(-?[0-9][0-9,]*)\\s*$"),
                                   QRegularExpression::MultilineOption);
  EXPECT_EQ(feeLine.match(cover).captured(1), QStringLiteral("30,530")) << cover.toStdString();
  EXPECT_EQ(figureOf(cover, QStringLiteral("合計")), QStringLiteral("1,030,530")) << cover.toStdString();
  EXPECT_EQ(figureOf(cover, QStringLiteral("總計")), QStringLiteral("1,030,530"));
  EXPECT_FALSE(cover.contains(QStringLiteral("1,030,531")));
  EXPECT_TRUE(cover.contains(quotereports::AmountInWords(1030530) + QStringLiteral(" 元整(未稅)")));

  pageOf(w).Lop1()->setChecked(true);
  pageOf(w).txtlx()->setText("0.045");
  pageOf(w).ckL()->setChecked(true);
  pageOf(w).txtOff()->setText("-1234.5");
  emit pageOf(w).txtOff()->editingFinished();
  EXPECT_EQ(pageOf(w).txtOff()->text(), QStringLiteral("-1234")) << "the discount as it counts";
  EXPECT_EQ(pageOf(w).txtLt()->text(), QStringLiteral("45000"));
  cover = printed();
  EXPECT_TRUE(cover.contains(QStringLiteral("4.5%"))) << cover.toStdString();
  const double sum =
      number(figureOf(cover, QStringLiteral("合計"))) + number(figureOf(cover, QStringLiteral("折扣")));
  EXPECT_EQ(figureOf(cover, QStringLiteral("折扣")), QStringLiteral("-1,234"));
  EXPECT_EQ(sum, number(figureOf(cover, QStringLiteral("總計"))));
  EXPECT_EQ(figureOf(cover, QStringLiteral("總計")),
            tavo::text::GroupThousands(pageOf(w).lbApr()->text().toLongLong()))
      << "the window's 報價總價";
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("1074296"));
}

// A discount typed as printed, "-1,234.56", counts -1,235 on the window and the report cover alike.
TEST_F(FrmQReportTest, ADiscountTypedWithAThousandsSeparatorGivesTheSameTotalOnWindowAndCover) {
  QTemporaryDir files;
  frmQ& w = openMoneyLinesWithPageEnd(files);
  tavo::test::typeAndTab(pageOf(w).txtOff(), QStringLiteral("-1,234.56"));
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("579455"));

  openMenu(w);
  const QString cover = print(pageOf(w).mPfp(), "fp");
  EXPECT_EQ(figureOf(cover, QStringLiteral("折扣")), QStringLiteral("-1,235")) << cover.toStdString();
  EXPECT_EQ(figureOf(cover, QStringLiteral("總計")), QStringLiteral("579,455"));
}

// An older file whose stored totals hold cents (85958.5) shows, prints and saves the same whole figure
// from the start, before anything is edited.
TEST_F(FrmQReportTest, AnOlderFileWithCentsInItsTotalsShowsPrintsAndSavesTheSameWholeFigures) {
  QTemporaryDir files;
  {
    QuotationDocument doc;
    quotemodel::test::loadMoneyLines(doc, 50000, 33041);
    quotefile::QuotationFileData d = doc.toFileData();
    d.tax = {"83041", "5%", "4152", "87193", "-1234.5", "85958.5"};
    d.checks = {0, 0, 1};
    tavo::test::writeFile(files.filePath("old.tvo"), quotefile::writeQuotationFile(d));
  }
  frmQ& w = open();
  openFile(w, files.filePath("old.tvo"));
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("85959"));
  EXPECT_EQ(pageOf(w).txtOff()->text(), QStringLiteral("-1234"));

  openMenu(w);
  const QString cover = print(pageOf(w).mPfp(), "fp");
  EXPECT_EQ(figureOf(cover, QStringLiteral("總計")), QStringLiteral("85,959")) << cover.toStdString();

  dialogs.choose(files.filePath("again.tvo"));
  ASSERT_TRUE(w.SaveQuotationAs());
  EXPECT_TRUE(
      tavo::test::readFile(files.filePath("again.tvo")).contains("\r\n83041:5%:4152:87193:-1234:85959\r\n"));
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("85959"));
}

TEST_F(FrmQReportTest, GroupModeFollowsTheAreaLevelAtEveryOpening) {
  frmQ& w = open();
  openFile(w, sample("read-current/input.tvo"));
  ASSERT_TRUE(w.NoAreaLevel());
  w.printOptions().GroupMode = PrintOptions::Group::ByWorkTypePerArea;
  openMenu(w);
  EXPECT_EQ(w.printOptions().GroupMode, PrintOptions::Group::ByLevelOne);
  EXPECT_GT(rowCount("pbody"), 0);

  dialogs.answer(Answer::No);  // not saved
  openFile(w, sample("two-areas/expected.tvo"));
  ASSERT_FALSE(w.NoAreaLevel());
  openMenu(w);
  EXPECT_EQ(w.printOptions().GroupMode, PrintOptions::Group::ByWorkType);
}

TEST_F(FrmQReportTest, AFailedWriterRefusesItsItemUntilAGoodOpening) {
  frmQ& w = open();
  openFile(w, sample("two-areas/expected.tvo"));
  openMenu(w);
  tavo::db::Database::open(ptPath())->executeScript(
      "CREATE TRIGGER fail BEFORE INSERT ON pbody WHEN NEW.bitem = '小計' BEGIN SELECT RAISE(ABORT, 'full'); "
      "END;");
  dialogs.answer(Answer::OK);
  openMenu(w);
  ASSERT_EQ(dialogs.messages().size(), 1);
  const auto shown = dialogs.last();
  EXPECT_TRUE(shown.prompt.contains("\r\n")) << shown.prompt.toStdString();
  EXPECT_EQ(shown.title, tavo::ui::kApplicationTitle);
  EXPECT_EQ(rowCount("pbody"), 0);
  EXPECT_GT(rowCount("pfp"), 0) << "the cover was written";

  dialogs.answer(Answer::OK);
  EXPECT_EQ(print(pageOf(w).mPdt(), "pb"), QString()) << "no empty pages";
  EXPECT_EQ(dialogs.last().prompt, shown.prompt);
  EXPECT_FALSE(print(pageOf(w).mPfp(), "fp").isEmpty());

  tavo::db::Database::open(ptPath())->executeScript("DROP TRIGGER fail;");
  openMenu(w);
  EXPECT_TRUE(print(pageOf(w).mPdt(), "pb").contains(QStringLiteral("小計")));
  EXPECT_EQ(dialogs.messages().size(), 2);
}

TEST_F(FrmQReportTest, WithoutItsDatabasesTheMenuSaysSoOnceAndTheItemsRefuse) {
  const struct {
    const char* what;
    // Breaks a file under the open window; none: sta.mdb, which the window reads as it opens, so a window
    // opened over one that is not a database takes the open one's place.
    std::function<void()> breakIt;
    int number;
  } cases[] = {
      {"sta.mdb did not open", nullptr, tavo::db::err::NotADatabase},
      {"pt.mdb missing", [] { QFile::remove(ptPath()); }, tavo::db::err::FileNotFound},
      {"pt.mdb newer than the program",
       [] { tavo::db::Database::open(ptPath())->execute("PRAGMA user_version = 999"); },
       tavo::db::err::NotADatabase},
      {"no company row", [] { tavo::db::Database::open(mainDbPath())->execute("DELETE FROM company"); },
       tavo::db::err::NoCurrentRecord},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frmQ* opened = &open();
    openFile(*opened, sample("two-areas/expected.tvo"));
    openMenu(*opened);  // a good opening first: its data must not be printed after the failure
    if (c.breakIt) {
      c.breakIt();
    } else {
      dropWindow();
      opened = &openWithoutStatistics();
      openFile(*opened, sample("two-areas/expected.tvo"));
    }
    frmQ& w = *opened;
    dialogs.clear();
    dialogs.answer(Answer::OK);
    openMenu(w);
    ASSERT_EQ(dialogs.messages().size(), 1) << "said once";
    const QString message = dialogs.last().prompt;
    EXPECT_TRUE(message.startsWith(QString::number(c.number) + "\r\n")) << message.toStdString();
    dialogs.answer(Answer::OK).answer(Answer::OK);
    EXPECT_EQ(print(pageOf(w).mPfp(), "fp"), QString());
    EXPECT_EQ(print(pageOf(w).mPdt(), "pb"), QString());
    EXPECT_EQ(dialogs.messages().mid(1), QStringList({message, message}));
    if (QFile::exists(ptPath()) && c.number == tavo::db::err::NoCurrentRecord) {
      EXPECT_EQ(tables(), QStringList()) << "nothing of the good opening is left to print";
    }
    // The rest of the window works.
    EXPECT_TRUE(pageOf(w).mSaveAs()->isEnabled());

    dropWindow();
    SetUp();  // the next case starts from the delivered files again
  }
}

TEST_F(FrmQReportTest, AReportThatCannotRunLeavesTheOtherWorking) {
  frmQ& w = open();
  openFile(w, sample("two-areas/expected.tvo"));
  openMenu(w);
  for (const char* missing : {"fp", "pb"}) {
    SCOPED_TRACE(missing);
    const QString file = folder() + "/" + missing + ".rpt";
    QFile::rename(file, file + ".away");
    dialogs.answer(Answer::OK);
    QAction* broken = QString(missing) == "fp" ? pageOf(w).mPfp() : pageOf(w).mPdt();
    QAction* other = broken == pageOf(w).mPfp() ? pageOf(w).mPdt() : pageOf(w).mPfp();
    EXPECT_EQ(print(broken, missing), QString());
    EXPECT_TRUE(
        dialogs.last().prompt.startsWith(QString::number(tavo::report::err::ReportFileMissing) + "\r\n"));
    EXPECT_FALSE(print(other, missing == QString("fp") ? "pb" : "fp").isEmpty());
    QFile::rename(file + ".away", file);
  }
}

// Without TAVO3_REPORT_PDF each item opens the report in its preview window.
class FrmQReportPreviewTest : public FrmQReportTest {
 protected:
  void SetUp() override {
    FrmQReportTest::SetUp();
    qunsetenv("TAVO3_REPORT_PDF");
  }
  void TearDown() override {
    closePreviews();
    FrmQReportTest::TearDown();
  }
  static void closePreviews() {
    QList<QPointer<QWidget>> open;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<tavo::preview::ReportPreview*>(top)) open << top;
    for (const QPointer<QWidget>& p : open) delete p.data();
  }

  // The preview an item opened; fails the test when it opened none.
  static tavo::preview::ReportPreview* previewOf(QAction* item) {
    closePreviews();
    item->trigger();
    tavo::preview::ReportPreview* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<tavo::preview::ReportPreview*>(top); p && p->isVisible()) found = p;
    EXPECT_NE(found, nullptr) << "no preview opened";
    return found;
  }
  static void command(tavo::preview::ReportPreview* p, const char* name) {
    QAction* action = p->findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  }
  // The layer's page count for a report file over the pt.mdb the menu wrote.
  static int layerPages(const char* report) {
    tavo::report::ReportRenderer crPt;
    crPt.setDataFile(ptPath());
    crPt.setReportFile(folder() + "/" + report);
    return crPt.prepare().pageCount();
  }
  QStringList outputFiles() const {
    return QDir(folder() + "/output").entryList(QDir::Files | QDir::Hidden) +
           QDir(pdf.path()).entryList(QDir::Files | QDir::Hidden);
  }
};

TEST_F(FrmQReportPreviewTest, EachItemPreviewsEveryPageAndSavesThePdfOfWhatItShows) {
  frmQ& w = open();
  openFile(w, sample("two-areas/expected.tvo"));
  openMenu(w);
  // A detail report of three pages: the rows of the sample spread over three pages of the report file.
  const int rows = rowCount("pbody");
  const int perPage = (rows + 2) / 3;
  QByteArray detailFile = tavo::test::readFile(folder() + "/pb.rpt");
  detailFile.replace("first-rows=33", "first-rows=" + QByteArray::number(perPage))
      .replace("later-rows=34", "later-rows=" + QByteArray::number(perPage));
  tavo::test::writeFile(folder() + "/pb.rpt", detailFile);
  ASSERT_EQ(layerPages("pb.rpt"), 3) << rows << " rows";
  QString lastItem;
  for (auto rs = tavo::db::Database::open(ptPath())->openRecordset("pbody"); !rs.eof(); rs.moveNext())
    if (!rs.text(0).trimmed().isEmpty() && !rs.text(1).trimmed().isEmpty()) lastItem = rs.text(1).trimmed();

  const QString number = w.document().header().quoteNumber;
  const struct {
    QAction* item;
    const char* report;
    QString pdfName;
    QStringList texts;
  } cases[] = {
      {pageOf(w).mPfp(),
       "fp.rpt",
       "報價單首頁_" + number + ".pdf",
       {QStringLiteral("King's 裝修工坊"),
        QStringLiteral("總價: 新台幣 ") +
            quotereports::AmountInWords(w.document().pageEnd().quotedTotal.toDouble())}},
      {pageOf(w).mPdt(), "pb.rpt", "報價單明細_" + number + ".pdf", {lastItem}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    tavo::preview::ReportPreview* p = previewOf(c.item);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(p->isMaximized()) << "maximised, it would lie under the toolbar";
    EXPECT_EQ(tavo::ui::outerRect(p).size(), p->screen()->availableGeometry().size())
        << "sized to the screen";
    EXPECT_EQ(p->view()->pageCount(), layerPages(c.report));
    EXPECT_EQ(p->pageLayout().pageSize().id(), QPageSize::A4) << "the report file's paper";

    const QString saved = folder() + "/output/" + c.pdfName;
    dialogs.choose(saved);
    command(p, "actSavePdf");
    const auto& asked = dialogs.last().request;
    EXPECT_EQ(asked.folder, folder() + "/output");
    EXPECT_EQ(asked.fileName, c.pdfName);
    EXPECT_EQ(tavo::test::fileMode(saved), 0600u);
    EXPECT_EQ(tavo::test::fileMode(folder() + "/output"), 0700u);
    const QStringList pages = tavo::test::pdfText(saved).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), p->view()->pageCount());
    EXPECT_TRUE(pages.last().contains(QStringLiteral("第 %1 頁 / 共 %1 頁").arg(pages.size())));
    for (const QString& t : c.texts)
      EXPECT_TRUE(pages.join('\f').contains(t)) << t.toStdString() << "\n" << pages.join('\f').toStdString();

    // Saved again onto a disk that fails the flush: the reason is shown and the first PDF is kept.
    const QByteArray first = tavo::test::readFile(saved);
    {
      tavo::text::ScopedWriteFault fault({tavo::text::WriteFault::Stage::Flush, 0, ENOSPC, c.pdfName});
      dialogs.choose(saved).answer(Answer::OK);
      command(p, "actSavePdf");
    }
    EXPECT_TRUE(dialogs.last().prompt.startsWith(QString::number(tavo::report::err::PdfNotWritten) + "\r\n"));
    EXPECT_TRUE(dialogs.last().prompt.contains(QStringLiteral("磁碟空間不足（系統錯誤 28）")))
        << dialogs.last().prompt.toStdString();
    EXPECT_EQ(tavo::test::readFile(saved), first);
    EXPECT_EQ(QDir(folder() + "/output").entryList(QDir::Files | QDir::Hidden).filter(c.pdfName).size(), 1);
  }
  EXPECT_TRUE(QDir(pdf.path()).isEmpty()) << "the PDF folder of scripts is not used";
}

TEST_F(FrmQReportPreviewTest, WithoutAPrinterThePreviewOpensAndPrintSaysThereIsNone) {
  frmQ::setReportPrinterLookup([] { return QString(); });
  frmQ& w = open();
  openFile(w, sample("two-areas/expected.tvo"));
  openMenu(w);
  const QStringList before = outputFiles();
  for (QAction* item : {pageOf(w).mPfp(), pageOf(w).mPdt()}) {
    SCOPED_TRACE(item->text().toStdString());
    tavo::preview::ReportPreview* p = previewOf(item);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->view()->pageCount(), 1);
    dialogs.answer(Answer::OK);
    command(p, "actPrint");
    EXPECT_TRUE(dialogs.last().prompt.startsWith(QString::number(tavo::report::err::NoPrinter) + "\r\n"))
        << dialogs.last().prompt.toStdString();
    // 另存 PDF cancelled, and into a folder that is a file: nothing is written.
    dialogs.cancelFile();
    command(p, "actSavePdf");
    const QString notAFolder = tavo::test::writeFile(pdf.path() + "/file", "x");
    dialogs.choose(notAFolder + "/x.pdf").answer(Answer::OK);
    command(p, "actSavePdf");
    EXPECT_TRUE(dialogs.last().prompt.startsWith(QString::number(tavo::report::err::PdfNotWritten) + "\r\n"));
    QFile::remove(notAFolder);
  }
  EXPECT_EQ(outputFiles(), before);
}

// A quotation of 20,000 lines: from the item to its preview shown with the page in view drawn, the work
// beats at least every tenth of a second of processor time, so the busy box comes up on time; the
// pages out of view wait until they are scrolled to.
TEST_F(FrmQReportPreviewTest, TheReportsOfTwentyThousandLinesBeatUntilThePreviewShowsItsFirstPage) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("large.tvo"));
  quotefile::saveQuotationFile(file, bench::buildQuotationFile());
  frmQ& w = open();
  openFile(w, file);
  ASSERT_EQ(w.model().store().rowCount(), 20000);
  openMenu(w);
  for (QAction* item : {pageOf(w).mPfp(), pageOf(w).mPdt()}) {
    SCOPED_TRACE(item->text().toStdString());
    // The better of three runs, each judged against the reference work: a stall of a shared machine may
    // stretch one, a phase that never beats stretches all.
    double longest = 1e9;
    int beats = 0;
    tavo::preview::ReportPreview* p = nullptr;
    QImage firstPage;
    for (int run = 0; run < 3 && longest > 100; ++run) {
      closePreviews();
      tavo::test::BeatGap gap;
      item->trigger();
      p = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<tavo::preview::ReportPreview*>(top); shown && shown->isVisible())
          p = shown;
      ASSERT_NE(p, nullptr) << "no preview opened";
      firstPage = p->view()->grab().toImage();
      longest = std::min(longest, gap.longestJudgedMs());
      beats = gap.beats();
    }
    EXPECT_LE(longest, 100) << "ms of processor time without a beat (on a quiet machine), over " << beats
                            << " beats";
    EXPECT_FALSE(firstPage.isNull());
    EXPECT_GE(p->view()->pagesDrawn(), 1);
    EXPECT_LE(p->view()->pagesDrawn(), 3) << "of " << p->view()->pageCount() << " pages";
    if (item == pageOf(w).mPdt()) {
      EXPECT_GT(p->view()->pageCount(), 500);
    }
  }
}

}  // namespace
}  // namespace tavo::quotation::test

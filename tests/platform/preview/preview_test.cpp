// The report's preview window over a small report of the test's own: the pages it shows, page navigation,
// zoom, the paper, 另存 PDF and 列印, each through the window's own commands.
#include "platform/preview/preview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <optional>

#include "modal_helpers.h"
#include "platform/db/db.h"
#include "platform/report/canvas.h"
#include "platform/report/report.h"
#include "platform/ui/scripted_dialogs.h"

namespace tavo::preview::test {
namespace {

using tavo::ui::Answer;

// Each test gets its own temporary folder, the scripted dialogs the tests answer through
// (`choose`, `answer`, `cancelFile`), and a list of the preview windows it opened, which TearDown
// deletes.
class ReportPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every document and PDF is written into this folder, so a test stops here if it could not be
    // made.
    ASSERT_TRUE(dir.isValid());
    // 新細明體 mapped as the program maps it at start, so the PDF's text reads back with its blanks.
    QFont::insertSubstitutions(QStringLiteral("新細明體"),
                               {"AR PL UMing TW", "AR PL UMing TW MBE", "AR PL UMing"});
  }
  void TearDown() override {
    // A QPointer turns null once its window is deleted elsewhere, and deleting null does nothing,
    // so windows already gone are skipped.
    for (const QPointer<ReportPreview>& p : previews) delete p.data();
  }

  // A report of `rows` numbered lines, ten to a page, on the paper of `pageLine`, over a data file made here.
  report::ReportDocument document(int rows, const QString& pageLine = QStringLiteral("page size=A4")) {
    // `++files` numbers each call's files, so several documents in one test never share a data or
    // report file: the first call writes data1.db and report1.rpt.
    const QString data = dir.filePath(QStringLiteral("data%1.db").arg(++files));
    {
      // The database object goes out of scope at the end of this block, before the renderer is
      // pointed at the file.
      auto db = db::Database::create(data);
      db->execute(QStringLiteral("create table head (title text)"));
      db->execute(QStringLiteral("insert into head values (?)"), {QStringLiteral("和平新城林宅")});
      db->execute(QStringLiteral("create table line (no text, item text)"));
      for (int i = 1; i <= rows; ++i)
        db->execute(QStringLiteral("insert into line values (?, ?)"),
                    {QString::number(i), QStringLiteral("項目%1").arg(i)});
    }
    // With first-rows=10 the band puts ten lines on a page, which the page counts in the tests
    // rest on: 25 rows give pages of 10, 10 and 5.
    const QString definition = pageLine + QStringLiteral(
                                              "\n"
                                              "field x=0 y=0 width=120 field=head.title\n"
                                              "pages x=120 y=0 width=60 align=right\n"
                                              "band table=line height=6 title-height=6 first-top=10 "
                                              "first-rows=10 grid=yes\n"
                                              "column x=0 width=20 field=no title=\"項次\"\n"
                                              "column x=20 width=120 field=item title=\"項目\"\n");
    const QString reportFile = dir.filePath(QStringLiteral("report%1.rpt").arg(files));
    QFile file(reportFile);
    // EXPECT rather than ASSERT, because gtest's ASSERT can only return from a function returning
    // void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(definition.toUtf8());
    file.close();
    report::ReportRenderer crPt;
    crPt.setDataFile(data);
    crPt.setReportFile(reportFile);
    return crPt.prepare();
  }

  // Opens the window as the program does (application-modal, not waiting).
  ReportPreview* open(report::ReportDocument doc, ReportPreview::Options options = {}) {
    // The window has no parent; it is kept in `previews` so TearDown deletes it, and `open()`
    // returns at once where `exec()` would block the test.
    auto* p = new ReportPreview(std::move(doc), std::move(options));
    p->open();
    previews << p;
    return p;
  }

  static void command(ReportPreview* p, const char* name) {
    // Actions are found by object name. A failed ASSERT here returns only from this helper, so the
    // calling test records the failure and goes on.
    QAction* action = p->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  }
  // Null when no spin box bears that name; the navigation test checks for it.
  static QSpinBox* pageBox(ReportPreview* p) { return p->findChild<QSpinBox*>(QStringLiteral("pageBox")); }
  // The " / N 頁 " beside the page box.
  static QString pageTotal(ReportPreview* p) {
    // The first label whose text holds 頁 is taken, and trimmed so the tests can compare "/ N 頁"
    // without the blanks around it.
    for (QLabel* label : p->findChildren<QLabel*>())
      if (label->text().contains(QStringLiteral("頁"))) return label->text().trimmed();
    return {};
  }
  // The paper of each page the view shows, in the view's scene units, without the shadow around it.
  static QList<QSizeF> shownPapers(ReportPreview* p) {
    QList<QSizeF> papers;
    // `view()` is the page view widget; the QGraphicsView that shows the scene is found among its
    // children, and without one no papers are returned.
    auto* view = p->view()->findChild<QGraphicsView*>();
    if (!view || !view->scene()) return papers;
    // Each scene item is taken as one page's paper with its shadow. The bounds are the paper plus
    // a 25th of its longer side on each side, so their longer side is 27/25 of the paper's: bounds
    // 270 long give 270/27 = 10 taken off each side, leaving the 250 of the paper.
    for (QGraphicsItem* item : view->scene()->items(Qt::AscendingOrder)) {
      const QRectF r = item->boundingRect();
      const double shadow = std::max(r.width(), r.height()) / 27;  // a 25th of the paper on each side
      papers << r.adjusted(shadow, shadow, -shadow, -shadow).size();
    }
    return papers;
  }

  QTemporaryDir dir;
  tavo::ui::ScopedScriptedDialogs dialogs;
  QList<QPointer<ReportPreview>> previews;
  int files = 0;
};

// The page size pdfinfo reads from a PDF (its first page), in points.
QSizeF pdfPageSize(const QString& path) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {path});
  // If pdfinfo does not finish within the hang limit, or prints no page size, the size is empty
  // and the callers' comparisons fail.
  if (!info.waitForFinished(tavo::test::kHangLimitMs)) return {};
  const auto m = QRegularExpression(QStringLiteral("Page size: +([\\d.]+) x ([\\d.]+) pts"))
                     .match(QString::fromUtf8(info.readAllStandardOutput()));
  // A line such as "Page size: 595.28 x 841.89 pts" gives QSizeF(595.28, 841.89).
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

TEST_F(ReportPreviewTest, ShowsEveryPageOfTheReportAndCountsThemBesideThePageBox) {
  const struct {
    int rows;
    // Zero rows still give one page, ten rows fit on one, an eleventh starts a second, and 25 need
    // three.
    int pages;
  } cases[] = {{0, 1}, {7, 1}, {10, 1}, {11, 2}, {25, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    report::ReportDocument doc = document(c.rows);
    ASSERT_EQ(doc.pageCount(), c.pages);
    ReportPreview* p = open(doc);
    EXPECT_EQ(p->view()->pageCount(), c.pages);
    EXPECT_EQ(shownPapers(p).size(), c.pages);
    EXPECT_EQ(pageTotal(p), QStringLiteral("/ %1 頁").arg(c.pages));
    // The page box starts on the first page and can go no further than the last.
    EXPECT_EQ(pageBox(p)->value(), 1);
    EXPECT_EQ(pageBox(p)->maximum(), c.pages);
  }
}

// The share of pixels that differ between two images of one size by more than a faint edge.
double differingShare(const QImage& a, const QImage& b) {
  // Images of different sizes count as wholly different.
  if (a.size() != b.size()) return 1;
  const QImage x = a.convertToFormat(QImage::Format_Grayscale8),
               y = b.convertToFormat(QImage::Format_Grayscale8);
  qint64 differing = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c)
      if (std::abs(int(x.constScanLine(r)[c]) - int(y.constScanLine(r)[c])) > 64) ++differing;
  return double(differing) / (double(x.width()) * x.height());
}

// The pixels of ink on the paper shown: within the white sheets, those clearly darker than paper.
int inkOnPaper(const QImage& image) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  QRect paper;
  for (int r = 0; r < gray.height(); ++r)
    for (int c = 0; c < gray.width(); ++c)
      if (gray.constScanLine(r)[c] == 255) paper |= QRect(c, r, 1, 1);
  // Two pixels are taken off each side so the sheet's own border is not counted as ink.
  paper.adjust(2, 2, -2, -2);
  int ink = 0;
  for (int r = paper.top(); r <= paper.bottom(); ++r)
    for (int c = paper.left(); c <= paper.right(); ++c) ink += gray.constScanLine(r)[c] < 160;
  return ink;
}

TEST_F(ReportPreviewTest, APageIsDrawnWhenItComesIntoViewAsTheReportDrawsItAtThatSize) {
  // 250 rows at ten a page make 25 pages.
  const report::ReportDocument doc = document(250);
  ASSERT_EQ(doc.pageCount(), 25);
  ReportPreview* p = open(doc);
  EXPECT_EQ(p->view()->pageCount(), 25);

  EXPECT_GT(inkOnPaper(p->view()->grab().toImage()), 200) << "the first page's texts and grid are shown";
  // `pagesDrawn` counts the pages drawn so far: after opening, only the first page and perhaps the
  // next.
  const int first = p->view()->pagesDrawn();
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 2) << "the whole first page fills the view";
  command(p, "actLastPage");
  EXPECT_GT(inkOnPaper(p->view()->grab().toImage()), 200);
  // Jumping to page 25 may draw at most two pages more, so the pages in between are never drawn.
  EXPECT_LE(p->view()->pagesDrawn(), first + 2) << "only the pages around the last one are drawn";
  // Enlarged forty times over (a page of some 2 GB as a whole): what the view shows of it is drawn.
  const int before = p->view()->pagesDrawn();
  // Forty steps of 放大 take the zoom factor past 20.
  for (int i = 0; i < 40; ++i) command(p, "actZoomIn");
  EXPECT_GT(p->view()->zoomFactor(), 20);
  EXPECT_FALSE(p->view()->grab().isNull());
  EXPECT_GT(p->view()->pagesDrawn(), before);
  // The rectangle asks for a part of 300 by 200 pixels of a page whose whole would be 60000 by
  // 84000, and the image returned has only the part's size.
  const QImage& part = p->view()->pageImage(25, QSize(60000, 84000), QRect(1000, 2000, 300, 200));
  EXPECT_EQ(part.size(), QSize(300, 200)) << "a part of a page is drawn alone";

  // A page as the view draws it is the page the report draws onto an image of that size, whatever the
  // zoom: every page at its own place, nothing shifted or scaled off.
  for (const int dpi : {48, 150}) {
    SCOPED_TRACE(dpi);
    // The report draws pages 1, 13 and 25, the first, a middle and the last, onto images at this
    // dpi, one image for each page in the ranges.
    report::ImageCanvas pages(dpi);
    const QList<int> numbers = {1, 13, 25};
    QPageRanges ranges;
    for (int page : numbers) ranges.addPage(page);
    doc.paint(pages, ranges);
    ASSERT_EQ(pages.pages().size(), size_t(numbers.size()));
    for (qsizetype i = 0; i < numbers.size(); ++i) {
      SCOPED_TRACE(numbers[i]);
      const QImage& expected = pages.pages().at(size_t(i));
      // The view draws the same page at exactly the pixel size of the report's image, so the two
      // can be compared pixel by pixel.
      const QImage shown = p->view()->pageImage(numbers[i], expected.size());
      // Fewer than 0.2 per cent of the pixels may differ from the report's own drawing of that
      // page.
      EXPECT_LT(differingShare(shown, expected), 0.002);
      // Against another page (page 13 for the first, page 1 for the others) more than 0.05 per
      // cent must differ, so blank or identical pages cannot pass the check above.
      EXPECT_GT(differingShare(shown, pages.pages().at(size_t(i == 0 ? 1 : 0))), 0.0005)
          << "another page is told apart";
    }
  }
}

TEST_F(ReportPreviewTest, PageNavigationMovesThePageBoxWithTheViewAndStopsAtTheEnds) {
  ReportPreview* p = open(document(25));
  ASSERT_EQ(p->view()->pageCount(), 3);
  p->activateWindow();
  // The window must be active for the keys typed below to reach the page box.
  ASSERT_TRUE(QTest::qWaitForWindowActive(p));
  QSpinBox* box = pageBox(p);
  ASSERT_NE(box, nullptr);
  // Selecting all first makes the typed digits replace the page number rather than extend it, and
  // Return commits the value.
  const auto type = [&](const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
  };
  const struct {
    const char* step;
    std::function<void()> run;
    int page;
  } steps[] = {
      {"下一頁", [&] { command(p, "actNextPage"); }, 2},
      {"下一頁", [&] { command(p, "actNextPage"); }, 3},
      {"下一頁 on the last page", [&] { command(p, "actNextPage"); }, 3},
      {"第一頁", [&] { command(p, "actFirstPage"); }, 1},
      {"上一頁 on the first page", [&] { command(p, "actPreviousPage"); }, 1},
      {"最後一頁", [&] { command(p, "actLastPage"); }, 3},
      {"上一頁", [&] { command(p, "actPreviousPage"); }, 2},
      {"typed 1", [&] { type(QStringLiteral("1")); }, 1},
      {"typed 3", [&] { type(QStringLiteral("3")); }, 3},
      {"typed 9, past the last page", [&] { type(QStringLiteral("9")); }, 3},
      {"typed 0", [&] { type(QStringLiteral("0")); }, 3},
      {"Ctrl+Home from the page box", [&] { QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier); }, 1},
      {"Ctrl+End from the page box", [&] { QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier); }, 3},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.run();
    // After each step the view and the page box must agree on the page, and the total beside the
    // box stays three.
    EXPECT_EQ(p->view()->currentPage(), s.page);
    EXPECT_EQ(box->value(), s.page);
    EXPECT_EQ(pageTotal(p), QStringLiteral("/ 3 頁"));
  }
}

TEST_F(ReportPreviewTest, ZoomCommandsEnlargeShrinkAndFitThePage) {
  ReportPreview* p = open(document(25));
  PageView* view = p->view();
  // The whole-page factor is measured first, so the final 整頁 can be compared with it.
  command(p, "actFitPage");
  EXPECT_EQ(view->zoomMode(), PageView::FitInView);
  const double wholePage = view->zoomFactor();
  const struct {
    const char* command;
    PageView::ZoomMode mode;
    int larger;  // +1 larger than before, -1 smaller
  } steps[] = {
      {"actZoomIn", PageView::CustomZoom, +1},
      {"actZoomIn", PageView::CustomZoom, +1},
      {"actZoomOut", PageView::CustomZoom, -1},
      {"actFitPage", PageView::FitInView, -1},
      // A portrait page in a window wider than the page's shape: its width fills more than the whole page.
      {"actFitWidth", PageView::FitToWidth, +1},
      {"actZoomOut", PageView::CustomZoom, -1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.command);
    const double before = view->zoomFactor();
    command(p, s.command);
    EXPECT_EQ(view->zoomMode(), s.mode);
    // Each step's direction is checked against the factor just before it, not against the whole
    // page.
    if (s.larger > 0)
      EXPECT_GT(view->zoomFactor(), before);
    else
      EXPECT_LT(view->zoomFactor(), before);
  }
  command(p, "actFitPage");
  // An exact comparison: fitting the page again gives the very same factor, however far the zoom
  // went.
  EXPECT_DOUBLE_EQ(view->zoomFactor(), wholePage) << "the whole page again, whatever the zoom was";
  EXPECT_EQ(view->pageCount(), 3) << "zoom never changes the pages";
}

TEST_F(ReportPreviewTest, ThePaperChosenIsThePaperShownAndSaved) {
  const auto layout = [](QPageSize::PageSizeId size, QPageLayout::Orientation orientation) {
    // Margins of 5 mm are given in the chosen layouts; the window's layout must still report none.
    return QPageLayout(QPageSize(size), orientation, QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  };
  const struct {
    const char* what;
    QString pageLine;
    // Without a chosen layout, the report's own paper is the one expected.
    std::optional<QPageLayout> chosen;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
  } cases[] = {
      {"the report's A4", "page size=A4", std::nullopt, QPageSize::A4, QPageLayout::Portrait},
      {"the report's B5 landscape", "page size=B5 orientation=landscape", std::nullopt, QPageSize::JisB5,
       QPageLayout::Landscape},
      {"A5 landscape chosen", "page size=A4", layout(QPageSize::A5, QPageLayout::Landscape), QPageSize::A5,
       QPageLayout::Landscape},
      {"A3 portrait chosen over a landscape report", "page size=A4 orientation=landscape",
       layout(QPageSize::A3, QPageLayout::Portrait), QPageSize::A3, QPageLayout::Portrait},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const report::ReportDocument doc = document(25, c.pageLine);
    // The report's own paper in millimetres, against which the chosen paper's width is compared in
    // proportion below.
    const QSizeF ownMm = doc.pageSetup().paperMm();
    ReportPreview* p = open(doc);
    const QList<QSizeF> before = shownPapers(p);
    ASSERT_EQ(before.size(), 3);
    if (c.chosen) p->setPageLayout(*c.chosen);

    EXPECT_EQ(p->pageLayout().pageSize().id(), c.size);
    EXPECT_EQ(p->pageLayout().orientation(), c.orientation);
    EXPECT_EQ(p->pageLayout().margins(), QMarginsF()) << "the report places its own margins";
    QSizeF mm = QPageSize(c.size).size(QPageSize::Millimeter);
    // For landscape the sides are swapped: A5 at 148 by 210 mm becomes 210 by 148.
    if (c.orientation == QPageLayout::Landscape) mm.transpose();
    const QList<QSizeF> shown = shownPapers(p);
    ASSERT_EQ(shown.size(), 3) << "the paper never changes the pages";
    // Each page shown keeps the paper's proportions to within 0.01.
    for (const QSizeF& page : shown)
      EXPECT_NEAR(page.width() / page.height(), mm.width() / mm.height(), 0.01)
          << page.width() << "x" << page.height();
    // Against the report's own paper, the chosen one is shown in proportion.
    EXPECT_NEAR(shown.first().width() / before.first().width(), mm.width() / ownMm.width(), 0.01);
    EXPECT_EQ(pageBox(p)->maximum(), 3);

    const QString path = dir.filePath(QStringLiteral("paper.pdf"));
    // The save dialog will return this path when the window asks for a file name.
    dialogs.choose(path);
    command(p, "actSavePdf");
    const QSizeF points = pdfPageSize(path);
    QSizeF expected = QPageSize(c.size).size(QPageSize::Point);
    if (c.orientation == QPageLayout::Landscape) expected.transpose();
    // The PDF's page in points must match the expected paper to within one point, so a different
    // paper size or orientation is caught.
    EXPECT_NEAR(points.width(), expected.width(), 1) << "the PDF is saved on the paper shown";
    EXPECT_NEAR(points.height(), expected.height(), 1);
    // Removed so the next case cannot pass by reading this case's PDF if its own save writes
    // nothing.
    QFile::remove(path);
  }
}

TEST_F(ReportPreviewTest, SavePdfProposesItsNameAndFolderAndWritesTheShownPagesOwnerOnly) {
  const QString blocked = dir.filePath(QStringLiteral("blocked"));
  {
    QFile file(blocked);
    // An empty file named "blocked", so no folder can be made under it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QString existing = dir.filePath(QStringLiteral("shared"));
  ASSERT_TRUE(QDir().mkpath(existing));
  // 0755, so the check below can see that an existing folder's mode is left unchanged.
  ASSERT_TRUE(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
  const struct {
    const char* what;
    QString folder;       // the window's PDF folder
    QString askedFolder;  // where the dialog starts
    QString savedFolder;  // where the user saves
    // 0 in the blocked case, where the PDF folder is never made.
    unsigned mode;        // of the PDF folder afterwards
  } cases[] = {
      {"a missing folder two deep is made owner-only", dir.filePath(QStringLiteral("output/報告")),
       dir.filePath(QStringLiteral("output/報告")), dir.filePath(QStringLiteral("output/報告")), 0700},
      {"a folder that exists is left as it is", existing, existing, existing, 0755},
      {"a folder that cannot be made: the dialog starts elsewhere", blocked + "/pdf", QString(), dir.path(),
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QStringLiteral("報價單明細_1151212_01.pdf");
    // The options give the window title, the PDF folder and the proposed file name; the fourth is
    // left empty.
    ReportPreview* p = open(document(25), {QStringLiteral("報價單明細"), c.folder, name, {}});
    EXPECT_EQ(p->windowTitle(), QStringLiteral("報價單明細"));
    const QString saved = c.savedFolder + "/" + name;
    dialogs.choose(saved);
    command(p, "actSavePdf");
    // The scripted dialogs record the last request the window made, so what it proposed can be
    // checked after the save.
    const tavo::ui::FileDialogRequest& asked = dialogs.last().request;
    EXPECT_EQ(dialogs.last().kind, tavo::ui::ScriptedDialogs::Kind::SaveFile);
    // In the blocked case the expected folder is empty, so the dialog is not pointed at the folder
    // that could not be made.
    EXPECT_EQ(asked.folder, c.askedFolder);
    EXPECT_EQ(asked.fileName, name);
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("pdf"));
    ASSERT_EQ(asked.filters.size(), 1);
    EXPECT_EQ(asked.filters.first().patterns, QStringLiteral("*.pdf"));

    EXPECT_EQ(tavo::test::fileMode(c.folder), c.mode);
    if (c.folder.endsWith(QStringLiteral("報告"))) {
      EXPECT_EQ(tavo::test::fileMode(dir.filePath(QStringLiteral("output"))), 0700u) << "and the one above";
    }
    // The saved PDF is readable and writable by its owner alone.
    EXPECT_EQ(tavo::test::fileMode(saved), 0600u);
    // pdftotext ends each page with a form feed, so splitting on it and dropping empties gives one
    // string for each page.
    const QStringList pages = tavo::test::pdfText(saved).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    // The last page carries the page footer of page 3 of 3 and the last of the 25 lines.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("第 3 頁 / 共 3 頁"))) << pages.last().toStdString();
    EXPECT_TRUE(pages.last().contains(QStringLiteral("項目25"))) << pages.last().toStdString();
    // A successful save shows no message.
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
    QFile::remove(saved);
  }

  // Cancelled: nothing is written and nothing is said.
  const QString folder = dir.filePath(QStringLiteral("cancelled"));
  ReportPreview* p = open(document(3), {{}, folder, QStringLiteral("x.pdf"), {}});
  // The dialog is cancelled; after it nothing may appear in the folder and no message may be
  // shown.
  dialogs.cancelFile();
  command(p, "actSavePdf");
  EXPECT_TRUE(QDir(folder).isEmpty());
  EXPECT_TRUE(dialogs.messages().isEmpty());
  // Into a folder that is a file: the reason is shown, nothing written.
  dialogs.choose(blocked + "/x.pdf").answer(Answer::OK);
  command(p, "actSavePdf");
  // The message starts with the report's PdfNotWritten number followed by CRLF.
  EXPECT_TRUE(dialogs.last().prompt.startsWith(QString::number(report::err::PdfNotWritten) + "\r\n"))
      << dialogs.last().prompt.toStdString();
  // The blocking file stays empty, so nothing was written into it.
  EXPECT_EQ(QFileInfo(blocked).size(), 0);
}

TEST_F(ReportPreviewTest, PrintAsksThePrinterLookupEachTimeAndSaysWhenThereIsNone) {
  const bool systemHasPrinters = !QPrinterInfo::availablePrinterNames().isEmpty();
  const struct {
    const char* what;
    QString printer;  // what the lookup finds
    bool systemLookup;
  } cases[] = {
      {"a lookup that finds none", QString(), false},
      {"the system's, on a machine without printers", QString(), true},
      {"a lookup that finds one", QStringLiteral("事務機"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The system lookup case only runs on a machine with no printers, since otherwise its printers
    // decide what 列印 does.
    if (c.systemLookup && systemHasPrinters) continue;  // the machine's own printers decide
    int asked = 0;
    ReportPreview::Options options;
    // A lookup of the test's own counts its calls and returns the case's printer name; an empty
    // name stands for no printer found.
    if (!c.systemLookup)
      options.printerLookup = [&] {
        ++asked;
        return c.printer;
      };
    ReportPreview* p = open(document(25), options);
    EXPECT_EQ(asked, 0) << "nothing is looked up before 列印";
    // Earlier dialog records are cleared, so only what 列印 shows is counted below.
    dialogs.clear();
    if (c.printer.isEmpty()) {
      // The message box 列印 is expected to show is answered with OK ahead of time.
      dialogs.answer(Answer::OK);
      command(p, "actPrint");
      ASSERT_EQ(dialogs.messages().size(), 1);
      EXPECT_TRUE(dialogs.messages().first().startsWith(QString::number(report::err::NoPrinter) + "\r\n"));
      EXPECT_EQ(dialogs.messages().first(), report::noPrinterError().numberAndDescription());
      // The preview is still the active modal window, so no print dialog was opened over it.
      EXPECT_EQ(QApplication::activeModalWidget(), p) << "no print dialog";
    } else {
      QString title;
      int minPage = 0, maxPage = 0;
      // When a modal window opens over the preview, its title and page range are recorded and it
      // is closed, which cancels the print.
      tavo::test::whenModalShown(
          [&](QWidget* w) {
            title = w->windowTitle();
            if (auto* d = qobject_cast<QPrintDialog*>(w)) {
              minPage = d->minPage();
              maxPage = d->maxPage();
            }
            w->close();
          },
          p);
      command(p, "actPrint");
      EXPECT_EQ(title, QStringLiteral("列印"));
      EXPECT_EQ(minPage, 1);
      EXPECT_EQ(maxPage, 3) << "the report's pages are offered";
      EXPECT_TRUE(dialogs.shown().empty()) << "a cancelled print says nothing";
    }
    if (!c.systemLookup) {
      // The lookup is asked exactly once, at 列印, never when the window opens.
      EXPECT_EQ(asked, 1);
    }
    EXPECT_TRUE(p->isVisible()) << "the preview stays open";
  }
}

// The zoom tools and 版面設定 run by their keys wherever the focus is (the pages, the page box), and each
// tool's tip names its key.
TEST_F(ReportPreviewTest, EveryToolRunsByItsKeyNamedInItsTip) {
  ReportPreview* p = open(document(25));
  p->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p));
  PageView* view = p->view();
  QString dialogTitle;
  const struct Tool {
    const char* action;
    QString text;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool()> ran;
  } tools[] = {
      {"actZoomIn", "放大", Qt::Key_Plus, Qt::ControlModifier,
       [&] { return view->zoomMode() == PageView::CustomZoom; }},
      {"actFitWidth", "符合寬度", Qt::Key_9, Qt::ControlModifier,
       [&] { return view->zoomMode() == PageView::FitToWidth; }},
      {"actZoomOut", "縮小", Qt::Key_Minus, Qt::ControlModifier,
       [&] { return view->zoomMode() == PageView::CustomZoom; }},
      {"actFitPage", "整頁", Qt::Key_0, Qt::ControlModifier,
       [&] { return view->zoomMode() == PageView::FitInView; }},
      {"actPageSetup", "版面設定", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier,
       [&] { return dialogTitle == QStringLiteral("版面設定"); }},
  };
  // Each key is tried twice, once with the focus on the pages and once on the page box.
  for (QWidget* focus : {static_cast<QWidget*>(view), static_cast<QWidget*>(pageBox(p))}) {
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p));
    focus->setFocus(Qt::OtherFocusReason);
    // The focus may land on a child of the target, such as the view's viewport or the line edit
    // inside the spin box, so being inside it is enough.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return focus->hasFocus() || focus->isAncestorOf(QApplication::focusWidget()); }));
    for (const Tool& t : tools) {
      SCOPED_TRACE(std::string(t.action) + " from " + focus->metaObject()->className());
      QAction* action = p->findChild<QAction*>(QLatin1String(t.action));
      ASSERT_NE(action, nullptr);
      const QString key = action->shortcut().toString(QKeySequence::NativeText);
      ASSERT_FALSE(key.isEmpty());
      // The tip is the tool's text followed by its key in the platform's notation, as in "整頁
      // (Ctrl+0)".
      EXPECT_EQ(action->toolTip(), QStringLiteral("%1 (%2)").arg(t.text, key));
      EXPECT_EQ(action->shortcut(), QKeySequence(t.key | t.modifiers));
      // Each step leaves the zoom another way than the one the next step makes.
      command(p, t.action == QByteArray("actFitPage") ? "actZoomIn" : "actFitPage");
      dialogTitle.clear();
      // For 版面設定 the check is its dialog: when it opens over the preview its title is recorded and
      // it is closed.
      if (t.action == QByteArray("actPageSetup"))
        tavo::test::whenModalShown(
            [&](QWidget* w) {
              dialogTitle = w->windowTitle();
              w->close();
            },
            p);
      // The key goes to whatever widget now holds the focus, as a user's key press would.
      QTest::keyClick(QApplication::focusWidget(), t.key, t.modifiers);
      // `qWaitFor` polls until the check holds or its timeout passes.
      EXPECT_TRUE(QTest::qWaitFor(t.ran)) << "the key did not run it";
    }
  }
}

// Tab walks from the pages through every tool, each once, in the order they stand, and back to the pages;
// Enter on a tool runs it.
TEST_F(ReportPreviewTest, TabReachesEveryToolAndEnterRunsIt) {
  ReportPreview* p = open(document(25));
  p->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p));
  // The pages must hold the focus before the walk starts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->view()->isAncestorOf(QApplication::focusWidget()); }))
      << "the pages take the focus first";
  QStringList walked;
  // Thirty steps at most, so a Tab order that never returns to the pages still ends.
  for (int step = 0; step < 30; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    if (p->view()->isAncestorOf(focus)) break;
    QString name = focus->objectName();
    // A tool button is named by its action's object name.
    if (auto* button = qobject_cast<QToolButton*>(focus); button && button->defaultAction())
      name = button->defaultAction()->objectName();
    // The page box and the line edit inside it both count as one stop, "pageBox".
    if (pageBox(p)->isAncestorOf(focus) || focus == pageBox(p)) name = QStringLiteral("pageBox");
    walked << name;
  }
  EXPECT_EQ(walked, QStringList({"actPrint", "actPageSetup", "actSavePdf", "actZoomIn", "actZoomOut",
                                 "actFitWidth", "actFitPage", "actFirstPage", "actPreviousPage", "pageBox",
                                 "actNextPage", "actLastPage", "actClose"}));
  // Enter on 整頁, reached by Tab, fits the page again.
  command(p, "actZoomIn");
  // Tab moves until the focus is on the 整頁 button; the zoom-in just before makes Enter's effect
  // visible as a return to the whole page.
  for (int step = 0; step < 30; ++step) {
    auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
    if (button && button->defaultAction() && button->defaultAction()->objectName() == "actFitPage") break;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(p->view()->zoomMode(), PageView::FitInView);
  // Enter runs the tool and does not close the preview.
  EXPECT_TRUE(p->isVisible());
}

}  // namespace
}  // namespace tavo::preview::test

// A report read once and drawn as often as wanted: a page range draws only its pages, and a PDF is written
// whole through the atomic writer, owner-only, or not at all with the previous file kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>

#include "platform/report/canvas.h"
#include "platform/report/report.h"
#include "platform/text/failureReason.h"
#include "platform/text/settingsfile.h"
#include "print_database_test.h"
#include "report_fixture.h"
#include "test_support.h"

using namespace tavo::report;
using tavo::test::deliveredReport;
using tavo::test::fileMode;
using tavo::test::readFile;

namespace {

// A cover of one page and a detail of three (33 + 34 + 5 rows).
class PreparedReport : public tavo::test::PrintDatabaseTest {
 protected:
  // The cover gets three groups in pfp and the detail gets 72 rows in pbody, so the detail fills
  // its first page, its second page and part of a third.
  void fill(tavo::db::Database& db) override {
    tavo::test::appendRows(db, "pfp", tavo::test::coverRows(3));
    tavo::test::appendRows(db, "pbody", tavo::test::detailRows(33 + 34 + 5));
  }
  // Each call builds a new renderer over the fixture's data file, so each test that runs one has
  // its own lastPdf.
  ReportRenderer renderer(const char* report) const {
    ReportRenderer crPt;
    crPt.setDataFile(dataPath);
    crPt.setReportFile(deliveredReport(report));
    return crPt;
  }
  // prepare reads the data once; the tests then paint and write the returned document many times
  // without reading the data again.
  ReportDocument document(const char* report) const { return renderer(report).prepare(); }
};

// The "第 n 頁 / 共 m 頁" texts of each drawn page.
QStringList pageNumbers(const RecordingCanvas& canvas) {
  QStringList out;
  // Canvas pages are counted from 1 in drawn order, so the list follows the order the pages were
  // drawn.
  for (int page = 1; page <= canvas.pageCount(); ++page)
    for (const auto& e : canvas.texts(page))
      if (e.text.startsWith(QStringLiteral("第 "))) out << e.text;
  return out;
}

}  // namespace

// An empty QPageRanges stands for the whole report. The other cases check that a page keeps its
// number in the whole report, "of 3", even when fewer pages are drawn.
TEST_F(PreparedReport, APageRangeDrawsOnlyItsPagesNumberedAsInTheWholeReport) {
  const ReportDocument detail = document("pb.rpt");
  ASSERT_EQ(detail.pageCount(), 3);
  const struct {
    QPageRanges ranges;
    QStringList pages;
  } cases[] = {
      {{}, {"第 1 頁 / 共 3 頁", "第 2 頁 / 共 3 頁", "第 3 頁 / 共 3 頁"}},
      {[] {
         QPageRanges r;
         r.addRange(2, 3);
         return r;
       }(),
       {"第 2 頁 / 共 3 頁", "第 3 頁 / 共 3 頁"}},
      {[] {
         QPageRanges r;
         r.addPage(1);
         r.addPage(3);
         return r;
       }(),
       {"第 1 頁 / 共 3 頁", "第 3 頁 / 共 3 頁"}},
  };
  for (const auto& c : cases) {
    // The range text names the failing case in the test output.
    SCOPED_TRACE(c.ranges.toString().toStdString());
    RecordingCanvas canvas;
    detail.paint(canvas, c.ranges);
    EXPECT_EQ(pageNumbers(canvas), c.pages);
  }
  // The last rows are on the last page only, and drawing twice draws the same.
  RecordingCanvas last, again;
  // The recording canvas numbers drawn pages from 1, so page 3 drawn alone is read back below as
  // canvas page 1.
  QPageRanges third;
  third.addPage(3);
  detail.paint(last, third);
  detail.paint(again, third);
  // Drawing the same page twice must give the same number of texts, because the document keeps no
  // state between paints.
  EXPECT_EQ(last.texts(1).size(), again.texts(1).size());
  EXPECT_NE(last.findText(QStringLiteral("小計"), 1), nullptr);
}

TEST_F(PreparedReport, APdfIsOwnerOnlyInFoldersMadeOwnerOnly) {
  // With umask 022 a new folder would be 0755 and a new file 0644, so the 0700 and 0600 checks
  // below pass only if the renderer sets those modes itself.
  const mode_t previous = ::umask(022);
  ASSERT_TRUE(QDir().mkdir(dir.path() + "/open"));
  ReportRenderer crPt = renderer("fp.rpt");
  // Neither "made" nor "pdf" exists yet, so the run must create both levels.
  crPt.setPdfFolder(dir.path() + "/open/made/pdf");
  crPt.run();
  ::umask(previous);
  EXPECT_EQ(crPt.lastPdf(), dir.path() + "/open/made/pdf/fp.pdf");
  EXPECT_EQ(fileMode(crPt.lastPdf()), 0600u);
  EXPECT_EQ(fileMode(dir.path() + "/open/made/pdf"), 0700u);
  EXPECT_EQ(fileMode(dir.path() + "/open/made"), 0700u);
  EXPECT_EQ(fileMode(dir.path() + "/open"), 0755u) << "a folder that was there is left as it was";
  EXPECT_TRUE(readFile(crPt.lastPdf()).startsWith("%PDF-"));
}

TEST_F(PreparedReport, AFailedPdfWriteNamesTheReasonAndKeepsThePreviousPdfByteForByte) {
  const QString folder = dir.path() + "/pdf";
  ReportRenderer crPt = renderer("fp.rpt");
  crPt.setPdfFolder(folder);
  // This first run writes the PDF that every failed write below must leave byte for byte.
  crPt.run();
  const QString path = crPt.lastPdf();
  const QByteArray previous = readFile(path);
  // The document is prepared before any fault is set, so only the PDF write meets the fault.
  const ReportDocument detail = document("pb.rpt");  // another, longer document over the same file

  using Stage = tavo::text::WriteFault::Stage;
  const struct {
    const char* what;
    Stage stage;
    qint64 freeBytes;
    int error;
  } cases[] = {
      {"a disk with 4 KB left", Stage::Write, 4096, ENOSPC},
      {"a full disk", Stage::Write, 0, ENOSPC},
      {"a flush that fails", Stage::Flush, 0, EIO},
      {"a rename that fails", Stage::Rename, 0, EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fault is aimed at fp.pdf alone. The 4096-byte case fails partway through the write, and
    // the 0 case fails on the first byte.
    tavo::text::ScopedWriteFault fault({c.stage, c.freeBytes, c.error, QStringLiteral("fp.pdf")});
    // Both the prepared document's writePdf and a full run go through the same failing write.
    for (const auto& write : {std::function<void()>([&] { detail.writePdf(path); }),
                              std::function<void()>([&] { crPt.run(); })}) {
      try {
        write();
        ADD_FAILURE() << "the write reported success";
      } catch (const ReportError& e) {
        EXPECT_EQ(e.number(), err::PdfNotWritten);
        EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(tavo::text::systemErrorText(c.error)))
            << e.description().toStdString();
      }
      EXPECT_EQ(readFile(path), previous);
      // QDir::Hidden is included so that a dot-named temporary file would also be caught.
      EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"fp.pdf"}) << "no temporary";
    }
  }
  EXPECT_TRUE(crPt.lastPdf().isEmpty()) << "a failed run names no PDF";

  // The fault scope has ended, so the same write now goes through whole and replaces the previous
  // PDF with the three-page detail.
  detail.writePdf(path);
  EXPECT_NE(readFile(path), previous);
  EXPECT_EQ(fileMode(path), 0600u);
  EXPECT_TRUE(tavo::test::pdfText(path).contains(QStringLiteral("第 3 頁 / 共 3 頁")));
}

TEST_F(PreparedReport, APdfOnSmallerPaperHoldsTheWholePageShrunk) {
  const QString path = dir.path() + "/pb.pdf";
  // This matches row 25, the last row on page one, at the start of a text line. If it is still on
  // the first page, the page was scaled down rather than cut.
  const QRegularExpression lastRowOfPageOne(QStringLiteral("(^|\\n)\\s*25\\s+矽酸鈣板天花板"));
  const struct {
    const char* what;
    std::optional<QPageLayout> paper;
    // The size is regex-escaped where it is used, because it contains parentheses.
    QString size;  // as pdfinfo gives it
  } cases[] = {
      {"the report's paper", std::nullopt, "595 x 842 pts (A4)"},
      {"A5 landscape",
       QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10)),
       "595 x 420 pts (A5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    document("pb.rpt").writePdf(path, c.paper);
    QProcess info;
    info.start("pdfinfo", {path});
    // If pdfinfo hangs or cannot be started, the wait fails and the case stops there.
    ASSERT_TRUE(info.waitForFinished(tavo::test::kHangLimitMs));
    const QString shown = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(shown.contains(QRegularExpression("Page size: +" + QRegularExpression::escape(c.size))))
        << shown.toStdString();
    // Pages in the extracted text are separated by form feeds, so section 0 is the first page.
    const QString firstPage = tavo::test::pdfText(path, true).section('\f', 0, 0);
    EXPECT_TRUE(firstPage.contains(lastRowOfPageOne)) << firstPage.toStdString();
  }
}

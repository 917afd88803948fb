// The busy box of a 20,000-line print comes up on time, and is painted again on time, only if no phase of
// the print runs long without a beat of the heartbeat or a progress call. Measured on the thread's
// processor time, so a loaded machine does not move it: one entry of each layout family, from the action
// until the box goes, after the saved file's hand-over.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "../../bench/shared/quotation20000.h"
#include "beat_gap.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "fake_spreadsheet.h"
#include "print_fixture.h"
#include "quotemodel/quotationdocument.h"

namespace tavo::excelprint {
namespace {

constexpr double kLongestGapMs = 100;

class BeatHost : public PrintHost {
 public:
  QString templatePath;
  test::BeatGap* gap = nullptr;
  bool spreadsheetProgramInstalled() override { return true; }
  std::optional<QString> chooseTemplate(const PrintPreset&) override { return templatePath; }
  void progress(int, int) override { gap->mark(); }
  // Also before the template dialog; the last one ends the job.
  void progressStop() override { longestMs = gap->longestJudgedMs(); }
  double longestMs = -1;
};

TEST(PrintBeats, NoPhaseOfATwentyThousandLinePrintRunsATenthOfASecondWithoutABeat) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  auto sta = programFolderWithStatistics(home.path());
  quotemodel::QuotationDocument document;
  document.fromFileData(bench::buildQuotationFile());
  ASSERT_EQ(document.model().store().rowCount(), 20000);
  // Single sheet, cover and detail, paged, continuous.
  for (const PrintEntry entry : {PrintEntry::mPs, PrintEntry::mPa, PrintEntry::mWs, PrintEntry::mPscon}) {
    const PrintEntryRow& row = printEntry(entry);
    SCOPED_TRACE(row.name);
    // A phase without beats is long in every run; more runs, each judged against the reference work,
    // keep a stall of the shared machine in one run from failing the test.
    double longest = -1;
    for (int run = 0; run < 3 && (run == 0 || longest > kLongestGapMs); ++run) {
      BeatHost host;
      host.templatePath = tavo::test::dataBuildPath(u"/") + row.folder + QLatin1Char('/') +
                          QString::fromUtf8(row.templateName);
      PrintInput input{
          document, entryOptions(row, {}, false, false, document.model().NoAreaLevel), {}, false, {}};
      test::BeatGap gap;
      host.gap = &gap;
      const PrintResult result = runPrint(row.procedure, input, sta.get(), std::nullopt, {}, host);
      ASSERT_EQ(result.status, PrintStatus::Saved);
      ASSERT_GE(host.longestMs, 0);
      longest = run == 0 ? host.longestMs : std::min(longest, host.longestMs);
    }
    EXPECT_LE(longest, kLongestGapMs);
  }
}

// The box closes when the saved file is handed to the spreadsheet program: nothing the user waits for (the
// workbook's freeing above all) runs after the program has started.
TEST(PrintBeats, TheBoxOfATwentyThousandLinePrintClosesWithinATenthOfASecondOfTheHandOver) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  auto sta = programFolderWithStatistics(home.path());
  const QString bin = home.path() + "/bin";
  const QString marker = home.path() + "/launched.txt";
  const QString moment = home.path() + "/moment.txt";
  test::writeTimedFakeSpreadsheetProgram(bin, marker, moment);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", bin.toUtf8());
  qunsetenv("TAVO3_NO_OPEN");
  struct Restore {
    QByteArray path;
    ~Restore() {
      qputenv("PATH", path);
      qputenv("TAVO3_NO_OPEN", "1");
    }
  } restore{path};

  quotemodel::QuotationDocument document;
  document.fromFileData(bench::buildQuotationFile());
  const PrintEntryRow& row = printEntry(PrintEntry::mPs);
  struct StopHost : PrintHost {
    QString templatePath;
    qint64 stoppedAtNs = -1;
    bool spreadsheetProgramInstalled() override { return true; }
    std::optional<QString> chooseTemplate(const PrintPreset&) override { return templatePath; }
    void progressStop() override { stoppedAtNs = test::bootTimeNs(); }  // the last one ends the job
  };
  // The better of three runs: a stall of a loaded machine may fall after one hand-over, the freeing of
  // the workbook falls after every one.
  double bestMs = 1e9;
  for (int run = 0; run < 3 && bestMs > 100; ++run) {
    QFile::remove(moment);
    QFile::remove(marker);
    StopHost host;
    host.templatePath =
        tavo::test::dataBuildPath(u"/") + row.folder + QLatin1Char('/') + QString::fromUtf8(row.templateName);
    PrintInput input{
        document, entryOptions(row, {}, false, false, document.model().NoAreaLevel), {}, false, {}};
    const PrintResult result = runPrint(row.procedure, input, sta.get(), std::nullopt, {}, host);
    ASSERT_EQ(result.status, PrintStatus::Saved);
    test::expectOpenedInSpreadsheet(marker, result.savedPath);
    const qint64 startedAt = test::startedAtNs(moment);
    ASSERT_GT(startedAt, 0) << "the spreadsheet program was not started";
    bestMs = std::min(bestMs, double(host.stoppedAtNs - startedAt) / 1e6);
  }
  EXPECT_LE(bestMs, 100) << "ms from the spreadsheet program's start to the box's close";
}

}  // namespace
}  // namespace tavo::excelprint

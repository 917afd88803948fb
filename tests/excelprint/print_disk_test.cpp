// What a quotation print does to the disk: it waits on no sync but its saved file's own, a kill at any
// moment of the statistics rebuild or the print leaves sta.mdb whole and the next print right, and the
// busy cursor and progress stay up until the saved file is handed on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <random>

#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/statistics.h"
#include "shell/core/firstStartDatabases.h"
#include "synccount.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

using quotemodel::QuoteTree;

// areas x types leaves of `lines` lines each, with prices and costs.
quotefile::QuotationFileData quotationOf(int areas, int types, int lines) {
  quotefile::QuotationFileData d;
  d.quoteNumber = QStringLiteral("1151212_");
  d.quoteDate = QStringLiteral("115/12/12");
  for (int a = 0; a < areas; ++a)
    for (int t = 0; t < types; ++t) {
      const QString leaf =
          QStringList{QuoteTree::RootKey, QStringLiteral("區域%1").arg(a), QStringLiteral("工種%1").arg(t)}
              .join(QuoteTree::PathSeparator);
      d.leafPaths << leaf;
      for (int i = 0; i < lines; ++i) {
        const int qty = 1 + i % 9;
        quotefile::FileRow row;
        const QStringList cells = {leaf,
                                   QStringLiteral("木作隔間牆 %1").arg(i),
                                   QStringLiteral("矽酸鈣板 6mm"),
                                   QStringLiteral("坪"),
                                   QString::number(qty),
                                   QStringLiteral("1300"),
                                   QString::number(qty * 1300),
                                   QStringLiteral("1000"),
                                   QString::number(qty * 1000),
                                   QStringLiteral("1.3"),
                                   QStringLiteral("含五金")};
        for (int c = 0; c < cells.size(); ++c) row[c] = cells[c];
        d.rows << row;
      }
    }
  return d;
}

QString templateOf(const PrintEntryRow& row) {
  return tavo::test::dataBuildPath(u"/%1/%2").arg(row.folder, QString::fromUtf8(row.templateName));
}

// A host that picks the entry's delivered template and notes what was in output/ when the busy cursor
// went off and when the progress stopped.
class RecordingHost : public PrintHost {
 public:
  QString templatePath;
  QString output;
  int filesAtCursorOff = -1;
  int filesAtProgressStop = -1;
  bool spreadsheetProgramInstalled() override { return true; }
  std::optional<QString> chooseTemplate(const PrintPreset&) override { return templatePath; }
  void busyCursor(bool on) override {
    if (!on) filesAtCursorOff = files();
  }
  void progressStop() override { filesAtProgressStop = files(); }

 private:
  int files() const { return int(QDir(output).entryList(QDir::Files).size()); }
};

PrintResult printInto(const QString& output, const PrintEntryRow& row,
                      quotemodel::QuotationDocument& document, db::Database& sta, RecordingHost& host) {
  host.templatePath = templateOf(row);
  host.output = output;
  PrintInput input{
      document, entryOptions(row, {}, false, false, document.model().NoAreaLevel), {}, false, {}};
  return runPrint(row.procedure, input, &sta, std::nullopt, {}, host);
}

// A program that opens sta.mdb in the program folder it is given, says "r", then rebuilds the statistics
// and prints `cycles` times (for ever when negative), saying "x" after each. Argument: folder, cycles and
// the descriptor it says things to, joined by "|".
const tavo::test::ChildRole printer("rebuild-and-print", [](const QString& argument) {
  const QStringList parts = argument.split(u'|');
  if (parts.size() != 3) return 5;
  const QString home = parts[0];
  const int cycles = parts[1].toInt();
  const int said = parts[2].toInt();
  qputenv("TAVO3_HOME", home.toUtf8());
  try {
    const PrintEntryRow& row = printEntry(PrintEntry::mPscon);
    quotemodel::QuotationDocument document;
    if (!document.fromFileData(quotationOf(2, 3, 4))) return 5;
    auto sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, home + "/sta.mdb");
    if (::write(said, "r", 1) < 0) return 3;
    for (int done = 0; cycles < 0 || done < cycles; ++done) {
      quotereports::BuildStatisticsTable(*sta, document);
      RecordingHost host;
      if (printInto(home + "/output", row, document, *sta, host).status != PrintStatus::Saved) return 2;
      if (::write(said, "x", 1) < 0) return 3;
    }
  } catch (...) {
    return 4;
  }
  return 0;
});

class PrintDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("TAVO3_HOME", home.path().toUtf8());
    staPath = home.filePath("sta.mdb");
    shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  }
  void TearDown() override { qputenv("TAVO3_HOME", test::programFolder().toUtf8()); }

  QString output() const { return home.filePath("output"); }

  PrintResult print(const PrintEntryRow& row, quotemodel::QuotationDocument& document, db::Database& sta,
                    RecordingHost& host) {
    return printInto(output(), row, document, sta, host);
  }

  QTemporaryDir home;
  QString staPath;
};

// Every value of every sheet, as "sheet!row,column=value".
QStringList cellsOf(const QString& path) {
  workbook::Workbook book = workbook::Workbook::open(path);
  QStringList out;
  for (int s = 1; s <= book.worksheetCount(); ++s)
    for (const workbook::UsedCell& c : book.worksheet(s).usedCells())
      out << QStringLiteral("%1!%2,%3=%4").arg(s).arg(c.row).arg(c.column).arg(c.value.toString());
  return out;
}

TEST_F(PrintDisk, EveryEntrySyncsItsSavedFileOnlyAndIsBusyUntilItIsSaved) {
  quotemodel::QuotationDocument document;
  ASSERT_TRUE(document.fromFileData(quotationOf(3, 4, 5)));
  auto sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  for (const PrintEntryRow& row : printEntries()) {
    SCOPED_TRACE(row.name);
    QDir(output()).removeRecursively();
    RecordingHost host;
    test::startCountingSyncs();
    const PrintResult result = print(row, document, *sta, host);
    const QStringList synced = test::syncedFiles();
    ASSERT_EQ(result.status, PrintStatus::Saved);
    // The saved file is synced once, before it gets its name (so /proc may name it as a deleted file).
    ASSERT_EQ(synced.size(), 1) << synced.join(", ").toStdString();
    EXPECT_TRUE(synced[0].startsWith(QFileInfo(output()).canonicalFilePath() + '/'))
        << synced[0].toStdString();
    EXPECT_EQ(host.filesAtCursorOff, 1);
    EXPECT_EQ(host.filesAtProgressStop, 1);
  }
}

// A child process opens sta.mdb and rebuilds the statistics and prints over and over; it is killed at a
// random moment of that work, a hundred times. Then sta.mdb passes its integrity check and the next
// print gives what a print before the kills gave.
TEST_F(PrintDisk, KillsDuringRebuildsAndPrintsLeaveStaMdbWholeAndTheNextPrintRight) {
  const PrintEntryRow& row = printEntry(PrintEntry::mPscon);
  quotemodel::QuotationDocument document;
  ASSERT_TRUE(document.fromFileData(quotationOf(2, 3, 4)));

  QString before;
  {
    auto sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
    RecordingHost host;
    const PrintResult result = print(row, document, *sta, host);
    ASSERT_EQ(result.status, PrintStatus::Saved);
    before = result.savedPath;
  }
  const QStringList expected = cellsOf(before);
  ASSERT_FALSE(expected.isEmpty());

  // A program of its own over this one's program folder (see printer); `beat` reads what it says.
  const auto startChild = [&](int cycles, int* beat) -> std::unique_ptr<tavo::test::TestChild> {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return nullptr;
    auto child = std::make_unique<tavo::test::TestChild>(
        "rebuild-and-print", QStringLiteral("%1|%2|%3").arg(home.path()).arg(cycles).arg(pipe[1]),
        std::vector<int>{pipe[1]});
    ::close(pipe[1]);
    *beat = pipe[0];
    return child;
  };

  // How long a cycle takes in a child. The first cycle of a child is the one every kill below must outlast to
  // see whole cycles, and it costs more than the next, so the longer of the two sets the range of the kills.
  qint64 cycleUs = 0;
  {
    int beat = -1;
    const auto child = startChild(2, &beat);
    ASSERT_TRUE(child && child->started());
    char said[3] = {};
    ASSERT_EQ(::read(beat, said, 1), 1);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(::read(beat, said + 1, 1), 1);
    const qint64 firstUs = timer.nsecsElapsed() / 1000;
    ASSERT_EQ(::read(beat, said + 2, 1), 1);
    const qint64 secondUs = timer.nsecsElapsed() / 1000 - firstUs;
    cycleUs = std::max<qint64>(std::max(firstUs, secondUs), 1000);
    ::close(beat);
    ASSERT_EQ(child->exitCode(), 0);
  }

  std::mt19937 random(20261213);
  std::uniform_int_distribution<qint64> delayUs(0, cycleUs * 3 / 2);
  int cycles = 0;
  for (int kill = 0; kill < 100; ++kill) {
    int beat = -1;
    const auto child = startChild(-1, &beat);
    ASSERT_TRUE(child && child->started());
    // Killed at a random moment of the work, once the child has opened sta.mdb.
    char ready = 0;
    ASSERT_EQ(::read(beat, &ready, 1), 1);
    ::usleep(useconds_t(delayUs(random)));
    const int status = child->kill();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped by itself: " << status;
    char buffer[64];
    for (ssize_t n; (n = ::read(beat, buffer, sizeof buffer)) > 0;) cycles += int(n);
    ::close(beat);
  }
  // Whole cycles ran between the kills: the kills landed in the work, not before it.
  EXPECT_GT(cycles, 0);

  auto check = db::Database::open(staPath);
  EXPECT_EQ(check->openRecordset("SELECT integrity_check FROM pragma_integrity_check").text(0),
            QStringLiteral("ok"));
  check.reset();
  auto sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  RecordingHost host;
  QDir(output()).removeRecursively();
  const PrintResult after = print(row, document, *sta, host);
  ASSERT_EQ(after.status, PrintStatus::Saved);
  EXPECT_EQ(cellsOf(after.savedPath), expected);
}

}  // namespace
}  // namespace tavo::excelprint

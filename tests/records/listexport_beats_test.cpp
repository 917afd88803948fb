// A list export of a large customers' book keeps beating from the command to the saved file, so the busy
// box comes up on time and stays painted however long the export runs.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "beat_gap.h"
#include "platform/workbook/workbook.h"
#include "printfixture.h"
#include "records/core/recordPrint.h"

namespace tavo::test {
namespace {

using records::Book;

constexpr int kCustomers = 20000;

class ListExportBeatsTest : public RecordPrintTest {
 protected:
  // kCustomers customers with every listed field filled; the fields.
  QStringList insertCustomers() {
    const QStringList fields = records::listPrintFields(*files.db, Book::Customers);
    EXPECT_EQ(fields.size(), 34);
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) marks << "?";
    const QString sql =
        QStringLiteral("insert into 客戶 (%1) values (%2)").arg(fields.join(','), marks.join(','));
    db::Transaction tx(*files.db);
    for (int i = 0; i < kCustomers; ++i) {
      QVariantList values;
      values << QStringLiteral("%1%2").arg(i % 33 + 1, 2, 10, QChar(u'0')).arg(i / 33, 3, 10, QChar(u'0'))
             << QStringLiteral("客戶公司 %1").arg(i);
      for (int f = 2; f < fields.size(); ++f)
        values << QStringLiteral("台北市;中山北路%1段%2號").arg(f).arg(i);
      files.db->execute(sql, values);
    }
    tx.commit();
    return fields;
  }
};

TEST_F(ListExportBeatsTest, TwentyThousandCustomersBeatAtLeastEveryTenthOfASecondOfWork) {
  const QStringList fields = insertCustomers();
  ASSERT_EQ(fields.size(), 34);
  const QString saved = output() + "/list.xlsx";
  QDir().mkpath(output());

  // The better of three runs, each judged against the reference work: a stall of a shared machine may
  // stretch one, a phase that never beats stretches all.
  double longest = 1e9;
  int beats = 0;
  double slowdown = 1;
  for (int run = 0; run < 3 && longest > 100; ++run) {
    BeatGap gap;
    int reported = 0;
    records::fillRecordList(*files.db, Book::Customers, fields, [&](int done, int) {
      reported = done;
      gap.mark();
    }).saveAs(saved);
    EXPECT_EQ(reported, kCustomers);
    longest = std::min(longest, gap.longestJudgedMs());
    beats = gap.beats();
    slowdown = gap.slowdown();
  }
  EXPECT_LE(longest, 100) << "ms of processor time without a beat (on a quiet machine), over " << beats
                          << " beats; this machine ran " << slowdown << " times slower";
  workbook::Workbook wb = workbook::Workbook::open(saved);
  // The last customer by number is 33605, the 19,997th; its texts come from the shared strings'
  // last pieces.
  EXPECT_EQ(wb.worksheet(1).cell(kCustomers + 2, 1).text(), "33605");
  EXPECT_EQ(wb.worksheet(1).cell(kCustomers + 2, 2).text(), "客戶公司 19997");
  EXPECT_FALSE(wb.worksheet(1).cell(kCustomers + 2, 34).text().isEmpty()) << "every customer written";
  EXPECT_TRUE(wb.worksheet(1).cell(kCustomers + 3, 1).text().isEmpty());
}

// The export's percent runs on through the save, as the book's print command reports it: it never steps
// back, and stands at its whole only once the file is written at its full size, not while it is saved.
TEST_F(ListExportBeatsTest, TwentyThousandCustomersReachTheWholePercentOnlyWithTheFileWritten) {
  const QStringList fields = insertCustomers();
  const QString saved = output() + "/list.xlsx";
  QDir().mkpath(output());
  struct Report {
    int done;
    qint64 size;  // of the saved file; -1 while there is none
  };
  std::vector<Report> reports;
  int filled = -1;  // reports of the filling
  {
    workbook::FillAndSaveProgress progress([&](int done, int total) {
      ASSERT_EQ(total, workbook::FillAndSaveProgress::kSteps);
      reports.push_back({done, QFileInfo::exists(saved) ? QFileInfo(saved).size() : -1});
    });
    workbook::Workbook wb = records::fillRecordList(*files.db, Book::Customers, fields,
                                                    [&](int done, int total) { progress.fill(done, total); });
    filled = int(reports.size());
    wb.saveAs(saved);
  }
  const qint64 full = QFileInfo(saved).size();
  ASSERT_GT(filled, 0);
  EXPECT_EQ(reports[filled - 1].done, workbook::FillAndSaveProgress::kFillSteps) << "the customers' share";
  EXPECT_GT(int(reports.size()), filled + 1) << "the save moved the percent only at its end";
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].done, reports[i - 1].done) << i;
  for (size_t i = 0; i + 1 < reports.size(); ++i) {
    EXPECT_LT(reports[i].done, workbook::FillAndSaveProgress::kSteps) << i;
    // The file takes its name whole: before the whole, none yet, or (at the very end) the finished one.
    EXPECT_TRUE(reports[i].size == -1 || reports[i].size == full)
        << "report " << i << ": " << reports[i].size;
  }
  EXPECT_EQ(reports.back().done, workbook::FillAndSaveProgress::kSteps);
  EXPECT_EQ(reports.back().size, full);
}

}  // namespace
}  // namespace tavo::test

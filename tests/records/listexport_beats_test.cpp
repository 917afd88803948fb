// A list export of a large customers' book keeps beating from the command to the saved file, so the busy
// box comes up on time and stays painted however long the export runs.
#include <QDir>
#include <algorithm>

#include "beat_gap.h"
#include "printfixture.h"
#include "records/core/recordPrint.h"

namespace tavo::test {
namespace {

using records::Book;

class ListExportBeatsTest : public RecordPrintTest {};

TEST_F(ListExportBeatsTest, TwentyThousandCustomersBeatAtLeastEveryTenthOfASecondOfWork) {
  constexpr int kCustomers = 20000;
  const QStringList fields = records::listPrintFields(*files.db, Book::Customers);
  ASSERT_EQ(fields.size(), 34);
  {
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
  }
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

}  // namespace
}  // namespace tavo::test

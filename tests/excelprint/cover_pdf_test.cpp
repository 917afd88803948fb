// The cover as a real spreadsheet program prints it: LibreOffice turns the saved workbook into a PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "../../bench/shared/quotation20000.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "print_fixture.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "shell/core/firstStartDatabases.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

// A .tvo of 60 areas (or `areas`) of one work type, two lines each (3,900 an area), printed by `entry`
// and saved. `dropView` takes a stored query away once the statistics are ready, as a damaged sta.mdb would
// lack it.
QString printSixtyAreas(const QTemporaryDir& dir, PrintEntry entry, bool pricesHidden,
                        const QString& dropView = {}, int areas = 60) {
  const QString tvo = tavo::test::writeFile(
      dir.filePath("sixty.tvo"), quotefile::writeQuotationFile(bench::buildQuotationFile({areas, 1, 2})));
  quotefile::ReadResult read = quotefile::readQuotationFile(tvo);
  EXPECT_TRUE(read.ok()) << read.errorText.toStdString();
  quotemodel::QuotationDocument document;
  EXPECT_TRUE(document.fromFileData(read.data));
  return printAndSave(printEntry(entry), document, pricesHidden, dir.path(),
                      [&](db::Database& sta) {
                        // The connection's own query and the stored one behind it.
                        if (!dropView.isEmpty())
                          sta.executeScript("DROP VIEW temp." + dropView + "; DROP VIEW main." + dropView);
                      })
      .xlsx;
}

// A group query that cannot be read ends the print with the database's error, before anything is saved.
TEST(CoverPrint, AMissingGroupQueryIsAnErrorNotAnOverflow) {
  QTemporaryDir dir;
  for (const auto& [entry, view] : {std::pair{PrintEntry::mPa, "Aot"}, std::pair{PrintEntry::mWs, "T"},
                                    std::pair{PrintEntry::mAs, "AotS"}}) {
    SCOPED_TRACE(view);
    EXPECT_THROW(printSixtyAreas(dir, entry, false, QString::fromLatin1(view)), db::DbError);
  }
  EXPECT_TRUE(QDir(dir.path()).entryList({"*.xlsx"}).isEmpty());
}

TEST(CoverPdf, SixtyAreasPrintOnThreeCoverPagesWithTheClosingRowsOnTheLast) {
  if (pdfToolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir dir;
  const QString xlsx = printSixtyAreas(dir, PrintEntry::mPa, false);
  const QStringList texts = printedTexts({xlsx}, dir.filePath("pdf"));
  ASSERT_EQ(texts.size(), 1);
  const QStringList pages = texts[0].split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 3);
  const QString words = QStringLiteral("總價合計:新台幣");
  EXPECT_TRUE(pages[0].contains(QStringLiteral("區域0")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("3,900")) || pages[0].contains(QStringLiteral("3900")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("貳拾肆萬"))) << pages[2].toStdString();
  EXPECT_TRUE(pages[1].contains(QStringLiteral("區域59")));
  EXPECT_FALSE(pages[0].contains(words));
  EXPECT_FALSE(pages[1].contains(words));
  EXPECT_TRUE(pages[2].contains(words)) << pages[2].toStdString();
  EXPECT_TRUE(pages[2].contains(QStringLiteral("合"))) << pages[2].toStdString();
  EXPECT_FALSE(pages[2].contains(QStringLiteral("區域"))) << "the groups end on the second page";
}

TEST(CoverPdf, NoAmountReachesTheCoverWithoutThePriceRight) {
  if (pdfToolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir dir;
  const QStringList files{printSixtyAreas(dir, PrintEntry::mPac, true),
                          printSixtyAreas(dir, PrintEntry::mWs, true)};
  const QStringList texts = printedTexts(files, dir.filePath("pdf"));
  ASSERT_EQ(texts.size(), 2);
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    // No words of the total, whose figure is hidden.
    EXPECT_FALSE(text.contains(QStringLiteral("總價合計")));
    // Group sums (3,900 an area, 234,000 the work type), the total with tax and its words.
    for (const char* amount : {"3900", "3,900", "234000", "234,000", "245700", "245,700", "貳拾肆萬"})
      EXPECT_FALSE(text.contains(QString::fromUtf8(amount))) << amount;
  }
}

// 14 areas give 70 detail rows (two headings, two lines and a subtotal each): three detail pages after
// the cover, each breaking where its page block does. By work type per area, 16 areas give 65 rows (the
// work type's heading, then an area heading, two lines and a subtotal each), also on three pages.
TEST(DetailPdf, TheDetailBreaksWhereItsPageBlocksDo) {
  if (pdfToolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir dir;
  const QStringList files{printSixtyAreas(dir, PrintEntry::mPa, false, {}, 14),
                          printSixtyAreas(dir, PrintEntry::mPwac, false, {}, 16)};
  const QStringList texts = printedTexts(files, dir.filePath("pdf"));
  ASSERT_EQ(texts.size(), 2);
  const QStringList pages = texts[0].split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 4);
  // The 31st counted row is the first heading of the seventh area.
  EXPECT_TRUE(pages[1].contains(QStringLiteral("區域5")));
  EXPECT_FALSE(pages[1].contains(QStringLiteral("區域6")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("柒")) && pages[2].contains(QStringLiteral("區域6")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("區域11")));
  EXPECT_FALSE(pages[2].contains(QStringLiteral("區域12")));
  EXPECT_TRUE(pages[3].contains(QStringLiteral("區域13")));
  EXPECT_TRUE(pages[3].contains(QStringLiteral("小計")));

  // The 30th row is the eighth area's heading; its lines open the second detail page, whose last row is
  // the 15th area's heading; the third page opens with that area's subtotal.
  const QStringList costPages = texts[1].split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(costPages.size(), 4);
  EXPECT_TRUE(costPages[1].contains(QStringLiteral("區域7")));
  EXPECT_FALSE(costPages[1].contains(QStringLiteral("區域8")));
  EXPECT_TRUE(costPages[2].contains(QStringLiteral("區域8")) &&
              costPages[2].contains(QStringLiteral("區域14")));
  EXPECT_FALSE(costPages[2].contains(QStringLiteral("區域15")));
  EXPECT_TRUE(costPages[3].contains(QStringLiteral("區域15")) &&
              costPages[3].contains(QStringLiteral("小計")));

  // The cost layout's detail shows the unit costs and cost amounts of its lines.
  const QString cost = texts[1];
  const QString detail = cost.section(QChar('\f'), 1);
  EXPECT_TRUE(detail.contains(QStringLiteral("區域13")));
  EXPECT_TRUE(detail.contains(QStringLiteral("1,000")) || detail.contains(QStringLiteral("1000")))
      << detail.toStdString();
  EXPECT_TRUE(detail.contains(QStringLiteral("2,000")) || detail.contains(QStringLiteral("2000")));
}

// A single sheet of 40 lines runs past its page; its totals and words follow the last subtotal.
TEST(DetailPdf, ALongSingleSheetEndsWithItsTotalsAndWords) {
  if (pdfToolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir dir;
  const QStringList texts =
      printedTexts({printSixtyAreas(dir, PrintEntry::mPs, false, {}, 20)}, dir.filePath("pdf"));
  ASSERT_EQ(texts.size(), 1);
  const QString text = texts[0];
  const qsizetype lastSubtotal = text.lastIndexOf(QStringLiteral("小計"));
  ASSERT_GE(lastSubtotal, 0);
  EXPECT_GT(text.lastIndexOf(QStringLiteral("區域19")), 0);
  EXPECT_GT(text.indexOf(QStringLiteral("總價合計:新台幣"), lastSubtotal), lastSubtotal)
      << text.toStdString();
  EXPECT_GT(text.indexOf(QStringLiteral("合"), lastSubtotal), lastSubtotal);
}

}  // namespace
}  // namespace tavo::excelprint

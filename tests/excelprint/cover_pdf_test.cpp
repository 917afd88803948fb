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
#include "quotation/quotationdocument.h"
#include "quotefile/quotationfile.h"
#include "shell/firstStartDatabases.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

class QuietHost : public PrintHost {};

// A .tvo of 60 areas of one work type, two lines each (3,900 an area), printed by `entry` and saved.
// `dropView` takes a stored query away once the statistics are ready, as a damaged sta.mdb would lack it.
QString printSixtyAreas(const QTemporaryDir& dir, PrintEntry entry, bool pricesHidden,
                        const QString& dropView = {}) {
  const QString tvo = tavo::test::writeFile(
      dir.filePath("sixty.tvo"), quotefile::writeQuotationFile(bench::buildQuotationFile({60, 1, 2})));
  quotefile::ReadResult read = quotefile::readQuotationFile(tvo);
  EXPECT_TRUE(read.ok()) << read.errorText.toStdString();
  quotation::QuotationDocument document;
  EXPECT_TRUE(document.fromFileData(read.data));
  document.setRights(pricesHidden, false);
  const PrintEntryRow& row = printEntry(entry);
  PrintInput input{document, entryOptions(row, {}, pricesHidden, false, document.model().NoAreaLevel),
                   {},       false,
                   {},       pricesHidden};
  const QString staPath = dir.filePath(QStringLiteral("sta-%1.mdb").arg(row.name));
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  auto sta = db::Database::open(staPath);
  PrintRun run(input, *sta);
  QuietHost host;
  preparePrint(row.procedure, run, host);
  if (!dropView.isEmpty()) sta->execute("DROP VIEW " + dropView);
  const QString templatePath = QStringLiteral(TAVO3_DATA_BUILD_DIR "/") + row.folder + QLatin1Char('/') +
                               QString::fromUtf8(row.templateName);
  workbook::Workbook book = fillTemplate(row.procedure, run, templatePath);
  const QString out = dir.filePath(QStringLiteral("%1.xlsx").arg(row.name));
  book.saveAs(out);
  return out;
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

bool toolsMissing() {
  return QStandardPaths::findExecutable("soffice").isEmpty() ||
         QStandardPaths::findExecutable("pdftotext").isEmpty();
}

TEST(CoverPdf, SixtyAreasPrintOnThreeCoverPagesWithTheClosingRowsOnTheLast) {
  if (toolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir dir;
  const QString xlsx = printSixtyAreas(dir, PrintEntry::mPa, false);
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf({xlsx}, dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  const QStringList pages = tavo::test::pdfText(pdfs[0]).split(QChar('\f'), Qt::SkipEmptyParts);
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
  if (toolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir dir;
  const QStringList files{printSixtyAreas(dir, PrintEntry::mPac, true),
                          printSixtyAreas(dir, PrintEntry::mWs, true)};
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(files, dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), 2) << error.toStdString();
  for (const QString& pdf : pdfs) {
    const QString text = tavo::test::pdfText(pdf);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains(QStringLiteral("總價合計:新台幣")));
    // Group sums (3,900 an area, 234,000 the work type), the total with tax and its words.
    for (const char* amount : {"3900", "3,900", "234000", "234,000", "245700", "245,700", "貳拾肆萬"})
      EXPECT_FALSE(text.contains(QString::fromUtf8(amount))) << amount;
  }
}

}  // namespace
}  // namespace tavo::excelprint

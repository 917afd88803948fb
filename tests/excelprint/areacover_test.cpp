// The area cover without work types on the engine's side: what the entry cannot set (the cover switch,
// a grouping left by an earlier print, a rate typed with a comma), statistics no quotation makes, the
// price right, and the result as a real spreadsheet program prints it.
#include "excelprint/areacover.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <set>

#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/text/numerals.h"
#include "platform/workbook/workbook.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/headings.h"
#include "shell/core/firstStartDatabases.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

using quotemodel::PrintOptions;
using workbook::UsedCell;
using workbook::Workbook;
using Group = PrintOptions::Group;

const QString kTemplate = tavo::test::dataBuildPath(u"/PrintQ/報價單.xlsx");

QString casePath(const char* name) {
  return tavo::test::testSourcePath(u"excelprint/cases/%1/quotation.tvo").arg(QString::fromUtf8(name));
}

bool readInto(quotemodel::QuotationDocument& document, const QString& path) {
  const quotefile::ReadResult read = quotefile::readQuotationFile(path);
  return read.ok() && document.fromFileData(read.data);
}

PrintOptions entryOptionsFor(const quotemodel::QuotationDocument& document, bool pricesHidden) {
  return entryOptions(printEntry(PrintEntry::mPnw), {}, pricesHidden, false, document.model().NoAreaLevel);
}

// One print of `document` with `options`, saved to `out`. `statistics` runs once the statistics are
// prepared, as a hand-made table would replace them. Returns the grouping the print set for the window.
std::optional<Group> print(quotemodel::QuotationDocument& document, const PrintOptions& options,
                           const QString& out, bool pricesHidden = false,
                           const std::function<void(db::Database&)>& statistics = {}) {
  document.setRights(pricesHidden, false);
  PrintInput input{document, options, {}, false, {}};
  const QString staPath = QFileInfo(out).dir().filePath(QFileInfo(out).baseName() + ".mdb");
  QFile::remove(staPath);
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  auto sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  PrintRun run(input, *sta);
  PrintHost host;
  std::optional<Group> set;
  preparePrint(PrintProcedure::AreaCoverNoTypes, run, host, &set);
  if (statistics) statistics(*sta);
  Workbook book = fillTemplate(PrintProcedure::AreaCoverNoTypes, run, kTemplate);
  book.saveAs(out);
  return set;
}

// Every used cell of a sheet as "A1=value" texts, in a set, for comparing whole sheets.
std::set<QString> cells(Workbook& book, int sheet, int fromRow = 1) {
  std::set<QString> all;
  for (const UsedCell& c : book.worksheet(sheet).usedCells())
    if (c.row >= fromRow)
      all.insert(QStringLiteral("%1,%2=%3%4").arg(c.row).arg(c.column).arg(c.value.toString(), c.formula));
  return all;
}

QString text(Workbook& book, int sheet, int row, int column) {
  return book.worksheet(sheet).cell(row, column).text();
}

TEST(AreaCoverNoTypes, WithoutTheCoverSwitchTheCoverKeepsOnlyItsPlaceholders) {
  QTemporaryDir dir;
  quotemodel::QuotationDocument document;
  ASSERT_TRUE(readInto(document, casePath("area-cover-no-types-three-areas")));
  PrintOptions options = entryOptionsFor(document, false);
  ASSERT_TRUE(options.AreaCover);
  print(document, options, dir.filePath("with.xlsx"));
  options.AreaCover = false;
  print(document, options, dir.filePath("without.xlsx"));

  Workbook with = Workbook::open(dir.filePath("with.xlsx"));
  Workbook without = Workbook::open(dir.filePath("without.xlsx"));
  Workbook original = Workbook::open(kTemplate);
  // Below the header the cover is the template's; the header's placeholders are replaced as always.
  EXPECT_EQ(cells(without, 1, 8), cells(original, 1, 8));
  EXPECT_NE(cells(with, 1, 8), cells(original, 1, 8));
  EXPECT_EQ(cells(without, 1), [&] {
    std::set<QString> header = cells(with, 1);
    std::erase_if(header, [](const QString& c) { return c.section(',', 0, 0).toInt() >= 8; });
    header.merge(cells(original, 1, 8));
    return header;
  }());
  EXPECT_EQ(text(without, 1, 4, 1), QStringLiteral("客戶名稱:林美華"));
  // The detail sheet is filled as usual.
  EXPECT_EQ(cells(without, 2), cells(with, 2));
  EXPECT_EQ(text(without, 2, 8, 1), QStringLiteral("一"));
}

// A grouping left by a work-type print or by the report menu numbers nothing differently: the names
// print without their area, and the print leaves the grouping to the window as it was.
TEST(AreaCoverNoTypes, AGroupingLeftByAnEarlierPrintChangesNothing) {
  QTemporaryDir dir;
  quotemodel::QuotationDocument document;
  ASSERT_TRUE(readInto(document, casePath("area-cover-no-types-three-areas")));
  PrintOptions options = entryOptionsFor(document, false);
  options.GroupMode = Group::ByLevelOne;
  EXPECT_EQ(print(document, options, dir.filePath("one.xlsx")), std::nullopt);
  Workbook one = Workbook::open(dir.filePath("one.xlsx"));
  ASSERT_EQ(text(one, 2, 9, 2), QStringLiteral("平頂天花板1矽酸鈣板"));
  for (const Group group : {Group::None, Group::ByWorkType, Group::ByWorkTypePerArea}) {
    SCOPED_TRACE(static_cast<int>(group));
    options.GroupMode = group;
    const QString out = dir.filePath(QStringLiteral("group%1.xlsx").arg(static_cast<int>(group)));
    EXPECT_EQ(print(document, options, out), std::nullopt);
    Workbook book = Workbook::open(out);
    EXPECT_EQ(cells(book, 1), cells(one, 1));
    EXPECT_EQ(cells(book, 2), cells(one, 2));
  }
}

// The quantity cell of a fee by 坪: the base, " X " and the rate read as a number, as a line's number is
// read (a thousands comma ends the number).
TEST(AreaCoverNoTypes, AFeeByPingShowsItsBaseTimesTheRateReadAsANumber) {
  QTemporaryDir dir;
  quotemodel::QuotationDocument document;
  ASSERT_TRUE(readInto(document, casePath("area-cover-no-types-without-tax")));
  const struct {
    const char* base;
    const char* rate;
    const char* shown;
  } cases[] = {
      {"30", "5000", "30 X 5000"}, {"30", "5,000", "30 X 5"}, {"30", "2500.50", "30 X 2500.5"},
      {"12.5", "", "12.5 X 0"},    {"30", "abc", "30 X 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    quotemodel::PageEnd pe = document.pageEnd();
    pe.designCounted = 0;
    pe.supervisionCounted = 1;
    pe.supervisionFee = {QStringLiteral("監工費"), false, QString::fromUtf8(c.base),
                         QString::fromUtf8(c.rate), QStringLiteral("150")};
    document.setPageEnd(pe);
    const QString out = dir.filePath("fee.xlsx");
    print(document, entryOptionsFor(document, false), out);
    Workbook book = Workbook::open(out);
    // Two areas, then the fee line.
    EXPECT_EQ(text(book, 1, 10, 2), QStringLiteral("監工費\t%1元/坪").arg(QString::fromUtf8(c.rate)));
    EXPECT_EQ(text(book, 1, 10, 4), QString::fromUtf8(c.shown));
    EXPECT_EQ(book.worksheet(1).cell(10, 4).value().typeId(), QMetaType::QString);
    EXPECT_EQ(text(book, 1, 10, 5), "150");
  }
}

void insertLine(db::Database& sta, const QString& tre, const QString& des, const QVariant& area, double top,
                int sn, int sot) {
  sta.execute(QStringLiteral("INSERT INTO 統計 (tre, Des, Siz, Uni, Qua, Unp, Top, Unc, Toc, Rat, Rem, AoT, "
                             "T, sn, sot) VALUES (?, ?, '', '式', 1, ?, ?, 0, 0, 1, '', ?, NULL, ?, ?)"),
              {tre, des, top, top, area, sn, sot});
}

// Statistics without any area (rows of no path form no group): only the detail sheet's frame.
TEST(AreaCoverNoTypes, StatisticsWithoutAreasGiveOnlyTheDetailFrame) {
  QTemporaryDir dir;
  quotemodel::QuotationDocument document;
  ASSERT_TRUE(readInto(document, casePath("area-cover-no-types-three-areas")));
  print(document, entryOptionsFor(document, false), dir.filePath("none.xlsx"), false, [](db::Database& sta) {
    sta.execute(QStringLiteral("DELETE FROM 統計"));
    for (int i = 0; i < 40; ++i) insertLine(sta, QString(), QStringLiteral("孤行%1").arg(i), {}, 100, 0, i);
  });
  Workbook book = Workbook::open(dir.filePath("none.xlsx"));
  Workbook original = Workbook::open(kTemplate);
  // The list is empty: the template's one page block and no copy of it, whatever 40 lines would estimate.
  EXPECT_EQ(cells(book, 2, 8), cells(original, 2, 8));
  EXPECT_TRUE(book.worksheet(2).vPageBreaks().positions().contains(11));
  EXPECT_EQ(book.worksheet(2).hPageBreaks().positions(), QList<int>{});
  // No page setup: the template's own.
  auto setup = book.worksheet(2).pageSetup();
  auto templateSetup = original.worksheet(2).pageSetup();
  EXPECT_EQ(setup.printTitleColumns(), templateSetup.printTitleColumns());
  EXPECT_EQ(setup.printArea(), templateSetup.printArea());
}

// Areas whose names differ only in Latin case form one group: its lines print under its one heading, in
// their order, and the list ends after the last area.
TEST(AreaCoverNoTypes, AnAreaNamedInAnotherCaseJoinsItsGroupAndTheListEnds) {
  QTemporaryDir dir;
  quotemodel::QuotationDocument document;
  ASSERT_TRUE(readInto(document, casePath("area-cover-no-types-three-areas")));
  print(document, entryOptionsFor(document, false), dir.filePath("case.xlsx"), false, [](db::Database& sta) {
    sta.execute(QStringLiteral("DELETE FROM 統計"));
    insertLine(sta, QStringLiteral("Ｑ‧Wire‧甲"), QStringLiteral("a"), QStringLiteral("Wire"), 100, 1, 1);
    insertLine(sta, QStringLiteral("Ｑ‧房‧乙"), QStringLiteral("c"), QStringLiteral("房"), 300, 2, 2);
    insertLine(sta, QStringLiteral("Ｑ‧wire‧丙"), QStringLiteral("b"), QStringLiteral("wire"), 200, 1, 3);
  });
  Workbook book = Workbook::open(dir.filePath("case.xlsx"));
  const QStringList expected = {"一|Wire||", "1|a|100|100", "2|b|200|200", "|小計||300",
                                "二|房||",   "1|c|300|300", "|小計||300"};
  for (int i = 0; i < expected.size(); ++i) {
    const int row = 8 + i;
    EXPECT_EQ(QStringList({text(book, 2, row, 1), text(book, 2, row, 2), text(book, 2, row, 5),
                           text(book, 2, row, 6)})
                  .join('|'),
              expected[i])
        << row;
  }
}

// A quotation whose price figures are distinctive numbers, printed for a user without the price right.
quotefile::QuotationFileData distinctivePrices() {
  quotefile::QuotationFileData d;
  d.customerName = QStringLiteral("陳先生");
  d.quoteNumber = QStringLiteral("1151212_");
  d.quoteDate = QStringLiteral("115/12/12");
  const QString living = QStringLiteral("Ｑ‧客廳‧木作工程"), bedroom = QStringLiteral("Ｑ‧臥室‧油漆工程");
  d.leafPaths = {living, bedroom};
  const struct {
    const QString& path;
    const char* name;
    const char* qty;
    const char* price;
    const char* amount;
  } lines[] = {{living, "天花板", "3", "4321", "12963"},
               {living, "隔間牆", "7", "1709", "11963"},
               {bedroom, "牆面漆", "11", "853", "9383"}};
  for (const auto& l : lines) {
    quotefile::FileRow row;
    row[0] = l.path;
    row[1] = QString::fromUtf8(l.name);
    row[3] = QStringLiteral("式");
    row[4] = QString::fromUtf8(l.qty);
    row[5] = QString::fromUtf8(l.price);
    row[6] = QString::fromUtf8(l.amount);
    row[7] = QStringLiteral("100");
    row[8] = QString::number(QString::fromUtf8(l.qty).toInt() * 100);
    d.rows << row;
  }
  d.designFee = {QStringLiteral("設計費"), true, QStringLiteral("34309"), QStringLiteral("0.07"),
                 QStringLiteral("2401.63")};
  d.supervisionFee = {QStringLiteral("監工費"), false, QStringLiteral("17"), QStringLiteral("6173"),
                      QStringLiteral("104941")};
  d.checks = {1, 1, 1};
  return d;
}

// The figures a user without the price right must not find: line prices and amounts, area sums, fees and
// the page-end totals.
std::set<double> priceFigures(quotemodel::QuotationDocument& document) {
  std::set<double> figures{4321, 12963, 1709, 11963, 853, 9383, 24926, 2401.63, 6173, 104941, 0.07};
  const quotemodel::PageEnd& pe = document.pageEnd();
  for (const QString& f : {pe.totalBeforeTax, pe.tax, pe.totalWithTax, pe.quotedTotal})
    figures.insert(text::readNumber(f));
  return figures;
}

QStringList figureTexts(const std::set<double>& figures) {
  QStringList texts;
  for (const double f : figures) {
    texts << text::numberText(f);
    if (f >= 1000) {
      texts << text::GroupThousands(static_cast<long long>(f));
      texts << quotereports::AmountInWords(text::roundHalfEven(f));
    }
  }
  return texts;
}

TEST(AreaCoverNoTypes, NoPriceFigureReachesTheCellsOrThePdfWithoutThePriceRight) {
  QTemporaryDir dir;
  quotemodel::QuotationDocument document;
  ASSERT_TRUE(document.fromFileData(distinctivePrices()));
  const QString out = dir.filePath("hidden.xlsx");
  print(document, entryOptionsFor(document, true), out, true);
  const std::set<double> figures = priceFigures(document);
  ASSERT_GE(figures.size(), 14u);
  const QStringList texts = figureTexts(figures);

  Workbook book = Workbook::open(out);
  for (int s = 1; s <= book.worksheetCount(); ++s)
    for (const UsedCell& c : book.worksheet(s).usedCells()) {
      if (c.value.typeId() == QMetaType::Double) {
        EXPECT_FALSE(figures.count(c.value.toDouble())) << s << " " << c.row << " " << c.column;
        continue;
      }
      for (const QString& t : texts)
        EXPECT_FALSE(c.value.toString().contains(t))
            << s << " " << c.row << " " << c.column << " " << c.value.toString().toStdString();
    }
  // What stays: the areas and the lines' quantities. No 小計, which would stand without its sum: the
  // next area's heading follows the last line.
  EXPECT_EQ(text(book, 1, 8, 2), QStringLiteral("客廳"));
  EXPECT_EQ(text(book, 2, 11, 2), QStringLiteral("臥室"));
  EXPECT_EQ(text(book, 2, 9, 4), "3");

  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "soffice is not installed";
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf({out}, dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  const QString pdf = tavo::test::pdfText(pdfs[0]);
  if (pdf.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_FALSE(pdf.contains(QStringLiteral("總價合計"))) << pdf.toStdString();
  EXPECT_FALSE(pdf.contains(QStringLiteral("小計"))) << pdf.toStdString();
  EXPECT_TRUE(pdf.contains(QStringLiteral("天花板"))) << pdf.toStdString();
  for (const QString& t : texts) {
    if (t.size() < 3) continue;
    EXPECT_FALSE(pdf.contains(t)) << t.toStdString();
  }
}

// Two areas of 20 lines each make 44 detail rows: the second detail page starts after the first page's
// footer with the 31st row, and the last area ends with its subtotal.
TEST(AreaCoverNoTypes, LibreOfficePrintsTheCoverAndTwoDetailPages) {
  if (QStandardPaths::findExecutable("soffice").isEmpty() ||
      QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir dir;
  quotefile::QuotationFileData d;
  d.customerName = QStringLiteral("陳先生");
  d.quoteNumber = QStringLiteral("1151212_");
  d.quoteDate = QStringLiteral("115/12/12");
  const QStringList areas = {QStringLiteral("客廳"), QStringLiteral("主臥室")};
  for (const QString& area : areas) {
    const QString path = QStringLiteral("Ｑ‧%1‧木作工程").arg(area);
    d.leafPaths << path;
    for (int i = 0; i < 20; ++i) {
      quotefile::FileRow row;
      row[0] = path;
      row[1] = QStringLiteral("%1項目%2").arg(area).arg(i + 1, 2, 10, QLatin1Char('0'));
      row[3] = QStringLiteral("式");
      row[4] = QStringLiteral("1");
      row[5] = row[6] = QString::number(area == areas[0] ? 1000 : 2000);
      d.rows << row;
    }
  }
  quotemodel::QuotationDocument document;
  ASSERT_TRUE(document.fromFileData(d));
  const QString out = dir.filePath("two-pages.xlsx");
  print(document, entryOptionsFor(document, false), out);
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf({out}, dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  const QStringList pages = tavo::test::pdfText(pdfs[0]).split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 3) << pages.join("\n=====\n").toStdString();

  // The cover: the areas with their sums, and the amount in words.
  const QString& cover = pages[0];
  for (const char* shown : {"客廳", "主臥室", "20,000", "40,000"})
    EXPECT_TRUE(cover.contains(QString::fromUtf8(shown))) << shown << "\n" << cover.toStdString();
  const double total = text::readNumber(document.pageEnd().quotedTotal);
  ASSERT_GT(total, 60000);
  EXPECT_TRUE(cover.contains(QStringLiteral("總價合計:新台幣") + quotereports::AmountInWords(total)))
      << cover.toStdString();
  EXPECT_FALSE(cover.contains(QStringLiteral("木作工程")));

  // Rows 1 to 30: 客廳's heading, its 20 lines and subtotal, 主臥室's heading and its first 7 lines.
  const QString& first = pages[1];
  const QString& second = pages[2];
  EXPECT_TRUE(first.contains(QStringLiteral("客廳項目20")));
  EXPECT_TRUE(first.contains(QStringLiteral("主臥室項目07")));
  EXPECT_FALSE(first.contains(QStringLiteral("主臥室項目08")));
  EXPECT_FALSE(first.contains(QStringLiteral("木作工程")));
  EXPECT_TRUE(second.contains(QStringLiteral("主臥室項目08")));
  EXPECT_FALSE(second.contains(QStringLiteral("主臥室項目07")));
  // The header rows repeat on the second page, and the last area ends with its subtotal.
  EXPECT_TRUE(second.contains(QStringLiteral("品名規格")));
  const qsizetype last = second.lastIndexOf(QStringLiteral("主臥室項目20"));
  ASSERT_GE(last, 0);
  EXPECT_GT(second.indexOf(QStringLiteral("小計"), last), last) << second.toStdString();
}

}  // namespace
}  // namespace tavo::excelprint

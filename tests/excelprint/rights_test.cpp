// No price or cost figure reaches any print without its right: every print entry, the report data and the
// statistics views, for each combination of the two rights, scanned cell by cell.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "excelprint/cover.h"
#include "excelprint/detailrows.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "excelprint/sheetframe.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/workbook/workbook.h"
#include "print_fixture.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "quotemodel/quotetree.h"
#include "quotereports/reportData.h"
#include "quotereports/statistics.h"
#include "quotereports/statisticsView.h"
#include "shell/core/firstStartDatabases.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

using quotemodel::QuoteTree;

// The fixture's figures tell their kind by their last four digits: every price, amount, fee and total is
// a multiple of 10,000; every cost and cost sum ends in 1 to 99 (each cost ends in 1 or 2); every profit,
// being a price less a cost, ends in 9,900 to 9,999; the ratios are the only fractions above 1.
enum class Figure { None, Price, Cost, Profit };

Figure kindOfNumber(double v) {
  const double a = std::fabs(v);
  if (a != std::floor(a)) return a > 1 ? Figure::Profit : Figure::None;
  if (a < 10000) return Figure::None;
  const long long rest = static_cast<long long>(a) % 10000;
  if (rest == 0) return Figure::Price;
  if (rest < 100) return Figure::Cost;
  if (rest >= 9900) return Figure::Profit;
  return Figure::None;
}

// The figures a cell shows: its number, or the numbers written in its text (thousands commas and all),
// and the amount in words, which is a price.
std::set<Figure> figuresIn(const QVariant& value) {
  std::set<Figure> found;
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
      value.typeId() == QMetaType::LongLong) {
    found.insert(kindOfNumber(value.toDouble()));
  } else {
    QString text = value.toString();
    if (text.contains(QStringLiteral("元整"))) found.insert(Figure::Price);
    text.remove(u',');
    static const QRegularExpression digits(QStringLiteral("\\d+(\\.\\d+)?"));
    for (auto it = digits.globalMatch(text); it.hasNext();)
      found.insert(kindOfNumber(it.next().captured().toDouble()));
  }
  found.erase(Figure::None);
  return found;
}

QString path(const char* names) {
  return (QStringList{QuoteTree::RootKey} + QString::fromUtf8(names).split('/'))
      .join(QuoteTree::PathSeparator);
}

quotefile::FileRow line(const char* leaf, const char* name, int quantity, int price, int cost) {
  quotefile::FileRow row;
  row[0] = path(leaf);
  row[1] = QString::fromUtf8(name);
  row[3] = QStringLiteral("式");
  row[4] = QString::number(quantity);
  row[5] = QString::number(price);
  row[6] = QString::number(quantity * price);
  row[7] = QString::number(cost);
  row[8] = QString::number(quantity * cost);
  row[9] = QStringLiteral("1.2345");
  return row;
}

// Two areas over two work types; a design fee on the total, tax and a discount; no digits elsewhere.
void loadFixture(quotemodel::QuotationDocument& document, bool pricesHidden, bool costsHidden) {
  quotefile::QuotationFileData d;
  d.quoteNumber = QStringLiteral("Q");
  d.quoteDate = QStringLiteral("115/12/12");
  d.leafPaths = {path("A1/W1"), path("A1/W2"), path("A2/W1")};
  d.rows = {line("A1/W1", "甲", 1, 800000, 30001), line("A1/W2", "乙", 1, 600000, 20001),
            line("A2/W1", "丙", 2, 300000, 10001)};
  ASSERT_TRUE(document.fromFileData(d));
  quotemodel::PageEnd pe;
  pe.designCounted = 1;
  pe.designFee = {QStringLiteral("設計費"), true, {}, QStringLiteral("10%"), {}};
  pe.taxCounted = 1;
  pe.discount = QStringLiteral("10000");
  document.setPageEnd(pe);
  document.RecalcPageEndTotals();
  ASSERT_EQ(kindOfNumber(text::readNumber(document.pageEnd().quotedTotal)), Figure::Price)
      << document.pageEnd().quotedTotal.toStdString();
  document.setRights(pricesHidden, costsHidden);
}

struct Rights {
  bool pricesHidden, costsHidden;
};
constexpr Rights kRights[] = {{false, false}, {true, false}, {false, true}, {true, true}};

// What may not show under `r`, and what did.
QStringList leaks(const Rights& r, const QString& where, const QVariant& value, std::set<Figure>* seen) {
  QStringList out;
  for (const Figure f : figuresIn(value)) {
    seen->insert(f);
    const bool hidden = (f == Figure::Price && r.pricesHidden) || (f == Figure::Cost && r.costsHidden) ||
                        (f == Figure::Profit && (r.pricesHidden || r.costsHidden));
    if (hidden) out << where + " " + value.toString();
  }
  return out;
}

// What may not show under `r` in any cell of `book`, and what did.
QStringList leaksIn(workbook::Workbook& book, const Rights& r, std::set<Figure>* seen) {
  QStringList found;
  for (int s = 1; s <= book.worksheetCount(); ++s)
    for (const workbook::UsedCell& cell : book.worksheet(s).usedCells())
      found << leaks(r, QStringLiteral("sheet %1 R%2C%3").arg(s).arg(cell.row).arg(cell.column), cell.value,
                     seen);
  return found;
}

TEST(PrintRights, NoPriceOrCostFigureReachesACellWithoutItsRight) {
  QTemporaryDir dir;
  const QString staPath = dir.filePath("sta.mdb");
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  auto sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Print, dir.filePath("pt.mdb"));
  auto pt = quotereports::openPrintDatabase(dir.filePath("pt.mdb"));

  for (const Rights& r : kRights) {
    SCOPED_TRACE(testing::Message() << "prices hidden " << r.pricesHidden << ", costs hidden "
                                    << r.costsHidden);
    std::set<Figure> seen;

    for (const PrintEntryRow& row : printEntries()) {
      SCOPED_TRACE(row.name);
      quotemodel::QuotationDocument document;
      loadFixture(document, r.pricesHidden, r.costsHidden);
      PrintInput input{document,
                       entryOptions(row, {}, r.pricesHidden, r.costsHidden, document.model().NoAreaLevel),
                       {},
                       false,
                       {}};
      PrintRun run(input, *sta);
      PrintHost host;
      preparePrint(row.procedure, run, host);
      workbook::Workbook book = fillTemplate(
          row.procedure, run,
          tavo::test::dataBuildPath(u"/%1/%2").arg(row.folder, QString::fromUtf8(row.templateName)));
      const QStringList found = leaksIn(book, r, &seen);
      EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
      // A caption whose figure is hidden is left out with it: the closing rows, 小計 and the words of the
      // total. A blank estimate is a form filled in by hand: it keeps them, bare, for every user.
      if (input.options.BlankForm) {
        QStringList captions;
        for (const workbook::UsedCell& cell : book.worksheet(1).usedCells())
          captions << cell.value.toString().remove(u' ');
        for (const char* caption : {"合計", "稅金", "折扣", "總計", "總價合計:新台幣", "NT:$"})
          EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
        if (book.worksheetCount() > 1) {
          QStringList detail;
          for (const workbook::UsedCell& cell : book.worksheet(2).usedCells())
            detail << cell.value.toString();
          EXPECT_TRUE(detail.contains(QStringLiteral("小計")));
        }
      } else {
        for (int s = 1; s <= book.worksheetCount(); ++s)
          EXPECT_EQ(bareCaptionCells(book.worksheet(s)), QStringList()) << "sheet " << s;
      }
    }

    // The report's tables and both statistics views read the same rights.
    quotemodel::QuotationDocument document;
    loadFixture(document, r.pricesHidden, r.costsHidden);
    const quotereports::PrintShows shows = quotereports::PrintShows::ofRights(document.model());
    quotereports::WriteCoverPrintData(*pt, *sta, document, {}, shows);
    quotereports::WriteDetailPrintData(*pt, *sta, document, {}, {}, shows);
    QStringList found;
    for (const char* table : {"pfp", "pbody"})
      for (auto rs = pt->openRecordset(QString::fromLatin1(table)); !rs.eof(); rs.moveNext())
        for (int i = 0; i < rs.fieldCount(); ++i) {
          found << leaks(r, QString::fromLatin1(table), rs.value(i), &seen);
        }
    // Nor does a report row hold a money caption without its figure.
    for (const char* table : {"pfp", "pbody"})
      for (auto rs = pt->openRecordset(QString::fromLatin1(table)); !rs.eof(); rs.moveNext()) {
        bool figure = false;
        QString caption;
        for (int i = 0; i < rs.fieldCount(); ++i) {
          const QString value = rs.value(i).toString();
          if (isMoneyCaption(value) || QString(value).remove(u' ').startsWith(QStringLiteral("總價:")))
            caption = value;
          else
            figure = figure || value.contains(QRegularExpression(QStringLiteral("\\d")));
        }
        if (!caption.isEmpty() && !figure && !caption.contains(QStringLiteral("元整")))
          found << QString::fromLatin1(table) + " bare caption " + caption;
      }
    quotereports::BuildStatisticsTable(*sta, document);
    for (const auto by : {quotereports::StatisticsBy::Area, quotereports::StatisticsBy::WorkType}) {
      const quotereports::StatisticsView view = quotereports::readStatisticsView(*sta, by, false, shows);
      for (const quotereports::StatisticsCells& cells : view.rows)
        for (const QString& cell : cells) found << leaks(r, QStringLiteral("statistics"), cell, &seen);
      // A share is a profit figure for what it needs: both rights.
      for (std::size_t row = 1; row + 1 < view.rows.size(); ++row)
        if (!view.rows[row][6].isEmpty() && (r.pricesHidden || r.costsHidden))
          found << "statistics share " + view.rows[row][6];
    }
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();

    // The fixture shows every kind of figure to a user who may see them, so the scan can find each.
    if (!r.pricesHidden && !r.costsHidden) {
      EXPECT_TRUE(seen.count(Figure::Price));
      EXPECT_TRUE(seen.count(Figure::Cost));
      EXPECT_TRUE(seen.count(Figure::Profit));
    }
  }
}

// A layout that writes its cover and its list with the shared writers and says what may show only when
// given `shows`, as a new layout might forget to.
void writePlantedLayout(PrintRun& run, const std::optional<quotereports::PrintShows>& shows) {
  CoverContent content;
  for (const quotereports::StatisticsGroup& g :
       quotereports::readStatisticsGroups(run.sta, quotereports::GroupQuery::T))
    content.groups.push_back({g.name, g.SumTop, g.SumToc, g.Profit});
  content.pageEnd = run.input.document.pageEnd();
  content.totalCost = run.TotalCost;
  if (shows) content.shows = *shows;
  writeCover(run.book->worksheet(1), run.input.ranges.cover, content, {});

  const shell::SheetRanges& detail = run.input.ranges.detail;
  const std::vector<PrintedLine> lines = quotereports::readPrintedLines(run.sta);
  const quotereports::PathSumsTable sums(run.sta);
  DetailRowCounter counter(detail, false);
  writeListRows(run.book->worksheet(2), columnNumber(detail.output.left), counter, pathListRows(lines, &sums),
                shows.value_or(quotereports::PrintShows{}), DetailCol::CostLayoutNote, {});
}

TEST(PrintRights, ALayoutThatForgetsWhatMayShowPrintsNoFigure) {
  QTemporaryDir dir;
  const QString staPath = dir.filePath("sta.mdb");
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  auto sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  // The cost print: a cover and a detail sheet with cost columns.
  const auto entry = std::find_if(printEntries().begin(), printEntries().end(),
                                  [](const PrintEntryRow& row) { return row.entry == PrintEntry::mPwc; });
  ASSERT_NE(entry, printEntries().end());
  // Every right granted: only the layout's own value can keep a figure off the page.
  constexpr Rights kEveryRight{false, false};
  constexpr Rights kNoRight{true, true};
  const quotereports::PrintShows everything{true, true, true, true};

  for (const bool forgets : {true, false}) {
    SCOPED_TRACE(forgets ? "shows forgotten" : "shows given");
    quotemodel::QuotationDocument document;
    loadFixture(document, kEveryRight.pricesHidden, kEveryRight.costsHidden);
    PrintInput input{document, entryOptions(*entry, {}, false, false, false), {}, false, {}};
    PrintRun run(input, *sta);
    PrintHost host;
    preparePrint(entry->procedure, run, host);
    workbook::Workbook book = workbook::Workbook::open(
        tavo::test::dataBuildPath(u"/%1/%2").arg(entry->folder, QString::fromUtf8(entry->templateName)));
    run.book = &book;
    writePlantedLayout(run, forgets ? std::nullopt : std::optional(everything));

    std::set<Figure> seen;
    const QStringList found = leaksIn(book, kNoRight, &seen);
    if (forgets) {
      EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
      // The names were written: the figures alone stayed off.
      bool named = false;
      for (const workbook::UsedCell& cell : book.worksheet(2).usedCells())
        named = named || cell.value.toString().contains(QStringLiteral("甲"));
      EXPECT_TRUE(named);
    } else {
      // The same layout given the value shows every kind of figure, so the scan above would find them.
      EXPECT_TRUE(seen.count(Figure::Price));
      EXPECT_TRUE(seen.count(Figure::Cost));
      EXPECT_TRUE(seen.count(Figure::Profit));
    }
  }
}

}  // namespace
}  // namespace tavo::excelprint

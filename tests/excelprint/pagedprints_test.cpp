// The area-per-page and work-type-per-page prints beyond their golden folders: every row the walk writes
// lands on an output row of a page block the count prepared, whatever the ranges; a print right after the
// window opens is the same as the next; the price right keeps every price figure out of the cells and out
// of what a real spreadsheet program prints; and the detail breaks where its page blocks do.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "dialogs_print_host.h"
#include "excelprint/detail.h"
#include "excelprint/detailrows.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/text/numerals.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/workbook/workbook.h"
#include "print_fixture.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/headings.h"
#include "shell/core/firstStartDatabases.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

using workbook::Workbook;

// A leaf path below the root ("客廳‧木作工程") with its lines, each of quantity 1 to 3 in turn.
struct Leaf {
  QString path;
  int lines = 1;
  int price = 100;
};

quotefile::QuotationFileData quotation(const std::vector<Leaf>& leaves, bool noAreaLevel = false) {
  quotefile::QuotationFileData d;
  d.noAreaLevel = noAreaLevel;
  d.customerName = QStringLiteral("林美華");
  d.quoteNumber = QStringLiteral("1150301_");
  d.quoteDate = QStringLiteral("115/03/01");
  d.checks = {0, 0, 0};
  for (const Leaf& leaf : leaves) {
    const QString path = QStringLiteral("Ｑ‧") + leaf.path;
    d.leafPaths << path;
    for (int i = 0; i < leaf.lines; ++i) {
      const int qty = 1 + i % 3;
      quotefile::FileRow row;
      row[0] = path;
      row[1] = QStringLiteral("項目%1").arg(i + 1);
      row[3] = QStringLiteral("式");
      row[4] = QString::number(qty);
      row[5] = QString::number(leaf.price);
      row[6] = QString::number(qty * leaf.price);
      row[9] = QStringLiteral("1");
      d.rows << row;
    }
  }
  return d;
}

// Output 8 to 8 + rows - 1, a two-row footer right below; columns A to G.
shell::PrintRanges rangesWithRows(int rows) {
  shell::PrintRanges r;
  const QString last = QString::number(7 + rows);
  r.detail = {{"A", "1", "G", "7"},
              {"A", "1", "G", "7"},
              {"A", "8", "G", last},
              {"A", QString::number(8 + rows), "G", QString::number(9 + rows)}};
  return r;
}

struct Printed {
  QString path;
  std::vector<std::pair<int, int>> progress;
};

// One print through the frame's preparation and the layout, saved to `out`.
Printed print(PrintEntry entry, const quotefile::QuotationFileData& data, const shell::PrintRanges& ranges,
              bool pricesHidden, const QString& out) {
  quotemodel::QuotationDocument document;
  EXPECT_TRUE(document.fromFileData(data));
  document.setRights(pricesHidden, false);
  const PrintEntryRow& row = printEntry(entry);
  PrintInput input{
      document, entryOptions(row, {}, pricesHidden, false, document.model().NoAreaLevel), ranges, false, {}};
  const QString staPath = out + ".mdb";
  QFile::remove(staPath);
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  auto sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  PrintRun run(input, *sta);
  Printed printed{out, {}};
  run.progress = [&](int done, int total) { printed.progress.emplace_back(done, total); };
  PrintHost host;
  preparePrint(row.procedure, run, host);
  Workbook book = fillTemplate(row.procedure, run, tavo::test::dataBuildPath(u"/PrintQ/報價單.xlsx"));
  book.saveAs(out);
  return printed;
}

QString cellText(const QVariant& value) {
  return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15) : value.toString();
}

TEST(DetailRowCounter, AGroupEndLeavesTheRestOfItsPageEmptyAndNeverAnEmptyPage) {
  // Rows a group takes, its "小計" the last of them, and the row where the next group starts.
  const struct {
    int rows, subtotalRow, next;
  } cases[] = {{1, 8, 40}, {27, 34, 40}, {30, 37, 40}, {31, 40, 72}, {60, 69, 72}, {61, 72, 104}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    DetailRowCounter counter(shell::PrintRanges{}.detail, false);
    for (int i = 1; i < c.rows; ++i) counter.pageStep();
    EXPECT_EQ(counter.row(), c.subtotalRow);
    counter.groupEnd();
    EXPECT_EQ(counter.row(), c.next);
    EXPECT_EQ(counter.PageRowCount % counter.rowsPerPage(), 0);
  }
}

TEST(PagedPrints, EveryRowTheWalkWritesLiesOnAnOutputRowOfAPreparedPage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::vector<Leaf> deep = {{"客廳‧木作工程‧天花板‧客廳區‧平頂", 4},
                                  {"客廳‧木作工程‧隔間", 3},
                                  {"客廳‧油漆工程", 2},
                                  {"主臥室‧木作工程‧天花板", 5},
                                  {"玄關", 2},
                                  {"廚房‧水電工程‧給水‧冷水", 1}};
  const std::vector<Leaf> areaTypes = {{"客廳‧木作工程‧天花板", 2},
                                       {"客廳‧油漆工程", 3},
                                       {"主臥室‧木作工程‧天花板", 1},
                                       {"主臥室‧木作工程‧隔間", 2}};
  const std::vector<Leaf> types = {
      {"木作工程‧a‧x", 2}, {"木作工程‧b‧x", 1}, {"木作工程‧b‧y", 4}, {"油漆工程", 9}, {"水電工程‧c", 1}};
  const struct {
    const char* name;
    PrintEntry entry;
    std::vector<Leaf> leaves;
    bool noAreaLevel;
    int outputRows;
    int pages;  // detail pages prepared
  } cases[] = {
      // ⌈(100 lines + 2 levels + heading and 小計) ÷ 30⌉: the area runs over four pages.
      {"one area of 100 lines", PrintEntry::mAs, {{"客廳‧木作工程", 100}}, false, 30, 4},
      // The walk takes 16, 9, 4 and 6 rows (the estimates of 21, 10, 5 and 7 are not the count).
      {"deep areas on five-row pages", PrintEntry::mAs, deep, false, 5, 9},
      {"deep areas on one-row pages", PrintEntry::mAs, deep, false, 1, 35},
      {"a work type over many pages", PrintEntry::mWs, {{"木作工程", 65}, {"油漆工程", 1}}, true, 30, 4},
      // The walk takes 6, 4, 6, 11 and 4 rows (the estimates: 6, 5, 8, 11 and 4).
      {"deep work types on four-row pages", PrintEntry::mWs, types, true, 4, 9},
      {"the blank estimate on one-row pages", PrintEntry::mPwsb, types, true, 1, 31},
      // 天花板 of both areas is one group.
      {"work types of several areas on three-row pages", PrintEntry::mWs, areaTypes, false, 3, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const shell::PrintRanges ranges = rangesWithRows(c.outputRows);
    const Printed printed =
        print(c.entry, quotation(c.leaves, c.noAreaLevel), ranges, false, dir.filePath("out.xlsx"));
    Workbook out = Workbook::open(printed.path);
    Workbook original = Workbook::open(tavo::test::dataBuildPath(u"/PrintQ/報價單.xlsx"));
    auto& sheet = out.worksheet(2);
    const int H = c.outputRows + 2;
    QList<int> blocks;
    for (int k = 1; k < c.pages; ++k) blocks << 8 + k * H;
    EXPECT_EQ(sheet.hPageBreaks().positions(), blocks);

    int written = 0;
    for (const workbook::UsedCell& cell : sheet.usedCells()) {
      if (cell.row < 8 || cell.column > 7) continue;
      // The template's own rows below its page, where a small page leaves them.
      if (cellText(cell.value) == cellText(original.worksheet(2).cell(cell.row, cell.column).value()))
        continue;
      const int block = (cell.row - 8) / H;
      const int offset = (cell.row - 8) % H;
      EXPECT_LT(block, c.pages) << "row " << cell.row;
      if (offset >= c.outputRows) {
        // Only the footer the block copy brought.
        const QVariant footer = original.worksheet(2).cell(38 + offset - c.outputRows, cell.column).value();
        EXPECT_EQ(cellText(cell.value), cellText(footer)) << "row " << cell.row;
      } else {
        ++written;
      }
    }
    EXPECT_GT(written, 0);
    // Progress once per line, in order.
    ASSERT_FALSE(printed.progress.empty());
    const int lines = int(printed.progress.size());
    for (int i = 0; i < lines; ++i) EXPECT_EQ(printed.progress[i], std::make_pair(i + 1, lines));
  }
}

// A print right after the window opens has no grouping set yet; the area print sets its own, so the
// second print, which starts from what the first left, writes the same workbook.
TEST(PagedPrints, TheFirstAreaPrintAfterTheWindowOpensEqualsTheSecond) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  auto sta = programFolderWithStatistics(home.path());
  quotemodel::QuotationDocument document;
  ASSERT_TRUE(document.fromFileData(
      quotation({{"客廳‧木作工程", 20}, {"客廳‧油漆工程", 15}, {"主臥室‧木作工程‧天花板", 3}})));

  class Host : public DialogsPrintHost {
   public:
    bool spreadsheetProgramInstalled() override { return true; }
  } host;
  ui::ScopedScriptedDialogs dialogs;
  const PrintEntryRow& row = printEntry(PrintEntry::mAs);
  quotemodel::PrintOptions options;  // as the window holds them when it opens
  QStringList saved;
  for (int run = 0; run < 2; ++run) {
    options = entryOptions(row, options, false, false, document.model().NoAreaLevel);
    PrintInput input{document, options, {}, false, {}};
    dialogs.choose(tavo::test::dataBuildPath(u"/PrintQ/報價單.xlsx"));
    const PrintResult result = runPrint(row.procedure, input, sta.get(), std::nullopt, {}, host);
    ASSERT_EQ(result.status, PrintStatus::Saved) << dialogs.messages().join("\n").toStdString();
    ASSERT_TRUE(result.groupMode.has_value());
    options.GroupMode = *result.groupMode;
    saved << result.savedPath;
  }
  EXPECT_EQ(options.GroupMode, quotemodel::PrintOptions::Group::ByLevelOne);

  Workbook first = Workbook::open(saved[0]);
  Workbook second = Workbook::open(saved[1]);
  for (int s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    auto cells = [](Workbook& book, int sheet) {
      QStringList out;
      for (const workbook::UsedCell& c : book.worksheet(sheet).usedCells())
        out << QStringLiteral("%1,%2=%3").arg(c.row).arg(c.column).arg(cellText(c.value));
      return out;
    };
    EXPECT_EQ(cells(first, s), cells(second, s));
    EXPECT_EQ(first.worksheet(s).hPageBreaks().positions(), second.worksheet(s).hPageBreaks().positions());
  }
  // The first area's 35 lines take two pages, the second area the third.
  EXPECT_EQ(first.worksheet(2).hPageBreaks().positions(), (QList<int>{40, 72}));
  EXPECT_EQ(first.worksheet(2).cell(72, 1).text(), QStringLiteral("貳"));
}

// Distinctive prices: 4,321 a unit, amounts 4,321, 8,642 and 12,963, sums and total above them.
const std::vector<Leaf> kPriced = {{"客廳‧木作工程", 3, 4321}, {"主臥室‧油漆工程", 2, 4321}};

QStringList priceFigures() {
  QStringList figures;
  for (long long amount : {4321LL, 8642LL, 12963LL, 25926LL, 38889LL}) {
    figures << QString::number(amount) << text::GroupThousands(amount)
            << quotereports::AmountInWords(double(amount));
  }
  return figures;
}

TEST(PagedPrints, WithoutThePriceRightNoPriceFigureIsInACellOrInThePrintedPages) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList files;
  for (PrintEntry entry : {PrintEntry::mAs, PrintEntry::mWs})
    files << print(entry, quotation(kPriced), {}, true,
                   dir.filePath(printEntry(entry).name + QString(".xlsx")))
                 .path;
  const QStringList figures = priceFigures();
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    Workbook book = Workbook::open(file);
    for (int s = 1; s <= 2; ++s)
      for (const workbook::UsedCell& c : book.worksheet(s).usedCells())
        for (const QString& figure : figures)
          EXPECT_FALSE(cellText(c.value).contains(figure)) << s << "!" << c.row << "," << c.column;
    // A 小計 would stand without its sum: none is written.
    for (const workbook::UsedCell& c : book.worksheet(2).usedCells())
      EXPECT_NE(c.value.toString(), QStringLiteral("小計")) << c.row << "," << c.column;
  }

  if (pdfToolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  const QStringList texts = printedTexts(files, dir.filePath("pdf"));
  ASSERT_EQ(texts.size(), 2);
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    // Nor does the spreadsheet program print a 小計 or the words of the total.
    EXPECT_FALSE(text.contains(QStringLiteral("小計")));
    EXPECT_FALSE(text.contains(QStringLiteral("總價合計")));
    for (const QString& figure : figures) EXPECT_FALSE(text.contains(figure)) << figure.toStdString();
  }
}

// Three areas and three work-type groups, each on a detail page of its own: the spreadsheet program
// honours the manual breaks, repeats the title rows and closes every page with its footer.
TEST(PagedPdf, EachAreaAndEachGroupPrintsOnItsOwnPageUnderTheTitleRows) {
  if (pdfToolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList areas = {QStringLiteral("客廳"), QStringLiteral("主臥室"), QStringLiteral("廚房")};
  const QStringList types = {QStringLiteral("木作工程"), QStringLiteral("油漆工程"),
                             QStringLiteral("水電工程")};
  std::vector<Leaf> byArea, byType;
  for (int i = 0; i < 3; ++i) {
    byArea.push_back({areas[i] + QStringLiteral("‧") + types[0], 4 + i});
    byType.push_back({types[i], 3 + i});
  }
  const QStringList files{
      print(PrintEntry::mAs, quotation(byArea), {}, false, dir.filePath("areas.xlsx")).path,
      print(PrintEntry::mWs, quotation(byType, true), {}, false, dir.filePath("types.xlsx")).path};
  const QStringList texts = printedTexts(files, dir.filePath("pdf"));
  ASSERT_EQ(texts.size(), 2);
  const QStringList names[] = {areas, types};
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(files[f].toStdString());
    const QStringList pages = texts[f].split(QChar('\f'), Qt::SkipEmptyParts);
    // One cover page, then the three detail pages.
    ASSERT_EQ(pages.size(), 4);
    for (int p = 1; p <= 3; ++p) {
      SCOPED_TRACE(pages[p].toStdString());
      const QString& page = pages[p];
      EXPECT_TRUE(page.contains(QStringLiteral("品名規格"))) << "title rows";
      EXPECT_TRUE(page.contains(QStringLiteral("本報價單有效期限三十日"))) << "footer";
      EXPECT_TRUE(page.contains(QStringLiteral("小計")));
      for (int other = 0; other < 3; ++other)
        EXPECT_EQ(page.contains(names[f][other]), other == p - 1) << names[f][other].toStdString();
    }
  }
}

}  // namespace
}  // namespace tavo::excelprint

// The cover writer on the delivered quotation template, compared cell by cell with the template: every
// changed cell is listed, so a line written on a wrong row or over another shows as a difference.
#include "excelprint/cover.h"

#include <gtest/gtest.h>

#include <QMap>

#include "excelprint/sheetframe.h"
#include "platform/workbook/workbook.h"

namespace tavo::excelprint {
namespace {

using workbook::HAlign;
using workbook::UsedCell;
using workbook::Workbook;
using workbook::Worksheet;

// The delivered template every test starts from; each Workbook::open of it gives a separate,
// untouched copy.
QString templatePath() { return tavo::test::dataBuildPath(u"/PrintQ/報價單.xlsx"); }

// The column maps to one letter from 'A', so only columns 1 to 26 give a true address; row 8,
// column 2 gives "B8".
QString address(int row, int column) { return QChar('A' + column - 1) + QString::number(row); }

// Numbers get "n:" with up to 15 significant digits and everything else "t:", so the number 500
// reads "n:500" while the text "500" reads "t:500", and a figure written as text shows as a
// difference.
QString describe(const QVariant& value) {
  if (value.typeId() == QMetaType::Double) return "n:" + QString::number(value.toDouble(), 'g', 15);
  return "t:" + value.toString();
}

// One entry per used cell, keyed by its address, so two sheets can be compared by key.
QMap<QString, QString> cells(Worksheet& sheet) {
  QMap<QString, QString> out;
  for (const UsedCell& c : sheet.usedCells()) out.insert(address(c.row, c.column), describe(c.value));
  return out;
}

// The cells the cover changed against the template, as "t:text" or "n:number".
QMap<QString, QString> changes(Worksheet& before, Worksheet& after) {
  const QMap<QString, QString> a = cells(before);
  const QMap<QString, QString> b = cells(after);
  QMap<QString, QString> out;
  // A cell whose description differs from the template's, or that the template lacks (value() then
  // gives an empty string), is listed with its new description.
  for (auto it = b.cbegin(); it != b.cend(); ++it)
    if (a.value(it.key()) != it.value()) out.insert(it.key(), it.value());
  // A template cell no longer used after the write is listed as "emptied", so a cleared label or
  // footer shows up too.
  for (auto it = a.cbegin(); it != a.cend(); ++it)
    if (!b.contains(it.key())) out.insert(it.key(), "emptied");
  return out;
}

// Group i is named 區i and gets 1000i, 600i and 400i; the first lands in column E and the other two
// in the cost columns F and G when those are shown, so group 3 gives 3000, 1800 and 1200.
std::vector<CoverGroup> groups(int count) {
  std::vector<CoverGroup> out;
  for (int i = 1; i <= count; ++i)
    out.push_back({QStringLiteral("區%1").arg(i), 1000.0 * i, 600.0 * i, 400.0 * i});
  return out;
}

quotemodel::PageEnd pageEnd(int notes, bool design, bool supervision, bool tax) {
  quotemodel::PageEnd pe;
  // Only the last `notes` of the five slots are filled; notes = 2 fills slots 3 and 4, which print
  // on rows 35 and 36.
  for (int i = 5 - notes; i < 5; ++i) pe.notes[i] = QStringLiteral("註%1").arg(i);
  pe.designCounted = design;
  pe.designFee.rate = "0.1";
  pe.designFee.amount = "500";
  pe.supervisionCounted = supervision;
  // Quantity 30 坪 at a base of 1500 an 坪 gives the amount 45000.
  pe.supervisionFee = {QStringLiteral("監工費"), false, "30", "1500", "45000"};
  pe.taxCounted = tax;
  // The cents are there on purpose: 10500.5 prints as 10500 and the tax 525.5 as 526, both rounded
  // half to even.
  pe.totalBeforeTax = "10500.5";
  pe.tax = "525.5";
  pe.quotedTotal = "105000";
  return pe;
}

// Each footer copy holds the first page's footer, and that footer is the template's.
void expectFootersKept(Worksheet& original, Worksheet& sheet, std::initializer_list<int> copies) {
  // Rows 38 and 39 in columns A to G are the first page's footer; a copy starting at row 70 has it
  // on rows 70 and 71.
  for (int column = 1; column <= 7; ++column)
    for (const int row : {38, 39}) {
      const QString footer = describe(original.cell(row, column).value());
      EXPECT_EQ(describe(sheet.cell(row, column).value()), footer) << row;
      for (const int copy : copies) EXPECT_EQ(describe(sheet.cell(copy + row - 38, column).value()), footer);
    }
}

// `original` is never written and serves as the baseline; `book` gets the cover. Worksheet 1 is
// the cover and worksheet 2 the detail sheet.
struct Sheets {
  Workbook original = Workbook::open(templatePath());
  Workbook book = Workbook::open(templatePath());
  Worksheet& sheet() { return book.worksheet(1); }
  QMap<QString, QString> changed() { return changes(original.worksheet(1), book.worksheet(1)); }
  // The rows where the horizontal page breaks fall; a second page starts at row 40.
  QList<int> breaks() { return sheet().hPageBreaks().positions(); }
};

// A print with prices and without cost columns.
constexpr quotereports::PrintShows kPrices{.prices = true, .totals = true};

// Defaults to the template's style and sheet ranges, as most tests need.
void write(Sheets& s, const CoverContent& content, const CoverStyle& style = {},
           const shell::SheetRanges& ranges = {}) {
  writeCover(s.sheet(), ranges, content, style);
}

TEST(Cover, FitsOnePageUpToTheTailRowsAndOverflowsOneGroupLater) {
  struct Case {
    int groups, notes;
    bool fees, tax, overflow;
  };
  // Groups start on row 8 and the words sit on row 37, so the closing rows cap the count: 27
  // groups fill rows 8 to 34, leaving 合計 on 35 and 總計 on 36; with tax a 稅金 row costs one group;
  // with both fees and five notes, 19 groups fill rows 8 to 26 before two fee rows, three total
  // rows and notes on 32 to 36.
  for (const Case c :
       {Case{27, 0, false, false, false}, Case{28, 0, false, false, true}, Case{19, 5, true, true, false},
        Case{20, 5, true, true, true}, Case{26, 0, false, true, false}, Case{27, 0, false, true, true}}) {
    SCOPED_TRACE(c.groups);
    Sheets s;
    write(s, {groups(c.groups), pageEnd(c.notes, c.fees, c.fees, c.tax), kPrices});
    // On overflow the words move one page block of 32 rows down, from row 37 to 69.
    const int words = c.overflow ? 69 : 37;
    EXPECT_EQ(s.changed().value(address(words, 1)).left(10), "t:總價合計:新台幣");
    EXPECT_EQ(s.breaks().contains(40), c.overflow);
  }
}

TEST(Cover, TheOverflowCopiesThePageBlockAndPutsTheClosingRowsOnThePageFoot) {
  Sheets s;
  // The same heights are set on both workbooks, so only what the writer does to them shows as a
  // difference.
  s.sheet().setRowHeight(8, 21.5);
  s.sheet().setRowHeight(39, 9.25);
  s.original.worksheet(1).setRowHeight(8, 21.5);
  s.original.worksheet(1).setRowHeight(39, 9.25);
  // Thirty groups fill rows 8 to 37 and the 31st opens the second page on row 40; the closing rows
  // then sit at that page's foot: totals on 61 to 63, notes on 64 to 68 and the words on 69.
  write(s, {groups(31), pageEnd(5, false, false, true), kPrices});
  const QMap<QString, QString> changed = s.changed();
  EXPECT_EQ(changed.value("A37"), "t:參拾");
  EXPECT_EQ(changed.value("A40"), "t:參拾壹");
  EXPECT_EQ(changed.value("B40"), "t:區31");
  EXPECT_FALSE(changed.contains("A38")) << "the first page's footer keeps the template's rows";
  EXPECT_EQ(changed.value("B61"), "t:    合  計");
  EXPECT_EQ(changed.value("E61"), "n:10500") << "a figure with cents (an older file's) prints whole";
  EXPECT_EQ(changed.value("E62"), "n:526") << "稅金 rounded half to even";
  EXPECT_EQ(changed.value("E63"), "n:105000");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(changed.value(address(64 + i, 1)), QStringLiteral("t:註%1").arg(i));
  EXPECT_EQ(changed.value("A69"), "t:總價合計:新台幣壹拾萬伍仟元整(含稅)");
  EXPECT_EQ(changed.value("F69"), "t:NT:$105,000-");
  EXPECT_EQ(s.breaks(), QList<int>{40});
  // Row 8's height is copied one block down to row 40, and footer row 39's to row 71.
  EXPECT_EQ(s.sheet().rowHeight(40), 21.5);
  EXPECT_EQ(s.sheet().rowHeight(71), 9.25);
  auto setup = s.sheet().pageSetup();
  EXPECT_EQ(setup.zoom(), 100);
  // Rows 1 to 7 repeat as the title on every printed page.
  EXPECT_EQ(setup.printTitleRows(), "$1:$7");
  EXPECT_EQ(setup.printTitleColumns(), "$A:$G");
  EXPECT_EQ(setup.printArea(), "$A:$G");
  expectFootersKept(s.original.worksheet(1), s.sheet(), {70});
}

TEST(Cover, FitsWithoutTouchingThePageSetup) {
  Sheets s;
  const QString area = s.sheet().pageSetup().printArea();
  // Two groups fit, so the writer adds no break and leaves the print area as the template has it.
  write(s, {groups(2), pageEnd(0, false, false, false), kPrices});
  EXPECT_TRUE(s.breaks().isEmpty());
  EXPECT_EQ(s.sheet().pageSetup().printArea(), area);
}

TEST(Cover, LinesFeesTotalsNotesAndWordsOnTheirRows) {
  Sheets s;
  quotemodel::PageEnd pe = pageEnd(2, true, true, true);
  // Ten groups fill rows 8 to 17, the two fees take rows 18 and 19, the totals 20 to 22, the notes
  // in slots 3 and 4 rows 35 and 36, and the words row 37.
  write(s, {groups(10), pe, kPrices});
  const QMap<QString, QString> changed = s.changed();
  EXPECT_EQ(changed.value("A17"), "t:壹拾");
  EXPECT_EQ(changed.value("C17"), "t:式");
  EXPECT_EQ(changed.value("D17"), "n:1");
  EXPECT_EQ(changed.value("E17"), "n:10000");
  EXPECT_FALSE(changed.contains("F17")) << "no cost cells without the cost columns";
  // Design fee by total price in row 18: the rate as a number shown as a percent, aligned right.
  EXPECT_EQ(changed.value("B18"), "t:設計費");
  EXPECT_EQ(changed.value("C18"), "t:總價");
  EXPECT_EQ(changed.value("D18"), "n:0.1");
  // The rate 0.1 is stored as a number and shown as 10%.
  EXPECT_EQ(s.sheet().cell(18, 4).numberFormat(), "0%");
  EXPECT_EQ(s.sheet().cell(18, 4).horizontalAlignment(), HAlign::Right);
  EXPECT_EQ(changed.value("E18"), "n:500");
  // Supervision fee by 坪 in row 19: the engine shows the base alone.
  EXPECT_EQ(changed.value("B19"), "t:監工費\t1500元/坪");
  EXPECT_EQ(changed.value("C19"), "t:坪");
  EXPECT_EQ(changed.value("D19"), "t:30");
  EXPECT_EQ(s.sheet().cell(19, 4).horizontalAlignment(), HAlign::Right);
  EXPECT_EQ(changed.value("E19"), "n:45000");
  EXPECT_EQ(changed.value("B20"), "t:    合  計");
  EXPECT_EQ(changed.value("B21"), "t:    稅  金");
  EXPECT_EQ(changed.value("B22"), "t:    總  計");
  EXPECT_EQ(changed.value("A35"), "t:註3");
  EXPECT_EQ(changed.value("A36"), "t:註4");
  EXPECT_EQ(s.sheet().cell(35, 1).horizontalAlignment(), HAlign::Left);
  EXPECT_EQ(s.sheet().cell(37, 1).horizontalAlignment(), HAlign::Left);
  EXPECT_EQ(s.sheet().cell(37, 6).horizontalAlignment(), HAlign::Right);
  // 10 groups of 7 cells less the cost cells (5 each), 2 fees of 4, 3 total lines of 2, 2 notes, words.
  EXPECT_EQ(changed.size(), 10 * 5 + 2 * 4 + 3 * 2 + 2 + 2);
}

TEST(Cover, PagedFeeByPingShowsBaseTimesRate) {
  Sheets s;
  quotemodel::PageEnd pe = pageEnd(0, false, true, true);
  pe.supervisionFee = {QStringLiteral("設計費"), false, "30", "1500.0", "45000"};
  // With this style and no groups, the fee sits on row 8, and its quantity cell reads "30 X 1500":
  // the base loses its trailing ".0" there, while column B keeps the text "1500.0" as given.
  write(s, {{}, pe, kPrices}, CoverStyle{false, true, false});
  const QMap<QString, QString> changed = s.changed();
  EXPECT_EQ(changed.value("B8"), "t:設計費\t1500.0元/坪");
  EXPECT_EQ(changed.value("D8"), "t:30 X 1500");
  EXPECT_EQ(changed.value("E8"), "n:45000");
  EXPECT_EQ(changed.value("B9"), "t:    合  計") << "no group: the fees start on the first output row";
}

TEST(Cover, TotalsRoundHalfToEvenAndWordsFollowTheSign) {
  struct Case {
    const char* total;
    bool tax;
    double figure;
    const char* words;
    const char* nt;
  };
  // Half to even: 1234.5 rounds down to 1234 and 1235.5 up to 1236; zero leaves no digits between
  // 新台幣 and 元整, and a negative total gets 負 in the words and a minus sign after NT:$.
  for (const Case c : {Case{"1234.5", true, 1234, "總價合計:新台幣壹仟貳佰參拾肆元整(含稅)", "NT:$1,234-"},
                       Case{"1235.5", true, 1236, "總價合計:新台幣壹仟貳佰參拾陸元整(含稅)", "NT:$1,236-"},
                       Case{"0", true, 0, "總價合計:新台幣元整(含稅)", "NT:$0-"},
                       Case{"-1500", false, -1500, "總價合計:新台幣負壹仟伍佰元整(未稅)", "NT:$-1,500-"}}) {
    SCOPED_TRACE(c.total);
    Sheets s;
    quotemodel::PageEnd pe = pageEnd(0, false, false, c.tax);
    pe.quotedTotal = c.total;
    // One group on row 8 puts 合計 on row 9, 稅金 on 10 with tax, and 總計 after it.
    write(s, {groups(1), pe, kPrices});
    const QMap<QString, QString> changed = s.changed();
    // Without tax 總計 follows 合計 directly.
    EXPECT_EQ(changed.value(c.tax ? "B11" : "B10"), "t:    總  計");
    EXPECT_EQ(changed.value(c.tax ? "E11" : "E10"), "n:" + QString::number(c.figure));
    EXPECT_EQ(changed.value("E9"), "n:10500") << "合計 whole, half to even";
    EXPECT_EQ(changed.value("A37"), QStringLiteral("t:") + QString::fromUtf8(c.words));
    EXPECT_EQ(changed.value("F37"), QStringLiteral("t:") + QString::fromUtf8(c.nt));
  }
}

TEST(Cover, BlankPricesWriteLabelsOnlyAndNoFeeLines) {
  for (const bool cost : {false, true}) {
    SCOPED_TRACE(cost);
    Sheets s;
    // Prices are off, so no amounts, no fee lines even though both fees are counted, and bare
    // words; the last value, 1800, is the cost total shown on the 合計 row when cost columns are on.
    CoverContent content{groups(2), pageEnd(1, true, true, true), {false, true, cost, false}, 1800};
    write(s, content);
    const QMap<QString, QString> changed = s.changed();
    QMap<QString, QString> expected{{"A8", "t:壹"},
                                    {"B8", "t:區1"},
                                    {"C8", "t:式"},
                                    {"D8", "n:1"},
                                    {"A9", "t:貳"},
                                    {"B9", "t:區2"},
                                    {"C9", "t:式"},
                                    {"D9", "n:1"},
                                    {"B10", "t:    合  計"},
                                    {"B11", "t:    稅  金"},
                                    {"B12", "t:    總  計"},
                                    {"A36", "t:註4"},
                                    {"A37", "t:總價合計:新台幣"},
                                    {"F37", "t:NT:$"}};
    // The cost of groups 1 and 2 (600 and 1200) and the cost total 1800 are the only figures
    // written.
    if (cost) expected.insert({{"F8", "n:600"}, {"F9", "n:1200"}, {"F10", "n:1800"}});
    EXPECT_EQ(changed, expected);
  }
}

TEST(Cover, CostColumnsShowCostAndProfit) {
  Sheets s;
  write(s,
        {groups(1), pageEnd(0, false, false, false), quotereports::PrintShows{true, true, true, true}, 6000});
  const QMap<QString, QString> changed = s.changed();
  EXPECT_EQ(changed.value("F8"), "n:600");
  EXPECT_EQ(changed.value("G8"), "n:400");
  EXPECT_EQ(changed.value("F9"), "n:6000");
  // 合計 is 10500 from the page end, so 10500 − 6000 gives 4500.
  EXPECT_EQ(changed.value("G9"), "n:4500") << "the whole 合計 less the cost";
  // With this style no cost or profit cells are written at all.
  CoverStyle paged{false, true, false};
  Sheets p;
  write(p,
        {groups(1), pageEnd(0, false, false, false), quotereports::PrintShows{true, true, true, true}, 6000},
        paged);
  EXPECT_FALSE(p.changed().contains("F8"));
  EXPECT_FALSE(p.changed().contains("G9"));
}

TEST(Cover, OnlyTheMiddleNoteLandsOnItsOwnRow) {
  Sheets s;
  quotemodel::PageEnd pe = pageEnd(0, false, false, false);
  pe.notes[2] = QStringLiteral("  ");
  write(s, {groups(1), pe, kPrices});
  const QMap<QString, QString> changed = s.changed();
  // Slot 2 prints on row 34 even when it holds only spaces; the empty slots around it leave their
  // rows untouched.
  EXPECT_EQ(changed.value("A34"), "t:  ");
  for (const char* row : {"A32", "A33", "A35", "A36"}) EXPECT_FALSE(changed.contains(row)) << row;
}

TEST(Cover, AnEarlyNoteNeverLandsOnAGroupLine) {
  // 25 groups with tax and only the first note: counting the filled note alone would fit them and put
  // the note on the 25th group's row.
  Sheets s;
  quotemodel::PageEnd pe = pageEnd(0, false, false, true);
  pe.notes[0] = QStringLiteral("註0");
  write(s, {groups(25), pe, kPrices});
  const QMap<QString, QString> changed = s.changed();
  // Group 25 takes row 32, which is slot 0's note row, so the closing rows move to the second
  // page.
  EXPECT_EQ(changed.value("A32"), "t:貳拾伍");
  // The note moves with the closing rows to its slot's row on the second page, 32 rows down.
  EXPECT_EQ(changed.value("A64"), "t:註0");
  EXPECT_EQ(s.breaks(), QList<int>{40});
}

TEST(Cover, ManyGroupsTakeFurtherPagesWithNothingOverwritten) {
  Sheets s;
  write(s, {groups(60), pageEnd(5, true, true, true), kPrices});
  const QMap<QString, QString> changed = s.changed();
  // A third page is needed: the first two hold 30 groups each, and the fees and closing rows go on
  // the third, whose block starts at row 72.
  EXPECT_EQ(s.breaks(), (QList<int>{40, 72}));
  // Groups 1-30 on rows 8-37, 31-60 on rows 40-69; fees on 72 and 73; closing rows of the third page.
  for (int i = 0; i < 60; ++i) {
    const int row = i < 30 ? 8 + i : 40 + i - 30;
    EXPECT_EQ(changed.value(address(row, 2)), QStringLiteral("t:區%1").arg(i + 1)) << row;
  }
  EXPECT_EQ(changed.value("A69"), "t:陸拾");
  EXPECT_EQ(changed.value("B72"), "t:設計費");
  EXPECT_EQ(changed.value("B73"), "t:監工費\t1500元/坪");
  EXPECT_EQ(changed.value("B93"), "t:    合  計");
  EXPECT_EQ(changed.value("B94"), "t:    稅  金");
  EXPECT_EQ(changed.value("B95"), "t:    總  計");
  EXPECT_EQ(changed.value("A96"), "t:註0");
  EXPECT_EQ(changed.value("A100"), "t:註4");
  EXPECT_EQ(changed.value("A101"), "t:總價合計:新台幣壹拾萬伍仟元整(含稅)");
  // Each extra page carries the footer copy at the foot of its block, at rows 70 and 102.
  expectFootersKept(s.original.worksheet(1), s.sheet(), {70, 102});
}

TEST(Cover, EmptyGroupNameAndLaterOrdinals) {
  Sheets s;
  std::vector<CoverGroup> list = groups(20);
  // An empty name leaves its cell untouched, while the ordinal is still written.
  list[0].name.clear();
  write(s, {list, pageEnd(0, false, false, false), kPrices});
  const QMap<QString, QString> changed = s.changed();
  EXPECT_EQ(changed.value("A8"), "t:壹");
  EXPECT_FALSE(changed.contains("B8"));
  EXPECT_EQ(changed.value("A18"), "t:壹拾壹");
  EXPECT_EQ(changed.value("A27"), "t:貳拾");
}

TEST(Cover, OutputColumnBMovesLinesButNotTheWords) {
  Sheets s;
  shell::SheetRanges ranges;
  ranges.output.left = "B";
  // Moving the output's left edge to B shifts group lines and notes one column right; the words
  // stay in A37 and their figure moves to G37.
  write(s, {groups(1), pageEnd(1, false, false, true), kPrices}, {}, ranges);
  const QMap<QString, QString> changed = s.changed();
  EXPECT_EQ(changed.value("B8"), "t:壹");
  EXPECT_EQ(changed.value("C8"), "t:區1");
  EXPECT_EQ(changed.value("B36"), "t:註4");
  EXPECT_EQ(changed.value("A37"), "t:總價合計:新台幣壹拾萬伍仟元整(含稅)");
  EXPECT_EQ(changed.value("G37"), "t:NT:$105,000-");
}

TEST(Cover, BoldWordsOnlyWhenTheCoverFits) {
  for (const int count : {1, 40}) {
    Sheets s;
    write(s, {groups(count), pageEnd(0, false, false, true), kPrices}, CoverStyle{true, true, true});
    const int row = count == 1 ? 37 : 69;
    // With 40 groups the cover overflows and the words on row 69 are not bold; only a fitting
    // cover gets bold words at 14 points and a 12-point figure.
    EXPECT_EQ(s.sheet().cell(row, 1).font().bold(), count == 1);
    if (count == 1) {
      EXPECT_EQ(s.sheet().cell(row, 1).font().size(), 14);
      EXPECT_EQ(s.sheet().cell(row, 6).font().size(), 12);
    }
  }
}

TEST(DetailPages, CopiesThePageBlockWithBreaksAndHeights) {
  Workbook book = Workbook::open(templatePath());
  Worksheet& detail = book.worksheet(2);
  detail.setRowHeight(8, 30);
  detail.setRowHeight(39, 12);
  const QString marker = QStringLiteral("頁尾");
  detail.cell(38, 1).setValue(marker);
  // Three pages copy rows 8 to 39 at offsets 32 and 64, with their row heights and footer
  // contents, and break at rows 40 and 72.
  setUpDetailPages(detail, shell::PrintRanges{}.detail, 3);
  EXPECT_EQ(detail.hPageBreaks().positions(), (QList<int>{40, 72}));
  // The vertical break at column 11 is set whatever the page count.
  EXPECT_EQ(detail.vPageBreaks().positions(), QList<int>{11});
  for (const int offset : {32, 64}) {
    EXPECT_EQ(detail.rowHeight(8 + offset), 30);
    EXPECT_EQ(detail.rowHeight(39 + offset), 12);
    EXPECT_EQ(detail.cell(38 + offset, 1).value().toString(), marker);
  }

  Workbook single = Workbook::open(templatePath());
  // One page gets no horizontal break but still gets the vertical one.
  setUpDetailPages(single.worksheet(2), shell::PrintRanges{}.detail, 1);
  EXPECT_TRUE(single.worksheet(2).hPageBreaks().positions().isEmpty());
  EXPECT_EQ(single.worksheet(2).vPageBreaks().positions(), QList<int>{11});
}

TEST(DetailPages, PageSetupFromTheHeaderRange) {
  Workbook book = Workbook::open(templatePath());
  // The header range B2:H6 gives title rows 2 to 6, title columns B to H, a print area of B to H
  // and zoom 100.
  setPageSetupFromHeader(book.worksheet(2), {"B", "2", "H", "6"});
  auto setup = book.worksheet(2).pageSetup();
  EXPECT_EQ(setup.zoom(), 100);
  EXPECT_EQ(setup.printTitleRows(), "$2:$6");
  EXPECT_EQ(setup.printTitleColumns(), "$B:$H");
  EXPECT_EQ(setup.printArea(), "$B:$H");
}

}  // namespace
}  // namespace tavo::excelprint

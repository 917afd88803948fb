// The detail sheet of the quotation print on the delivered templates, from lines put straight into the
// statistics table: where each heading, line and subtotal lands, the page blocks and the single sheet's
// closing rows.
#include "excelprint/detail.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <set>

#include "excelprint/detailrows.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/text/numerals.h"
#include "platform/text/text.h"
#include "platform/workbook/workbook.h"
#include "print_fixture.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/headings.h"
#include "quotereports/statistics.h"
#include "shell/core/firstStartDatabases.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

using workbook::Workbook;
using workbook::Worksheet;

struct Line {
  QString tre, des, siz;
  double top = 0, toc = 0;
  QString rem = {};
  int sn = 0;  // the group number; 0: one number per path, in the order of first appearance
};

QString text(Worksheet& sheet, int row, int column) {
  const QVariant v = sheet.cell(row, column).value();
  if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
  return v.toString();
}

// One print of the detail sheet: the lines in 統計 in the order given, one group number per path.
class Detail {
 public:
  explicit Detail(const QString& templateName) {
    const QString sta = dir_.filePath("sta.mdb");
    shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, sta);
    sta_ = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, sta);
    book_ = std::make_unique<Workbook>(Workbook::open(tavo::test::dataBuildPath(u"/") + templateName));
  }
  void add(const std::vector<Line>& lines) {
    QStringList paths;
    for (const Line& l : lines) {
      if (!paths.contains(l.tre)) paths << l.tre;
      sta_->execute(
          QStringLiteral("INSERT INTO 統計 (tre, Des, Siz, Uni, Qua, Unp, Top, Unc, Toc, Rat, Rem, sn, "
                         "sot) VALUES (?, ?, ?, '式', 1, ?, ?, ?, ?, 1.5, ?, ?, ?)"),
          {l.tre, l.des, l.siz, l.top, l.top, l.toc, l.toc, l.rem, l.sn ? l.sn : paths.indexOf(l.tre) + 1,
           sot_++});
    }
  }
  void lines(int count, const QString& tre = QStringLiteral("Ｑ‧A‧T")) {
    std::vector<Line> out;
    for (int i = 1; i <= count; ++i)
      out.push_back({tre, QStringLiteral("品%1").arg(i), {}, 100.0 * i, 10.0 * i});
    add(out);
  }
  Worksheet& print(quotemodel::PrintOptions options, int estimate = 0, bool pricesHidden = false) {
    document.setRights(pricesHidden, false);
    PrintInput input{document, options, ranges, false, {}};
    PrintRun run(input, *sta_);
    run.book = book_.get();
    run.LineEstimate = estimate;
    run.progress = progress;
    writeDetailSheet(run);
    return book_->worksheet(options.NoCover ? 1 : 2);
  }

  void execute(const QString& statement) { sta_->execute(statement); }

  quotemodel::QuotationDocument document;
  shell::PrintRanges ranges;
  std::function<void(int, int)> progress;

 private:
  QTemporaryDir dir_;
  std::shared_ptr<db::Database> sta_;
  std::unique_ptr<Workbook> book_;
  int sot_ = 1;
};

const QString kEstimate = QStringLiteral("PrintQ/報價單.xlsx");
const QString kSingle = QStringLiteral("PrintNF/單張報價單.xlsx");

TEST(DetailRowCounter, CountedRowsFillEachBlockThenJumpTheFooter) {
  DetailRowCounter rows(shell::PrintRanges{}.detail, false);
  std::map<int, int> rowOf;
  for (int n = 1; n <= 61; ++n) {
    rowOf[n] = rows.row();
    rows.pageStep();
  }
  EXPECT_EQ(rowOf[1], 8);
  EXPECT_EQ(rowOf[30], 37);
  EXPECT_EQ(rowOf[31], 40);
  EXPECT_EQ(rowOf[60], 69);
  EXPECT_EQ(rowOf[61], 72);

  DetailRowCounter single(shell::PrintRanges{}.detail, true);
  for (int n = 1; n <= 40; ++n) single.pageStep();
  EXPECT_EQ(single.row(), 48) << "a single sheet steps by one";
}

TEST(DetailSheet, TheWorkedExampleNumbersHeadingsWithinTheirParents) {
  Detail d(kEstimate);
  d.add({{"Ｑ‧A‧T1", "甲", "規1", 100, 0},
         {"Ｑ‧A‧T1", "乙", "", 200, 0},
         {"Ｑ‧A‧T2", "丙", "", 300, 0},
         {"Ｑ‧B‧T1", "丁", "", 400, 0}});
  Worksheet& s = d.print({});
  const QStringList expected = {"壹|A|",    "一| T1|",   "1|甲規1|100", "2|乙|200", "|小計|300",
                                "二| T2|",  "1|丙|300",  "|小計|300",   "貳|B|",    "一| T1|",
                                "1|丁|400", "|小計|400", "||"};
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_EQ(text(s, 8 + i, 1) + "|" + text(s, 8 + i, 2) + "|" + text(s, 8 + i, 6), expected[i]) << i;
  EXPECT_TRUE(s.vPageBreaks().positions().contains(11)) << "before the column after J";
}

TEST(DetailSheet, HeadingsAtEachChangeOfPath) {
  struct Case {
    const char* first;
    const char* second;
    QStringList firstHeadings;  // the rows above the first group's line
    QStringList headings;       // the rows between the first group's subtotal and the second group's line
  };
  const Case cases[] = {
      {"Ｑ‧A‧T1", "Ｑ‧A‧T2‧S1", {"壹|A", "一| T1"}, {"二| T2", "A|  S1"}},
      {"Ｑ‧A‧T‧S", "Ｑ‧B‧T‧S", {"壹|A", "一| T", "A|  S"}, {"貳|B", "一| T", "A|  S"}},
      {"Ｑ‧A‧T‧S‧X‧Y", "Ｑ‧A‧T‧S‧X‧Z", {"壹|A", "一| T", "A|  S", "a|   X"}, {}},
      {"Ｑ", "Ｑ‧A", {}, {"壹|A"}},
      {"Ｑ‧A‧‧S", "Ｑ‧A‧‧R", {"壹|A", "一| ", "A|  S"}, {"B|  R"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    Detail d(kEstimate);
    d.add({{c.first, "前", "", 1, 0}, {c.second, "後", "", 2, 0}});
    Worksheet& s = d.print({});
    int row = 8;
    for (const QString& h : c.firstHeadings) {
      EXPECT_EQ(text(s, row, 1) + "|" + text(s, row, 2), h);
      ++row;
    }
    EXPECT_EQ(text(s, row, 1) + "|" + text(s, row, 2), "1|前");
    EXPECT_EQ(text(s, ++row, 2), "小計");
    for (const QString& h : c.headings) {
      ++row;
      EXPECT_EQ(text(s, row, 1) + "|" + text(s, row, 2), h);
    }
    EXPECT_EQ(text(s, row + 1, 1) + "|" + text(s, row + 1, 2), "1|後");
    EXPECT_EQ(text(s, row + 2, 2), "小計");
  }
}

// The page blocks are the ones the list fills, whatever the estimate says; a 小計 never opens a page:
// where the group's last line would end one, it opens the next with its 小計.
TEST(DetailSheet, PageBlocksAreTheOnesTheListFillsAndASubtotalStaysWithItsGroup) {
  struct Case {
    int lines, estimate;
    QList<int> breaks;
    int subtotalRow;
  };
  // Two headings, the lines and a subtotal: 27 lines fill the first block to row 37 exactly.
  for (const Case& c :
       {Case{5, 60, {}, 15}, Case{27, 32, {}, 37}, Case{28, 32, {40}, 41}, Case{35, 0, {40}, 47}}) {
    SCOPED_TRACE(c.lines);
    Detail d(kEstimate);
    d.lines(c.lines);
    Worksheet& s = d.print({}, c.estimate);
    EXPECT_EQ(s.hPageBreaks().positions(), c.breaks);
    EXPECT_EQ(text(s, c.subtotalRow, 2), "小計");
    EXPECT_EQ(text(s, c.subtotalRow - 1, 1), QString::number(c.lines)) << "the group's last line above it";
    if (c.lines == 28) {
      EXPECT_EQ(text(s, 37, 2), "") << "the row the last line left";
    }
    if (c.lines == 35) {
      EXPECT_EQ(text(s, 37, 1), "28") << "two headings and 28 lines fill the first block";
      EXPECT_EQ(text(s, 40, 1), "29");
      EXPECT_EQ(text(s, 40, 2), "品29");
    }
  }
}

// A group's last line that would end a page takes the headings right above it to the next page, so
// they never stand at a page's foot without their line.
TEST(DetailSheet, TheHeadingsAboveAMovedLastLineMoveWithIt) {
  Detail d(kEstimate);
  d.lines(24);
  d.add({{"Ｑ‧B‧U", "末", "", 100, 0}});
  Worksheet& s = d.print({});
  // Rows 8-34: the first group's headings, 24 lines and 小計; B and U with their line would fill 35-37.
  EXPECT_EQ(text(s, 34, 2), "小計");
  EXPECT_EQ(text(s, 35, 2), "");
  EXPECT_EQ(text(s, 40, 2), "B");
  EXPECT_EQ(text(s, 41, 2), " U");
  EXPECT_EQ(text(s, 42, 2), "末");
  EXPECT_EQ(text(s, 43, 2), "小計");
  EXPECT_EQ(s.hPageBreaks().positions(), QList<int>{40});
}

// A name the template's shrink would print below 8 points wraps in a taller row on the single sheet and
// is cut on the page blocks, whose rows keep their height; the cell keeps the whole text either way. A
// name that fits at 8 points or more is left to the template's shrink.
TEST(DetailSheet, ALongNameWrapsOnTheSingleSheetAndIsCutOnPageBlocks) {
  const QString longName = QString(95, QChar(u'長'));
  const QString fitting = QStringLiteral("木作隔間牆 9mm矽酸鈣板");
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single);
    Detail d(single ? kSingle : kEstimate);
    d.add({{"Ｑ‧A", longName, "", 100, 0}, {"Ｑ‧A", fitting, "", 100, 0}});
    quotemodel::PrintOptions o;
    o.NoCover = single;
    Worksheet& s = d.print(o);
    auto cut = s.cell(9, 2);
    EXPECT_EQ(cut.text(), longName);
    EXPECT_FALSE(cut.shrinkToFit());
    EXPECT_EQ(cut.wrapText(), single);
    EXPECT_EQ(cut.font().size(), s.cell(10, 2).font().size()) << "never printed smaller";
    if (single) {
      EXPECT_GE(s.rowHeight(9), 5 * s.rowHeight(10)) << "room for its lines";
    } else {
      EXPECT_EQ(s.rowHeight(9), s.rowHeight(10));
    }
    EXPECT_TRUE(s.cell(10, 2).shrinkToFit());
    EXPECT_FALSE(s.cell(10, 2).wrapText());
  }
}

TEST(DetailSheet, APathWithAnApostropheGetsItsOwnSums) {
  Detail d(kEstimate);
  d.add({{"Ｑ‧A", "甲", "", 100, 0}, {"Ｑ‧O'Neil", "乙", "", 250, 0}, {"Ｑ‧O'Neil", "丙", "", 50, 0}});
  Worksheet& s = d.print({});
  EXPECT_EQ(text(s, 10, 6), "100");
  EXPECT_EQ(text(s, 11, 2), "O'Neil");
  EXPECT_EQ(text(s, 14, 2), "小計");
  EXPECT_EQ(text(s, 14, 6), "300");
}

// Only a hand-made statistics table splits a path's lines into two runs: each run closes with a subtotal
// of the whole path.
TEST(DetailSheet, APathInTwoRunsGetsTwoSubtotalsWithItsFullSums) {
  Detail d(kEstimate);
  d.add({{"Ｑ‧A", "甲", "", 100, 0, {}, 1},
         {"Ｑ‧B", "乙", "", 250, 0, {}, 2},
         {"Ｑ‧A", "丙", "", 50, 0, {}, 3}});
  Worksheet& s = d.print({});
  const QStringList expected = {"壹|A|",     "1|甲|100", "|小計|150", "貳|B|",     "1|乙|250",
                                "|小計|250", "參|A|",    "1|丙|50",   "|小計|150", "||"};
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_EQ(text(s, 8 + i, 1) + "|" + text(s, 8 + i, 2) + "|" + text(s, 8 + i, 6), expected[i]) << i;
}

// The walk reports each line written, headings and subtotals aside, on either list.
TEST(DetailSheet, ReportsProgressPerLine) {
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat);
    Detail d(flat ? kSingle : kEstimate);
    d.add({{"Ｑ‧A", "甲", "", 1, 0}, {"Ｑ‧A", "乙", "", 2, 0}, {"Ｑ‧B", "丙", "", 3, 0}});
    std::vector<std::pair<int, int>> calls;
    d.progress = [&](int done, int total) { calls.emplace_back(done, total); };
    quotemodel::PrintOptions o;
    o.NoCover = o.FlatList = flat;
    d.print(o);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  }
}

// A statistics database without its line query ends the print with the database's error.
TEST(DetailSheet, AMissingLineQueryIsTheDatabasesError) {
  Detail d(kEstimate);
  d.lines(2);
  d.execute(QStringLiteral("DROP VIEW temp.AlbyP"));  // the connection's own query
  d.execute(QStringLiteral("DROP VIEW main.AlbyP"));  // and the stored one behind it
  EXPECT_THROW(d.print({}), db::DbError);
}

TEST(DetailSheet, FlagsDecideThePriceCostAndNoteCells) {
  struct Case {
    bool blank, cost, hidden, costLayout;
    QString line;      // columns E to J of the line row
    QString subtotal;  // columns F, H and I of the subtotal row
  };
  // Without the price right the prices stay out whatever BlankPrices says, and so does the subtotal's
  // difference; its cost sum shows with the cost right, as the lines' costs do. A subtotal with nothing
  // to show is left out.
  const Case cases[] = {
      {false, false, false, false, "100|100|備|||", "100||"},
      {false, false, false, true, "100|100||||備", "100||"},
      {false, true, false, false, "100|100|備|40|1.5|", "100|40|60"},
      {false, true, false, true, "100|100|40|40|1.5|備", "100|40|60"},
      {true, false, false, false, "||備|||", "||"},
      {true, false, false, true, "|||||備", "||"},
      {true, true, false, false, "||備|40||", "|40|60"},
      {true, true, false, true, "||40|40||備", "|40|60"},
      {false, false, true, false, "||備|||", "||"},
      {false, false, true, true, "|||||備", "||"},
      {false, true, true, false, "||備|40||", "|40|"},
      {false, true, true, true, "||40|40||備", "|40|"},
      {true, false, true, false, "||備|||", "||"},
      {true, false, true, true, "|||||備", "||"},
      {true, true, true, false, "||備|40||", "|40|"},
      {true, true, true, true, "||40|40||備", "|40|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blank << c.cost << c.hidden << c.costLayout);
    Detail d(c.costLayout ? QStringLiteral("PrintC/成本分析.xlsx") : kEstimate);
    d.add({{"Ｑ‧A", "甲", "", 100, 40, "備"}});
    quotemodel::PrintOptions o;
    o.BlankPrices = c.blank;
    o.CostColumns = c.cost;
    o.CostLayout = c.costLayout;
    Worksheet& s = d.print(o, 0, c.hidden);
    QStringList line, sub;
    for (int col = 5; col <= 10; ++col) line << text(s, 9, col);
    for (int col : {6, 8, 9}) sub << text(s, 10, col);
    EXPECT_EQ(line.join("|"), c.line);
    EXPECT_EQ(sub.join("|"), c.subtotal);
  }
}

TEST(DetailSheet, TheFlatListNumbersEveryLineAndLeavesBlankPricesToTheTemplate) {
  Detail d(kSingle);
  d.add({{"Ｑ‧A", "甲", "", 100, 0}, {"Ｑ‧B", "乙", "", 200, 0}});
  quotemodel::PrintOptions o;
  o.NoCover = o.FlatList = o.BlankPrices = true;
  d.ranges.detail.output.right = "G";
  Worksheet& s = d.print(o);
  EXPECT_EQ(s.vPageBreaks().positions(), QList<int>{8}) << "before the column after G";
  EXPECT_EQ(text(s, 8, 1) + "|" + text(s, 8, 2) + "|" + text(s, 8, 5), "1|甲|");
  EXPECT_EQ(text(s, 9, 1) + "|" + text(s, 9, 2) + "|" + text(s, 9, 6), "2|乙|");
  EXPECT_EQ(text(s, 13, 2), "    合  計");
  EXPECT_EQ(text(s, 37, 1), "總價合計:新台幣");
  EXPECT_TRUE(s.hPageBreaks().positions().isEmpty());
}

quotemodel::PageEnd closingFigures(const QString& quoted) {
  quotemodel::PageEnd pe;
  pe.notes = {"註一", "", "註三", "", "註五"};
  pe.designCounted = 0;
  pe.supervisionCounted = 1;
  pe.supervisionFee = {QStringLiteral("監工費"), false, "25", "800", "20000"};
  pe.taxCounted = 0;
  pe.totalBeforeTax = "1500";
  pe.quotedTotal = quoted;
  return pe;
}

TEST(DetailSheet, TheSingleSheetClosesWithFeesTotalsNotesAndWords) {
  struct Case {
    int lines;
    QString quoted;
    bool hidden;
    int e;      // the row after the list
    int notes;  // the first note's row
    int words;
    QString wordsText, figure;
  };
  const Case cases[] = {
      {3, "1500", false, 14, 32, 37, "總價合計:新台幣壹仟伍佰元整(未稅)", "NT:$1,500-"},
      {40, "1500", false, 51, 57, 62, "總價合計:新台幣壹仟伍佰元整(未稅)", "NT:$1,500-"},
      {3, "-1500", false, 14, 32, 37, "總價合計:新台幣負壹仟伍佰元整(未稅)", "NT:$-1,500-"},
      // Without the price right no row stands with a caption alone: no 小計, 合計 or words; the notes
      // keep their rows.
      {3, "1500", true, 13, 32, 37, "", ""},
      // A 總價 with cents (an older file's) prints whole, half to even, as the words and figure do.
      {3, "1502.5", false, 14, 32, 37, "總價合計:新台幣壹仟伍佰零貳元整(未稅)", "NT:$1,502-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Detail d(kSingle);
    d.lines(c.lines);
    d.document.setPageEnd(closingFigures(c.quoted));
    quotemodel::PrintOptions o;
    o.NoCover = true;
    Worksheet& s = d.print(o, 0, c.hidden);
    EXPECT_EQ(text(s, c.e - 1, 2) == "小計", !c.hidden);
    EXPECT_EQ(text(s, c.e + 1, 2), "");
    EXPECT_EQ(text(s, c.e + 2, 2), c.hidden ? "" : "監工費\t800元/坪");
    EXPECT_EQ(text(s, c.e + 2, 4), c.hidden ? "" : "25") << "the fee's base stays where it is";
    EXPECT_EQ(text(s, c.e + 2, 5), "");
    EXPECT_EQ(text(s, c.e + 2, 6), c.hidden ? "" : "20000") << "under 金額, above the totals";
    EXPECT_EQ(text(s, c.e + 3, 2), c.hidden ? "" : "    合  計");
    EXPECT_EQ(text(s, c.e + 3, 6), c.hidden ? "" : "1500");
    EXPECT_EQ(text(s, c.e + 4, 2), "") << "no tax row without tax";
    EXPECT_EQ(text(s, c.e + 5, 2), c.hidden ? "" : "    總  價");
    EXPECT_EQ(text(s, c.e + 5, 6), c.hidden ? "" : c.figure.mid(4).chopped(1).remove(','));
    EXPECT_EQ(text(s, c.notes, 1), "註一");
    EXPECT_EQ(text(s, c.notes + 4, 1), "註五");
    EXPECT_EQ(text(s, c.words, 1), c.wordsText);
    EXPECT_EQ(text(s, c.words, 6), c.figure);
  }
}

// A tax that counts but whose figure is empty cannot be converted: the label stands without an amount,
// and the rows below keep their places.
TEST(DetailSheet, AnEmptyTaxFigureLeavesTheTaxAmountUnwritten) {
  for (const QString& tax : {QString(), QStringLiteral("  "), QStringLiteral("75")}) {
    SCOPED_TRACE(tax.toStdString());
    Detail d(kSingle);
    d.lines(3);
    quotemodel::PageEnd pe = closingFigures("1575");
    pe.taxCounted = 1;
    pe.tax = tax;
    d.document.setPageEnd(pe);
    quotemodel::PrintOptions o;
    o.NoCover = true;
    Worksheet& s = d.print(o);
    const int e = 14;
    EXPECT_EQ(text(s, e + 4, 2), "    稅  金");
    EXPECT_EQ(text(s, e + 4, 6), tax == "75" ? "75" : "");
    EXPECT_EQ(text(s, e + 5, 2), "    總  價");
    EXPECT_EQ(text(s, e + 5, 6), "1575");
    EXPECT_EQ(text(s, 37, 1), "總價合計:新台幣壹仟伍佰柒拾伍元整(含稅)");
  }
}

}  // namespace
}  // namespace tavo::excelprint

namespace tavo::excelprint {
namespace {

// `row` printed from `data` and saved in `dir`, with the price figures its statistics hold: unit prices,
// amounts, path, area and work-type sums, the fees and the page-end totals.
struct PrintedFigures {
  QString xlsx;
  std::set<double> figures;
};

PrintedFigures savePrint(const PrintEntryRow& row, const quotefile::QuotationFileData& data,
                         const QTemporaryDir& dir, bool pricesHidden) {
  quotemodel::QuotationDocument document;
  EXPECT_TRUE(document.fromFileData(data));
  const SavedPrint print = printAndSave(row, document, pricesHidden, dir.path());
  db::Database* sta = print.sta.get();
  PrintedFigures out{print.xlsx, {}};
  for (auto rs = sta->openRecordset(QStringLiteral("SELECT Unp, Top, tre FROM 統計"), {},
                                    db::RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    out.figures.insert({rs.number(0), rs.number(1), quotereports::readPathSums(*sta, rs.text(2)).SumTop});
  for (const auto query : {quotereports::GroupQuery::Aot, quotereports::GroupQuery::T})
    for (const quotereports::StatisticsGroup& g : quotereports::readStatisticsGroups(*sta, query))
      out.figures.insert(g.SumTop);
  const quotemodel::PageEnd& pe = document.pageEnd();
  for (const QString& f : {pe.totalBeforeTax, pe.tax, pe.totalWithTax, pe.quotedTotal, pe.designFee.amount,
                           pe.supervisionFee.amount, pe.supervisionFee.rate})
    out.figures.insert(text::readNumber(f));
  out.figures.erase(0);
  // A group's cost sum is the cost right's to show: a price of the same figure cannot be told from it.
  for (auto rs = sta->openRecordset(QStringLiteral("SELECT tre FROM 統計"), {}, db::RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    out.figures.erase(quotereports::readPathSums(*sta, rs.text(0)).SumToc);
  return out;
}

// Each quotation print run as a user without the price right: no unit price, amount, group sum or page-end
// figure of the quotation, as a number, grouped figure or words, is in any cell of any sheet.
TEST(DetailSheet, NoPriceFigureReachesAPrintWithoutThePriceRight) {
  const quotefile::ReadResult read = quotefile::readQuotationFile(
      tavo::test::testSourcePath(u"excelprint/cases/area-cover-estimate/quotation.tvo"));
  ASSERT_TRUE(read.ok());
  for (const PrintEntryRow& row : printEntries()) {
    if (row.procedure != PrintProcedure::Quotation) continue;
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    const auto [xlsx, figures] = savePrint(row, read.data, dir, true);
    Workbook book = Workbook::open(xlsx);
    ASSERT_GE(figures.size(), 5u);
    for (int s = 1; s <= book.worksheetCount(); ++s)
      for (const workbook::UsedCell& c : book.worksheet(s).usedCells()) {
        if (c.value.typeId() == QMetaType::Double) {
          EXPECT_FALSE(figures.count(c.value.toDouble())) << s << " " << c.row << " " << c.column;
          continue;
        }
        const QString t = c.value.toString();
        for (const double f : figures) {
          if (f < 100) continue;
          EXPECT_FALSE(t.contains(text::GroupThousands(static_cast<long long>(f)))) << t.toStdString();
          EXPECT_FALSE(t.contains(quotereports::AmountInWords(f))) << t.toStdString();
        }
      }
  }
}

// A number as a whole figure, plain or grouped: 3917 in "3917", "3,917" or "3,917.00", not in "13917".
bool showsFigure(const QString& text, double figure) {
  for (const QString& form : {QString::number(figure, 'f', 0), text::GroupThousands(std::llround(figure))}) {
    const QRegularExpression whole(QStringLiteral("(?<![\\d.,])") + QRegularExpression::escape(form) +
                                   QStringLiteral("(?!\\d|,\\d)"));
    if (whole.match(text).hasMatch()) return true;
  }
  return false;
}

// Prices whose figures no cost, quantity or other price shares: 客廳 has 木作工程 of 47168 and 油漆工程 of
// 9427, 主臥室 木作工程 of 41345; both fees count.
QByteArray distinctivePrices() {
  return text::toCp950(QStringLiteral(
      "0n\r\n[Title]\r\n林美華\r\n林宅新裝修\r\n王小明\r\n室內裝修\r\n1150301_"
      "\r\n台北市大安區信義路三段100號\r\n"
      "115/03/"
      "01\r\n\r\n[Tree]\r\nＱ‧客廳‧木作工程\r\nＱ‧客廳‧油漆工程\r\nＱ‧主臥室‧木作工程\r\n\r\n[Grid]\r\n"
      "Ｑ‧客廳‧木作工程|平頂天花板|矽酸鈣板|坪|7|3917|27419|2111|14777|1.86|含角材|\r\n"
      "Ｑ‧客廳‧木作工程|造型隔間牆||尺|3|6583|19749|4222|12666|1.56||\r\n"
      "Ｑ‧客廳‧油漆工程|批土 面漆||坪|11|857|9427|333|3663|2.57||\r\n"
      "Ｑ‧主臥室‧木作工程|系統衣櫃||尺|5|8269|41345|5444|27220|1.52|另計五金|\r\n"
      "\r\n[PageEndPs]\r\n本報價有效期限30天\r\n\r\n\r\n\r\n\r\n\r\n[D&L]\r\n設計費,True,97940,0.05,4897\r\n"
      "監工費,False,13,977,12701\r\n115538:5%:5777:121315:-315:121000\r\n1,1,1\r\n"));
}

// Each quotation print for a user without the price right, as a real spreadsheet program prints it: no
// price figure of the quotation, nor its words, is in any cell or in the PDF's text, while the lines and
// the costs are.
TEST(DetailPdf, NoPriceFigureReachesThePdfOfAnyQuotationPrintWithoutThePriceRight) {
  const quotefile::ReadResult read = quotefile::readQuotationFile(distinctivePrices());
  ASSERT_TRUE(read.ok()) << read.errorText.toStdString();
  QTemporaryDir dir;
  QStringList outputs, names;
  QList<bool> forms;
  std::set<double> figures;
  for (const PrintEntryRow& row : printEntries()) {
    if (row.procedure != PrintProcedure::Quotation) continue;
    SCOPED_TRACE(row.name);
    const PrintedFigures print = savePrint(row, read.data, dir, true);
    // Every grouping keeps the painting path, the bedroom's area sum, the fees and the totals.
    for (const double f : {9427.0, 41345.0, 4897.0, 12701.0, 115538.0, 5777.0, 121000.0})
      EXPECT_TRUE(print.figures.count(f)) << f;
    figures.insert(print.figures.begin(), print.figures.end());
    Workbook book = Workbook::open(print.xlsx);
    for (int s = 1; s <= book.worksheetCount(); ++s)
      for (const workbook::UsedCell& c : book.worksheet(s).usedCells())
        for (const double f : print.figures) {
          const bool shown = c.value.typeId() == QMetaType::Double
                                 ? c.value.toDouble() == f
                                 : showsFigure(c.value.toString(), f) ||
                                       c.value.toString().contains(quotereports::AmountInWords(f));
          EXPECT_FALSE(shown) << s << "!" << c.row << "," << c.column << ": " << f;
        }
    outputs << print.xlsx;
    names << QString::fromLatin1(row.name);
    forms << entryOptions(row, {}, true, false, false).BlankForm;
  }
  ASSERT_EQ(outputs.size(), 11);
  // Each PDF is checked against the figures of every grouping: the living room's 木作工程 path and the
  // work type's sum over both areas among them.
  EXPECT_TRUE(figures.count(47168) && figures.count(88513));

  if (QStandardPaths::findExecutable("soffice").isEmpty() ||
      QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "soffice or pdftotext is not installed";
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(outputs, dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), outputs.size()) << error.toStdString();
  for (int i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    const QString text = tavo::test::pdfText(pdfs[i]);
    EXPECT_TRUE(text.contains(QStringLiteral("系統衣櫃"))) << text.toStdString();
    // The words of the total stand only on a blank estimate, a form filled in by hand.
    EXPECT_EQ(text.contains(QStringLiteral("總價合計:新台幣")), forms[i]) << text.toStdString();
    if (names[i] == "mPac" || names[i] == "mPwc" || names[i] == "mPwac") {
      EXPECT_TRUE(showsFigure(text, 27220)) << "the cost amount of 系統衣櫃";
    }
    for (const double f : figures) {
      EXPECT_FALSE(showsFigure(text, f)) << f;
      EXPECT_FALSE(text.contains(quotereports::AmountInWords(f))) << f;
    }
  }
}

// A single sheet of 40 lines runs past its page; in the PDF (one table row a line) its last subtotal is
// followed by the fees and the totals that add up (合計, 稅金, 折扣, 總價), then the notes, then the words
// with the quoted total.
TEST(DetailPdf, AFortyLineSingleSheetEndsWithItsTotalsNotesAndWords) {
  if (QStandardPaths::findExecutable("soffice").isEmpty() ||
      QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "soffice or pdftotext is not installed";
  const quotefile::ReadResult read = quotefile::readQuotationFile(
      tavo::test::testSourcePath(u"excelprint/cases/detail-single-sheet-forty-lines/quotation.tvo"));
  ASSERT_TRUE(read.ok());
  QTemporaryDir dir;
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(
      {savePrint(printEntry(PrintEntry::mPs), read.data, dir, false).xlsx}, dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  const QString text = tavo::test::pdfText(pdfs[0], true);
  SCOPED_TRACE(text.toStdString());
  EXPECT_GE(text.count(QChar('\f')), 2) << "more than one page";
  qsizetype at = text.indexOf(QStringLiteral("品項40"));
  ASSERT_GE(at, 0);
  for (const char* next : {"小計", "4,820", "監工費", "合", "30,190", "稅", "1,510", "折", "-409", "總",
                           "31,291", "本報價有效期限30天", "付款方式: 簽約30%, 完工70%",
                           "總價合計:新台幣參萬壹仟貳佰玖拾壹元整(含稅)", "NT:$31,291-"}) {
    SCOPED_TRACE(next);
    const qsizetype found = text.indexOf(QString::fromUtf8(next), at);
    EXPECT_GT(found, at);
    if (found > at) at = found;
  }
}

}  // namespace
}  // namespace tavo::excelprint

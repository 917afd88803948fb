// The continuous print on the delivered one-sheet template: how many rows it reserves, what the grown rows
// look like, what a real spreadsheet program prints of a long quotation, and what stays out of it without
// the price right.
#include "excelprint/continuous.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "dialogs_print_host.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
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

using quotemodel::QuoteTree;
using workbook::Workbook;
using workbook::Worksheet;

const QString kSingle = QStringLiteral("PrintNF/單張報價單.xlsx");

QString path(const QStringList& names) {
  return (QStringList{QuoteTree::RootKey} + names).join(QuoteTree::PathSeparator);
}
QString path(const char* names) { return path(QString::fromUtf8(names).split('/')); }

// A line of the quotation: quantity and unit price, the amount worked out as the editor does.
quotefile::FileRow line(const QString& leaf, const QString& name, int quantity, int price) {
  quotefile::FileRow row;
  row[0] = leaf;
  row[1] = name;
  row[3] = QStringLiteral("式");
  row[4] = QString::number(quantity);
  row[5] = QString::number(price);
  row[6] = QString::number(quantity * price);
  row[7] = QString::number(price / 2);
  row[8] = QString::number(quantity * (price / 2));
  row[9] = QStringLiteral("2");
  return row;
}

// One print of the continuous entry, from the options it sets to the saved workbook.
struct ContinuousPrint {
  QTemporaryDir dir;
  quotemodel::QuotationDocument document;
  std::shared_ptr<db::Database> sta;
  shell::PrintRanges ranges;
  int estimate = 0;

  QString print(const quotefile::QuotationFileData& data, bool pricesHidden = false,
                const QString& templateName = kSingle) {
    EXPECT_TRUE(document.fromFileData(data));
    document.setRights(pricesHidden, false);
    const PrintEntryRow& row = printEntry(PrintEntry::mPscon);
    PrintInput input{document,
                     entryOptions(row, {}, pricesHidden, false, document.model().NoAreaLevel),
                     ranges,
                     false,
                     {}};
    shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, dir.filePath("sta.mdb"));
    sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, dir.filePath("sta.mdb"));
    PrintRun run(input, *sta);
    PrintHost host;
    preparePrint(row.procedure, run, host);
    estimate = run.LineEstimate;
    Workbook book = fillTemplate(row.procedure, run, tavo::test::dataBuildPath(u"/") + templateName);
    const QString out = dir.filePath(QStringLiteral("continuous.xlsx"));
    book.saveAs(out);
    return out;
  }
};

quotefile::QuotationFileData quotation(bool noAreaLevel, const QStringList& leaves,
                                       const QList<quotefile::FileRow>& rows) {
  quotefile::QuotationFileData d;
  d.noAreaLevel = noAreaLevel;
  d.quoteNumber = QStringLiteral("1151212_");
  d.quoteDate = QStringLiteral("115/12/12");
  d.leafPaths = leaves;
  d.rows = rows;
  return d;
}

// One line in each leaf, in leaf order.
quotefile::QuotationFileData oneLineEach(bool noAreaLevel, const QStringList& leaves) {
  QList<quotefile::FileRow> rows;
  for (const QString& leaf : leaves) rows << line(leaf, QStringLiteral("品"), 1, 100);
  return quotation(noAreaLevel, leaves, rows);
}

TEST(ContinuousEstimate, ReservesExactlyTheRowsTheWalkWritesAndTheClosingBlock) {
  struct Case {
    const char* what;
    bool noAreaLevel;
    QStringList leaves;
    int estimate;
  };
  const Case cases[] = {
      // Two paths: a heading, a line and a subtotal each, 13 for the closing block.
      {"work types", true, {path("W1"), path("W2")}, 6 + 13},
      // A leaf without lines gets no row.
      {"an empty leaf", true, {path("W1"), path("W2"), path("W3")}, 6 + 13},
      // The areas leave the paths: W1 of both areas is one path under one heading, two lines, a subtotal.
      {"areas", false, {path("P1/W1"), path("P2/W1")}, 4 + 13},
      // Lines right under an area keep the area as their heading.
      {"an area without work types", false, {path("P1"), path("P2/W")}, 6 + 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quotefile::QuotationFileData data = oneLineEach(c.noAreaLevel, c.leaves);
    if (QString(c.what) == "an empty leaf") data.rows.removeLast();
    ContinuousPrint p;
    p.print(data);
    EXPECT_EQ(p.estimate, c.estimate);
  }
}

// 40 lines want 55 rows: 25 rows are inserted at row 10. They look like row 9; the template's rows from
// row 10 down arrive 25 rows lower with their formats and heights, and nothing of the header moves.
TEST(ContinuousGrowth, InsertedRowsTakeRowNineAndTheRestMovesDownWhole) {
  for (const QString& templateName : {kSingle, QStringLiteral("test/單張下有字.xlsx")}) {
    SCOPED_TRACE(templateName.toStdString());
    QList<quotefile::FileRow> rows;
    for (int i = 1; i <= 40; ++i) rows << line(path("W"), QStringLiteral("品%1").arg(i), 1, 100);
    ContinuousPrint p;
    Workbook out = Workbook::open(p.print(quotation(true, {path("W")}, rows), false, templateName));
    Workbook original = Workbook::open(tavo::test::dataBuildPath(u"/") + templateName);
    Worksheet& s = out.worksheet(1);
    Worksheet& t = original.worksheet(1);
    ASSERT_EQ(p.estimate, 55);
    constexpr int inserted = 25;
    for (int column = 1; column <= 10; ++column) {
      SCOPED_TRACE(column);
      for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(s.cell(row, column).styleIndex(), t.cell(row, column).styleIndex());
      for (int row = 10; row < 10 + inserted; ++row) {
        EXPECT_EQ(s.cell(row, column).styleIndex(), t.cell(9, column).styleIndex()) << row;
        EXPECT_EQ(s.rowHeight(row), t.rowHeight(9)) << row;
      }
      for (int row = 10; row <= 40; ++row) {
        // The notes (rows 58 to 62 of column A) are set left-aligned.
        const bool note = column == 1 && row + inserted >= 58 && row + inserted <= 62;
        if (!note) {
          EXPECT_EQ(s.cell(row + inserted, column).styleIndex(), t.cell(row, column).styleIndex()) << row;
        }
        EXPECT_EQ(s.rowHeight(row + inserted), t.rowHeight(row)) << row;
      }
      EXPECT_EQ(s.columnHidden(column), t.columnHidden(column));
    }
    EXPECT_EQ(s.cell(38 + inserted, 1).text(), t.cell(38, 1).text());
    // The words run over the columns right of their cell as one text.
    EXPECT_EQ(s.mergedRanges(), t.mergedRanges() << QStringLiteral("C57:G57"));
    EXPECT_EQ(s.pageSetup().printTitleRows(), t.pageSetup().printTitleRows());
    EXPECT_EQ(s.vPageBreaks().positions(), QList<int>{14}) << "before the column four right of J";
    // The lines run on over the inserted rows: heading, 40 items, 小計, then the closing block.
    EXPECT_EQ(s.cell(48, 1).text(), "40");
    EXPECT_EQ(s.cell(49, 2).text(), QStringLiteral("小計"));
    EXPECT_EQ(s.cell(54, 2).text(), QStringLiteral("    合  計"));
  }
}

// The page ends four columns right of the detail footer's right column; past Z there is no column to
// break before.
TEST(ContinuousBreak, FourColumnsRightOfTheFooterRangeAndNonePastZ) {
  const std::pair<const char*, QList<int>> cases[] = {
      {"G", {11}}, {"J", {14}}, {"V", {26}}, {"W", {}}, {"Z", {}}};
  for (const auto& [right, breaks] : cases) {
    SCOPED_TRACE(right);
    ContinuousPrint p;
    p.ranges.detail.footer.right = QString::fromLatin1(right);
    Workbook out = Workbook::open(p.print(oneLineEach(true, {path("W")})));
    EXPECT_EQ(out.worksheet(1).vPageBreaks().positions(), breaks);
  }
}

// The frame's failures as the continuous print meets them: each shows its message, and the print leaves
// nothing in output/.
TEST(ContinuousFrame, EachFailureShowsItsMessageAndLeavesNothingInOutput) {
  class Host : public DialogsPrintHost {
   public:
    bool installed = true;
    bool spreadsheetProgramInstalled() override { return installed; }
    shell::Company readCompany() override { return {}; }
  };
  enum Fault { NoProgram, NoStatistics, MissingTemplate, LineAreaBelowRow9, NoLineList, OutputBlocked };
  struct Case {
    Fault fault;
    PrintStatus status;
    QString message;  // the start of the message
    ui::Icon icon;
  };
  const QString output = tavo::test::programFolder() + "/output";
  const QString missing = tavo::test::programFolder() + "/PrintNF/沒有這個.xlsx";
  const db::DbError staError(3049, QStringLiteral("無法開啟資料庫 sta.mdb"));
  const Case cases[] = {
      {NoProgram, PrintStatus::NoSpreadsheetProgram, QStringLiteral("系統偵測無 Excel\r\n無法列印"),
       ui::Icon::Exclamation},
      {NoStatistics, PrintStatus::NoStatistics, staError.numberAndDescription(), ui::Icon::Exclamation},
      {MissingTemplate, PrintStatus::Failed, QStringLiteral("找不到列印範本：\r\n") + missing,
       ui::Icon::Exclamation},
      {LineAreaBelowRow9, PrintStatus::BadRanges,
       QStringLiteral("列印範圍設定錯誤\r\n明細設定 輸出範圍 左上 列：「10」"), ui::Icon::Exclamation},
      {NoLineList, PrintStatus::Failed, QString(), ui::Icon::Critical},
      {OutputBlocked, PrintStatus::Failed, QString(), ui::Icon::Critical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.fault));
    QDir(output).removeRecursively();
    QFile::remove(output);
    ContinuousPrint p;
    ASSERT_TRUE(p.document.fromFileData(oneLineEach(true, {path("W")})));
    PrintInput input{
        p.document, entryOptions(printEntry(PrintEntry::mPscon), {}, false, false, true), {}, false, {}};
    if (c.fault == LineAreaBelowRow9) input.ranges.detail.output.top = "10";
    shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, p.dir.filePath("sta.mdb"));
    auto sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, p.dir.filePath("sta.mdb"));
    if (c.fault == NoLineList) sta->executeScript("DROP VIEW temp.AlbyP; DROP VIEW main.AlbyP");
    if (c.fault == OutputBlocked) tavo::test::writeFile(output, "a file where the folder belongs");
    Host host;
    host.installed = c.fault != NoProgram;
    ui::ScopedScriptedDialogs dialogs;
    // Only a template chosen in the dialog gets that far.
    if (c.fault == MissingTemplate || c.fault == OutputBlocked)
      dialogs.choose(c.fault == MissingTemplate ? missing : tavo::test::dataBuildPath(u"/") + kSingle);
    dialogs.answer(ui::Answer::OK);
    const PrintResult result =
        runPrint(PrintProcedure::Continuous, input, c.fault == NoStatistics ? nullptr : sta.get(),
                 c.fault == NoStatistics ? std::optional(staError) : std::nullopt, {}, host);
    EXPECT_EQ(result.status, c.status);
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.last().prompt.startsWith(c.message)) << dialogs.last().prompt.toStdString();
    EXPECT_FALSE(dialogs.last().prompt.isEmpty());
    EXPECT_EQ(dialogs.last().icon, c.icon);
    if (c.fault == OutputBlocked) {
      EXPECT_TRUE(dialogs.last().prompt.contains(output)) << dialogs.last().prompt.toStdString();
      EXPECT_TRUE(QFileInfo(output).isFile());
      QFile::remove(output);
    } else {
      EXPECT_TRUE(QDir(output).isEmpty());
    }
  }
}

// 200 lines in four work types: over several pages, every item once and in order, the closing block after
// the last subtotal on the last page, and no page of columns right of the break.
TEST(ContinuousPdf, TwoHundredLinesPrintInOrderAndCloseOnTheLastPage) {
  if (pdfToolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QList<quotefile::FileRow> rows;
  QStringList leaves;
  for (int w = 0; w < 4; ++w) {
    leaves << path(QStringList{QStringLiteral("工種%1").arg(w)});
    for (int i = 0; i < 50; ++i)
      rows << line(leaves.last(), QStringLiteral("品項%1").arg(w * 50 + i, 3, 10, QChar('0')), 1 + i % 3,
                   250);
  }
  quotefile::QuotationFileData data = quotation(true, leaves, rows);
  data.notes = {QStringLiteral("附註甲"), {}, {}, {}, QStringLiteral("附註戊")};
  ContinuousPrint p;
  const QString xlsx = p.print(data);
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf({xlsx}, p.dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  const QString text = tavo::test::pdfText(pdfs[0]);
  const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 4);

  qsizetype at = -1;
  for (int n = 0; n < 200; ++n) {
    const QString item = QStringLiteral("品項%1").arg(n, 3, 10, QChar('0'));
    const qsizetype found = text.indexOf(item);
    ASSERT_GT(found, at) << item.toStdString();
    EXPECT_EQ(text.indexOf(item, found + 1), -1) << item.toStdString();
    at = found;
  }
  // The labels' blanks are the spreadsheet program's to lay out.
  QString last = pages.last();
  last.remove(QRegularExpression(QStringLiteral("\\s")));
  const qsizetype subtotal = last.lastIndexOf(QStringLiteral("小計"));
  ASSERT_GE(subtotal, 0) << last.toStdString();
  for (const char* closing : {"合計", "稅金", "總價", "總價合計:新台幣", "元整(含稅)", "附註甲", "附註戊"})
    EXPECT_GT(last.indexOf(QString::fromUtf8(closing)), subtotal) << closing;
  // Columns right of the break would print as pages of their own, without lines.
  for (const QString& page : pages)
    EXPECT_TRUE(page.contains(QStringLiteral("品項")) || page.contains(QStringLiteral("附註戊")))
        << page.toStdString();
}

// A quotation whose every price figure is a number found nowhere else, printed for a user without the
// price right: none of them, grouped or in words, in any cell or in what a spreadsheet program prints.
TEST(ContinuousRights, NoPriceFigureReachesTheSheetWithoutThePriceRight) {
  quotefile::QuotationFileData data =
      quotation(false, {path("客廳/木作工程"), path("主臥/油漆工程")},
                {line(path("客廳/木作工程"), QStringLiteral("天花板"), 3, 7919),
                 line(path("客廳/木作工程"), QStringLiteral("隔間牆"), 2, 6173),
                 line(path("主臥/油漆工程"), QStringLiteral("乳膠漆"), 1, 4861)});
  data.designFee = {QStringLiteral("設計費"), true, QStringLiteral("40964"), QStringLiteral("0.07"),
                    QStringLiteral("2867.48")};
  data.supervisionFee = {QStringLiteral("監工費"), false, QStringLiteral("11"), QStringLiteral("913"),
                         QStringLiteral("10043")};
  data.checks = {1, 1, 1};
  data.notes = {QStringLiteral("保固一年"), {}, {}, {}, {}};
  ContinuousPrint p;
  const QString xlsx = p.print(data, true);
  const quotemodel::PageEnd& pe = p.document.pageEnd();
  ASSERT_EQ(pe.totalBeforeTax, "53874") << "the stored fee of 2867.48 counts as 2867";
  // Prices, amounts, subtotals, the fees' bases, rates per 坪 and amounts, and the page end's figures.
  const QList<double> figures = {7919,
                                 6173,
                                 4861,
                                 23757,
                                 12346,
                                 36103,
                                 40964,
                                 2867,
                                 913,
                                 10043,
                                 53874,
                                 2694,
                                 56568,
                                 text::readNumber(pe.tax),
                                 text::readNumber(pe.quotedTotal)};
  auto leaks = [&](const QString& text) {
    for (const double f : figures) {
      const QString plain = QString::number(f, 'f', f == std::floor(f) ? 0 : 2);
      if (text.contains(plain) || text.contains(text::GroupThousands(static_cast<long long>(f))) ||
          text.contains(quotereports::AmountInWords(f)))
        return plain;
    }
    return QString();
  };
  Workbook book = Workbook::open(xlsx);
  bool sawNote = false;
  for (const workbook::UsedCell& c : book.worksheet(1).usedCells()) {
    if (c.value.typeId() == QMetaType::Double)
      EXPECT_FALSE(figures.contains(c.value.toDouble())) << c.row << " " << c.column;
    else
      EXPECT_EQ(leaks(c.value.toString()), QString()) << c.row << " " << c.column;
    sawNote = sawNote || c.value.toString() == QStringLiteral("保固一年");
  }
  EXPECT_TRUE(sawNote) << "the notes are no price";

  if (pdfToolsMissing()) GTEST_SKIP() << "soffice or pdftotext is not installed";
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf({xlsx}, p.dir.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  const QString text = tavo::test::pdfText(pdfs[0]);
  EXPECT_TRUE(text.contains(QStringLiteral("天花板"))) << text.toStdString();
  EXPECT_EQ(leaks(text), QString()) << text.toStdString();
}

}  // namespace
}  // namespace tavo::excelprint

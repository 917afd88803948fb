// The print ranges are checked before a print changes anything.
#include "excelprint/rangecheck.h"

#include <gtest/gtest.h>

#include "dialogs_print_host.h"
#include "excelprint/printframe.h"
#include "platform/ui/scripted_dialogs.h"
#include "quotemodel/quotationdocument.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

// A host that answers "installed" and fails the test on anything a print does after its checks.
class CheckOnlyHost : public DialogsPrintHost {
 public:
  bool spreadsheetProgramInstalled() override { return true; }
  shell::Company readCompany() override {
    ADD_FAILURE() << "the company row was read";
    return {};
  }
  void selectRoot(quotemodel::QuotationDocument&) override { ADD_FAILURE() << "the root was selected"; }
  void busyCursor(bool) override { ADD_FAILURE() << "the cursor changed"; }
};

struct Case {
  PrintProcedure procedure;
  int number;  // t1..t32
  const char* text;
  bool fixedHeader;
  int namedBox;  // 0: the ranges pass
};

constexpr auto Q = PrintProcedure::Quotation;
constexpr auto C = PrintProcedure::Continuous;

const Case kCases[] = {
    {Q, 1, "", false, 1},
    {Q, 17, "g", false, 17},
    {Q, 19, "AA", false, 19},
    {Q, 26, "0", false, 26},
    {Q, 28, "8.5", false, 28},
    {Q, 10, "1048577", false, 10},
    {Q, 10, "-8", false, 10},
    // The first column after the last, the last output row above the first.
    {Q, 9, "H", false, 11},
    {Q, 28, "7", false, 28},
    // The continuous print inserts its rows at row 10 with the format of row 9: both must lie inside
    // the detail output rows.
    {C, 26, "11", false, 26},
    {C, 26, "10", false, 26},
    {C, 26, "9", false, 0},
    {C, 28, "9", false, 28},
    {C, 28, "10", false, 0},
    {Q, 26, "10", false, 0},
    {PrintProcedure::TypePages, 26, "11", false, 0},
    // Placeholder ranges count only while the placeholders are replaced; the continuous print scans
    // the rows above its detail output instead.
    {Q, 5, "x", false, 5},
    {Q, 5, "x", true, 0},
    {Q, 21, "", false, 21},
    {C, 21, "", false, 0},
    {C, 5, "x", false, 0},
    // Read by no print.
    {Q, 13, "?", false, 0},
    {Q, 15, "", false, 0},
    {Q, 29, "12", false, 0},
    // Blanks around a value are allowed.
    {Q, 9, " A ", false, 0},
    {Q, 26, " 8", false, 0},
    // A range or page block of more rows than a page holds, and a footer inside the output rows, would
    // have a print copy and scan rows for minutes.
    {Q, 28, "1048576", false, 28},
    {C, 28, "1048576", false, 28},
    {PrintProcedure::TypePages, 28, "1048576", false, 28},
    {Q, 12, "1048576", false, 12},
    {Q, 4, "201", false, 4},
    {Q, 4, "200", false, 0},
    {Q, 32, "220", false, 32},
    {Q, 32, "207", false, 0},
    {Q, 30, "20", false, 30},
    {Q, 30, "37", false, 30},
    {Q, 14, "30", false, 14},
    {Q, 32, "1048576", false, 32},
};

TEST(PrintRangeCheck, EachBadRangeTextGivesItsMessageAndNothingElse) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(QStringLiteral("t%1 \"%2\" fixed header %3")
                     .arg(c.number)
                     .arg(c.text)
                     .arg(c.fixedHeader)
                     .toStdString());
    QStringList lines = shell::PrintRanges().lines();
    lines[c.number - 1] = QString::fromUtf8(c.text);
    const shell::PrintRanges ranges = shell::PrintRanges::fromLines(lines);
    const QString message = checkPrintRanges(c.procedure, ranges, c.fixedHeader);
    if (c.namedBox == 0) {
      EXPECT_EQ(message, QString());
      continue;
    }
    EXPECT_EQ(message, QStringLiteral("列印範圍設定錯誤\r\n%1：「%2」")
                           .arg(rangeBoxCaption(c.namedBox), ranges.lines()[c.namedBox - 1]));

    // Through the frame: the message alone, before the statistics database is even asked for.
    quotemodel::QuotationDocument document;
    PrintInput input{document, {}, ranges, c.fixedHeader, {}};
    CheckOnlyHost host;
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(ui::Answer::OK);
    const PrintResult result = runPrint(c.procedure, input, nullptr, std::nullopt, {}, host);
    EXPECT_EQ(result.status, PrintStatus::BadRanges);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().prompt, message);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Tavo III"));
  }
}

// A page block at the foot of the sheet: its copy for the next page would pass the last row (1,048,576),
// so the footer's last row is named before the print starts. A block with exactly one copy's room passes.
TEST(PrintRangeCheck, APageBlockWithoutRoomForItsCopyIsRefused) {
  const struct {
    PrintProcedure procedure;
    int topBox;  // t10 (cover) or t26 (detail): the box of the first output row
    int firstOutput, lastOutput, footerTop, footerBottom;
    int namedBox;
  } cases[] = {
      {Q, 26, 1048541, 1048570, 1048571, 1048572, 32},
      {PrintProcedure::TypePages, 26, 1048541, 1048570, 1048571, 1048572, 32},
      {Q, 10, 1048541, 1048570, 1048571, 1048572, 16},
      {C, 10, 1048541, 1048570, 1048571, 1048572, 16},
      {Q, 26, 1048513, 1048542, 1048543, 1048544, 0},
      {Q, 26, 1048513, 1048542, 1048543, 1048545, 32},
      {Q, 10, 1048513, 1048542, 1048543, 1048544, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("t%1 = %2, footer to %3")
                     .arg(c.topBox)
                     .arg(c.firstOutput)
                     .arg(c.footerBottom)
                     .toStdString());
    QStringList lines = shell::PrintRanges().lines();
    lines[c.topBox - 1] = QString::number(c.firstOutput);
    lines[c.topBox + 1] = QString::number(c.lastOutput);
    lines[c.topBox + 3] = QString::number(c.footerTop);
    lines[c.topBox + 5] = QString::number(c.footerBottom);
    const QString message = checkPrintRanges(c.procedure, shell::PrintRanges::fromLines(lines), false);
    if (c.namedBox == 0)
      EXPECT_EQ(message, QString());
    else
      EXPECT_EQ(message, QStringLiteral("列印範圍設定錯誤\r\n%1：「%2」")
                             .arg(rangeBoxCaption(c.namedBox), lines[c.namedBox - 1]));
  }
}

TEST(PrintRangeCheck, BoxesAreNamedAsTheSettingsWindowLabelsThem) {
  EXPECT_EQ(rangeBoxCaption(1), QStringLiteral("首頁設定 表頭範圍 左上 行"));
  EXPECT_EQ(rangeBoxCaption(8), QStringLiteral("首頁設定 變數範圍 右下 列"));
  EXPECT_EQ(rangeBoxCaption(28), QStringLiteral("明細設定 輸出範圍 右下 列"));
}

}  // namespace
}  // namespace tavo::excelprint

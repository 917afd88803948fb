// The placeholder pass over its own test templates: each case gives the ranges, the header values and the
// fixed-header switch, and lists the cells the pass changes. Every other cell keeps the template's value
// and formula, and every cell its style.
#include "excelprint/placeholders.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"

namespace tavo::excelprint {
namespace {

using quotemodel::QuotationHeader;
using workbook::Workbook;

const char* const kTwoSheets = "test/變數範本.xlsx";
const char* const kOneSheet = "test/變數單張.xlsx";

// Every field gets a distinct value, so a placeholder filled from the wrong field shows up as
// wrong text in the listed cells.
QuotationHeader defaultHeader() {
  QuotationHeader h;
  h.customerName = QStringLiteral("林先生");
  h.caseName = QStringLiteral("新居裝修");
  h.siteAddress = QStringLiteral("台北市");
  h.customerTel = QStringLiteral("02-1");
  h.customerFax = QStringLiteral("02-2");
  h.customerContact = QStringLiteral("林小姐");
  // splitDateParts makes {"115","1","5"} of this date, which fills the cover's C1 "#年#/#月#/#日#" as
  // "115/1/5".
  h.quoteDate = QStringLiteral("115/1/5");
  h.quoteNumber = QStringLiteral("1150105_01");
  h.salesperson = QStringLiteral("王大明");
  h.category = QStringLiteral("不是變數");
  return h;
}

// These values turn up in D1 of worksheet 1 and in A1 and A2 of worksheet 2 in kDefaultChanges.
const shell::Company kCompany{QStringLiteral("築夢"), QStringLiteral("信義路"),   QStringLiteral("02-3"),
                              QStringLiteral("02-4"), QStringLiteral("12345678"), QStringLiteral("a@b.tw")};

// One expected cell after the pass: a 1-based worksheet number and an address such as "E2".
struct Cell {
  int sheet;
  const char* address;
  const char* text;  // after the pass, as a plain string
};

struct Case {
  const char* name;
  const char* templ;
  PlaceholderScan scan;
  // Each number is a 1-based line of baseRanges().lines(), so {6, "3"} replaces lines[5].
  std::vector<std::pair<int, const char*>> ranges;  // t<number> = text, over the ranges below
  bool fixedHeader;
  // An empty function leaves defaultHeader() as it is; the test checks for this before calling it.
  std::function<void(QuotationHeader&)> header;  // changes to the default header; may be empty
  // Each cell the pass must change; an empty list means no cell of the compared grid may change.
  std::vector<Cell> changed;
};

// The cover's placeholders in A1:E3, the detail's in A1:B2; F1, A4 and the detail's A3 lie just outside.
shell::PrintRanges baseRanges() {
  // Starts from the default lines, so the cases only need to override the lines they test.
  QStringList t = shell::PrintRanges().lines();
  const QStringList placeholders{"A", "1", "E", "3"};
  const QStringList detail{"A", "1", "B", "2"};
  for (int i = 0; i < 4; ++i) {
    t[4 + i] = placeholders[i];
    t[20 + i] = detail[i];
  }
  return shell::PrintRanges::fromLines(t);
}

// What the default values make of the two-sheet template.
const std::vector<Cell> kDefaultChanges{
    {1, "A1", "林先生"},
    {1, "B1", "林先生／林先生"},
    {1, "C1", "115/1/5"},
    {1, "D1", "#公司EMAIL# ＃客戶名稱＃ a@b.tw"},
    {1, "E1", "業務:王大明"},
    {1, "E2", "客戶：林先生"},  // split across two rich-text runs
    {1, "A3", "1150105_01"},    // the formula's cached value
    {1, "B3", "1150105_01 新居裝修"},
    {1, "E3", "02-1/02-2/林小姐"},
    {2, "A1", "築夢"},
    {2, "B1", "台北市"},
    {2, "A2", "信義路/02-3/02-4/12345678"},
};

// Starts from kDefaultChanges and lets each given cell replace the entry at the same sheet and
// address, or adds it when none exists. For example, {1, "C1", "#年#/#月#/#日#"} replaces "115/1/5".
std::vector<Cell> defaultChangesWith(std::vector<Cell> replaced) {
  std::vector<Cell> all = kDefaultChanges;
  for (const Cell& r : replaced) {
    bool found = false;
    // Addresses are compared as strings, not as const char* pointers, since equal literals need
    // not share an address.
    for (Cell& c : all)
      if (c.sheet == r.sheet && QString::fromUtf8(c.address) == QString::fromUtf8(r.address)) {
        c = r;
        found = true;
      }
    if (!found) all.push_back(r);
  }
  return all;
}

// Keeps the other sheets' expectations; the inverted cover range uses it so that only worksheet
// 2's changes remain.
std::vector<Cell> withoutSheet(const std::vector<Cell>& cells, int sheet) {
  std::vector<Cell> kept;
  for (const Cell& c : cells)
    if (c.sheet != sheet) kept.push_back(c);
  return kept;
}

using S = PlaceholderScan;

// Built once on first call; the cases' names say that in AboveDetailOutput the rows from 1 to two
// above the output row are scanned: 8 gives rows 1 to 6, and 2 or 1 give none.
const std::vector<Case>& cases() {
  static const std::vector<Case> list{
      {"every placeholder of both sheets", kTwoSheets, S::CoverAndDetail, {}, false, {}, kDefaultChanges},
      {"fixed header", kTwoSheets, S::CoverAndDetail, {}, true, {}, {}},
      {"empty values remove their placeholders",
       kTwoSheets,
       S::CoverAndDetail,
       {},
       false,
       [](QuotationHeader& h) {
         // Clearing these fields drops their placeholders and keeps the text around them, so B1
         // "林先生／林先生" becomes "／".
         h.customerName.clear();
         h.salesperson.clear();
       },
       defaultChangesWith({{1, "A1", ""}, {1, "B1", "／"}, {1, "E1", "業務:"}, {1, "E2", "客戶："}})},
      {"a date without a slash fills the year only",
       kTwoSheets,
       S::CoverAndDetail,
       {},
       false,
       [](QuotationHeader& h) { h.quoteDate = QStringLiteral("1150105"); },
       defaultChangesWith({{1, "C1", "1150105/#月#/#日#"}})},
      {"an empty date leaves all three",
       kTwoSheets,
       S::CoverAndDetail,
       {},
       false,
       [](QuotationHeader& h) { h.quoteDate.clear(); },
       defaultChangesWith({{1, "C1", "#年#/#月#/#日#"}})},
      {"a later placeholder in a value is replaced, an earlier one kept",
       kTwoSheets,
       S::CoverAndDetail,
       {},
       false,
       [](QuotationHeader& h) {
         // "甲#年#" becomes "甲115" because the year placeholder is filled after the customer name.
         // "乙#客戶名稱#" keeps its placeholder because the customer name was filled before the quote
         // number.
         h.customerName = QStringLiteral("甲#年#");
         h.quoteNumber = QStringLiteral("乙#客戶名稱#");
       },
       defaultChangesWith({{1, "A1", "甲115"},
                           {1, "B1", "甲115／甲115"},
                           {1, "E2", "客戶：甲115"},
                           {1, "A3", "乙#客戶名稱#"},
                           {1, "B3", "乙#客戶名稱# 新居裝修"}})},
      {"an inverted cover range gives no cell",
       kTwoSheets,
       S::CoverAndDetail,
       {{6, "3"}, {8, "1"}},
       false,
       {},
       withoutSheet(kDefaultChanges, 1)},
      {"the continuous print scans worksheet 1 only",
       kTwoSheets,
       S::AboveDetailOutput,
       {{26, "3"}, {31, "A"}},
       false,
       {},
       {{1, "A1", "林先生"}}},
      {"the continuous print with its output in row 2 scans no row",
       kOneSheet,
       S::AboveDetailOutput,
       {{26, "2"}},
       false,
       {},
       {}},
      {"the continuous print with its output in row 1 scans no row",
       kOneSheet,
       S::AboveDetailOutput,
       {{26, "1"}},
       false,
       {},
       {}},
      {"the continuous print with its output in row 8 scans rows 1 to 6",
       kOneSheet,
       S::AboveDetailOutput,
       {{26, "8"}, {31, "B"}},
       false,
       {},
       {{1, "A1", "1150105_01"},
        {1, "A2", "1150105_01"},
        {1, "A3", "1150105_01"},
        {1, "A4", "1150105_01"},
        {1, "A5", "1150105_01"},
        {1, "A6", "1150105_01"}}},
      {"the continuous print reaches the detail footer's right column",
       kOneSheet,
       S::AboveDetailOutput,
       {{26, "3"}},
       false,
       {},
       {{1, "A1", "1150105_01"}, {1, "C1", "1150105_01"}}},
      {"a single sheet without worksheet 2",
       kOneSheet,
       S::CoverAndDetail,
       {{5, "A"}, {6, "2"}, {7, "A"}, {8, "3"}},
       false,
       {},
       {{1, "A2", "1150105_01"}, {1, "A3", "1150105_01"}}},
  };
  return list;
}

// What the comparison reads from one cell: its text, its formula (empty if it has none) and its
// style index.
struct Seen {
  QString text, formula;
  int style;
};

// Sheet, row and column are all 1-based, as the loops below pass them.
Seen seen(Workbook& book, int sheet, int row, int column) {
  auto cell = book.worksheet(sheet).cell(row, column);
  return {cell.text(), cell.formula(), cell.styleIndex()};
}

// A formula is compared without its result: the layer drops the results of a changed sheet, and the
// spreadsheet program computes them on opening.
QString describe(const Seen& s) {
  // For example, a formula cell gives "=A1 style 3", so a change in the formula shows but a change
  // in its cached result does not.
  return (s.formula.isEmpty() ? s.text : "=" + s.formula) + QStringLiteral(" style %1").arg(s.style);
}

TEST(Placeholders, EachCaseChangesItsListedCellsAndNothingElse) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  // Numbers the outputs "0.xlsx", "1.xlsx", … so that no case overwrites another's saved file.
  int n = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const QString templatePath = tavo::test::dataBuildPath(u"/") + QString::fromUtf8(c.templ);
    QuotationHeader header = defaultHeader();
    if (c.header) c.header(header);
    QStringList lines = baseRanges().lines();
    for (const auto& [number, text] : c.ranges) lines[number - 1] = QString::fromUtf8(text);
    // The date parts come from the case's edited date, so "1150105" gives a single part.
    const PlaceholderValues values = placeholderValues(header, splitDateParts(header.quoteDate), kCompany);

    const QString outPath = temp.filePath(QStringLiteral("%1.xlsx").arg(n++));
    {
      Workbook book = Workbook::open(templatePath);
      replaceTemplatePlaceholders(c.scan, book, shell::PrintRanges::fromLines(lines), c.fixedHeader, values);
      book.saveAs(outPath);
    }
    Workbook out = Workbook::open(outPath);
    // The template is reopened as the reference; saveAs wrote only to outPath.
    Workbook original = Workbook::open(templatePath);
    ASSERT_EQ(out.worksheetCount(), original.worksheetCount());
    // Only A1:H10 of each sheet is compared; cells beyond row 10 or column H are not checked.
    for (int sheet = 1; sheet <= out.worksheetCount(); ++sheet)
      for (int row = 1; row <= 10; ++row)
        for (int column = 1; column <= 8; ++column) {
          const Seen before = seen(original, sheet, row, column);
          const Seen after = seen(out, sheet, row, column);
          const QString address = out.worksheet(sheet).cell(row, column).address();
          const std::string where = QStringLiteral("%1!%2").arg(sheet).arg(address).toStdString();
          // Style is checked for every cell, including the listed ones.
          EXPECT_EQ(after.style, before.style) << where << " lost its style";
          const Cell* listed = nullptr;
          for (const Cell& l : c.changed)
            if (l.sheet == sheet && QString::fromUtf8(l.address) == address) listed = &l;
          if (listed) {
            EXPECT_EQ(after.text, QString::fromUtf8(listed->text)) << where;
            // A listed cell must keep only text, so a formula such as A3's leaves just its value.
            EXPECT_EQ(after.formula, QString()) << where << " kept a formula";
          } else {
            EXPECT_EQ(describe(after), describe(before)) << where << " changed";
          }
        }
  }
}

TEST(Placeholders, TheDateGivesAsManyPartsAsItHas) {
  // An empty date gives no parts at all, while "//" gives three empty ones.
  EXPECT_TRUE(splitDateParts(QString()).isEmpty());
  EXPECT_EQ(splitDateParts(QStringLiteral("//")), (QStringList{"", "", ""}));
  EXPECT_EQ(splitDateParts(QStringLiteral("115/12/12/3")), (QStringList{"115", "12", "12", "3"}));
  // Two parts fill only the year and month values.
  const PlaceholderValues oneSlash =
      placeholderValues(defaultHeader(), splitDateParts(QStringLiteral("115/12")), kCompany);
  EXPECT_EQ(oneSlash[6], QStringLiteral("115"));
  EXPECT_EQ(oneSlash[7], QStringLiteral("12"));
  // With no third part the day has no value, and its placeholder stays in the sheet, as C1 shows
  // for "1150105".
  EXPECT_FALSE(oneSlash[8].has_value());
}

}  // namespace
}  // namespace tavo::excelprint

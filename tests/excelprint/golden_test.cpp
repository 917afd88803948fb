// Every folder under cases/ is one print run without a window: its quotation file through an entry's
// options, the layout filling a copy of the template, and the result read back against the cells the
// folder lists. A cell the folder does not list must be the template's.
//
// A folder holds:
//   quotation.tvo   the quotation;
//   case.ini        what the file does not hold, one "key=value" a line (UTF-8): entry (the menu action's
//                   name), prices_hidden, costs_hidden (0/1), company (six texts joined by "|"),
//                   customer (telephone|fax|contact), fixed_header (0/1), ranges (32 texts joined by "|";
//                   the delivered ranges when absent), template (a delivered template or a case template
//                   under test/, relative to the built data folder), and for a check of the runner itself
//                   tamper (sheet!address=text, written into the result as a layout gone wrong would) or
//                   unformat (sheet!range, whose cells lose their number format, alignment and borders)
//                   with expect_failure (a pattern every failure the runner names must match);
//   expected.txt    one line a fact, "#" comments:
//                     cell <sheet> <address> text|number|formula <value> [align=<constant>] [format=<code>]
//                       [bold=0|1] [size=<points>] [look=none|<template row>]
//                       (the value runs to the options, its blanks and tabs kept)
//                     height <sheet> <row> <points>
//                     break <sheet> row|column <number>
//                     breaks <sheet> row|column [<number> ...]   (every break of that kind, in order; none
//                       when no number follows)
//                     setup <sheet> zoom=<n> rows=<titles> columns=<titles> area=<area>
//
// Every page of every sheet (the rows between two row breaks) holds a line, a subtotal or a total and
// does not open with a 小計, no figure under an NT$ caption shows decimals, and off a blank estimate no
// money caption (a closing row, 小計, the words of the total) stands without its figure; a second test
// prints every case through LibreOffice and checks the same of its pages.
//
// Every written cell (listed, or holding what the template does not) in the output rows also keeps the
// look of the template row it was written like: its number format, borders and alignment equal those of
// the same column in that row. Within the template's output rows that is the row itself; past them, on a
// sheet of page blocks, the same row of the first block, and on a sheet that runs on (a one-sheet
// template, or no page break at the block's start), the line row under the first output row. An align= or
// format= option states the cell's own alignment or format instead; look=<row> names another template row,
// look=none skips the cell.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "excelprint/cover.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "excelprint/sheetframe.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "print_fixture.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "shell/core/firstStartDatabases.h"
#include "test_support.h"

namespace tavo::excelprint {
namespace {

using workbook::Side;
using workbook::UsedCell;
using workbook::Workbook;
using workbook::Worksheet;

QString casesDir() { return tavo::test::testSourcePath(u"excelprint/cases"); }

QHash<QString, QString> readIni(const QString& path) {
  QHash<QString, QString> values;
  for (const QString& line : QString::fromUtf8(tavo::test::readFile(path)).split('\n')) {
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
  }
  return values;
}

class CaseHost : public PrintHost {
 public:
  explicit CaseHost(shell::Company company) : company_(std::move(company)) {}
  shell::Company readCompany() override { return company_; }

 private:
  shell::Company company_;
};

QString describe(const QVariant& value, const QString& formula) {
  if (!formula.isEmpty()) return "formula " + formula;
  if (value.typeId() == QMetaType::Double) return "number " + QString::number(value.toDouble(), 'g', 15);
  return "text " + value.toString();
}

QString address(int row, int column) {
  QString letters;
  for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
  return letters + QString::number(row);
}

// The template row a written row of a sheet with `ranges` looks like; 0 above the output rows. Only a
// sheet beside others (a cover's or a detail sheet) has page blocks; a one-sheet template runs on, its
// page breaks wherever its pages fill.
int templateRowOf(int row, const shell::SheetRanges& ranges, Worksheet& out, bool runsOn) {
  const int top = rowNumber(ranges.output.top);
  const int bottom = rowNumber(ranges.output.bottom);
  if (row < top) return 0;
  if (row <= bottom) return row;
  const int height = std::max(1, rowNumber(ranges.footer.bottom) - top + 1);
  const int block = (row - top) / height;
  if (!runsOn && block > 0 && out.hPageBreaks().positions().contains(top + block * height))
    return top + (row - top) % height;
  return std::min(top + 1, bottom);
}

// What differs between the look of `cell` and that of the template's cell in `reference`; `options`
// may state the cell's own alignment and format.
QStringList lookDifferences(const QString& where, workbook::Range cell, workbook::Range reference,
                            const QStringList& options) {
  QStringList failures;
  bool ownAlign = false, ownFormat = false;
  for (const QString& option : options) {
    ownAlign = ownAlign || option.startsWith("align=");
    ownFormat = ownFormat || option.startsWith("format=");
  }
  const QString against = QStringLiteral(" (template %1)").arg(reference.address());
  if (!ownFormat && cell.numberFormat() != reference.numberFormat())
    failures << where + " look format " + cell.numberFormat() + against;
  if (!ownAlign && cell.horizontalAlignment() != reference.horizontalAlignment())
    failures << where + " look align " + QString::number(int(cell.horizontalAlignment())) + against;
  for (const Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom})
    if (cell.border(side) != reference.border(side))
      failures << where + " look border " + QString::number(int(side)) + against;
  return failures;
}

// What keeps the pages of `ws` from earning their place. A page runs from one row break to the next (the
// first from the output rows' top, the last to the sheet's last used row); it holds a line (an item
// number, or a cover's group with its unit 式), a 小計 or a total, and its first written row is not a
// 小計 cut from its group. No figure under a caption of NT$ amounts shows decimals.
QStringList pageFailures(int s, Worksheet& ws, const shell::SheetRanges& ranges) {
  QStringList failures;
  const int top = rowNumber(ranges.output.top);
  const int c = columnNumber(ranges.output.left);
  int lastRow = top;
  QHash<int, QHash<int, QVariant>> cells;
  for (const UsedCell& cell : ws.usedCells()) {
    if (cell.row < top) continue;
    cells[cell.row].insert(cell.column, cell.value);
    lastRow = std::max(lastRow, cell.row);
  }
  const auto text = [&](int row, int column) { return cells.value(row).value(column).toString().trimmed(); };
  QList<int> starts{top};
  for (const int b : ws.hPageBreaks().positions())
    if (b > top) starts << b;
  static const QStringList totals{QStringLiteral("合  計"), QStringLiteral("總  計"),
                                  QStringLiteral("總  價")};
  for (int p = 0; p < starts.size(); ++p) {
    const int first = starts[p];
    const int last = p + 1 < starts.size() ? starts[p + 1] - 1 : lastRow;
    bool earns = false;
    int firstWritten = 0;
    for (int row = first; row <= last; ++row) {
      const QString name = text(row, c + DetailCol::Name);
      const bool line = cells.value(row).value(c).typeId() == QMetaType::Double ||
                        text(row, c + DetailCol::Unit) == QStringLiteral("式");
      earns = earns || line || name == QStringLiteral("小計") || totals.contains(name);
      if (firstWritten == 0)
        for (int column = c; column <= c + DetailCol::Amount && firstWritten == 0; ++column)
          if (!text(row, column).isEmpty()) firstWritten = row;
    }
    if (!earns)
      failures << QStringLiteral("%1 page of rows %2-%3 holds no line, subtotal or total")
                      .arg(s)
                      .arg(first)
                      .arg(last);
    if (firstWritten > 0 && text(firstWritten, c + DetailCol::Name) == QStringLiteral("小計"))
      failures << QStringLiteral("%1 page of rows %2-%3 starts with 小計").arg(s).arg(first).arg(last);
  }
  static const QStringList amounts{QStringLiteral("單價"), QStringLiteral("金額"), QStringLiteral("成本"),
                                   QStringLiteral("成本複計"), QStringLiteral("毛利")};
  for (auto row = cells.cbegin(); row != cells.cend(); ++row)
    for (auto cell = row->cbegin(); cell != row->cend(); ++cell) {
      if (cell->typeId() != QMetaType::Double) continue;
      if (!amounts.contains(ws.cell(top - 1, cell.key()).text().trimmed())) continue;
      const QString format = ws.cell(row.key(), cell.key()).numberFormat();
      const bool general = format.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0;
      if (format.contains('.') || (general && cell->toDouble() != std::floor(cell->toDouble())))
        failures << QStringLiteral("%1!%2 shows decimals: %3 as %4")
                        .arg(s)
                        .arg(address(row.key(), cell.key()))
                        .arg(cell->toDouble())
                        .arg(format);
    }
  return failures;
}

// Runs one case and returns what differs from its expected facts.
QStringList runCase(const QString& dir, const QString& outPath) {
  QStringList failures;
  const QHash<QString, QString> ini = readIni(dir + "/case.ini");
  const PrintEntryRow* row = nullptr;
  for (const PrintEntryRow& r : printEntries())
    if (QString::fromLatin1(r.name) == ini.value("entry")) row = &r;
  if (!row) return {"unknown entry " + ini.value("entry")};

  quotefile::ReadResult read = quotefile::readQuotationFile(dir + "/quotation.tvo");
  if (!read.ok()) return {"quotation.tvo: " + read.errorText};
  quotemodel::QuotationDocument document;
  if (!document.fromFileData(read.data)) return {"quotation.tvo: no tree"};
  const bool pricesHidden = ini.value("prices_hidden") == "1";
  const bool costsHidden = ini.value("costs_hidden") == "1";
  document.setRights(pricesHidden, costsHidden);
  quotemodel::QuotationHeader header = document.header();
  const QStringList customer = ini.value("customer").split('|');
  header.customerTel = customer.value(0);
  header.customerFax = customer.value(1);
  header.customerContact = customer.value(2);
  document.setHeader(header);

  shell::PrintRanges ranges;
  if (ini.contains("ranges")) ranges = shell::PrintRanges::fromLines(ini.value("ranges").split('|'));
  const QStringList company = ini.value("company").split('|');
  PrintInput input{document,
                   entryOptions(*row, {}, pricesHidden, costsHidden, document.model().NoAreaLevel),
                   ranges,
                   ini.value("fixed_header") == "1",
                   {}};
  CaseHost host({company.value(0), company.value(1), company.value(2), company.value(3), company.value(4),
                 company.value(5)});
  input.company = host.readCompany();

  const QString staPath = QFileInfo(outPath).dir().filePath("sta.mdb");
  QFile::remove(staPath);
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  auto sta = shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  PrintRun run(input, *sta);
  const QString templatePath = tavo::test::dataBuildPath(u"/") + ini.value("template");
  {
    preparePrint(row->procedure, run, host);
    Workbook book = fillTemplate(row->procedure, run, templatePath);
    if (ini.contains("tamper")) {
      const QString tamper = ini.value("tamper");
      const QString target = tamper.section('=', 0, 0);
      book.worksheet(target.section('!', 0, 0).toInt())
          .range(target.section('!', 1))
          .setValue(tamper.section('=', 1));
    }
    if (ini.contains("unformat")) {
      const QString target = ini.value("unformat");
      auto cells = book.worksheet(target.section('!', 0, 0).toInt()).range(target.section('!', 1));
      cells.setNumberFormat(QStringLiteral("General"));
      cells.setHorizontalAlignment(workbook::HAlign::General);
      cells.setBorders(workbook::BorderWeight::None);
    }
    book.saveAs(outPath);
  }

  Workbook out = Workbook::open(outPath);
  Workbook original = Workbook::open(templatePath);
  if (out.worksheetCount() != original.worksheetCount()) failures << "sheet count";
  // Listed cells, by sheet and address.
  QHash<QString, QStringList> listed;
  QHash<QString, QStringList> cellOptions;
  for (const QString& raw : QString::fromUtf8(tavo::test::readFile(dir + "/expected.txt")).split('\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    const QString kind = f.value(0);
    const int sheet = f.value(1).toInt();
    if (sheet < 1 || sheet > out.worksheetCount()) {
      failures << "no sheet for: " + line;
      continue;
    }
    Worksheet& ws = out.worksheet(sheet);
    if (kind == "cell") {
      listed[QString::number(sheet) + "!" + f.value(2)] = f;
      auto cell = ws.range(f.value(2));
      const QString actual = describe(cell.value(), cell.formula());
      // The value is the rest of the line after one blank, its own blanks kept, less the trailing options.
      QString value = raw;
      while (value.endsWith('\r')) value.chop(1);
      value = value.section(' ', 4);
      QStringList options;
      static const QRegularExpression option(QStringLiteral(" (align|format|bold|size|look)=\\S+$"));
      for (QRegularExpressionMatch m = option.match(value); m.hasMatch(); m = option.match(value)) {
        options.prepend(m.captured(0).mid(1));
        value.truncate(m.capturedStart());
      }
      cellOptions[QString::number(sheet) + "!" + f.value(2)] = options;
      const QString expected = f.value(3) + " " + value;
      if (actual != expected)
        failures << QStringLiteral("%1!%2: %3, expected %4").arg(sheet).arg(f.value(2), actual, expected);
      for (const QString& option : options) {
        if (option.startsWith("align=") && int(cell.horizontalAlignment()) != option.mid(6).toInt())
          failures << QStringLiteral("%1!%2 alignment %3")
                          .arg(sheet)
                          .arg(f.value(2))
                          .arg(int(cell.horizontalAlignment()));
        if (option.startsWith("format=") && cell.numberFormat() != option.mid(7))
          failures << QStringLiteral("%1!%2 format %3").arg(sheet).arg(f.value(2), cell.numberFormat());
        if (option.startsWith("bold=") && cell.font().bold() != (option.mid(5) == "1"))
          failures << QStringLiteral("%1!%2 bold %3").arg(sheet).arg(f.value(2)).arg(cell.font().bold());
        if (option.startsWith("size=") && cell.font().size() != option.mid(5).toDouble())
          failures << QStringLiteral("%1!%2 size %3").arg(sheet).arg(f.value(2)).arg(cell.font().size());
      }
    } else if (kind == "height") {
      if (ws.rowHeight(f.value(2).toInt()) != f.value(3).toDouble())
        failures << QStringLiteral("%1 row %2 height %3")
                        .arg(sheet)
                        .arg(f.value(2))
                        .arg(ws.rowHeight(f.value(2).toInt()));
    } else if (kind == "break") {
      const auto breaks = f.value(2) == "row" ? ws.hPageBreaks().positions() : ws.vPageBreaks().positions();
      if (!breaks.contains(f.value(3).toInt())) failures << "missing " + line;
    } else if (kind == "breaks") {
      const auto breaks = f.value(2) == "row" ? ws.hPageBreaks().positions() : ws.vPageBreaks().positions();
      QStringList actual;
      for (const int b : breaks) actual << QString::number(b);
      if (actual != f.mid(3))
        failures << QStringLiteral("%1 %2 breaks %3").arg(sheet).arg(f.value(2), actual.join(' '));
    } else if (kind == "setup") {
      auto setup = ws.pageSetup();
      const QString actual = QStringLiteral("zoom=%1 rows=%2 columns=%3 area=%4")
                                 .arg(setup.zoom())
                                 .arg(setup.printTitleRows(), setup.printTitleColumns(), setup.printArea());
      if (actual != f.mid(2).join(' ')) failures << QStringLiteral("%1 setup %2").arg(sheet).arg(actual);
    } else {
      failures << "unknown line: " + line;
    }
  }
  // Every other cell as the template has it: nothing added, changed or lost.
  for (int s = 1; s <= std::min(out.worksheetCount(), original.worksheetCount()); ++s) {
    QHash<QString, QString> before;
    for (const UsedCell& c : original.worksheet(s).usedCells())
      before.insert(address(c.row, c.column), describe(c.value, c.formula));
    QHash<QString, QString> after;
    // A one-sheet template holds the detail; otherwise the cover comes first.
    const shell::SheetRanges& sheetRanges =
        out.worksheetCount() == 1 || s == 2 ? input.ranges.detail : input.ranges.cover;
    for (const UsedCell& c : out.worksheet(s).usedCells()) {
      const QString at = address(c.row, c.column);
      const QString described = describe(c.value, c.formula);
      after.insert(at, described);
      const QString key = QString::number(s) + "!" + at;
      if (!listed.contains(key) && before.value(at) == described) continue;
      const QStringList options = cellOptions.value(key);
      int reference = templateRowOf(c.row, sheetRanges, out.worksheet(s), out.worksheetCount() == 1);
      for (const QString& option : options)
        if (option.startsWith("look=")) reference = option.mid(5) == "none" ? 0 : option.mid(5).toInt();
      if (reference > 0)
        failures << lookDifferences(key, out.worksheet(s).cell(c.row, c.column),
                                    original.worksheet(s).cell(reference, c.column), options);
    }
    failures << pageFailures(s, out.worksheet(s), sheetRanges);
    // Only a blank estimate, a form filled in by hand, keeps a money caption without its figure.
    if (!input.options.BlankForm)
      for (const QString& bare : bareCaptionCells(out.worksheet(s)))
        failures << QStringLiteral("%1 caption without its figure: %2").arg(s).arg(bare);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
      if (!listed.contains(QString::number(s) + "!" + it.key()) && before.value(it.key()) != it.value())
        failures << QStringLiteral("%1!%2 unlisted: %3, template %4")
                        .arg(s)
                        .arg(it.key(), it.value(), before.value(it.key()));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
      if (!listed.contains(QString::number(s) + "!" + it.key()) && !after.contains(it.key()))
        failures << QStringLiteral("%1!%2 unlisted: emptied, template %3").arg(s).arg(it.key(), it.value());
  }
  return failures;
}

TEST(PrintCases, EachCaseFolderPrintsItsExpectedCells) {
  const QStringList cases = QDir(casesDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  ASSERT_FALSE(cases.isEmpty());
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  for (const QString& name : cases) {
    SCOPED_TRACE(name.toStdString());
    const QString dir = casesDir() + "/" + name;
    const QHash<QString, QString> ini = readIni(dir + "/case.ini");
    QStringList failures;
    try {
      failures = runCase(dir, temp.filePath(name + ".xlsx"));
    } catch (const std::exception& e) {
      failures << QString::fromUtf8(e.what());
    }
    if (ini.contains("expect_failure")) {
      // The runner itself: what was planted, and only that, must be named.
      ASSERT_FALSE(failures.isEmpty());
      const QRegularExpression expected(ini.value("expect_failure"));
      for (const QString& failure : failures)
        EXPECT_TRUE(expected.match(failure).hasMatch()) << failure.toStdString();
    } else {
      EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    }
  }
}

// Whether the case prints a blank estimate, a form filled in by hand that keeps its bare captions.
bool printsABlankForm(const QString& dir) {
  const QString entry = readIni(dir + "/case.ini").value("entry");
  for (const PrintEntryRow& r : printEntries())
    if (QString::fromLatin1(r.name) == entry) return entryOptions(r, {}, false, false, false).BlankForm;
  return false;
}

// Every case as LibreOffice prints it: each page holds a line, a subtotal or a total, none opens with a
// 小計, and off a blank estimate no money caption stands on a line without its figure.
TEST(PrintCases, EveryCasePrintsOnlyPagesThatHoldLinesOrTotalsAndNoBareCaption) {
  if (QStandardPaths::findExecutable("soffice").isEmpty() ||
      QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "soffice or pdftotext is not installed";
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  QStringList files;
  QList<bool> forms;
  for (const QString& name : QDir(casesDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString dir = casesDir() + "/" + name;
    if (readIni(dir + "/case.ini").contains("expect_failure")) continue;
    const QString out = temp.filePath(name + ".xlsx");
    try {
      runCase(dir, out);
    } catch (const std::exception& e) {
      ADD_FAILURE() << name.toStdString() << ": " << e.what();
      continue;
    }
    files << out;
    forms << printsABlankForm(dir);
  }
  // One LibreOffice run for them all: its time limit follows the files and their pages.
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(files, temp.filePath("pdf"), &error);
  ASSERT_EQ(pdfs.size(), files.size()) << error.toStdString();
  for (qsizetype i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(QFileInfo(files[i]).completeBaseName().toStdString());
    const QString text = tavo::test::pdfText(pdfs[i], true);
    EXPECT_EQ(pageFaults(text), QStringList());
    if (!forms[i]) {
      EXPECT_EQ(bareCaptionLines(text), QStringList());
    }
  }
}

}  // namespace
}  // namespace tavo::excelprint

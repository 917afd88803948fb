#pragma once
// One quotation print as the frame runs it without a window, for the tests that read its saved result,
// and the saved prints as the spreadsheet program prints them to PDF.
#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>

#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"
#include "shell/core/firstStartDatabases.h"
#include "test_support.h"

namespace tavo::excelprint {

struct SavedPrint {
  QString xlsx;
  std::shared_ptr<db::Database> sta;  // the statistics the print ran on
};

// `row` printed from `document` with the entry's options for a user with or without the price right, on a
// first-start sta.mdb in `dir`, and saved there as <entry>.xlsx. `afterPrepare` may change the statistics
// between the preparation and the layout. Throws what the print throws.
inline SavedPrint printAndSave(const PrintEntryRow& row, quotemodel::QuotationDocument& document,
                               bool pricesHidden, const QString& dir,
                               const std::function<void(db::Database&)>& afterPrepare = {}) {
  document.setRights(pricesHidden, false);
  PrintInput input{
      document, entryOptions(row, {}, pricesHidden, false, document.model().NoAreaLevel), {}, false, {}};
  const QString staPath = dir + QStringLiteral("/sta-%1.mdb").arg(row.name);
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  SavedPrint out{dir + QStringLiteral("/%1.xlsx").arg(row.name),
                 shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath)};
  PrintRun run(input, *out.sta);
  PrintHost host;
  preparePrint(row.procedure, run, host);
  if (afterPrepare) afterPrepare(*out.sta);
  workbook::Workbook book =
      fillTemplate(row.procedure, run,
                   tavo::test::dataBuildPath(u"/%1/%2").arg(row.folder, QString::fromUtf8(row.templateName)));
  book.saveAs(out.xlsx);
  return out;
}

// A first-start sta.mdb in `home`, which becomes the program folder; a saved print is not opened.
inline std::shared_ptr<db::Database> programFolderWithStatistics(const QString& home) {
  qputenv("TAVO3_HOME", home.toUtf8());
  qputenv("TAVO3_NO_OPEN", "1");
  const QString staPath = home + QStringLiteral("/sta.mdb");
  shell::createDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
  return shell::openDeliveredDatabase(shell::DeliveredDatabase::Statistics, staPath);
}

// Whether a program the PDF checks need is missing: the spreadsheet program that prints a saved file to
// PDF, or pdftotext that reads the PDF back.
inline bool pdfToolsMissing() {
  return QStandardPaths::findExecutable("soffice").isEmpty() ||
         QStandardPaths::findExecutable("pdftotext").isEmpty();
}

// The text of each saved print in `files` as the spreadsheet program prints it, pages ended by "\f", in
// the order of files; written to PDF in pdfFolder. A file the program did not print fails the test with
// its message and has no text in the list.
inline QStringList printedTexts(const QStringList& files, const QString& pdfFolder) {
  QString error;
  const QStringList pdfs = test::convertToPdf(files, pdfFolder, &error);
  EXPECT_EQ(pdfs.size(), files.size()) << error.toStdString();
  QStringList texts;
  for (const QString& pdf : pdfs) texts << test::pdfText(pdf);
  return texts;
}

// What keeps the pages of a print, as pdftotext lays them out ("\f" between pages), from earning their
// place: below the caption row (the one holding 項次) every page holds a line (an item number first, or a
// cover's group with its unit 式 and a figure), a 小計 or a total, and does not open with a 小計.
inline QStringList pageFaults(const QString& layoutText) {
  static const QRegularExpression line(QStringLiteral("^\\s*\\d+\\s+\\S|\\s式\\s+\\d"));
  static const QRegularExpression subtotalOrTotal(QStringLiteral("小計|合\\s+計|總\\s+計|總\\s+價"));
  static const QRegularExpression opensWithSubtotal(QStringLiteral("^\\s*小計"));
  QStringList faults;
  const QStringList pages = layoutText.split(QChar('\f'));
  for (int p = 0; p < pages.size(); ++p) {
    QStringList lines = pages[p].split(QChar('\n'));
    if (p == pages.size() - 1 && pages[p].trimmed().isEmpty()) break;  // after the last page's feed
    qsizetype captions = -1;
    for (qsizetype i = 0; i < lines.size() && captions < 0; ++i)
      if (lines[i].contains(QStringLiteral("項次"))) captions = i;
    lines = lines.mid(captions + 1);
    bool earns = false;
    bool first = true;
    for (const QString& text : lines) {
      if (text.trimmed().isEmpty()) continue;
      if (first && opensWithSubtotal.match(text).hasMatch())
        faults << QStringLiteral("page %1 opens with 小計").arg(p + 1);
      first = false;
      earns = earns || line.match(text).hasMatch() || subtotalOrTotal.match(text).hasMatch();
    }
    if (!earns) faults << QStringLiteral("page %1 holds no line, subtotal or total").arg(p + 1);
  }
  return faults;
}

// Whether `text` is a money caption of a print: a closing row's, a 小計, or the amount in words or its
// NT$ figure standing alone.
inline bool isMoneyCaption(QString text) {
  text.remove(u' ');
  static const QStringList captions{QStringLiteral("合計"), QStringLiteral("稅金"), QStringLiteral("折扣"),
                                    QStringLiteral("總計"), QStringLiteral("總價"), QStringLiteral("小計")};
  return captions.contains(text) || text == QStringLiteral("總價合計:新台幣") ||
         text == QStringLiteral("NT:$");
}

// The money captions of `ws` printed without their figure: a closing row or 小計 with no number in its
// row, and the bare words or NT$ caption of the total.
inline QStringList bareCaptionCells(workbook::Worksheet& ws) {
  QHash<int, QList<workbook::UsedCell>> rows;
  for (const workbook::UsedCell& cell : ws.usedCells()) rows[cell.row] << cell;
  QStringList bare;
  for (auto row = rows.cbegin(); row != rows.cend(); ++row)
    for (const workbook::UsedCell& cell : *row) {
      const QString text = cell.value.toString();
      if (!isMoneyCaption(text)) continue;
      const bool words = text.contains(u'$') || text.contains(QStringLiteral("新台幣"));
      const bool figure = !words && std::any_of(row->cbegin(), row->cend(), [](const workbook::UsedCell& c) {
        return c.value.typeId() == QMetaType::Double;
      });
      if (!figure) bare << QStringLiteral("R%1C%2 %3").arg(cell.row).arg(cell.column).arg(text.trimmed());
    }
  bare.sort();
  return bare;
}

// The lines of a print, as pdftotext lays it out ("\f" between pages), where a money caption stands
// without a figure: neither a digit nor an amount in words (元整) on the line of 合計, 稅金, 折扣, 總計,
// 總價, 小計 or NT$.
inline QStringList bareCaptionLines(const QString& layoutText) {
  static const QRegularExpression caption(
      QStringLiteral("合\\s*計|稅\\s*金|折\\s*扣|總\\s*計|總\\s*價|小\\s*計|NT:\\$"));
  static const QRegularExpression digit(QStringLiteral("\\d"));
  QStringList bare;
  const QStringList pages = layoutText.split(QChar('\f'));
  for (int p = 0; p < pages.size(); ++p)
    for (const QString& line : pages[p].split(QChar('\n')))
      if (caption.match(line).hasMatch() && !digit.match(line).hasMatch() &&
          !line.contains(QStringLiteral("元整")))
        bare << QStringLiteral("page %1: %2").arg(p + 1).arg(line.simplified());
  return bare;
}

}  // namespace tavo::excelprint

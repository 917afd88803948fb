#include "excelprint/rangecheck.h"

#include <array>

namespace tavo::excelprint {

namespace {

constexpr int kMaxRow = 1048576;
// A page block (output rows and footer) is copied once per page and every range is scanned cell by cell:
// more rows than any paper holds would only make a print run for minutes and fill the memory.
constexpr int kMaxBlockRows = 200;
// The continuous print inserts its rows at row 10, and they take the format of row 9: both must be line
// rows, or the inserted rows would be formatted as the header or push the rows under the lines apart.
constexpr int kContinuousFormatRow = 9;
constexpr int kContinuousInsertRow = 10;

bool isColumn(int number) { return (number - 1) % 2 == 0; }  // left and right texts; top and bottom rows

bool columnOk(const QString& text) {
  const QString t = text.trimmed();
  return t.size() == 1 && t[0] >= QLatin1Char('A') && t[0] <= QLatin1Char('Z');
}

bool rowOk(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 7) return false;
  for (QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  const int row = t.toInt();
  return row >= 1 && row <= kMaxRow;
}

// Whether the procedure reads text t<number>.
bool reads(PrintProcedure procedure, int number, bool fixedHeader) {
  // The cover footer's columns and the detail footer's left column address nothing in any print.
  if (number == 13 || number == 15 || number == 29) return false;
  const bool coverPlaceholders = number >= 5 && number <= 8;
  const bool detailPlaceholders = number >= 21 && number <= 24;
  if (coverPlaceholders || detailPlaceholders) {
    if (fixedHeader) return false;
    // The continuous print scans the rows above its detail output instead.
    if (procedure == PrintProcedure::Continuous) return false;
  }
  return true;
}

QString message(int number, const QString& text) {
  return QStringLiteral("列印範圍設定錯誤\r\n%1：「%2」").arg(rangeBoxCaption(number), text);
}

}  // namespace

QString rangeBoxCaption(int number) {
  static const char* const kSheets[] = {"首頁設定", "明細設定"};
  static const char* const kRanges[] = {"表頭範圍", "變數範圍", "輸出範圍", "頁尾範圍"};
  static const char* const kEnds[] = {"左上 行", "左上 列", "右下 行", "右下 列"};
  const int i = number - 1;
  return QStringLiteral("%1 %2 %3")
      .arg(QString::fromUtf8(kSheets[i / 16]), QString::fromUtf8(kRanges[(i % 16) / 4]),
           QString::fromUtf8(kEnds[i % 4]));
}

int rangeColumn(const QString& text) { return text.trimmed().at(0).unicode() - 64; }
int rangeRow(const QString& text) { return text.trimmed().toInt(); }

QString checkPrintRanges(PrintProcedure procedure, const shell::PrintRanges& ranges, bool fixedHeader) {
  const QStringList t = ranges.lines();
  for (int n = 1; n <= 32; ++n) {
    if (!reads(procedure, n, fixedHeader)) continue;
    const QString& text = t[n - 1];
    if (isColumn(n) ? !columnOk(text) : !rowOk(text)) return message(n, text);
  }
  // First against last: left with right, top with bottom, within each of the eight ranges.
  for (int first = 1; first <= 32; ++first) {
    if ((first - 1) % 4 >= 2) continue;
    const int last = first + 2;
    if (!reads(procedure, first, fixedHeader) || !reads(procedure, last, fixedHeader)) continue;
    const bool inverted = isColumn(first) ? rangeColumn(t[first - 1]) > rangeColumn(t[last - 1])
                                          : rangeRow(t[first - 1]) > rangeRow(t[last - 1]);
    if (inverted) return message(last, t[last - 1]);
  }
  // Each sheet's ranges against the page block: the footer follows the output rows, and the block and
  // each range hold no more rows than a page could.
  for (int sheet = 0; sheet < 2; ++sheet) {
    const int base = sheet * 16;  // t1.. cover, t17.. detail
    for (int range = 0; range < 4; ++range) {
      const int top = base + range * 4 + 2, bottom = top + 2;
      if (!reads(procedure, top, fixedHeader) || !reads(procedure, bottom, fixedHeader)) continue;
      if (rangeRow(t[bottom - 1]) - rangeRow(t[top - 1]) + 1 > kMaxBlockRows)
        return message(bottom, t[bottom - 1]);
    }
    const int outputTop = base + 10, outputBottom = base + 12, footerTop = base + 14,
              footerBottom = base + 16;
    if (!reads(procedure, outputBottom, fixedHeader) || !reads(procedure, footerTop, fixedHeader)) continue;
    if (rangeRow(t[footerTop - 1]) <= rangeRow(t[outputBottom - 1]))
      return message(footerTop, t[footerTop - 1]);
    const int blockRows = rangeRow(t[footerBottom - 1]) - rangeRow(t[outputTop - 1]) + 1;
    if (blockRows > kMaxBlockRows) return message(footerBottom, t[footerBottom - 1]);
    // A second page is a copy of the block right below it: a block without room for one on the sheet
    // would fail halfway through the print instead of here.
    if (rangeRow(t[footerBottom - 1]) + blockRows > kMaxRow)
      return message(footerBottom, t[footerBottom - 1]);
  }
  if (procedure == PrintProcedure::Continuous) {
    if (rangeRow(t[25]) > kContinuousFormatRow) return message(26, t[25]);
    if (rangeRow(t[27]) < kContinuousInsertRow) return message(28, t[27]);
  }
  return {};
}

}  // namespace tavo::excelprint

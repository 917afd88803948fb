#include "platform/workbook/textfit.h"

#include <QChar>
#include <QString>
#include <QVarLengthArray>
#include <cmath>

namespace tavo::workbook {

namespace {

constexpr double kPointsPerWidthUnit = 7.0;
// Left and right padding of a cell (a point each), with a point and a half to spare for rounding to
// device pixels.
constexpr double kCellPadding = 3.5;
// Above and below the lines of a cell.
constexpr double kRowPadding = 1.0;
// Line heights in ems: DejaVu Sans's ascent and descent, and AR PL UMing's.
constexpr double kLatinLine = 1.17, kChineseLine = 1.05;

// Advance widths (ems) of the printable ASCII characters, 0x21..0x7E, in DejaVu Sans Bold, which is at
// least as wide as the regular face everywhere.
constexpr double kAscii[] = {
    0.456, 0.521, 0.838, 0.696, 1.002, 0.872, 0.306, 0.457, 0.457, 0.523, 0.838, 0.380, 0.415, 0.380,
    0.365, 0.696, 0.696, 0.696, 0.696, 0.696, 0.696, 0.696, 0.696, 0.696, 0.696, 0.400, 0.400, 0.838,
    0.838, 0.838, 0.580, 1.000, 0.774, 0.762, 0.734, 0.830, 0.683, 0.683, 0.821, 0.837, 0.372, 0.372,
    0.775, 0.637, 0.995, 0.837, 0.850, 0.733, 0.850, 0.770, 0.720, 0.682, 0.812, 0.774, 1.103, 0.771,
    0.724, 0.725, 0.457, 0.365, 0.457, 0.838, 0.500, 0.500, 0.675, 0.716, 0.593, 0.716, 0.678, 0.435,
    0.716, 0.712, 0.343, 0.343, 0.665, 0.343, 1.042, 0.712, 0.687, 0.716, 0.716, 0.493, 0.595, 0.478,
    0.712, 0.652, 0.924, 0.645, 0.652, 0.582, 0.712, 0.365, 0.712, 0.838,
};
// A blank is half an em in the Chinese font, wider than in the Latin one.
constexpr double kBlank = 0.5;

bool isBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// Characters drawn one em wide by the Chinese font, each a place where a line may break.
bool isWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Punctuation that may not start a line: it takes the character before it onto the next line.
bool closes(char32_t c) {
  static constexpr char16_t kClosing[] = u"，。、；：！？）」』〕】》〉．,.;:!?)]}%";
  for (char16_t k : kClosing)
    if (k && c == k) return true;
  return false;
}
// Punctuation that may not end a line: it goes onto the next line with the character after it.
bool opens(char32_t c) {
  static constexpr char16_t kOpening[] = u"（「『〔【《〈([{";
  for (char16_t k : kOpening)
    if (k && c == k) return true;
  return false;
}

double advance(char32_t c) {
  if (isBlank(c)) return kBlank;
  if (c >= 0x21 && c <= 0x7E) return kAscii[c - 0x21];
  if (c >= 0xFF61 && c <= 0xFFDC) return 0.5;  // half-width forms
  return 1.0;  // Chinese, and other letters at the widest any font here draws them
}

// The text's characters, decoded without touching the heap for texts of a cell's usual length.
using Characters = QVarLengthArray<char32_t, 256>;
Characters characters(QStringView text) {
  Characters out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out.append(QChar::surrogateToUcs4(c, text[i + 1]));
      ++i;
    } else {
      out.append(c.unicode());
    }
  }
  return out;
}

// Lays the text out line by line, calling line(latin) for each line it makes.
template <typename Line>
void layOut(QStringView text, double fontPoints, double columnPoints, Line line) {
  const double room = columnPoints - kCellPadding + 0.01;
  double x = 0;
  bool used = false, latin = false;
  auto endLine = [&] {
    line(latin);
    x = 0;
    used = latin = false;
  };
  const Characters all = characters(text);
  const qsizetype n = all.size();
  qsizetype i = 0;
  auto breaks = [&](qsizetype at) { return all[at] == U'\n' || all[at] == U'\r'; };
  while (i < n) {
    if (breaks(i)) {
      if (all[i] == U'\r' && i + 1 < n && all[i + 1] == U'\n') ++i;
      ++i;
      endLine();
      continue;
    }
    // Blanks at the start of a line take their room; elsewhere they follow the token before them and
    // may hang past the line's end.
    if (isBlank(all[i])) {
      x += kBlank * fontPoints;
      used = true;
      ++i;
      continue;
    }
    // A token is what may not be split between lines: a word, or one Chinese character, with the
    // punctuation that clings to it.
    const qsizetype first = i;
    while (i < n && opens(all[i])) ++i;
    if (i < n && isWide(all[i])) {
      ++i;
    } else {
      while (i < n && !isBlank(all[i]) && !isWide(all[i]) && !breaks(i)) ++i;
    }
    while (i < n && closes(all[i])) ++i;
    double width = 0;
    bool tokenLatin = false;
    for (qsizetype k = first; k < i; ++k) {
      width += advance(all[k]) * fontPoints;
      tokenLatin = tokenLatin || !isWide(all[k]);
    }
    if (used && x + width > room) endLine();
    if (width > room) {
      // Too wide for any line: broken between its characters.
      for (qsizetype k = first; k < i; ++k) {
        const double w = advance(all[k]) * fontPoints;
        if (used && x + w > room) endLine();
        x += w;
        used = true;
        latin = latin || !isWide(all[k]);
      }
      continue;
    }
    x += width;
    used = true;
    latin = latin || tokenLatin;
  }
  if (used) line(latin);
}

}  // namespace

double columnPoints(double width) { return width * kPointsPerWidthUnit; }

double textWidth(QStringView text, double fontPoints) {
  double width = 0;
  for (char32_t c : characters(text)) width += advance(c) * fontPoints;
  return width;
}

int wrappedLines(QStringView text, double fontPoints, double columnPoints) {
  int lines = 0;
  layOut(text, fontPoints, columnPoints, [&](bool) { ++lines; });
  return lines;
}

double wrappedHeight(QStringView text, double fontPoints, double columnPoints) {
  double height = 0;
  layOut(text, fontPoints, columnPoints,
         [&](bool latin) { height += (latin ? kLatinLine : kChineseLine) * fontPoints; });
  return height > 0 ? height + kRowPadding : 0;
}

double roundUpToPixels(double points) { return std::ceil(points / 0.75 - 1e-9) * 0.75; }

}  // namespace tavo::workbook

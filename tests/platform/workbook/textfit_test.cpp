// The text measure against what LibreOffice draws on this system's fonts: a column of 25 characters
// (stored 25.7109375) is 180 points across and holds 22 Chinese characters a line at 8 points, 17 at
// 10 and 14 at 12; seven lines of Chinese at 8 points show whole in a row of 58.5 points and lose the
// last one at 57; one line of Latin letters at 8 points needs 9.75.
#include "platform/workbook/textfit.h"

#include <gtest/gtest.h>

#include <QString>

using namespace tavo::workbook;

namespace {

QString chinese(int count) { return QString(count, QChar(0x6797)); }

TEST(TextFit, AColumnsWidthOnPaper) {
  EXPECT_NEAR(columnPoints(25.7109375), 180, 0.5);
  EXPECT_NEAR(columnPoints(10.7109375), 75, 0.5);
}

TEST(TextFit, LinesBreakAsTheSpreadsheetProgramBreaksThem) {
  const double column = columnPoints(25.7109375);
  struct Case {
    const char* what;
    QString text;
    double size;
    int lines;
  };
  const Case cases[] = {
      {"nothing", "", 8, 0},
      {"22 a line at 8 pt", chinese(22), 8, 1},
      {"the 23rd wraps", chinese(23), 8, 2},
      {"seven full lines", chinese(154), 8, 7},
      {"one more", chinese(155), 8, 8},
      {"17 a line at 10 pt", chinese(34), 10, 2},
      {"14 a line at 12 pt", chinese(29), 12, 3},
      {"leading blanks take their room", "    " + chinese(20), 8, 1},
      {"and push the rest on", "    " + chinese(21), 8, 2},
      {"a word moves whole", QString(28, 'a') + " " + QString(20, 'b'), 8, 2},
      {"a word wider than the column breaks between letters", QString(80, '0'), 8, 3},
      {"a line break in the text", "ab\ncd", 8, 2},
      {"blanks alone are a line", "    ", 12, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(wrappedLines(c.text, c.size, column), c.lines) << c.what;
  // Never fewer lines than LibreOffice drew: 14 digits on a line of a column of 10.
  EXPECT_GE(wrappedLines(QString(42, '1'), 8, columnPoints(10.7109375)), 3);
}

TEST(TextFit, HeightsShowEveryLineWhole) {
  const double column = columnPoints(25.7109375);
  const double seven = wrappedHeight(chinese(154), 8, column);
  EXPECT_GT(seven, 57);
  EXPECT_LE(roundUpToPixels(seven), 60);
  const double latin = wrappedHeight(QStringLiteral("Agjpqy 0123"), 8, column);
  EXPECT_GE(latin, 9.75);
  EXPECT_LE(roundUpToPixels(latin), 10.5);
  EXPECT_LT(wrappedHeight(chinese(2), 10, column), wrappedHeight(QStringLiteral("AB"), 10, column))
      << "a line of Chinese alone is lower";
  EXPECT_EQ(wrappedHeight(QString(), 10, column), 0);
  EXPECT_EQ(roundUpToPixels(18.75), 18.75);
  EXPECT_EQ(roundUpToPixels(18.8), 19.5);
}

}  // namespace

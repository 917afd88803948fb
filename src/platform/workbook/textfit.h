#pragma once
// How the spreadsheet program lays a cell's text out, so that a print can give a row the height its
// wrapped texts need, or find the font size at which a text fits its cell. A row's stored height is
// what every reader shows, and none of them grows it by itself, so the print has to work it out.
//
// The figures are LibreOffice's with the fonts this system installs: the workbook's default font falls
// back to DejaVu Sans, whose digit makes one unit of column width 7 points wide, and Chinese is drawn
// in AR PL UMing, one em wide. Every figure errs on the large side (bold widths for Latin letters, the
// wider space of the two fonts), so a text measured to fit does fit; a row may come out a little taller
// than it had to be.
#include <QStringView>

namespace tavo::workbook {

// The points a column of `width` (as Worksheet::columnWidth gives it) spans on paper at 100%.
double columnPoints(double width);

// The points a text takes on one line at `fontPoints`.
double textWidth(QStringView text, double fontPoints);

// The lines a text takes when wrapped in a column `columnPoints` wide: lines break between Chinese
// characters and at blanks, a word wider than the column breaks between its letters, and a line break
// in the text starts a new line. An empty text takes none.
int wrappedLines(QStringView text, double fontPoints, double columnPoints);

// The row height in points that shows the wrapped text whole: its lines (a line of Chinese alone is
// lower than one with Latin letters or digits) and the cell's padding. 0 for an empty text.
double wrappedHeight(QStringView text, double fontPoints, double columnPoints);

// Row heights are kept to whole pixels (0.75 pt), which spreadsheet programs draw without rounding.
double roundUpToPixels(double points);

}  // namespace tavo::workbook

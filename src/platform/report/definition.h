#pragma once
// A report definition read from its text (format.md): the page, the drawn items, the detail band and the
// closing block. Positions and sizes are millimetres.
#include <QMarginsF>
#include <QString>
#include <optional>
#include <vector>

#include "platform/report/canvas.h"

namespace tavo::report {

enum class Align { Left, Center, Right };
// Where an item is drawn: the first page, the pages after it, every page, or the closing block.
enum class Scope { First, Later, Every, Closing };

// A field of a table: by name, or by position when `position` is 0 or more.
struct FieldRef {
  QString table;
  QString name;
  int position = -1;
  QString display() const { return table + "." + (position >= 0 ? QString::number(position) : name); }
};

struct Item {
  enum Kind { Text, Field, Pages, Line, Box } kind = Text;
  Scope scope = Scope::Every;
  int line = 0;  // line of the definition file
  ReportFont font;
  double x = 0, y = 0;
  double width = -1;  // Text/Field/Pages: -1 when none was given (no alignment, no clipping)
  double height = 0;
  double x2 = 0, y2 = 0;  // Line: the end point
  Align align = Align::Left;
  QString text;  // Text: the text; Pages: the pattern with {page} and {pages}
  FieldRef field;
};

struct Column {
  int line = 0;
  ReportFont font;
  double x = 0, width = 0;
  Align align = Align::Left;
  QString fieldName;  // by name, or
  int position = -1;  // by position
  QString title;      // drawn in the title row, in the column's font
  double tab = 10;    // distance between tab stops
};

struct Band {
  int line = 0;
  QString table;
  double rowHeight = 0;
  double titleHeight = 0;  // a row of column titles above the rows of each page; 0 for none
  double firstTop = 0, laterTop = 0;
  int firstRows = 0, laterRows = 0;
  bool grid = false;  // cell lines around the titles and every row
  std::vector<Column> columns;
};

struct Closing {
  int line = 0;
  double gap = 0;
  double height = 0;
};

struct Definition {
  PageSetup page;
  QMarginsF margins{10, 10, 10, 10};
  std::vector<Item> items;
  std::optional<Band> band;
  std::optional<Closing> closing;
};

// Reads a definition; throws ReportError (DefinitionError) naming `fileName` and the line at fault.
Definition parseDefinition(const QString& text, const QString& fileName);

}  // namespace tavo::report

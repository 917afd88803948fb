#pragma once
// A1-style references: cell and range addresses, and the references inside formulas and defined names.
#include <functional>
#include <string>
#include <string_view>

namespace tavo::workbook::detail {

constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

struct Rect {
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  bool contains(int r, int c) const { return r >= r1 && r <= r2 && c >= c1 && c <= c2; }
  bool intersects(const Rect& o) const { return r1 <= o.r2 && o.r1 <= r2 && c1 <= o.c2 && o.c1 <= c2; }
  bool inside(const Rect& o) const { return r1 >= o.r1 && r2 <= o.r2 && c1 >= o.c1 && c2 <= o.c2; }
};

// Writes "B12" at out (no terminating zero) and returns its end; a negative row writes the letters
// alone. kCellRefSize bytes always suffice.
constexpr int kCellRefSize = 16;
char* writeCellRef(char* out, int row, int column);
void appendColumnLetters(std::string& out, int column);
void appendCellRef(std::string& out, int row, int column);
std::string cellRef(int row, int column);
std::string rectRef(const Rect& rect);  // "A1" for one cell, else "A1:G7"
// "B12" or "$B$12"; false unless the whole text is one cell reference within the sheet's bounds.
bool parseCell(std::string_view text, int& row, int& column);
// "A1", "A1:G7", "$A$1:$G$7"; the corners are put in order.
bool parseRect(std::string_view text, Rect& rect);
// The column of a cell's "r" attribute ("B12" gives 2), 0 when it has none.
int columnOfRef(const char* ref);

// One end of a reference found in a formula: a cell, or the row or column of a whole-row or
// whole-column range ("$1:$7", "$A:$G").
struct RefPart {
  enum class Kind { Cell, Row, Column } kind = Kind::Cell;
  int row = 0, column = 0;
  bool rowAbsolute = false, columnAbsolute = false;
};

// An area as print settings write it: "A1", "A1:G7", "$A:$G" (whole columns) or "$1:$7" (whole rows);
// both ends of the same kind.
bool parseArea(std::string_view text, RefPart& first, RefPart& last);
// Writes one end of a reference ("$A$1", "$A", "$7" as its absolute flags say).
void appendRefPart(std::string& out, const RefPart& part);

// Calls visit for every reference end in a formula or defined-name text, with the sheet it names (""
// when unqualified), and writes the text back with the ends as visit left them. A reference whose
// visit returns false becomes "#REF!". Strings, function names and defined names pass unchanged.
using RefVisitor = std::function<bool(const std::string& sheet, RefPart& part)>;
std::string rewriteReferences(std::string_view formula, const RefVisitor& visit);

}  // namespace tavo::workbook::detail

#pragma once
// A worksheet's rows kept as text: reading a <row> element of a sheet's XML without building it as
// nodes, and writing such a row back with another row number.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavo::workbook::detail {

struct RowScan {
  enum Kind {
    Plain,     // written to out as the XML library would print it back
    Document,  // a row the document must hold (formulas, entities, positions to fill in, ...)
    Unknown,   // not a row, or XML this reader does not follow: the whole sheet goes through the document
  } kind = Unknown;
  size_t length = 0;        // bytes of the element in the text read (Plain and Document)
  int row = 0;              // its "r" (Plain)
  int first = 0, last = 0;  // columns of its first and last cells, 0 without cells (Plain)
  bool ordered = true;      // its cells in ascending columns (Plain)
};

// Reads the element that starts text (at its '<'). A Plain row is appended to out without its "spans"
// attribute, which the sheet drops as edits would make it wrong; its text then starts with its "r"
// attribute, and each of its cells, the only elements named "c" in it, with theirs.
RowScan scanRow(std::string_view text, std::string& out);

// Appends a Plain row's text with the row number r in place of its own, in the row's and every cell's
// "r"; as it is where r is the row's own number.
void appendRow(std::string_view row, int r, std::string& out);

}  // namespace tavo::workbook::detail

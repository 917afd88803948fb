#pragma once
// Pieces of a worksheet's XML that reading the sheet and editing it share: positions as the template
// writes them, a cell's reference attribute, and the worksheet's children in schema order.
#include <pugixml.hpp>
#include <string_view>

#include "platform/workbook/cellref.h"

namespace tavo::workbook::detail {

// The worksheet's child element, created when missing at the place the schema orders it.
pugi::xml_node sheetChild(pugi::xml_node root, const char* name);

// A position the template writes: plain digits from 0 to max, or -1 for anything else (a value the
// saturating readers of the XML library would quietly turn into the largest int).
inline long long boundedNumber(std::string_view text, long long max) {
  if (text.empty() || text.size() > 10) return -1;
  long long value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return -1;
    value = value * 10 + (ch - '0');
  }
  return value <= max ? value : -1;
}

inline void setAttribute(pugi::xml_node node, const char* name, const char* value) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) a = node.append_attribute(name);
  a.set_value(value);
}

// A cell's "r" attribute; cells as written here and by spreadsheet programs carry it first.
inline pugi::xml_attribute refAttribute(pugi::xml_node cell) {
  const pugi::xml_attribute first = cell.first_attribute();
  const char* name = first.name();
  return name[0] == 'r' && name[1] == '\0' ? first : cell.attribute("r");
}

inline int columnOfCell(pugi::xml_node cell) { return columnOfRef(refAttribute(cell).value()); }

inline void setCellRefAttribute(pugi::xml_node cell, int row, int column) {
  char ref[kCellRefSize];
  *writeCellRef(ref, row, column) = '\0';
  pugi::xml_attribute a = refAttribute(cell);
  if (!a) a = cell.append_attribute("r");
  a.set_value(ref);
}

// Moves the relative parts of a reference by (dr, dc), as a copied formula's references follow it.
inline RefVisitor relativeMover(int dr, int dc) {
  return [dr, dc](const std::string&, RefPart& part) {
    if (part.kind != RefPart::Kind::Column && !part.rowAbsolute) part.row += dr;
    if (part.kind != RefPart::Kind::Row && !part.columnAbsolute) part.column += dc;
    return part.row >= (part.kind == RefPart::Kind::Column ? 0 : 1) && part.row <= kMaxRow &&
           part.column >= (part.kind == RefPart::Kind::Row ? 0 : 1) && part.column <= kMaxColumn;
  };
}

}  // namespace tavo::workbook::detail

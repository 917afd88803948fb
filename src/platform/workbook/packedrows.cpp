// The rows a print fills below every row of the sheet's document, kept as small cells rather than XML
// nodes until an edit needs them in the document or the save writes them out.
#include <algorithm>
#include <charconv>
#include <string>

#include "platform/workbook/internal.h"
#include "platform/workbook/sheetxml.h"

namespace tavo::workbook::detail {

// Returns nullptr for rows the document holds (with nothing packed, any r up to the document's
// last row) and for rows above the first packed row. Otherwise it finds or creates the packed row,
// keeping `packed` ascending. Example: document rows end at 10 and nothing is packed, so r = 12
// starts `packed` with row 12 and r = 5 gives nullptr.
PackedCell* Sheet::packedCell(int r, int c) {
  if (packed.empty() ? !rows.empty() && r <= rows.back().r : r < packed.front().r) return nullptr;
  // A row below the last packed row is appended. This is the usual case when rows are filled
  // downward, and it needs no search.
  if (packed.empty() || packed.back().r < r) {
    packed.push_back({r, {}});
  } else if (packed.back().r != r) {
    // Here r lies between the first and last packed rows, so lower_bound never returns end.
    auto it =
        std::lower_bound(packed.begin(), packed.end(), r, [](const PackedRow& e, int v) { return e.r < v; });
    if (it->r != r) it = packed.insert(it, {r, {}});
    return &cellIn(*it, c);
  }
  return &cellIn(packed.back(), c);
}

// Cells stay in ascending column order. A column past the last one is appended; otherwise
// back().column >= c, so lower_bound stops on a real cell, which is either returned or has the new
// cell inserted before it.
PackedCell& Sheet::cellIn(PackedRow& row, int c) {
  std::vector<PackedCell>& cells = row.cells;
  auto it = cells.end();
  if (cells.empty() || cells.back().column < c) {
    it = cells.emplace(cells.end());
  } else {
    it = std::lower_bound(cells.begin(), cells.end(), c,
                          [](const PackedCell& e, int v) { return e.column < v; });
    if (it->column == c) return *it;
    it = cells.emplace(it);
  }
  // Where column ranges overlap, the last range listed that contains c sets xf. With no range, xf
  // stays 0.
  it->column = static_cast<std::uint16_t>(c);
  // A new cell wears the format its column gives the empty cell (a packed row has none of its own).
  for (const ColumnStyle& cs : columnStyles)
    if (c >= cs.first && c <= cs.last) it->xf = cs.xf;
  return *it;
}

PackedCell* Sheet::findPacked(int r, int c) {
  // The bounds check lets the dereference of lower_bound below stay inside `packed`.
  if (packed.empty() || r < packed.front().r || r > packed.back().r) return nullptr;
  auto row =
      std::lower_bound(packed.begin(), packed.end(), r, [](const PackedRow& e, int v) { return e.r < v; });
  if (row->r != r) return nullptr;
  auto cell = std::lower_bound(row->cells.begin(), row->cells.end(), c,
                               [](const PackedCell& e, int v) { return e.column < v; });
  return cell != row->cells.end() && cell->column == c ? &*cell : nullptr;
}

namespace {
// The value of a packed cell as the document holds it in <v>; "" for an empty cell.
std::string_view packedValue(const PackedCell& cell, char (&buf)[32]) {
  // An empty view tells both writers to emit no <v> element, so an Empty cell keeps only its
  // reference and style.
  switch (cell.kind) {
    case PackedCell::Shared:
      return std::string_view(buf, std::to_chars(buf, buf + sizeof buf, cell.shared).ptr);
    case PackedCell::Number:
      return std::string_view(buf, std::to_chars(buf, buf + sizeof buf, cell.number).ptr);
    case PackedCell::Boolean:
      return cell.boolean ? "1" : "0";
    default:
      return {};
  }
}
// A Number cell gets no t attribute, which the format reads as a number.
const char* packedType(const PackedCell& cell) {
  return cell.kind == PackedCell::Shared ? "s" : cell.kind == PackedCell::Boolean ? "b" : nullptr;
}
}  // namespace

// The rows are appended after every document row. This keeps `rows` ascending, because each packed
// row lies past rows.back().
void Sheet::unpack() {
  if (packed.empty()) return;
  dropHint();
  char buf[32];
  for (const PackedRow& packedRow : packed) {
    pugi::xml_node row = sheetData.append_child("row");
    setAttribute(row, "r", std::to_string(packedRow.r).c_str());
    // The to_chars call stops one byte short of the buffer, leaving room for the terminator that
    // set_value needs.
    if (packedRow.height > 0) {
      *std::to_chars(buf, buf + sizeof buf - 1, packedRow.height).ptr = '\0';
      row.append_attribute("ht").set_value(buf);
      row.append_attribute("customHeight").set_value("1");
    }
    rows.push_back({.r = packedRow.r, .node = row});
    for (const PackedCell& c : packedRow.cells) {
      pugi::xml_node cell = row.append_child("c");
      setCellRefAttribute(cell, packedRow.r, c.column);
      if (c.xf > 0) cell.append_attribute("s") = c.xf;
      if (const char* type = packedType(c)) cell.append_attribute("t") = type;
      const std::string_view value = packedValue(c, buf);
      if (!value.empty())
        cell.append_child("v").append_child(pugi::node_pcdata).set_value(std::string(value).c_str());
    }
  }
  // shrink_to_fit gives back the vector's storage, not only its elements.
  packed.clear();
  packed.shrink_to_fit();
}

// Builds the same XML that unpack would build for this row. Example: row 12 with no height and no
// cells gives <row r="12"/>.
void Sheet::writePacked(size_t i, std::string& out) const {
  const PackedRow& row = packed[i];
  char buf[32];
  out += "<row r=\"";
  out.append(buf, std::to_chars(buf, buf + sizeof buf, row.r).ptr);
  if (row.height > 0) {
    out += "\" ht=\"";
    out.append(buf, std::to_chars(buf, buf + sizeof buf, row.height).ptr);
    out += "\" customHeight=\"1";
  }
  // The r or ht attribute's closing quote is still open at this point. It is closed here either as
  // a self-closing tag or before the cells.
  if (row.cells.empty()) {
    out += "\"/>";
    return;
  }
  out += "\">";
  for (const PackedCell& c : row.cells) {
    out += "<c r=\"";
    appendCellRef(out, row.r, c.column);
    out += '"';
    if (c.xf > 0) {
      out += " s=\"";
      out.append(buf, std::to_chars(buf, buf + sizeof buf, c.xf).ptr);
      out += '"';
    }
    if (const char* type = packedType(c)) {
      out += " t=\"";
      out += type;
      out += '"';
    }
    const std::string_view value = packedValue(c, buf);
    if (value.empty()) {
      out += "/>";
    } else {
      out += "><v>";
      out += value;
      out += "</v></c>";
    }
  }
  out += "</row>";
}

}  // namespace tavo::workbook::detail

// A worksheet's XML: rows and cells kept in sheet order, values, merged areas, page breaks, and the
// structural edits (inserting rows, copying blocks) with the references they move.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/text/heartbeat.h"
#include "platform/text/numbers.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/sheetxml.h"
#include "platform/workbook/xmlutil.h"

namespace tavo::workbook::detail {

namespace {

// The order a worksheet's child elements must follow. orderedChild and inOrderedPlace use it to
// decide where a newly created list belongs among the children present.
constexpr std::initializer_list<const char*> kSheetOrder = {"sheetPr",
                                                            "dimension",
                                                            "sheetViews",
                                                            "sheetFormatPr",
                                                            "cols",
                                                            "sheetData",
                                                            "sheetCalcPr",
                                                            "sheetProtection",
                                                            "protectedRanges",
                                                            "scenarios",
                                                            "autoFilter",
                                                            "sortState",
                                                            "dataConsolidate",
                                                            "customSheetViews",
                                                            "mergeCells",
                                                            "phoneticPr",
                                                            "conditionalFormatting",
                                                            "dataValidations",
                                                            "hyperlinks",
                                                            "printOptions",
                                                            "pageMargins",
                                                            "pageSetup",
                                                            "headerFooter",
                                                            "rowBreaks",
                                                            "colBreaks",
                                                            "customProperties",
                                                            "cellWatches",
                                                            "ignoredErrors",
                                                            "smartTags",
                                                            "drawing",
                                                            "legacyDrawing",
                                                            "legacyDrawingHF",
                                                            "drawingHF",
                                                            "picture",
                                                            "oleObjects",
                                                            "controls",
                                                            "webPublishItems",
                                                            "tableParts",
                                                            "extLst"};

std::string numberString(double value) {
  char buf[32];
  // std::to_chars without a format gives the shortest text that reads back as the same double,
  // e.g. 0.1 as "0.1" rather than a 17-digit expansion.
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

// Moves the rows of a reference that lie at or below `at` down by count.
RefVisitor rowShifter(int at, int count) {
  return [at, count](const std::string&, RefPart& part) {
    // Whole-column parts and rows above at pass unchanged; e.g. at = 5, count = 3 keeps row 4 and
    // turns row 5 into 8. A row pushed past kMaxRow makes the visitor return false.
    if (part.kind == RefPart::Kind::Column || part.row < at) return true;
    part.row += count;
    return part.row <= kMaxRow;
  };
}

// A list of areas ("A1:B2 D4") with its ends moved by visit.
std::string rewriteSqref(const std::string& sqref, const RefVisitor& visit) {
  std::string out;
  size_t start = 0;
  // Areas are split on single spaces. An area whose rewrite yields "#REF!" keeps its old text, so
  // the list never loses an area. With at = 2, count = 1, "A1:B2 D4" becomes "A1:B3 D5".
  while (start < sqref.size()) {
    size_t end = sqref.find(' ', start);
    if (end == std::string::npos) end = sqref.size();
    const std::string area = sqref.substr(start, end - start);
    if (!out.empty()) out.push_back(' ');
    const std::string moved = rewriteReferences(area, visit);
    out += moved == "#REF!" ? area : moved;
    start = end + 1;
  }
  return out;
}

// Whether a list that setBreaks or setMerges removes and creates again would come back where it is.
bool inOrderedPlace(pugi::xml_node root, pugi::xml_node list) {
  const std::string_view name = list.name();
  bool after = false;
  pugi::xml_node next;
  // Finds the first element named later in kSheetOrder that root holds. The list is in place when
  // that element directly follows it, or when nothing follows it and no such element exists.
  for (const char* item : kSheetOrder) {
    if (after) {
      if ((next = root.child(item))) break;
    } else if (name == item) {
      after = true;
    }
  }
  return list.next_sibling() == next;
}

// Adds a merged area to the list element, and to the areas kept as written while it reads back the same.
void appendMerge(pugi::xml_node list, const Rect& rect, std::optional<std::vector<Rect>>& written) {
  // written mirrors what merges() would parse from the list. Once an area's text fails to parse
  // back, the mirror is dropped and merges() reads the XML again.
  const std::string ref = rectRef(rect);
  list.append_child("mergeCell").append_attribute("ref") = ref.c_str();
  Rect back;
  if (written && parseRect(ref, back))
    written->push_back(back);
  else
    written.reset();
}

}  // namespace

pugi::xml_node sheetChild(pugi::xml_node root, const char* name) {
  return orderedChild(root, name, kSheetOrder);
}

pugi::xml_node Sheet::ensureChild(const char* childName) {
  touch();
  return sheetChild(root, childName);
}

bool Sheet::namesSheet(const std::string& qualifier) const {
  // An empty qualifier never names a sheet. Otherwise the UTF-8 text is compared with the name
  // ignoring case, so "sales" names a sheet called Sales.
  return !qualifier.empty() && QString::fromUtf8(qualifier).compare(name, Qt::CaseInsensitive) == 0;
}

bool Sheet::mayHaveFormulas() {
  // A loaded sheet answers from hasFormulas. An unloaded one reads its part text once and caches,
  // in rawHasFormulas, whether "<f>" or "<f " occurs anywhere in it.
  if (loaded) return hasFormulas;
  if (!rawHasFormulas) {
    const std::string xml = book->readPart(part);
    rawHasFormulas = xml.find("<f>") != std::string::npos || xml.find("<f ") != std::string::npos;
  }
  return *rawHasFormulas;
}

bool Sheet::readsFrom(const std::vector<const Sheet*>& changed) {
  if (!mayHaveFormulas()) return false;
  // A changed sheet with formulas counts as reading from itself without a scan. For any other
  // sheet, only qualified references can point at a changed sheet, since namesSheet never matches
  // the empty qualifier of an unqualified one.
  if (std::find(changed.begin(), changed.end(), this) != changed.end()) return true;
  load();
  bool reads = false;
  const RefVisitor detect = [&](const std::string& sheet, RefPart&) {
    for (const Sheet* other : changed) reads = reads || other->namesSheet(sheet);
    return true;
  };
  // Rows without a node yield no children through pugixml's empty handle and are passed over. The
  // scan stops at the first cell whose formula names a changed sheet.
  for (const RowEntry& row : rows) {
    for (pugi::xml_node c : row.node.children("c")) {
      if (pugi::xml_node f = c.child("f")) rewriteReferences(f.text().get(), detect);
      if (reads) return true;
    }
  }
  return false;
}

void Sheet::dropFormulaResults() {
  load();
  for (const RowEntry& row : rows) {
    for (pugi::xml_node c : row.node.children("c")) {
      if (!c.child("f")) continue;
      // Both the cached result <v> and its type "t" go, leaving only the formula. dirty is set
      // only if one of them was there.
      if (c.remove_child("v") || c.attribute("t")) dirty = true;
      c.remove_attribute("t");
    }
  }
}

pugi::xml_node Sheet::findRow(int r) {
  // rows is sorted by r, so lower_bound finds the first entry with number r; an absent row gives
  // an empty handle.
  auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const RowEntry& e, int v) { return e.r < v; });
  return it != rows.end() && it->r == r ? rowNode(*it) : pugi::xml_node();
}

pugi::xml_node Sheet::ensureRow(int r) {
  // Rows at or past the first packed row are brought into rows by unpack before anything is
  // searched or added.
  if (!packed.empty() && r >= packed.front().r) unpack();
  if (!rows.empty() && rows.back().r < r) {  // the usual case: filling downwards
    pugi::xml_node node = sheetData.append_child("row");
    setAttribute(node, "r", std::to_string(r).c_str());
    rows.push_back({.r = r, .node = node});
    rowHint = rows.size() - 1;
    return node;
  }
  // The row last asked for or the one below it, where it is the first entry of its number.
  for (size_t i = rowHint; i < rows.size() && i <= rowHint + 1; ++i)
    if (rows[i].r == r && (i == 0 || rows[i - 1].r < r)) {
      rowHint = i;
      return rowNode(rows[i]);
    }
  // lower_bound gives the first entry with this number, or the place where one belongs; rowHint
  // then remembers it for the next call.
  auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const RowEntry& e, int v) { return e.r < v; });
  if (it == rows.end() || it->r != r) {
    // Rows kept as text are written in the order of rows, whatever the document's order.
    pugi::xml_node node = it == rows.end() || textRows ? sheetData.append_child("row")
                                                       : sheetData.insert_child_before("row", it->node);
    setAttribute(node, "r", std::to_string(r).c_str());
    it = rows.insert(it, {.r = r, .node = node});
  }
  rowHint = static_cast<size_t>(it - rows.begin());
  return rowNode(*it);
}

pugi::xml_node Sheet::findCell(pugi::xml_node row, int c) {
  // Scans from the last child backward and stops at the first column below c, so a row whose cells
  // ascend is searched only from its end. Children not named "c" are skipped.
  for (pugi::xml_node n = row.last_child(); n; n = n.previous_sibling()) {
    if (std::strcmp(n.name(), "c") != 0) continue;
    const int column = columnOfCell(n);
    if (column == c) return n;
    if (column < c) break;
  }
  return {};
}

namespace {
// The cell of column c in a row, or else the cell it goes after (none: before the first cell).
pugi::xml_node cellOrPlace(pugi::xml_node row, int c, pugi::xml_node& after) {
  // after stays as the caller passed it when no cell of a smaller column exists, which addCell
  // reads as "before the first cell".
  for (pugi::xml_node n = row.last_child(); n; n = n.previous_sibling()) {
    if (std::strcmp(n.name(), "c") != 0) continue;
    const int column = columnOfCell(n);
    if (column == c) return n;
    if (column < c) {
      after = n;
      break;
    }
  }
  return {};
}

template <typename AddAfter, typename AddBefore, typename AddFirst>
pugi::xml_node addCell(pugi::xml_node row, pugi::xml_node after, AddAfter addAfter, AddBefore addBefore,
                       AddFirst addFirst) {
  // Places the new cell after `after` when there is one, otherwise before the row's first "c"
  // element, and in a row without cells as its first child. The three callbacks let the caller
  // choose between a new element and a copy.
  if (after) return addAfter(after);
  if (pugi::xml_node first = row.child("c")) return addBefore(first);
  return addFirst();
}
}  // namespace

pugi::xml_node Sheet::placeCopy(pugi::xml_node source, int r, int c) {
  // The hint of ensureCell may point at the old cell that is removed below, so it is dropped
  // first.
  dropHint();
  pugi::xml_node row = ensureRow(r);
  pugi::xml_node after;
  if (pugi::xml_node old = cellOrPlace(row, c, after)) {
    // The copy goes in right after the old cell and the old one is then removed, so the copy takes
    // its exact place.
    pugi::xml_node cell = row.insert_copy_after(source, old);
    row.remove_child(old);
    setCellRefAttribute(cell, r, c);
    return cell;
  }
  pugi::xml_node cell = addCell(
      row, after, [&](pugi::xml_node n) { return row.insert_copy_after(source, n); },
      [&](pugi::xml_node n) { return row.insert_copy_before(source, n); },
      [&] { return row.prepend_copy(source); });
  setCellRefAttribute(cell, r, c);
  return cell;
}

pugi::xml_node Sheet::ensureCell(int r, int c) {
  pugi::xml_node row, after, cell;
  if (cellsOrdered) {
    // Forward from the last cell written, or from the row's first: the first cell at or past column c,
    // or the place before it. A cell past every other is placed at once.
    pugi::xml_node from;
    // The hint serves a later column of the same row: writing A5, B5, C5 starts each search at the
    // cell written just before.
    if (hint.cell && hint.r == r && hint.c <= c) {
      row = hint.row;
      if (hint.c == c) return hint.cell;
      after = hint.cell;
      from = hint.cell.next_sibling();
    } else {
      row = ensureRow(r);
      const pugi::xml_node last = row.last_child();
      // A row that ends in something other than a cell, or has no children, gets kMaxColumn + 1,
      // which forces the forward scan from its first child.
      const int lastColumn = last && std::strcmp(last.name(), "c") == 0 ? columnOfCell(last) : kMaxColumn + 1;
      if (lastColumn < c)
        after = last;
      else if (lastColumn == c)
        cell = last;
      else
        from = row.first_child();
    }
    // E.g. cells in columns 2, 5, 9 and c = 6: columns 2 and 5 each become after, 9 stops the
    // scan, and the new cell goes between 5 and 9.
    for (pugi::xml_node n = from; n; n = n.next_sibling()) {
      if (std::strcmp(n.name(), "c") != 0) continue;
      const int column = columnOfCell(n);
      if (column == c) cell = n;
      if (column >= c) break;
      after = n;
    }
  } else {
    // Without cellsOrdered, the row is searched from its end by cellOrPlace and the hint does not
    // guide the search.
    row = ensureRow(r);
    cell = cellOrPlace(row, c, after);
  }
  if (!cell) {
    cell = addCell(
        row, after, [&](pugi::xml_node n) { return row.insert_child_after("c", n); },
        [&](pugi::xml_node n) { return row.insert_child_before("c", n); },
        [&] { return row.prepend_child("c"); });
    setCellRefAttribute(cell, r, c);
    // A new cell wears the format its row or column gives the empty cell.
    int xf = 0;
    if (row.attribute("customFormat").as_bool()) xf = row.attribute("s").as_int();
    if (xf == 0)
      for (const ColumnStyle& cs : columnStyles)
        if (c >= cs.first && c <= cs.last) xf = cs.xf;
    if (xf > 0) cell.append_attribute("s") = xf;
  }
  // The hint is stored for existing cells too, so a write to a column further right starts from
  // here.
  hint = {r, c, row, cell};
  return cell;
}

int Sheet::styleOf(int r, int c) {
  // Looks up, in order: a packed cell, the cell's "s" (0 when it has none), the row's "s" under
  // customFormat, then the first column style covering c, else 0.
  if (const PackedCell* p = findPacked(r, c)) return p->xf;
  pugi::xml_node row = findRow(r);
  if (pugi::xml_node cell = row ? findCell(row, c) : pugi::xml_node()) return cell.attribute("s").as_int();
  if (row && row.attribute("customFormat").as_bool()) return row.attribute("s").as_int();
  for (const ColumnStyle& cs : columnStyles)
    if (c >= cs.first && c <= cs.last) return cs.xf;
  return 0;
}

void Sheet::setStyle(pugi::xml_node cell, int xf) {
  // Style 0 is written as no "s" attribute at all.
  if (xf == 0) {
    cell.remove_attribute("s");
    return;
  }
  pugi::xml_attribute s = cell.attribute("s");
  if (!s) {
    // "s" goes after "r" for readers that expect the usual order.
    s = cell.attribute("r") ? cell.insert_attribute_after("s", cell.attribute("r"))
                            : cell.append_attribute("s");
  }
  s.set_value(xf);
}

void Sheet::clearValue(pugi::xml_node cell) {
  // Only the first "t" attribute is removed. Every "v", "f" and "is" child goes, while "s" and any
  // other attributes or children stay.
  for (pugi::xml_attribute a = cell.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (name[0] == 't' && name[1] == '\0') {
      cell.remove_attribute(a);
      break;
    }
  }
  for (pugi::xml_node n = cell.first_child(); n;) {
    pugi::xml_node next = n.next_sibling();
    const std::string_view name = n.name();
    if (name == "v" || name == "f" || name == "is") cell.remove_child(n);
    n = next;
  }
}

void Sheet::setText(int r, int c, std::string_view utf8) {
  if (PackedCell* p = packedCell(r, c)) {
    // A packed cell stores only the shared-string index; an empty string makes it Empty rather
    // than adding an empty shared string.
    p->kind = utf8.empty() ? PackedCell::Empty : PackedCell::Shared;
    if (!utf8.empty()) p->shared = book->addSharedString(utf8);
    return;
  }
  pugi::xml_node cell = ensureCell(r, c);
  clearValue(cell);
  // An empty string leaves the cell in place, with its style but without a value.
  if (utf8.empty()) return;
  const int index = book->addSharedString(utf8);
  char digits[16];
  // The index's digits may fill at most 15 bytes, which leaves one byte for the terminator written
  // after them.
  const auto end = std::to_chars(digits, digits + sizeof digits - 1, index).ptr;
  *end = '\0';
  cell.append_attribute("t") = "s";
  cell.append_child("v").append_child(pugi::node_pcdata).set_value(digits);
}

void Sheet::setNumber(int r, int c, double value) {
  // NaN and infinities are refused with BadArgument.
  if (!std::isfinite(value))
    fail(WorkbookError::Kind::BadArgument,
         QStringLiteral("儲存格 %1 不能存放這個數值").arg(qstr(cellRef(r, c).c_str())));
  if (PackedCell* p = packedCell(r, c)) {
    p->kind = PackedCell::Number;
    p->number = value;
    return;
  }
  pugi::xml_node cell = ensureCell(r, c);
  clearValue(cell);
  cell.append_child("v").append_child(pugi::node_pcdata).set_value(numberString(value).c_str());
}

void Sheet::setBoolean(int r, int c, bool value) {
  if (PackedCell* p = packedCell(r, c)) {
    p->kind = PackedCell::Boolean;
    p->boolean = value;
    return;
  }
  pugi::xml_node cell = ensureCell(r, c);
  clearValue(cell);
  // A boolean is stored as t="b" with "1" or "0".
  cell.append_attribute("t") = "b";
  cell.append_child("v").append_child(pugi::node_pcdata).set_value(value ? "1" : "0");
}

QVariant Sheet::value(int r, int c) {
  // A packed cell answers without touching XML; its Empty kind falls to default and yields a null
  // QVariant.
  if (const PackedCell* p = findPacked(r, c)) {
    switch (p->kind) {
      case PackedCell::Shared:
        return book->sharedString(p->shared);
      case PackedCell::Number:
        return p->number;
      case PackedCell::Boolean:
        return p->boolean;
      default:
        return {};
    }
  }
  pugi::xml_node row = findRow(r);
  return cellValue(row ? findCell(row, c) : pugi::xml_node());
}

QVariant Sheet::cellValue(pugi::xml_node cell) {
  if (!cell) return {};
  // The "t" attribute picks the reading: inline strings come from <is>, "s" is a shared-string
  // index, "b" is true only for "1", and "str", "e" and "d" give their text. No type means a
  // number.
  const std::string_view type = cell.attribute("t").value();
  if (type == "inlineStr") return stringItemText(cell.child("is"));
  pugi::xml_node v = cell.child("v");
  if (!v) return {};
  const char* text = v.text().get();
  // An empty <v> reads as index -1.
  if (type == "s") return book->sharedString(v.text().as_int(-1));
  if (type == "b") return QVariant(std::string_view(text) == "1");
  if (type == "str" || type == "e" || type == "d") return qstr(text);
  double number = 0;
  const char* end = text + std::strlen(text);
  // from_chars reads the longest number at the start, so "1.5" gives 1.5, while text that starts
  // with no number comes back as a string.
  if (std::from_chars(text, end, number).ec != std::errc()) return qstr(text);
  return number;
}

QString Sheet::formula(int r, int c) {
  pugi::xml_node row = findRow(r);
  pugi::xml_node cell = row ? findCell(row, c) : pugi::xml_node();
  return cell ? qstr(cell.child("f").text().get()) : QString();
}

std::vector<Rect> Sheet::merges() {
  load();
  // writtenMerges, when set, mirrors the list and spares a parse. Otherwise only the first
  // mergeCells list is read, and areas that fail to parse are skipped.
  if (writtenMerges) return *writtenMerges;
  std::vector<Rect> list;
  for (pugi::xml_node m : root.child("mergeCells").children("mergeCell")) {
    Rect rect;
    if (parseRect(m.attribute("ref").value(), rect)) list.push_back(rect);
  }
  return list;
}

void Sheet::setMerges(const std::vector<Rect>& list) {
  touch();
  root.remove_child("mergeCells");
  // Kept only while each area reads back as written (a second list of the template's would not).
  writtenMerges.reset();
  if (!root.child("mergeCells")) writtenMerges.emplace();
  if (list.empty()) return;
  pugi::xml_node merges = orderedChild(root, "mergeCells", kSheetOrder);
  merges.append_attribute("count") = static_cast<int>(list.size());
  for (const Rect& rect : list) appendMerge(merges, rect, writtenMerges);
}

std::vector<int> Sheet::breaks(bool rowBreaks) {
  load();
  // writtenBreaks holds one mirror per axis, indexed by rowBreaks. When read from XML, each id
  // becomes id + 1 and the list is sorted with duplicates removed, so ids 9, 4, 9 give 5, 10.
  if (writtenBreaks[rowBreaks]) return *writtenBreaks[rowBreaks];
  std::vector<int> list;
  for (pugi::xml_node b : root.child(rowBreaks ? "rowBreaks" : "colBreaks").children("brk"))
    list.push_back(b.attribute("id").as_int() + 1);  // a break's id is the last row (column) of its page
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

void Sheet::setBreaks(bool rowBreaks, const std::vector<int>& before) {
  touch();
  const char* name = rowBreaks ? "rowBreaks" : "colBreaks";
  root.remove_child(name);
  // Kept only for a list in ascending order, which reads back as written.
  writtenBreaks[rowBreaks].reset();
  // adjacent_find with greater_equal finds the first pair that does not strictly rise. When there
  // is none, the list reads back as given: {5, 10} is kept as the mirror, {10, 5} or {5, 5} is
  // not.
  if (!root.child(name) &&
      std::adjacent_find(before.begin(), before.end(), std::greater_equal<int>()) == before.end())
    writtenBreaks[rowBreaks] = before;
  if (before.empty()) return;
  pugi::xml_node list = orderedChild(root, name, kSheetOrder);
  list.append_attribute("count") = static_cast<int>(before.size());
  list.append_attribute("manualBreakCount") = static_cast<int>(before.size());
  for (int position : before) {
    pugi::xml_node b = list.append_child("brk");
    b.append_attribute("id") = position - 1;
    // max holds the other axis's last position counted from 0, so a row break runs across every
    // column.
    b.append_attribute("max") = rowBreaks ? kMaxColumn - 1 : kMaxRow - 1;
    b.append_attribute("man") = 1;
  }
}

bool Sheet::appendBreak(bool rowBreaks, int before) {
  load();
  std::optional<std::vector<int>>& written = writtenBreaks[rowBreaks];
  // Appends only when the result equals what setBreaks would write for the longer list. That needs
  // a non-empty mirror, a position past its last entry, and a list that setBreaks would leave in
  // its place. Returning false leaves the sheet unchanged.
  if (!written || written->empty() || before <= written->back()) return false;
  pugi::xml_node list = root.child(rowBreaks ? "rowBreaks" : "colBreaks");
  if (!inOrderedPlace(root, list)) return false;
  touch();
  written->push_back(before);
  const int count = static_cast<int>(written->size());
  list.attribute("count") = count;
  list.attribute("manualBreakCount") = count;
  pugi::xml_node b = list.append_child("brk");
  b.append_attribute("id") = before - 1;
  b.append_attribute("max") = rowBreaks ? kMaxColumn - 1 : kMaxRow - 1;
  b.append_attribute("man") = 1;
  return true;
}

bool Sheet::columnHidden(int c) {
  load();
  for (pugi::xml_node col : root.child("cols").children("col")) {
    // The first col entry covering c decides: "hidden", or a width of exactly 0, hides the column.
    // A column without an entry is shown.
    if (c < col.attribute("min").as_int() || c > col.attribute("max").as_int()) continue;
    const pugi::xml_attribute width = col.attribute("width");
    return col.attribute("hidden").as_bool() || (width && width.as_double() == 0);
  }
  return false;
}

double Sheet::columnWidth(int c) {
  load();
  for (pugi::xml_node col : root.child("cols").children("col"))
    if (c >= col.attribute("min").as_int() && c <= col.attribute("max").as_int())
      if (const pugi::xml_attribute width = col.attribute("width")) return width.as_double();
  const pugi::xml_node format = root.child("sheetFormatPr");
  if (const pugi::xml_attribute width = format.attribute("defaultColWidth")) return width.as_double();
  // The spreadsheet programs' rule for a sheet that names at most its base width (8 characters when it
  // names none): the base in digits of 7 pixels and 5 pixels of padding, rounded up to 8 pixels, which is
  // the familiar 8.43 characters stored as 9.140625.
  const double base = format.attribute("baseColWidth").as_double(8);
  // E.g. baseColWidth 10: pixels = ceil(75 / 8) * 8 = 80, characters = 10.71, and the result is
  // floor(11.4243 * 256) / 256 = 11.421875.
  const double pixels = std::ceil((base * 7 + 5) / 8) * 8;
  const double characters = std::floor((pixels - 5) / 7 * 100 + 0.5) / 100;
  return std::floor((characters * 7 + 5) / 7 * 256) / 256;
}

void Sheet::setColumnWidth(int c, double width) {
  touch();
  pugi::xml_node cols = ensureChild("cols");
  pugi::xml_node at;  // the entry that covers c, or the first one to its right
  for (pugi::xml_node col : cols.children("col")) {
    // Entries are taken to ascend by min: the first whose max reaches c either covers c or lies
    // wholly to its right.
    if (col.attribute("max").as_int() < c) continue;
    at = col;
    break;
  }
  pugi::xml_node entry;
  if (at && at.attribute("min").as_int() <= c) {
    // Split a range so that c has an entry of its own with every other attribute of the range.
    const int first = at.attribute("min").as_int(), last = at.attribute("max").as_int();
    // E.g. an entry for 2..6 with c = 4 becomes 2..3, 4..4 and 5..6, the outer two keeping the
    // width and other attributes.
    if (first < c) {
      pugi::xml_node left = cols.insert_copy_before(at, at);
      left.attribute("max") = c - 1;
    }
    if (last > c) {
      pugi::xml_node right = cols.insert_copy_after(at, at);
      right.attribute("min") = c + 1;
    }
    entry = at;
    entry.attribute("min") = c;
    entry.attribute("max") = c;
  } else {
    entry = at ? cols.insert_child_before("col", at) : cols.append_child("col");
    entry.append_attribute("min") = c;
    entry.append_attribute("max") = c;
  }
  char text[32];
  *std::to_chars(text, text + sizeof text - 1, width).ptr = '\0';
  (entry.attribute("width") ? entry.attribute("width") : entry.append_attribute("width")).set_value(text);
  if (!entry.attribute("customWidth")) entry.append_attribute("customWidth");
  entry.attribute("customWidth").set_value("1");
}

PackedRow* Sheet::findPackedRow(int r) {
  auto it =
      std::lower_bound(packed.begin(), packed.end(), r, [](const PackedRow& e, int v) { return e.r < v; });
  return it != packed.end() && it->r == r ? &*it : nullptr;
}

double Sheet::rowHeight(int r) {
  load();
  // A packed height counts only when above 0. Next comes the row's "ht", then the sheet's
  // defaultRowHeight, 15 points when none is given.
  if (const PackedRow* row = findPackedRow(r); row && row->height > 0) return row->height;
  if (const pugi::xml_attribute ht = findRow(r).attribute("ht")) return ht.as_double();
  return root.child("sheetFormatPr").attribute("defaultRowHeight").as_double(15);
}

void Sheet::setRowHeight(int r, double points) {
  // The test is negated so that NaN, for which every comparison is false, is refused too.
  if (!(points >= 0 && points <= 409.5))
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("列高 %1 不在 0 到 409.5 之間").arg(points));
  touch();
  // A row filled below the document keeps its height packed, so that a long list of rows of their own
  // heights is written out as fast as one without.
  if (points > 0 && !packed.empty() && r >= packed.front().r) {
    PackedRow* row = findPackedRow(r);
    if (!row) {
      auto at = std::lower_bound(packed.begin(), packed.end(), r,
                                 [](const PackedRow& e, int v) { return e.r < v; });
      row = &*packed.insert(at, PackedRow{r, {}});
    }
    row->height = points;
    return;
  }
  // A height of 0, or a row above the packed ones, takes the node path; ensureRow unpacks first
  // when r is at or past the first packed row.
  pugi::xml_node row = ensureRow(r);
  // One pass over the row's attributes finds the first of each name, as separate look-ups would.
  pugi::xml_attribute ht, custom, hidden;
  for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    if (name == "ht" && !ht)
      ht = a;
    else if (name == "customHeight" && !custom)
      custom = a;
    else if (name == "hidden" && !hidden)
      hidden = a;
  }
  char text[32];
  *std::to_chars(text, text + sizeof text - 1, points).ptr = '\0';
  (ht ? ht : row.append_attribute("ht")).set_value(text);
  (custom ? custom : row.append_attribute("customHeight")).set_value("1");
  // Height 0 also sets hidden="1"; any other height removes a hidden attribute, so the row shows
  // again.
  if (points == 0)
    (hidden ? hidden : row.append_attribute("hidden")).set_value("1");
  else if (hidden)
    row.remove_attribute(hidden);
}

void Sheet::rewriteFormulas(const Sheet& target, const RefVisitor& visit) {
  if (!mayHaveFormulas()) return;
  load();
  const bool self = this == &target;
  // An unqualified reference belongs to the sheet holding the formula, so it reaches visit only
  // when that sheet is target. Qualified ones reach visit when they name target; all others pass
  // unchanged.
  const RefVisitor filtered = [&](const std::string& sheet, RefPart& part) {
    const bool mine = sheet.empty() ? self : target.namesSheet(sheet);
    return !mine || visit(sheet, part);
  };
  for (const RowEntry& row : rows) {
    for (pugi::xml_node c : row.node.children("c")) {
      pugi::xml_node f = c.child("f");
      if (!f) continue;
      const std::string text = f.text().get();
      if (!text.empty()) {
        const std::string rewritten = rewriteReferences(text, filtered);
        // dirty is set only when the formula text actually changed.
        if (rewritten != text) {
          f.text().set(rewritten.c_str());
          dirty = true;
        }
      }
      // The "ref" range of a shared or array formula lies on this sheet, so it moves only for self
      // and goes through visit directly. A "#REF!" result leaves it as it was.
      if (self && f.attribute("ref")) {
        const std::string ref = f.attribute("ref").value();
        const std::string moved = rewriteReferences(ref, visit);
        if (moved != ref && moved != "#REF!") {
          f.attribute("ref").set_value(moved.c_str());
          dirty = true;
        }
      }
    }
  }
}

void Sheet::insertRows(int at, int count) {
  touch();
  unpack();
  const int last = rows.empty() ? 0 : rows.back().r;
  // Insertion fails only when the last existing row would move past kMaxRow; e.g. with rows up to
  // 100 and at = 200, any count is accepted.
  if (last >= at && last + count > kMaxRow)
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("插入 %1 列會使工作表超出最後一列").arg(count));

  // The rows from `at` down move; their cells' positions with them.
  dropHint();
  std::string ref;
  // Walks from the bottom up and stops at the first row above at, so only moving rows are visited.
  // Each cell's "r" keeps its column and takes the new row.
  for (auto it = rows.rbegin(); it != rows.rend() && it->r >= at; ++it) {
    it->r += count;
    tavo::text::heartbeat();
    if (!it->node) continue;  // a row kept as text takes its number when written or read
    setAttribute(it->node, "r", std::to_string(it->r).c_str());
    for (pugi::xml_node c : it->node.children("c")) {
      const int column = columnOfCell(c);
      ref.clear();
      appendCellRef(ref, it->r, column);
      c.attribute("r").set_value(ref.c_str());
    }
  }

  const RefVisitor shift = rowShifter(at, count);
  // Every sheet's formulas are rewritten, since any of them may refer to this one; then the
  // workbook's defined names are rewritten.
  for (Sheet* other : book->sheets) other->rewriteFormulas(*this, shift);
  book->rewriteDefinedNames(*this, shift);

  std::vector<Rect> merged = merges();
  if (!merged.empty()) {
    // Each end moves on its own: a merge over rows 3..6 with at = 5, count = 2 stretches to 3..8,
    // while a merge wholly above at stays.
    for (Rect& m : merged) {
      if (m.r1 >= at) m.r1 += count;
      if (m.r2 >= at) m.r2 += count;
    }
    setMerges(merged);
  }
  std::vector<int> rowBreaks = breaks(true);
  if (!rowBreaks.empty()) {
    // A break before row 10 with at = 5, count = 3 moves to 13; breaks pushed past kMaxRow are
    // dropped.
    for (int& b : rowBreaks)
      if (b >= at) b += count;
    rowBreaks.erase(std::remove_if(rowBreaks.begin(), rowBreaks.end(), [](int b) { return b > kMaxRow; }),
                    rowBreaks.end());
    setBreaks(true, rowBreaks);
  }
  auto shiftAttribute = [&](const char* list, const char* item, const char* attribute) {
    for (pugi::xml_node n : root.child(list).children(item)) {
      pugi::xml_attribute a = n.attribute(attribute);
      if (a) a.set_value(rewriteSqref(a.value(), shift).c_str());
    }
  };
  // Every conditionalFormatting element is shifted, while shiftAttribute reaches the first
  // dataValidations and hyperlinks lists. Areas that cannot move keep their text, through
  // rewriteSqref.
  for (pugi::xml_node cf : root.children("conditionalFormatting"))
    if (pugi::xml_attribute a = cf.attribute("sqref")) a.set_value(rewriteSqref(a.value(), shift).c_str());
  shiftAttribute("dataValidations", "dataValidation", "sqref");
  shiftAttribute("hyperlinks", "hyperlink", "ref");

  moveDrawings(at, count);

  // The new rows take the format of the row above them, as a spreadsheet program's row insert does.
  pugi::xml_node above = at > 1 ? findRow(at - 1) : pugi::xml_node();
  if (!above) return;
  std::vector<std::pair<int, int>> styled;  // column, style
  for (pugi::xml_node c : above.children("c"))
    if (const int xf = c.attribute("s").as_int(); xf > 0) styled.emplace_back(columnOfCell(c), xf);
  // These four row attributes carry the row's style and height. A row above with none of them and
  // no styled cell leaves the new rows unwritten.
  const char* const rowAttributes[] = {"s", "customFormat", "ht", "customHeight"};
  bool rowFormat = false;
  for (const char* a : rowAttributes) rowFormat = rowFormat || above.attribute(a);
  if (styled.empty() && !rowFormat) return;
  for (int k = 0; k < count; ++k) {
    tavo::text::heartbeat();
    // Rows at..at + count - 1 are empty after the shift, so ensureRow creates each one, and cells
    // are appended in the order of the row above.
    pugi::xml_node row = ensureRow(at + k);
    for (const char* a : rowAttributes)
      if (pugi::xml_attribute src = above.attribute(a)) setAttribute(row, a, src.value());
    for (const auto& [column, xf] : styled) {
      pugi::xml_node cell = row.append_child("c");
      setCellRefAttribute(cell, at + k, column);
      cell.append_attribute("s") = xf;
    }
  }
}

namespace {

std::string_view localName(pugi::xml_node node) {
  // Drops a namespace prefix, e.g. "xdr:row" gives "row", so markers are found whatever prefix the
  // drawing uses.
  const std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node localChild(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node child : node.children())
    if (localName(child) == name) return child;
  return {};
}

}  // namespace

// Pictures anchored to cells move with their rows; one anchored to a single cell keeps its size.
void Sheet::moveDrawings(int at, int count) {
  const std::string drawing = book->relatedPart(part, "drawing");
  if (drawing.empty() || !book->hasPart(drawing)) return;
  const std::string xml = book->readPart(drawing);
  pugi::xml_document d;
  if (!d.load_buffer(xml.data(), xml.size(), kParseFlags)) return;
  bool changed = false;
  auto move = [&](pugi::xml_node marker, bool force) {
    // Marker rows count from 0 and sheet rows from 1. With at = 5, a marker on row 4 (the sheet's
    // row 5) moves, while one on row 3 stays. force moves a marker wherever it is, and the result
    // is capped at kMaxRow - 1.
    pugi::xml_node row = localChild(marker, "row");
    const int r = static_cast<int>(boundedNumber(row.text().get(), kMaxRow - 1));  // 0-based
    if (!row || r < 0 || (!force && r + 1 < at)) return false;
    row.text().set(std::min(r + count, kMaxRow - 1));
    changed = true;
    return true;
  };
  for (pugi::xml_node anchor : d.document_element().children()) {
    const std::string_view kind = localName(anchor);
    // Absolute anchors, and any element that is not a one- or two-cell anchor, stay where they
    // are.
    if ((kind != "twoCellAnchor" && kind != "oneCellAnchor") ||
        std::string_view(anchor.attribute("editAs").value()) == "absolute")
      continue;
    const bool moved = move(localChild(anchor, "from"), false);
    if (kind == "twoCellAnchor") {
      const std::string_view editAs = anchor.attribute("editAs").value();
      // A two-cell anchor sized as one cell moves its "to" by the same count only when "from"
      // moved, which keeps its height. Otherwise "to" moves on its own, so a picture spanning at
      // grows taller.
      if (editAs == "oneCell") {
        if (moved) move(localChild(anchor, "to"), true);
      } else {
        move(localChild(anchor, "to"), false);
      }
    }
  }
  // The rewritten drawing is stored in extraParts under its part name, and only when some marker
  // moved.
  if (changed) book->extraParts[drawing] = serializeXml(d);
}

void Sheet::copyBlock(const Rect& source, Sheet& target, int row, int column) {
  // A print copies hundreds of page blocks one after another.
  tavo::text::heartbeat();
  load();
  unpack();
  target.load();
  target.unpack();
  // dr and dc carry the source onto the destination: copying B2:C3 to row 10, column 5 gives dr =
  // 8, dc = 3 and the area E10:F11.
  const int dr = row - source.r1, dc = column - source.c1;
  const Rect dest{row, column, source.r2 + dr, source.c2 + dc};
  if (dest.r1 < 1 || dest.c1 < 1 || dest.r2 > kMaxRow || dest.c2 > kMaxColumn)
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("複製的目的範圍超出工作表"));

  // Take the source first where the destination overlaps it; elsewhere its cells stay as they are.
  const bool overlaps = &target == this && dest.intersects(source);
  pugi::xml_document snapshot;
  struct Item {
    int r, c;
    pugi::xml_node node;
  };
  std::vector<Item> items;
  auto first =
      std::lower_bound(rows.begin(), rows.end(), source.r1, [](const RowEntry& e, int v) { return e.r < v; });
  for (auto it = first; it != rows.end() && it->r <= source.r2; ++it) {
    for (pugi::xml_node c : rowNode(*it).children("c")) {
      const int col = columnOfCell(c);
      if (col >= source.c1 && col <= source.c2)
        items.push_back({it->r, col, overlaps ? snapshot.append_copy(c) : c});
    }
  }
  std::vector<Rect> sourceMerges;
  // Only merges wholly inside the source go along; one that crosses its edge is not copied.
  for (const Rect& m : merges())
    if (m.inside(source)) sourceMerges.push_back(m);

  target.touch();
  target.dropHint();
  // The target loses cellsOrdered when the source had it false, since the copies bring the
  // source's order with them.
  if (!cellsOrdered) target.cellsOrdered = false;
  auto targetFirst = std::lower_bound(target.rows.begin(), target.rows.end(), dest.r1,
                                      [](const RowEntry& e, int v) { return e.r < v; });
  // Every cell inside the destination is removed first, so positions empty in the source end up
  // empty there; cells outside it stay.
  for (auto it = targetFirst; it != target.rows.end() && it->r <= dest.r2; ++it) {
    pugi::xml_node row = target.rowNode(*it);
    for (pugi::xml_node c = row.child("c"); c;) {
      pugi::xml_node next = c.next_sibling("c");
      const int col = columnOfCell(c);
      if (col >= dest.c1 && col <= dest.c2) row.remove_child(c);
      c = next;
    }
  }

  const RefVisitor move = relativeMover(dr, dc);
  // The items come row by row, left to right: a destination row without cells takes its copies appended
  // in that order, with no search for their places; any other row goes through placeCopy.
  pugi::xml_node destRow;
  int destRowNumber = 0;
  bool bare = false;
  for (const Item& item : items) {
    const int r = item.r + dr, c = item.c + dc;
    if (r != destRowNumber) {
      tavo::text::heartbeat();
      destRowNumber = r;
      destRow = target.ensureRow(r);
      // bare is decided after that removal, so a row whose only cells lay in the destination takes
      // the plain append path.
      bare = !destRow.child("c");
    }
    pugi::xml_node cell;
    if (bare) {
      cell = destRow.append_copy(item.node);
      setCellRefAttribute(cell, r, c);
    } else {
      cell = target.placeCopy(item.node, r, c);
    }
    // A copied formula sets hasFormulas on the target, so that sheet's mayHaveFormulas answers
    // yes. Its references and any "ref" range move by dr, dc through relativeMover.
    if (pugi::xml_node f = cell.child("f")) {
      target.hasFormulas = true;
      const std::string text = f.text().get();
      if (!text.empty()) f.text().set(rewriteReferences(text, move).c_str());
      if (pugi::xml_attribute ref = f.attribute("ref"))
        ref.set_value(rewriteReferences(ref.value(), move).c_str());
    }
  }

  std::vector<Rect> targetMerges;
  bool kept = true;
  // kept turns false when any of the target's merges meets the destination. Those merges are
  // dropped, and the moved source merges follow the ones that remain.
  for (const Rect& m : target.merges()) {
    if (!m.intersects(dest))
      targetMerges.push_back(m);
    else
      kept = false;
  }
  for (Rect m : sourceMerges) targetMerges.push_back({m.r1 + dr, m.c1 + dc, m.r2 + dr, m.c2 + dc});
  // Where the target's list stays as it is, the copied areas are added at its end.
  std::optional<std::vector<Rect>>& written = target.writtenMerges;
  pugi::xml_node list = target.root.child("mergeCells");
  // Here written holds the target's areas in the same order as the start of targetMerges, so the
  // entries from written->size() on are the copied ones and only these are appended. No list and
  // nothing to add needs no change. Every other case rebuilds through setMerges.
  if (kept && written && (list ? inOrderedPlace(target.root, list) : sourceMerges.empty())) {
    if (sourceMerges.empty()) return;
    list.attribute("count") = static_cast<int>(targetMerges.size());
    for (size_t i = written->size(); i < targetMerges.size(); ++i)
      appendMerge(list, targetMerges[i], written);
    return;
  }
  target.setMerges(targetMerges);
}

void Sheet::finish() {
  // c1 starts past the last column, so any row's first column lowers it. r1 stays 0 while no row
  // has cells, which gives "A1".
  int r1 = 0, r2 = 0, c1 = kMaxColumn + 1, c2 = 0;
  for (const RowEntry& row : rows) {
    int first = row.first, last = row.last;
    // A row with a node takes its first "c" child and its last child. A row kept as text uses the
    // columns recorded for it.
    if (row.node) {
      const pugi::xml_node cell = row.node.child("c");
      first = cell ? columnOfCell(cell) : 0;
      last = cell ? columnOfCell(row.node.last_child()) : 0;
    }
    if (first == 0) continue;
    if (r1 == 0) r1 = row.r;
    r2 = row.r;
    c1 = std::min(c1, first);
    c2 = std::max(c2, last);
  }
  // Packed rows come after rows in this loop, so r2 ends at the last packed row with cells. E.g.
  // rows 2 (columns 3..5) and 7 (columns 1..2) give rows 2 to 7 and columns 1 to 5.
  for (const PackedRow& row : packed) {
    if (row.cells.empty()) continue;  // a row given only its height
    if (r1 == 0) r1 = row.r;
    r2 = row.r;
    c1 = std::min<int>(c1, row.cells.front().column);
    c2 = std::max<int>(c2, row.cells.back().column);
  }
  const std::string ref = r1 == 0 ? std::string("A1") : rectRef({r1, c1, r2, c2});
  pugi::xml_node dimension = orderedChild(root, "dimension", kSheetOrder);
  setAttribute(dimension, "ref", ref.c_str());
}

}  // namespace tavo::workbook::detail

namespace tavo::workbook {

double Worksheet::columnWidth(int column) const {
  // Columns run from 1 to kMaxColumn; any other number is refused before the sheet is asked.
  if (column < 1 || column > detail::kMaxColumn)
    detail::fail(WorkbookError::Kind::BadArgument, QStringLiteral("欄號 %1 超出範圍").arg(column));
  return d_->columnWidth(column);
}

void Worksheet::setColumnWidth(int column, double width) {
  if (column < 1 || column > detail::kMaxColumn)
    detail::fail(WorkbookError::Kind::BadArgument, QStringLiteral("欄號 %1 超出範圍").arg(column));
  // The negated test also refuses NaN.
  if (!(width >= 0 && width <= 255))
    detail::fail(WorkbookError::Kind::BadArgument, QStringLiteral("欄寬 %1 不在 0 到 255 之間").arg(width));
  d_->setColumnWidth(column, width);
}

bool Worksheet::columnHidden(int column) const {
  if (column < 1 || column > detail::kMaxColumn)
    detail::fail(WorkbookError::Kind::BadArgument, QStringLiteral("欄號 %1 超出範圍").arg(column));
  return d_->columnHidden(column);
}

int Range::styleIndex() const {
  // Reads the style of the range's top-left cell; load runs first, since styleOf reads rows and
  // packed cells.
  s_->load();
  return s_->styleOf(r1_, c1_);
}

}  // namespace tavo::workbook

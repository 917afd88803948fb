// A worksheet's XML: rows and cells kept in sheet order, values, merged areas, page breaks, and the
// structural edits (inserting rows, copying blocks) with the references they move.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/text/numbers.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/rowtext.h"
#include "platform/workbook/xmlutil.h"

namespace tavo::workbook::detail {

namespace {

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

// A position the template writes: plain digits from 0 to max, or -1 for anything else (a value the
// saturating readers of the XML library would quietly turn into the largest int).
long long boundedNumber(std::string_view text, long long max) {
  if (text.empty() || text.size() > 10) return -1;
  long long value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return -1;
    value = value * 10 + (ch - '0');
  }
  return value <= max ? value : -1;
}

std::string numberString(double value) {
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

void setAttribute(pugi::xml_node node, const char* name, const char* value) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) a = node.append_attribute(name);
  a.set_value(value);
}

// A cell's "r" attribute; cells as written here and by spreadsheet programs carry it first.
pugi::xml_attribute refAttribute(pugi::xml_node cell) {
  const pugi::xml_attribute first = cell.first_attribute();
  const char* name = first.name();
  return name[0] == 'r' && name[1] == '\0' ? first : cell.attribute("r");
}

int columnOfCell(pugi::xml_node cell) { return columnOfRef(refAttribute(cell).value()); }

void setCellRefAttribute(pugi::xml_node cell, int row, int column) {
  char ref[kCellRefSize];
  *writeCellRef(ref, row, column) = '\0';
  pugi::xml_attribute a = refAttribute(cell);
  if (!a) a = cell.append_attribute("r");
  a.set_value(ref);
}

// Moves the rows of a reference that lie at or below `at` down by count.
RefVisitor rowShifter(int at, int count) {
  return [at, count](const std::string&, RefPart& part) {
    if (part.kind == RefPart::Kind::Column || part.row < at) return true;
    part.row += count;
    return part.row <= kMaxRow;
  };
}

// Moves the relative parts of a reference by (dr, dc), as a copied formula's references follow it.
RefVisitor relativeMover(int dr, int dc) {
  return [dr, dc](const std::string&, RefPart& part) {
    if (part.kind != RefPart::Kind::Column && !part.rowAbsolute) part.row += dr;
    if (part.kind != RefPart::Kind::Row && !part.columnAbsolute) part.column += dc;
    return part.row >= (part.kind == RefPart::Kind::Column ? 0 : 1) && part.row <= kMaxRow &&
           part.column >= (part.kind == RefPart::Kind::Row ? 0 : 1) && part.column <= kMaxColumn;
  };
}

// A list of areas ("A1:B2 D4") with its ends moved by visit.
std::string rewriteSqref(const std::string& sqref, const RefVisitor& visit) {
  std::string out;
  size_t start = 0;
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
  const std::string ref = rectRef(rect);
  list.append_child("mergeCell").append_attribute("ref") = ref.c_str();
  Rect back;
  if (written && parseRect(ref, back))
    written->push_back(back);
  else
    written.reset();
}

}  // namespace

pugi::xml_node Sheet::ensureChild(const char* childName) {
  touch();
  return orderedChild(root, childName, kSheetOrder);
}

bool Sheet::namesSheet(const std::string& qualifier) const {
  return !qualifier.empty() && QString::fromUtf8(qualifier).compare(name, Qt::CaseInsensitive) == 0;
}

bool Sheet::mayHaveFormulas() {
  if (loaded) return hasFormulas;
  if (!rawHasFormulas) {
    const std::string xml = book->readPart(part);
    rawHasFormulas = xml.find("<f>") != std::string::npos || xml.find("<f ") != std::string::npos;
  }
  return *rawHasFormulas;
}

bool Sheet::readsFrom(const std::vector<const Sheet*>& changed) {
  if (!mayHaveFormulas()) return false;
  if (std::find(changed.begin(), changed.end(), this) != changed.end()) return true;
  load();
  bool reads = false;
  const RefVisitor detect = [&](const std::string& sheet, RefPart&) {
    for (const Sheet* other : changed) reads = reads || other->namesSheet(sheet);
    return true;
  };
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
      if (c.remove_child("v") || c.attribute("t")) dirty = true;
      c.remove_attribute("t");
    }
  }
}

void Sheet::load() {
  if (loaded) return;
  try {
    parse();
  } catch (const WorkbookError&) {
    // A refused sheet is refused again at its next use, never used half read.
    doc.reset();
    root = sheetData = pugi::xml_node();
    rows.clear();
    rowText.clear();
    rowText.shrink_to_fit();
    textRows = false;
    packed.clear();
    columnStyles.clear();
    dropHint();
    cellsOrdered = true;
    writtenBreaks[0] = writtenBreaks[1] = std::nullopt;
    writtenMerges = std::nullopt;
    hasFormulas = false;
    loaded = false;
    throw;
  }
}

namespace {

[[noreturn]] void refusePositions(const Sheet& sheet) {
  fail(WorkbookError::Kind::NotWorkbook,
       QStringLiteral("不是活頁簿檔案（工作表「%1」的儲存格位置超出工作表範圍）：%2")
           .arg(sheet.name, sheet.book->path));
}

[[noreturn]] void refuseUnreadable(const Sheet& sheet) {
  fail(WorkbookError::Kind::NotWorkbook,
       QStringLiteral("工作表內容無法讀取：%1（%2）").arg(sheet.book->path, sheet.name));
}

// Indexes the rows of the document as they are read; fills in the optional row and cell positions so
// later edits can rely on them, and gives every cell of a shared formula its own text so cells can be
// moved and copied one by one. Every position read from the template lies on the sheet; a template
// outside it is refused before any arithmetic is done on a position.
class RowReader {
 public:
  explicit RowReader(Sheet& sheet) : sheet_(sheet) {}

  int lastRow = 0;
  bool sorted = true;

  void take(pugi::xml_node row) {
    const std::string_view rowText = row.attribute("r").value();
    int r = static_cast<int>(boundedNumber(rowText, kMaxRow));
    if (rowText.empty()) {
      r = lastRow + 1;
      setAttribute(row, "r", std::to_string(r).c_str());
    }
    if (r < 1 || r > kMaxRow) refusePositions(sheet_);
    row.remove_attribute("spans");  // a hint that edits would make wrong
    if (r <= lastRow) sorted = false;
    lastRow = r;
    sheet_.rows.push_back({.r = r, .node = row});
    int lastColumn = 0;
    for (pugi::xml_node c : row.children("c")) {
      const std::string_view ref = c.attribute("r").value();
      int column = 0, refRow = 0;
      if (ref.empty()) {
        column = lastColumn + 1;
        if (column > kMaxColumn) refusePositions(sheet_);
        setCellRefAttribute(c, r, column);
      } else if (!parseCell(ref, refRow, column)) {
        refusePositions(sheet_);
      }
      if (column <= lastColumn) sheet_.cellsOrdered = false;
      lastColumn = column;
      pugi::xml_node f = c.child("f");
      if (!f) continue;
      sheet_.hasFormulas = true;
      if (std::string_view(f.attribute("t").value()) != "shared") continue;
      const int si = f.attribute("si").as_int(-1);
      if (f.attribute("ref") && f.text().get()[0] != '\0')
        masters_[si] = {r, column, f.text().get()};
      else
        dependents_.push_back({f, si, r, column});
      f.remove_attribute("t");
      f.remove_attribute("ref");
      f.remove_attribute("si");
    }
  }

  void finish() {
    std::vector<RowEntry>& rows = sheet_.rows;
    if (!sorted)
      std::sort(rows.begin(), rows.end(), [](const RowEntry& a, const RowEntry& b) { return a.r < b.r; });
    for (const Dependent& d : dependents_) {
      auto master = masters_.find(d.si);
      if (master == masters_.end()) continue;
      const std::string text = rewriteReferences(
          master->second.text, relativeMover(d.row - master->second.row, d.column - master->second.column));
      d.f.text().set(text.c_str());
    }
  }

 private:
  Sheet& sheet_;
  struct Shared {
    int row, column;
    std::string text;
  };
  std::map<int, Shared> masters_;
  struct Dependent {
    pugi::xml_node f;
    int si, row, column;
  };
  std::vector<Dependent> dependents_;
};

// The size of sheet XML from which its rows are kept as text.
constexpr size_t kRowsAsTextFrom = size_t(1) << 20;

bool isXmlSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// Whether the part's declaration, if it has one, leaves its text in UTF-8.
bool declaredUtf8(std::string_view xml) {
  if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
  if (!xml.starts_with("<?xml")) return true;
  const std::string_view declaration = xml.substr(0, xml.find("?>"));
  const size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return true;
  const size_t quote = declaration.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return false;
  const std::string_view value = declaration.substr(quote + 1, 5);
  return QByteArray(value.data(), static_cast<qsizetype>(value.size())).toLower() == "utf-8" &&
         declaration.size() > quote + 6 && declaration[quote + 6] == declaration[quote];
}

// Reads the sheet with its rows kept as text (see Sheet::rowText): the document is built from the part
// without its rows, which are then read one by one; the rows that the document must hold (formulas,
// positions to fill in, text it would write otherwise) are added to it as they come. The text of the
// others is moved to the front of xml, which becomes rowText. False where the sheet is better read
// whole: the sheet is then as before, though xml may have been overwritten (xmlChanged).
bool readKeepingRowText(Sheet& sheet, std::string& xml, bool& xmlChanged, RowReader& reader) {
  // A sheet of a usual template is read whole: the few rows it has are nearly all built by the print
  // anyway, and building them at once costs less than reading them twice.
  if (xml.size() < kRowsAsTextFrom) return false;
  constexpr std::string_view kOpen = "<sheetData", kClose = "</sheetData";
  const size_t open = xml.find(kOpen);
  if (open == std::string::npos || open + kOpen.size() >= xml.size()) return false;
  const char after = xml[open + kOpen.size()];
  if (after != '>' && !isXmlSpace(after)) return false;
  const size_t tagEnd = xml.find('>', open);
  if (tagEnd == std::string::npos || xml[tagEnd - 1] == '/') return false;
  const size_t contentStart = tagEnd + 1;
  const size_t close = xml.rfind(kClose);
  if (close == std::string::npos || close < contentStart || !declaredUtf8(xml)) return false;
  {
    std::string outer;
    outer.reserve(contentStart + xml.size() - close);
    outer.append(xml, 0, contentStart).append(xml, close);
    if (!sheet.doc.load_buffer(outer.data(), outer.size(), kParseFlags)) {
      sheet.doc.reset();
      return false;
    }
  }
  // The element read as the sheet's rows is the one whose content was cut out.
  pugi::xml_node root = sheet.doc.child("worksheet");
  pugi::xml_node data = root.child("sheetData");
  if (!data || data.offset_debug() != static_cast<ptrdiff_t>(open + 1) || data.first_child()) {
    sheet.doc.reset();
    return false;
  }
  sheet.loaded = true;
  sheet.root = root;
  sheet.sheetData = data;
  auto giveUp = [&] {
    sheet.doc.reset();
    sheet.root = sheet.sheetData = pugi::xml_node();
    sheet.rows.clear();
    sheet.cellsOrdered = true;
    sheet.hasFormulas = false;
    sheet.loaded = false;
    return false;
  };

  // The refusal of a row's positions waits until every row has been read: a sheet that cannot be read
  // at all is refused as such.
  std::optional<WorkbookError> refusal;
  xmlChanged = true;
  const std::string_view text(xml);
  std::string scratch;
  size_t i = contentStart, kept = 0;
  bool plainRows = false;
  for (;;) {
    while (i < close && isXmlSpace(text[i])) ++i;
    if (i >= close) break;
    scratch.clear();
    const RowScan scan = scanRow(text.substr(i, close - i), scratch);
    if (scan.kind == RowScan::Unknown) return giveUp();
    if (scan.kind == RowScan::Document) {
      const pugi::xml_node last = data.last_child();
      if (!data.append_buffer(text.data() + i, scan.length, kParseFlags, pugi::encoding_utf8))
        return giveUp();
      const pugi::xml_node row = data.last_child();
      if (row.type() != pugi::node_element || std::string_view(row.name()) != "row" ||
          row.previous_sibling() != last)
        return giveUp();
      if (!refusal) {
        try {
          reader.take(row);
        } catch (const WorkbookError& e) {
          refusal = e;
        }
      }
      if (!reader.sorted) return giveUp();
    } else {
      if (scan.row <= reader.lastRow || scratch.size() > scan.length) return giveUp();
      reader.lastRow = scan.row;
      std::memcpy(xml.data() + kept, scratch.data(), scratch.size());
      sheet.rows.push_back({.r = scan.row,
                            .first = static_cast<std::uint16_t>(scan.first),
                            .last = static_cast<std::uint16_t>(scan.last),
                            .node = {},
                            .at = static_cast<std::uint32_t>(kept),
                            .size = static_cast<std::uint32_t>(scratch.size())});
      if (!scan.ordered) sheet.cellsOrdered = false;
      kept += scratch.size();
      plainRows = true;
    }
    i += scan.length;
  }
  if (!plainRows) return giveUp();
  if (refusal) throw *refusal;
  xml.resize(kept);
  sheet.rowText = std::move(xml);
  sheet.textRows = true;
  return true;
}

}  // namespace

void Sheet::parse() {
  std::string xml = book->readPart(part);
  std::optional<RowReader> reader(std::in_place, *this);
  bool xmlChanged = false;
  if (!readKeepingRowText(*this, xml, xmlChanged, *reader)) {
    reader.emplace(*this);
    if (xmlChanged) xml = book->readPart(part);
    if (!doc.load_buffer(xml.data(), xml.size(), kParseFlags) || !doc.child("worksheet"))
      refuseUnreadable(*this);
    xml = std::string();
    loaded = true;
    root = doc.child("worksheet");
    sheetData = orderedChild(root, "sheetData", kSheetOrder);
    for (pugi::xml_node row : sheetData.children("row")) reader->take(row);
  }

  for (pugi::xml_node col : root.child("cols").children("col")) {
    const char* attributes[] = {"min", "max"};
    for (const char* attribute : attributes)
      if (pugi::xml_attribute a = col.attribute(attribute); a && boundedNumber(a.value(), kMaxColumn) < 0)
        refusePositions(*this);
    if (const int xf = col.attribute("style").as_int(); xf > 0)
      columnStyles.push_back({col.attribute("min").as_int(), col.attribute("max").as_int(), xf});
  }
  for (const bool rowBreaks : {true, false}) {
    for (pugi::xml_node b : root.child(rowBreaks ? "rowBreaks" : "colBreaks").children("brk"))
      if (boundedNumber(b.attribute("id").value(), (rowBreaks ? kMaxRow : kMaxColumn) - 1) < 0)
        refusePositions(*this);
  }
  reader->finish();
}

pugi::xml_node Sheet::rowNode(RowEntry& row) {
  if (row.node || row.size == 0) return row.node;
  if (!sheetData.append_buffer(rowText.data() + row.at, row.size, kParseFlags, pugi::encoding_utf8))
    refuseUnreadable(*this);
  pugi::xml_node node = sheetData.last_child();
  // Rows moved by inserted rows take their number now.
  if (boundedNumber(node.attribute("r").value(), kMaxRow) != row.r) {
    setAttribute(node, "r", std::to_string(row.r).c_str());
    for (pugi::xml_node c : node.children("c")) setCellRefAttribute(c, row.r, columnOfCell(c));
  }
  row.node = node;
  return node;
}

namespace {
struct AppendWriter : pugi::xml_writer {
  std::string* out;
  void write(const void* data, size_t size) override { out->append(static_cast<const char*>(data), size); }
};
}  // namespace

void Sheet::writeRow(size_t i, std::string& out) const {
  const RowEntry& row = rows[i];
  if (row.node) {
    AppendWriter writer;
    writer.out = &out;
    row.node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return;
  }
  appendRow(std::string_view(rowText).substr(row.at, row.size), row.r, out);
}

void Sheet::moveRowsIn() {
  for (RowEntry& row : rows) sheetData.append_move(rowNode(row));
  unpack();
}

pugi::xml_node Sheet::findRow(int r) {
  auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const RowEntry& e, int v) { return e.r < v; });
  return it != rows.end() && it->r == r ? rowNode(*it) : pugi::xml_node();
}

pugi::xml_node Sheet::ensureRow(int r) {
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
  if (after) return addAfter(after);
  if (pugi::xml_node first = row.child("c")) return addBefore(first);
  return addFirst();
}
}  // namespace

pugi::xml_node Sheet::placeCopy(pugi::xml_node source, int r, int c) {
  dropHint();
  pugi::xml_node row = ensureRow(r);
  pugi::xml_node after;
  if (pugi::xml_node old = cellOrPlace(row, c, after)) {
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

PackedCell* Sheet::packedCell(int r, int c) {
  if (packed.empty() ? !rows.empty() && r <= rows.back().r : r < packed.front().r) return nullptr;
  if (packed.empty() || packed.back().r < r) {
    packed.push_back({r, {}});
  } else if (packed.back().r != r) {
    auto it =
        std::lower_bound(packed.begin(), packed.end(), r, [](const PackedRow& e, int v) { return e.r < v; });
    if (it->r != r) it = packed.insert(it, {r, {}});
    return &cellIn(*it, c);
  }
  return &cellIn(packed.back(), c);
}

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
  it->column = static_cast<std::uint16_t>(c);
  // A new cell wears the format its column gives the empty cell (a packed row has none of its own).
  for (const ColumnStyle& cs : columnStyles)
    if (c >= cs.first && c <= cs.last) it->xf = cs.xf;
  return *it;
}

PackedCell* Sheet::findPacked(int r, int c) {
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
const char* packedType(const PackedCell& cell) {
  return cell.kind == PackedCell::Shared ? "s" : cell.kind == PackedCell::Boolean ? "b" : nullptr;
}
}  // namespace

void Sheet::unpack() {
  if (packed.empty()) return;
  dropHint();
  char buf[32];
  for (const PackedRow& packedRow : packed) {
    pugi::xml_node row = sheetData.append_child("row");
    setAttribute(row, "r", std::to_string(packedRow.r).c_str());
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
  packed.clear();
  packed.shrink_to_fit();
}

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

pugi::xml_node Sheet::ensureCell(int r, int c) {
  pugi::xml_node row, after, cell;
  if (cellsOrdered) {
    // Forward from the last cell written, or from the row's first: the first cell at or past column c,
    // or the place before it. A cell past every other is placed at once.
    pugi::xml_node from;
    if (hint.cell && hint.r == r && hint.c <= c) {
      row = hint.row;
      if (hint.c == c) return hint.cell;
      after = hint.cell;
      from = hint.cell.next_sibling();
    } else {
      row = ensureRow(r);
      const pugi::xml_node last = row.last_child();
      const int lastColumn = last && std::strcmp(last.name(), "c") == 0 ? columnOfCell(last) : kMaxColumn + 1;
      if (lastColumn < c)
        after = last;
      else if (lastColumn == c)
        cell = last;
      else
        from = row.first_child();
    }
    for (pugi::xml_node n = from; n; n = n.next_sibling()) {
      if (std::strcmp(n.name(), "c") != 0) continue;
      const int column = columnOfCell(n);
      if (column == c) cell = n;
      if (column >= c) break;
      after = n;
    }
  } else {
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
  hint = {r, c, row, cell};
  return cell;
}

int Sheet::styleOf(int r, int c) {
  if (const PackedCell* p = findPacked(r, c)) return p->xf;
  pugi::xml_node row = findRow(r);
  if (pugi::xml_node cell = row ? findCell(row, c) : pugi::xml_node()) return cell.attribute("s").as_int();
  if (row && row.attribute("customFormat").as_bool()) return row.attribute("s").as_int();
  for (const ColumnStyle& cs : columnStyles)
    if (c >= cs.first && c <= cs.last) return cs.xf;
  return 0;
}

void Sheet::setStyle(pugi::xml_node cell, int xf) {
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
    p->kind = utf8.empty() ? PackedCell::Empty : PackedCell::Shared;
    if (!utf8.empty()) p->shared = book->addSharedString(utf8);
    return;
  }
  pugi::xml_node cell = ensureCell(r, c);
  clearValue(cell);
  if (utf8.empty()) return;
  const int index = book->addSharedString(utf8);
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits - 1, index).ptr;
  *end = '\0';
  cell.append_attribute("t") = "s";
  cell.append_child("v").append_child(pugi::node_pcdata).set_value(digits);
}

void Sheet::setNumber(int r, int c, double value) {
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
  cell.append_attribute("t") = "b";
  cell.append_child("v").append_child(pugi::node_pcdata).set_value(value ? "1" : "0");
}

QVariant Sheet::value(int r, int c) {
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
  const std::string_view type = cell.attribute("t").value();
  if (type == "inlineStr") return stringItemText(cell.child("is"));
  pugi::xml_node v = cell.child("v");
  if (!v) return {};
  const char* text = v.text().get();
  if (type == "s") return book->sharedString(v.text().as_int(-1));
  if (type == "b") return QVariant(std::string_view(text) == "1");
  if (type == "str" || type == "e" || type == "d") return qstr(text);
  double number = 0;
  const char* end = text + std::strlen(text);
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
    b.append_attribute("max") = rowBreaks ? kMaxColumn - 1 : kMaxRow - 1;
    b.append_attribute("man") = 1;
  }
}

bool Sheet::appendBreak(bool rowBreaks, int before) {
  load();
  std::optional<std::vector<int>>& written = writtenBreaks[rowBreaks];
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
  const double pixels = std::ceil((base * 7 + 5) / 8) * 8;
  const double characters = std::floor((pixels - 5) / 7 * 100 + 0.5) / 100;
  return std::floor((characters * 7 + 5) / 7 * 256) / 256;
}

void Sheet::setColumnWidth(int c, double width) {
  touch();
  pugi::xml_node cols = ensureChild("cols");
  pugi::xml_node at;  // the entry that covers c, or the first one to its right
  for (pugi::xml_node col : cols.children("col")) {
    if (col.attribute("max").as_int() < c) continue;
    at = col;
    break;
  }
  pugi::xml_node entry;
  if (at && at.attribute("min").as_int() <= c) {
    // Split a range so that c has an entry of its own with every other attribute of the range.
    const int first = at.attribute("min").as_int(), last = at.attribute("max").as_int();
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
  if (const PackedRow* row = findPackedRow(r); row && row->height > 0) return row->height;
  if (const pugi::xml_attribute ht = findRow(r).attribute("ht")) return ht.as_double();
  return root.child("sheetFormatPr").attribute("defaultRowHeight").as_double(15);
}

void Sheet::setRowHeight(int r, double points) {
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
  if (points == 0)
    (hidden ? hidden : row.append_attribute("hidden")).set_value("1");
  else if (hidden)
    row.remove_attribute(hidden);
}

void Sheet::rewriteFormulas(const Sheet& target, const RefVisitor& visit) {
  if (!mayHaveFormulas()) return;
  load();
  const bool self = this == &target;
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
        if (rewritten != text) {
          f.text().set(rewritten.c_str());
          dirty = true;
        }
      }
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
  if (last >= at && last + count > kMaxRow)
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("插入 %1 列會使工作表超出最後一列").arg(count));

  // The rows from `at` down move; their cells' positions with them.
  dropHint();
  std::string ref;
  for (auto it = rows.rbegin(); it != rows.rend() && it->r >= at; ++it) {
    it->r += count;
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
  for (Sheet* other : book->sheets) other->rewriteFormulas(*this, shift);
  book->rewriteDefinedNames(*this, shift);

  std::vector<Rect> merged = merges();
  if (!merged.empty()) {
    for (Rect& m : merged) {
      if (m.r1 >= at) m.r1 += count;
      if (m.r2 >= at) m.r2 += count;
    }
    setMerges(merged);
  }
  std::vector<int> rowBreaks = breaks(true);
  if (!rowBreaks.empty()) {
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
  const char* const rowAttributes[] = {"s", "customFormat", "ht", "customHeight"};
  bool rowFormat = false;
  for (const char* a : rowAttributes) rowFormat = rowFormat || above.attribute(a);
  if (styled.empty() && !rowFormat) return;
  for (int k = 0; k < count; ++k) {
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
    pugi::xml_node row = localChild(marker, "row");
    const int r = static_cast<int>(boundedNumber(row.text().get(), kMaxRow - 1));  // 0-based
    if (!row || r < 0 || (!force && r + 1 < at)) return false;
    row.text().set(std::min(r + count, kMaxRow - 1));
    changed = true;
    return true;
  };
  for (pugi::xml_node anchor : d.document_element().children()) {
    const std::string_view kind = localName(anchor);
    if ((kind != "twoCellAnchor" && kind != "oneCellAnchor") ||
        std::string_view(anchor.attribute("editAs").value()) == "absolute")
      continue;
    const bool moved = move(localChild(anchor, "from"), false);
    if (kind == "twoCellAnchor") {
      const std::string_view editAs = anchor.attribute("editAs").value();
      if (editAs == "oneCell") {
        if (moved) move(localChild(anchor, "to"), true);
      } else {
        move(localChild(anchor, "to"), false);
      }
    }
  }
  if (changed) book->extraParts[drawing] = serializeXml(d);
}

void Sheet::copyBlock(const Rect& source, Sheet& target, int row, int column) {
  load();
  unpack();
  target.load();
  target.unpack();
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
  for (const Rect& m : merges())
    if (m.inside(source)) sourceMerges.push_back(m);

  target.touch();
  target.dropHint();
  if (!cellsOrdered) target.cellsOrdered = false;
  auto targetFirst = std::lower_bound(target.rows.begin(), target.rows.end(), dest.r1,
                                      [](const RowEntry& e, int v) { return e.r < v; });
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
      destRowNumber = r;
      destRow = target.ensureRow(r);
      bare = !destRow.child("c");
    }
    pugi::xml_node cell;
    if (bare) {
      cell = destRow.append_copy(item.node);
      setCellRefAttribute(cell, r, c);
    } else {
      cell = target.placeCopy(item.node, r, c);
    }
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
  int r1 = 0, r2 = 0, c1 = kMaxColumn + 1, c2 = 0;
  for (const RowEntry& row : rows) {
    int first = row.first, last = row.last;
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
  if (column < 1 || column > detail::kMaxColumn)
    detail::fail(WorkbookError::Kind::BadArgument, QStringLiteral("欄號 %1 超出範圍").arg(column));
  return d_->columnWidth(column);
}

void Worksheet::setColumnWidth(int column, double width) {
  if (column < 1 || column > detail::kMaxColumn)
    detail::fail(WorkbookError::Kind::BadArgument, QStringLiteral("欄號 %1 超出範圍").arg(column));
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
  s_->load();
  return s_->styleOf(r1_, c1_);
}

}  // namespace tavo::workbook

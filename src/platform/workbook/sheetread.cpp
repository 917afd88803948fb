// Reading a worksheet's part into its document. A large sheet's document is built without its rows,
// which stay as text until something reads or changes them: most of a large template's rows pass
// through a print untouched and are written out as they came.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "platform/workbook/internal.h"
#include "platform/workbook/rowtext.h"
#include "platform/workbook/sheetxml.h"
#include "platform/workbook/xmlutil.h"

namespace tavo::workbook::detail {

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
    sheetData = sheetChild(root, "sheetData");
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

}  // namespace tavo::workbook::detail

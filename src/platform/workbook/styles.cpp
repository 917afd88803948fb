/*
 * Loads a workbook's styles part, or a minimal style sheet when the part is empty, cannot be
 * parsed or has no styleSheet root. It keeps handles to the cell formats, fonts and borders in
 * vectors, so a cell's style index reads its alignment, number format, font and borders directly.
 * Derivation builds a changed copy of a format in a scratch document, interns it by its raw text
 * and memoizes the result per (format, change), so repeated edits reuse records instead of adding
 * them. Serializing rewrites the count attributes of the lists that derivation may have grown.
 */
#include "platform/workbook/styles.h"

#include <cstring>

#include "platform/workbook/xmlutil.h"

namespace tavo::workbook::detail {

namespace {

// The fallback style sheet: one font, the two fills, one border and one cell format. Record 0
// exists in each list.
const char* const kMinimalStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// The schema order of styleSheet's children, handed to orderedChild so a list created later lands
// where the schema puts it.
constexpr std::initializer_list<const char*> kStyleOrder = {
    "numFmts",    "fonts", "fills",       "borders", "cellStyleXfs", "cellXfs",
    "cellStyles", "dxfs",  "tableStyles", "colors",  "extLst"};
// The schema order of a border's edges, so an edge added by deriveBorder sits before the edges
// that must follow it.
constexpr std::initializer_list<const char*> kBorderOrder = {
    "start", "left", "end", "right", "top", "bottom", "diagonal", "vertical", "horizontal"};

struct BuiltinFormat {
  int id;
  const char* code;
};
// The number formats every spreadsheet program knows by id without a record in the file.
const BuiltinFormat kBuiltinFormats[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},
    {14, "mm-dd-yy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

// Maps one side bit to its edge name. Any other value gives "bottom", so deriveBorder passes
// single bits only.
const char* sideName(int bit) {
  switch (bit) {
    case kSideLeft:
      return "left";
    case kSideRight:
      return "right";
    case kSideTop:
      return "top";
    default:
      return "bottom";
  }
}

// None gives null, which deriveBorder reads as leaving the edge empty.
const char* weightStyle(BorderWeight weight) {
  switch (weight) {
    case BorderWeight::Hairline:
      return "hair";
    case BorderWeight::Medium:
      return "medium";
    case BorderWeight::Thick:
      return "thick";
    case BorderWeight::Thin:
      return "thin";
    case BorderWeight::None:
      break;
  }
  return nullptr;
}

// Overwrites an existing attribute in place, so its position in the record, and with it the
// record's canonical text, stays put.
void setAttr(pugi::xml_node node, const char* name, int value) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) a = node.append_attribute(name);
  a.set_value(value);
}

}  // namespace

// Raw printing without indentation gives one key per record. Records with the same attributes in a
// different order get different keys and are not merged.
std::string canonical(pugi::xml_node node) {
  struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  } writer;
  node.print(writer, "", pugi::format_raw);
  return std::move(writer.out);
}

// Makes sure cellXfs, fonts and borders each hold at least one record, so front() in the index
// lookups below always has a node.
StyleSheet::StyleSheet(const std::string& xml) {
  if (xml.empty() || !doc_.load_buffer(xml.data(), xml.size(), kParseFlags) || !doc_.child("styleSheet")) {
    doc_.reset();
    doc_.load_string(kMinimalStyles, kParseFlags);
  }
  root_ = doc_.child("styleSheet");
  pugi::xml_node cellXfs = ensureList("cellXfs");
  if (!cellXfs.child("xf")) cellXfs.append_child("xf").append_attribute("numFmtId") = 0;
  pugi::xml_node fonts = ensureList("fonts");
  if (!fonts.child("font")) fonts.append_child("font").append_child("sz").append_attribute("val") = 11;
  pugi::xml_node borders = ensureList("borders");
  if (!borders.child("border")) borders.append_child("border");
  for (pugi::xml_node n : cellXfs.children("xf")) xfs_.push_back(n);
  for (pugi::xml_node n : fonts.children("font")) fonts_.push_back(n);
  for (pugi::xml_node n : borders.children("border")) borders_.push_back(n);
  // Keyed by numFmtId; a repeated id keeps the later record's code.
  for (pugi::xml_node n : root_.child("numFmts").children("numFmt"))
    customFormats_[n.attribute("numFmtId").as_int()] = qstr(n.attribute("formatCode").value());
}

pugi::xml_node StyleSheet::ensureList(const char* name) { return orderedChild(root_, name, kStyleOrder); }

// The counts come from the vectors because intern and numberFormatId append records. A list
// missing from the document gets no count.
std::string StyleSheet::serialize() {
  auto count = [&](const char* list, size_t n) {
    if (pugi::xml_node node = root_.child(list)) setAttr(node, "count", static_cast<int>(n));
  };
  count("cellXfs", xfs_.size());
  count("fonts", fonts_.size());
  count("borders", borders_.size());
  count("numFmts", customFormats_.size());
  return serializeXml(doc_);
}

// An index outside the list falls back to record 0, e.g. xf(-1) and xf(size) both give the first
// format rather than failing.
pugi::xml_node StyleSheet::xf(int index) const {
  return index >= 0 && index < static_cast<int>(xfs_.size()) ? xfs_[index] : xfs_.front();
}
pugi::xml_node StyleSheet::font(int index) const {
  return index >= 0 && index < static_cast<int>(fonts_.size()) ? fonts_[index] : fonts_.front();
}
pugi::xml_node StyleSheet::borderRecord(int index) const {
  return index >= 0 && index < static_cast<int>(borders_.size()) ? borders_[index] : borders_.front();
}

// A missing alignment or an unknown value reads as General.
HAlign StyleSheet::horizontalAlignment(int index) const {
  const std::string_view h = xf(index).child("alignment").attribute("horizontal").value();
  if (h == "left") return HAlign::Left;
  if (h == "center") return HAlign::Center;
  if (h == "right") return HAlign::Right;
  if (h == "fill") return HAlign::Fill;
  if (h == "justify") return HAlign::Justify;
  if (h == "centerContinuous") return HAlign::CenterAcrossSelection;
  if (h == "distributed") return HAlign::Distributed;
  return HAlign::General;
}

// A custom record wins over a built-in one with the same id. An id that is neither, e.g. 5, reads
// as "General".
QString StyleSheet::numberFormat(int index) const {
  const int id = xf(index).attribute("numFmtId").as_int();
  if (auto it = customFormats_.find(id); it != customFormats_.end()) return it->second;
  for (const BuiltinFormat& f : kBuiltinFormats)
    if (f.id == id) return QString::fromLatin1(f.code);
  return QStringLiteral("General");
}

// A bare <b/> counts as bold; only a val that reads false, such as "0", turns it off.
bool StyleSheet::bold(int index) const {
  pugi::xml_node b = font(xf(index).attribute("fontId").as_int()).child("b");
  return b && b.attribute("val").as_bool(true);
}

// A font without a size, or a size without a readable val, counts as 11 points.
double StyleSheet::fontSize(int index) const {
  pugi::xml_node sz = font(xf(index).attribute("fontId").as_int()).child("sz");
  return sz ? sz.attribute("val").as_double(11) : 11;
}

bool StyleSheet::wrapText(int index) const {
  return xf(index).child("alignment").attribute("wrapText").as_bool();
}

// Left and right look for start and end when the physical edge is missing. Dashed medium styles
// and slantDashDot count as Medium, double counts as Thick, and any other named style, e.g.
// "dotted", counts as Thin.
BorderWeight StyleSheet::border(int index, Side side) const {
  pugi::xml_node b = borderRecord(xf(index).attribute("borderId").as_int());
  const char* name = side == Side::Left    ? "left"
                     : side == Side::Right ? "right"
                     : side == Side::Top   ? "top"
                                           : "bottom";
  pugi::xml_node edge = b.child(name);
  if (!edge) edge = b.child(side == Side::Left ? "start" : side == Side::Right ? "end" : name);
  const std::string_view style = edge.attribute("style").value();
  if (style.empty() || style == "none") return BorderWeight::None;
  if (style == "hair") return BorderWeight::Hairline;
  if (style == "medium" || style == "mediumDashed" || style == "mediumDashDot" ||
      style == "mediumDashDotDot" || style == "slantDashDot")
    return BorderWeight::Medium;
  if (style == "thick" || style == "double") return BorderWeight::Thick;
  return BorderWeight::Thin;
}

// Built-in codes match case-sensitively, except General. A new custom id is one past the largest
// of 163 and every custom id, so the first one is 164, and with customs {165, 170} it is 171. An
// equal custom code is reused, not duplicated.
int StyleSheet::numberFormatId(const QString& code) {
  if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return 0;
  for (const BuiltinFormat& f : kBuiltinFormats)
    if (code == QLatin1String(f.code)) return f.id;
  int last = 163;
  for (const auto& [id, text] : customFormats_) {
    if (text == code) return id;
    last = std::max(last, id);
  }
  const int id = last + 1;
  pugi::xml_node record = ensureList("numFmts").append_child("numFmt");
  record.append_attribute("numFmtId") = id;
  record.append_attribute("formatCode") = code.toUtf8().constData();
  customFormats_[id] = code;
  dirty_ = true;
  return id;
}

// The three indexes are built together on the first call, keyed by canonical text. Among existing
// duplicates, emplace keeps the first index. A candidate whose text matches returns that index;
// otherwise it is copied from the scratch document into the list and appended.
int StyleSheet::intern(pugi::xml_node list, std::vector<pugi::xml_node>& records,
                       std::unordered_map<std::string, int>& index, pugi::xml_node candidate) {
  if (!indexed_) {
    indexed_ = true;
    auto build = [](const std::vector<pugi::xml_node>& nodes, std::unordered_map<std::string, int>& map) {
      for (size_t i = 0; i < nodes.size(); ++i) map.emplace(canonical(nodes[i]), static_cast<int>(i));
    };
    build(xfs_, xfIndex_);
    build(fonts_, fontIndex_);
    build(borders_, borderIndex_);
  }
  std::string key = canonical(candidate);
  if (auto it = index.find(key); it != index.end()) return it->second;
  records.push_back(list.append_copy(candidate));
  dirty_ = true;
  const int at = static_cast<int>(records.size()) - 1;
  index.emplace(std::move(key), at);
  return at;
}

// Resetting scratch_ drops the previous candidate, so only one derived record lives there at a
// time. Bold removes every <b> and prepends one only when change.number is nonzero. Size replaces
// val with change.size.
int StyleSheet::deriveFont(int fontId, const StyleChange& change) {
  scratch_.reset();
  pugi::xml_node f = scratch_.append_copy(font(fontId));
  if (change.what == StyleChange::What::Bold) {
    while (pugi::xml_node b = f.child("b")) f.remove_child(b);
    if (change.number) f.prepend_child("b");
  } else {
    pugi::xml_node sz = f.child("sz");
    if (!sz) sz = f.append_child("sz");
    sz.remove_attribute("val");
    sz.append_attribute("val") = change.size;
  }
  return intern(ensureList("fonts"), fonts_, fontIndex_, f);
}

// Each side bit set in change.number clears that edge, creating it in schema order when missing.
// It then gets the style and an automatic colour, or stays empty for None.
int StyleSheet::deriveBorder(int borderId, const StyleChange& change) {
  scratch_.reset();
  pugi::xml_node b = scratch_.append_copy(borderRecord(borderId));
  for (int bit : {kSideLeft, kSideRight, kSideTop, kSideBottom}) {
    if (!(change.number & bit)) continue;
    pugi::xml_node edge = orderedChild(b, sideName(bit), kBorderOrder);
    edge.remove_attributes();
    edge.remove_children();
    if (const char* style = weightStyle(change.weight)) {
      edge.append_attribute("style") = style;
      edge.append_child("color").append_attribute("auto") = 1;
    }
  }
  return intern(ensureList("borders"), borders_, borderIndex_, b);
}

// An out-of-range format index derives from format 0, matching xf(). The memo makes the second
// identical change to the same format return without copying or printing anything.
int StyleSheet::derive(int xfId, const StyleChange& change) {
  if (xfId < 0 || xfId >= static_cast<int>(xfs_.size())) xfId = 0;
  const auto memoKey = std::make_pair(xfId, change.key());
  if (auto it = derived_.find(memoKey); it != derived_.end()) return it->second;

  // Sub-records first: they may append to the style sheet, which must not disturb the candidate.
  int fontId = -1, borderId = -1, formatId = -1;
  const pugi::xml_node original = xf(xfId);
  switch (change.what) {
    case StyleChange::What::Bold:
    case StyleChange::What::Size:
      fontId = deriveFont(original.attribute("fontId").as_int(), change);
      break;
    case StyleChange::What::Borders:
      borderId = deriveBorder(original.attribute("borderId").as_int(), change);
      break;
    case StyleChange::What::NumberFormat:
      formatId = numberFormatId(change.text);
      break;
    case StyleChange::What::HAlign:
      break;
  }

  // The candidate is copied only now because deriveFont and deriveBorder reset the same scratch
  // document.
  scratch_.reset();
  pugi::xml_node x = scratch_.append_copy(original);
  auto setApply = [&](const char* idName, int id, const char* applyName) {
    setAttr(x, idName, id);
    setAttr(x, applyName, 1);
  };
  // The apply flag is set beside each id so that the new id takes effect over the cell style the
  // format points to.
  if (fontId >= 0) setApply("fontId", fontId, "applyFont");
  if (borderId >= 0) setApply("borderId", borderId, "applyBorder");
  if (formatId >= 0) setApply("numFmtId", formatId, "applyNumberFormat");
  // The new horizontal value is prepended as the alignment's first attribute. General leaves none,
  // and an alignment left without attributes or children is removed, but applyAlignment is still
  // set, so the result can differ from the original format.
  if (change.what == StyleChange::What::HAlign) {
    pugi::xml_node alignment = x.child("alignment");
    if (!alignment) alignment = x.prepend_child("alignment");
    alignment.remove_attribute("horizontal");
    const char* value = nullptr;
    switch (static_cast<HAlign>(change.number)) {
      case HAlign::Left:
        value = "left";
        break;
      case HAlign::Center:
        value = "center";
        break;
      case HAlign::Right:
        value = "right";
        break;
      case HAlign::Fill:
        value = "fill";
        break;
      case HAlign::Justify:
        value = "justify";
        break;
      case HAlign::CenterAcrossSelection:
        value = "centerContinuous";
        break;
      case HAlign::Distributed:
        value = "distributed";
        break;
      case HAlign::General:
        break;
    }
    if (value) alignment.prepend_attribute("horizontal") = value;
    if (!alignment.first_attribute() && !alignment.first_child()) x.remove_child(alignment);
    setAttr(x, "applyAlignment", 1);
  }
  // Memoized by index; the interned record may be an existing one, including xfId itself.
  const int result = intern(ensureList("cellXfs"), xfs_, xfIndex_, x);
  derived_.emplace(memoKey, result);
  return result;
}

}  // namespace tavo::workbook::detail

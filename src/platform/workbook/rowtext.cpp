/*
 * Reads the text of one <row> element in a single pass and copies it into the form the XML library
 * would print it in. It then reports whether that copy can replace the parsed row, whether the row
 * needs the full document, or whether the text is beyond this reader. Scanner walks the element
 * recursively, appending to out as it goes and clearing plain_ whenever something would print
 * differently; scan then keeps or cuts back what was appended. appendRow works on such Plain
 * copies. It relies on each one starting with `<row r="` and on every `<c r="` in it opening a
 * cell, so that it can write the row under another number.
 */
#include "platform/workbook/rowtext.h"

#include <charconv>

#include "platform/workbook/cellref.h"

namespace tavo::workbook::detail {

namespace {

bool isSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

bool isNameChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
         ch == ':' || ch == '.' || ch == '-';
}

bool isName(std::string_view name) {
  // A name must not start with a digit, '.' or '-', and may hold only ASCII letters, digits and
  // "_:.-". Any other name, such as one with a non-ASCII letter, fails the whole read.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '.' || name[0] == '-') return false;
  for (char ch : name)
    if (!isNameChar(ch)) return false;
  return true;
}

// Plain digits from 1 to kMaxRow, else 0.
int rowNumber(std::string_view text) {
  // Leading zeros are accepted ("007" gives 7), while "0", a sign or more than seven characters
  // give 0. Seven digits cannot overflow an int before the kMaxRow test.
  if (text.empty() || text.size() > 7) return 0;
  int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return 0;
    value = value * 10 + (ch - '0');
  }
  return value <= kMaxRow ? value : 0;
}

// Reads an element and what it holds, writing it as the XML library prints what it parsed: attributes
// as name="value" one space apart, an element without content as <name/>, white space between
// elements dropped. Whatever that printing would change beyond these (entities, characters it escapes,
// comments, mixed content) makes the row one for the document; syntax outside this reader's grasp
// makes the sheet one for the document.
class Scanner {
 public:
  Scanner(std::string_view text, std::string& out) : t_(text), out_(out) {}

  // out_ is shared with the caller. scan appends to it and, on failure or for a Document row, cuts
  // it back to its size at entry, so any text already there stays.
  RowScan scan() {
    RowScan result;
    const size_t start = out_.size();
    // Unknown is the default kind, so a failed read returns length 0 and no row data.
    if (!at("<") || !element(0)) {
      out_.resize(start);
      return result;
    }
    result.length = i_;
    // A row whose "r" is missing, zero or past kMaxRow, or anything that cleared plain_, leaves
    // only the length. The caller learns where the element ends but gets none of its text.
    if (!plain_ || row_ == 0) {
      out_.resize(start);
      result.kind = RowScan::Document;
      return result;
    }
    result.kind = RowScan::Plain;
    result.row = row_;
    result.first = first_;
    result.last = last_;
    result.ordered = ordered_;
    return result;
  }

 private:
  // Bounds the recursion of element: an element nested deeper than this fails the read instead of
  // growing the stack further.
  static constexpr int kMaxDepth = 32;

  void skipSpace() {
    while (i_ < t_.size() && isSpace(t_[i_])) ++i_;
  }
  bool at(std::string_view s) const { return i_ <= t_.size() && t_.substr(i_, s.size()) == s; }

  // The element starting at i_ (its '<'); false where the text leaves this reader's grasp.
  bool element(int depth) {
    if (depth > kMaxDepth) return false;
    ++i_;
    const size_t nameStart = i_;
    while (i_ < t_.size() && !isSpace(t_[i_]) && t_[i_] != '/' && t_[i_] != '>') ++i_;
    const std::string_view name = t_.substr(nameStart, i_ - nameStart);
    // The outer element must be named exactly "row"; any other name, or a malformed one, makes the
    // result Unknown.
    if (!isName(name) || (depth == 0 && name != "row")) return false;
    // A row holds cells alone; formulas and cells deeper down take the document's handling.
    if ((depth == 1 && name != "c") || (depth > 1 && (name == "c" || name == "f"))) plain_ = false;
    out_ += '<';
    out_ += name;
    bool spansDropped = false;
    bool firstAttribute = true;
    bool hasRef = false;
    for (;;) {
      const size_t before = i_;
      skipSpace();
      if (i_ >= t_.size()) return false;
      if (t_[i_] == '/') {
        if (!at("/>")) return false;
        i_ += 2;
        out_ += "/>";
        return finishTag(depth, hasRef);
      }
      if (t_[i_] == '>') {
        ++i_;
        break;
      }
      // Attributes must be separated by white space. In <c r="A1"s="2">, the second name follows
      // the quote directly, so i_ still equals before and the read fails.
      if (i_ == before) return false;
      const size_t attrStart = i_;
      while (i_ < t_.size() && !isSpace(t_[i_]) && t_[i_] != '=' && t_[i_] != '/' && t_[i_] != '>') ++i_;
      const std::string_view attr = t_.substr(attrStart, i_ - attrStart);
      if (!isName(attr)) return false;
      skipSpace();
      if (i_ >= t_.size() || t_[i_] != '=') return false;
      ++i_;
      skipSpace();
      if (i_ >= t_.size() || (t_[i_] != '"' && t_[i_] != '\'')) return false;
      // Either quote is accepted, but the copy always uses double quotes. This is why a double
      // quote inside a single-quoted value clears plain_ below.
      const char quote = t_[i_++];
      const size_t end = t_.find(quote, i_);
      if (end == std::string_view::npos) return false;
      const std::string_view value = t_.substr(i_, end - i_);
      i_ = end + 1;
      for (char ch : value) {
        if (ch == '\0') return false;
        // '&' marks an entity, and '<', '"' and control characters are ones the library's printing
        // would escape. Any of them would make the printed text differ from this copy.
        if (ch == '&' || ch == '<' || static_cast<unsigned char>(ch) < 0x20 || ch == '"') plain_ = false;
      }
      // Only the row's first "spans" is dropped. Because continue skips the firstAttribute update,
      // an "r" right after "spans" still counts as the first attribute.
      if (depth == 0 && attr == "spans" && !spansDropped) {
        spansDropped = true;
        continue;
      }
      // Only an "r" written as the element's first attribute counts, which is what lets appendRow
      // find it right after `<row ` or `<c `. An "r" further on leaves hasRef false.
      if (firstAttribute && depth <= 1 && attr == "r") {
        hasRef = true;
        if (depth == 0) {
          row_ = rowNumber(value);
        } else {
          int refRow = 0, column = 0;
          if (parseCell(value, refRow, column)) {
            // ordered_ turns false when a column is not greater than the one before, so both 1, 3,
            // 3 and 4, 2 clear it. first_ keeps the first cell's column and last_ the latest one,
            // e.g. 2 and 9 for cells B, E, I.
            if (column <= last_) ordered_ = false;
            if (first_ == 0) first_ = column;
            last_ = column;
          } else {
            plain_ = false;
          }
        }
      }
      firstAttribute = false;
      out_ += ' ';
      out_ += attr;
      out_ += "=\"";
      out_ += value;
      out_ += '"';
    }
    if (!finishTag(depth, hasRef)) return false;
    out_ += '>';
    // Marks where the content starts in out_. If nothing is appended before the closing tag, the
    // '>' just written is turned into "/>".
    const size_t contentStart = out_.size();
    bool children = false, text = false;
    std::string_view blank;  // white space kept where it is all the element holds
    for (;;) {
      const size_t textStart = i_;
      while (i_ < t_.size() && t_[i_] != '<') ++i_;
      if (i_ >= t_.size()) return false;
      const std::string_view piece = t_.substr(textStart, i_ - textStart);
      bool spaceOnly = true;
      for (char ch : piece) {
        if (ch == '\0') return false;
        if (isSpace(ch)) continue;
        spaceOnly = false;
        if (ch == '&' || ch == '>' || static_cast<unsigned char>(ch) < 0x20) plain_ = false;
      }
      // Non-space text is copied as it stands; a second run of text, or text after a child, is
      // mixed or split content. White space alone is dropped beside children and kept as blank
      // while it may be all the element holds. After text, it marks text split by a comment.
      if (!piece.empty()) {
        if (!spaceOnly) {
          if (children || text) plain_ = false;
          text = true;
          out_ += piece;
        } else if (text) {
          plain_ = false;
        } else if (!children) {
          blank = piece;
        }
      }
      if (at("</")) {
        i_ += 2;
        const size_t endStart = i_;
        while (i_ < t_.size() && !isSpace(t_[i_]) && t_[i_] != '>') ++i_;
        if (t_.substr(endStart, i_ - endStart) != name) return false;
        skipSpace();
        if (i_ >= t_.size() || t_[i_] != '>') return false;
        ++i_;
        // <v> </v> keeps its space as content, while <v></v> becomes <v/>.
        if (!children && !text && !blank.empty()) out_ += blank;
        if (out_.size() == contentStart) {
          out_.back() = '/';
          out_ += '>';
        } else {
          out_ += "</";
          out_ += name;
          out_ += '>';
        }
        return true;
      }
      // Comments, CDATA and processing instructions are stepped over so the read can reach the
      // element's end, but they always send the row to the document. `<!` followed by anything
      // else fails the read.
      if (at("<!--") || at("<![CDATA[") || at("<?")) {
        const std::string_view close = at("<!--") ? "-->" : at("<?") ? "?>" : "]]>";
        const size_t end = t_.find(close, i_ + 2);
        if (end == std::string_view::npos) return false;
        i_ = end + close.size();
        plain_ = false;
        continue;
      }
      if (at("<!")) return false;
      // White space before a child element is dropped; other text beside one is mixed content.
      if (text) plain_ = false;
      blank = {};
      children = true;
      if (!element(depth + 1)) return false;
    }
  }

  // A row and its cells start with their "r" attribute.
  bool finishTag(int depth, bool hasRef) {
    // Always returns true. A row or cell without a leading "r" only loses plain_, so the element
    // is still read to its end and its length is known.
    if (depth <= 1 && !hasRef) plain_ = false;
    return true;
  }

  std::string_view t_;
  std::string& out_;
  size_t i_ = 0;
  bool plain_ = true;
  int row_ = 0;
  int first_ = 0, last_ = 0;
  bool ordered_ = true;
};

}  // namespace

// Each call builds a fresh Scanner, so every flag and counter starts over for each row.
RowScan scanRow(std::string_view text, std::string& out) { return Scanner(text, out).scan(); }

void appendRow(std::string_view row, int r, std::string& out) {
  constexpr std::string_view kStart = "<row r=\"";
  // The row's own number lies between `<row r="` and the next quote, where scanRow's Plain copy
  // puts it. When that number already equals r, the text goes out unchanged.
  const size_t quote = row.find('"', kStart.size());
  if (rowNumber(row.substr(kStart.size(), quote - kStart.size())) == r) {
    out += row;
    return;
  }
  char digits[16];
  out += kStart;
  // std::to_chars writes r's digits without a terminator, and append takes them up to the returned
  // end; e.g. r = 120 adds "120".
  out.append(digits, std::to_chars(digits, digits + sizeof digits, r).ptr);
  size_t from = quote;
  constexpr std::string_view kCell = "<c r=\"";
  // In a Plain copy, every `<c r="` opens a cell, because its attribute values and text hold no
  // '<'. Each cell reference keeps its column and takes row r, e.g. "B7" with r = 12 becomes
  // "B12".
  for (size_t at = row.find(kCell, from); at != std::string_view::npos; at = row.find(kCell, from)) {
    at += kCell.size();
    out += row.substr(from, at - from);
    std::string ref(row.substr(at, row.find('"', at) - at));
    appendCellRef(out, r, columnOfRef(ref.c_str()));
    // from now points at the reference's closing quote, so the next segment copied begins with it.
    from = at + ref.size();
  }
  out += row.substr(from);
}

}  // namespace tavo::workbook::detail

/*
 * Converts between row and column numbers and A1-style text, and rewrites the references inside
 * formula text. Columns are bijective base-26 letters (1 is A, 27 is AA); when read they are
 * capped at three letters and kMaxColumn, and rows run from 1 to kMaxRow. The read helpers take an
 * optional '$' and then letters or digits, and they move the caller's position only on success.
 * The public parsers require the whole token to be consumed. rewriteReferences scans a formula
 * once, left to right: it copies string literals, bracketed text and non-reference tokens as
 * written, and hands each cell, row or column end to the visitor before writing it back through
 * appendRefPart.
 */
#include "platform/workbook/cellref.h"

#include <algorithm>
#include <cstdlib>

namespace tavo::workbook::detail {

// Builds the letters in reverse in buf, each step taking (column-1)%26 as the next letter from the
// right. For column 28 that is rem 1 'B', then column 1 gives 'A', written out as "AB". At most
// four letters are produced, and a column of 0 or less writes none.
char* writeCellRef(char* out, int row, int column) {
  char buf[12];
  int n = 0;
  while (column > 0 && n < 4) {
    const int rem = (column - 1) % 26;
    buf[n++] = static_cast<char>('A' + rem);
    column = (column - 1) / 26;
  }
  while (n > 0) *out++ = buf[--n];
  // A negative row stops after the letters; row 0 still writes "0" because the do-while emits at
  // least one digit.
  if (row < 0) return out;
  do {
    buf[n++] = static_cast<char>('0' + row % 10);
    row /= 10;
  } while (row > 0);
  while (n > 0) *out++ = buf[--n];
  return out;
}

void appendColumnLetters(std::string& out, int column) {
  char buf[kCellRefSize];
  out.append(buf, writeCellRef(buf, -1, column));
}

void appendCellRef(std::string& out, int row, int column) {
  char buf[kCellRefSize];
  out.append(buf, writeCellRef(buf, row, column));
}

std::string cellRef(int row, int column) {
  std::string s;
  appendCellRef(s, row, column);
  return s;
}

std::string rectRef(const Rect& rect) {
  std::string s = cellRef(rect.r1, rect.c1);
  // The corners are written as stored, unsorted, with a colon only when the rect covers more than
  // one cell.
  if (rect.r1 != rect.r2 || rect.c1 != rect.c2) {
    s.push_back(':');
    appendCellRef(s, rect.r2, rect.c2);
  }
  return s;
}

namespace {

bool isLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }
int upper(char ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; }

// Reads "$?LETTERS" at pos; returns the column or 0.
int readColumn(std::string_view s, size_t& pos, bool& absolute) {
  size_t i = pos;
  absolute = i < s.size() && s[i] == '$';
  if (absolute) ++i;
  int column = 0, letters = 0;
  // The loop stops after a fourth letter so that the check below rejects overlong runs such as
  // "ABCD1", instead of reading "ABC" and leaving "D1".
  while (i < s.size() && isLetter(s[i]) && letters < 4) {
    column = column * 26 + (upper(s[i]) - 'A' + 1);
    ++i;
    ++letters;
  }
  // "XFD" gives 24*676 + 6*26 + 4 = 16384, the largest column accepted. On failure pos is
  // untouched, though absolute may already be set.
  if (letters == 0 || letters > 3 || column > kMaxColumn) return 0;
  pos = i;
  return column;
}

// Reads "$?DIGITS" at pos; returns the row or 0.
int readRow(std::string_view s, size_t& pos, bool& absolute) {
  size_t i = pos;
  absolute = i < s.size() && s[i] == '$';
  if (absolute) ++i;
  long row = 0;
  int digits = 0;
  while (i < s.size() && isDigit(s[i])) {
    row = row * 10 + (s[i] - '0');
    ++i;
    // More than seven digits fails at once, which keeps row small before the bound check; "007"
    // reads as 7, while 0 is rejected below.
    if (++digits > 7) return 0;
  }
  if (digits == 0 || row < 1 || row > kMaxRow) return 0;
  pos = i;
  return static_cast<int>(row);
}

bool parseCellPart(std::string_view token, RefPart& part) {
  size_t pos = 0;
  part.kind = RefPart::Kind::Cell;
  part.column = readColumn(token, pos, part.columnAbsolute);
  if (part.column == 0) return false;
  part.row = readRow(token, pos, part.rowAbsolute);
  // Trailing characters, such as the "x" in "A1x", fail the whole token because pos must reach its
  // end.
  return part.row != 0 && pos == token.size();
}

bool parseColumnPart(std::string_view token, RefPart& part) {
  size_t pos = 0;
  part.kind = RefPart::Kind::Column;
  part.column = readColumn(token, pos, part.columnAbsolute);
  return part.column != 0 && pos == token.size();
}

bool parseRowPart(std::string_view token, RefPart& part) {
  size_t pos = 0;
  part.kind = RefPart::Kind::Row;
  part.row = readRow(token, pos, part.rowAbsolute);
  return part.row != 0 && pos == token.size();
}

}  // namespace

void appendRefPart(std::string& out, const RefPart& part) {
  // Kind decides which halves are written: a Row part writes only digits, a Column part only
  // letters, and a Cell part both.
  if (part.kind != RefPart::Kind::Row) {
    if (part.columnAbsolute) out.push_back('$');
    appendColumnLetters(out, part.column);
  }
  if (part.kind != RefPart::Kind::Column) {
    if (part.rowAbsolute) out.push_back('$');
    out += std::to_string(part.row);
  }
}

namespace {

bool isTokenChar(char ch) {
  // Tokens gather everything a reference, sheet, defined or function name may hold; bytes at or
  // above 0x80 keep multi-byte characters inside one token.
  return isLetter(ch) || isDigit(ch) || ch == '_' || ch == '.' || ch == '$' || ch == '\\' ||
         static_cast<unsigned char>(ch) >= 0x80;
}

}  // namespace

bool parseCell(std::string_view text, int& row, int& column) {
  RefPart part;
  if (!parseCellPart(text, part)) return false;
  row = part.row;
  column = part.column;
  return true;
}

bool parseRect(std::string_view text, Rect& rect) {
  const size_t colon = text.find(':');
  int r1, c1, r2, c2;
  if (colon == std::string_view::npos) {
    if (!parseCell(text, r1, c1)) return false;
    r2 = r1;
    c2 = c1;
  } else if (!parseCell(text.substr(0, colon), r1, c1) || !parseCell(text.substr(colon + 1), r2, c2)) {
    return false;
  }
  // The corners are sorted independently, so "B7:A1" gives r1 1, c1 1, r2 7, c2 2.
  rect = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return true;
}

bool parseArea(std::string_view text, RefPart& first, RefPart& last) {
  const size_t colon = text.find(':');
  const std::string_view a = text.substr(0, colon);
  // Without a colon both ends parse the same text, so "B3" yields equal first and last; whole-row
  // and whole-column forms need the colon.
  const std::string_view b = colon == std::string_view::npos ? a : text.substr(colon + 1);
  if (parseCellPart(a, first) && parseCellPart(b, last)) return true;
  if (colon == std::string_view::npos) return false;
  return (parseColumnPart(a, first) && parseColumnPart(b, last)) ||
         (parseRowPart(a, first) && parseRowPart(b, last));
}

int columnOfRef(const char* ref) {
  int column = 0;
  while (*ref == '$') ++ref;
  // Past the last column the count stops growing: an overlong reference reads as one beyond the sheet.
  while (isLetter(*ref) && column <= kMaxColumn) column = column * 26 + (upper(*ref++) - 'A' + 1);
  return column;
}

std::string rewriteReferences(std::string_view f, const RefVisitor& visit) {
  std::string out;
  out.reserve(f.size() + 8);
  const size_t n = f.size();
  size_t i = 0;

  // Tries a reference (one end, or two joined by ':') whose first token starts at i. On success writes
  // it (with the qualifier text) and moves i past it.
  auto tryReference = [&](size_t start, const std::string& sheet, std::string_view qualifierText) -> bool {
    size_t j = start;
    while (j < n && isTokenChar(f[j])) ++j;
    if (j == start) return false;
    const std::string_view first = f.substr(start, j - start);
    // The unchanged first token is copied by the caller when this returns false.
    if (j < n && f[j] == '(') return false;  // a function such as LOG10(
    RefPart a, b;
    bool range = false;
    if (j < n && f[j] == ':') {
      size_t k = j + 1;
      while (k < n && isTokenChar(f[k])) ++k;
      const std::string_view second = f.substr(j + 1, k - j - 1);
      // Both ends must be of the same kind. In a mixed pair such as "A1:B", only "A1" is taken
      // here, and ":B" is copied and scanned afterward.
      if ((parseCellPart(first, a) && parseCellPart(second, b)) ||
          (parseColumnPart(first, a) && parseColumnPart(second, b)) ||
          (parseRowPart(first, a) && parseRowPart(second, b))) {
        range = true;
        j = k;
      }
    }
    if (!range && !parseCellPart(first, a)) return false;
    bool ok = visit(sheet, a);
    // b is visited before ok is combined, so the visitor sees both ends even when the first fails.
    if (range) ok = visit(sheet, b) && ok;
    if (!ok) {
      // The whole reference, qualifier included, becomes "#REF!".
      out += "#REF!";
    } else {
      out += qualifierText;
      appendRefPart(out, a);
      if (range) {
        out.push_back(':');
        appendRefPart(out, b);
      }
    }
    i = j;
    return true;
  };

  while (i < n) {
    const char ch = f[i];
    if (ch == '"') {  // string literal, "" inside
      size_t j = i + 1;
      while (j < n) {
        if (f[j] == '"') {
          if (j + 1 < n && f[j + 1] == '"') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // An unclosed literal runs to the end of the formula; min keeps j at n.
      j = std::min(j + 1, n);
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    if (ch == '[') {  // structured reference or external book index: left as written
      const size_t j = f.find(']', i);
      const size_t end = j == std::string_view::npos ? n : j + 1;
      out.append(f.substr(i, end - i));
      i = end;
      continue;
    }
    // The name given to visit is unescaped ('' becomes '), while the qualifier written out is the
    // original quoted text.
    if (ch == '\'') {  // quoted sheet name, '' inside
      std::string name;
      size_t j = i + 1;
      while (j < n) {
        if (f[j] == '\'') {
          if (j + 1 < n && f[j + 1] == '\'') {
            name.push_back('\'');
            j += 2;
            continue;
          }
          break;
        }
        name.push_back(f[j++]);
      }
      if (j + 1 < n && f[j + 1] == '!') {
        const std::string_view qualifier = f.substr(i, j + 2 - i);
        // When no reference follows, the qualifier is copied and scanning resumes after '!'.
        if (!tryReference(j + 2, name, qualifier)) {
          out.append(qualifier);
          i = j + 2;
        }
      } else {
        // Quoted text not followed by '!' is copied through its closing quote, or to the end if
        // unclosed.
        const size_t end = std::min(j + 1, n);
        out.append(f.substr(i, end - i));
        i = end;
      }
      continue;
    }
    if (isTokenChar(ch)) {
      size_t j = i;
      while (j < n && isTokenChar(f[j])) ++j;
      if (j < n && f[j] == '!') {
        const std::string name(f.substr(i, j - i));
        const std::string_view qualifier = f.substr(i, j + 1 - i);
        if (!tryReference(j + 1, name, qualifier)) {
          out.append(qualifier);
          i = j + 1;
        }
        continue;
      }
      // Unqualified tokens that are not references, such as defined names or "1.5", are copied
      // whole, while "1:3" parses as a row range.
      if (!tryReference(i, std::string(), std::string_view())) {
        out.append(f.substr(i, j - i));
        i = j;
      }
      continue;
    }
    // Operators, spaces, commas and parentheses pass through one character at a time.
    out.push_back(ch);
    ++i;
  }
  return out;
}

}  // namespace tavo::workbook::detail

#include "platform/db/like.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/db/db.h"
#include "platform/db/storedtext.h"
#include "platform/text/big5order.h"
#include "platform/text/text.h"

namespace tavo::db {
namespace detail {
namespace {

// One character as the text order sees it for equality: full width as half width, Latin letters small.
char32_t fold(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
  if (c == 0x3000) c = 0x20;
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  return c;
}

// The order of a character as compareBig5 orders it among one-character texts: the key of its first
// unit, then for a character beyond the BMP (two units, so after every one-unit text of that first key)
// the key of its second.
std::uint64_t charKey(char32_t c) {
  if (c <= 0xFFFF) return std::uint64_t(text::big5UnitKey(QChar(char16_t(c)))) << 32;
  const QChar high(QChar::highSurrogate(c)), low(QChar::lowSurrogate(c));
  return std::uint64_t(text::big5UnitKey(high)) << 32 | (text::big5UnitKey(low) + 1);
}

// Every unit of the BMP, ordered by its key: (key << 16 | unit), so that the units of a range of keys
// are one run of it.
const std::vector<std::uint64_t>& unitsByKey() {
  static const std::vector<std::uint64_t> order = [] {
    std::vector<std::uint64_t> units(0x10000);
    for (std::uint32_t u = 0; u < 0x10000; ++u)
      units[u] = std::uint64_t(text::big5UnitKey(QChar(char16_t(u)))) << 16 | u;
    std::sort(units.begin(), units.end());
    return units;
  }();
  return order;
}

// A literal that no other character folds to and that valid UTF-8 always holds as itself.
bool matchesOnlyItself(char32_t folded) {
  if (folded >= 0x20 && folded <= 0x7E) return false;  // Latin case, full width and the ideographic space
  if (folded >= 0xD800 && folded <= 0xDFFF) return false;
  return folded != 0xFFFD;  // what broken bytes decode to
}

// The character at i of text and its length in units.
char32_t charAt(QStringView text, qsizetype i, qsizetype* units) {
  const char16_t u = text[i].unicode();
  if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
    *units = 2;
    return QChar::surrogateToUcs4(u, text[i + 1].unicode());
  }
  *units = 1;
  return QChar::isSurrogate(u) ? char32_t(0xFFFD) : char32_t(u);  // as a lone one reads in UCS-4
}

}  // namespace

// Compiles the sets of one pattern, each set and each block of 256 bits held once however often it
// occurs.
class LikePattern::SetBuilder {
 public:
  explicit SetBuilder(LikePattern& pattern) : pattern_(pattern) {
    pattern_.leaves_.push_back({});
    pattern_.leaves_.push_back({~0ull, ~0ull, ~0ull, ~0ull});
  }

  // The index of the set of the given key ranges, in any order.
  int add(std::vector<std::pair<std::uint64_t, std::uint64_t>> keys) {
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
    for (const auto& range : keys) {
      if (!merged.empty() && range.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, range.second);
      else
        merged.push_back(range);
    }
    const auto known = sets_.find(merged);
    if (known != sets_.end()) return known->second;

    // The BMP units in the ranges: for each range one run of the units ordered by key. Only the blocks
    // that a unit falls in are looked at and cleared again, so a set costs what its members cost.
    const std::vector<std::uint64_t>& order = unitsByKey();
    std::vector<std::uint32_t> touched;
    for (const auto& [from, to] : merged) {
      const std::uint64_t firstKey = (from + 0xFFFFFFFFull) >> 32, lastKey = to >> 32;
      if (firstKey > lastKey) continue;
      auto unit = std::lower_bound(order.begin(), order.end(), firstKey << 16);
      const auto end = std::lower_bound(unit, order.end(), (lastKey + 1) << 16);
      for (; unit != end; ++unit) {
        const auto u = std::uint32_t(*unit & 0xFFFF);
        if (!touchedBlock_[u >> 8]) {
          touchedBlock_[u >> 8] = true;
          touched.push_back(u >> 8);
        }
        bits_[u >> 6] |= 1ull << (u & 63);
      }
    }
    CharSet set;  // every block not touched: no unit
    for (const std::uint32_t block : touched) {
      std::array<std::uint64_t, 4> leaf;
      std::copy_n(bits_.begin() + std::ptrdiff_t(block * 4), 4, leaf.begin());
      std::fill_n(bits_.begin() + std::ptrdiff_t(block * 4), 4, 0);
      touchedBlock_[block] = false;
      auto [at, added] = leaves_.try_emplace(leaf, std::uint32_t(pattern_.leaves_.size()));
      if (added) {
        if (leaf == pattern_.leaves_[1])
          at->second = 1;
        else
          pattern_.leaves_.push_back(leaf);
      }
      set.blocks[block] = at->second;
    }
    set.keys = merged;
    pattern_.sets_.push_back(std::move(set));
    const int index = int(pattern_.sets_.size()) - 1;
    sets_.emplace(std::move(merged), index);
    return index;
  }

 private:
  LikePattern& pattern_;
  std::array<std::uint64_t, 1024> bits_{};  // the BMP, one bit a unit
  std::array<bool, 256> touchedBlock_{};
  std::map<std::array<std::uint64_t, 4>, std::uint32_t> leaves_;
  std::map<std::vector<std::pair<std::uint64_t, std::uint64_t>>, int> sets_;
};

LikePattern::LikePattern(const QString& pattern) {
  SetBuilder sets(*this);
  const QList<uint> p = pattern.toUcs4();
  const qsizetype n = p.size();
  // The first "]" at or after each position, found in one pass from the end: a pattern of many unclosed
  // "[" then compiles in time linear in its length instead of searching the rest of it for each one.
  std::vector<qsizetype> nextClose(size_t(n) + 1, n);
  for (qsizetype i = n - 1; i >= 0; --i) nextClose[size_t(i)] = p[i] == ']' ? i : nextClose[size_t(i) + 1];
  for (qsizetype i = 0; i < n; ++i) {
    const char32_t c = p[i];
    Token t;
    if (c == '*') {
      if (!tokens_.empty() && tokens_.back().kind == Token::Star) continue;
      t.kind = Token::Star;
    } else if (c == '?') {
      t.kind = Token::AnyOne;
    } else if (c == '#') {
      t.kind = Token::Digit;
    } else if (c == '[') {
      const qsizetype close = nextClose[size_t(i) + 1];
      if (close >= n) {  // no closing bracket: the "[" stands for itself
        t.c = fold(c);
      } else {
        qsizetype j = i + 1;
        t.kind = Token::Set;
        if (j < close && p[j] == '!') {
          t.negate = true;
          ++j;
        }
        if (j == close && !t.negate) {  // "[]" stands for the empty text
          i = close;
          continue;
        }
        // Each member or range as the keys it takes in: a member is a range of one.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> keys;
        while (j < close) {
          const char32_t lo = p[j];
          char32_t hi = lo;
          if (j + 2 < close && p[j + 1] == '-') {
            hi = char32_t(p[j + 2]);
            j += 3;
          } else {
            ++j;
          }
          const std::uint64_t from = charKey(lo), to = charKey(hi);
          if (from <= to) keys.emplace_back(from, to);
        }
        t.set = sets.add(std::move(keys));
        i = close;
      }
    } else {
      t.c = fold(c);
    }
    tokens_.push_back(std::move(t));
  }

  size_t bestFrom = 0, bestLength = 0;
  for (size_t i = 0; i < tokens_.size();) {
    size_t j = i;
    while (j < tokens_.size() && tokens_[j].kind == Token::Literal && matchesOnlyItself(tokens_[j].c)) ++j;
    if (j - i > bestLength) {
      bestFrom = i;
      bestLength = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  // Character by character: QString::fromUcs4 would drop a U+FEFF that it takes for a byte order mark.
  for (size_t i = bestFrom; i < bestFrom + bestLength; ++i) {
    const char32_t c = tokens_[i].c;
    required_ += (c <= 0xFFFF ? QString(QChar(char16_t(c))) : QString::fromUcs4(&c, 1)).toUtf8();
  }
  requiredDecides_ = bestLength > 0 && tokens_.size() == bestLength + 2 && bestFrom == 1 &&
                     tokens_.front().kind == Token::Star && tokens_.back().kind == Token::Star;
  const auto m = std::uint32_t(required_.size());
  shift_.fill(m);
  for (std::uint32_t i = 0; i + 1 < m; ++i) shift_[static_cast<unsigned char>(required_[i])] = m - 1 - i;
}

bool LikePattern::holdsRequired(QByteArrayView utf8) const {
  const qsizetype m = required_.size();
  const auto* needle = reinterpret_cast<const unsigned char*>(required_.constData());
  const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char last = needle[m - 1];
  for (qsizetype at = 0; at + m <= utf8.size(); at += shift_[text[at + m - 1]])
    if (text[at + m - 1] == last && std::memcmp(text + at, needle, size_t(m - 1)) == 0) return true;
  return false;
}

std::shared_ptr<const LikePattern> LikePattern::shared(const QString& pattern) {
  thread_local QString lastText;
  thread_local std::shared_ptr<const LikePattern> last;
  if (!last || lastText != pattern) {
    last = std::make_shared<const LikePattern>(pattern);
    lastText = pattern;
  }
  return last;
}

bool LikePattern::matchesOne(const Token& t, char32_t c) const {
  switch (t.kind) {
    case Token::Literal:
      return fold(c) == t.c;
    case Token::AnyOne:
      return true;
    case Token::Digit: {
      const char32_t f = fold(c);
      return f >= '0' && f <= '9';
    }
    case Token::Set:
      return inSet(sets_[size_t(t.set)], c) != t.negate;
    case Token::Star:
      break;
  }
  return false;
}

bool LikePattern::inSet(const CharSet& set, char32_t c) const {
  if (c <= 0xFFFF) return leaves_[set.blocks[c >> 8]][(c & 0xFF) >> 6] >> (c & 63) & 1;
  const std::uint64_t key = charKey(c);
  const auto after = std::upper_bound(set.keys.begin(), set.keys.end(), key,
                                      [](std::uint64_t k, const auto& range) { return k < range.first; });
  return after != set.keys.begin() && key <= std::prev(after)->second;
}

bool LikePattern::matches(QStringView text) const {
  const qsizetype n = text.size();
  const size_t m = tokens_.size();
  qsizetype t = 0;
  size_t p = 0;
  size_t starP = m;
  qsizetype starT = 0;  // last "*" seen and the text position it was tried at
  qsizetype units = 1;
  // Every token but "*" takes exactly one character, so the classic one-backtrack-point walk is exact.
  while (t < n) {
    if (p < m && tokens_[p].kind == Token::Star) {
      starP = p++;
      starT = t;
    } else if (p < m && matchesOne(tokens_[p], charAt(text, t, &units))) {
      t += units;
      ++p;
    } else if (starP < m) {
      p = starP + 1;
      charAt(text, starT, &units);
      t = starT += units;
    } else {
      return false;
    }
  }
  while (p < m && tokens_[p].kind == Token::Star) ++p;
  return p == m;
}

bool LikePattern::matchesUtf8(QByteArrayView utf8, QString* decoded) const {
  if (!required_.isEmpty()) {
    const bool found = holdsRequired(utf8);
    if (!found || requiredDecides_) return found;
  }
  if (!decoded) return matches(fromStoredUtf8(utf8));
  *decoded = fromStoredUtf8(utf8);
  return matches(*decoded);
}

}  // namespace detail

bool likeMatch(const QString& text, const QString& pattern) {
  return detail::LikePattern(pattern).matches(text);
}

}  // namespace tavo::db

#include "platform/db/like.h"

#include "platform/db/db.h"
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

int compareChars(char32_t a, char32_t b) {
  if (fold(a) == fold(b)) return 0;
  return text::compareBig5(QString::fromUcs4(&a, 1), QString::fromUcs4(&b, 1));
}

}  // namespace

LikePattern::LikePattern(const QString& pattern) {
  const QList<uint> p = pattern.toUcs4();
  const qsizetype n = p.size();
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
      qsizetype close = i + 1;
      while (close < n && p[close] != ']') ++close;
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
        while (j < close) {
          const char32_t lo = p[j];
          if (j + 2 < close && p[j + 1] == '-') {
            t.ranges.emplace_back(lo, char32_t(p[j + 2]));
            j += 3;
          } else {
            t.ranges.emplace_back(lo, lo);
            ++j;
          }
        }
        i = close;
      }
    } else {
      t.c = fold(c);
    }
    tokens_.push_back(std::move(t));
  }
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
    case Token::Set: {
      bool in = false;
      for (const auto& [lo, hi] : t.ranges) {
        if (lo == hi ? compareChars(c, lo) == 0 : compareChars(lo, c) <= 0 && compareChars(c, hi) <= 0) {
          in = true;
          break;
        }
      }
      return in != t.negate;
    }
    case Token::Star:
      break;
  }
  return false;
}

bool LikePattern::matches(const QString& text) const {
  const QList<uint> s = text.toUcs4();
  const size_t n = size_t(s.size());
  const size_t m = tokens_.size();
  size_t t = 0, p = 0;
  size_t starP = m, starT = 0;  // last "*" seen and the text position it was tried at
  // Every token but "*" takes exactly one character, so the classic one-backtrack-point walk is exact.
  while (t < n) {
    if (p < m && tokens_[p].kind == Token::Star) {
      starP = p++;
      starT = t;
    } else if (p < m && matchesOne(tokens_[p], s[qsizetype(t)])) {
      ++t;
      ++p;
    } else if (starP < m) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < m && tokens_[p].kind == Token::Star) ++p;
  return p == m;
}

}  // namespace detail

bool likeMatch(const QString& text, const QString& pattern) {
  return detail::LikePattern(pattern).matches(text);
}

}  // namespace tavo::db

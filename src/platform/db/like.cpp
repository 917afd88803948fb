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

LikePattern::LikePattern(const QString& pattern) {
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
  for (size_t i = bestFrom; i < bestFrom + bestLength; ++i)
    required_ += QString::fromUcs4(&tokens_[i].c, 1).toUtf8();
  requiredDecides_ = bestLength > 0 && tokens_.size() == bestLength + 2 && bestFrom == 1 &&
                     tokens_.front().kind == Token::Star && tokens_.back().kind == Token::Star;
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

bool LikePattern::matchesUtf8(QByteArrayView utf8) const {
  if (!required_.isEmpty()) {
    const bool found = utf8.indexOf(QByteArrayView(required_)) >= 0;
    if (!found || requiredDecides_) return found;
  }
  return matches(QString::fromUtf8(utf8));
}

}  // namespace detail

bool likeMatch(const QString& text, const QString& pattern) {
  return detail::LikePattern(pattern).matches(text);
}

}  // namespace tavo::db

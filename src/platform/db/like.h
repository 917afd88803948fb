#pragma once
// A LIKE pattern (the patterns of likeMatch) compiled once and matched against many texts: the operator
// LIKE of the database layer, and callers that test many values against one pattern.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace tavo::db::detail {

class LikePattern {
 public:
  explicit LikePattern(const QString& pattern);
  // The pattern compiled once for every caller of this thread that asks for the same text in a row: the
  // statements of one search, whatever number of fields they test, and its own matching of the fields.
  static std::shared_ptr<const LikePattern> shared(const QString& pattern);
  bool matches(QStringView text) const;
  // The same answer for a text given as UTF-8, decoded only when its bytes cannot settle it.
  bool matchesUtf8(QByteArrayView utf8) const;

 private:
  struct Token {
    enum Kind { Literal, AnyOne, Digit, Set, Star } kind = Literal;
    char32_t c = 0;  // Literal: the folded character
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // Set: single characters are ranges of one
  };
  bool matchesOne(const Token& token, char32_t c) const;
  std::vector<Token> tokens_;
  // UTF-8 of the longest run of literals that only their own character matches: a text without these
  // bytes cannot match. When the pattern is that run between two stars, the bytes alone decide.
  QByteArray required_;
  bool requiredDecides_ = false;
};

}  // namespace tavo::db::detail

namespace tavo::db {
using LikePattern = detail::LikePattern;
}

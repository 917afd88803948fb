#pragma once
// Inside the database layer: a LIKE pattern compiled once and matched against many texts.
#include <QString>
#include <vector>

namespace tavo::db::detail {

class LikePattern {
 public:
  explicit LikePattern(const QString& pattern);
  bool matches(const QString& text) const;

 private:
  struct Token {
    enum Kind { Literal, AnyOne, Digit, Set, Star } kind = Literal;
    char32_t c = 0;  // Literal: the folded character
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // Set: single characters are ranges of one
  };
  bool matchesOne(const Token& token, char32_t c) const;
  std::vector<Token> tokens_;
};

}  // namespace tavo::db::detail

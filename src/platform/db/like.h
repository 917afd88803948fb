#pragma once
// A LIKE pattern (the patterns of likeMatch) compiled once and matched against many texts: the operator
// LIKE of the database layer, and callers that test many values against one pattern.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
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
  // The same answer for a text given as UTF-8, decoded only when its bytes cannot settle it. When it was
  // decoded and `decoded` is given, the text is left there, so that a caller never decodes it twice.
  bool matchesUtf8(QByteArrayView utf8, QString* decoded = nullptr) const;

 private:
  struct Token {
    enum Kind { Literal, AnyOne, Digit, Set, Star } kind = Literal;
    char32_t c = 0;  // Literal: the folded character
    bool negate = false;
    int set = 0;  // Set: its index in sets_
  };
  // A "[...]" compiled: membership of a character costs the same whatever the number of its members and
  // ranges. Units of the BMP are looked up in a bitmap of 65,536 bits held as 256 blocks, each the index
  // of a block of 256 bits in leaves_ (blocks alike are held once); a character beyond the BMP is found
  // among the set's ranges of order keys, which only such characters need.
  struct CharSet {
    std::array<std::uint32_t, 256> blocks{};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> keys;  // sorted, not overlapping
  };
  class SetBuilder;
  bool matchesOne(const Token& token, char32_t c) const;
  bool inSet(const CharSet& set, char32_t c) const;
  std::vector<Token> tokens_;
  std::vector<CharSet> sets_;
  std::vector<std::array<std::uint64_t, 4>> leaves_;  // 0: no unit, 1: every unit
  // UTF-8 of the longest run of literals that only their own character matches: a text without these
  // bytes cannot match. When the pattern is that run between two stars, the bytes alone decide.
  QByteArray required_;
  bool requiredDecides_ = false;
  // How far a search for required_ moves on when the byte under its last byte is c (Horspool): made once
  // here, where a general search would set itself up again for every field it is given.
  std::array<std::uint32_t, 256> shift_{};
  bool holdsRequired(QByteArrayView utf8) const;
};

}  // namespace tavo::db::detail

namespace tavo::db {
using LikePattern = detail::LikePattern;
}

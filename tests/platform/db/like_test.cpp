#include "platform/db/like.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "platform/text/text.h"
#include "test_support.h"

using tavo::db::likeMatch;

TEST(LikeMatch, WildcardsListsAndRanges) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {
      // "*": any run, also empty
      {"01001", "01*", true},
      {"01", "01*", true},
      {"1001", "01*", false},
      {"abc", "*", true},
      {"", "*", true},
      {"abcbc", "a*bc", true},
      {"abcb", "a*bc", false},
      {"張三李四", "*三*", true},
      // "?": exactly one character, a Chinese one too
      {"a1c", "a?c", true},
      {"a乙c", "a?c", true},
      {"ac", "a?c", false},
      // "#": one digit, full width too
      {"A12", "A##", true},
      {"A1x", "A##", false},
      {"A１２", "A##", true},
      // lists, ranges and negation
      {"b", "[a-c]", true},
      {"B", "[a-c]", true},
      {"d", "[a-c]", false},
      {"x", "[!a-c]", true},
      {"b", "[!a-c]", false},
      {"e", "[aeiou]", true},
      {"-", "[a-]", true},
      {"乙", "[一-二]", true},
      {"人", "[一-二]", false},
      // 十 and 卅 stand where the encoder writes them (A451, A4CA), not among the numeral symbols
      {"又", "[十-卅]", true},
      {"才", "[十-卅]", true},
      {"十", "[十-卅]", true},
      {"卅", "[十-卅]", true},
      {"卄", "[十-卅]", false},
      {"一", "[十-卅]", false},
      {"王", "[十-卅]", false},
      // wildcard characters taken literally inside brackets
      {"a*b", "a[*]b", true},
      {"axb", "a[*]b", false},
      {"50%", "50[%]", true},
      {"what?", "what[?]", true},
      {"#1", "[#]#", true},
      // case and width ignored; "%" and "_" are plain characters
      {"ABC", "abc", true},
      {"ＡＢＣ", "abc", true},
      {"50%", "50%", true},
      {"500", "50%", false},
      {"a_c", "a_c", true},
      {"abc", "a_c", false},
      // "[" without "]" is a plain character; "[]" stands for nothing
      {"[x", "[x", true},
      {"ab", "a[]b", true},
      // a "[" takes the first "]" after it, however many "[" stand between
      {"[", "[[a]", true},
      {"a", "[[a]", true},
      {"[[a]", "[[a]", false},
      {"a[", "[a][", true},
      {"[[", "[[", true},
      {"[b", "[[[b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(likeMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match)
        << c.text << " like " << c.pattern;
}

// A compiled pattern gives the same answer on the stored UTF-8 bytes as on the decoded text, whether the
// bytes settle it (a run of characters only they match between stars), only rule it out, or say nothing;
// characters outside the BMP count as one.
TEST(LikeMatch, BytesAndTextGiveTheSameAnswer) {
  // The fixed piece is found wherever it stands, also where the text repeats its first characters.
  const char* patterns[] = {"*報價*",
                            "*報價單*",
                            "*價?*",
                            "報價*",
                            "*價",
                            "*報#*",
                            "*ａ報*",
                            "*A報*",
                            "*[報]*",
                            "*報*價*",
                            "*😀*",
                            "*?😀?*",
                            "a?c",
                            "*",
                            "",
                            "\uFEFF報*",
                            "?報價*",
                            "*\uFEFF*",
                            "*價價報*",
                            "*\uFEFF報*",
                            "*報\uFEFF價*",
                            "[\uFEFF]",
                            "[\uFEFF]*",
                            "*[\uFEFF]*",
                            "[\uFEFF]報價",
                            "*[!\uFEFF]*",
                            "[!\uFEFF]*",
                            "報\uFEFF*",
                            "*[\uFEFF-\uFFFF]"};
  const char* texts[] = {"報價",
                         "工程報價單",
                         "報",
                         "報價1",
                         "1報價",
                         "報1",
                         "A報",
                         "a報",
                         "ａ報",
                         "x😀y",
                         "😀",
                         "a😀c",
                         "abc",
                         "",
                         "報x價",
                         "價報",
                         "\uFEFF報價",
                         "\uFEFF",
                         "\uFEFF\uFEFF報價",
                         "報\uFEFF價",
                         "價價價報",
                         "價報價價報",
                         "價價報",
                         "價價"};
  // Every character of the text counts, a leading U+FEFF too (Qt's plain decoding would drop it).
  QStringDecoder utf8(QStringDecoder::Utf8,
                      {QStringConverter::Flag::Stateless, QStringConverter::Flag::ConvertInitialBom});
  for (const char* pattern : patterns) {
    const tavo::db::LikePattern compiled(utf8.decode(QByteArrayView(pattern)));
    for (const char* text : texts) {
      const QString decoded = utf8.decode(QByteArrayView(text));
      EXPECT_EQ(compiled.matchesUtf8(QByteArrayView(text)), compiled.matches(decoded))
          << text << " like " << pattern;
    }
  }
  const tavo::db::LikePattern oneCharacter(QStringLiteral("a?c"));
  EXPECT_TRUE(oneCharacter.matches(QStringLiteral("a😀c")));
  EXPECT_TRUE(tavo::db::LikePattern(QStringLiteral("*?😀?*")).matchesUtf8("a😀c"));
  EXPECT_FALSE(tavo::db::LikePattern(QStringLiteral("*報價*")).matchesUtf8("報x價"));
  EXPECT_FALSE(tavo::db::LikePattern(QStringLiteral("報*")).matchesUtf8("\uFEFF報價"));
  EXPECT_TRUE(tavo::db::LikePattern(QStringLiteral("\uFEFF報*")).matchesUtf8("\uFEFF報價"));
  // A text decoded to be matched is handed back, so that the caller does not decode it again.
  QString decoded;
  EXPECT_TRUE(tavo::db::LikePattern(QStringLiteral("*#*")).matchesUtf8("報價１", &decoded));
  EXPECT_EQ(decoded, QStringLiteral("報價１"));
}

// A set answers for every character as comparing it with each member and range does (equal when the text
// order holds them equal, so case and width are ignored; in a range when the order puts it between the
// ends), whatever the number of its members: every unit of the BMP is tried, and characters beyond it.
TEST(LikeMatch, SetsTakeInWhatTheirMembersAndRangesDo) {
  using Ranges = std::vector<std::pair<char32_t, char32_t>>;
  // Not QString::fromUcs4, which takes a leading U+FEFF for a byte order mark and drops it.
  const auto one = [](char32_t c) {
    return c <= 0xFFFF ? QString(QChar(char16_t(c))) : QString::fromUcs4(&c, 1);
  };
  Ranges many;  // 128 members and ranges, overlapping
  for (char32_t c = 0x4E00; c < 0x4E00 + 256; c += 2) many.emplace_back(c, c % 3 ? c : c + 40);
  const std::vector<Ranges> sets = {
      {{'a', 'a'}},
      {{'a', 'c'}, {'X', 'X'}},
      {{U'ａ', U'ｃ'}},
      {{U'一', U'二'}, {'0', '9'}},
      {{'z', 'a'}},  // a range the wrong way round takes nothing in
      {{U'碁', U'鸞'}},
      {{0x1F600, 0x1F64F}, {U'😀', U'😀'}},
      {{' ', 0xFFFF}},
      {{0x3000, 0x3000}, {U'丙', U'丙'}},
      many,
  };
  std::vector<char32_t> characters;  // every unit of the BMP but the surrogates, and some beyond it
  for (char32_t c = 1; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) characters.push_back(c);
  for (const char32_t c : {0x1F600, 0x1F64F, 0x1F650, 0x10000, 0x2A6D6, 0x10FFFF}) characters.push_back(c);
  std::vector<QString> texts;
  for (const char32_t c : characters) texts.push_back(one(c));
  for (const Ranges& ranges : sets) {
    QString pattern;
    std::vector<std::pair<QString, QString>> ends;
    for (const auto& [lo, hi] : ranges) {
      pattern += lo == hi ? one(lo) : one(lo) + u'-' + one(hi);
      ends.emplace_back(one(lo), one(hi));
    }
    const tavo::db::LikePattern in(u'[' + pattern + u']'), out(QStringLiteral("[!") + pattern + u']');
    int wrong = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      const QString& c = texts[i];
      bool expected = false;
      for (size_t r = 0; r < ends.size() && !expected; ++r) {
        const auto& [lo, hi] = ends[r];
        using tavo::text::compareBig5;
        expected = ranges[r].first == ranges[r].second ? compareBig5(c, lo) == 0
                                                       : compareBig5(lo, c) <= 0 && compareBig5(c, hi) <= 0;
      }
      if ((in.matches(c) != expected || out.matches(c) == expected) && ++wrong <= 5)
        ADD_FAILURE() << "[" << pattern.left(20).toStdString() << "] and U+" << std::hex
                      << quint32(characters[i]);
    }
    EXPECT_EQ(wrong, 0) << pattern.left(20).toStdString();
  }
  // Two sets in one pattern keep their own members, and a set repeated is the same set.
  const tavo::db::LikePattern two(QStringLiteral("[a-c][!a-c][a-c]"));
  EXPECT_TRUE(two.matches(u"axb"));
  EXPECT_FALSE(two.matches(u"abb"));
  EXPECT_FALSE(two.matches(u"axx"));
}

TEST(LikeMatch, OperatorLikeUsesThePatternsWithThePatternBound) {
  QTemporaryDir dir;
  auto db = tavo::db::Database::create(dir.path() + "/like.mdb");
  db->executeScript("CREATE TABLE c (no TEXT COLLATE BIG5, name TEXT COLLATE BIG5) STRICT;");
  const char* rows[][2] = {
      {"01001", "甲"}, {"01002", "a*b"}, {"A001", "axb"}, {"02001", "O'Neil"}, {"01x", "x"}};
  for (const auto& r : rows)
    db->execute("insert into c values (?, ?)", {QString::fromUtf8(r[0]), QString::fromUtf8(r[1])});
  db->execute("insert into c values (?, ?)", {QVariant(), "null no"});
  auto names = [&](const QString& pattern) {
    QStringList out;
    for (auto rs = db->openRecordset("select name from c where no like ?", {pattern}); !rs.eof();
         rs.moveNext())
      out << rs.text(0);
    return out;
  };
  EXPECT_EQ(names("01*"), (QStringList{"甲", "a*b", "x"}));
  EXPECT_EQ(names("01###"), (QStringList{"甲", "a*b"}));
  EXPECT_EQ(names("[a-b]###"), QStringList{"axb"});
  EXPECT_EQ(names("0?001"), (QStringList{"甲", "O'Neil"}));
  EXPECT_EQ(names("*"), (QStringList{"甲", "a*b", "axb", "O'Neil", "x"}));  // a null never matches
  int count = 0;
  for (auto rs = db->openRecordset("select no from c where name like ?", {"a[*]b"}); !rs.eof(); rs.moveNext())
    ++count;
  EXPECT_EQ(count, 1);
  // Patterns compiled once are shared only by the same text: two patterns in one statement, and a pattern
  // that changes with the row, each keep their own meaning.
  QStringList both;
  for (auto rs = db->openRecordset("select name from c where no like ? and name like ?", {"01*", "*b"});
       !rs.eof(); rs.moveNext())
    both << rs.text(0);
  EXPECT_EQ(both, QStringList{"a*b"});
  int selfMatches = 0;
  for (auto rs = db->openRecordset("select a.no from c a, c b where a.no like b.no || '*'"); !rs.eof();
       rs.moveNext())
    ++selfMatches;
  EXPECT_EQ(selfMatches, 5);  // each number matches only itself
  EXPECT_EQ(db->execute("delete from c where name not like ?", {"*[a-z]*"}), 1);  // 甲 only; the null stays
}

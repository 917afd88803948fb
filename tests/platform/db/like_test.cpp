#include "platform/db/like.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/db.h"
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
  const char* patterns[] = {"*報價*", "*報價單*", "*價?*", "報價*", "*價", "*報#*", "*ａ報*", "*A報*",
                            "*[報]*", "*報*價*",  "*😀*",   "*?😀?*", "a?c", "*",     ""};
  const char* texts[] = {"報價", "工程報價單", "報", "報價1", "1報價", "報1", "A報",   "a報",
                         "ａ報", "x😀y",        "😀",  "a😀c",   "abc",   "",    "報x價", "價報"};
  for (const char* pattern : patterns) {
    const tavo::db::LikePattern compiled(QString::fromUtf8(pattern));
    for (const char* text : texts) {
      const QString decoded = QString::fromUtf8(text);
      EXPECT_EQ(compiled.matchesUtf8(QByteArrayView(text)), compiled.matches(decoded))
          << text << " like " << pattern;
    }
  }
  const tavo::db::LikePattern oneCharacter(QStringLiteral("a?c"));
  EXPECT_TRUE(oneCharacter.matches(QStringLiteral("a😀c")));
  EXPECT_TRUE(tavo::db::LikePattern(QStringLiteral("*?😀?*")).matchesUtf8("a😀c"));
  EXPECT_FALSE(tavo::db::LikePattern(QStringLiteral("*報價*")).matchesUtf8("報x價"));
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

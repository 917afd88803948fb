/*
 * Checks the heading helpers that number a quotation's printed groups: splitting a path into
 * levels, the numeral style of each level, the headings HeadingNumbers writes as groups follow one
 * another, and amounts written in words. headingsOf runs every path of a case through one
 * HeadingNumbers, so each expectation depends on the paths before it as well as on its own.
 */
#include "quotereports/headings.h"

#include <gtest/gtest.h>

using namespace tavo::quotereports;

namespace {

// Runs a list over group paths (written below the root with "/" between names, "" the root alone) and
// gives each group's headings as "numeral name", joined by ", ".
QStringList headingsOf(const QStringList& paths) {
  // One counter serves the whole list, because the headings a path gets depend on the paths given
  // before it.
  HeadingNumbers numbers;
  QStringList out;
  for (const QString& rel : paths) {
    // An empty relative path is the root alone; otherwise "A/t1" becomes "Ｑ‧A‧t1", the form next()
    // is given.
    const QString path =
        rel.isEmpty() ? QStringLiteral("Ｑ") : QStringLiteral("Ｑ‧") + QString(rel).replace('/', "‧");
    QStringList written;
    for (const Heading& h : numbers.next(path)) {
      // A heading's stored numeral must be the one headingNumeral gives for its level and number.
      EXPECT_EQ(h.numeral, headingNumeral(h.level, h.number));
      written << h.numeral + " " + h.name;
    }
    out << written.join(", ");
  }
  return out;
}

}  // namespace

TEST(Headings, PathsSplitIntoLevels) {
  EXPECT_EQ(splitPath("Ｑ‧客廳‧木工"), (QStringList{"Ｑ", "客廳", "木工"}));
  // An empty name between two separators stays as a level of its own.
  EXPECT_EQ(splitPath("Ｑ‧A‧‧x"), (QStringList{"Ｑ", "A", "", "x"}));
  EXPECT_EQ(pathLevels("Ｑ‧客廳‧木工"), 2);
  // Levels are counted below the root, so the root alone and the empty string both give 0.
  EXPECT_EQ(pathLevels("Ｑ"), 0);
  EXPECT_EQ(pathLevels(""), 0);
}

TEST(Headings, LevelNumerals) {
  struct Case {
    int level, number;
    QString numeral;
  } cases[] = {
      {1, 1, "壹"},    {1, 2, "貳"}, {1, 12, "壹拾貳"}, {2, 1, "一"}, {2, 3, "三"},
      {2, 10, "一十"}, {3, 1, "A"},  {3, 26, "Z"},      {3, 27, "["}, {3, 28, "\\"},
      {4, 1, "a"},     {4, 26, "z"}, {4, 27, "{"},      {5, 1, ""},   {1, 0, ""},
  };
  // Level 1 uses capital numerals and level 2 plain ones; levels 3 and 4 use letters that run on
  // past Z into the next characters. Level 5 and number 0 give the empty string.
  for (const Case& c : cases)
    EXPECT_EQ(headingNumeral(c.level, c.number), c.numeral) << c.level << "/" << c.number;
}

TEST(Headings, ChangedLevelsWriteNumberedHeadings) {
  struct Case {
    const char* what;
    QStringList paths;
    QStringList expected;
  } cases[] = {
      {"areas and work types",
       {"A/t1", "A/t2", "B/t1", "B/t2"},
       {"壹 A, 一 t1", "二 t2", "貳 B, 一 t1", "二 t2"}},
      {"first-level work types only", {"A", "B"}, {"壹 A", "貳 B"}},
      {"a work type of the same name under another area",
       {"A/T1", "A/T2", "B/T1"},
       {"壹 A, 一 T1", "二 T2", "貳 B, 一 T1"}},
      {"one group four levels deep and a fifth level", {"A/B/C/D/E"}, {"壹 A, 一 B, A C, a D"}},
      {"a level the previous path lacks", {"A/T1", "A/T2/S1"}, {"壹 A, 一 T1", "二 T2, A S1"}},
      {"a leaf change below an unchanged work type",
       {"A/水電", "A/木工/天花板", "A/木工/隔間", "A/泥作"},
       {"壹 A, 一 水電", "二 木工, A 天花板", "B 隔間", "三 泥作"}},
      {"a repeated work type with different third levels",
       {"P/a/x", "P/b/x", "P/b/y", "P/c/x"},
       {"壹 P, 一 a, A x", "二 b, A x", "B y", "三 c, A x"}},
      {"three levels",
       {"A/W/P", "A/X/P", "A/X/Q", "A/Y/P"},
       {"壹 A, 一 W, A P", "二 X, A P", "B Q", "三 Y, A P"}},
      {"a change at level 5 alone writes nothing", {"A/B/C/D/E", "A/B/C/D/F"}, {"壹 A, 一 B, A C, a D", ""}},
      {"a shorter path under the same names writes nothing", {"A/T/S", "A/T"}, {"壹 A, 一 T, A S", ""}},
      {"the root alone has no level", {""}, {""}},
      {"an empty level name compares like any other", {"A//x", "A//y"}, {"壹 A, 一 , A x", "B y"}},
      // Where every print now agrees: a change above the parent heads levels 3 and 4 again ...
      {"a change above the parent heads the deeper levels",
       {"A/T/S", "B/T/S"},
       {"壹 A, 一 T, A S", "貳 B, 一 T, A S"}},
      {"down to level 4", {"A/T/S/u", "B/T/S/u"}, {"壹 A, 一 T, A S, a u", "貳 B, 一 T, A S, a u"}},
      {"and the sibling after it is numbered under its new parent",
       {"A/T/S", "B/T/S", "B/T/R"},
       {"壹 A, 一 T, A S", "貳 B, 一 T, A S", "B R"}},
      // ... and a level the first group does not reach starts at 1.
      {"the first heading of a level is 1", {"A", "A/T"}, {"壹 A", "一 T"}},
      {"also at levels 3 and 4", {"A/T", "A/T/S", "A/T/S/u"}, {"壹 A, 一 T", "A S", "a u"}},
  };
  // Each case starts from a fresh counter, since headingsOf builds its own.
  for (const Case& c : cases) EXPECT_EQ(headingsOf(c.paths), c.expected) << c.what;
}

TEST(Headings, LettersGoOnPastZ) {
  QStringList paths;
  // Twenty-eight siblings at level 3 sit under one unchanged parent, so after the first path only
  // the level-3 heading changes.
  for (int i = 1; i <= 28; ++i) paths << QString("A/T/S%1").arg(i);
  const QStringList written = headingsOf(paths);
  EXPECT_EQ(written[0], "壹 A, 一 T, A S1");
  EXPECT_EQ(written[25], "Z S26");
  EXPECT_EQ(written[26], "[ S27");
  EXPECT_EQ(written[27], "\\ S28");
}

TEST(Headings, AmountInWords) {
  struct Case {
    double amount;
    QString words;
  } cases[] = {
      {1500, "壹仟伍佰"},
      {1500.5, "壹仟伍佰"},
      {1501.5, "壹仟伍佰零貳"},
      {-1500, "負壹仟伍佰"},
      {0, ""},
      {-0.4, ""},
      {2.5, "貳"},
      {123456789, "壹億貳仟參佰肆拾伍萬陸仟柒佰捌拾玖"},
  };
  // Amounts are taken whole, with halves to even: 1500.5 reads as 1500, 1501.5 as 1502 and 2.5 as
  // 2. Zero, and -0.4, which rounds to zero, give the empty string.
  for (const Case& c : cases) EXPECT_EQ(AmountInWords(c.amount), c.words) << c.amount;
}

/*
 * Checks how spreadsheetEnvironment chooses the locales a started spreadsheet program reads its
 * arguments and writes its texts with, given the user's environment and a LocaleCodeset telling
 * which locales the machine can load. machine turns a map of locale names to character sets into
 * that LocaleCodeset, and effective resolves a category the way a started program would. The cases
 * compare resolved locales, not raw variables, so they hold whichever variables the code sets or
 * drops. spreadsheetStart is then checked to build the program, its arguments and that same
 * environment.
 */
#include "platform/text/paths.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

using tavo::text::LocaleCodeset;

// Machines given by the locales they can load and each one's character set.
LocaleCodeset machine(const QMap<QString, QString>& locales) {
  // The map is captured by value, so the function outlives its argument; a name missing from the
  // map gives nullopt, the machine's answer for a locale it cannot load.
  return [locales](const QString& name) -> std::optional<QString> {
    if (!locales.contains(name)) return std::nullopt;
    return locales.value(name);
  };
}
// A machine with only the C, POSIX and C.UTF-8 locales, under both spellings of C.UTF-8.
const QMap<QString, QString> kBare = {
    {"C", "ANSI_X3.4-1968"}, {"POSIX", "ANSI_X3.4-1968"}, {"C.UTF-8", "UTF-8"}, {"C.utf8", "UTF-8"}};
QMap<QString, QString> withChinese() {
  QMap<QString, QString> m = kBare;
  m.insert("zh_TW.UTF-8", "UTF-8");
  m.insert("zh_TW.Big5", "BIG5");
  m.insert("en_US.UTF-8", "UTF-8");
  return m;
}

// The locale a category gets in a program started with `env`.
QString effective(const QProcessEnvironment& env, const char* category) {
  // An empty value counts as unset: the first non-empty one of LC_ALL, the category and LANG wins,
  // and with none set the result is empty.
  for (const QString& name : {QString("LC_ALL"), QString(category), QString("LANG")})
    if (!env.value(name).isEmpty()) return env.value(name);
  return {};
}

// Empty strings mean the variable is left unset. chineseOnMachine chooses between withChinese and
// kBare.
struct LocaleCase {
  const char* what;
  bool chineseOnMachine;
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* ctype;     // what the started program reads its arguments with
  const char* messages;  // the language of its texts
};

TEST(SpreadsheetEnvironment, ReadsUtf8FileNamesFromALoadableLocaleAndKeepsTheUsersLanguage) {
  const LocaleCase cases[] = {
      {"nothing set", false, "", "", "", "C.UTF-8", ""},
      {"C", false, "", "", "C", "C.UTF-8", "C"},
      {"POSIX", false, "", "", "POSIX", "C.UTF-8", "POSIX"},
      {"C.UTF-8 is kept as it is", false, "", "", "C.UTF-8", "C.UTF-8", "C.UTF-8"},
      {"a locale the machine lacks", false, "", "", "en_US.UTF-8", "C.UTF-8", "en_US.UTF-8"},
      {"Chinese the machine lacks", false, "", "", "zh_TW.UTF-8", "C.UTF-8", "zh_TW.UTF-8"},
      {"LC_ALL over LANG", false, "POSIX", "", "en_US.UTF-8", "C.UTF-8", "POSIX"},
      {"nothing set, Chinese on the machine", true, "", "", "", "C.UTF-8", "zh_TW.UTF-8"},
      {"C.UTF-8, Chinese on the machine", true, "", "", "C.UTF-8", "C.UTF-8", "zh_TW.UTF-8"},
      {"LC_ALL=C, Chinese on the machine", true, "C", "", "zh_TW.Big5", "C.UTF-8", "zh_TW.UTF-8"},
      {"a language the user chose", true, "", "", "en_US.UTF-8", "en_US.UTF-8", "en_US.UTF-8"},
      {"Big5 becomes its UTF-8 sibling", true, "", "", "zh_TW.Big5", "zh_TW.UTF-8", "zh_TW.Big5"},
      {"messages chosen apart", true, "", "de_DE.UTF-8", "C", "C.UTF-8", "de_DE.UTF-8"},
      {"LC_ALL the machine lacks", true, "ja_JP.UTF-8", "", "C", "C.UTF-8", "ja_JP.UTF-8"},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment base;
    base.insert("PATH", "/usr/bin");
    // Only non-empty fields are inserted, so an empty case field leaves the variable absent rather
    // than set to empty.
    if (*c.lcAll) base.insert("LC_ALL", c.lcAll);
    if (*c.lcMessages) base.insert("LC_MESSAGES", c.lcMessages);
    if (*c.lang) base.insert("LANG", c.lang);
    const QProcessEnvironment env =
        tavo::text::spreadsheetEnvironment(base, machine(c.chineseOnMachine ? withChinese() : kBare));
    EXPECT_EQ(effective(env, "LC_CTYPE"), QString(c.ctype));
    EXPECT_EQ(effective(env, "LC_MESSAGES"), QString(c.messages));
    EXPECT_EQ(env.value("PATH"), "/usr/bin");
    // LANG must come through untouched; an absent LANG reads back empty, matching the cases that
    // leave it unset.
    EXPECT_EQ(env.value("LANG"), QString(c.lang));
    // What LC_ALL stood for stays in effect for the other categories.
    const QString numbers = *c.lcAll ? QString(c.lcAll) : QString(c.lang);
    EXPECT_EQ(effective(env, "LC_NUMERIC"), numbers);
    EXPECT_EQ(effective(env, "LC_TIME"), numbers);
    // A locale that was not the user's is one the machine can load.
    for (const char* category : {"LC_CTYPE", "LC_MESSAGES"}) {
      const QString locale = effective(env, category);
      // A locale taken from none of the user's variables must be one the machine's map lists;
      // C.UTF-8 is in both maps.
      if (locale != c.lang && locale != c.lcAll && locale != c.lcMessages) {
        EXPECT_TRUE((c.chineseOnMachine ? withChinese() : kBare).contains(locale)) << category;
      }
    }
  }
}

// The opener's first element is the program and the rest lead the arguments, and the file path
// always comes last. --language=zh-TW appears only for soffice or libreoffice when LANG is C.UTF-8
// or unset, never for xdg-open.
TEST(SpreadsheetStart, TheFileComesLastAndLibreOfficeIsAskedForChineseOnlyWhereNoLanguageWasChosen) {
  const struct {
    const char* what;
    QStringList opener;
    const char* lang;
    QStringList arguments;
  } cases[] = {
      {"soffice, no language",
       {"/usr/bin/soffice", "--calc"},
       "C.UTF-8",
       {"--calc", "--language=zh-TW", "/o/報價單_1.xlsx"}},
      {"libreoffice, nothing set",
       {"/usr/bin/libreoffice", "--calc"},
       "",
       {"--calc", "--language=zh-TW", "/o/報價單_1.xlsx"}},
      {"soffice, the user's language",
       {"/usr/bin/soffice", "--calc"},
       "en_US.UTF-8",
       {"--calc", "/o/報價單_1.xlsx"}},
      {"the desktop's opener", {"/usr/bin/xdg-open"}, "C", {"/o/報價單_1.xlsx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment base;
    if (*c.lang) base.insert("LANG", c.lang);
    const auto start = tavo::text::spreadsheetStart(c.opener, "/o/報價單_1.xlsx", base);
    EXPECT_EQ(start.program, c.opener.first());
    EXPECT_EQ(start.arguments, c.arguments);
    // The environment must equal what the one-argument spreadsheetEnvironment gives for the same
    // base.
    EXPECT_EQ(start.environment, tavo::text::spreadsheetEnvironment(base));
  }
  // An empty opener list gives an empty program.
  EXPECT_TRUE(tavo::text::spreadsheetStart({}, "/o/a.xlsx", {}).program.isEmpty());
}

}  // namespace

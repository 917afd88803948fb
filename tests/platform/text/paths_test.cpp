#include "platform/text/paths.h"

#include <gtest/gtest.h>

namespace {

struct LocaleCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* expectedLcAll;  // what the spreadsheet program gets
};

TEST(SpreadsheetEnvironment, SpeaksChineseOnlyWhereTheUserChoseNoLanguage) {
  const LocaleCase cases[] = {
      {"", "", "", "zh_TW.UTF-8"},
      {"", "", "C", "zh_TW.UTF-8"},
      {"", "", "C.UTF-8", "zh_TW.UTF-8"},
      {"POSIX", "", "en_US.UTF-8", "zh_TW.UTF-8"},  // LC_ALL wins over LANG
      {"", "", "en_US.UTF-8", ""},
      {"", "de_DE.UTF-8", "C", ""},  // messages chosen apart from the rest
      {"zh_TW.UTF-8", "", "", "zh_TW.UTF-8"},
      {"ja_JP.UTF-8", "", "C", "ja_JP.UTF-8"},
  };
  for (const LocaleCase& c : cases) {
    QProcessEnvironment base;
    base.insert("PATH", "/usr/bin");
    if (*c.lcAll) base.insert("LC_ALL", c.lcAll);
    if (*c.lcMessages) base.insert("LC_MESSAGES", c.lcMessages);
    if (*c.lang) base.insert("LANG", c.lang);
    const QProcessEnvironment env = tavo::text::spreadsheetEnvironment(base);
    SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcMessages + "|" + c.lang);
    EXPECT_EQ(env.value("LC_ALL"), QString::fromLatin1(c.expectedLcAll));
    EXPECT_EQ(env.value("PATH"), "/usr/bin");
    EXPECT_EQ(env.value("LANG"), QString::fromLatin1(c.lang));
  }
}

}  // namespace

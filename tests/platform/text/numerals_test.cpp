// Amounts as printed (thousands, Chinese numerals) and the stroke class that numbers records.
#include "platform/text/numerals.h"

#include <gtest/gtest.h>

#include "cp950_two_codes.h"
#include "platform/text/big5order.h"

using namespace tavo::text;

// Empty text, Latin letters and digits all land in class 01, and 王二 gets 05 where 王 alone gets 04,
// so a text that continues past a boundary character falls into the next class.
TEST(StrokeClassTest, ClassesByBig5Order) {
  struct Case {
    const char* s;
    const char* cls;
  } cases[] = {
      {"乙", "01"}, {"一", "01"}, {"二", "02"},   {"王", "04"}, {"玉", "05"}, {"鸞", "30"}, {"A", "01"},
      {"7", "01"},  {"", "01"},   {"王二", "05"}, {"碁", "33"}, {"立", "05"}, {"十", "02"}, {"卅", "04"},
  };
  for (const auto& c : cases) EXPECT_EQ(StrokeClass(QString::fromUtf8(c.s)), QString(c.cls)) << c.s;
}

// A character that two codes decode to takes the class of the code the encoder writes: the first boundary
// whose code is not below it.
TEST(StrokeClassTest, ACharacterWithTwoCodesTakesTheClassOfTheCodeTheEncoderWrites) {
  // Each boundary character is the inclusive last entry of its class: the i-th one closes class
  // i+1, so 乙 closes 01 and 鸞, the thirtieth, closes 30. A code beyond every boundary keeps the
  // default 33, as 碁 on the second plane does.
  const QString boundaries = QStringLiteral("乙又才王立阡阬非香鬼麻黑鼠齊齒龜齋鼬嚨齡齧龔黴齲黌驢黷鸚鸛鸞");
  const auto twoCodes = tavo::test::cp950TwoCodeCharacters();
  ASSERT_FALSE(twoCodes.empty());
  for (const auto& t : twoCodes) {
    QString expected = "33";
    for (int i = 0; i < boundaries.size(); ++i) {
      // Only the code the encoder writes is compared, never the other one: 十 is placed by A451,
      // which puts it in class 02 beside 二.
      if (t.written <= tavo::test::cp950WrittenCode(boundaries[i])) {
        // The class is zero-padded to two digits, so i = 0 gives "01".
        expected = QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0'));
        break;
      }
    }
    EXPECT_EQ(StrokeClass(QString(t.character)), expected) << QString(t.character).toStdString();
  }
}

// Only the whole part is grouped in threes: the sign stays in front, the decimals after '.' stay
// untouched, and empty text stays empty.
TEST(GroupThousandsTest, GroupsWholeDigits) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"1234567", "1,234,567"},
      {"123456", "123,456"},
      {"123", "123"},
      {"12", "12"},
      {"", ""},
      {"1000", "1,000"},
      {"999", "999"},
      {"-1234", "-1,234"},
      {"1234.56", "1,234.56"},
      {"-123456.789", "-123,456.789"},
      {"-123", "-123"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupThousands(QString(c.in)), QString(c.out)) << c.in;
  // The integer overload groups in the same way, 123456789 giving 123,456,789.
  EXPECT_EQ(GroupThousands(123456789LL), "123,456,789");
}

// Zero gives empty text rather than 零, ten reads 一十 and not 十, and a run of zeros inside a number
// becomes a single 零 (20300 gives 二萬零三佰). Leading zeros keep one 零 (0012), and past 億 the units
// stack, so 10^12 reads 一萬億.
TEST(ChineseNumerals, CommonAndCapital) {
  struct Case {
    const char* value;
    const char* common;
    const char* capital;
  } cases[] = {
      {"0", "", ""},
      {"5", "五", "伍"},
      {"10", "一十", "壹拾"},
      {"15", "一十五", "壹拾伍"},
      {"100", "一佰", "壹佰"},
      {"101", "一佰零一", "壹佰零壹"},
      {"110", "一佰一十", "壹佰壹拾"},
      {"1010", "一仟零一十", "壹仟零壹拾"},
      {"1500", "一仟五佰", "壹仟伍佰"},
      {"10000", "一萬", "壹萬"},
      {"10005", "一萬零五", "壹萬零伍"},
      {"12345", "一萬二仟三佰四十五", "壹萬貳仟參佰肆拾伍"},
      {"20300", "二萬零三佰", "貳萬零參佰"},
      {"100000", "一十萬", "壹拾萬"},
      {"120034", "一十二萬零三十四", "壹拾貳萬零參拾肆"},
      {"1000000", "一佰萬", "壹佰萬"},
      {"100000000", "一億", "壹億"},
      {"100000123", "一億零一佰二十三", "壹億零壹佰貳拾參"},
      {"101000000", "一億零一佰萬", "壹億零壹佰萬"},
      {"110000000", "一億一仟萬", "壹億壹仟萬"},
      {"100001234", "一億零一仟二佰三十四", "壹億零壹仟貳佰參拾肆"},
      {"123456789", "一億二仟三佰四十五萬六仟七佰八十九", "壹億貳仟參佰肆拾伍萬陸仟柒佰捌拾玖"},
      {"0012", "零一十二", "零壹拾貳"},
      {"1000000000000", "一萬億", "壹萬億"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToChineseNumerals(QString(c.value)), QString::fromUtf8(c.common)) << c.value;
    EXPECT_EQ(ToChineseCapitalNumerals(QString(c.value)), QString::fromUtf8(c.capital)) << c.value;
  }
  EXPECT_EQ(ToChineseNumerals(12345LL), QStringLiteral("一萬二仟三佰四十五"));
  // A character that is not a digit makes the whole conversion give a null string.
  EXPECT_EQ(ToChineseNumerals(QString("12a")), QString());
  EXPECT_FALSE(ToChineseNumerals(QString("12345678901234567")).isEmpty());  // 17 digits convert
}

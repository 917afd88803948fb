#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "cp950_two_codes.h"
#include "platform/text/big5order.h"
#include "platform/text/chunkedlist.h"
#include "platform/text/numbers.h"
#include "platform/text/settingsfile.h"
#include "test_support.h"

using namespace tavo::text;

TEST(Cp950, RoundTripsChineseAndAscii) {
  const QString s = QStringLiteral("報價單 Tavo|一乙鸞｜ABC 123");
  const QByteArray bytes = toCp950(s);
  EXPECT_EQ(fromCp950(bytes), s);
  EXPECT_EQ(toCp950(QStringLiteral("一")), QByteArray("\xA4\x40"));
}

TEST(Cp950, ReportsACharacterItCannotHold) {
  const QString s = QStringLiteral("報價😀單");
  QString bad;
  EXPECT_FALSE(fitsCp950(s, &bad));
  EXPECT_EQ(bad, QStringLiteral("😀"));
  try {
    toCp950(QStringLiteral("ab") + QChar(0x0416) + "c");  // Cyrillic Zhe is not in CP950
    FAIL() << "no error";
  } catch (const EncodingError& e) {
    EXPECT_EQ(e.character(), QString(QChar(0x0416)));
  }
  EXPECT_TRUE(fitsCp950(QStringLiteral("禾嵐工坊")));
}

TEST(Cp950, InvalidBytesDecodeToReplacementAndContinue) {
  const QString s = fromCp950(QByteArray("A\xA4") + "\x01" + "B");
  EXPECT_TRUE(s.startsWith(u'A'));
  EXPECT_TRUE(s.endsWith(u'B'));
  EXPECT_TRUE(s.contains(QChar(0xFFFD)));
}

// Strings cut from one block act as strings of their own: they outlast the block, end with a 0, and
// writing to one, while the block is shared or as its last holder, changes no other.
TEST(TextBlock, StringsSharingABlockActAsStringsOfTheirOwn) {
  QString first[4];
  QString second[4];
  {
    TextBlock block(9);  // room for the first line only: the second starts a block of its own
    ASSERT_EQ(block.decodeCp950Pieces(QByteArray("\xA4\x40|ab||c"), '|', first, 4), 4);
    ASSERT_EQ(block.decodeCp950Pieces("xyz|w", '|', second, 4), 2);
  }
  EXPECT_EQ(first[0], QStringLiteral("一"));
  EXPECT_EQ(first[1], u"ab");
  EXPECT_TRUE(first[2].isNull());
  EXPECT_EQ(first[3], u"c");
  EXPECT_EQ(second[0], u"xyz");
  EXPECT_EQ(second[1], u"w");
  for (const QString* s : {&first[0], &first[1], &first[3], &second[0], &second[1]})
    EXPECT_EQ(s->utf16()[s->size()], 0) << s->toStdString();

  QString copy = first[1];
  copy.append(u'!');
  first[1].prepend(u'>');
  EXPECT_EQ(copy, u"ab!");
  EXPECT_EQ(first[1], u">ab");
  first[0].clear();
  first[1].clear();  // first[3] now holds its block alone and writes into it in place
  first[3].append(QStringLiteral("再寫一段較長的文字"));
  EXPECT_EQ(first[3], QStringLiteral("c再寫一段較長的文字"));
  EXPECT_EQ(second[0], u"xyz");
  EXPECT_EQ(copy, u"ab!");
}

// A text of megabytes is held in blocks of at most 512 KiB: every string cut from it is whole, whichever
// block it landed in.
TEST(TextBlock, ALargeTextIsCutIntoBlocksWithoutLosingAString) {
  const QByteArray line = QByteArray("\xA4\x40\xA4\x41|") + QByteArray(1000, 'x');  // 一乙|xxx...
  const int lines = 1500;                                                           // about 3 MB decoded
  TextBlock block(qsizetype(lines) * (line.size() + 1));
  std::vector<std::array<QString, 2>> pieces(lines);
  for (auto& p : pieces) ASSERT_EQ(block.decodeCp950Pieces(line, '|', p.data(), 2), 2);
  for (const auto& p : pieces) {
    EXPECT_EQ(p[0], QStringLiteral("一乙"));
    EXPECT_EQ(p[1], QString(1000, u'x'));
    EXPECT_EQ(p[1].utf16()[p[1].size()], 0);
  }
}

// A chunked list acts as a list across its chunks: appending, indexing, walking, shrinking and comparing.
TEST(ChunkedList, ActsAsAListAcrossChunks) {
  using List = ChunkedList<std::array<QString, 12>>;
  const qsizetype n = 3 * List::Chunk + 5;
  List list;
  list.reserve(n);
  for (qsizetype i = 0; i < n; ++i) list.emplaceBack()[0] = QString::number(i);
  ASSERT_EQ(list.size(), n);
  EXPECT_EQ(list.at(List::Chunk)[0], QString::number(List::Chunk));
  EXPECT_EQ(list.back()[0], QString::number(n - 1));
  qsizetype walked = 0;
  for (const auto& row : list) EXPECT_EQ(row[0], QString::number(walked++));
  EXPECT_EQ(walked, n);

  List copy = list;
  EXPECT_EQ(copy, list);
  copy[2 * List::Chunk][1] = "changed";
  EXPECT_NE(copy, list);
  copy.resize(List::Chunk);  // down to exactly one full chunk
  EXPECT_EQ(copy.size(), List::Chunk);
  EXPECT_EQ(copy.back()[0], QString::number(List::Chunk - 1));
  copy << list.at(List::Chunk);
  EXPECT_EQ(copy.back()[0], QString::number(List::Chunk));
  copy.removeLast();
  copy.removeLast();
  EXPECT_EQ(copy.back()[0], QString::number(List::Chunk - 2));
  copy.resize(List::Chunk + 1);
  EXPECT_TRUE(copy.back()[0].isNull());

  const List fromQList(QList<std::array<QString, 12>>{{"a"}, {"b"}});
  EXPECT_EQ(fromQList.size(), 2);
  EXPECT_EQ(fromQList.at(1)[0], u"b");
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.begin(), list.end());
}

TEST(Big5Order, LatinBeforeChineseAndStrokeOrder) {
  EXPECT_LT(compareBig5("abc", QStringLiteral("一")), 0);
  EXPECT_LT(compareBig5("9", QStringLiteral("乙")), 0);
  EXPECT_LT(compareBig5(QStringLiteral("一"), QStringLiteral("乙")), 0);
  EXPECT_LT(compareBig5(QStringLiteral("王"), QStringLiteral("玉")), 0);
  EXPECT_LT(compareBig5(QStringLiteral("玉"), QStringLiteral("立")), 0);
  EXPECT_EQ(compareBig5("ABC", "abc"), 0);
  EXPECT_EQ(compareBig5(QStringLiteral("ＡＢＣ"), "abc"), 0);
  EXPECT_GT(compareBig5(QStringLiteral("王一"), QStringLiteral("王")), 0);
  EXPECT_GT(compareBig5(QStringLiteral("碁"), QStringLiteral("鸞")), 0);  // second plane after the common one
}

// A character that two codes decode to orders by the code the encoder writes, the one it is stored under:
// 十 is A451 among the two-stroke characters, not the numeral symbol A2CC. Each such character is compared
// with the characters on either side of both its codes.
TEST(Big5Order, ACharacterWithTwoCodesOrdersByTheCodeTheEncoderWrites) {
  const auto twoCodes = tavo::test::cp950TwoCodeCharacters();
  const auto& codes = tavo::test::cp950DoubleByteCodes();
  std::map<quint16, size_t> indexOf;
  for (size_t i = 0; i < codes.size(); ++i) indexOf[codes[i].first] = i;
  const auto sign = [](int v) { return (v > 0) - (v < 0); };

  bool sawTen = false, sawThirty = false;
  for (const auto& t : twoCodes) {
    const QString c(t.character);
    ASSERT_NE(t.written, 0) << c.toStdString();
    EXPECT_EQ(big5Code(t.character), t.written) << c.toStdString();
    EXPECT_EQ(sign(compareBig5(c, c)), 0);
    for (const quint16 code : {t.written, t.other}) {
      const size_t at = indexOf.at(code);
      for (const size_t n : {at - 1, at + 1}) {
        if (n >= codes.size()) continue;
        const QString neighbour(codes[n].second);
        const int byCode = sign(int(tavo::test::cp950WrittenCode(codes[n].second)) - int(t.written));
        EXPECT_EQ(sign(compareBig5(neighbour, c)), byCode)
            << neighbour.toStdString() << " / " << c.toStdString() << " at " << std::hex << code;
        EXPECT_EQ(sign(int(big5UnitKey(codes[n].second)) - int(big5UnitKey(t.character))), byCode);
      }
    }
    sawTen = sawTen || (c == QStringLiteral("十") && t.written == 0xA451 && t.other == 0xA2CC);
    sawThirty = sawThirty || (c == QStringLiteral("卅") && t.written == 0xA4CA && t.other == 0xA2CE);
  }
  EXPECT_TRUE(sawTen);
  EXPECT_TRUE(sawThirty);
  EXPECT_LT(compareBig5(QStringLiteral("一"), QStringLiteral("十")), 0);
  EXPECT_LT(compareBig5(QStringLiteral("〩"), QStringLiteral("十")), 0);  // the numeral symbol 〩 at A2CB
  EXPECT_LT(compareBig5(QStringLiteral("才"), QStringLiteral("卅")), 0);  // four strokes, after the three
  EXPECT_LT(compareBig5(QStringLiteral("卅"), QStringLiteral("王")), 0);
}

TEST(Big5Order, EqualityKeysAreEqualExactlyWhenTheTextsCompareEqual) {
  const QString texts[] = {"",
                           "abc",
                           "ABC",
                           QStringLiteral("ＡＢＣ"),
                           QStringLiteral("ａbＣ"),
                           "abd",
                           "ab",
                           "a c",
                           QStringLiteral("a\u3000c"),
                           QStringLiteral("Ｑ‧區域1‧Wire"),
                           QStringLiteral("Ｑ‧區域1‧wire"),
                           QStringLiteral("Q‧區域1‧ｗire"),
                           QStringLiteral("Ｑ‧區域1‧wire "),
                           QStringLiteral("Ｑ‧區域１‧wire"),
                           QStringLiteral("Ｑ‧區域10‧wire"),
                           QStringLiteral("王"),
                           QStringLiteral("玉"),
                           QStringLiteral("\u00e9"),
                           QStringLiteral("\u00c9"),
                           QStringLiteral("😀"),
                           QStringLiteral("[]{}")};
  for (const QString& a : texts)
    for (const QString& b : texts)
      EXPECT_EQ(big5EqualityKey(a) == big5EqualityKey(b), compareBig5(a, b) == 0)
          << a.toStdString() << " / " << b.toStdString();
}

// The keys computed once per text order texts as compareBig5 does, for every pair: case and width folded
// (equal keys), a text before its longer continuations, Latin before Chinese, stroke order, characters
// beyond the BMP and beyond CP950.
TEST(Big5Order, SortKeysOrderTextsAsTheComparisonDoes) {
  const QString texts[] = {"",
                           "a",
                           "ab",
                           "AB",
                           QStringLiteral("ａｂ"),
                           "abc",
                           "b",
                           "9",
                           "10",
                           QStringLiteral("一"),
                           QStringLiteral("一乙"),
                           QStringLiteral("乙"),
                           QStringLiteral("王"),
                           QStringLiteral("玉"),
                           QStringLiteral("碁"),
                           QStringLiteral("鸞"),
                           QStringLiteral("客戶公司 1"),
                           QStringLiteral("客戶公司 10"),
                           QStringLiteral("客戶公司 2"),
                           QStringLiteral("\u00e9"),
                           QStringLiteral("😀"),
                           QStringLiteral("😀a"),
                           QStringLiteral("\uffff")};
  const auto sign = [](auto v) { return (v > 0) - (v < 0); };
  for (const QString& a : texts) {
    for (const QString& b : texts) {
      const std::u32string ka = big5SortKey(a), kb = big5SortKey(b);
      EXPECT_EQ(sign(ka.compare(kb)), sign(compareBig5(a, b))) << a.toStdString() << " / " << b.toStdString();
    }
  }
}

struct ReadCase {
  const char* text;
  double value;
};

TEST(Numbers, ReadsTheLeadingNumber) {
  const ReadCase cases[] = {
      {"", 0},       {"abc", 0},     {"12", 12},       {" 12 ", 12},     {"1 2", 12},
      {"12abc", 12}, {"1.5.3", 1.5}, {".5", 0.5},      {"-3.25", -3.25}, {"1,000", 1},
      {"07", 7},     {".", 0},       {"3000元", 3000}, {"+4", 4},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(readNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Short numbers are read without strtod: every one must still give the very double strtod gives, on
// both sides of the 15 digits that a double holds exactly.
TEST(Numbers, ReadsTheSameDoubleAsStrtod) {
  const struct {
    const char* text;
    const char* plain;  // what strtod reads
  } cases[] = {
      {"0.1", "0.1"},
      {"0.3", "0.3"},
      {"2.675", "2.675"},
      {"1.005", "1.005"},
      {"3.14159265358979", "3.14159265358979"},
      {".123456789012345", ".123456789012345"},
      {"123456789012345", "123456789012345"},
      {"99999999999999.9", "99999999999999.9"},
      {"1234567890123456", "1234567890123456"},
      {"9007199254740993", "9007199254740993"},
      {"0.000000000000001", "0.000000000000001"},
      {"0.1234567890123456789", "0.1234567890123456789"},
      {"1 234 567 890 123.4567 kg", "1234567890123.4567"},
      {"-0.7", "-0.7"},
      {"-0", "-0"},
  };
  for (const auto& c : cases) {
    const double got = readNumber(QString::fromUtf8(c.text));
    const double expected = std::strtod(c.plain, nullptr);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << c.text << ": " << got << " != " << expected;
  }
}

struct RoundCase {
  double value;
  int decimals;
  double expected;
};

TEST(Numbers, RoundsHalfToEvenOnTheVisibleDecimal) {
  const RoundCase cases[] = {
      {0.5, 0, 0},
      {1.5, 0, 2},
      {2.5, 0, 2},
      {3.5, 0, 4},
      {-2.5, 0, -2},
      {0.125, 2, 0.12},
      {0.135, 2, 0.14},
      {1015.0 / 1000, 2, 1.02},
      {1.005, 2, 1.0},
      {769.230769, 2, 769.23},
      {1000 / 1.3, 2, 769.23},
      {1234.5, 0, 1234},
      {1235.5, 0, 1236},
      {0, 2, 0},
      {1e-20, 2, 0},
      {123456789.5, 0, 123456790},
      {2.675, 2, 2.68},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(roundHalfEven(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
}

struct TextCase {
  double value;
  const char* text;
};

TEST(Numbers, WritesPlainDecimal) {
  const TextCase cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1.1 * 3, "3.3"},
      {3000, "3000"},
      {1.3, "1.3"},
      {769.23, "769.23"},
      {123456789, "123456789"},
      {-12.5, "-12.5"},
      {0.0001, "0.0001"},
      {1e15, "1000000000000000"},
      {1.0 / 3, "0.333333333333333"},
      {1950.000000000001, "1950"},
      {1950.00000000001, "1950.00000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), QString(c.text)) << c.text;
}

TEST(Numbers, SignificantDigitsOfATypedNumber) {
  const std::pair<const char*, int> cases[] = {
      {"", 0},
      {"0", 0},
      {"0.0012", 2},
      {"1200", 4},
      {"12.50", 4},
      {"-7", 1},
      {"00012.3", 3},
      {"1.", 1},
      {"123456789012345", 15},
      {"1234567890.123456", 16},
      {"１２０", 3},
  };
  for (const auto& [text, digits] : cases)
    EXPECT_EQ(significantDigits(QString::fromUtf8(text)), digits) << text;
}

// An amount is read as a person types it or sees it printed, or not at all: never cut at the first
// character the reading does not expect.
TEST(Numbers, ReadsAnAmountAsPrintedOrRefusesIt) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"", 0},
      {"  ", 0},
      {"-1,234.56", -1234.56},
      {"1,000", 1000},
      {"1,234,567", 1234567},
      {"１２３", 123},
      {"－１，２３４．５", -1234.5},
      {"-1234.56", -1234.56},
      {"1234-", -1234},
      {"1,234－", -1234},
      {"+5", 5},
      {" - 12 ", -12},
      {".5", 0.5},
      {"5.", 5},
      {"007", 7},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"1,5", std::nullopt},  // a decimal comma, not a thousands separator
      {"1,0000", std::nullopt},
      {",100", std::nullopt},
      {"1,000,", std::nullopt},
      {"1.234,56", std::nullopt},
      {"1.2.3", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"-5-", std::nullopt},
      {"--5", std::nullopt},
      {"5%", std::nullopt},
      {"1:2", std::nullopt},
      {"999999999999", 999999999999.0},
      {"9999999999999999999999", 9999999999999999999999.0},  // read; too large for a page end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> got = readAmount(QString::fromUtf8(c.text));
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.value);
    }
  }
}

// A number too large for a double is no amount: it would otherwise read as infinity and count 0.
TEST(Numbers, AnAmountBeyondADoubleIsNoAmount) {
  EXPECT_FALSE(readAmount(QString(330, u'9')).has_value());
  EXPECT_FALSE(readAmount(u'-' + QString(330, u'9')).has_value());
  EXPECT_FALSE(readRate(QString(330, u'9') + u'%').has_value());
  EXPECT_TRUE(readAmount(QString(300, u'9')).has_value());
}

// A rate reads as a factor or as the percentage a print writes.
TEST(Numbers, RatesReadAsAFactorOrAPercentage) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"0.045", 0.045},       {"4.5%", 0.045},        {"4.5", 4.5},
      {"４.５％", 0.045},     {" 12.25 % ", 0.1225},  {"100%", 1},
      {"-5%", -0.05},         {"1,000", 1000},        {"", 0},
      {"%", std::nullopt},    {"abc%", std::nullopt}, {"4.5%%", std::nullopt},
      {"%4.5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> got = readRate(QString::fromUtf8(c.text));
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.value);
    }
  }
}

TEST(Numbers, AnAmountFitsWithTwelveWholeDigits) {
  EXPECT_TRUE(amountFits(999'999'999'999.0));
  EXPECT_TRUE(amountFits(-999'999'999'999.4));
  EXPECT_FALSE(amountFits(999'999'999'999.5));  // counts as 1,000,000,000,000
  EXPECT_FALSE(amountFits(-1e12));
  EXPECT_FALSE(amountFits(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(amountFits(std::numeric_limits<double>::quiet_NaN()));
}

TEST(Numbers, SixteenBitWholeNumbersHoldAtTheirBounds) {
  EXPECT_EQ(toInt16(7), 7);
  EXPECT_EQ(toInt16(2.5), 2);
  EXPECT_EQ(toInt16(99999999999.0), 32767);
  EXPECT_EQ(toInt16(-1e12), -32768);
  EXPECT_EQ(toInt16(readNumber("123456789012345678901234567890")), 32767);
}

TEST(Numbers, RocDates) {
  EXPECT_EQ(rocDate(QDate(2026, 12, 12)), "115/12/12");
  EXPECT_EQ(rocDate(QDate(2010, 1, 5)), "99/1/5");
  EXPECT_EQ(rocDatePadded(QDate(2026, 1, 5)), "115/01/05");
  EXPECT_EQ(rocDatePadded(QDate(2005, 1, 5)), "94/01/05");
  EXPECT_EQ(parseRocDate("115/12/12"), QDate(2026, 12, 12));
  EXPECT_EQ(parseRocDate("94/01/05"), QDate(2005, 1, 5));
  EXPECT_FALSE(parseRocDate("abc").isValid());
}

TEST(SettingsFile, WritesCp950CrLfAtomicallyAndReadsBack) {
  const QString dir = tavo::test::programFolder() + "/settings";
  QDir().mkpath(dir);
  const QString path = dir + "/Mdbpath.ini";
  writeSettingsLines(path, {QStringLiteral("/資料/db"), "", "x"});
  EXPECT_EQ(tavo::test::readFile(path), QByteArray("/\xB8\xEA\xAE\xC6/db\r\n\r\nx\r\n"));
  EXPECT_EQ(readSettingsLines(path), (QStringList{QStringLiteral("/資料/db"), "", "x"}));
  EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());

  // A line CP950 cannot hold refuses the write and keeps the old file.
  EXPECT_THROW(writeSettingsLines(path, {QStringLiteral("😀")}), EncodingError);
  EXPECT_EQ(readSettingsLines(path).size(), 3);
}

TEST(SettingsFile, FindsNamesWithoutCaseAndReadsMissingAsEmpty) {
  const QString dir = tavo::test::programFolder() + "/nocase";
  tavo::test::writeFile(dir + "/auto.ini", "1\n7");
  EXPECT_EQ(findFileNoCase(dir, "Auto.ini"), dir + "/auto.ini");
  EXPECT_EQ(readSettingsLines(findFileNoCase(dir, "AUTO.INI")), (QStringList{"1", "7"}));
  EXPECT_TRUE(readSettingsLines(dir + "/missing.ini").isEmpty());
  EXPECT_EQ(settingsLine({"a"}, 3, "def"), "def");
}

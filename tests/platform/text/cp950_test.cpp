// The CP950 tables against the C library's converter itself: every UTF-16 unit, every character outside
// the BMP and every pair of bytes must come out as iconv has them, invalid input included.
#include <gtest/gtest.h>
#include <iconv.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <optional>

#include "platform/text/text.h"

using namespace tavo::text;

namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

QByteArray utf16le(const QString& s) {
  QByteArray bytes;
  for (const QChar c : s) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

// The bytes iconv writes for text, or nothing when it refuses any of it or calls a step irreversible.
std::optional<QByteArray> iconvEncode(const Iconv& cd, const QString& text) {
  QByteArray in = utf16le(text);
  char out[16];
  char* src = in.data();
  size_t inLeft = size_t(in.size());
  char* dst = out;
  size_t outLeft = sizeof out;
  iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd.get(), &src, &inLeft, &dst, &outLeft) != 0 || inLeft != 0) return std::nullopt;
  return QByteArray(out, qsizetype(sizeof out - outLeft));
}

// The decoding the text layer promises, with iconv doing each step: what it converts as it says, one
// U+FFFD for a byte it refuses or that ends the input early, and on from the next byte.
QString iconvDecode(const Iconv& cd, const QByteArray& bytes) {
  QString result;
  char* src = const_cast<char*>(bytes.constData());
  size_t inLeft = size_t(bytes.size());
  while (inLeft > 0) {
    char out[64];
    char* dst = out;
    size_t outLeft = sizeof out;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd.get(), &src, &inLeft, &dst, &outLeft);
    for (char* p = out; p < dst; p += 2) result.append(QChar(char16_t(uchar(p[0]) | uchar(p[1]) << 8)));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    result.append(QChar(0xFFFD));
    ++src;
    --inLeft;
  }
  return result;
}

}  // namespace

TEST(Cp950Tables, EncodeEveryCharacterAsIconvDoes) {
  const Iconv cd("CP950", "UTF-16LE");
  int differ = 0;
  const auto check = [&](const QString& text, char32_t cp) {
    const std::optional<QByteArray> expected = iconvEncode(cd, text);
    QByteArray got;
    const bool held = appendCp950(text, &got) < 0;
    const bool fits = fitsCp950(text);
    const bool heldAsCodePoint = isCp950CodePoint(cp);
    if (held != expected.has_value() || (held && got != *expected) || fits != held ||
        (!QChar::isSurrogate(cp) && heldAsCodePoint != held)) {
      if (++differ <= 10)
        ADD_FAILURE() << "U+" << std::hex << uint32_t(cp) << ": iconv "
                      << (expected ? expected->toHex().toStdString() : "refuses") << ", table "
                      << (held ? got.toHex().toStdString() : "refuses")
                      << (fits != held ? ", fits differs" : "")
                      << (heldAsCodePoint != held ? ", code point check differs" : "");
    }
  };
  // Every UTF-16 unit alone, lone surrogates included, then every character outside the BMP as a pair.
  for (char32_t u = 0; u < 0x10000; ++u) check(QString(QChar(char16_t(u))), u);
  QString pair(2, Qt::Uninitialized);
  for (char32_t cp = 0x10000; cp <= 0x10FFFF; ++cp) {
    pair[0] = QChar::highSurrogate(cp);
    pair[1] = QChar::lowSurrogate(cp);
    check(pair, cp);
  }
  EXPECT_EQ(differ, 0);
}

TEST(Cp950Tables, DecodeEveryByteAndPairAsIconvDoes) {
  const Iconv cd("UTF-16LE", "CP950");
  int differ = 0;
  const auto check = [&](const QByteArray& bytes) {
    const QString expected = iconvDecode(cd, bytes);
    const QString got = fromCp950(bytes);
    if (got != expected && ++differ <= 10)
      ADD_FAILURE()
          << bytes.toHex().toStdString() << ": iconv " << expected.toStdU16String().size() << " units "
          << QByteArray(reinterpret_cast<const char*>(expected.utf16()), expected.size() * 2)
                 .toHex()
                 .toStdString()
          << ", table "
          << QByteArray(reinterpret_cast<const char*>(got.utf16()), got.size() * 2).toHex().toStdString();
  };
  for (int b = 0; b < 256; ++b) check(QByteArray(1, char(b)));
  for (int first = 0; first < 256; ++first)
    for (int second = 0; second < 256; ++second) {
      const char pair[2] = {char(first), char(second)};
      check(QByteArray(pair, 2));
    }
  EXPECT_EQ(differ, 0);
}

// Readers cut a line on its bytes: every pair of bytes, between separators, must cut where the decoded
// text holds the separator, and no byte outside ASCII may decode to an ASCII character (a marker line is
// compared on its bytes).
TEST(Cp950Tables, LinesCutOnTheirBytesAsOnTheirText) {
  int differ = 0;
  char16_t out[16];
  QStringView pieces[8];
  for (const char separator : {'|', ','}) {
    for (int first = 0; first < 256; ++first)
      for (int second = 0; second < 256; ++second) {
        const char pair[2] = {char(first), char(second)};
        const QByteArray line = QByteArray(pair, 2) + separator + QByteArray(pair, 2) + separator;
        const int count = decodeCp950Pieces(line, separator, out, pieces, 8);
        const QStringList expected = fromCp950(line).split(QChar(separator));
        QStringList got;
        for (int i = 0; i < count; ++i) {
          got << pieces[i].toString();
          if (pieces[i].data()[pieces[i].size()] != u'\0') ++differ;  // each piece ends with a 0 unit
        }
        if (got != expected && ++differ <= 10)
          ADD_FAILURE() << line.toHex().toStdString() << " cut into " << got.size() << " pieces, not "
                        << expected.size();
        // A byte above 0x7F yields a character above 0x7F; a second byte it takes no pair with counts alone.
        if (separator == '|' && first >= 0x80) {
          const QString text = fromCp950(QByteArray(pair, 2));
          if ((text.at(0).unicode() < 0x80 ||
               (text.size() == 2 && text.mid(1) != fromCp950(QByteArray(pair + 1, 1)))) &&
              ++differ <= 10)
            ADD_FAILURE() << QByteArray(pair, 2).toHex().toStdString() << " decodes to ASCII";
        }
      }
  }
  EXPECT_EQ(differ, 0);

  // Pieces past the last one asked for are not decoded.
  EXPECT_EQ(decodeCp950Pieces("a|b|c", '|', out, pieces, 2), 2);
  EXPECT_EQ(pieces[1], u"b");
}

// Within longer text the tables keep to the same rules: a refused character is named by position, a lead
// byte cut off or followed by a byte it takes no pair with becomes U+FFFD and the next byte counts again.
TEST(Cp950Tables, TextAroundRefusalsAndBrokenPairs) {
  QByteArray out("x");
  EXPECT_EQ(appendCp950(QStringLiteral("報價") + QChar(0x0416) + "c", &out), 2);
  EXPECT_EQ(out, QByteArray("x\xB3\xF8\xBB\xF9"));

  const QString lone = QStringLiteral("a") + QChar(0xD800) + "b";
  QString bad;
  EXPECT_FALSE(fitsCp950(lone, &bad));
  EXPECT_EQ(bad, QString(QChar(0xD800)));
  EXPECT_THROW(toCp950(lone), EncodingError);

  EXPECT_EQ(fromCp950(QByteArray("\xA4\x40\xA4\x01\xA4", 5)),
            QStringLiteral("一") + QChar(0xFFFD) + QChar(1) + QChar(0xFFFD));
}

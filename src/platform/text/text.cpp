#include "platform/text/text.h"

#include <iconv.h>

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/text/cp950tables.h"

namespace tavo::text {
namespace detail {
namespace {

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openIconv(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  return IconvHandle(cd);
}

// How one conversion ended: all of the input converted, the input cut short inside a character, or
// refused (an invalid sequence, or a step iconv reports as irreversible).
enum class Outcome { Whole, Incomplete, Refused };

// Converts `in` from the converter's initial state into `out`; `*outUsed` receives the bytes written.
Outcome convert(iconv_t cd, const char* in, size_t inLeft, char (&out)[8], size_t* outUsed) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  char* dst = out;
  size_t outLeft = sizeof out;
  const size_t r = iconv(cd, &src, &inLeft, &dst, &outLeft);
  *outUsed = sizeof out - outLeft;
  if (r == 0 && inLeft == 0) return Outcome::Whole;
  return r == static_cast<size_t>(-1) && errno == EINVAL ? Outcome::Incomplete : Outcome::Refused;
}

std::unique_ptr<Cp950Tables> buildTables() {
  auto t = std::make_unique<Cp950Tables>();
  const IconvHandle decoder = openIconv("UTF-16LE", "CP950");
  const IconvHandle encoder = openIconv("CP950", "UTF-16LE");
  const auto dec = static_cast<iconv_t>(decoder.get());
  const auto enc = static_cast<iconv_t>(encoder.get());
  char out[8];
  size_t used = 0;
  const auto unitOf = [&out] { return char16_t(uchar(out[0]) | uchar(out[1]) << 8); };

  // Each byte alone: a character of its own, the first of a pair (iconv wants more), or nothing.
  int rows = 0;
  for (int b = 0; b < 256; ++b) {
    const char in = char(b);
    const Outcome outcome = convert(dec, &in, 1, out, &used);
    if (outcome == Outcome::Whole && used == 2) {
      t->byteKind[b] = Cp950Tables::Single;
      t->single[b] = unitOf();
    } else if (outcome == Outcome::Incomplete) {
      t->byteKind[b] = Cp950Tables::Lead;
      t->leadRow[b] = quint8(rows++);
    }
  }
  // The ASCII fast paths of both directions rely on this.
  for (int b = 0; b < 0x80; ++b)
    if (t->byteKind[b] != Cp950Tables::Single || t->single[b] != b)
      throw std::runtime_error("CP950 does not hold ASCII as itself");

  t->pairs.assign(size_t(rows) * 256, 0);
  for (int lead = 0; lead < 256; ++lead) {
    if (t->byteKind[lead] != Cp950Tables::Lead) continue;
    for (int trail = 0; trail < 256; ++trail) {
      const char in[2] = {char(lead), char(trail)};
      if (convert(dec, in, 2, out, &used) != Outcome::Whole || used != 2) continue;
      t->pairs[size_t(t->leadRow[lead]) * 256 + size_t(trail)] = unitOf();
    }
  }

  t->code.fill(Cp950Tables::NoCode);
  for (int u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const char in[2] = {char(u & 0xFF), char(u >> 8)};
    if (convert(enc, in, 2, out, &used) != Outcome::Whole) continue;
    if (used == 1)
      t->code[u] = uchar(out[0]);
    else if (used == 2)
      t->code[u] = quint16(uchar(out[0]) << 8 | uchar(out[1]));
  }
  return t;
}

}  // namespace

const Cp950Tables& cp950Tables() {
  static const std::unique_ptr<Cp950Tables> tables = buildTables();
  return *tables;
}

}  // namespace detail

namespace {

using detail::Cp950Tables;

// iconv's CP950 drops the language tags U+E0000..U+E007F without a word; no other character outside the
// BMP has a code.
bool isSkippedTag(char32_t cp) { return cp >= 0xE0000 && cp <= 0xE007F; }

// Units of the character at i that CP950 cannot hold (1 or 2), or 0 when it can.
int unencodableAt(const Cp950Tables& t, QStringView text, qsizetype i) {
  const char16_t u = text[i].unicode();
  if (u < 0x80) return 0;
  if (QChar::isHighSurrogate(u)) {
    if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
      return isSkippedTag(QChar::surrogateToUcs4(u, text[i + 1].unicode())) ? 0 : 2;
    return 1;
  }
  if (QChar::isLowSurrogate(u)) return 1;
  return t.code[u] == Cp950Tables::NoCode ? 1 : 0;
}

[[noreturn]] void throwUnencodable(QStringView text, qsizetype at) {
  const QString bad = text.mid(at, unencodableAt(detail::cp950Tables(), text, at)).toString();
  throw EncodingError(bad, "CP950 cannot hold the character \"" + bad.toStdString() + "\"");
}

}  // namespace

namespace {

// Decodes the character that starts with byte *p >= 0x80 into *dst and returns the byte after it: a
// single-byte character, a pair, or U+FFFD for a byte that is neither (invalid, or a lead byte cut off or
// followed by a byte it makes no pair with), after which the next byte counts again.
inline const uchar* decodeHigh(const Cp950Tables& t, const uchar* p, const uchar* end, char16_t*& dst) {
  const uchar b = *p;
  if (t.byteKind[b] == Cp950Tables::Single) {
    *dst++ = t.single[b];
    return p + 1;
  }
  if (t.byteKind[b] == Cp950Tables::Lead && p + 1 < end) {
    if (const char16_t c = t.pairs[size_t(t.leadRow[b]) * 256 + p[1]]) {
      *dst++ = c;
      return p + 2;
    }
  }
  *dst++ = 0xFFFD;
  return p + 1;
}

}  // namespace

QString fromCp950(QByteArrayView bytes) {
  const Cp950Tables& t = detail::cp950Tables();
  QString out(bytes.size(), Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
  char16_t* dst = begin;
  const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
  const uchar* const end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80)
      *dst++ = *p++;
    else
      p = decodeHigh(t, p, end, dst);
  }
  out.truncate(dst - begin);
  return out;
}

int decodeCp950Pieces(QByteArrayView line, char separator, char16_t* out, QStringView* pieces, int max) {
  if (max <= 0) return 0;
  const Cp950Tables& t = detail::cp950Tables();
  const uchar* p = reinterpret_cast<const uchar*>(line.data());
  const uchar* const end = p + line.size();
  char16_t* dst = out;
  char16_t* piece = out;
  int count = 0;
  // Eight bytes at a time while they are plain ASCII without the separator (most of a row's digits).
  constexpr quint64 Ones = 0x0101010101010101ull;
  constexpr quint64 Highs = 0x8080808080808080ull;
  const quint64 separators = Ones * uchar(separator);
  while (p < end) {
    if (end - p >= 8) {
      quint64 w;
      std::memcpy(&w, p, 8);
      const quint64 x = w ^ separators;  // a zero byte where the separator stands
      if (((w & Highs) | ((x - Ones) & ~x & Highs)) == 0) {
        for (int i = 0; i < 8; ++i) dst[i] = p[i];
        dst += 8;
        p += 8;
        continue;
      }
    }
    const uchar b = *p;
    if (b >= 0x80) {
      p = decodeHigh(t, p, end, dst);
    } else if (b == uchar(separator)) {
      pieces[count++] = QStringView(piece, dst - piece);
      *dst++ = 0;
      if (count == max) return count;
      piece = dst;
      ++p;
    } else {
      *dst++ = b;
      ++p;
    }
  }
  pieces[count++] = QStringView(piece, dst - piece);
  *dst = 0;
  return count;
}

namespace {
constexpr qsizetype kTextBlockUnits = qsizetype(1) << 18;  // 512 KiB
}  // namespace

TextBlock::TextBlock(qsizetype capacity) : left_(std::max<qsizetype>(capacity, 0)) {
  if (capacity > 0) startBlock(1);
}

void TextBlock::startBlock(qsizetype need) {
  const qsizetype size = std::max(need, std::min(left_, kTextBlockUnits));
  left_ = std::max<qsizetype>(left_ - size, 0);
  block_ = QString(size, Qt::Uninitialized);           // strings cut from the block before keep it
  free_ = reinterpret_cast<char16_t*>(block_.data());  // not shared yet: no copy
  room_ = size;
}

int TextBlock::decodeCp950Pieces(QByteArrayView line, char separator, QString* pieces, int max) {
  if (max <= 0) return 0;
  const qsizetype need = line.size() + 1;
  if (room_ < need) startBlock(need);
  QVarLengthArray<QStringView, 16> views(max);
  const int count = text::decodeCp950Pieces(line, separator, free_, views.data(), max);
  auto* const header = block_.data_ptr().d_ptr();
  for (int i = 0; i < count; ++i) {
    const QStringView v = views[i];
    if (v.isEmpty()) {
      pieces[i] = QString();
      continue;
    }
    header->ref();  // the string's own reference, given up when it is freed or detaches
    pieces[i] = QString(QString::DataPointer(header, const_cast<char16_t*>(v.utf16()), v.size()));
  }
  const QStringView last = views[count - 1];
  char16_t* const used = const_cast<char16_t*>(last.utf16()) + last.size() + 1;  // past its 0
  room_ -= used - free_;
  free_ = used;
  return count;
}

namespace {

template <bool Watch>
char* writeCp950(QStringView text, char* dst, qsizetype* bad, const AsciiMarks* marks, quint8* seen) {
  const Cp950Tables& t = detail::cp950Tables();
  const char16_t* const units = reinterpret_cast<const char16_t*>(text.data());
  const qsizetype n = text.size();
  quint8 found = 0;
  *bad = -1;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = units[i];
    if (u < 0x80) {
      if constexpr (Watch) found |= (*marks)[u];
      *dst++ = char(u);
      continue;
    }
    const quint16 code = t.code[u];  // NoCode for every surrogate
    if (code != Cp950Tables::NoCode) {
      if (code > 0xFF) *dst++ = char(code >> 8);
      *dst++ = char(code & 0xFF);
      continue;
    }
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]) &&
        isSkippedTag(QChar::surrogateToUcs4(u, units[i + 1]))) {
      ++i;
      continue;
    }
    *bad = i;
    break;
  }
  if constexpr (Watch) *seen |= found;
  return dst;
}

template <bool Watch>
qsizetype appendCp950(QStringView text, QByteArray* out, const AsciiMarks* marks, quint8* seen) {
  const qsizetype start = out->size();
  out->resize(start + text.size() * 2);
  char* const begin = out->data();
  qsizetype bad = -1;
  char* const end = writeCp950<Watch>(text, begin + start, &bad, marks, seen);
  out->resize(end - begin);
  return bad;
}

}  // namespace

char* writeCp950(QStringView text, char* dst, qsizetype* bad, const AsciiMarks& marks, quint8* seen) {
  return writeCp950<true>(text, dst, bad, &marks, seen);
}

qsizetype appendCp950(QStringView text, QByteArray* out) {
  return appendCp950<false>(text, out, nullptr, nullptr);
}

qsizetype appendCp950(QStringView text, QByteArray* out, const AsciiMarks& marks, quint8* seen) {
  return appendCp950<true>(text, out, &marks, seen);
}

QByteArray toCp950(const QString& text) {
  QByteArray out;
  const qsizetype bad = appendCp950(text, &out);
  if (bad >= 0) throwUnencodable(text, bad);
  return out;
}

bool fitsCp950(const QString& text, QString* firstBad) {
  const Cp950Tables& t = detail::cp950Tables();
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (const int units = unencodableAt(t, text, i)) {
      if (firstBad) *firstBad = text.mid(i, units);
      return false;
    }
    if (text[i].isHighSurrogate()) ++i;  // a pair that passed is a skipped tag
  }
  return true;
}

bool isCp950CodePoint(char32_t codePoint) {
  if (codePoint < 0x80) return true;
  if (codePoint > 0xFFFF) return isSkippedTag(codePoint);
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
  return detail::cp950Tables().code[codePoint] != Cp950Tables::NoCode;
}

}  // namespace tavo::text

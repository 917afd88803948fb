#include "platform/text/text.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace tavo::text {
namespace {

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openIconv(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  return IconvHandle(cd);
}

// Length in bytes of the UTF-8 sequence that starts with byte b.
int utf8Length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  return 4;
}

// Converts UTF-8 to CP950; on a character CP950 cannot hold, stops and returns its byte offset in `badAt`.
QByteArray encode(const QByteArray& utf8, qsizetype* badAt) {
  thread_local IconvHandle cd = openIconv("CP950", "UTF-8");
  iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
  QByteArray out(utf8.size() * 2 + 4, Qt::Uninitialized);
  char* in = const_cast<char*>(utf8.constData());
  size_t inLeft = utf8.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  *badAt = -1;
  while (inLeft > 0) {
    size_t r = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &dst, &outLeft);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        const qsizetype used = dst - out.data();
        out.resize(out.size() * 2);
        dst = out.data() + used;
        outLeft = out.size() - used;
        continue;
      }
      *badAt = in - utf8.constData();
      break;
    }
    // glibc converts some characters it cannot represent without error but counts them as irreversible.
    if (r > 0) {
      *badAt = -2;
      break;
    }
  }
  out.resize(dst - out.data());
  return out;
}

QString characterAt(const QByteArray& utf8, qsizetype at) {
  return QString::fromUtf8(utf8.mid(at, utf8Length(static_cast<unsigned char>(utf8[at]))));
}

// Finds the first character that does not encode, one character at a time (slow path, errors only).
QString firstUnencodable(const QString& text) {
  for (qsizetype i = 0; i < text.size();) {
    const char32_t cp = text.at(i).isHighSurrogate() && i + 1 < text.size()
                            ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                            : text.at(i).unicode();
    const int len = cp > 0xFFFF ? 2 : 1;
    if (!isCp950CodePoint(cp)) return text.mid(i, len);
    i += len;
  }
  return {};
}

}  // namespace

QString fromCp950(const QByteArray& bytes) {
  thread_local IconvHandle cd = openIconv("UTF-8", "CP950");
  iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
  QByteArray out(bytes.size() * 3 + 4, Qt::Uninitialized);
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = bytes.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    size_t r = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &dst, &outLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      const qsizetype used = dst - out.data();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    // Invalid or truncated sequence: one replacement character for the byte, then go on.
    if (outLeft < 3) {
      const qsizetype used = dst - out.data();
      out.resize(out.size() + 16);
      dst = out.data() + used;
      outLeft = out.size() - used;
    }
    memcpy(dst, "\xEF\xBF\xBD", 3);
    dst += 3;
    outLeft -= 3;
    ++in;
    --inLeft;
    iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(dst - out.data());
  return QString::fromUtf8(out);
}

QByteArray toCp950(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  qsizetype badAt = -1;
  QByteArray out = encode(utf8, &badAt);
  if (badAt == -1) return out;
  const QString bad = badAt >= 0 ? characterAt(utf8, badAt) : firstUnencodable(text);
  throw EncodingError(bad, "CP950 cannot hold the character \"" + bad.toStdString() + "\"");
}

bool fitsCp950(const QString& text, QString* firstBad) {
  const QByteArray utf8 = text.toUtf8();
  qsizetype badAt = -1;
  encode(utf8, &badAt);
  if (badAt == -1) return true;
  if (firstBad) *firstBad = badAt >= 0 ? characterAt(utf8, badAt) : firstUnencodable(text);
  return false;
}

bool isCp950CodePoint(char32_t codePoint) {
  if (codePoint < 0x80) return true;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
  const QByteArray utf8 = QString::fromUcs4(&codePoint, 1).toUtf8();
  qsizetype badAt = -1;
  encode(utf8, &badAt);
  return badAt == -1;
}

}  // namespace tavo::text

#pragma once
// Big5 (code page 950) text, as every file and database of the system holds it.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <stdexcept>

namespace tavo::text {

// Raised when a text holds a character that CP950 cannot hold; the character is named, never replaced.
class EncodingError : public std::runtime_error {
 public:
  EncodingError(QString character, const std::string& what)
      : std::runtime_error(what), character_(std::move(character)) {}
  // The first character that could not be written (one or two UTF-16 units).
  const QString& character() const { return character_; }

 private:
  QString character_;
};

// Decodes CP950 bytes; bytes that are not valid CP950 become U+FFFD.
QString fromCp950(const QByteArray& bytes);
// Encodes to CP950; throws EncodingError naming the first character CP950 cannot hold.
QByteArray toCp950(const QString& text);
// Appends text's CP950 bytes to out; returns -1, or the position of the first character CP950 cannot hold
// (out then ends with the bytes of the text before it). For writers that fill one buffer.
qsizetype appendCp950(QStringView text, QByteArray* out);
// True when every character of text can be written in CP950; otherwise false and, when asked, the first
// offending character.
bool fitsCp950(const QString& text, QString* firstBad = nullptr);
// True for one code point that CP950 can hold.
bool isCp950CodePoint(char32_t codePoint);

// Text comparison of the Traditional Chinese (Taiwan) locale: Latin letters, digits and punctuation before
// every Chinese character, Latin case and full/half width ignored, Chinese characters in Big5 code order
// (which follows stroke count). Returns <0, 0, >0.
int compareBig5(QStringView a, QStringView b);
inline int compareBig5(const QString& a, const QString& b) {
  return compareBig5(QStringView(a), QStringView(b));
}
// A text that equals another's exactly when compareBig5 holds the two equal (Latin case and width folded),
// so that equal texts can be found by hashing instead of comparing pairs.
QString big5EqualityKey(QStringView text);
// The Big5 code of one character (0 when CP950 has none); ASCII gives its own byte value.
quint16 big5Code(QChar c);

}  // namespace tavo::text

#pragma once
// Big5 (code page 950) text, as every file and database of the system holds it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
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
QString fromCp950(QByteArrayView bytes);
// Decodes one line of CP950 bytes into `out` (room for line.size() + 1 units), cut at `separator` wherever
// it stands as a character of its own (the second byte of a double-byte character may equal it): the first
// `max` pieces go to `pieces` as views into `out`, each followed there by a 0 unit; what follows them is not
// decoded. Returns the number of pieces (at least 1 when max > 0). For readers that take a file apart
// without decoding it whole first.
int decodeCp950Pieces(QByteArrayView line, char separator, char16_t* out, QStringView* pieces, int max);

// Decoded text that many strings share: the strings cut from it point into one allocation and keep it
// alive, so a file taken apart into many short texts costs one allocation instead of one per text. Each is
// an ordinary QString (a Qt string may begin inside its allocation, as it does after a prepend): copying it
// shares, writing to it gives it a copy of its own, and its text ends with a 0 as every QString's does.
// The block is freed with the last string cut from it: one string kept on keeps the whole block.
class TextBlock {
 public:
  // Room for `capacity` units in all, taken in blocks of at most 512 KiB, below the size the process maps
  // afresh from the system (memory.h), so that reading a large file reuses the heap's pages; a line that
  // does not fit starts a new block.
  explicit TextBlock(qsizetype capacity);
  // decodeCp950Pieces into strings that share the block; an empty piece is a null string.
  int decodeCp950Pieces(QByteArrayView line, char separator, QString* pieces, int max);

 private:
  void startBlock(qsizetype need);

  QString block_;
  char16_t* free_ = nullptr;  // where the next line's pieces go
  qsizetype room_ = 0;
  qsizetype left_ = 0;  // of the capacity asked for, what no block holds yet
};

// Encodes to CP950; throws EncodingError naming the first character CP950 cannot hold.
QByteArray toCp950(const QString& text);
// Appends text's CP950 bytes to out; returns -1, or the position of the first character CP950 cannot hold
// (out then ends with the bytes of the text before it). For writers that fill one buffer.
qsizetype appendCp950(QStringView text, QByteArray* out);
// The same, and in the same pass ORs into *seen the mark that `marks` gives each ASCII character of the
// text (0 for a character the caller does not watch), up to the first character CP950 cannot hold: a
// writer learns which of its separators a value holds without reading it twice.
using AsciiMarks = std::array<quint8, 128>;
qsizetype appendCp950(QStringView text, QByteArray* out, const AsciiMarks& marks, quint8* seen);
// The same into a buffer the caller keeps with room for 2 * text.size() bytes at dst: returns the end of
// the bytes written and sets *bad to -1 or the position of the first character CP950 cannot hold.
char* writeCp950(QStringView text, char* dst, qsizetype* bad, const AsciiMarks& marks, quint8* seen);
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

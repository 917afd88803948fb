#pragma once
// The characters that two double-byte CP950 codes decode to, found by decoding every code and encoding
// back with the public converters, so that tests check the order against the encoder itself.
#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

#include "platform/text/text.h"

namespace tavo::test {

struct TwoCodeCharacter {
  QChar character;
  quint16 written;  // the code the encoder writes
  quint16 other;    // the code that also decodes to it
};

// Every valid double-byte code in code order, with the character it decodes to.
inline const std::vector<std::pair<quint16, QChar>>& cp950DoubleByteCodes() {
  static const std::vector<std::pair<quint16, QChar>> codes = [] {
    std::vector<std::pair<quint16, QChar>> out;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail > 0x7E && trail < 0xA1) continue;
        const char bytes[2] = {char(lead), char(trail)};
        const QString c = text::fromCp950(QByteArray(bytes, 2));
        if (c.size() == 1 && c[0] != QChar(0xFFFD)) out.emplace_back(quint16(lead << 8 | trail), c[0]);
      }
    }
    return out;
  }();
  return codes;
}

// The code the encoder writes for one character (0 when it writes no double-byte code).
inline quint16 cp950WrittenCode(QChar c) {
  const QByteArray bytes = text::toCp950(QString(c));
  return bytes.size() == 2 ? quint16(uchar(bytes[0]) << 8 | uchar(bytes[1])) : 0;
}

inline std::vector<TwoCodeCharacter> cp950TwoCodeCharacters() {
  std::map<char16_t, std::vector<quint16>> codesOf;
  for (const auto& [code, c] : cp950DoubleByteCodes()) codesOf[c.unicode()].push_back(code);
  std::vector<TwoCodeCharacter> out;
  for (const auto& [u, codes] : codesOf) {
    if (codes.size() < 2) continue;
    const quint16 written = cp950WrittenCode(QChar(u));
    out.push_back({QChar(u), written, codes[0] == written ? codes[1] : codes[0]});
  }
  return out;
}

}  // namespace tavo::test

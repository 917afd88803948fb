#pragma once
// Inside the text layer: CP950 both ways as direct tables, built once from the C library's own converter
// so that they hold exactly what it converts. Exposed for the big5 order and the tests.
#include <QtGlobal>
#include <array>
#include <vector>

namespace tavo::text::detail {

struct Cp950Tables {
  enum ByteKind : quint8 { Invalid, Single, Lead };
  static constexpr quint16 NoCode = 0xFFFF;  // no CP950 code starts with 0xFF

  std::array<ByteKind, 256> byteKind{};
  std::array<char16_t, 256> single{};  // a Single byte's character
  std::array<quint8, 256> leadRow{};   // a Lead byte's row in `pairs`
  std::vector<char16_t> pairs;         // row * 256 + second byte -> character; 0 where the pair has none
  // UTF-16 unit -> CP950 code: one byte below 0x100, else lead << 8 | trail; NoCode where there is none
  // (every surrogate).
  std::array<quint16, 65536> code{};
};

const Cp950Tables& cp950Tables();

}  // namespace tavo::text::detail

#pragma once
// Inside the database layer: stored texts are UTF-8, decoded keeping every character. Qt's own UTF-8
// decoding drops a leading U+FEFF as a byte-order mark, which would make "\uFEFF王" read back as 王 and
// compare equal to it.
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

namespace tavo::db::detail {

// For QStringDecoder: no state between calls, a leading U+FEFF kept as a character.
inline constexpr QStringConverter::Flags kStoredTextFlags{QStringConverter::Flag::Stateless,
                                                          QStringConverter::Flag::ConvertInitialBom};

inline QString fromStoredUtf8(QByteArrayView utf8) {
  // Only a text that starts with the mark's bytes needs more than Qt's fast decoding.
  qsizetype marks = 0;
  while (utf8.size() - 3 * marks >= 3 && utf8.at(3 * marks) == '\xEF' && utf8.at(3 * marks + 1) == '\xBB' &&
         utf8.at(3 * marks + 2) == '\xBF')
    ++marks;
  if (marks == 0) return QString::fromUtf8(utf8);
  return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(utf8.sliced(3 * marks));
}

}  // namespace tavo::db::detail

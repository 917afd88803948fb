#include "platform/text/big5order.h"

#include <QChar>
#include <array>
#include <memory>

#include "platform/text/cp950tables.h"
#include "platform/text/text.h"

namespace tavo::text {
namespace {

// Unicode (BMP) -> Big5 code, from the decoding of every double-byte Big5 code. A character that two
// codes decode to (十 at A2CC and A451) takes the one the encoder writes, the code it is stored under, so
// that it orders among the characters of its stroke count and not among the symbols.
const std::array<quint16, 65536>& big5Table() {
  static const std::unique_ptr<std::array<quint16, 65536>> table = [] {
    auto t = std::make_unique<std::array<quint16, 65536>>();
    t->fill(0);
    const detail::Cp950Tables& cp950 = detail::cp950Tables();
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      if (cp950.byteKind[lead] != detail::Cp950Tables::Lead) continue;
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail > 0x7E && trail < 0xA1) continue;
        const char16_t c = cp950.pairs[size_t(cp950.leadRow[lead]) * 256 + size_t(trail)];
        if (c == 0 || c == 0xFFFD) continue;
        const quint16 code = quint16(lead << 8 | trail);
        const quint16 written = cp950.code[c];
        quint16& slot = (*t)[c];
        if (slot == 0 || code == written) slot = code;
      }
    }
    for (int c = 0; c < 0x80; ++c) (*t)[c] = quint16(c);
    return t;
  }();
  return *table;
}

// Sort key of one UTF-16 unit: class 0 for ASCII (width and Latin case folded), 1 for Big5 symbols and
// Chinese, 2 for everything CP950 cannot hold.
quint32 sortKey(QChar c) {
  char16_t u = c.unicode();
  if (u >= 0xFF01 && u <= 0xFF5E) u = char16_t(u - 0xFF01 + 0x21);  // full width -> ASCII
  if (u == 0x3000) u = 0x20;
  if (u < 0x80) {
    if (u >= 'A' && u <= 'Z') u = char16_t(u - 'A' + 'a');
    return u;
  }
  const quint16 code = big5Table()[u];
  if (code != 0) return 0x10000u + code;
  return 0x20000u + u;
}

}  // namespace

// Every sort key but the folded ones belongs to one character, so folding those is enough.
QString big5EqualityKey(QStringView text) {
  QString key(text.size(), Qt::Uninitialized);
  QChar* out = key.data();
  for (const QChar c : text) {
    const quint32 k = sortKey(c);
    *out++ = k < 0x80 ? QChar(char16_t(k)) : c;
  }
  return key;
}

quint16 big5Code(QChar c) { return c.unicode() < 0x80 ? c.unicode() : big5Table()[c.unicode()]; }

quint32 big5UnitKey(QChar c) { return sortKey(c); }

void appendBig5SortKey(QStringView text, std::u32string& to) {
  const size_t at = to.size();
  to.resize(at + size_t(text.size()));
  char32_t* out = to.data() + at;
  for (const QChar c : text) *out++ = char32_t(sortKey(c));
}

std::u32string big5SortKey(QStringView text) {
  std::u32string key;
  appendBig5SortKey(text, key);
  return key;
}

int compareBig5(QStringView a, QStringView b) {
  const qsizetype n = qMin(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;  // the same unit has the same key: texts share long leading parts
    const quint32 ka = sortKey(a[i]);
    const quint32 kb = sortKey(b[i]);
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

QString StrokeClass(const QString& s) {
  static const QString kBoundaries =
      QStringLiteral("乙又才王立阡阬非香鬼麻黑鼠齊齒龜齋鼬嚨齡齧龔黴齲黌驢黷鸚鸛鸞");
  for (int i = 0; i < kBoundaries.size(); ++i) {
    if (compareBig5(s, kBoundaries.mid(i, 1)) <= 0)
      return QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0'));
  }
  return QStringLiteral("33");
}

}  // namespace tavo::text

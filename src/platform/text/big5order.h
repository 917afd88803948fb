#pragma once
// The keys behind compareBig5, for code that compares one text with many others, and the stroke class
// that numbers records by it.
#include <QChar>
#include <QString>
#include <QStringView>
#include <string>

namespace tavo::text {

// The order of one UTF-16 unit: compareBig5 compares two texts unit by unit on these keys, the shorter
// text first when one is the start of the other.
quint32 big5UnitKey(QChar c);
// The keys of every unit of a text, in one string: two such strings compare (std::u32string's own order)
// as compareBig5 compares their texts, so a sort computes each text's keys once, not in every comparison.
std::u32string big5SortKey(QStringView text);
// The same keys added at the end of `to`, so that the keys of many texts can share one string.
void appendBig5SortKey(QStringView text, std::u32string& to);

// Stroke class "01".."30" of a name's first character in Big5 order, "33" past the last boundary.
QString StrokeClass(const QString& s);

}  // namespace tavo::text

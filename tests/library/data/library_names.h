#pragma once
// A name that breaks any statement pasted together from text: the library stores, finds, renames and
// deletes it like any other name, and it reaches no row it does not name.
#include <QString>

namespace tavo::test {

inline const QString kInjection = QStringLiteral("x') or ('1'='1");

}  // namespace tavo::test

#pragma once
// Record numbers of the three books: a prefix from the name's first character (its upper-case letter
// "A".."Z", otherwise its stroke class "01".."33") and a sequence of at least three digits that follows
// the highest number stored under that prefix. No widgets and no database: the book asks its store for
// the stored numbers of the prefix and passes them in.
#include <QString>
#include <QStringList>
#include <optional>

namespace tavo::records {

// None for an empty name.
std::optional<QString> numberPrefix(const QString& name);

// The next number of `prefix`: one more than the numerically highest of `storedNumbers` that reads as
// the prefix (compared without letter case) followed by digits only, padded to three digits at least
// (A999 gives A1000). Other numbers are ignored; with none, the prefix followed by "001".
QString nextNumber(const QString& prefix, const QStringList& storedNumbers);

}  // namespace tavo::records

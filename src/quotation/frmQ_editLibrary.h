#pragma once
// What the editing half of the quotation window reads from the engineering library: the names the
// chooser offers, a work picked into a line, and the cost of a sub-item chosen for a line. Every value is
// bound, so names holding quotes of any kind are found like any other.
#include <QString>
#include <QStringList>
#include <optional>

#include "quotation/modelNames.h"

namespace tavo::db {
class Database;
}

namespace tavo::quotation::fromLibrary {

// The areas of a category (k2a), in the order the library keeps them.
QStringList categoryAreas(db::Database& db, const QString& category);
// Every work type (種), in the order the library keeps them.
QStringList workTypes(db::Database& db);

// The entries of the area and work-type chooser: "???..." first in a list that adds children (a name
// typed there), then the library's names in their order, leaving out every entry equal to a name already
// used where the new nodes go (the children of the node, or for an insert the node and its siblings).
QStringList chooserEntries(const QStringList& libraryNames, bool addList, const QStringList& usedNames);
inline const QString kTypeANameEntry = QStringLiteral("???...");

// Unit, cost and ratio of the work `work` under the work type `type` (t2w; the first row when the
// library holds the name twice). Empty fields read as "" and 0.
std::optional<LibraryWork> findWork(db::Database& db, const QString& work, const QString& type);

// The work type a line at the leaf `leafPath` was picked under: the deepest name of the path under which
// the library holds the work, as the work list of that leaf was found. Empty when none does.
QString lineWorkType(db::Database& db, const QString& work, const QString& leafPath);

// The cost of a line whose 規格 became the sub-item `subItem` of its work: the work's cost
// under the line's own work type plus the sub-item's markup (w2d). Nothing when the library has no such
// sub-item for the work, or no such work under the line's work type.
std::optional<double> subItemCost(db::Database& db, const QString& subItem, const QString& work,
                                  const QString& leafPath);

}  // namespace tavo::quotation::fromLibrary

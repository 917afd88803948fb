#pragma once
// Adding the names of quotation lines to the engineering library as new works of the work type shown:
// the rules and the table writes behind the row menu's "品名加入施工資料庫" and its result window frmAddw.
#include <QList>
#include <QString>
#include <QStringList>

#include "library/data/quotationlookups.h"
#include "quotation/modelNames.h"

namespace tavo::db {
class Database;
}

namespace tavo::quotation {

enum class AddNamesRefusal {
  None,
  NoRight,      // the user may not edit the library
  NotWorkType,  // the node shown is not a work type whose own lines are on view (root, area, inner node)
};

// Whether the names on view may go into the library: the user has the library edit right and the view
// shows the lines of a work-type leaf (below an area, or at level 1 of a quotation without areas).
AddNamesRefusal addNamesAllowed(const QuotationModel& m, int userRights);
// The message a refusal shows (warning icon); empty for None.
QString addNamesRefusalMessage(AddNamesRefusal refusal);

// hasw: the work type holds a work of that name under the library's own comparison (Latin case and width
// ignored), so that a name added never makes a pair the library's apply refuses.
bool hasw(db::Database& db, const QString& work, const QString& type);

// added: works appended; known: names the type held already, in line order.
using AddedNames = tavo::library::AddedWorks;

// Appends every named line, in order, as a work of `type` (t2w: type, name, next sort, unit, cost and
// ratio read as numbers), after the type's existing works; a type without works starts at 2, where the
// library's works grid starts. A name the type holds already (or that an earlier line just added) goes
// to `known`. All rows are written in one transaction: on an error nothing is added and DbError is thrown.
AddedNames addLineNamesToLibrary(db::Database& db, const QString& type, const QList<QuoteLine>& lines);

}  // namespace tavo::quotation

/*
 * Serves the quotation editor's library lookups: area and work-type lists pass straight through,
 * chooser entries are filtered, and library works become LibraryWork values. lineWorkType finds
 * which name on a leaf's path holds the line's work, and subItemCost adds a sub-item's markup to
 * that work's cost.
 */
#include "quotation/frmQ_editLibrary.h"

#include "library/data/quotationlookups.h"

namespace tavo::quotation::fromLibrary {

QStringList categoryAreas(db::Database& db, const QString& category) {
  return tavo::library::categoryAreas(db, category);
}

QStringList workTypes(db::Database& db) { return tavo::library::workTypes(db); }

QStringList chooserEntries(const QStringList& libraryNames, bool addList, const QStringList& usedNames) {
  QStringList out;
  // The typed-name entry always comes first, and only in lists that add children.
  if (addList) out << kTypeANameEntry;
  for (const QString& name : libraryNames)
    if (!usedNames.contains(name)) out << name;
  return out;
}

std::optional<LibraryWork> findWork(db::Database& db, const QString& work, const QString& type) {
  const std::optional<tavo::library::WorkCost> found = tavo::library::findWork(db, work, type);
  if (!found) return std::nullopt;
  return LibraryWork{found->unit, found->cost, found->ratio};
}

QString lineWorkType(db::Database& db, const QString& work, const QString& leafPath) {
  const QStringList parts = leafPath.split(QuoteTree::PathSeparator);
  // Tries the deepest name first; for parts [a, b, c] it checks c, then b, and never the first
  // part.
  for (int i = parts.size() - 1; i >= 1; --i)
    if (tavo::library::findWork(db, work, parts.at(i))) return parts.at(i);
  return {};
}

std::optional<double> subItemCost(db::Database& db, const QString& subItem, const QString& work,
                                  const QString& leafPath) {
  const std::optional<double> markup = tavo::library::subItemMarkup(db, subItem, work);
  // A missing markup, work type or work each yields nothing, so a cost is never half-computed.
  if (!markup) return std::nullopt;
  const QString type = lineWorkType(db, work, leafPath);
  if (type.isEmpty()) return std::nullopt;
  const std::optional<LibraryWork> found = findWork(db, work, type);
  if (!found) return std::nullopt;
  return found->cost + *markup;
}

}  // namespace tavo::quotation::fromLibrary

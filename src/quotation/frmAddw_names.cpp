/*
 * Holds the rules for adding quotation lines to the library and the write itself: a check that
 * names the reason for a refusal, the message for it, and the conversion of lines into library
 * works.
 */
#include "quotation/frmAddw_names.h"

#include "library/data/quotationlookups.h"
#include "shell/core/rights.h"

namespace tavo::quotation {

AddNamesRefusal addNamesAllowed(const QuotationModel& m, int userRights) {
  if (!shell::hasRight(userRights, int(shell::Right::LibraryEdit))) return AddNamesRefusal::NoRight;
  const QString& path = m.shownPath();
  const int depth = QuoteTree::depth(path);
  // Depth 2 or more always counts as a work type; depth 1 counts only when the quotation has no
  // area level.
  const bool workType = depth >= 2 || (depth == 1 && m.NoAreaLevel);
  // Even a work-type depth is refused unless the view is at a leaf and the path exists in the
  // tree.
  if (!workType || !m.AtLeaf() || !m.tree().contains(path)) return AddNamesRefusal::NotWorkType;
  return AddNamesRefusal::None;
}

QString addNamesRefusalMessage(AddNamesRefusal refusal) {
  switch (refusal) {
    case AddNamesRefusal::NoRight:
      return QStringLiteral("您沒有修改施工資料庫的權限");
    case AddNamesRefusal::NotWorkType:
      return QStringLiteral("請在左方點選最底層的工種,再將品名加入施工資料庫");
    case AddNamesRefusal::None:
      break;
  }
  return {};
}

bool hasw(db::Database& db, const QString& work, const QString& type) {
  // hasWork takes the type before the work, the reverse of this function's parameters.
  return tavo::library::hasWork(db, type, work);
}

AddedNames addLineNamesToLibrary(db::Database& db, const QString& type, const QList<QuoteLine>& lines) {
  std::vector<tavo::library::NewWork> works;
  for (const QuoteLine& line : lines)
    works.push_back({line.cell(ColName), line.cell(ColUnit), line.number(ColCost), line.number(ColRatio)});
  return tavo::library::appendWorks(db, type, works);
}

}  // namespace tavo::quotation

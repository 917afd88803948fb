#include "quotation/frmAddw_names.h"

#include "platform/db/db.h"
#include "shell/rights.h"

namespace tavo::quotation {

AddNamesRefusal addNamesAllowed(const QuotationModel& m, int userRights) {
  if (!shell::hasRight(userRights, int(shell::Right::LibraryEdit))) return AddNamesRefusal::NoRight;
  const QString& path = m.lbPath();
  const int depth = QuoteTree::depth(path);
  const bool workType = depth >= 2 || (depth == 1 && m.NoAreaLevel);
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
  for (auto rs = db.openRecordset(QStringLiteral("select w from t2w where t = ? and w = ?"), {type, work},
                                  db::RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    if (rs.text(0) == work) return true;
  return false;
}

AddedNames addLineNamesToLibrary(db::Database& db, const QString& type, const QList<QuoteLine>& lines) {
  AddedNames result;
  db::Transaction tx(db);
  auto max = db.openRecordset(QStringLiteral("select max(sort) from t2w where t = ?"), {type},
                              db::RecordsetType::Snapshot);
  qlonglong sort = max.value(0).isNull() ? 2 : max.value(0).toLongLong() + 1;
  max.close();
  for (const QuoteLine& line : lines) {
    const QString& name = line.cell(ColName);
    if (name.isEmpty()) continue;
    if (hasw(db, name, type)) {
      result.known << name;
      continue;
    }
    db.execute(QStringLiteral("insert into t2w (t, w, sort, u, c, s) values (?, ?, ?, ?, ?, ?)"),
               {type, name, sort, line.cell(ColUnit), line.number(ColCost), line.number(ColRatio)});
    ++sort;
    ++result.added;
  }
  tx.commit();
  return result;
}

}  // namespace tavo::quotation

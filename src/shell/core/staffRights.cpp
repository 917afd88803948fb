/*
 * Reads each staff member's name and rights from table 員工 for the settings window, and writes
 * edited rights back by name inside one transaction.
 */
#include "shell/core/staffRights.h"

#include "platform/db/db.h"
#include "platform/text/numbers.h"

namespace tavo::shell {

QList<StaffRights> readStaffRights(tavo::db::Database& db) {
  QList<StaffRights> out;
  for (auto rs = db.openRecordset("select 中文姓名, 權限 from 員工 order by 員工編號", {},
                                  tavo::db::RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    out.append({rs.text(0), tavo::text::toInt16(tavo::text::readNumber(rs.text(1)))});
  return out;
}

void writeStaffRights(tavo::db::Database& db, const QList<StaffRights>& rows) {
  tavo::db::Transaction tx(db);
  for (const StaffRights& row : rows)
    db.execute("update 員工 set 權限 = ? where 中文姓名 = ?", {row.rights, row.chineseName});
  tx.commit();
}

}  // namespace tavo::shell

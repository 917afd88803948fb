#pragma once
// The rights of every staff member as the settings window lists and applies them.
#include <QList>
#include <QString>

namespace tavo::db {
class Database;
}

namespace tavo::shell {

struct StaffRights {
  QString chineseName;  // 中文姓名, the key the rights are written back by
  int rights = 0;
  bool operator==(const StaffRights&) const = default;
};

// Every staff member's name and rights, in 員工編號 order; rights that do not read as a number are 0.
// Throws tavo::db::DbError.
QList<StaffRights> readStaffRights(tavo::db::Database& db);

// Writes each member's rights to the staff rows of that name, in one transaction: when one write fails,
// no row is changed and the error is rethrown (tavo::db::DbError).
void writeStaffRights(tavo::db::Database& db, const QList<StaffRights>& rows);

}  // namespace tavo::shell

#pragma once
// Checking a typed user name and password against the built-in super user and the staff table, and
// changing the super user's password.
#include <QString>

namespace tavo::db {
class Database;
}

namespace tavo::shell {

// The built-in super user's id, the key of the one delivered row of table super.
inline const QString kSuperUserId = QStringLiteral("kexo");

struct LoginOutcome {
  enum Kind { Failed, SuperUser, Staff, NoDatabase } kind = Failed;
  int rights = 0;
  QString chineseName;  // 中文姓名 of a staff member
  QString englishName;  // 英文姓名 of a staff member
};

// Name and password compare exactly (case and blanks count); passwords against their stored hashes.
// The super user is tried first, then the first staff row whose 英文姓名 matches the name. Nothing is
// kept of the password. A database error counts as a failed attempt and is rethrown for the caller to
// show.
LoginOutcome checkLogin(tavo::db::Database* db, const QString& name, const QString& password);

// The super user's stored password hash; empty when its row is missing. Throws tavo::db::DbError.
QString superPasswordHash(tavo::db::Database& db);
// Stores the hash of `password` as the super user's password. Throws tavo::db::DbError.
void setSuperPassword(tavo::db::Database& db, const QString& password);

}  // namespace tavo::shell

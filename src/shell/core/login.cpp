/*
 * Decides whose a typed name and password are. The super user's row in table super is tried first,
 * then a row of 員工, each password checked against its stored hash. It also stores a new hash for
 * the super user.
 */
#include "shell/core/login.h"

#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "shell/core/passwordHash.h"

namespace tavo::shell {

LoginOutcome checkLogin(tavo::db::Database* db, const QString& name, const QString& password) {
  LoginOutcome out;
  if (!db) {
    out.kind = LoginOutcome::NoDatabase;
    return out;
  }
  const QString superHash = superPasswordHash(*db);
  if (name == kSuperUserId && verifyPassword(superHash, password)) {
    out.kind = LoginOutcome::SuperUser;
    // The super user gets all twelve rights: 4095 is twelve one bits.
    out.rights = 4095;
    return out;
  }
  auto rs = db->openRecordset("select 中文姓名, 英文姓名, pass, 權限 from 員工 where 英文姓名 = ?", {name},
                              tavo::db::RecordsetType::Snapshot);
  if (rs.eof()) return out;
  const QString englishName = rs.text(1);
  // The name is compared again in code, so only an exact match passes, whatever the query's
  // comparison treats as equal. A mismatch or a wrong password leaves the outcome Failed.
  if (englishName != name || !verifyPassword(rs.text(2), password)) return out;
  out.kind = LoginOutcome::Staff;
  out.chineseName = rs.text(0);
  out.englishName = englishName;
  out.rights = tavo::text::toInt16(tavo::text::readNumber(rs.text(3)));
  return out;
}

QString superPasswordHash(tavo::db::Database& db) {
  auto rs = db.openRecordset("select super_pass from super where super_id = ?", {kSuperUserId},
                             tavo::db::RecordsetType::Snapshot);
  return rs.eof() ? QString() : rs.text(0);
}

void setSuperPassword(tavo::db::Database& db, const QString& password) {
  db.execute("update super set super_pass = ? where super_id = ?", {hashPassword(password), kSuperUserId});
}

}  // namespace tavo::shell

#pragma once
// Library `shell` (shell/core/): the shell's core with Qt Core only; where it asks or tells the user it
// takes callbacks. Its windows are library `shell_ui` in shell/.
//
// What the program shares for the run: the working folders, the open main database, the logged-in user,
// the autosave settings and the print ranges. Windows read and change it through session(); tests set it
// up with a SessionGuard, which puts the previous session back when it goes.
#include <QString>
#include <memory>

#include "shell/core/settings.h"

namespace tavo::db {
class Database;
}

namespace tavo::shell {

// The logged-in user: names and rights only. No password is kept past the check that needed it.
struct User {
  QString chineseName;  // 中文姓名 of a staff member; empty for the super user
  QString englishName;  // 英文姓名 of a staff member
  int rights = 0;       // 0..4095, see rights.h
};

struct Session {
  Folders folders;
  std::shared_ptr<db::Database> mainDatabase;
  User user;
  AutoSaveSettings autoSave;
  PrintRanges printRanges;
  FixedHeader fixedHeader;
};

// The session of this run.
Session& session();

// Replaces the session for its lifetime (a test, a fixture) and restores the previous one at the end.
class SessionGuard {
 public:
  explicit SessionGuard(Session initial = {});
  ~SessionGuard();
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

  Session& operator*() const { return session(); }
  Session* operator->() const { return &session(); }

 private:
  Session saved_;
};

}  // namespace tavo::shell

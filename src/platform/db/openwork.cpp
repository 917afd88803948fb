#include "platform/db/openwork.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "platform/text/heartbeat.h"

namespace tavo::db {
namespace {
thread_local int openScopes = 0;
// The statements stepped on this thread and not yet known to be done; few at a time (nested reads).
thread_local std::vector<sqlite3_stmt*> stepped;
}  // namespace

bool workOpen() {
  if (openScopes > 0) return true;
  // A statement done or reset since its last step is open no longer.
  std::erase_if(stepped, [](sqlite3_stmt* s) { return !sqlite3_stmt_busy(s); });
  return !stepped.empty();
}

namespace detail {

OpenWork::OpenWork(Kind kind) : kind_(kind) { ++openScopes; }

void OpenWork::close() {
  if (!open_) return;
  open_ = false;
  --openScopes;
  if (kind_ == Work) workMayHaveClosed();
}

void statementStepping(sqlite3_stmt* statement) {
  if (std::find(stepped.begin(), stepped.end(), statement) == stepped.end()) stepped.push_back(statement);
}

void statementGone(sqlite3_stmt* statement) {
  std::erase(stepped, statement);
  workMayHaveClosed();
}

void workMayHaveClosed() {
  if (text::waitShown() && !workOpen()) text::endWait();
}

}  // namespace detail
}  // namespace tavo::db

#pragma once
// What this thread has open in its databases: a statement between its first step and its end, a transaction
// from its begin (also while that waits for another program's lock) to its commit or rollback, a busy or
// progress handler while it runs. While any is open, nothing may run that could reach a database in the
// middle of it (a timer, a queued call, a click): a progress display only paints. Events held back run at
// its first beat after the last one closed.
//
// A wait for another program's lock is shown by the wait display (text::beatWaiting) from the busy
// handler's first call; it ends when the last open work of the thread closes, so the box goes when the save
// is in or refused.

struct sqlite3_stmt;

namespace tavo::db {

// True while this thread has a statement or transaction open, or is inside a busy or progress handler.
bool workOpen();

namespace detail {

// Open while it lives or until close(): a transaction, a handler's run. A handler's run ends no wait: the
// busy handler is called again and again for one wait.
class OpenWork {
 public:
  enum Kind { Work, Handler };
  explicit OpenWork(Kind kind = Work);
  ~OpenWork() { close(); }
  OpenWork(const OpenWork&) = delete;
  OpenWork& operator=(const OpenWork&) = delete;
  void close();

 private:
  bool open_ = true;
  Kind kind_;
};

// A statement is open between its first step and its end, also when the end comes from an sqlite3_reset
// made outside the statement's own class: it is told here before each step, and forgotten when it goes.
void statementStepping(sqlite3_stmt* statement);
void statementGone(sqlite3_stmt* statement);
// Called where work may just have closed (a step done, a statement or transaction ended): ends a wait
// display once nothing is open.
void workMayHaveClosed();

}  // namespace detail
}  // namespace tavo::db

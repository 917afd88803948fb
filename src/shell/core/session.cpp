/*
 * Keeps one function-local session for the run; a guard swaps it out and back.
 */
#include "shell/core/session.h"

#include <utility>

namespace tavo::shell {

Session& session() {
  static Session current;
  return current;
}

SessionGuard::SessionGuard(Session initial) : saved_(std::exchange(session(), std::move(initial))) {}

SessionGuard::~SessionGuard() { session() = std::move(saved_); }

}  // namespace tavo::shell

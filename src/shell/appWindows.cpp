/*
 * Keeps one factory and at most one live instance per AppWindow, keyed by the enum's int value.
 * showAppWindow makes a window through its registered factory only while its QPointer slot is
 * null, which it becomes again once the window is deleted. The exit check and the end action are
 * single replaceable functions.
 */
#include "shell/appWindows.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace tavo::shell {
namespace {
// A function-local static exists from its first call, whatever order the program's statics start
// in.
QHash<int, WindowFactory>& factories() {
  static QHash<int, WindowFactory> f;
  return f;
}
QHash<int, QPointer<QWidget>>& instances() {
  static QHash<int, QPointer<QWidget>> i;
  return i;
}
EndProgramAction& endAction() {
  static EndProgramAction action;
  return action;
}
ExitCheck& exitCheck() {
  static ExitCheck check;
  return check;
}
}  // namespace

void setExitCheck(ExitCheck check) { exitCheck() = std::move(check); }
// No check set lets the exit go ahead.
bool runExitCheck() { return !exitCheck() || exitCheck()(); }

void registerAppWindow(AppWindow which, WindowFactory factory) {
  factories()[int(which)] = std::move(factory);
}

QWidget* showAppWindow(AppWindow which) {
  // operator[] inserts an empty slot on first use, so openAppWindow can find an entry that is
  // still null.
  QPointer<QWidget>& slot = instances()[int(which)];
  if (!slot) {
    auto it = factories().find(int(which));
    if (it == factories().end() || !*it) return nullptr;
    slot = (*it)();
    if (!slot) return nullptr;
  }
  slot->show();
  slot->raise();
  slot->activateWindow();
  return slot.data();
}

QWidget* openAppWindow(AppWindow which) {
  auto it = instances().find(int(which));
  return it == instances().end() ? nullptr : it->data();
}

void EndProgram() {
  // A set action replaces the exit entirely; the application is not told to quit.
  if (endAction()) {
    endAction()();
    return;
  }
  // Leaves every event loop without asking any window; main() returns and the process ends.
  QCoreApplication::exit(0);
}

EndProgramAction setEndProgramAction(EndProgramAction action) {
  // The previous action is handed back so a test can put it back.
  EndProgramAction old = std::move(endAction());
  endAction() = std::move(action);
  return old;
}

}  // namespace tavo::shell

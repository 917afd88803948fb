#pragma once
// Library `shell_ui` (shell/): the shell's windows and the core's routines with their dialogs
// (withDialogs.h), above the widget-free core in shell/core/.
//
// The main windows the toolbar opens. The shell does not know the subsystems above it, so the program's
// start registers how each window is made; the toolbar only asks for it by name.
#include <QWidget>
#include <functional>

namespace tavo::shell {

enum class AppWindow { Quotation, Customers, Vendors, Staff, Library, Settings };

using WindowFactory = std::function<QWidget*()>;
void registerAppWindow(AppWindow which, WindowFactory factory);

// Shows the one instance of the window (made on first use, or again after it was closed and deleted)
// and brings it to the front. Returns nullptr when no factory is registered.
QWidget* showAppWindow(AppWindow which);
// The instance that is open now, or nullptr.
QWidget* openAppWindow(AppWindow which);

// A check the exit runs before ending the program (the library saves its open lists); false stops the
// exit and the program keeps running.
using ExitCheck = std::function<bool()>;
void setExitCheck(ExitCheck check);
bool runExitCheck();

// Ends the program at once: nothing is asked, nothing saved. Tests replace the action to observe it.
void EndProgram();
using EndProgramAction = std::function<void()>;
EndProgramAction setEndProgramAction(EndProgramAction action);

}  // namespace tavo::shell

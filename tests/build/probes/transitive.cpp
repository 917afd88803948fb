// A header of ours that brings widgets with it.
#include "shell/appWindows.h"

int probeTransitive() { return static_cast<int>(tavo::shell::AppWindow::Library); }

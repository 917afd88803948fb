#pragma once

namespace tavo::app {

// Tells the toolbar how each of its windows is made, attaches the library's exit check and its prints.
// The program's start runs it once before the splash; tests that drive the toolbar run it too.
void registerWindows();

}  // namespace tavo::app

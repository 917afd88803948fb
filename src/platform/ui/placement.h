#pragma once
// Where windows go: clear of the toolbar's strip and on their screen, dialogs over the window they
// belong to. What a window's frame is, is frames.h's.
class QObject;
class QWidget;

namespace tavo::ui {

// Centres the window on the screen, horizontally or both ways.
void centerWindow(QWidget* window, bool vertically = true);
// Moves `window` by the least amount that puts its outer rectangle inside its screen's available area
// and clear of the reserved area: below it, else beside it; where there is room, clear of it also for a
// desktop that draws the title bar above the client area. A window too large for that keeps to the
// available area only. A maximised, full-screen or frameless window is left where it is.
void keepClear(QWidget* window);
// Gives `window` the largest place its screen's available area has clear of the reserved area: below the
// reserved strip across the whole width, or beside it at the whole height where that holds more of what
// the window needs. For a window that would otherwise be maximised: a maximised window lies under the
// toolbar. Without a reserved area it takes the whole available area.
void fillScreenClear(QWidget* window);
// From now on every window and dialog of `app` holds its controls (holdControls) and is kept clear as it
// is shown; a window its own code or the desktop sizes later is kept within its screen the same way.
void keepWindowsClear(QObject* app);

}  // namespace tavo::ui

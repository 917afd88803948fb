#pragma once
// A window that holds every control it places: grown to hold them, or, where its screen has no room for
// that, its controls on a page that scrolls over its client area.
class QWidget;

namespace tavo::ui {

// Grows `window` so every control it places shows whole: its client area reaches past the right and
// bottom edges of its visible controls by the margin they keep from its left and top edges. A window
// never grows past its screen's available area, and one larger is made smaller. Where the window cannot
// hold its controls at the size it gets (on a small screen, or maximised), its controls move onto a page
// that scrolls over its client area, so each can be scrolled into view (as moving the focus to it does).
// A window its layout sizes and a frameless one (the toolbar's strip cuts its buttons on purpose) are
// left as they are.
void holdControls(QWidget* window);
// As holdControls, growing the window only where `grow` says; otherwise only kept within its screen,
// its controls scrolling where it cannot hold them (a window sized by its own code or the desktop).
void fitControls(QWidget* window, bool grow);

}  // namespace tavo::ui

#pragma once
// Windows placed and sized in twips, one instance of a modeless window, application-modal windows and the
// topmost toolbar window.
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

namespace tavo::ui {

// The screen's size in twips (the primary screen's available area is not subtracted).
int screenWidthTwips();
int screenHeightTwips();

// A window's place and outer size (frame and title bar included, as the windows give them) in twips.
// Before a window is first shown its frame is not known yet; the frame of the last window shown stands
// in for it.
QRect windowRectTwips(const QWidget* window);
void moveWindowTwips(QWidget* window, int left, int top);
// Places a control inside its parent at a position and size given in twips.
void placeTwips(QWidget* w, int left, int top, int width, int height);
// Sizes a window to an outer size in twips, then grows it where that leaves a control outside
// (holdControls).
void resizeWindowTwips(QWidget* window, int width, int height);
// Grows `window` so every control it places shows whole: its client area reaches past the right and
// bottom edges of its visible controls by the margin they keep from its left and top edges. A window
// never grows past its screen's available area, and one larger is made smaller. Where the window cannot
// hold its controls at the size it gets (on a small screen, or maximised), its controls move onto a page
// that scrolls over its client area, so each can be scrolled into view (as moving the focus to it does).
// A window its layout sizes and a frameless one (the toolbar's strip cuts its buttons on purpose) are
// left as they are.
void holdControls(QWidget* window);
// Centres the window on the screen, horizontally or both ways.
void centerWindow(QWidget* window, bool vertically = true);

// Esc closes the window, as it closes a dialog: a key no control inside used reaches it, and close() runs
// the window's own close handling (its questions included).
void closeOnEscape(QWidget* window);

// Frameless, above every other window, without a task-bar entry: the toolbar.
void makeTopmostToolbar(QWidget* window);

// The least frame a desktop's window manager draws around a window that has one: a title bar above and
// thin borders, in the windows' pixels. Before a window is shown, and on a platform that draws a thinner
// frame (offscreen), this stands in for the real one.
QMargins desktopFrameAllowance();
// The screen area `window` covers on a desktop, title bar and borders included: its client area grown by
// its real frame or the allowance above, whichever is larger on each side, from its position (which is
// its frame's, where a window manager puts the frame's corner). A frameless window covers its geometry.
QRect outerRect(const QWidget* window);
// The part of `window`'s screen (the primary one for a window not yet placed) left to windows, as the
// window manager has it now: a strip another program or our toolbar keeps is outside it.
QRect availableArea(const QWidget* window);
// An area no window opens over, owned by `owner` (the toolbar's strip at its full height); it lapses
// when the owner is destroyed. An empty area removes it.
void reserveScreenArea(const QWidget* owner, const QRect& area);
// The reserved area, or an empty rectangle when there is none.
QRect reservedScreenArea();
// Declares to the window manager, as a desktop panel does, that `window` (shown at the top of its
// screen) keeps the screen's rows down to its bottom edge across its own width: an X11 window manager
// then keeps every frame and maximised window below it. False where the platform has no such
// declaration (offscreen, Wayland): there only our own placement (keepClear) keeps windows clear.
bool declareScreenStrip(QWidget* window);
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
// is shown; a window its own code or the desktop sizes later is kept within its screen the same way. A
// control the keyboard moves the focus to (Tab, or the program's own Ctrl+Tab) shows the style's focus
// mark.
void keepWindowsClear(QObject* app);

// Shows the one instance of a modeless window held in `slot`, creating it with `create` when there is
// none (after a close the window is gone: it is created with WA_DeleteOnClose, so the next showing loads
// it again); an open one is shown again and brought to the front.
template <class W, class Create>
W* showSingleInstance(QPointer<W>& slot, Create create) {
  if (!slot) {
    slot = create();
    slot->setAttribute(Qt::WA_DeleteOnClose);
  }
  slot->show();
  slot->raise();
  slot->activateWindow();
  return slot.data();
}

// Shows `window` application-modal and returns once it is closed or hidden: while it is open no other
// window of the program takes input. The window is not deleted here.
void showModal(QWidget* window);

// Tests: with a runner installed, showModal shows the window and calls the runner instead of waiting for
// a person; the runner drives the window and closes it (a window still open afterwards is closed).
using ModalRunner = std::function<void(QWidget*)>;
ModalRunner setModalRunner(ModalRunner runner);

}  // namespace tavo::ui

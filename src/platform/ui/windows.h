#pragma once
// Windows placed and sized in twips, one instance of a modeless window, application-modal windows, Esc and
// the topmost toolbar window. A window's frame (frames.h), its place (placement.h) and the controls it
// holds (fitpage.h) have units of their own, included here for the windows that use them all.
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

#include "platform/ui/fitpage.h"
#include "platform/ui/frames.h"
#include "platform/ui/placement.h"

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
// Esc closes the window, as it closes a dialog: a key no control inside used reaches it, and close() runs
// the window's own close handling (its questions included).
void closeOnEscape(QWidget* window);

// Frameless, above every other window, without a task-bar entry: the toolbar.
void makeTopmostToolbar(QWidget* window);

// The outer size a window was given in twips before it was first shown, given again now that its frame
// is known (once; the placement does it as the window is shown).
void applyOuterSizeGivenEarlier(QWidget* window);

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

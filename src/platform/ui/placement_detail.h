#pragma once
// What placement.cpp and showplacement.cpp share: the marks a centred window carries and the moves both
// make. Not for use elsewhere.
#include <QPoint>
#include <QRect>

class QWidget;

namespace tavo::ui::detail {

// Set by centerWindow: where it put the window and whether both ways. A window still there as it is
// shown is centred again, with the size and the owner it has then.
inline constexpr char kCentredAt[] = "tavoCentredAt";
// Set on a window centred as it is shown: until it is framed, a size it takes (a message box sizes itself
// as it is shown) keeps it centred.
inline constexpr char kCentredOnShow[] = "tavoCentredOnShow";

// The window `w` belongs to, where it stands over one: its parent's window, shown and framed (the
// toolbar's strip is no window to stand over).
const QWidget* ownerOf(const QWidget* w);

// Puts `w`'s frame's corner at `corner`, as QWidget::move means. Where the window manager has given the
// frame, by the client area: given before the window is mapped, the frame is one Qt may not have heard of
// yet, and it would put the client area on the corner.
void moveFrameTo(QWidget* w, const QPoint& corner);

// Puts `window`, framed (its frame is the window manager's word), with its client area at `client` moved as
// keepClear moves it, in one step: a window the window manager is mapping is asked to move once, not
// somewhere over the toolbar or off the screen first and back.
void placeFramedClear(QWidget* window, const QRect& client);

}  // namespace tavo::ui::detail

#pragma once
// A window's frame, the one source for it: the title bar and borders the window manager draws around a
// window, the screen's work area, the toolbar's strip and the rectangle a window covers on the screen.
// Every window and every placement asks here; none keeps frame numbers of its own.
#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

namespace tavo::ui {

// The least frame a desktop's window manager draws around a window that has one: a title bar above and
// thin borders, in the windows' pixels. Before any window was framed, on a platform that draws a thinner
// frame (offscreen), and under a window manager that gives no frame before the map, this stands in for the
// real one.
QMargins desktopFrameAllowance();

// Whether the platform's frames are a window manager's own (xcb, wayland): then the frame it reports is
// the one on the screen, larger or smaller than the allowance. Offscreen draws none.
bool framesAreReal();

// The frame of a shown window as it stands: the window manager's word where it gives one, else Qt's copy
// where that is a frame at all (no side negative); nothing before it is framed.
QMargins seenFrame(const QWidget* window);

// The frame a window's outer size and place include: its real frame, or the last one seen before it is
// shown (or before the window manager reports it). Where the platform draws a thin frame (offscreen), at
// least what a desktop draws. A frameless window and a control have none.
QMargins frameOf(const QWidget* window);

// The screen area `window` covers on a desktop, title bar and borders included: its client area grown by
// its real frame or the allowance above, whichever is larger on each side, from its position (which is
// its frame's, where a window manager puts the frame's corner). A frameless window covers its geometry.
QRect outerRect(const QWidget* window);

// Asks the window manager, as `window` is about to be mapped, for the frame it will draw around it, and
// waits a moment for the answer (an X11 window manager that supports the request answers it). True when it
// answered: seenFrame and frameOf then give that frame before the window is mapped, so the window is sized
// and placed with its real frame the first time. False where there is no such answer (offscreen, Wayland,
// a window manager without the request or one too late): the frame is known only once it is drawn.
bool frameKnownBeforeMapping(QWidget* window);

// Set on a window whose client area was put where its frame should go, before the window manager framed
// it (placement.cpp), to the client rectangle asked for: until the frame is reported, the frame is
// expected around the client area, and the window is placed again once it is. Only where the window
// manager gave no frame before the map (frameKnownBeforeMapping).
inline constexpr char kClientPlaced[] = "tavoClientPlaced";

// The client rectangle nearest `client` (in the windows' pixels) whose frame lies inside `area` to the
// device pixel. The frame's sides (`frame`) and `area` are in device pixels at the scale `dpr`; the client
// area reaches the screen as Qt sends it, its position and its size each rounded to the nearest device
// pixel, so at a fractional scale a frame placed on the area's edge can end a pixel past it. Such a frame
// is moved back by a pixel where the area has room, else made a pixel smaller. A window larger than the
// area by more than rounding is left as it is.
QRect insideToTheDevicePixel(const QRect& client, const QMargins& frame, qreal dpr, const QRect& area);

// `client` for `window`, framed by its window manager, made to lie inside the work area with its real frame
// to the device pixel (above); as it is where there is no window manager's word on either.
QRect clientInsideWorkArea(const QWidget* window, const QRect& client);

// The screen's available area in whole windows' pixels: at a fractional scale the window manager's work
// area is rounded inwards, so a frame placed on it stays inside to the device pixel.
QRect workArea(const QScreen* screen);
// The part of `window`'s screen (the primary one for a window not yet placed) left to windows, as the
// window manager has it now: a strip another program or our toolbar keeps is outside it.
QRect availableArea(const QWidget* window);
// The primary screen's whole rectangle.
QRect screenRect();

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

}  // namespace tavo::ui

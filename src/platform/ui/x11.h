#pragma once
// The X11 window manager's word on frames and the work area, read from the X server through Qt's
// connection. Every function answers "nothing" where the platform is not X11.
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace tavo::ui::x11 {

// Whether the program talks to an X server.
bool connection();

// A frame's sides in the screen's device pixels.
struct Extents {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The frame the window manager says it draws around `window` (_NET_FRAME_EXTENTS); nothing before it
// has said.
std::optional<Extents> frameExtents(WId window);

// Asks the window manager for the frame it will draw around `window`, not yet mapped
// (_NET_REQUEST_FRAME_EXTENTS), and waits for its answer at most kFrameRequestWaitMs. Nothing where the
// window manager does not support the request or did not answer in time; the answer is then what
// frameExtents gives until the window manager changes it.
std::optional<Extents> requestFrameExtents(WId window);
// The bound of that wait: a window manager answers in well under a millisecond on a quiet machine and
// within a few scheduler slices on a loaded one.
inline constexpr int kFrameRequestWaitMs = 500;

// Whether the window manager has `window` maximised either way or full-screen (_NET_WM_STATE) now;
// nothing where it keeps no such state.
std::optional<bool> maximised(WId window);

// The window manager's work area (_NET_WORKAREA of the first desktop) in device pixels; empty where there
// is none.
QRect workArea();

// Sets `window`'s strut (_NET_WM_STRUT_PARTIAL, its 12 values, and the whole-width _NET_WM_STRUT from
// its first four).
void declareStrut(WId window, const uint32_t* partial);

}  // namespace tavo::ui::x11

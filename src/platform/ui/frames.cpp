#include "platform/ui/frames.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/ui/x11.h"

namespace tavo::ui {
namespace {

QMargins lastFrame;
QPointer<const QWidget> reservedOwner;
QRect reservedArea;

QMargins desktopAllowance() { return QMargins(3, 32, 3, 3); }

// The larger of `frame` and the allowance on each side, or `frame` itself where it is a real one.
QMargins atLeastAllowance(const QMargins& frame) {
  if (framesAreReal() && !frame.isNull()) return frame;
  const QMargins a = desktopAllowance();
  return QMargins(std::max(a.left(), frame.left()), std::max(a.top(), frame.top()),
                  std::max(a.right(), frame.right()), std::max(a.bottom(), frame.bottom()));
}

// The frame an X11 window manager says it draws around `w` (_NET_FRAME_EXTENTS), in the windows' pixels;
// nothing before it has said. Qt keeps its own copy, and one it worked out while the window manager was
// still building the frame (a frame of one pixel around the whole client area) can stay with the window
// until its next move; the window manager's own word is always current.
std::optional<QMargins> x11FrameExtents(const QWidget* w) {
  if (!w->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const std::optional<x11::Extents> e = x11::frameExtents(w->winId());
  if (!e) return std::nullopt;
  const qreal dpr = w->devicePixelRatioF();
  // Whole pixels of the windows, rounded up: at a fractional scale a frame counted a device pixel short
  // would let a window sized to the work area reach a pixel past its edge.
  const auto px = [dpr](int device) { return int(std::ceil(qreal(device) / dpr - 1e-9)); };
  return QMargins(px(e->left), px(e->top), px(e->right), px(e->bottom));
}

}  // namespace

QMargins desktopFrameAllowance() { return desktopAllowance(); }

bool framesAreReal() {
  static const bool real = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                           QGuiApplication::platformName() != QLatin1String("minimal");
  return real;
}

QMargins seenFrame(const QWidget* w) {
  if (framesAreReal())
    if (const std::optional<QMargins> x = x11FrameExtents(w)) return *x;
  const QRect outer = w->frameGeometry();
  const QRect inner = w->geometry();
  const QMargins seen(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                      outer.bottom() - inner.bottom());
  if (seen.left() < 0 || seen.top() < 0 || seen.right() < 0 || seen.bottom() < 0) return {};
  return seen;
}

// A window manager's own frame counts as it is, so a window sized to its screen's work area fills it, no
// more; a thin one (offscreen) counts as a desktop's, or the title bar's height would be left as an empty
// strip at the bottom of every window.
QMargins frameOf(const QWidget* w) {
  if (!w->isWindow() || w->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
  if (w->isVisible()) {
    const QMargins seen = seenFrame(w);
    // A maximised window's frame has no borders: it stands in for no other window's.
    const bool given = w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (!framesAreReal() || (!seen.isNull() && !given)) lastFrame = seen;
    if (given && framesAreReal() && !seen.isNull()) return seen;
  }
  return atLeastAllowance(lastFrame);
}

bool frameKnownBeforeMapping(QWidget* window) {
  if (!framesAreReal() || !window->isWindow() || window->windowFlags().testFlag(Qt::FramelessWindowHint) ||
      !window->testAttribute(Qt::WA_WState_Created))
    return false;
  return x11::requestFrameExtents(window->winId()).has_value();
}

QRect outerRect(const QWidget* window) {
  const QRect client = window->geometry();
  if (!window->isWindow() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
    return window->frameGeometry();
  const QMargins seen = seenFrame(window);
  if (seen.isNull() && window->property(kClientPlaced).isValid()) {
    // Shown and placed by its client area, not yet framed: the frame will be drawn around it.
    const QMargins expected = frameOf(window);
    return client.marginsAdded(expected);
  }
  const QMargins m = atLeastAllowance(seen);
  // A window's position is its frame's (QWidget::move), where the window manager puts the frame's corner;
  // with no frame drawn yet, the client area's corner.
  return QRect(client.topLeft() - QPoint(seen.left(), seen.top()), client.size().grownBy(m));
}

QRect insideToTheDevicePixel(const QRect& client, const QMargins& frame, qreal dpr, const QRect& area) {
  const auto onScreen = [&](const QRect& c) {
    return QRect(QPoint(qRound(c.x() * dpr), qRound(c.y() * dpr)),
                 QSize(qRound(c.width() * dpr), qRound(c.height() * dpr)))
        .marginsAdded(frame);
  };
  // One way at a time: `low`/`high` are the frame's edges that way, `move` and `shrink` the two mends
  // (moved a pixel inwards, or a pixel smaller on the side that is out).
  const auto mend = [&](QRect r, auto low, auto high, int areaLow, int areaHigh, auto move, auto shrinkLow,
                        auto shrinkHigh) {
    // More than rounding: a window too large for the area keeps its size.
    if (high(onScreen(r)) - low(onScreen(r)) > areaHigh - areaLow + int(std::ceil(dpr)) + 1) return r;
    for (int step = 0; step < 3; ++step) {
      const QRect d = onScreen(r);
      const bool pastHigh = high(d) > areaHigh, pastLow = low(d) < areaLow;
      if (!pastHigh && !pastLow) break;
      const QRect moved = move(r, pastHigh ? -1 : 1);
      const QRect m = onScreen(moved);
      if (low(m) >= areaLow && high(m) <= areaHigh)
        r = moved;
      else if (pastHigh)
        r = shrinkHigh(r);
      else
        r = shrinkLow(r);
    }
    return r;
  };
  QRect r = mend(
      client, [](const QRect& d) { return d.top(); }, [](const QRect& d) { return d.bottom(); }, area.top(),
      area.bottom(), [](const QRect& c, int by) { return c.translated(0, by); },
      [](QRect c) { return c.adjusted(0, 1, 0, 0); }, [](QRect c) { return c.adjusted(0, 0, 0, -1); });
  r = mend(
      r, [](const QRect& d) { return d.left(); }, [](const QRect& d) { return d.right(); }, area.left(),
      area.right(), [](const QRect& c, int by) { return c.translated(by, 0); },
      [](QRect c) { return c.adjusted(1, 0, 0, 0); }, [](QRect c) { return c.adjusted(0, 0, -1, 0); });
  return r;
}

QRect clientInsideWorkArea(const QWidget* window, const QRect& client) {
  if (!framesAreReal() || !window->testAttribute(Qt::WA_WState_Created) || !window->screen()) return client;
  const std::optional<x11::Extents> e = x11::frameExtents(window->winId());
  if (!e) return client;
  const qreal dpr = window->devicePixelRatioF();
  const QRect g = window->screen()->geometry();
  const QRect area = x11::workArea().intersected(
      QRect(qRound(g.x() * dpr), qRound(g.y() * dpr), qRound(g.width() * dpr), qRound(g.height() * dpr)));
  if (area.isEmpty()) return client;
  return insideToTheDevicePixel(client, QMargins(e->left, e->top, e->right, e->bottom), dpr, area);
}

QRect workArea(const QScreen* screen) {
  const QRect available = screen->availableGeometry();
  const qreal dpr = screen->devicePixelRatio();
  if (qFuzzyCompare(dpr, std::round(dpr))) return available;
  const QRect g = screen->geometry();
  const QRect native = x11::workArea().intersected(
      QRect(qRound(g.x() * dpr), qRound(g.y() * dpr), qRound(g.width() * dpr), qRound(g.height() * dpr)));
  if (native.isEmpty()) return available;
  // Inwards: a frame placed on the outer of the two pixels would reach a device pixel into the toolbar's
  // strip or past the screen's edge.
  const auto up = [dpr](int device) { return int(std::ceil(device / dpr - 1e-9)); };
  const auto down = [dpr](int device) { return int(std::floor(device / dpr + 1e-9)); };
  return QRect(QPoint(up(native.left()), up(native.top())),
               QPoint(down(native.right() + 1) - 1, down(native.bottom() + 1) - 1));
}

QRect availableArea(const QWidget* window) {
  QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? workArea(screen) : screenRect();
}

QRect screenRect() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

void reserveScreenArea(const QWidget* owner, const QRect& area) {
  reservedOwner = area.isEmpty() ? nullptr : owner;
  reservedArea = area;
}

QRect reservedScreenArea() { return reservedOwner ? reservedArea : QRect(); }

bool declareScreenStrip(QWidget* window) {
  if (!x11::connection() || !window->isWindow()) return false;
  // The window manager counts in the screen's device pixels from the root window's top left.
  const qreal dpr = window->devicePixelRatioF();
  const QRect g = window->frameGeometry();
  const auto px = [dpr](int v) { return uint32_t(std::max(0, qRound(v * dpr))); };
  const uint32_t top = px(g.bottom() + 1);
  const uint32_t startX = px(g.left());
  const uint32_t endX = std::max(startX, px(g.right() + 1) - 1);
  // left, right, top, bottom, then the start and end of each side's span.
  const std::array<uint32_t, 12> partial{0, 0, top, 0, 0, 0, 0, 0, startX, endX, 0, 0};
  x11::declareStrut(window->winId(), partial.data());
  return true;
}

}  // namespace tavo::ui

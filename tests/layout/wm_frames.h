#pragma once
// Windows as an X11 window manager shows them, read from the X server: a window's frame (its client
// window on the root grown by _NET_FRAME_EXTENTS), the work area the window manager leaves free, and the
// scroll bars a window shows. All rectangles are in the screen's device pixels. Header only; needs xcb.
#include <xcb/xcb.h>

#include <QAbstractScrollArea>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tavo::test::wm {

inline xcb_connection_t* connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

inline xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root; }

inline xcb_atom_t atom(const char* name) {
  xcb_connection_t* c = connection();
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(r);
  return a;
}

// The CARDINAL values of `property` on `window`; empty where it is not set.
inline std::vector<uint32_t> cardinals(xcb_window_t window, const char* property) {
  xcb_connection_t* c = connection();
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, atom(property), XCB_ATOM_CARDINAL, 0, 64), nullptr);
  std::vector<uint32_t> out;
  if (r && r->format == 32) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  free(r);
  return out;
}

// The client area of `window` on the root window, as the X server has it now.
inline QRect clientOnScreen(const QWidget* window) {
  xcb_connection_t* c = connection();
  const auto id = xcb_window_t(window->winId());
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root(), 0, 0), nullptr);
  QRect r;
  if (g && t) r = QRect(t->dst_x, t->dst_y, g->width, g->height);
  free(g);
  free(t);
  return r;
}

// Whether `window` is mapped and shows on the screen (a window manager may tell a window its frame
// before it maps it).
inline bool viewable(const QWidget* window) {
  xcb_connection_t* c = connection();
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr);
  const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  free(a);
  return shown;
}

// The frame the window manager draws around `window`; nothing before it has drawn one (the window is
// mapped). A frameless window's frame is its client area.
inline std::optional<QRect> frameOnScreen(const QWidget* window) {
  const QRect client = clientOnScreen(window);
  if (client.isEmpty() || !viewable(window)) return std::nullopt;
  if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return client;
  const std::vector<uint32_t> e = cardinals(xcb_window_t(window->winId()), "_NET_FRAME_EXTENTS");
  if (e.size() != 4) return std::nullopt;
  return client.marginsAdded(QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3])));
}

inline QRect screenRect() {
  const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(connection())).data;
  return QRect(0, 0, s->width_in_pixels, s->height_in_pixels);
}

// The area the window manager leaves to windows (_NET_WORKAREA of the first desktop).
inline QRect workArea() {
  const std::vector<uint32_t> w = cardinals(root(), "_NET_WORKAREA");
  return w.size() >= 4 ? QRect(int(w[0]), int(w[1]), int(w[2]), int(w[3])) : QRect();
}

// Waits until `done` holds; only a hang reaches the limit.
template <class Done>
bool waitUntil(Done done) {
  return QTest::qWaitFor(done, kHangLimitMs);
}

// Whether the window manager has framed `window` and Qt knows where it put it (its client area on the X
// server is where Qt has it).
inline bool framedWhereQtHasIt(const QWidget* window) {
  if (!window->isVisible() || !frameOnScreen(window)) return false;
  const qreal dpr = window->devicePixelRatioF();
  const QRect g = window->geometry();
  const QRect device(QPoint(qRound(g.x() * dpr), qRound(g.y() * dpr)),
                     QSize(qRound(g.width() * dpr), qRound(g.height() * dpr)));
  const QRect x = clientOnScreen(window);
  // One device pixel of rounding either way.
  return std::abs(x.x() - device.x()) <= 1 && std::abs(x.y() - device.y()) <= 1 &&
         std::abs(x.width() - device.width()) <= 1 && std::abs(x.height() - device.height()) <= 1;
}

// Waits until the window manager has framed `window` and Qt knows where it put it. False only on a hang.
inline bool waitForFrame(const QWidget* window) {
  return waitUntil([window] { return framedWhereQtHasIt(window); });
}

// Shows `window` and waits for its frame. A window mapped in the moment the window manager is still
// starting may be left unmanaged, never framed: it is shown again. False only on a hang.
inline bool showFramed(QWidget* window) {
  constexpr int kShownAgainAfterMs = 5000;
  const QDeadlineTimer deadline(kHangLimitMs);
  while (!deadline.hasExpired()) {
    window->show();
    if (QTest::qWaitFor([window] { return framedWhereQtHasIt(window); }, kShownAgainAfterMs)) return true;
    window->hide();
    QCoreApplication::processEvents();
  }
  return false;
}

inline QString describe(const QRect& r) {
  return QStringLiteral("(%1,%2) %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where `window`'s frame stands wrongly: over the toolbar's `strip` or past the screen's edge.
inline QStringList frameProblems(const QWidget* window, const QRect& strip) {
  const QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                      : window->objectName();
  const std::optional<QRect> frame = frameOnScreen(window);
  if (!frame) return {name + ": no frame reported"};
  QStringList problems;
  if (!screenRect().contains(*frame))
    problems << QStringLiteral("%1: frame at %2 leaves the screen %3")
                    .arg(name, describe(*frame), describe(screenRect()));
  if (frame->intersects(strip))
    problems << QStringLiteral("%1: frame at %2 meets the toolbar at %3")
                    .arg(name, describe(*frame), describe(strip));
  return problems;
}

// The scroll bars `window` shows where its content fits, each named by the control it scrolls, less
// those of `except` (a control whose content may well be larger than it, such as a grid's columns). The
// page a window's controls scroll on (windowScroll) needs its bar where the window's frame already
// spans the work area that way and cannot grow.
inline QStringList shownScrollBars(const QWidget* window, const QList<const QWidget*>& except = {}) {
  QStringList shown;
  const std::optional<QRect> frame = window->isWindow() ? frameOnScreen(window) : std::nullopt;
  const QRect area = workArea();
  for (const QScrollBar* bar : window->findChildren<QScrollBar*>()) {
    if (!bar->isVisible()) continue;
    const QWidget* owner = bar->parentWidget();
    while (owner && owner != window && !qobject_cast<const QAbstractScrollArea*>(owner))
      owner = owner->parentWidget();
    if (std::any_of(except.begin(), except.end(),
                    [&](const QWidget* e) { return owner && (e == owner || e->isAncestorOf(owner)); }))
      continue;
    if (owner && owner->objectName() == QLatin1String("windowScroll") && frame && bar->maximum() > 0) {
      // Within two of the windows' pixels: at a fractional scale a window one pixel taller, placed on
      // whole pixels, would reach past the work area.
      const int slack = int(std::ceil(2 * window->devicePixelRatioF()));
      const bool full = bar->orientation() == Qt::Vertical ? frame->height() >= area.height() - slack
                                                           : frame->width() >= area.width() - slack;
      if (full) continue;
    }
    const QString name = owner && !owner->objectName().isEmpty() ? owner->objectName()
                         : owner ? QString::fromLatin1(owner->metaObject()->className())
                                 : QStringLiteral("?");
    shown << QStringLiteral("%1: %2 bar, range %3..%4")
                 .arg(name, bar->orientation() == Qt::Horizontal ? QStringLiteral("horizontal")
                                                                 : QStringLiteral("vertical"))
                 .arg(bar->minimum())
                 .arg(bar->maximum());
  }
  return shown;
}

// ---- Waits that end in seconds, each saying what it saw ----
// The window manager and the painting answer in milliseconds, a loaded two-core machine in a few seconds.
// A wait ends once `done` holds, or once it has looked kAnswerLooks times and kAnswerLimitMs have passed:
// where this process seldom runs, the X server and the window manager seldom run either, and the wait
// grows with the load instead of failing for it. A wait that ends unfulfilled is a fault, and its caller
// says what it saw.
inline constexpr int kAnswerLimitMs = 15'000;
inline constexpr int kAnswerLooks = 300;

template <class Done>
bool waitBriefly(Done done) {
  QElapsedTimer clock;
  clock.start();
  for (int looks = 0;; ++looks) {
    if (done()) return true;
    if (looks >= kAnswerLooks && clock.elapsed() >= kAnswerLimitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qSleep(10);
  }
}

// Where Qt has `window` (in device pixels) and where the X server has its client area and frame.
inline QString whereIs(const QWidget* window) {
  const qreal dpr = window->devicePixelRatioF();
  const QRect g = window->geometry();
  const std::optional<QRect> frame = frameOnScreen(window);
  return QStringLiteral("Qt has it at %1 (device px), the X server at %2, framed %3, work area %4")
      .arg(describe(QRect(qRound(g.x() * dpr), qRound(g.y() * dpr), qRound(g.width() * dpr),
                          qRound(g.height() * dpr))),
           describe(clientOnScreen(window)), frame ? describe(*frame) : QStringLiteral("not yet"),
           describe(workArea()));
}

// Whether `window` is maximised as the window manager shows it, not only as Qt asked: its frame is the
// work area, and Qt has it there too. Until then the window manager may still move and size it.
inline bool maximisedIntoWorkArea(const QWidget* window) {
  return window->isMaximized() && framedWhereQtHasIt(window) && *frameOnScreen(window) == workArea();
}

// The titles of the managed windows the window manager stacks above `window` (_NET_CLIENT_LIST_STACKING,
// bottom to top); a window without a title by its X id.
inline QStringList windowsAbove(const QWidget* window) {
  xcb_connection_t* c = connection();
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root(), atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 1024),
      nullptr);
  std::vector<xcb_window_t> stack;
  if (r && r->format == 32) {
    const auto* v = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    stack.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  free(r);
  const auto at = std::find(stack.begin(), stack.end(), xcb_window_t(window->winId()));
  if (at == stack.end()) return {QStringLiteral("(the window is not in the window manager's stack)")};
  QStringList above;
  for (auto it = at + 1; it != stack.end(); ++it) {
    xcb_get_property_reply_t* n = xcb_get_property_reply(
        c, xcb_get_property(c, 0, *it, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 256), nullptr);
    QString title = n ? QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(n)),
                                          xcb_get_property_value_length(n))
                      : QString();
    free(n);
    above << (title.isEmpty() ? QStringLiteral("0x%1").arg(*it, 0, 16) : title);
  }
  return above;
}

}  // namespace tavo::test::wm

#include "platform/ui/windows.h"

#include <xcb/xcb.h>

#include <QDialog>
#include <QEventLoop>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/ui/conventions.h"

namespace tavo::ui {
namespace {

QMargins lastFrame;
// Set on a window whose client area was put where its frame should go, before the window manager framed it.
const char* const kClientPlaced = "tavoClientPlaced";
ModalRunner modalRunner;
QPointer<const QWidget> reservedOwner;
QRect reservedArea;

QMargins desktopAllowance() { return QMargins(3, 32, 3, 3); }

// Whether the platform's frames are a window manager's own (xcb, wayland): then the frame it reports is
// the one on the screen, larger or smaller than the allowance. Offscreen draws none.
bool framesAreReal() {
  static const bool real = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                           QGuiApplication::platformName() != QLatin1String("minimal");
  return real;
}

// The larger of `frame` and the allowance on each side, or `frame` itself where it is a real one.
QMargins atLeastAllowance(const QMargins& frame) {
  if (framesAreReal() && !frame.isNull()) return frame;
  const QMargins a = desktopAllowance();
  return QMargins(std::max(a.left(), frame.left()), std::max(a.top(), frame.top()),
                  std::max(a.right(), frame.right()), std::max(a.bottom(), frame.bottom()));
}

xcb_connection_t* x11Connection();
xcb_atom_t internAtom(xcb_connection_t* c, const char* name);

// The frame an X11 window manager says it draws around `w` (_NET_FRAME_EXTENTS), in the windows' pixels;
// nothing before it has said. Qt keeps its own copy, and one it worked out while the window manager was
// still building the frame (a frame of one pixel around the whole client area) can stay with the window
// until its next move; the window manager's own word is always current.
std::optional<QMargins> x11FrameExtents(const QWidget* w) {
  xcb_connection_t* c = x11Connection();
  if (!c || !w->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  // The program keeps one connection to the display: the atom is looked up once.
  static const xcb_atom_t extentsAtom = internAtom(c, "_NET_FRAME_EXTENTS");
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(w->winId()), extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  std::optional<QMargins> extents;
  if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    const qreal dpr = w->devicePixelRatioF();
    // Whole pixels of the windows, rounded up: at a fractional scale a frame counted a device pixel short
    // would let a window sized to the work area reach a pixel past its edge.
    const auto px = [dpr](uint32_t device) { return int(std::ceil(qreal(device) / dpr - 1e-9)); };
    // left, right, top, bottom
    extents = QMargins(px(v[0]), px(v[2]), px(v[1]), px(v[3]));
  }
  free(r);
  return extents;
}

// The frame of a shown window as it stands: the window manager's word where it gives one, else Qt's
// copy where that is a frame at all (no side negative).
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

// The frame a window's outer size and place in twips include: its real frame, or the last one seen before
// it is shown (or before the window manager reports it). Where the platform draws a thin frame
// (offscreen), at least what a desktop draws: the title bar's height would otherwise be left as an empty
// strip at the bottom of every window. A window manager's own frame counts as it is, so a window sized
// to its screen's work area fills it, no more.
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

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The X11 window manager's work area (_NET_WORKAREA) in device pixels; empty where there is none.
QRect x11WorkArea() {
  xcb_connection_t* c = x11Connection();
  if (!c) return {};
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, internAtom(c, "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
  QRect area;
  if (r && r->format == 32 && xcb_get_property_value_length(r) >= 16) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    area = QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
  }
  free(r);
  return area;
}

// The screen's available area in whole device pixels. At a fractional scale (150 %) the window manager's
// work area starts and ends between two of the windows' pixels, and a frame placed on the outer one
// would reach a device pixel into the toolbar's strip or past the screen's edge.
QRect workArea(const QScreen* screen) {
  const QRect available = screen->availableGeometry();
  const qreal dpr = screen->devicePixelRatio();
  if (qFuzzyCompare(dpr, std::round(dpr))) return available;
  const QRect g = screen->geometry();
  const QRect native = x11WorkArea().intersected(
      QRect(qRound(g.x() * dpr), qRound(g.y() * dpr), qRound(g.width() * dpr), qRound(g.height() * dpr)));
  if (native.isEmpty()) return available;
  const auto up = [dpr](int device) { return int(std::ceil(device / dpr - 1e-9)); };
  const auto down = [dpr](int device) { return int(std::floor(device / dpr + 1e-9)); };
  return QRect(QPoint(up(native.left()), up(native.top())),
               QPoint(down(native.right() + 1) - 1, down(native.bottom() + 1) - 1));
}

QRect screenRect() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// A window sized before it was first shown gets its outer size again once the frame is known.
class OuterSizeFixer : public QObject {
 public:
  OuterSizeFixer(QWidget* w, int width, int height) : QObject(w), width_(width), height_(height) {
    w->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show) apply(static_cast<QWidget*>(watched));
    return false;
  }
  // A later size replaces this one.
  void cancel() { done_ = true; }
  void apply(QWidget* w) {
    if (done_) return;
    done_ = true;
    w->removeEventFilter(this);
    deleteLater();
    resizeWindowTwips(w, width_, height_);
  }

 private:
  bool done_ = false;
  int width_, height_;
};

// Ends a local event loop when the watched window is hidden or destroyed.
class CloseWatcher : public QObject {
 public:
  CloseWatcher(QWidget* w, QEventLoop* loop) : loop_(loop) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) loop_->quit();
    return false;
  }

 private:
  QEventLoop* loop_;
};

}  // namespace

int screenWidthTwips() { return pixelsToTwipsX(screenRect().width()); }
int screenHeightTwips() { return pixelsToTwipsY(screenRect().height()); }

QRect windowRectTwips(const QWidget* window) {
  // From the frame's corner, where move() puts it; the size with the frame a desktop draws.
  const QRect outer(window->isWindow() ? outerRect(window).topLeft() : window->pos(),
                    window->size().grownBy(frameOf(window)));
  return QRect(pixelsToTwipsX(outer.x()), pixelsToTwipsY(outer.y()), pixelsToTwipsX(outer.width()),
               pixelsToTwipsY(outer.height()));
}

void placeTwips(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

void moveWindowTwips(QWidget* window, int left, int top) {
  // move() places a window's frame, as the twips positions mean.
  window->move(twipsToPixelsX(left), twipsToPixelsY(top));
}

void resizeWindowTwips(QWidget* window, int width, int height) {
  if (window->isWindow() && !window->isVisible()) {
    // findChildren<T> matches by meta-object, which OuterSizeFixer shares with every QObject: filter by type.
    for (QObject* child : window->children())
      if (auto* old = dynamic_cast<OuterSizeFixer*>(child)) {
        window->removeEventFilter(old);
        old->cancel();
        old->deleteLater();
      }
    new OuterSizeFixer(window, width, height);
  }
  const QMargins f = frameOf(window);
  window->resize(qMax(0, twipsToPixelsX(width) - f.left() - f.right()),
                 qMax(0, twipsToPixelsY(height) - f.top() - f.bottom()));
  holdControls(window);
}

namespace {

const char* const kScrollName = "windowScroll";

// The scroll area a window's controls were moved into once it could not hold them; null before.
QScrollArea* windowScroll(const QWidget* window) {
  for (QObject* o : window->children())
    if (auto* area = qobject_cast<QScrollArea*>(o); area && area->objectName() == QLatin1String(kScrollName))
      return area;
  return nullptr;
}

// Keeps the scroll area over the whole client area of its window.
class ScrollAreaFitter : public QObject {
 public:
  ScrollAreaFitter(QWidget* window, QScrollArea* area) : QObject(area), area_(area) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize) area_->setGeometry(static_cast<QWidget*>(watched)->rect());
    return false;
  }

 private:
  QScrollArea* area_;
};

// Moves `controls` onto `content`, each keeping its place and whether it shows. Within one window the
// move keeps the focus chain, so the Tab ring stays the window's own.
void moveControls(const QList<QWidget*>& controls, QWidget* content, const QWidget* window) {
  for (QWidget* w : controls) {
    const bool shown = w->isVisibleTo(window);
    const QRect place = w->geometry();
    w->setParent(content);
    w->setGeometry(place);
    w->setVisible(shown);
  }
}

// The window's controls: its child widgets that are not windows, less `except`.
QList<QWidget*> controlsOf(const QWidget* host, const QWidget* except = nullptr) {
  QList<QWidget*> out;
  for (QObject* o : host->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && w != except && !w->isWindow()) out << w;
  return out;
}

// A page that scrolls a window's controls, and the widget that holds them (`content`). It only scrolls:
// the keys go to the controls on it, and a control the focus moves to is scrolled into view.
QScrollArea* newWindowPage(QWidget* parent, QWidget*& content) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(QLatin1String(kScrollName));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setFocusPolicy(Qt::NoFocus);
  content = new QWidget;
  content->setObjectName(QStringLiteral("windowPage"));
  return area;
}

// Puts every control of `window` on a page that scrolls over its whole client area. The focus stays
// where it was and the Tab ring keeps its order; the page has the window's background.
QScrollArea* scrollControls(QWidget* window) {
  QWidget* focus = window->focusWidget();
  QWidget* content = nullptr;
  QScrollArea* area = newWindowPage(window, content);
  area->setWidget(content);
  area->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  area->setGeometry(window->rect());
  area->lower();
  area->show();
  moveControls(controlsOf(window, area), content, window);
  new ScrollAreaFitter(window, area);
  if (focus && window->isVisible()) focus->setFocus(Qt::OtherFocusReason);
  return area;
}

// The size `host`'s visible controls need: past their right and bottom edges by the margin they keep
// from its left and top edges. Empty when it shows none.
QSize neededSize(const QWidget* host) {
  QRect extent;
  int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
  for (const QWidget* w : controlsOf(host)) {
    if (!w->isVisibleTo(host) || w->geometry().isEmpty()) continue;
    const QRect g = w->geometry();
    extent |= g;
    left = std::min(left, std::max(0, g.left()));
    top = std::min(top, std::max(0, g.top()));
  }
  if (extent.isEmpty()) return {};
  return QSize(extent.right() + 1 + left, extent.bottom() + 1 + top);
}

// What the client area of `window` may take at a client width of `width`: its screen's available area less
// the frame, and less the toolbar's strip where the window is too wide to stand beside the toolbar, so
// that keepClear can put it below the strip.
QSize clientRoom(const QWidget* window, int width) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? workArea(screen) : screenRect();
  const QMargins frame = frameOf(window);
  QRect room = available;
  const QRect reserved = reservedScreenArea().intersected(available);
  if (!reserved.isEmpty() && width + frame.left() + frame.right() > reserved.left() - available.left())
    room.setTop(reserved.bottom() + 1);
  return room.size().shrunkBy(frame);
}

// Grows (`grow`) or only limits a window so that it holds its controls within its screen (holdControls).
// A window its layout sizes whose least size is larger than its screen's room (系統設定 below the
// toolbar on a 1366x768 screen at 150 %) gets its layout onto a page that scrolls over its client area;
// growing (`grow`), it takes as much of the room as its layout asks for.
void scrollLayoutWhereTooLarge(QWidget* window, bool grow) {
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  QScrollArea* area = windowScroll(window);
  QLayout* layout = area ? area->widget()->layout() : window->layout();
  if (!layout) return;
  const QSize least = layout->totalMinimumSize();
  const QSize room = clientRoom(window, least.width());
  if (!area) {
    if (least.width() <= room.width() && least.height() <= room.height()) return;
    QWidget* content = nullptr;
    area = newWindowPage(nullptr, content);
    content->setLayout(layout);  // taken from the window, its controls with it
    area->setWidget(content);
    auto* holder = new QVBoxLayout(window);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(area);
    window->setMinimumSize(0, 0);
    grow = true;
  }
  if (!grow) return;
  const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
  const QSize wanted(least.width() + (least.height() > room.height() ? bar : 0),
                     least.height() + (least.width() > room.width() ? bar : 0));
  const QSize target = window->size().expandedTo(wanted).boundedTo(room);
  if (target != window->size()) window->resize(target);
}

void fitControls(QWidget* window, bool grow) {
  if (window->isWindow() && window->layout() && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
    scrollLayoutWhereTooLarge(window, grow);
  if (!window->isWindow() || window->layout() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
    return;
  QScrollArea* area = windowScroll(window);
  // Controls made on the window after its controls began to scroll join them.
  if (area) moveControls(controlsOf(window, area), area->widget(), window);
  const QSize needed = neededSize(area ? area->widget() : window);
  if (needed.isEmpty()) return;
  const QSize size = window->size();
  const bool given = window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
  const QSize room = clientRoom(window, grow ? std::max(size.width(), needed.width()) : size.width());
  QSize target = given ? size : (grow ? size.expandedTo(needed) : size).boundedTo(room);
  const bool scrolls = needed.width() > target.width() || needed.height() > target.height();
  if (!scrolls && area && !given) {
    // The window holds its controls again (it grew, or a size given while it was shown no longer
    // stands): they leave the page, which would otherwise keep scroll bars for a pixel or two.
    QWidget* focus = window->focusWidget();
    moveControls(controlsOf(area->widget()), window, window);
    delete area;
    area = nullptr;
    if (focus && window->isVisible()) focus->setFocus(Qt::OtherFocusReason);
  }
  if (scrolls) {
    if (!area) area = scrollControls(window);
    // The scroll bar takes its room beside the controls where the screen has it.
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    if (!given && needed.height() > target.height())
      target.setWidth(std::min(room.width(), std::max(target.width(), needed.width() + bar)));
    if (!given && needed.width() > target.width())
      target.setHeight(std::min(room.height(), std::max(target.height(), needed.height() + bar)));
  }
  if (area) area->widget()->setMinimumSize(needed);
  if (given || target == size) return;
  if (window->minimumSize() == window->maximumSize()) {
    window->setFixedSize(target);
  } else {
    window->setMinimumSize(window->minimumSize().boundedTo(target));
    window->setMaximumSize(window->maximumSize().expandedTo(target));
    window->resize(target);
  }
}

}  // namespace

void holdControls(QWidget* window) { fitControls(window, true); }

void centerWindow(QWidget* window, bool vertically) {
  const QRect s = screenRect();
  const QMargins f = frameOf(window);
  const QSize outer = window->size().grownBy(f);
  const int x = s.x() + (s.width() - outer.width()) / 2;
  const int y = vertically ? s.y() + (s.height() - outer.height()) / 2 : window->pos().y();
  window->move(x, y);
}

void makeTopmostToolbar(QWidget* window) {
  window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
}

QMargins desktopFrameAllowance() { return desktopAllowance(); }

QRect outerRect(const QWidget* window) {
  const QRect client = window->geometry();
  if (!window->isWindow() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
    return window->frameGeometry();
  const QMargins seen = seenFrame(window);
  if (seen.isNull() && window->property(kClientPlaced).toBool()) {
    // Shown and placed by its client area, not yet framed: the frame will be drawn around it.
    const QMargins expected = frameOf(window);
    return client.marginsAdded(expected);
  }
  const QMargins m = atLeastAllowance(seen);
  // A window's position is its frame's (QWidget::move), where the window manager puts the frame's corner;
  // with no frame drawn yet, the client area's corner.
  return QRect(client.topLeft() - QPoint(seen.left(), seen.top()), client.size().grownBy(m));
}

QRect availableArea(const QWidget* window) {
  QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? workArea(screen) : screenRect();
}

void reserveScreenArea(const QWidget* owner, const QRect& area) {
  reservedOwner = area.isEmpty() ? nullptr : owner;
  reservedArea = area;
}

QRect reservedScreenArea() { return reservedOwner ? reservedArea : QRect(); }

bool declareScreenStrip(QWidget* window) {
  xcb_connection_t* c = x11Connection();
  if (!c || !window->isWindow()) return false;
  // The window manager counts in the screen's device pixels from the root window's top left.
  const qreal dpr = window->devicePixelRatioF();
  const QRect g = window->frameGeometry();
  const auto px = [dpr](int v) { return uint32_t(std::max(0, qRound(v * dpr))); };
  const uint32_t top = px(g.bottom() + 1);
  const uint32_t startX = px(g.left());
  const uint32_t endX = std::max(startX, px(g.right() + 1) - 1);
  // left, right, top, bottom, then the start and end of each side's span.
  const std::array<uint32_t, 12> partial{0, 0, top, 0, 0, 0, 0, 0, startX, endX, 0, 0};
  const auto win = xcb_window_t(window->winId());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, internAtom(c, "_NET_WM_STRUT_PARTIAL"),
                      XCB_ATOM_CARDINAL, 32, uint32_t(partial.size()), partial.data());
  // Older window managers read the whole-width form only.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, internAtom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                      partial.data());
  xcb_flush(c);
  return true;
}

void keepClear(QWidget* window) {
  if (!window->isWindow() || window->windowFlags().testFlag(Qt::FramelessWindowHint) ||
      (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
    return;
  QScreen* screen = window->screen();
  if (!screen) return;
  const QRect available = workArea(screen);
  const QRect reserved = reservedScreenArea();
  const QRect outer = outerRect(window);
  // A desktop that keeps the client area where it was asked and draws the title bar above it: where
  // there is room the window clears the toolbar in that reading too.
  const QRect titleAbove =
      window->geometry().marginsAdded(QMargins(0, desktopFrameAllowance().top(), 0, 0)).united(outer);
  QRect r = outer;
  // Into the available area: the right and bottom edges first, so a window too large keeps its
  // title bar and its left edge on the screen.
  if (r.right() > available.right()) r.moveRight(available.right());
  if (r.bottom() > available.bottom()) r.moveBottom(available.bottom());
  if (r.left() < available.left()) r.moveLeft(available.left());
  if (r.top() < available.top()) r.moveTop(available.top());
  QPoint shift = r.topLeft() - outer.topLeft();
  if (!reserved.isEmpty() && titleAbove.translated(shift).intersects(reserved)) {
    const auto fits = [&](const QPoint& d, const QRect& covered) {
      return available.contains(outer.translated(d)) && available.contains(covered.translated(d)) &&
             !covered.translated(d).intersects(reserved);
    };
    const auto below = [&](const QRect& covered) {
      return QPoint(shift.x(), reserved.bottom() + 1 - covered.top());
    };
    // Beside it, lowered or raised as far as the screen needs to hold it whole.
    const auto beside = [&](const QRect& covered) {
      const QRect at = covered.translated(shift);
      int dy = shift.y();
      if (at.bottom() > available.bottom())
        dy -= at.bottom() - available.bottom();
      else if (at.top() < available.top())
        dy += available.top() - at.top();
      return QPoint(reserved.left() - 1 - covered.right(), dy);
    };
    for (const QRect& covered : {titleAbove, outer}) {
      if (fits(below(covered), covered)) {
        shift = below(covered);
        break;
      }
      if (fits(beside(covered), covered)) {
        shift = beside(covered);
        break;
      }
    }
  }
  if (!shift.isNull()) window->move(window->pos() + shift);
}

void fillScreenClear(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = workArea(screen);
  const QRect reserved = reservedScreenArea().intersected(available);
  QRect area = available;
  if (!reserved.isEmpty()) {
    const QRect below(QPoint(available.left(), reserved.bottom() + 1), available.bottomRight());
    const QRect beside(available.topLeft(), QPoint(reserved.left() - 1, available.bottom()));
    // Below unless the strip leaves too little height for what the window needs and beside holds more.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize()).grownBy(frameOf(window));
    const auto holds = [&](const QRect& r) {
      return r.width() >= least.width() && r.height() >= least.height();
    };
    const auto room = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    area = below;
    if (!beside.isEmpty() &&
        ((!holds(below) && holds(beside)) || (holds(below) == holds(beside) && room(beside) > room(below))))
      area = beside;
  }
  window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
  // Its native window first: a platform that learns the frame only then would move it by the frame.
  window->winId();
  const QMargins frame = frameOf(window);
  window->resize(area.size().shrunkBy(frame).expandedTo(QSize(1, 1)));
  // The frame's corner, where move() puts it; the title bar in either reading of the place stays clear.
  window->move(area.topLeft());
}

namespace {
// A window shown without a place of its own gets one here, where a dialog would have gone (centred over
// its owner's window) or a window (centred on the screen). Left unplaced, a dialog places itself over its
// owner only after this hook, and the window manager puts it wherever its own rules say: a message box
// owned by the toolbar then stands over the toolbar. A place set here is the program's, which the
// window manager keeps.
void placeExplicitly(QWidget* w) {
  if (w->testAttribute(Qt::WA_Moved) || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    return;
  const QWidget* owner =
      qobject_cast<QDialog*>(w) && w->parentWidget() ? w->parentWidget()->window() : nullptr;
  if (!owner || !owner->isVisible()) {
    centerWindow(w);
    return;
  }
  const QSize outer = outerRect(w).size();
  const QPoint centre = outerRect(owner).center();
  w->move(centre.x() - outer.width() / 2, centre.y() - outer.height() / 2);
}

// A window's position is its frame's corner (QWidget::move), but before the window manager has framed a
// window Qt counts a frame of nothing, and the client area would land on the corner with the title bar
// above it (past the screen's top, or over the toolbar). As it is about to be mapped, its client area is
// put below and right of the corner by the frame the window manager draws.
void frameWhereMoved(QWidget* w) {
  if (!framesAreReal() || w->windowFlags().testFlag(Qt::FramelessWindowHint) ||
      (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) || !seenFrame(w).isNull())
    return;
  const QMargins f = frameOf(w);
  w->setGeometry(QRect(w->pos() + QPoint(f.left(), f.top()), w->size()));
  // Until the window manager reports the frame, a shown window's position is its client area's (Qt then
  // counts a frame of nothing): a resize before that must not take the client area for the frame.
  w->setProperty(kClientPlaced, true);
}

// Keeps every window and dialog clear as it is shown; the Show event comes before the platform maps it.
// A window sized later (by its own code or maximised) is kept within its screen, its controls scrolling
// where it cannot hold them.
class KeepClearOnShow : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // An active window has its frame: the next window is sized and placed with it.
    if (type == QEvent::WindowActivate && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
      frameOf(static_cast<QWidget*>(watched));
    // Once the window manager has framed a window placed before it was, its place is looked at again
    // with the real frame: a window manager may map it from a place asked for earlier.
    if ((type == QEvent::Move || type == QEvent::Resize) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && watched->property(kClientPlaced).toBool()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isVisible() && !seenFrame(w).isNull()) {
        w->setProperty(kClientPlaced, QVariant());
        keepClear(w);
      }
    }
    if ((type != QEvent::Show && type != QEvent::Resize) || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    const Qt::WindowType kind = w->windowType();
    if (!w->isWindow() || (kind != Qt::Window && kind != Qt::Dialog)) return false;
    if (type == QEvent::Show) {
      w->setProperty(kClientPlaced, QVariant());
      // Sized first (its outer size once more, now that it has its controls), then placed.
      for (QObject* child : w->children())
        if (auto* fixer = dynamic_cast<OuterSizeFixer*>(child)) fixer->apply(w);
      holdControls(w);
      placeExplicitly(w);
      keepClear(w);
      frameWhereMoved(w);
    } else if (!resizing_ && w->isVisible()) {
      // A size given before the show is the window's own sizing in progress; the show holds its controls.
      resizing_ = true;
      const QSize before = w->size();
      fitControls(w, false);
      if (w->size() != before && w->isVisible()) keepClear(w);
      resizing_ = false;
    }
    return false;
  }

 private:
  bool resizing_ = false;
};
}  // namespace

namespace {
// A control given the focus by the keyboard's reasons (Tab, Ctrl+Tab, a shortcut) shows it as a Tab
// press would: the style draws its focus mark only in a window marked as moved through by the keyboard,
// and a focus set by the program (Ctrl+Tab out of a grid) leaves that mark unset.
class KeyboardFocusShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
      return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
      w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
      w->update();
    }
    return false;
  }
};
}  // namespace

void keepWindowsClear(QObject* app) {
  for (QObject* child : app->children())
    if (dynamic_cast<KeepClearOnShow*>(child)) return;
  app->installEventFilter(new KeepClearOnShow(app));
  app->installEventFilter(new KeyboardFocusShown(app));
}

void showModal(QWidget* window) {
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
  window->raise();
  window->activateWindow();
  if (modalRunner) {
    QPointer<QWidget> guard(window);
    modalRunner(window);
    if (guard && guard->isVisible()) guard->close();
    return;
  }
  QPointer<QWidget> guard(window);
  QEventLoop loop;
  CloseWatcher watcher(window, &loop);
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (window->isVisible()) loop.exec(QEventLoop::DialogExec);
  if (guard) guard->removeEventFilter(&watcher);
}

namespace {
class EscapeCloser : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
      static_cast<QWidget*>(watched)->close();
      return true;
    }
    return false;
  }
};
}  // namespace

void closeOnEscape(QWidget* window) { window->installEventFilter(new EscapeCloser(window)); }

ModalRunner setModalRunner(ModalRunner runner) {
  ModalRunner previous = std::move(modalRunner);
  modalRunner = std::move(runner);
  return previous;
}

}  // namespace tavo::ui

#include "platform/ui/placement.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <optional>

#include "platform/ui/fitpage.h"
#include "platform/ui/frames.h"
#include "platform/ui/placement_detail.h"
#include "platform/ui/windows.h"
#include "platform/ui/x11.h"

namespace tavo::ui {

namespace detail {

const QWidget* ownerOf(const QWidget* w) {
  const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
  if (!owner || !owner->isVisible() || owner->windowFlags().testFlag(Qt::FramelessWindowHint)) return nullptr;
  return owner;
}

void moveFrameTo(QWidget* w, const QPoint& corner) {
  const QMargins f = framesAreReal() ? seenFrame(w) : QMargins();
  if (f.isNull())
    w->move(corner);
  else
    w->setGeometry(QRect(corner + QPoint(f.left(), f.top()), w->size()));
}

}  // namespace detail

using namespace detail;

void centerWindow(QWidget* window, bool vertically) {
  const QWidget* owner = ownerOf(window);
  const QRect over = owner ? outerRect(owner) : screenRect();
  const QSize outer = window->size().grownBy(frameOf(window));
  const int x = over.x() + (over.width() - outer.width()) / 2;
  const int y = vertically ? over.y() + (over.height() - outer.height()) / 2 : window->pos().y();
  moveFrameTo(window, QPoint(x, y));
  window->setProperty(kCentredAt, QVariantList{QPoint(x, y), vertically});
}

namespace {

// Whether keepClear places `window`: a maximised, full-screen, minimised or frameless one stays where it is.
bool placedClear(const QWidget* window) {
  return window->isWindow() && !window->windowFlags().testFlag(Qt::FramelessWindowHint) &&
         !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) &&
         window->screen();
}

// How far keepClear moves a window whose outer rectangle is `outer`; `titleAbove` is what it covers read
// with the title bar drawn above its client area.
QPoint clearShift(const QRect& outer, const QRect& titleAbove, const QRect& available,
                  const QRect& reserved) {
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
  return shift;
}

}  // namespace

namespace detail {

void placeFramedClear(QWidget* window, const QRect& client) {
  const QMargins f = seenFrame(window);
  if (!placedClear(window) || f.isNull()) return;
  const QRect outer(client.topLeft() - QPoint(f.left(), f.top()), client.size().grownBy(f));
  const QPoint shift = clearShift(outer, outer, workArea(window->screen()), reservedScreenArea());
  // Its frame inside the work area to the device pixel, which at a fractional scale rounding alone can miss.
  const QRect target = clientInsideWorkArea(window, client.translated(shift));
  if (target != window->geometry()) window->setGeometry(target);
}

}  // namespace detail

void keepClear(QWidget* window) {
  if (!placedClear(window)) return;
  const QRect outer = outerRect(window);
  // Not framed yet (or framed thinly by a platform with no window manager): a desktop that keeps the client
  // area where it was asked and draws the title bar above it, where there is room, clears the toolbar in that
  // reading too. A framed window's outer rectangle is the one on the screen; read otherwise, it would be
  // moved beside the toolbar for a title bar it does not have.
  const QRect titleAbove =
      !framesAreReal() || seenFrame(window).isNull()
          ? window->geometry().marginsAdded(QMargins(0, desktopFrameAllowance().top(), 0, 0)).united(outer)
          : outer;
  // A framed window moves by its client area: Qt's own copy of the frame may still be the one before the
  // window manager's last change, and a place worked out from it lands a pixel or two off.
  if (framesAreReal() && !seenFrame(window).isNull()) {
    placeFramedClear(window, window->geometry());
    return;
  }
  const QPoint shift = clearShift(outer, titleAbove, workArea(window->screen()), reservedScreenArea());
  if (!seenFrame(window).isNull()) {
    const QRect target = clientInsideWorkArea(window, window->geometry().translated(shift));
    if (target != window->geometry()) window->setGeometry(target);
  } else if (!shift.isNull()) {
    window->move(window->pos() + shift);
  }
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
  moveFrameTo(window, area.topLeft());
}

}  // namespace tavo::ui

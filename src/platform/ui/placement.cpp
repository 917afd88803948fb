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
#include "platform/ui/windows.h"
#include "platform/ui/x11.h"

namespace tavo::ui {

namespace {

// Set by centerWindow: where it put the window and whether both ways. A window still there as it is
// shown is centred again, with the size and the owner it has then.
const char* const kCentredAt = "tavoCentredAt";
// Set on a window centred as it is shown: until it is framed, a size it takes (a message box sizes itself
// as it is shown) keeps it centred.
const char* const kCentredOnShow = "tavoCentredOnShow";

// The window `w` belongs to, where it stands over one: its parent's window, shown and framed (the
// toolbar's strip is no window to stand over).
const QWidget* ownerOf(const QWidget* w) {
  const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
  if (!owner || !owner->isVisible() || owner->windowFlags().testFlag(Qt::FramelessWindowHint)) return nullptr;
  return owner;
}

}  // namespace

void centerWindow(QWidget* window, bool vertically) {
  const QWidget* owner = ownerOf(window);
  const QRect over = owner ? outerRect(owner) : screenRect();
  const QSize outer = window->size().grownBy(frameOf(window));
  const int x = over.x() + (over.width() - outer.width()) / 2;
  const int y = vertically ? over.y() + (over.height() - outer.height()) / 2 : window->pos().y();
  window->move(x, y);
  window->setProperty(kCentredAt, QVariantList{QPoint(x, y), vertically});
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
  // Not framed yet (or framed thinly by a platform with no window manager): a desktop that keeps the client
  // area where it was asked and draws the title bar above it, where there is room, clears the toolbar in that
  // reading too. A framed window's outer rectangle is the one on the screen; read otherwise, it would be
  // moved beside the toolbar for a title bar it does not have.
  const QRect titleAbove =
      !framesAreReal() || seenFrame(window).isNull()
          ? window->geometry().marginsAdded(QMargins(0, desktopFrameAllowance().top(), 0, 0)).united(outer)
          : outer;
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
  // A framed window moves by its client area: Qt's own copy of the frame may still be the one before the
  // window manager's last change, and a place worked out from it lands a pixel or two off. Its frame then
  // lies inside the work area to the device pixel, which at a fractional scale rounding alone can miss.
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
  window->move(area.topLeft());
}

namespace {
// A window shown without a place of its own gets one here: centred over the window it belongs to, or on
// the screen; one centred before it had its size and owner is centred again. Left unplaced, a dialog places
// itself over its owner only after this hook, and the window manager puts it wherever its own rules say: a
// message box owned by the toolbar then stands over the toolbar. A place set here is the program's, which the
// window manager keeps.
void placeExplicitly(QWidget* w) {
  if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QVariantList centred = w->property(kCentredAt).toList();
  if (w->testAttribute(Qt::WA_Moved)) {
    if (centred.size() != 2 || centred[0].toPoint() != w->pos()) return;
  }
  centerWindow(w, centred.size() == 2 ? centred[1].toBool() : true);
  w->setProperty(kCentredOnShow, true);
}

// A window centred as it was shown and sized since, before the window manager framed it, centred again
// with its new size: its client area where frameWhereMoved put it, its frame's corner otherwise.
void centreAgain(QWidget* w) {
  const QWidget* owner = ownerOf(w);
  const QRect over = owner ? outerRect(owner) : screenRect();
  const QMargins f = frameOf(w);
  const QSize outer = w->size().grownBy(f);
  const QPoint corner(over.x() + (over.width() - outer.width()) / 2,
                      over.y() + (over.height() - outer.height()) / 2);
  if (w->property(kClientPlaced).isValid()) {
    const QRect client(corner + QPoint(f.left(), f.top()), w->size());
    w->setGeometry(client);
    w->setProperty(kClientPlaced, client);
  } else
    w->move(corner);
  keepClear(w);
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
  const QRect client(w->pos() + QPoint(f.left(), f.top()), w->size());
  w->setGeometry(client);
  // Until the window manager reports the frame, a shown window's position is its client area's (Qt then
  // counts a frame of nothing): a resize before that must not take the client area for the frame.
  w->setProperty(kClientPlaced, client);
}

// Whether `w`'s outer size fits its screen's work area: a window still at its maximised size (the window
// manager has yet to give it its restored one) does not, and a place worked out for it would keep that
// size.
bool fitsWorkArea(const QWidget* w) {
  const QSize outer = outerRect(w).size();
  const QSize room = availableArea(w).size();
  return outer.width() <= room.width() && outer.height() <= room.height();
}

// Whether the window manager has done restoring `w` from maximised. Qt takes the window for restored as
// soon as it asks; until the window manager has done it, what Qt reports is the maximised window (a move or
// resize queued before the restore), and a place given to that would ask the window manager to keep the
// maximised size. Without the window manager's word, a window that fits its work area is taken as restored.
bool restoredOnScreen(const QWidget* w) {
  if (const std::optional<bool> maximised = x11::maximised(w->winId())) return !*maximised;
  return fitsWorkArea(w);
}

// Keeps every window and dialog clear as it is shown; the Show event comes before the platform maps it.
// A window sized later (by its own code or maximised) is kept within its screen, its controls scrolling
// where it cannot hold them.
class KeepClearOnShow : public QObject {
 public:
  explicit KeepClearOnShow(QObject* parent) : QObject(parent) {
    // The window manager's restore may bring no move or resize Qt reports (a window restored at the size
    // and place it had maximised): it is looked for while the restore settles.
    restoreTicks_.setInterval(kRestoreTickMs);
    connect(&restoreTicks_, &QTimer::timeout, this, [this] {
      for (QWidget* w : restored_.keys()) settleRestore(w);
      if (restored_.isEmpty()) restoreTicks_.stop();
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // An active window has its frame: the next window is sized and placed with it.
    if (type == QEvent::WindowActivate && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
      frameOf(static_cast<QWidget*>(watched));
    // Restored from maximised, a window goes back to where the window manager last had it, which may be
    // a place it was never given (it opened maximised) or one counted with another frame: while the
    // window manager moves and sizes it, it is kept clear.
    if (type == QEvent::WindowStateChange && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      auto* w = static_cast<QWidget*>(watched);
      const auto given = Qt::WindowMaximized | Qt::WindowFullScreen;
      if ((static_cast<QWindowStateChangeEvent*>(event)->oldState() & given) && !(w->windowState() & given)) {
        if (!restored_.contains(w)) connect(w, &QObject::destroyed, this, [this, w] { restored_.remove(w); });
        restored_.insert(w, QDeadlineTimer(kRestoreSettlesMs));
        restoreTicks_.start();
      } else if (w->windowState() & given) {
        restored_.remove(w);
      }
    }
    if ((type == QEvent::Move || type == QEvent::Resize) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      auto* w = static_cast<QWidget*>(watched);
      // Once the window manager has framed a window placed before it was, its size and place are looked
      // at again with the real frame, which may be larger than the one it was sized with (a dialog of
      // fixed size has no grip at its foot, a window that can be resized has). The place is the one asked
      // for: while it frames a window the window manager may report it on the way (its frame still at the
      // screen's corner), and a place taken from that report would keep the window there.
      if (const QVariant asked = w->property(kClientPlaced);
          asked.isValid() && w->isVisible() && !seenFrame(w).isNull()) {
        w->setProperty(kClientPlaced, QVariant());
        const QPoint at = asked.toRect().topLeft();
        if (w->pos() != at) w->setGeometry(QRect(at, w->size()));
        fitControls(w, false);
        keepClear(w);
      }
      settleRestore(w);
    }
    if ((type != QEvent::Show && type != QEvent::Resize) || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    const Qt::WindowType kind = w->windowType();
    if (!w->isWindow() || (kind != Qt::Window && kind != Qt::Dialog)) return false;
    if (type == QEvent::Show) {
      // A window whose native window was made early (its frame asked for) and sized while hidden has a
      // native window still at its former size until the show sends it the new one; a move made before
      // that would go to the window system with the former size, and could keep it.
      if (QWindow* native = w->windowHandle(); native && native->size() != w->size())
        native->resize(w->size());
      w->setProperty(kClientPlaced, QVariant());
      // Sized first (its outer size once more, now that it has its controls), then placed.
      applyOuterSizeGivenEarlier(w);
      holdControls(w);
      placeExplicitly(w);
      keepClear(w);
      frameWhereMoved(w);
    } else if (!resizing_ && w->isVisible()) {
      // A size given before the show is the window's own sizing in progress; the show holds its controls.
      resizing_ = true;
      if (w->property(kCentredOnShow).toBool()) {
        if (seenFrame(w).isNull())
          centreAgain(w);
        else
          w->setProperty(kCentredOnShow, QVariant());
      }
      const QSize before = w->size();
      fitControls(w, false);
      if (w->size() != before && w->isVisible()) keepClear(w);
      resizing_ = false;
    }
    return false;
  }

 private:
  // A window being restored, once the window manager has restored it: inside its work area and clear.
  void settleRestore(QWidget* w) {
    const auto r = restored_.find(w);
    if (r == restored_.end()) return;
    if (r->hasExpired()) {
      restored_.erase(r);
    } else if (w->isVisible() && !seenFrame(w).isNull() && restoredOnScreen(w)) {
      // A window that opened maximised has no size of its own to go back to: the window manager
      // restores it at the maximised size, which with its borders leaves the work area.
      if (!fitsWorkArea(w)) w->resize(w->size().boundedTo(availableArea(w).size().shrunkBy(frameOf(w))));
      keepClear(w);
    }
  }

  // How long a restore takes the window manager, at most, on a loaded machine, and how often it is
  // looked at meanwhile.
  static constexpr int kRestoreSettlesMs = 1500;
  static constexpr int kRestoreTickMs = 30;
  QTimer restoreTicks_;
  bool resizing_ = false;
  QHash<QWidget*, QDeadlineTimer> restored_;
};
}  // namespace

void keepWindowsClear(QObject* app) {
  for (QObject* child : app->children())
    if (dynamic_cast<KeepClearOnShow*>(child)) return;
  app->installEventFilter(new KeepClearOnShow(app));
}

}  // namespace tavo::ui

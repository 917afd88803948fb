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
#include "platform/ui/placement.h"
#include "platform/ui/placement_detail.h"
#include "platform/ui/windows.h"
#include "platform/ui/x11.h"

// Windows as they are shown: each sized and placed once, with the frame the window manager gives before
// the map where it gives one, centred over the window it belongs to or kept clear of the toolbar's strip.
namespace tavo::ui {

using namespace detail;

namespace {
// Whether `w` stands where its own code put it (asked before anything here moves it): a window centred
// before it had its size and owner does not.
bool keepsItsPlace(const QWidget* w) {
  if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return true;
  const QVariantList centred = w->property(kCentredAt).toList();
  return w->testAttribute(Qt::WA_Moved) && (centred.size() != 2 || centred[0].toPoint() != w->pos());
}

// A window shown without a place of its own gets one here: centred over the window it belongs to, or on
// the screen; one centred before it had its size and owner is centred again. Left unplaced, a dialog places
// itself over its owner only after this hook, and the window manager puts it wherever its own rules say: a
// message box owned by the toolbar then stands over the toolbar. A place set here is the program's, which the
// window manager keeps.
void placeExplicitly(QWidget* w) {
  const QVariantList centred = w->property(kCentredAt).toList();
  centerWindow(w, centred.size() == 2 ? centred[1].toBool() : true);
  w->setProperty(kCentredOnShow, true);
}

// Set on a window whose frame the window manager gave before mapping it (frameKnownBeforeMapping).
const char* const kFrameGivenEarly = "tavoFrameGivenEarly";

// Whether `w`, centred as it was shown, is still opening: not framed by the window manager yet, or, where
// it gave the frame before mapping, not yet on the screen. A size it takes meanwhile keeps it centred.
bool stillOpening(const QWidget* w) {
  if (seenFrame(w).isNull()) return true;
  const QWindow* native = w->windowHandle();
  return w->property(kFrameGivenEarly).toBool() && native && !native->isExposed();
}

// Whether `w` keeps one size: a window manager draws no grip at such a window's foot.
bool fixedSize(const QWidget* w) { return w->minimumSize() == w->maximumSize(); }
// Set with kFrameGivenEarly: whether the window kept one size when its frame was asked for.
const char* const kAskedFixed = "tavoFrameAskedFixed";

// Asks the window manager for `w`'s frame as it is about to be mapped and records the answer.
bool askFrame(QWidget* w) {
  const bool given = frameKnownBeforeMapping(w);
  w->setProperty(kFrameGivenEarly, given ? QVariant(true) : QVariant());
  w->setProperty(kAskedFixed, given ? QVariant(fixedSize(w)) : QVariant());
  return given;
}

// Qt gives a shown window's native window its size only as it maps it, after the Show event: a move
// before that reaches the server with the size the native window was made with (Qt's default for a message
// box), the server reports that size back later, and a window centred for it lands off-centre. The native
// window takes the window's geometry first.
void sizeNativeWindow(QWidget* w) {
  QWindow* native = w->windowHandle();
  if (!framesAreReal() || !native || !native->handle()) return;
  if (native->geometry() != w->geometry()) native->setGeometry(w->geometry());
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
  } else if (framesAreReal() && !seenFrame(w).isNull()) {
    placeFramedClear(w, QRect(corner + QPoint(f.left(), f.top()), w->size()));
    return;
  } else {
    moveFrameTo(w, corner);
  }
  keepClear(w);
}

// A window's position is its frame's corner (QWidget::move), but before the window manager has framed a
// window Qt counts a frame of nothing, and the client area would land on the corner with the title bar
// above it (past the screen's top, or over the toolbar). As it is about to be mapped, its client area is
// put below and right of the corner by the frame the window manager draws. Only for a window manager that
// did not give the frame before mapping (one without _NET_REQUEST_FRAME_EXTENTS, or too late): the frame
// here is the last one seen or the desktop's allowance, and the window is placed a second time once the
// real one is drawn (kClientPlaced).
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
    if (type == QEvent::Show && !watched->isWidgetType())
      if (auto* native = qobject_cast<QWindow*>(watched)) askAgainBeforeMapping(native);
    if ((type != QEvent::Show && type != QEvent::Resize) || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    const Qt::WindowType kind = w->windowType();
    if (!w->isWindow() || (kind != Qt::Window && kind != Qt::Dialog)) return false;
    if (type == QEvent::Show) {
      w->setProperty(kClientPlaced, QVariant());
      const bool ownPlace = keepsItsPlace(w);
      // Where its code put its frame's corner (move()), before anything here moves it.
      const QPoint corner = w->pos();
      const bool placed = !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
                          !w->windowFlags().testFlag(Qt::FramelessWindowHint);
      if (placed) sizeNativeWindow(w);
      // The window manager's frame, asked for now: the window is sized and placed with it once, and mapped
      // where it belongs.
      const bool given = placed && !event->spontaneous() && askFrame(w);
      if (given) moveFrameTo(w, corner);
      // Sized first (its outer size once more, now that it has its controls), then placed.
      applyOuterSizeGivenEarlier(w);
      holdControls(w);
      if (!ownPlace) placeExplicitly(w);
      keepClear(w);
      if (!given) frameWhereMoved(w);
    } else if (!resizing_ && w->isVisible()) {
      // A size given before the show is the window's own sizing in progress; the show holds its controls.
      resizing_ = true;
      const QSize before = w->size();
      fitControls(w, false);
      // Centred as it was shown and sized while still opening: centred again at the size it holds now,
      // after its controls have had their say.
      if (w->property(kCentredOnShow).toBool() && !stillOpening(w))
        w->setProperty(kCentredOnShow, QVariant());
      if (w->property(kCentredOnShow).toBool())
        centreAgain(w);
      else if (w->size() != before && w->isVisible())
        keepClear(w);
      resizing_ = false;
    }
    return false;
  }

 private:
  // A window's native window is shown after the window's own Show, where a message box fixes its size: one
  // that keeps one size now and did not when its frame was asked for (or the other way) gets another frame
  // (no grip at its foot). Asked again before it is mapped, and placed with that frame; where there is no
  // answer now, it is placed again once it is framed, as for a window manager that never answers.
  void askAgainBeforeMapping(QWindow* native) {
    QWidget* w = QWidget::find(native->winId());
    if (!w || !w->isWindow() || !w->property(kFrameGivenEarly).toBool() ||
        w->property(kAskedFixed).toBool() == fixedSize(w))
      return;
    const QMargins before = seenFrame(w);
    const QPoint corner = w->geometry().topLeft() - QPoint(before.left(), before.top());
    if (!askFrame(w)) {
      w->setProperty(kClientPlaced, w->geometry());
      return;
    }
    if (seenFrame(w) == before) return;
    if (w->property(kCentredOnShow).toBool()) {
      centreAgain(w);
    } else {
      const QMargins f = seenFrame(w);
      placeFramedClear(w, QRect(corner + QPoint(f.left(), f.top()), w->size()));
    }
  }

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

/*
 * Converts window geometry between twips and pixels, counting the desktop's frame so that twip
 * sizes mean outer sizes. A size given to a hidden window is kept by an OuterSizeFixer child and
 * given again once the window is shown and its frame is known; the placement code triggers this
 * through applyOuterSizeGivenEarlier. showModal either hands the window to a test runner or runs a
 * local event loop that the window's Hide or destruction ends.
 */
#include "platform/ui/windows.h"

#include <QEventLoop>
#include <QKeyEvent>

#include "platform/ui/conventions.h"

namespace tavo::ui {
namespace {

// Empty unless a test installs one through setModalRunner; showModal checks it on every call.
ModalRunner modalRunner;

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
  // done_ is set before anything else, so whichever comes first, the Show filter or
  // applyOuterSizeGivenEarlier, applies the size, and every later call returns at once.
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
  // Only a hidden window records its size for the show; each new size cancels any earlier fixer,
  // so the last size given before the show wins.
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
  // The frame is subtracted from the outer size to get the client size, floored at zero: an outer
  // width of 200 px with a 5 px frame on each side gives a client 190 px wide.
  const QMargins f = frameOf(window);
  window->resize(qMax(0, twipsToPixelsX(width) - f.left() - f.right()),
                 qMax(0, twipsToPixelsY(height) - f.top() - f.bottom()));
  holdControls(window);
}

void applyOuterSizeGivenEarlier(QWidget* window) {
  for (QObject* child : window->children())
    if (auto* fixer = dynamic_cast<OuterSizeFixer*>(child)) fixer->apply(window);
}

void makeTopmostToolbar(QWidget* window) {
  window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
}

void showModal(QWidget* window) {
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
  window->raise();
  window->activateWindow();
  if (modalRunner) {
    // The runner may close and delete the window; the QPointer tells whether it still exists.
    QPointer<QWidget> guard(window);
    modalRunner(window);
    if (guard && guard->isVisible()) guard->close();
    return;
  }
  QPointer<QWidget> guard(window);
  QEventLoop loop;
  CloseWatcher watcher(window, &loop);
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  // A window that is not visible would never send the Hide that ends the loop.
  if (window->isVisible()) loop.exec(QEventLoop::DialogExec);
  // The watcher lives on this stack frame, so a window that outlives the call must drop it first.
  if (guard) guard->removeEventFilter(&watcher);
}

namespace {
class EscapeCloser : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only a bare Esc closes; the key press is consumed, so the window never sees it.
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
  // The previous runner is returned so a test can put it back when it is done.
  ModalRunner previous = std::move(modalRunner);
  modalRunner = std::move(runner);
  return previous;
}

}  // namespace tavo::ui

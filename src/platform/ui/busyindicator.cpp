#include "platform/ui/busyindicator.h"

#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBackingStore>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/db/openwork.h"
#include "platform/ui/dialogs.h"

namespace tavo::ui {
namespace {
int started = 0;
int active = 0;

// Events may run at a beat only while no database work of this thread is open.
bool eventsMayRun() { return !db::workOpen(); }

xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Sends what the program asked of the window system (a cursor, a map, a picture) now: while database work
// is open no event loop runs to do it.
void flushToScreen() {
  if (xcb_connection_t* c = x11Connection()) xcb_flush(c);
}

// A round trip: once it is back, the server has done every request sent before it, and the events those
// caused (exposes of what a closed window uncovered) are on their way to the program.
void roundTrip(xcb_connection_t* c) { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

// The box's native window gets the face colour as its background on the server before it is mapped, so
// that its first frame is the box's colour, never black or white, also where its picture cannot be given.
void giveWindowSystemBackground(QWidget* box) {
  const WId id = box->winId();
  xcb_connection_t* c = x11Connection();
  if (!c || !id) return;
  const auto window = xcb_window_t(id);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  const int depth = geometry ? geometry->depth : 24;
  free(geometry);
  const QRgb face = box->palette().color(QPalette::Window).rgb();
  uint32_t pixel = (uint32_t(qRed(face)) << 16) | (uint32_t(qGreen(face)) << 8) | uint32_t(qBlue(face));
  if (depth == 32) pixel |= 0xff000000u;
  xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &pixel);
}

// Whether the server takes the program's 32-bit pixels of a window of this depth as they are in memory.
bool takesOurPixels(xcb_connection_t* c, int depth) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32)) return false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) return f.data->bits_per_pixel == 32;
  return false;
}

// The box as it is now (its words and bar) becomes its window's background on the server, just before the
// window is mapped: the server shows it from the first frame, before the program, whose events may wait for
// the job's database work, has painted anything. Sized to the native window as it will be mapped.
void giveWindowSystemPicture(QWidget* box) {
  xcb_connection_t* c = x11Connection();
  const WId id = box->internalWinId();
  if (!c || !id) return;
  const auto window = xcb_window_t(id);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (!geometry) return;
  const int depth = geometry->depth, width = geometry->width, height = geometry->height;
  free(geometry);
  if (width <= 0 || height <= 0 || !takesOurPixels(c, depth)) return;
  QImage picture(width, height, depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  picture.setDevicePixelRatio(box->devicePixelRatioF());
  picture.fill(box->palette().color(QPalette::Window));
  {
    QPainter painter(&picture);
    box->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_pixmap(c, uint8_t(depth), pixmap, window, uint16_t(width), uint16_t(height));
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  // In bands that each fit one request.
  const qsizetype line = picture.bytesPerLine();
  const qsizetype room = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64;
  const int band = int(std::max<qsizetype>(1, room / line));
  for (int y = 0; y < height; y += band) {
    const int rows = std::min(band, height - y);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(rows), 0, int16_t(y), 0,
                  uint8_t(depth), uint32_t(line * rows), picture.constScanLine(y));
  }
  xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &pixmap);
  // The window keeps the picture as long as it needs it.
  xcb_free_gc(c, gc);
  xcb_free_pixmap(c, pixmap);
  xcb_flush(c);
}

// Gives the box its picture when its native window is about to be shown: the widget's own show (where the
// box takes its final size) is done by then, the window system's map not yet asked for.
class PictureBeforeMap : public QObject {
 public:
  explicit PictureBeforeMap(QWidget* box) : QObject(box), box_(box) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) giveWindowSystemPicture(box_);
    return false;
  }

 private:
  QWidget* box_;
};

// Whether the server shows the window (the window manager has mapped it); true where there is no X11.
bool mappedOnScreen(const QWidget* box) {
  xcb_connection_t* c = x11Connection();
  if (!c) return true;
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(box->winId())), nullptr);
  const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  free(a);
  return viewable;
}

// Whether a window is on the screen; false for one that is gone.
bool viewable(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool on = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  free(a);
  return on;
}

// The window manager's frame around a window, or none (a window it does not manage, or no longer).
xcb_window_t frameAround(xcb_connection_t* c, xcb_window_t window) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
  if (!tree) return XCB_WINDOW_NONE;
  const xcb_window_t parent = tree->parent, root = tree->root;
  free(tree);
  return parent == root ? xcb_window_t(XCB_WINDOW_NONE) : parent;
}

// Marks the boxes themselves.
constexpr const char* kBusyBox = "tavoBusyBox";

// A window closed lately: the place it covered and the frame it had, so that what it uncovered is
// painted before a box freezes the windows beneath, also once the window itself is gone (a dialog that
// lived on the stack of the code that ran it).
struct ClosedWindow {
  QRect place;
  xcb_window_t frame = XCB_WINDOW_NONE;
  QDeadlineTimer kept;
};
constexpr int kClosedKeptMs = 5000;

QList<ClosedWindow>& closedLately() {
  static QList<ClosedWindow> closed;
  return closed;
}

// Once the program waits for events again, what a closed window uncovered is painted as its exposes come
// in: only a window whose frame is still on the screen is kept in mind.
void forgetSettled() {
  QList<ClosedWindow>& closed = closedLately();
  if (closed.isEmpty()) return;
  xcb_connection_t* c = x11Connection();
  closed.removeIf([c](const ClosedWindow& w) {
    return w.kept.hasExpired() || !c || w.frame == XCB_WINDOW_NONE || !viewable(c, w.frame);
  });
}

// Notes every top-level window the program hides, as it hides it.
class NoteClosedWindows : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
    const auto* w = static_cast<const QWidget*>(watched);
    // A box's own place is painted as it closes, the windows beneath unfrozen.
    if (!w->isWindow() || !w->internalWinId() || w->property(kBusyBox).isValid()) return false;
    // Without a window server that keeps pixels (offscreen) nothing stale can stay.
    xcb_connection_t* c = x11Connection();
    if (!c) return false;
    QList<ClosedWindow>& closed = closedLately();
    closed.removeIf([](const ClosedWindow& w) { return w.kept.hasExpired(); });
    // The window is unmapped by now; its frame is taken away by the window manager a moment later.
    closed << ClosedWindow{w->frameGeometry(), frameAround(c, xcb_window_t(w->internalWinId())),
                           QDeadlineTimer(kClosedKeptMs)};
    if (!idleSeen_) {
      if (QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance()) {
        connect(events, &QAbstractEventDispatcher::aboutToBlock, this, forgetSettled);
        idleSeen_ = true;
      }
    }
    return false;
  }

 private:
  bool idleSeen_ = false;
};

void noteClosedWindows() {
  if (QCoreApplication* app = QCoreApplication::instance())
    app->installEventFilter(new NoteClosedWindows(app));
}
Q_COREAPP_STARTUP_FUNCTION(noteClosedWindows)

// Waits (a moment at most) until every window closed just before has left the screen, and gives the
// places they covered, which the windows beneath must paint again before they are frozen.
QList<QRect> settleClosedWindows(const QWidget* box) {
  QList<QRect> uncovered;
  xcb_connection_t* c = x11Connection();
  QList<xcb_window_t> framed;
  for (const ClosedWindow& closed : std::exchange(closedLately(), {})) {
    if (closed.kept.hasExpired()) continue;
    uncovered << closed.place;
    if (c && closed.frame != XCB_WINDOW_NONE) framed << closed.frame;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == box || w->isVisible() || !w->testAttribute(Qt::WA_WState_Created) || !w->windowHandle())
      continue;
    if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
    // A window whose unmapping the program has not heard of yet: what it covered is not painted yet.
    const xcb_window_t frame =
        c ? frameAround(c, xcb_window_t(w->internalWinId())) : xcb_window_t(XCB_WINDOW_NONE);
    const bool onScreen = frame != XCB_WINDOW_NONE && viewable(c, frame);
    if (onScreen) framed << frame;
    if (w->windowHandle()->isExposed() || onScreen) uncovered << w->frameGeometry();
  }
  if (c) {
    // Under load the window manager takes its time; a frame it never takes away is not waited for long.
    const QDeadlineTimer deadline(1000);
    framed.removeIf([c](xcb_window_t frame) { return !viewable(c, frame); });
    while (!framed.isEmpty() && !deadline.hasExpired()) {
      QThread::msleep(2);
      framed.removeIf([c](xcb_window_t frame) { return !viewable(c, frame); });
    }
    roundTrip(c);
  }
  return uncovered;
}

// Puts what the program last painted of a window (its backing store, which never holds another window's
// picture) on the screen again, in the window and in each of its controls that has a native window of its
// own: where a window closed over it uncovered it and the program has not painted the uncovered part yet
// (its exposes still waiting, or the closed window never known to the program), that stale picture goes.
// Native controls are painted through the window's backing store but are windows of their own on the
// server, each uncovered and exposed apart: a paint of the window alone may leave them stale.
void putPaintedOnScreen(QWidget* window) {
  QBackingStore* store = window->backingStore();
  QWindow* top = window->windowHandle();
  // A window not exposed yet has not been painted: its backing store holds no picture of it.
  if (!store || !top || !top->handle() || !top->isExposed()) return;
  store->flush(QRegion(window->rect()), top);
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (control->isWindow() || control->window() != window || !control->internalWinId() ||
        !control->isVisible())
      continue;
    QWindow* native = control->windowHandle();
    if (native && native->handle())
      store->flush(QRegion(control->rect()), native, control->mapTo(window, QPoint()));
  }
}

// While the box is up, a frozen window that the window system uncovers (a window closed or moved away only
// now, its window manager slow under load) is painted once more wherever events run: left to the freeze,
// the uncovered part would keep the picture of what was there until the job ends.
class PaintWhatIsUncovered : public QObject {
 public:
  explicit PaintWhatIsUncovered(const QList<QPointer<QWidget>>& frozen) : frozen_(frozen) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Expose || !watched->isWindowType()) return false;
    const auto* native = static_cast<const QWindow*>(watched);
    if (!native->handle() || !native->isExposed()) return false;
    const QWidget* widget = QWidget::find(native->winId());
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !frozen_.contains(window)) return false;
    window->setUpdatesEnabled(true);
    window->repaint();
    window->setUpdatesEnabled(false);
    putPaintedOnScreen(window);
    return false;
  }

 private:
  const QList<QPointer<QWidget>>& frozen_;
};

// Paints the parts of the windows beneath that closed windows uncovered, now.
void paintUncovered(const QList<QRect>& uncovered, const QWidget* box) {
  if (uncovered.isEmpty()) return;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == box || !window->isVisible() || !window->updatesEnabled()) continue;
    QRegion region;
    for (const QRect& r : uncovered) region += r.translated(-window->geometry().topLeft());
    region &= window->rect();
    if (!region.isEmpty()) window->repaint(region);
  }
}

// Draws the box into its window through its backing store, where the window system shows the window but
// the program, whose events wait, does not know so yet.
void drawStraightToWindow(QWidget* box) {
  QBackingStore* store = box->backingStore();
  QWindow* window = box->windowHandle();
  if (!store || !window || box->size().isEmpty()) return;
  const QRect all(QPoint(), box->size());
  if (store->size() != all.size()) store->resize(all.size());
  store->beginPaint(all);
  {
    QPainter painter(store->paintDevice());
    box->render(&painter, QPoint(), QRegion(all), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  store->endPaint();
  store->flush(all, window);
}

// Every wait of the program's databases for another program is shown, whichever window saves: installed
// wherever the program has busy indicators at all.
const bool waitDisplayInstalled = [] {
  text::setWaitDisplay([]() -> std::shared_ptr<void> { return BusyIndicator::forWait(); });
  return true;
}();

}  // namespace

std::shared_ptr<BusyIndicator> BusyIndicator::forWait() {
  const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return nullptr;
  auto busy = std::make_shared<BusyIndicator>();
  busy->setCaption(kWaitCaption);
  return busy;
}

int BusyIndicator::startedCount() { return started; }
bool BusyIndicator::anyActive() { return active > 0; }

BusyIndicator::BusyIndicator(Clock clock)
    : clock_(std::move(clock)), caption_(QStringLiteral("列印中，請稍候…")) {
  (void)waitDisplayInstalled;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  active_ = true;
  ++started;
  ++active;
  if (!clock_) {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    clock_ = [timer] { return timer->elapsed(); };
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // On the screen at once, also where no event loop runs until the job's work is done.
  flushToScreen();
  heartbeat_ = std::make_unique<text::HeartbeatListener>([this] { checkClock(); });
}

BusyIndicator::~BusyIndicator() { stop(); }

void BusyIndicator::stop() {
  if (!active_) return;
  active_ = false;
  --active;
  heartbeat_.reset();
  // Past the program's end (a wait display a thread kept to its exit) there is nothing left to restore.
  if (!QCoreApplication::instance()) {
    (void)dialog_.release();
    return;
  }
  dialog_.reset();
  bar_ = nullptr;
  exposes_.reset();
  // Painted once now, with whatever the job changed.
  for (const QPointer<QWidget>& window : std::as_const(frozen_))
    if (window) window->setUpdatesEnabled(true);
  frozen_.clear();
  QApplication::restoreOverrideCursor();
  flushToScreen();
}

void BusyIndicator::setCaption(const QString& caption) {
  caption_ = caption;
  if (dialog_) dialog_->setLabelText(caption);
}

void BusyIndicator::showBox() {
  dialog_ = std::make_unique<QProgressDialog>(caption_, QString(), 0, 100, QApplication::activeWindow());
  // Our own bar, so the value can be shown without the dialog's setValue, which lets events run.
  bar_ = new QProgressBar;
  dialog_->setBar(bar_);
  dialog_->setWindowTitle(kApplicationTitle);
  dialog_->setProperty(kBusyBox, true);
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setMinimumDuration(0);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setBackgroundRole(QPalette::Window);
  dialog_->setAutoFillBackground(true);
  giveWindowSystemBackground(dialog_.get());
  if (QWindow* native = dialog_->windowHandle())
    native->installEventFilter(new PictureBeforeMap(dialog_.get()));
  // What a dialog closed just before the job uncovered is drawn before the windows are frozen, or it
  // would stay on the screen behind the box for the whole job: first the window manager takes the closed
  // window away, then the windows beneath paint what it covered. Events run here only where no database
  // work is open; a paint of the uncovered part is all that runs otherwise.
  const QList<QRect> uncovered = settleClosedWindows(dialog_.get());
  if (eventsMayRun()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
  paintUncovered(uncovered, dialog_.get());
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == dialog_.get() || !window->isVisible() || !window->updatesEnabled()) continue;
    putPaintedOnScreen(window);
    window->setUpdatesEnabled(false);
    frozen_ << window;
  }
  // Every picture is on the screen before the box is mapped.
  if (xcb_connection_t* c = x11Connection(); c && !frozen_.isEmpty()) roundTrip(c);
  if (!frozen_.isEmpty() && x11Connection()) {
    exposes_ = std::make_unique<PaintWhatIsUncovered>(frozen_);
    qApp->installEventFilter(exposes_.get());
  }
  dialog_->setUpdatesEnabled(true);
  bar_->setValue(std::max(percent_, 0));
  dialog_->show();
  flushToScreen();
  // Painted once now, before the job takes the thread again; the windows behind stay as they are.
  if (eventsMayRun()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    dialog_->repaint();
  } else {
    paintOnly();
  }
  // A window manager maps the box a moment after it is shown, and what is painted before that never
  // reaches the screen: until then every beat lets the box be drawn, not only every update interval.
  unpainted_ = !exposed();
  lastMapCheckMs_ = -1;
}

bool BusyIndicator::exposed() const {
  const QWindow* window = dialog_ ? dialog_->windowHandle() : nullptr;
  return window && window->isExposed();
}

void BusyIndicator::paintOnly() {
  bar_->setValue(std::max(percent_, 0));
  if (exposed())
    dialog_->repaint();
  else if (mappedOnScreen(dialog_.get()))
    drawStraightToWindow(dialog_.get());
  flushToScreen();
  eventsOwed_ = true;
}

void BusyIndicator::paintOrRunEvents() {
  const int value = std::max(percent_, 0);
  if (!eventsMayRun()) {
    paintOnly();
    return;
  }
  eventsOwed_ = false;
  // A modal box lets events run here: the only chance the program has to answer the window system.
  if (dialog_->value() != value)
    dialog_->setValue(value);
  else
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BusyIndicator::progress(int done, int total) {
  if (!active_ || total <= 0) return;
  percent_ = static_cast<int>(100LL * std::clamp(done, 0, total) / total);
  // Also at an unchanged percent: a long step of few percents must still repaint the box on time.
  checkClock();
}

void BusyIndicator::checkClock() {
  if (!active_) return;
  const qint64 now = clock_();
  if (!dialog_) {
    if (now < kShowAfterMs) return;
    lastUpdateMs_ = shownAtMs_ = now;
    showBox();
    return;
  }
  if (unpainted_) {
    if (eventsMayRun()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (!exposed()) return;
      unpainted_ = false;
      bar_->setValue(std::max(percent_, 0));
      dialog_->repaint();
      lastUpdateMs_ = now;
      return;
    }
    // The program hears of the map only once its events run: the window system is asked instead, at
    // most every few milliseconds, and the box drawn as soon as it is shown.
    if (lastMapCheckMs_ >= 0 && now - lastMapCheckMs_ < kMapCheckEveryMs) return;
    lastMapCheckMs_ = now;
    if (!exposed() && !mappedOnScreen(dialog_.get())) return;
    unpainted_ = false;
    lastUpdateMs_ = now;
    paintOnly();
    return;
  }
  // Events held back while database work was open run at the first beat after it.
  if (now - lastUpdateMs_ < kUpdateEveryMs && !(eventsOwed_ && eventsMayRun())) return;
  lastUpdateMs_ = now;
  paintOrRunEvents();
}

}  // namespace tavo::ui

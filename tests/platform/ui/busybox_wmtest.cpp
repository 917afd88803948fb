// The busy box on a real X server with a window manager (Xvfb + openbox, started by the test's main): what
// the screen shows, read back from the server, while the job's database work keeps the program from
// running its events.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/db/db.h"
#include "platform/ui/busyindicator.h"

using tavo::ui::BusyIndicator;

namespace {

bool noWindowManager() { return !qEnvironmentVariableIsEmpty("TAVO3_WM_UNAVAILABLE"); }

xcb_connection_t* connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// The pixels of a window (the whole screen: its root) in a rectangle of device pixels, as the server
// shows them (0xRRGGBB).
std::vector<uint32_t> screenPixels(const QRect& r, xcb_window_t window = XCB_WINDOW_NONE) {
  xcb_connection_t* c = connection();
  if (window == XCB_WINDOW_NONE) window = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_image_reply_t* image =
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(r.x()), int16_t(r.y()),
                                        uint16_t(r.width()), uint16_t(r.height()), ~0u),
                          nullptr);
  std::vector<uint32_t> pixels;
  if (!image) return pixels;
  const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
  const int n = xcb_get_image_data_length(image) / 4;
  for (int i = 0; i < n; ++i) pixels.push_back(data[i] & 0xffffffu);
  free(image);
  return pixels;
}

bool viewable(xcb_window_t window) {
  xcb_connection_t* c = connection();
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool on = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  free(a);
  return on;
}

// The rectangle of a widget on the screen in device pixels.
QRect deviceRect(const QWidget* w) {
  const qreal dpr = w->devicePixelRatioF();
  const QRect g = w->frameGeometry();
  return QRect(qRound(g.x() * dpr), qRound(g.y() * dpr), qRound(g.width() * dpr), qRound(g.height() * dpr));
}

// Shows a window and waits until the window manager has it on the screen. A window mapped in the moment
// the window manager is still starting may be left unmanaged: it is shown again.
bool showOnScreen(QWidget* w) {
  const QDeadlineTimer deadline(tavo::test::kHangLimitMs);
  while (!deadline.hasExpired()) {
    w->show();
    if (QTest::qWaitForWindowExposed(w, 2000)) return true;
    w->hide();
    QApplication::processEvents();
  }
  return false;
}

uint32_t rgbOf(const QColor& colour) { return colour.rgb() & 0xffffffu; }

// A window painted in one colour all over.
class Plain : public QDialog {
 public:
  explicit Plain(QColor colour, QWidget* parent = nullptr) : QDialog(parent), colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

// A control painted in one colour all over.
class Fill : public QWidget {
 public:
  Fill(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

// The job's database work: a transaction held open, so that the box only paints and no event runs.
struct OpenWork {
  QTemporaryDir dir;
  std::shared_ptr<tavo::db::Database> db;
  std::optional<tavo::db::Transaction> tx;
  OpenWork() {
    db = tavo::db::Database::create(dir.filePath("w.mdb"));
    tx.emplace(*db);
  }
};

}  // namespace

// The server shows the box's window as soon as the window manager maps it, before the program has run an
// event or painted: from that first frame it shows the box, its words and its bar on the face colour, never
// a blank, black or white window.
TEST(BusyBoxOnScreen, TheBoxShowsItsWordsFromItsFirstMappedFrame) {
  if (noWindowManager()) GTEST_SKIP() << qgetenv("TAVO3_WM_UNAVAILABLE").constData();
  Plain behind(Qt::darkGreen);
  behind.setGeometry(100, 150, 600, 400);
  ASSERT_TRUE(showOnScreen(&behind));
  QApplication::processEvents();

  OpenWork work;
  qint64 now = BusyIndicator::kShowAfterMs;
  BusyIndicator busy([&now] { return now; });
  busy.progress(0, 1);
  ASSERT_NE(busy.box(), nullptr);
  const auto window = xcb_window_t(busy.box()->winId());
  // No beat while it waits: nothing of the program paints the box in the meantime.
  const QDeadlineTimer deadline(tavo::test::kHangLimitMs);
  while (!viewable(window) && !deadline.hasExpired()) QThread::msleep(1);
  ASSERT_TRUE(viewable(window));
  // Read from the box's own window: where the window manager put it is its business.
  const qreal dpr = busy.box()->devicePixelRatioF();
  const QRect device(0, 0, int(busy.box()->width() * dpr), int(busy.box()->height() * dpr));
  const std::vector<uint32_t> pixels = screenPixels(device, window);
  ASSERT_FALSE(pixels.empty());
  const uint32_t face = rgbOf(busy.box()->palette().color(QPalette::Window));
  // Mostly the face colour, with the words drawn dark on it; never black all over or another colour.
  const auto faceCount = std::count(pixels.begin(), pixels.end(), face);
  EXPECT_GE(faceCount, qsizetype(pixels.size() * 4 / 10)) << "first frame not the box's face";
  const auto dark = [](uint32_t p) { return qRed(p) < 0x60 && qGreen(p) < 0x60 && qBlue(p) < 0x60; };
  EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), dark), 20) << "the first frame has no words";
  EXPECT_LT(std::count(pixels.begin(), pixels.end(), 0u), qsizetype(pixels.size() / 10))
      << "black in the first frame";

  // A beat now draws the box again, its bar at half, still with no event run.
  now += BusyIndicator::kUpdateEveryMs;
  busy.progress(1, 2);
  EXPECT_NE(screenPixels(device, window), pixels) << "the box was not drawn again at the beat";
}

// A red dialog over `behind` (green), shown and framed by the window manager, so the place it covers is
// where the window manager put it; null where it never was.
std::unique_ptr<Plain> dialogOver(Plain& behind) {
  auto dialog = std::make_unique<Plain>(QColor(200, 0, 0), &behind);
  dialog->setGeometry(150, 200, 520, 360);
  if (!showOnScreen(dialog.get()) ||
      !QTest::qWaitFor([&] { return dialog->frameGeometry() != dialog->geometry(); },
                       tavo::test::kHangLimitMs))
    return nullptr;
  QTest::qWait(50);
  QApplication::processEvents();
  return dialog;
}

// The screen's pixels over `covered`, every fourth each way, outside the box at `box`: how many show the
// dialog (red) and how many the window beneath (green).
std::pair<int, int> staleAndBeneath(const QRect& covered, const QRect& box) {
  const std::vector<uint32_t> pixels = screenPixels(covered);
  if (pixels.size() != size_t(covered.width()) * size_t(covered.height())) return {-1, -1};
  int stale = 0, beneath = 0;
  for (int y = 0; y < covered.height(); y += 4)
    for (int x = 0; x < covered.width(); x += 4) {
      if (box.adjusted(-2, -2, 2, 2).contains(covered.topLeft() + QPoint(x, y))) continue;
      const uint32_t p = pixels[size_t(y) * size_t(covered.width()) + size_t(x)];
      stale += p == rgbOf(QColor(200, 0, 0));
      beneath += p == rgbOf(QColor(0, 128, 0));
    }
  return {stale, beneath};
}

// A window of another program (a connection of its own, unmanaged), red over `place` (device pixels) on the
// screen until it is closed.
class OtherProgramWindow {
 public:
  explicit OtherProgramWindow(const QRect& place) : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const uint32_t values[] = {rgbOf(QColor(200, 0, 0)), 1};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, int16_t(place.x()), int16_t(place.y()),
                      uint16_t(place.width()), uint16_t(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c_, window_);
    roundTrip();
  }
  ~OtherProgramWindow() { xcb_disconnect(c_); }
  OtherProgramWindow(const OtherProgramWindow&) = delete;
  OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

  // Gone from the server once this returns.
  void close() {
    xcb_destroy_window(c_, window_);
    roundTrip();
  }

 private:
  void roundTrip() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  xcb_connection_t* c_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
};

// A window closed just before the job: its place shows the window beneath it once the box is up, whether
// the box comes up where events may run or inside the job's database work; whether the window was a dialog
// of the program that still exists, one that went with its closing (a dialog run on the stack, as the file
// dialogs are), or a window the program never knew of, whose uncovering it has not heard of yet; also where
// the window beneath holds its controls in native windows of their own (as the quotation window does).
TEST(BusyBoxOnScreen, WhatAClosedDialogCoveredShowsTheWindowBeneathBehindTheBox) {
  if (noWindowManager()) GTEST_SKIP() << qgetenv("TAVO3_WM_UNAVAILABLE").constData();
  enum class Closed { Hidden, Gone, OtherProgram };
  struct Case {
    const char* name;
    bool insideWork;
    Closed closed;
    bool nativeControls;
  };
  // A window the program never knew of first: no window it closed before is left to paint its place.
  for (const Case& c :
       {Case{"another program's window, inside a transaction", true, Closed::OtherProgram, false},
        Case{"native controls, another program's window, inside a transaction", true, Closed::OtherProgram,
             true},
        Case{"native controls, another program's window, events may run", false, Closed::OtherProgram, true},
        Case{"events may run", false, Closed::Hidden, false},
        Case{"inside a transaction", true, Closed::Hidden, false},
        Case{"dialog gone, events may run", false, Closed::Gone, false},
        Case{"dialog gone, inside a transaction", true, Closed::Gone, false},
        Case{"native controls, dialog gone, events may run", false, Closed::Gone, true},
        Case{"native controls, dialog gone, inside a transaction", true, Closed::Gone, true}}) {
    SCOPED_TRACE(c.name);
    Plain behind(QColor(0, 128, 0));
    behind.setGeometry(80, 120, 700, 500);
    if (c.nativeControls) {
      // A strip along the top and a large area below it, each a native window of its own, the area's
      // controls nested in further native windows.
      auto* strip = new Fill(QColor(0, 128, 0), &behind);
      strip->setGeometry(0, 0, 700, 27);
      strip->winId();
      auto* area = new Fill(QColor(0, 128, 0), &behind);
      area->setGeometry(0, 27, 700, 473);
      auto* inner = new Fill(QColor(0, 128, 0), area);
      inner->setGeometry(0, 0, 700, 473);
      auto* innermost = new Fill(QColor(0, 128, 0), inner);
      innermost->setGeometry(10, 10, 680, 450);
      innermost->winId();
    }
    ASSERT_TRUE(showOnScreen(&behind));
    std::unique_ptr<Plain> dialog;
    std::optional<OtherProgramWindow> other;
    QRect covered;
    if (c.closed == Closed::OtherProgram) {
      const qreal dpr = behind.devicePixelRatioF();
      const QRect place = behind.geometry().adjusted(60, 10, -60, -60);
      covered = QRect(qRound(place.x() * dpr), qRound(place.y() * dpr), qRound(place.width() * dpr),
                      qRound(place.height() * dpr));
      // The program idles a moment first, waiting for events as it does between a user's actions: what the
      // previous case's windows left is painted and forgotten by then.
      QEventLoop idle;
      QTimer::singleShot(300, &idle, &QEventLoop::quit);
      idle.exec();
      other.emplace(covered);
      ASSERT_GT(staleAndBeneath(covered, QRect()).first, 0)
          << "the other program's window is not on the screen";
    } else {
      dialog = dialogOver(behind);
      ASSERT_TRUE(dialog);
      covered = deviceRect(dialog.get());
    }

    // Closed, and the job starts at once, with no event run in between.
    if (other) other->close();
    if (dialog) dialog->hide();
    if (c.closed == Closed::Gone) dialog.reset();
    std::optional<OpenWork> work;
    if (c.insideWork) work.emplace();
    qint64 now = BusyIndicator::kShowAfterMs;
    BusyIndicator busy([&now] { return now; });
    busy.progress(0, 1);
    ASSERT_NE(busy.box(), nullptr);
    const QRect box = deviceRect(busy.box());

    const auto [stale, beneath] = staleAndBeneath(covered, box);
    ASSERT_GE(stale, 0) << "the screen could not be read";
    EXPECT_EQ(stale, 0) << "the closed window still shows behind the box";
    EXPECT_GT(beneath, 0);
    busy.stop();
    work.reset();
    dialog.reset();
    QApplication::processEvents();
  }
}

// A dialog that closes only after the box is up (its window manager slow to take its frame away under
// load): the window beneath shows again in its place at the next beats where events run, though it stays
// frozen for the job.
TEST(BusyBoxOnScreen, AWindowClosedWhileTheBoxIsUpShowsTheWindowBeneathAtTheNextBeats) {
  if (noWindowManager()) GTEST_SKIP() << qgetenv("TAVO3_WM_UNAVAILABLE").constData();
  Plain behind(QColor(0, 128, 0));
  behind.setGeometry(80, 120, 700, 500);
  ASSERT_TRUE(showOnScreen(&behind));
  std::unique_ptr<Plain> dialog = dialogOver(behind);
  ASSERT_TRUE(dialog);
  const QRect covered = deviceRect(dialog.get());

  qint64 now = BusyIndicator::kShowAfterMs;
  BusyIndicator busy([&now] { return now; });
  busy.progress(0, 10);
  ASSERT_NE(busy.box(), nullptr);
  const QRect box = deviceRect(busy.box());
  // Hidden, not deleted: the box may be its child.
  dialog->hide();

  // Ample for a window manager on a loaded machine to take a frame away.
  const QDeadlineTimer deadline(15000);
  std::pair<int, int> seen = staleAndBeneath(covered, box);
  for (int done = 1; (seen.first > 0 || seen.second == 0) && !deadline.hasExpired(); done = done % 9 + 1) {
    now += BusyIndicator::kUpdateEveryMs;
    busy.progress(done, 10);
    QThread::msleep(5);
    seen = staleAndBeneath(covered, box);
  }
  EXPECT_EQ(seen.first, 0) << "the closed dialog still shows behind the box";
  EXPECT_GT(seen.second, 0);
  EXPECT_FALSE(behind.updatesEnabled()) << "the window beneath was unfrozen during the job";
}

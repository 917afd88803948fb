// The windows that matter for placement and scroll bars, as openbox frames them on a 1366x768 screen at
// 150% and a 1920x1080 screen at 100%: no frame meets the toolbar's strip or leaves the screen, and no
// scroll bar shows where the content fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "focus_marks.h"
#include "modal_check.h"
#include "platform/preview/preview.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ.h"
#include "quotation_page.h"
#include "quotemodel/quotationworkspace.h"
#include "records/frmPrt.h"
#include "records/frmPsel.h"
#include "records/recordBooks.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"
#include "shell/frmLogin.h"
#include "shell/frmMenu.h"
#include "shell/frmSet.h"
#include "shell/withDialogs.h"
#include "shell_page.h"
#include "wm_frames.h"

namespace tavo {
namespace {

using namespace tavo::test::wm;

class WindowManagerLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsEmpty("TAVO3_WM_UNAVAILABLE"))
      GTEST_SKIP() << "no window manager: " << qgetenv("TAVO3_WM_UNAVAILABLE").toStdString();
    shell::installFonts();
    ui::installTranslations(*qApp);
    ASSERT_TRUE(shell::prepareProgramFolder());
    session_->mainDatabase = shell::openMainDatabaseIn(test::programFolder());
    session_->user.rights = 4095;
    ui::keepWindowsClear(qApp);
    ui::showKeyboardFocusMarks(qApp);
    // The login's window comes first, as in the program: the window manager's frame is known from it.
    {
      shell::frmLogin login;
      login.setAttribute(Qt::WA_DeleteOnClose, false);
      ASSERT_TRUE(showFramed(&login));
      login.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    }
    toolbar_ = std::make_unique<shell::frmMenu>();
    toolbar_->setAttribute(Qt::WA_DeleteOnClose, false);
    toolbar_->show();
    ASSERT_TRUE(waitForFrame(toolbar_.get()));
    // The window manager has taken the strip out of the work area before any window opens.
    ASSERT_TRUE(waitUntil([&] { return workArea().top() > strip().bottom(); }))
        << "work area " << describe(workArea()).toStdString() << ", toolbar "
        << describe(strip()).toStdString();
    // And Qt has heard of it, as it has long before a user opens a window.
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::primaryScreen()->availableGeometry().top() > 0; }));
  }

  // The toolbar's strip on the screen.
  QRect strip() const { return *frameOnScreen(toolbar_.get()); }

  // Shows `window`, waits for its frame, and checks it.
  void expectClear(QWidget* window, const std::string& what, const QList<const QWidget*>& scrolling = {}) {
    SCOPED_TRACE(what);
    window->show();
    ASSERT_TRUE(waitForFrame(window));
    QApplication::processEvents();
    EXPECT_EQ(frameProblems(window, strip()), QStringList());
    EXPECT_EQ(shownScrollBars(window, scrolling), QStringList());
  }

  shell::SessionGuard session_;
  ui::ScopedScriptedDialogs dialogs;
  std::unique_ptr<shell::frmMenu> toolbar_;
};

// The toolbar stands at the top of the screen and declares its strip, at its full height and thin, so
// the window manager keeps the rows above its bottom edge to it.
TEST_F(WindowManagerLayoutTest, TheToolbarDeclaresItsStripAtBothHeights) {
  EXPECT_EQ(frameProblems(toolbar_.get(), QRect()), QStringList());
  EXPECT_EQ(strip().top(), 0);
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press == 1 ? "thin" : "full again");
    const int before = strip().height();
    toolbar_->Command2_Click();
    ASSERT_TRUE(waitUntil([&] { return strip().height() != before; }));
    EXPECT_TRUE(waitUntil([&] { return workArea().top() == strip().bottom() + 1; }))
        << "work area " << describe(workArea()).toStdString() << ", toolbar "
        << describe(strip()).toStdString();
  }
}

// Each window as its command opens it: its frame below the strip and on the screen, and no scroll bar
// where its content fits (a page of the report preview may well be larger than its view).
TEST_F(WindowManagerLayoutTest, WindowsStandClearOfTheToolbarWithoutNeedlessScrollBars) {
  {
    quotemodel::QuotationWorkspace workspace;
    std::unique_ptr<QWidget> w(quotation::makeQuotationWindow(workspace));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setWindowState(Qt::WindowMaximized);
    w->show();
    ASSERT_TRUE(waitUntil([&] { return w->isMaximized() && frameOnScreen(w.get()); }));
    // Maximised into the work area the strip leaves: its title bar shows below the toolbar.
    ASSERT_TRUE(waitUntil([&] { return frameOnScreen(w.get())->top() >= workArea().top(); }))
        << describe(*frameOnScreen(w.get())).toStdString();
    // The line grid scrolls its columns sideways where the screen is narrower than they are.
    expectClear(w.get(), "the maximised quotation window",
                {pageOf(*static_cast<quotation::frmQ*>(w.get())).hfgQ()});
  }
  {
    shell::frmSet w;
    auto* tabs = w.findChild<ui::TabControl*>();
    for (int t = 0; t < tabs->count(); ++t) {
      tabs->setTab(t);
      expectClear(&w, "系統設定, tab " + std::to_string(t));
    }
  }
  {
    preview::ReportPreview preview(report::ReportDocument(), {QStringLiteral("報表"), {}, {}, {}});
    expectClear(&preview, "the report preview");
  }
  for (const records::Book book : {records::Book::Customers, records::Book::Vendors, records::Book::Staff}) {
    records::frmPrt chooser(book);
    expectClear(&chooser, "the field chooser of book " + std::to_string(int(book)));
  }
  {
    dialogs.answer(ui::Answer::OK);  // an empty book says so on opening
    records::RecordsWorkspace workspace;
    records::RecordEditor w(records::Book::Staff, workspace);
    w.SetPageMode(true);
    w.show();
    ASSERT_TRUE(waitForFrame(&w));
    EXPECT_EQ(frameProblems(&w, strip()), QStringList());
    auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("T19"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(shownScrollBars(memo), QStringList()) << "員工資料's empty 備註";
  }
}

// Whether the window manager has `window` maximised both ways (_NET_WM_STATE).
bool maximisedOnScreen(const QWidget* window) {
  xcb_connection_t* c = connection();
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(window->winId()), atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
      nullptr);
  int found = 0;
  if (r && r->format == 32) {
    const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
      found += v[i] == atom("_NET_WM_STATE_MAXIMIZED_VERT") || v[i] == atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  }
  free(r);
  return found == 2;
}

// Maximised and restored again and again, as a user toggles it: every restored frame lies inside the
// work area to the device pixel, below the toolbar's strip.
TEST_F(WindowManagerLayoutTest, TheQuotationWindowRestoredFromMaximisedStaysInsideTheWorkArea) {
  quotemodel::QuotationWorkspace workspace;
  std::unique_ptr<QWidget> w(quotation::makeQuotationWindow(workspace));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  ASSERT_TRUE(waitUntil([&] { return w->isMaximized() && frameOnScreen(w.get()); }));
  // The window manager has made it what was asked (its _NET_WM_STATE), and the placement has done with
  // it: Qt has its place and it stays a moment.
  const auto settled = [&](bool maximised) {
    std::optional<QRect> before;
    return waitBriefly([&] {
      if (maximisedOnScreen(w.get()) != maximised) return false;
      const std::optional<QRect> now = framedWhereQtHasIt(w.get()) ? frameOnScreen(w.get()) : std::nullopt;
      const bool same = now && now == before;
      before = now;
      if (!same) QTest::qWait(40);
      return same;
    });
  };
  ASSERT_TRUE(settled(true)) << whereIs(w.get()).toStdString();
  QStringList problems;
  for (int round = 1; round <= 20; ++round) {
    w->showNormal();
    ASSERT_TRUE(settled(false)) << "restore " << round << ": " << whereIs(w.get()).toStdString();
    const QRect frame = *frameOnScreen(w.get());
    if (!workArea().contains(frame))
      problems << QStringLiteral("restore %1: frame %2 outside the work area %3")
                      .arg(round)
                      .arg(describe(frame), describe(workArea()));
    for (const QString& p : frameProblems(w.get(), strip()))
      problems << QStringLiteral("restore %1: ").arg(round) + p;
    w->showMaximized();
    ASSERT_TRUE(settled(true)) << "maximise " << round << ": " << whereIs(w.get()).toStdString();
  }
  EXPECT_EQ(problems, QStringList());
}

// Where `dialog`'s frame stands other than centred over `owner`'s frame, moved no more than the work
// area needs to hold it; within a device pixel or two of rounding at a fractional scale.
QStringList offCentre(const QWidget* dialog, const QWidget* owner) {
  const std::optional<QRect> d = frameOnScreen(dialog), o = frameOnScreen(owner);
  if (!d || !o) return {QStringLiteral("no frame reported")};
  QRect expected(QPoint(), d->size());
  expected.moveCenter(o->center());
  const QRect area = workArea();
  if (expected.right() > area.right()) expected.moveRight(area.right());
  if (expected.bottom() > area.bottom()) expected.moveBottom(area.bottom());
  if (expected.left() < area.left()) expected.moveLeft(area.left());
  if (expected.top() < area.top()) expected.moveTop(area.top());
  const int slack = int(std::ceil(2 * dialog->devicePixelRatioF()));
  if (std::abs(d->x() - expected.x()) <= slack && std::abs(d->y() - expected.y()) <= slack) return {};
  return {QStringLiteral("%1 at %2, centred over %3 would be %4")
              .arg(dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className())
                                                  : dialog->objectName(),
                   describe(*d), describe(*o), describe(expected))};
}

// Runs `open`, which leads to a message box, and checks the box once it and its owner (`owner()`) have
// their frames: centred over the owner, clear of the toolbar's `strip`, saying `text` where given. The box is
// closed from the event loop it runs, so the check waits in no loop of its own inside it.
QStringList boxOver(const std::function<void()>& open, const std::function<const QWidget*()>& owner,
                    const QRect& strip, const QString& text = {}) {
  QStringList problems;
  bool seen = false;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(top);
      if (!box || !box->isVisible() || !owner()) continue;
      const auto framed = [](const QWidget* x) {
        const std::optional<QRect> f = frameOnScreen(x);
        return f && clientOnScreen(x).topLeft() != QPoint() && x->isVisible();
      };
      if (!framed(box) || !framed(owner())) return;
      seen = true;
      timer.stop();
      problems << offCentre(box, owner()) + frameProblems(box, strip);
      if (!text.isEmpty() && box->text() != text) problems << box->text();
      box->done(0);
      return;
    }
  });
  timer.start();
  open();
  if (!waitUntil([&] { return seen && !QApplication::activeModalWidget(); })) problems << "no box shown";
  return problems;
}

// Each record book's messages and choosers open centred over the book: the message an empty book gives
// as it opens comes once the book is on the screen, over it; a message of its buttons, the print kind
// chooser and the field chooser the same.
TEST_F(WindowManagerLayoutTest, TheBooksMessagesAndChoosersOpenOverTheBook) {
  ui::QtDialogs real;
  ui::Dialogs* scripted = ui::setDialogs(&real);
  for (const records::Book book : {records::Book::Customers, records::Book::Vendors, records::Book::Staff}) {
    SCOPED_TRACE("book " + std::to_string(int(book)));
    records::RecordsWorkspace workspace;
    std::unique_ptr<records::RecordEditor> w;
    const QStringList opening = boxOver(
        [&] {
          w = std::make_unique<records::RecordEditor>(book, workspace);
          w->show();
        },
        [&] { return w.get(); }, strip(), QStringLiteral("所選編號無記錄"));
    EXPECT_EQ(opening, QStringList()) << "所選編號無記錄";
    ASSERT_TRUE(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto* edit = w->findChild<QAbstractButton*>(QStringLiteral("cmdEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(boxOver([&] { edit->click(); }, [&] { return w.get(); }, strip()), QStringList())
        << "a button's message";
    if (book != records::Book::Staff) {
      records::frmPsel kinds(book, w.get());
      kinds.show();
      ASSERT_TRUE(waitForFrame(&kinds));
      EXPECT_EQ(offCentre(&kinds, w.get()) + frameProblems(&kinds, strip()), QStringList()) << "frmPsel";
    }
    records::frmPrt fields(book, w.get());
    fields.show();
    ASSERT_TRUE(waitForFrame(&fields));
    EXPECT_EQ(offCentre(&fields, w.get()) + frameProblems(&fields, strip()), QStringList()) << "frmPrt";
  }
  ui::setDialogs(scripted);
}

// What a window was mapped with, caught as its native window is shown (after the placement, right
// before the map): the frame the window manager had given it by then (_NET_FRAME_EXTENTS, device pixels;
// none where it had given none), the frame the program counted (frameOf) and the client area.
struct AtMapping {
  std::vector<uint32_t> given;
  QMargins counted;
  QRect client;
};

class MappingRecorder : public QObject {
 public:
  MappingRecorder() { qApp->installEventFilter(this); }
  ~MappingRecorder() override { qApp->removeEventFilter(this); }
  std::optional<AtMapping> of(const QWidget* w) const {
    const auto found = seen_.find(w);
    return found == seen_.end() ? std::nullopt : std::optional<AtMapping>(found->second);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    // The window's Show comes first: its native window's is watched from here, after every filter of the
    // application (the placement's among them).
    if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow() && w->windowHandle()) {
      w->windowHandle()->removeEventFilter(this);
      w->windowHandle()->installEventFilter(this);
      natives_[w->windowHandle()] = w;
    } else if (const auto n = natives_.find(watched); n != natives_.end() && n->second) {
      const QWidget* w = n->second;
      seen_[w] = {cardinals(xcb_window_t(w->winId()), "_NET_FRAME_EXTENTS"), ui::frameOf(w), w->geometry()};
    }
    return false;
  }

 private:
  std::map<QObject*, QPointer<QWidget>> natives_;
  std::map<const QWidget*, AtMapping> seen_;
};

// Where `window` was mapped otherwise than with the window manager's own frame, at the place it keeps: the
// window manager gave no frame before the map, the frame counted is not the one drawn, or the window was
// moved after it was mapped.
QStringList notPlacedOnce(const QWidget* window, const MappingRecorder& recorder) {
  const std::optional<AtMapping> at = recorder.of(window);
  if (!at) return {"never mapped"};
  const std::vector<uint32_t> drawn = cardinals(xcb_window_t(window->winId()), "_NET_FRAME_EXTENTS");
  if (at->given.size() != 4) return {"no frame given before the map"};
  QStringList problems;
  if (drawn != at->given)
    problems << QStringLiteral(
                    "frame given before the map (%1, %2, %3, %4) is not the one drawn (%5, %6, %7, %8)")
                    .arg(at->given[0])
                    .arg(at->given[2])
                    .arg(at->given[1])
                    .arg(at->given[3])
                    .arg(drawn[0])
                    .arg(drawn[2])
                    .arg(drawn[1])
                    .arg(drawn[3]);
  // The frame in the windows' pixels, each side rounded up, as the placement counts it.
  const qreal dpr = window->devicePixelRatioF();
  const auto px = [dpr](uint32_t device) { return int(std::ceil(device / dpr - 1e-9)); };
  const QMargins real(px(drawn[0]), px(drawn[2]), px(drawn[1]), px(drawn[3]));
  if (at->counted != real)
    problems << QStringLiteral("counted a frame of (%1, %2, %3, %4) for one of (%5, %6, %7, %8)")
                    .arg(at->counted.left())
                    .arg(at->counted.top())
                    .arg(at->counted.right())
                    .arg(at->counted.bottom())
                    .arg(real.left())
                    .arg(real.top())
                    .arg(real.right())
                    .arg(real.bottom());
  // Its place; its size is its layout's and the window manager's (a device pixel at a fractional scale).
  if (window->geometry().topLeft() != at->client.topLeft())
    problems << QStringLiteral("mapped at %1, then placed again at %2")
                    .arg(describe(at->client), describe(window->geometry()));
  return problems;
}

// The window manager is asked for the frame before a window is mapped: each window is sized and placed with
// the frame it then gets, is mapped where it stays, and is not placed a second time. Choosers, a message box
// (its size fixed as it shows, so no grip at its foot) and a window that fills the screen.
TEST_F(WindowManagerLayoutTest, AWindowIsPlacedOnceWithTheFrameTheWindowManagerGivesBeforeTheMap) {
  MappingRecorder recorder;
  records::frmPrt fields(records::Book::Customers);
  QMessageBox box(QMessageBox::Information, QStringLiteral("訊息"), QStringLiteral("所選編號無記錄"),
                  QMessageBox::Ok, &fields);
  box.setWindowModality(Qt::NonModal);
  records::frmPsel kinds(records::Book::Customers, &fields);
  preview::ReportPreview preview(report::ReportDocument(), {QStringLiteral("報表"), {}, {}, {}});
  const std::vector<std::pair<std::string, QWidget*>> windows{{"the field chooser", &fields},
                                                              {"a message over it", &box},
                                                              {"the print kind chooser over it", &kinds},
                                                              {"the report preview", &preview}};
  const auto showAndCheck = [&](QWidget* window) {
    window->show();
    ASSERT_TRUE(waitForFrame(window));
    // Long enough for a second placement, which would come once the window manager reports the frame.
    QTest::qWait(150);
    EXPECT_EQ(notPlacedOnce(window, recorder), QStringList());
    EXPECT_EQ(frameProblems(window, strip()), QStringList());
  };
  for (const auto& [what, window] : windows) {
    SCOPED_TRACE(what);
    showAndCheck(window);
    if (window != &fields) window->hide();
  }
  // Shown again where it was: Qt has nothing to move, and the window is mapped where it stood.
  SCOPED_TRACE("the print kind chooser shown again");
  showAndCheck(&kinds);
}

// The quotation window shows its client area whole, with no scroll bar, wherever its controls fit at the
// least size its layout takes; a window lower than that scrolls only as far as its lowest control is cut.
// Sizes as a user gives them in the screen's device pixels, before the window is shown and after, some
// narrower than the layout so that a sideways bar takes its strip of the height, and the least height
// itself with a pixel either side of it.
TEST_F(WindowManagerLayoutTest, TheQuotationWindowAtItsLeastHeightDoesNotScroll) {
  const qreal dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
  const auto logical = [dpr](int width, int height) {
    return QSize(qRound(width / dpr), qRound(height / dpr));
  };
  const struct {
    int width, height;  // device pixels
  } sizes[] = {{1352, 420}, {1352, 440}, {1352, 400}, {1300, 430},
               {1352, 250}, {1100, 420}, {760, 300},  {760, 200}};

  quotemodel::QuotationWorkspace workspace;
  const auto open = [&](QSize size) {
    auto* q = static_cast<quotation::frmQ*>(quotation::makeQuotationWindow(workspace));
    q->setAttribute(Qt::WA_DeleteOnClose, false);
    q->setWindowState(Qt::WindowNoState);
    if (size.isValid()) q->resize(size);
    q->show();
    return std::unique_ptr<quotation::frmQ>(q);
  };
  // Until the window manager has answered a size: the client area on the X server as large as Qt has the
  // window. A few seconds on a loaded machine; past that, what each side has is the failure.
  const auto sized = [dpr](const QWidget* w) {
    const auto answered = [&] {
      const QRect x = clientOnScreen(w);
      return w->isVisible() && frameOnScreen(w) && std::abs(x.width() - qRound(w->width() * dpr)) <= 1 &&
             std::abs(x.height() - qRound(w->height() * dpr)) <= 1;
    };
    const bool done = QTest::qWaitFor(answered, 20'000);
    QCoreApplication::processEvents();
    return done ? ::testing::AssertionSuccess()
                : ::testing::AssertionFailure()
                      << "the window manager has " << describe(clientOnScreen(w)).toStdString() << ", Qt "
                      << w->width() << "x" << w->height();
  };
  // The page the controls scroll on, and how far its lowest control reaches below the client area.
  const auto check = [&](quotation::frmQ& w, const QSize& asked, const char* when) {
    SCOPED_TRACE(QStringLiteral("%1x%2 %3, window %4x%5")
                     .arg(asked.width())
                     .arg(asked.height())
                     .arg(QLatin1String(when))
                     .arg(w.width())
                     .arg(w.height())
                     .toStdString());
    EXPECT_NEAR(w.height(), asked.height(), 1);
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("clientScroll"));
    ASSERT_NE(scroll, nullptr);
    const QWidget* page = scroll->widget();
    // The splitter is a drag strip that reaches past the bottom as designed; it draws nothing.
    const QWidget* splitter = pageOf(w).fme();
    int lowest = 0;
    for (const QWidget* c : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (c != splitter && c->isVisibleTo(page)) lowest = std::max(lowest, c->geometry().bottom() + 1);
    const int view = scroll->viewport()->height();
    const QScrollBar* bar = scroll->verticalScrollBar();
    if (lowest <= view)
      EXPECT_FALSE(bar->isVisible()) << "scrolls " << bar->maximum() << " px with every control inside its "
                                     << view << " px";
    else
      EXPECT_TRUE(bar->isVisible() && bar->maximum() == lowest - view)
          << "scrolls " << (bar->isVisible() ? bar->maximum() : 0) << " px to a control cut by "
          << lowest - view << " px";
    const ui::FlexGrid* grid = pageOf(w).hfgQ();
    EXPECT_GE(grid->height(), 4 * ui::twipsToPixelsY(grid->rowHeight(0))) << "the grid's header and lines";
  };

  // Sized by the user once shown; lower than all the rest, it tells the least height the page takes.
  std::unique_ptr<quotation::frmQ> w = open({});
  ASSERT_TRUE(sized(w.get()));
  const auto resizeShown = [&](const QSize& size) {
    w->resize(size);
    EXPECT_TRUE(sized(w.get())) << "asked " << size.width() << "x" << size.height();
  };
  for (const auto& s : sizes) {
    resizeShown(logical(s.width, s.height));
    check(*w, logical(s.width, s.height), "after it is shown");
  }
  resizeShown(logical(1352, 150));
  auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("clientScroll"));
  ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
  const int least = w->height() - scroll->height() + scroll->widget()->height();
  // The page-end panel opened over a low window is scrolled to whole, and the bar goes with it.
  w->TogglePageEndPanel();
  QCoreApplication::processEvents();
  check(*w, w->size(), "with the page-end panel");
  const QSize atLeast(logical(1352, 0).width(), least);
  resizeShown(atLeast);
  check(*w, atLeast, "with the page-end panel");
  w->TogglePageEndPanel();
  QCoreApplication::processEvents();
  check(*w, atLeast, "the page-end panel closed");
  for (int height : {least - 1, least, least + 1}) {
    resizeShown(QSize(atLeast.width(), height));
    check(*w, w->size(), "after it is shown");
  }
  w.reset();

  // Sized before it is shown, as a window placed by the program is.
  for (const QSize size : {logical(1352, 420), logical(1352, 250), logical(760, 300),
                           QSize(atLeast.width(), least - 1), atLeast}) {
    w = open(size);
    ASSERT_TRUE(sized(w.get()));
    check(*w, size, "before it is shown");
    EXPECT_EQ(frameProblems(w.get(), strip()), QStringList());
  }
}

// A file dialog, the real one, opened over the toolbar.
TEST_F(WindowManagerLayoutTest, TheFileDialogStandsClearOfTheToolbar) {
  QTemporaryDir folder;
  ui::QtDialogs real;
  ui::Dialogs* scripted = ui::setDialogs(&real);
  const QStringList problems = test::checkModal<QFileDialog>(
      [&] {
        ui::dialogs().openFile({{}, folder.path(), {{"*.*", "*.*"}}, 1, {}, {}});
      },
      [](QWidget* d) { return waitForFrame(d); },
      [this](QFileDialog* d) { return frameProblems(d, strip()); });
  ui::setDialogs(scripted);
  EXPECT_EQ(problems, QStringList());
}

// Each push button the keyboard reaches shows the style's focus mark (focus_marks.h).
TEST_F(WindowManagerLayoutTest, AButtonReachedByTheKeyboardShowsItsFocus) {
  test::checkFocusMarks([](QWidget* w) { return waitForFrame(w); },
                        [](const std::function<bool()>& done) { return waitUntil(done); });
}

}  // namespace
}  // namespace tavo

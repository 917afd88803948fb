// Every window fits the screen and shows no two controls over each other, on a 1366x768 screen at 100%,
// a 1920x1080 screen at 150% and a 1366x768 screen at 150%, where a window that cannot hold its controls
// scrolls them; with TAVO3_SCREENSHOT_DIR set, pictures of them are kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "focus_marks.h"
#include "layout_check.h"
#include "library/frmEm.h"
#include "library/frmEng.h"
#include "library/library.h"
#include "modal_check.h"
#include "platform/preview/preview.h"
#include "platform/ui/busyindicator.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/windows.h"
#include "quotation/frmAddw.h"
#include "quotation/frmCal.h"
#include "quotation/frmQ.h"
#include "quotation/frmXlSet.h"
#include "quotation_page.h"
#include "quotefile/autosave.h"
#include "quotemodel/quotationworkspace.h"
#include "records/core/vendorlinks.h"
#include "records/frmPrt.h"
#include "records/frmPsel.h"
#include "records/frmWP.h"
#include "records/recordBooks.h"
#include "records_page.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"
#include "shell/frmLogin.h"
#include "shell/frmMenu.h"
#include "shell/frmSet.h"
#include "shell/frmSplash.h"
#include "shell/withDialogs.h"
#include "shell_page.h"

using tavo::test::page;
using tavo::test::splashPage;

namespace tavo {
namespace {

using namespace tavo::shell;

// Another program holding the program folder's running mark, as a second start beside a running one
// finds it: a quotation window opened meanwhile pauses its autosave and says so in its status bar.
class AnotherProgramRunning {
 public:
  AnotherProgramRunning() {
    fd_ = ::open(QFile::encodeName(test::programFolder() + "/session.lock").constData(),
                 O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) guard_.emplace();
    session().autoSave.on = true;
  }
  ~AnotherProgramRunning() {
    guard_.reset();
    if (fd_ >= 0) ::close(fd_);
  }
  AnotherProgramRunning(const AnotherProgramRunning&) = delete;
  AnotherProgramRunning& operator=(const AnotherProgramRunning&) = delete;
  bool paused() const { return guard_ && guard_->besideAnother(); }

 private:
  int fd_ = -1;
  std::optional<quotefile::SessionGuard> guard_;
};

// The autosave-paused status of `w`, null while it shows none.
const QLabel* shownAutosaveStatus(const QWidget* w) {
  const auto* label = w->findChild<QLabel*>(QStringLiteral("lbAutosaveStatus"));
  return label && label->isVisibleTo(w) ? label : nullptr;
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    if (screen != QSize(1366, 768) && screen != QSize(1280, 720) && screen != QSize(910, 512))
      GTEST_SKIP() << "runs on the screens its CTest entries give it";
    // The program's start-up: its fonts and Qt's texts in Chinese.
    installFonts();
    ui::installTranslations(*qApp);
    ASSERT_TRUE(shell::prepareProgramFolder());
    session_->mainDatabase = openMainDatabaseIn(test::programFolder());
    session_->user.rights = 4095;
    ui::keepWindowsClear(qApp);
    ui::showKeyboardFocusMarks(qApp);
    // The toolbar over every window, as after a login: no window may open under it.
    toolbar_ = std::make_unique<shell::frmMenu>();
    toolbar_->setAttribute(Qt::WA_DeleteOnClose, false);
    toolbar_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toolbar_.get()));
  }

  // "100", "150" or "150-small", for the pictures' names.
  static QString scale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return QString::number(qRound(screen->devicePixelRatio() * 100)) +
           (screen->geometry().height() < 600 ? QStringLiteral("-small") : QString());
  }

  // Shows `window` and checks it, and every tab of its tab control when it has one.
  void check(QWidget* window, const QString& name, const QList<const QWidget*>& except = {}) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* tabs = window->findChild<ui::TabControl*>();
    const int count = tabs ? tabs->count() : 1;
    for (int t = 0; t < count; ++t) {
      if (tabs) tabs->setTab(t);
      QApplication::processEvents();
      const QString part = tabs ? QStringLiteral("%1-tab%2").arg(name).arg(t) : name;
      EXPECT_EQ(test::layoutProblems(window, except), QStringList()) << part.toStdString();
      EXPECT_EQ(test::cutTexts(window), QStringList()) << part.toStdString();
      EXPECT_EQ(test::cutByWindow(window), QStringList()) << part.toStdString();
      EXPECT_EQ(test::unreachable(window), QStringList()) << part.toStdString();
      test::saveScreenshot(window, part + "-" + scale());
    }
  }

  void checkQuotationWindow(const QString& suffix);

  SessionGuard session_;
  ui::ScopedScriptedDialogs dialogs;
  std::unique_ptr<shell::frmMenu> toolbar_;
};

// The check itself: it finds a window too large for the screen and two controls over each other, and
// leaves out what is hidden, what shows nothing, and a control's own parts.
TEST_F(LayoutTest, TheCheckFindsOverlapsAndOversizedWindows) {
  QWidget window;
  window.resize(400, 300);
  auto* ok = new QPushButton(QStringLiteral("確定"), &window);
  ok->setGeometry(10, 10, 100, 30);
  auto* cancel = new QPushButton(QStringLiteral("取消"), &window);
  cancel->setGeometry(105, 10, 100, 30);  // 5 pixels over 確定
  auto* touching = new QLineEdit(&window);
  touching->setGeometry(10, 39, 100, 24);  // one pixel row shared with 確定: rounding, not an overlap
  auto* hidden = new QLineEdit(&window);
  hidden->setGeometry(10, 10, 100, 24);
  hidden->hide();
  auto* empty = new QLabel(&window);
  empty->setGeometry(0, 0, 400, 300);
  auto* tabs = new ui::TabControl(&window);
  tabs->setGeometry(10, 80, 380, 200);
  auto* page0 = new QWidget;
  auto* page1 = new QWidget;
  tabs->addTab(page0, "a");
  tabs->addTab(page1, "b");
  (new QLineEdit(page0))->setGeometry(10, 10, 100, 24);
  (new QLineEdit(page1))->setGeometry(10, 10, 100, 24);  // on the page not shown
  auto* combo = new QComboBox(&window);
  combo->setEditable(true);  // its own text box lies over it
  combo->setGeometry(250, 10, 100, 24);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QStringList problems = test::layoutProblems(&window);
  ASSERT_EQ(problems.size(), 1) << problems.join(" / ").toStdString();
  EXPECT_TRUE(problems[0].contains(QStringLiteral("確定")) && problems[0].contains(QStringLiteral("取消")))
      << problems[0].toStdString();
  EXPECT_EQ(test::layoutProblems(&window, {cancel}), QStringList());
  EXPECT_EQ(test::cutTexts(&window), QStringList());
  auto* cutLabel = new QLabel(QStringLiteral("使用者名稱(&U):"), &window);
  cutLabel->setGeometry(10, 290, 30, 20);
  cutLabel->show();
  const QStringList cut = test::cutTexts(&window);
  ASSERT_EQ(cut.size(), 1);
  EXPECT_TRUE(cut[0].startsWith(QStringLiteral("QLabel \"使用者名稱(&U):\""))) << cut[0].toStdString();

  // A window its layout sizes is left to the desktop to keep on the screen, so this one stays too tall.
  new QHBoxLayout(&window);
  const QSize screen = window.screen()->availableGeometry().size();
  window.resize(screen.width() / 2, screen.height());
  window.move(0, 0);
  QApplication::processEvents();
  EXPECT_EQ(test::layoutProblems(&window, {cancel}).size(), 1) << "taller than the screen";
}

// A window given a size before it shows that is too small for its controls (its own sizing in progress)
// holds them at the show: it grows, and its controls stay on it rather than on a scrolling page.
TEST_F(LayoutTest, ASizeGivenBeforeTheShowMakesNoScrollingPage) {
  QWidget window;
  window.resize(120, 40);
  auto* ok = new QPushButton(QStringLiteral("確定"), &window);
  ok->setGeometry(10, 60, 100, 30);
  auto* name = new QLineEdit(&window);
  name->setGeometry(150, 10, 100, 24);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(ok->parentWidget(), &window);
  EXPECT_EQ(window.findChild<QScrollArea*>(QStringLiteral("windowScroll")), nullptr);
  EXPECT_GE(window.width(), 250);
  EXPECT_GE(window.height(), 90);
}

// A window whose frame reaches one pixel row into the toolbar is found; shown again, it is placed below
// the toolbar, clear of it even for a desktop that draws the title bar above the client area; one too
// tall for the room below goes beside it.
TEST_F(LayoutTest, TheCheckFindsAFrameUnderTheToolbarAndTheShowMovesItClear) {
  const QRect toolbar = ui::reservedScreenArea();
  ASSERT_FALSE(toolbar.isEmpty());
  QWidget window;
  window.resize(500, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.move(toolbar.x() - 250, toolbar.bottom());
  QApplication::processEvents();
  const QStringList problems = test::layoutProblems(&window);
  ASSERT_EQ(problems.size(), 1) << problems.join(" / ").toStdString();
  EXPECT_TRUE(problems[0].contains(QStringLiteral("under the toolbar"))) << problems[0].toStdString();

  window.hide();
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(test::layoutProblems(&window), QStringList());
  EXPECT_GT(window.geometry().top() - ui::desktopFrameAllowance().top(), toolbar.bottom());

  const QRect available = window.screen()->availableGeometry();
  window.hide();
  window.resize(300, available.height() - ui::desktopFrameAllowance().top() -
                         ui::desktopFrameAllowance().bottom() - 20);
  window.move(toolbar.x(), 0);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(test::layoutProblems(&window), QStringList());
  EXPECT_LT(ui::outerRect(&window).right(), toolbar.left());
}

// A window that fills the screen (the report preview) opens below the toolbar across the whole width, or,
// where it needs more height than the room below holds, beside it at the whole height.
// At a fractional scale the client area's position and size are each rounded to the nearest device pixel,
// so a frame placed on the work area's edge can end a pixel past it: it is moved back a pixel where the
// area has the room, else made a pixel smaller; a window larger than the area by more than rounding is
// left as it is. A 1366x768 screen at 150 %, the work area below a strip of 62 device pixels, and the
// frame openbox draws round a window that can be resized (device pixels).
TEST(FrameRounding, EveryFrameLiesInsideTheWorkAreaToTheDevicePixel) {
  const QRect area(0, 62, 1366, 706);
  const QMargins frame(1, 20, 1, 5);
  const struct Case {
    const char* what;
    qreal dpr;
    QRect client, expected;
  } cases[] = {
      {"inside", 1.5, QRect(100, 100, 600, 300), QRect(100, 100, 600, 300)},
      {"a pixel past the foot, room above: raised", 1.5, QRect(100, 56, 600, 453), QRect(100, 55, 600, 453)},
      {"a pixel past the foot, none above: a pixel lower", 1.5, QRect(100, 55, 600, 454),
       QRect(100, 55, 600, 453)},
      {"a pixel into the strip, room below: lowered", 1.5, QRect(100, 54, 600, 300),
       QRect(100, 55, 600, 300)},
      {"a pixel past the right edge: to the left", 1.5, QRect(301, 100, 609, 300), QRect(300, 100, 609, 300)},
      {"far too tall: kept", 1.5, QRect(100, 55, 600, 800), QRect(100, 55, 600, 800)},
      {"whole pixels, a pixel past the foot", 1.0, QRect(100, 84, 600, 680), QRect(100, 83, 600, 680)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect r = ui::insideToTheDevicePixel(c.client, frame, c.dpr, area);
    EXPECT_EQ(r, c.expected);
    if (c.expected.height() < 800) {
      const QRect device(QPoint(qRound(r.x() * c.dpr), qRound(r.y() * c.dpr)),
                         QSize(qRound(r.width() * c.dpr), qRound(r.height() * c.dpr)));
      EXPECT_TRUE(area.contains(device.marginsAdded(frame)));
    }
  }
}

TEST_F(LayoutTest, AWindowFillingTheScreenOpensBelowTheToolbarOrBesideIt) {
  const QRect toolbar = ui::reservedScreenArea();
  ASSERT_FALSE(toolbar.isEmpty());
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const QMargins frame = ui::desktopFrameAllowance();
  const struct {
    const char* what;
    int leastHeight;  // of the client area
    bool below;
  } cases[] = {{"low", 100, true},
               {"as tall as the screen", available.height() - frame.top() - frame.bottom() - 4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("關閉")));
    window.setMinimumSize(100, c.leastHeight);
    ui::fillScreenClear(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(test::placementProblems(&window), QStringList());
    const QRect outer = ui::outerRect(&window);
    EXPECT_EQ(outer.bottom(), available.bottom());
    EXPECT_EQ(outer.left(), available.left());
    if (c.below) {
      EXPECT_EQ(outer.top(), toolbar.bottom() + 1);
      EXPECT_EQ(outer.right(), available.right());
    } else {
      EXPECT_EQ(outer.top(), available.top());
      EXPECT_EQ(outer.right(), toolbar.left() - 1);
    }
  }
}

TEST_F(LayoutTest, LoginAndToolbar) {
  auto* login = new shell::frmLogin;
  check(login, "frmLogin");
  login->setAttribute(Qt::WA_DeleteOnClose, false);
  delete login;
  shell::frmMenu menu;
  check(&menu, "frmMenu");
}

// The splash with its picture; the toolbar's pictures are in the login and toolbar case.
TEST_F(LayoutTest, SplashPicture) {
  shell::frmSplash splash;
  splashPage(splash).Timer1()->stop();  // no login window over it
  check(&splash, "frmSplash");
}

TEST_F(LayoutTest, SettingsWindow) {
  shell::frmSet w;
  check(&w, "frmSet");
  // Every caption of the rights grid shows whole between the three pixels the grid keeps either side:
  // a caption over two columns has both.
  ui::FlexGrid* grid = test::settingsPage(w).hfgSec();
  for (int r = 0; r < 2; ++r)
    for (int c = 2; c <= 13; ++c) {
      const auto [first, last] = grid->mergedRange(r, c);
      int room = -6;
      for (int k = first; k <= last; ++k) room += ui::twipsToPixelsX(grid->colWidth(k));
      EXPECT_LE(grid->fontMetrics().horizontalAdvance(grid->textMatrix(r, c)), room)
          << grid->textMatrix(r, c).toStdString();
    }
  int columns = 0;
  for (int c = 2; c <= 13; ++c) {
    EXPECT_LE(grid->colWidth(c), 900) << "about the width the window gives it";
    columns += ui::twipsToPixelsX(grid->colWidth(c));
  }
  // No column is cut off at the right: 系統設定 shows beside the rest.
  EXPECT_LE(ui::twipsToPixelsX(grid->colWidth(1)) + columns, grid->contentsRect().width());
}

TEST_F(LayoutTest, LibraryWindowAndItsListEditor) {
  auto* w = new library::frmEng;
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  check(w, "frmEng");
  delete w;

  library::frmEm em(library::ListKind::WorkTypes, QColor(192, 192, 192));
  check(&em, "frmEm");
  em.cmdNew_Click();  // the entry panel below the list
  check(&em, "frmEm-entry");
}

TEST_F(LayoutTest, RecordBooksInBothModes) {
  const struct {
    records::Book book;
    const char* name;
  } books[] = {{records::Book::Customers, "frmCus"},
               {records::Book::Vendors, "frmPro"},
               {records::Book::Staff, "frmEmp"}};
  for (const auto& b : books) {
    dialogs.answer(ui::Answer::OK);  // an empty book says so on opening
    records::RecordsWorkspace books;
    records::RecordEditor w(b.book, books);
    check(&w, QString::fromLatin1(b.name));
    // The simple mode ends above the detail form, whatever the frame takes of the window.
    EXPECT_GE(page(w).Frame1()->y(), w.height()) << b.name;
    w.SetPageMode(true);
    check(&w, QString::fromLatin1(b.name) + "-page");
    // The page mode ends a margin below the detail form: no empty strip under it. On a screen too low
    // for the page, the page scrolls in the window and ends there.
    const int below =
        page(w).Frame1()->parentWidget()->height() - (page(w).Frame1()->y() + page(w).Frame1()->height());
    EXPECT_GE(below, 0) << b.name;
    EXPECT_LE(below, ui::twipsToPixelsY(150)) << b.name;
    w.SetPageMode(false);
    QApplication::processEvents();
    EXPECT_GE(page(w).Frame1()->y(), w.height()) << b.name << " back in the simple mode";
  }
}

TEST_F(LayoutTest, StatisticsWindow) {
  quotation::frmCal w;
  quotereports::StatisticsView view;
  view.visible.fill(true);
  view.rows.push_back({"", "       區    域", "小 計", "成本複計", "毛 利", "平均比例", "佔總價比"});
  for (const char* area : {"客廳", "主臥室", "次臥室", "廚房", "浴室"})
    view.rows.push_back({"", QString::fromUtf8(area), "1234567.5", "987654.25", "246913.25", "1.25", "20%"});
  view.rows.push_back({"", " 合 計 ", "6172837.5", "4938271.25", "1234566.25", "1.25", "100%"});
  view.hasTotalRow = true;
  w.showStatistics(view);
  check(&w, "frmCal");
}

// The quotation window as restored, with its page-end panel and small; also with the autosave paused,
// its status bar below the client area.
TEST_F(LayoutTest, QuotationWindowFullAndSmall) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "autosave paused" : "autosave running");
    std::optional<AnotherProgramRunning> other;
    if (paused) {
      other.emplace();
      ASSERT_TRUE(other->paused());
    }
    checkQuotationWindow(paused ? "-paused" : "");
  }
}

void LayoutTest::checkQuotationWindow(const QString& suffix) {
  quotemodel::QuotationWorkspace workspace;
  auto* w = static_cast<quotation::frmQ*>(quotation::makeQuotationWindow(workspace));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(shownAutosaveStatus(w) != nullptr, !suffix.isEmpty());
  // As restored from maximized: the size it opens with, which a desktop then maximizes.
  w->setWindowState(Qt::WindowNoState);
  check(w, "frmQ" + suffix);
  // The category box shows a category's whole name.
  if (pageOf(*w).cbK()->findText(QStringLiteral("住宅裝修")) < 0)
    pageOf(*w).cbK()->addItem(QStringLiteral("住宅裝修"));
  EXPECT_EQ(test::cutEntries(pageOf(*w).cbK()), QStringList());
  // The drop-down lists of works and areas give their rows room around the text.
  pageOf(*w).Ls()->addItem(QStringLiteral("木作工程"));
  EXPECT_GE(pageOf(*w).Ls()->sizeHintForRow(0), pageOf(*w).Ls()->fontMetrics().height() + 6);
  w->TogglePageEndPanel();
  // The panel lies over the grid.
  check(w, "frmQ-pageend" + suffix, {static_cast<const QWidget*>(pageOf(*w).hfgQ())});
  w->TogglePageEndPanel();
  // A small window: the header's fields keep their places and the window scrolls to them.
  w->resize(640, 420);
  // Where the user then puts it: the show placed it for its full size.
  ui::keepClear(w);
  QApplication::processEvents();
  check(w, "frmQ-small" + suffix);
  delete w;
}

// Maximised, as the toolbar opens it, with the autosave running and paused: the window is no larger than
// the screen and does not scroll: the grid gives up height, so the header, the status row with its
// totals and 頁尾備註>> show without scrolling, above the status bar; every control of the page end can
// be scrolled into view, and the grid's last columns come into view in the grid. Ctrl+Tab takes the focus
// from the grid to 頁尾備註>>, and Ctrl+Shift+Tab back to the tree.
TEST_F(LayoutTest, QuotationWindowMaximisedReachesEveryControl) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "autosave paused" : "autosave running");
    std::optional<AnotherProgramRunning> other;
    if (paused) other.emplace();
    quotemodel::QuotationWorkspace workspace;
    auto* w = static_cast<quotation::frmQ*>(quotation::makeQuotationWindow(workspace));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::processEvents();
    ASSERT_TRUE(w->isMaximized());
    const QLabel* status = shownAutosaveStatus(w);
    ASSERT_EQ(status != nullptr, paused);
    EXPECT_EQ(test::unreachable(w), QStringList());
    EXPECT_EQ(test::layoutProblems(w), QStringList());

    auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("clientScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    const QRect view(scroll->viewport()->mapTo(w, QPoint(0, 0)), scroll->viewport()->size());
    const auto p = pageOf(*w);
    const QList<const QWidget*> inView{p.cmdC(),   p.txtCn(),  p.cbSal(), p.txtQD(), p.DTP(),
                                       p.lbPath(), p.lbSumT(), p.lbScT(), p.hfgQ(),  p.cmdPe()};
    for (const QWidget* c : inView) {
      const QRect at(c->mapTo(w, QPoint(0, 0)), c->size());
      EXPECT_TRUE(view.contains(at)) << c->objectName().toStdString() << " at " << at.y() << "+"
                                     << at.height() << " in " << view.y() << "+" << view.height();
      if (status) {
        const QRect bar(w->statusBar()->mapTo(w, QPoint(0, 0)), w->statusBar()->size());
        EXPECT_FALSE(at.intersects(bar)) << c->objectName().toStdString() << " under the status bar";
      }
    }
    EXPECT_GE(p.hfgQ()->height(), 4 * ui::twipsToPixelsY(p.hfgQ()->rowHeight(0))) << "a few lines";

    ui::FlexGrid* grid = p.hfgQ();
    for (int col : {10, 11}) {
      grid->setLeftCol(col);
      QApplication::processEvents();
      const QRect cell = grid->cellRect(1, col);
      EXPECT_TRUE(grid->rect().contains(cell)) << "column " << col;
    }
    grid->setLeftCol(1);

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(grid->isAncestorOf(w->focusWidget()));
    QTest::keyClick(w->focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w->focusWidget(), p.cmdPe());
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(p.tv()->isAncestorOf(w->focusWidget()) || w->focusWidget() == p.tv());

    const QString suffix = paused ? QStringLiteral("-paused-") : QStringLiteral("-");
    test::saveScreenshot(w, "frmQ-maximised" + suffix + scale());
    w->TogglePageEndPanel();
    QApplication::processEvents();
    EXPECT_EQ(test::unreachable(w), QStringList()) << "with the page end";
    test::saveScreenshot(w, "frmQ-maximised-pageend" + suffix + scale());
    delete w;
  }
}

// Each push button the keyboard reaches shows the style's focus mark (focus_marks.h).
TEST_F(LayoutTest, AButtonReachedByTheKeyboardShowsItsFocus) {
  test::checkFocusMarks(
      [](QWidget* w) { return QTest::qWaitForWindowExposed(w); },
      [](const std::function<bool()>& done) { return QTest::qWaitFor(done, test::kHangLimitMs); });
}

// The offscreen platform's dialogs are on the screen once exposed.
template <class D>
QStringList checkModal(const std::function<void()>& open, const std::function<QStringList(D*)>& checks) {
  return test::checkModal<D>(
      open, [](QWidget* d) { return QTest::qWaitForWindowExposed(d); }, checks);
}

// Every window and dialog of the program, made as its command makes it: each shows every control it
// places whole inside its client area, and stands on the screen clear of the toolbar. The message boxes,
// the input box, the file dialog and the progress box are the real ones, opened while the toolbar is
// the active window, as an empty book's message is when its toolbar button opens it.
TEST_F(LayoutTest, EveryWindowAndDialogHoldsItsControlsClearOfTheToolbar) {
  const auto holds = [](QWidget* w, const QString& name) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << name.toStdString();
    QApplication::processEvents();
    EXPECT_EQ(test::cutByWindow(w), QStringList()) << name.toStdString();
    EXPECT_EQ(test::placementProblems(w), QStringList()) << name.toStdString();
    EXPECT_EQ(test::unreachable(w), QStringList()) << name.toStdString();
    test::saveScreenshot(w, name + "-" + scale());
  };
  {
    auto* login = new shell::frmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose, false);
    holds(login, "frmLogin");
    // 確定 and 取消 below the boxes, a margin above the window's bottom.
    const QRect ok = test::loginPage(login).cmdOK()->geometry();
    EXPECT_LE(ok.bottom(), login->height() - 1 - ui::twipsToPixelsY(105));
    delete login;
  }
  {
    shell::frmSplash splash;
    splashPage(splash).Timer1()->stop();
    holds(&splash, "frmSplash");
  }
  holds(toolbar_.get(), "frmMenu");
  {
    shell::frmSet w;
    auto* tabs = w.findChild<ui::TabControl*>();
    for (int t = 0; t < tabs->count(); ++t) {
      tabs->setTab(t);
      holds(&w, QStringLiteral("frmSet-tab%1").arg(t));
    }
  }
  {
    auto* w = new library::frmEng;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* tabs = w->findChild<ui::TabControl*>();
    for (int t = 0; t < tabs->count(); ++t) {
      tabs->setTab(t);
      holds(w, QStringLiteral("frmEng-tab%1").arg(t));
    }
    delete w;
  }
  for (const auto kind : {library::ListKind::Categories, library::ListKind::WorkTypes}) {
    library::frmEm em(kind, QColor(192, 192, 192));
    holds(&em, "frmEm");
    em.cmdNew_Click();
    holds(&em, "frmEm-entry");
  }
  const records::Book books[] = {records::Book::Customers, records::Book::Vendors, records::Book::Staff};
  for (const records::Book book : books) {
    const QString name = QStringLiteral("book%1").arg(int(book));
    dialogs.answer(ui::Answer::OK);  // an empty book says so on opening
    records::RecordsWorkspace workspace;
    records::RecordEditor w(book, workspace);
    holds(&w, name);
    w.SetPageMode(true);
    holds(&w, name + "-page");
    w.SetPageMode(false);
    holds(&w, name);
    records::frmPsel psel(book);
    holds(&psel, name + "-frmPsel");
    records::frmPrt prt(book);
    holds(&prt, name + "-frmPrt");
  }
  for (const auto kind : {records::LinkKind::Crews, records::LinkKind::Materials}) {
    records::frmWP w(*session_->mainDatabase, kind, QStringLiteral("甲"));
    holds(&w, QStringLiteral("frmWP%1").arg(int(kind)));
  }
  {
    quotemodel::QuotationWorkspace workspace;
    auto* w = static_cast<quotation::frmQ*>(quotation::makeQuotationWindow(workspace));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setWindowState(Qt::WindowNoState);
    holds(w, "frmQ");
    // As it opens, maximised.
    w->setWindowState(Qt::WindowMaximized);
    holds(w, "frmQ-maximised");
    // Made as the window makes them, its children; they go with it.
    holds(new quotation::frmXlSet(w), "frmXlSet");
    holds(new quotation::frmCal(w), "frmCal");
    holds(new quotation::frmAddw(w), "frmAddw");
    delete w;
  }
  {
    // Not maximised (the toolbar would cover its page and close buttons), but as large as the screen
    // allows below the toolbar.
    preview::ReportPreview preview(report::ReportDocument(), {QStringLiteral("報表"), {}, {}, {}});
    holds(&preview, "ReportPreview");
    EXPECT_FALSE(preview.isMaximized());
    const QRect available = preview.screen()->availableGeometry();
    const QRect outer = ui::outerRect(&preview);
    EXPECT_GT(outer.top(), ui::reservedScreenArea().bottom());
    EXPECT_EQ(outer.width(), available.width());
    EXPECT_EQ(outer.bottom(), available.bottom());
  }

  // The real boxes, over the toolbar as their owner.
  toolbar_->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(toolbar_.get()));
  ui::QtDialogs real;
  ui::Dialogs* scripted = ui::setDialogs(&real);
  const auto placed = [](QWidget* d) { return test::placementProblems(d) + test::cutByWindow(d); };
  EXPECT_EQ(checkModal<QMessageBox>(
                [] {
                  records::RecordsWorkspace workspace;
                  records::RecordEditor w(records::Book::Customers, workspace);
                  // Said over the book once it is shown.
                  w.show();
                  EXPECT_TRUE(QTest::qWaitFor([] {
                    return !qApp->findChild<QObject*>(QStringLiteral("messageWhenShown"),
                                                      Qt::FindDirectChildrenOnly);
                  })) << "the book's message never came";
                },
                std::function<QStringList(QMessageBox*)>(placed)),
            QStringList())
      << "所選編號無記錄";
  EXPECT_EQ(checkModal<QMessageBox>([&] { toolbar_->Command1_Click(); },
                                    std::function<QStringList(QMessageBox*)>(placed)),
            QStringList())
      << "the exit question";
  EXPECT_EQ(checkModal<QInputDialog>([&] { ui::inputBox(QStringLiteral("名稱")); },
                                     std::function<QStringList(QInputDialog*)>(placed)),
            QStringList());
  // The file dialog's date column shows its dates whole.
  EXPECT_EQ(checkModal<QFileDialog>(
                [&] {
                  ui::dialogs().openFile({{}, test::programFolder(), {{"*.*", "*.*"}}, 1, {}, {}});
                },
                std::function<QStringList(QFileDialog*)>([&](QFileDialog* d) {
                  QStringList problems = placed(d);
                  auto* tree = d->findChild<QTreeView*>();
                  if (!tree) return problems << "no detail view";
                  if (!QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) > 0; }))
                    return problems << "no files listed";
                  QApplication::processEvents();
                  // Public on the item view, protected on the tree.
                  const int needed = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(3);
                  if (tree->header()->sectionSize(3) < needed || tree->header()->isSectionHidden(3))
                    problems << QStringLiteral("date column %1 wide for %2")
                                    .arg(tree->header()->sectionSize(3))
                                    .arg(needed);
                  return problems;
                })),
            QStringList());
  ui::setDialogs(scripted);
  {
    qint64 now = 0;
    ui::BusyIndicator busy([&] { return now; });
    now = 1000;
    busy.progress(1, 2);
    ASSERT_NE(busy.box(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(busy.box()));
    EXPECT_EQ(placed(busy.box()), QStringList()) << "the progress box";
  }
}

}  // namespace
}  // namespace tavo

// The quotation window's work and area lists as openbox shows them, on the first and on a low visible row
// of a leaf, the window maximised below the toolbar: each list lies inside the window's client area, below
// the name box where the room below holds it, and the screen's pixels where its current entry stands
// show that entry's text. And the report preview, opened again and again, keeps its frame in the work
// area.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "platform/preview/preview.h"
#include "platform/ui/conventions.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationworkspace.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"
#include "shell/frmLogin.h"
#include "shell/frmMenu.h"
#include "shell/withDialogs.h"
#include "test_support.h"
#include "window_helpers.h"
#include "wm_frames.h"

namespace tavo {
namespace {

using namespace tavo::test::wm;
using quotation::ColName;
using quotemodel::QuoteTree;

// A leaf's full path from its names below the root.
QString leafKey(const QStringList& names) {
  QStringList all{QuoteTree::RootKey};
  all << names;
  return all.join(QuoteTree::PathSeparator);
}

// A rectangle of the windows' pixels in the screen's device pixels, shrunk to the pixels wholly inside.
QRect deviceInside(const QRect& r, qreal dpr) {
  const auto up = [dpr](int v) { return int(std::ceil(v * dpr - 1e-9)); };
  const auto down = [dpr](int v) { return int(std::floor(v * dpr + 1e-9)); };
  return QRect(QPoint(up(r.left()), up(r.top())), QPoint(down(r.right() + 1) - 1, down(r.bottom() + 1) - 1));
}

// How many pixels of `grab` stand out from the colour most of it has.
int textStrokes(const QImage& grab) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < grab.height(); ++y)
    for (int x = 0; x < grab.width(); ++x) ++counts[grab.pixel(x, y)];
  QRgb common = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > counts.value(common)) common = it.key();
  int strokes = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (std::abs(qGray(it.key()) - qGray(common)) > 80) strokes += it.value();
  return strokes;
}

// Keeps a grab that did not show what was looked for, with the whole screen beside it, for a person to
// look at; returns where.
QString savedGrab(const QImage& grab, const QString& what) {
  const QString base = QDir::temp().filePath(
      QStringLiteral("layout_wm_%1_%2").arg(QCoreApplication::applicationPid()).arg(what));
  grab.save(base + QStringLiteral(".png"));
  QGuiApplication::primaryScreen()->grabWindow(0).save(base + QStringLiteral("_screen.png"));
  return base + QStringLiteral(".png");
}

class WindowManagerDropListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsEmpty("TAVO3_WM_UNAVAILABLE"))
      GTEST_SKIP() << "no window manager: " << qgetenv("TAVO3_WM_UNAVAILABLE").toStdString();
    shell::installFonts();
    ui::installTranslations(*qApp);
    ASSERT_TRUE(shell::prepareProgramFolder());
    session_->mainDatabase = shell::openMainDatabaseIn(test::programFolder());
    session_->user.rights = 4095;
    db::Database& db = *session_->mainDatabase;
    db.execute("delete from t2w");
    db.execute("delete from k2a");
    db.execute("delete from 別");
    db.execute("insert into 別 (k_id, k) values (?, ?)", {1, "室內裝修"});
    for (int i = 1; i <= 12; ++i) {
      db.execute("insert into t2w (t, w, sort, u, c, s) values (?, ?, ?, ?, ?, ?)",
                 {"木作工程", QStringLiteral("木作工項%1").arg(i), i, "式", 1000, 1.2});
      db.execute("insert into k2a (k, a, sort) values (?, ?, ?)",
                 {"室內裝修", QStringLiteral("區域%1").arg(i), i});
    }
    ui::keepWindowsClear(qApp);
    {
      shell::frmLogin login;
      login.setAttribute(Qt::WA_DeleteOnClose, false);
      login.show();
      ASSERT_TRUE(waitBriefly([&] { return framedWhereQtHasIt(&login); })) << whereIs(&login).toStdString();
    }
    toolbar_ = std::make_unique<shell::frmMenu>();
    toolbar_->setAttribute(Qt::WA_DeleteOnClose, false);
    toolbar_->show();
    ASSERT_TRUE(waitBriefly([&] { return framedWhereQtHasIt(toolbar_.get()); }))
        << whereIs(toolbar_.get()).toStdString();
    ASSERT_TRUE(waitBriefly([&] { return workArea().top() > frameOnScreen(toolbar_.get())->bottom(); }))
        << "the toolbar's strip is not left out of the work area: " << whereIs(toolbar_.get()).toStdString();
    ASSERT_TRUE(waitBriefly([] { return QGuiApplication::primaryScreen()->availableGeometry().top() > 0; }))
        << "Qt's available area "
        << describe(QGuiApplication::primaryScreen()->availableGeometry()).toStdString();
  }

  // The quotation window (window_) maximised below the toolbar over a quotation whose leaf (with or
  // without an area above it) holds 60 lines.
  void openQuotation(bool noAreaLevel) {
    const QStringList names = noAreaLevel ? QStringList{"木作工程"} : QStringList{"客廳", "木作工程"};
    quotefile::QuotationFileData d;
    d.leafPaths << leafKey(names);
    for (int i = 1; i <= 60; ++i) {
      quotefile::FileRow row;
      row[0] = leafKey(names);
      row[1] = QStringLiteral("項目%1").arg(i);
      d.rows << row;
    }
    d.noAreaLevel = noAreaLevel;
    d.areaLevelKnown = true;
    const QString path = files_.filePath(noAreaLevel ? "flat.tvo" : "areas.tvo");
    test::writeFile(path, quotefile::writeQuotationFile(d));
    window_.reset(static_cast<quotation::frmQ*>(quotation::makeQuotationWindow(workspace_)));
    quotation::frmQ& w = *window_;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setWindowState(Qt::WindowMaximized);
    w.show();
    // Maximised by the window manager, not only asked to be: its late move would leave the list where
    // the screen no longer has it.
    ASSERT_TRUE(waitBriefly([&] { return maximisedIntoWorkArea(&w); })) << whereIs(&w).toStdString();
    dialogs.choose(path);
    w.OpenQuotationFile();
    pageOf(w).cbK()->setEditText(QStringLiteral("室內裝修"));
    test::clickNode(w, leafKey(names));
    ASSERT_EQ(w.model().NodeKey(), leafKey(names));
  }

  // The lowest row of the grid whose name cell shows whole in the window's client area.
  static int lowestShownRow(quotation::frmQ& w) {
    ui::FlexGrid* grid = pageOf(w).hfgQ();
    const QRect shown = pageOf(w).client()->visibleRegion().boundingRect();
    int lowest = 1;
    for (int r = 1; r < grid->rows(); ++r) {
      const QRect cell = grid->cellRect(r, ColName, pageOf(w).client());
      if (!shown.contains(cell) || !grid->rect().contains(grid->cellRect(r, ColName))) break;
      lowest = r;
    }
    return lowest;
  }

  // Drops `list` from the name cell of row `row` with its button and checks it as the user sees it.
  void dropAndCheck(quotation::frmQ& w, QListWidget* list, QPushButton* button, int row) {
    ui::FlexGrid* grid = pageOf(w).hfgQ();
    test::pressGridCell(grid, row, ColName);
    ASSERT_TRUE(waitBriefly([&] { return pageOf(w).T()->isVisible() && button->isVisible(); }))
        << "no name box on row " << row;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitBriefly([&] { return list->isVisible(); })) << "no list dropped";
    ASSERT_GT(list->count(), 0);
    QWidget* client = pageOf(w).client();
    const QRect shown = client->visibleRegion().boundingRect();
    const QRect at = list->geometry();
    const QRect nameBox = pageOf(w).T()->geometry().united(button->geometry());
    EXPECT_TRUE(shown.contains(at)) << "list " << describe(at).toStdString() << ", client area shows "
                                    << describe(shown).toStdString();
    EXPECT_FALSE(at.intersects(nameBox));
    const bool roomBelow = shown.bottom() - nameBox.bottom() >= ui::twipsToPixelsY(4000);
    if (roomBelow) {
      EXPECT_GT(at.top(), nameBox.bottom()) << "dropped above with room below";
    }
    // On the screen: inside the window's client area as the X server has it.
    const qreal dpr = w.devicePixelRatioF();
    const QRect onScreen(list->mapToGlobal(QPoint(0, 0)), list->size());
    EXPECT_TRUE(clientOnScreen(&w).contains(deviceInside(onScreen, dpr)))
        << describe(deviceInside(onScreen, dpr)).toStdString() << " outside the client area "
        << describe(clientOnScreen(&w)).toStdString();
    // The pixels where the current entry stands show its text: strokes that stand out from the colour
    // most of the row has (the highlight or the list's background). Read where the window is at each
    // look: painting may come late on a loaded machine, and so may a move by the window manager.
    ASSERT_NE(list->currentItem(), nullptr);
    const QRect item = list->visualItemRect(list->currentItem()) & list->viewport()->rect();
    ASSERT_FALSE(item.isEmpty());
    QRect itemOnScreen;
    QImage grab;
    const bool seen = waitBriefly([&] {
      if (!list->isVisible()) return true;  // gone: said below, no use waiting
      itemOnScreen = QRect(list->viewport()->mapToGlobal(item.topLeft()), item.size());
      grab =
          QGuiApplication::primaryScreen()
              ->grabWindow(0, itemOnScreen.x(), itemOnScreen.y(), itemOnScreen.width(), itemOnScreen.height())
              .toImage();
      return textStrokes(grab) > 10;
    });
    ASSERT_TRUE(list->isVisible()) << "the list went away before its text showed; "
                                   << whereIs(&w).toStdString();
    if (!seen) {
      const QString saved = savedGrab(grab, QStringLiteral("%1_row%2").arg(list->objectName()).arg(row));
      ADD_FAILURE() << list->currentItem()->text().toStdString() << ": no text on the screen at "
                    << describe(itemOnScreen).toStdString() << " (grab in " << saved.toStdString()
                    << "); the window " << (w.isActiveWindow() ? "active" : "not active") << ", "
                    << whereIs(&w).toStdString()
                    << ", stacked above it: " << windowsAbove(&w).join(", ").toStdString();
    }
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
  }

  shell::SessionGuard session_;
  ui::ScopedScriptedDialogs dialogs;
  std::unique_ptr<shell::frmMenu> toolbar_;
  QTemporaryDir files_;
  quotemodel::QuotationWorkspace workspace_;
  std::unique_ptr<quotation::frmQ> window_;
};

TEST_F(WindowManagerDropListTest, TheWorkListShowsItsWorksOnTheFirstAndALowRow) {
  ASSERT_NO_FATAL_FAILURE(openQuotation(false));
  quotation::frmQ& w = *window_;
  for (int row : {1, lowestShownRow(w)}) {
    SCOPED_TRACE("row " + std::to_string(row));
    dropAndCheck(w, pageOf(w).Ls(), pageOf(w).c(), row);
  }
}

// The line's unit box and the header's category box open their lists (windows of their own) inside the
// client area too, beside the box and off it: below on the first row, above on a low one.
TEST_F(WindowManagerDropListTest, TheBoxesListsStayInsideTheClientArea) {
  for (int i = 1; i <= 30; ++i)
    session_->mainDatabase->execute("insert into u (sort, u) values (?, ?)",
                                    {100 + i, QStringLiteral("單位%1").arg(i)});
  ASSERT_NO_FATAL_FAILURE(openQuotation(false));
  quotation::frmQ& w = *window_;
  w.LoadUnitList();
  const auto clientShown = [&] {
    const QRect shown = pageOf(w).client()->visibleRegion().boundingRect();
    return QRect(pageOf(w).client()->mapToGlobal(shown.topLeft()), shown.size());
  };
  const struct {
    const char* what;
    int row;  // 0: the header's box
  } cases[] = {{"the unit box on the first row", 1},
               {"the unit box on a low row", lowestShownRow(w)},
               {"工程類別", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QComboBox* box = pageOf(w).cbK();
    if (c.row > 0) {
      test::pressGridCell(pageOf(w).hfgQ(), c.row, quotation::ColUnit);
      box = pageOf(w).cbU();
      ASSERT_TRUE(waitBriefly([&] { return box->isVisible(); })) << "no unit box";
    }
    box->showPopup();
    QWidget* popup = box->view()->window();
    ASSERT_TRUE(waitBriefly([&] { return popup->isVisible(); })) << "no list shown";
    const QRect at = popup->frameGeometry();
    const QRect boxAt(box->mapToGlobal(QPoint(0, 0)), box->size());
    EXPECT_TRUE(clientShown().contains(at))
        << describe(at).toStdString() << " outside " << describe(clientShown()).toStdString();
    // The toolkit lays its list on the box's edge row of pixels, no further.
    EXPECT_LE(at.intersected(boxAt).height(), 1) << describe(at).toStdString();
    box->hidePopup();
  }
}

TEST_F(WindowManagerDropListTest, TheAreaListShowsItsAreasOnTheFirstAndALowRow) {
  ASSERT_NO_FATAL_FAILURE(openQuotation(true));
  quotation::frmQ& w = *window_;
  for (int row : {1, lowestShownRow(w)}) {
    SCOPED_TRACE("row " + std::to_string(row));
    dropAndCheck(w, pageOf(w).LsA(), pageOf(w).ca(), row);
  }
}

// The preview opened ten times, after windows with other frames (a maximised window has none at its
// sides): each time its frame lies in the work area, below the toolbar, and fills the work area's height.
TEST_F(WindowManagerDropListTest, ThePreviewsFrameStaysInTheWorkArea) {
  quotemodel::QuotationWorkspace workspace;
  std::unique_ptr<QWidget> maximised(quotation::makeQuotationWindow(workspace));
  maximised->setAttribute(Qt::WA_DeleteOnClose, false);
  for (int opening = 1; opening <= 10; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    if (opening % 2 == 0) {
      maximised->setWindowState(Qt::WindowMaximized);
      maximised->show();
      ASSERT_TRUE(waitBriefly([&] { return maximisedIntoWorkArea(maximised.get()); }))
          << whereIs(maximised.get()).toStdString();
      maximised->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(maximised.get()));
    }
    preview::ReportPreview preview(report::ReportDocument(), {QStringLiteral("報表"), {}, {}, {}});
    preview.setAttribute(Qt::WA_DeleteOnClose, false);
    preview.show();
    ASSERT_TRUE(waitBriefly([&] { return framedWhereQtHasIt(&preview); })) << whereIs(&preview).toStdString();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    QTest::qWait(50);  // a late move by the window manager would show here
    ASSERT_TRUE(waitBriefly([&] { return framedWhereQtHasIt(&preview); })) << whereIs(&preview).toStdString();
    const QRect frame = *frameOnScreen(&preview);
    const QRect area = workArea();
    EXPECT_TRUE(area.contains(frame))
        << "frame " << describe(frame).toStdString() << ", work area " << describe(area).toStdString();
    EXPECT_FALSE(frame.intersects(*frameOnScreen(toolbar_.get())));
    // Within two of the windows' pixels of the work area's bottom: sized from it, not from a guess.
    EXPECT_LE(area.bottom() - frame.bottom(), std::ceil(2 * preview.devicePixelRatioF()));
    preview.close();
    maximised->hide();
  }
}

}  // namespace
}  // namespace tavo

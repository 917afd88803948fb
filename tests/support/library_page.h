#pragma once
// The library window and its list editor seen from a test: their controls found by object name, so tests
// do not depend on how the windows hold them. Each accessor fails the test when the control is missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <utility>

#include "library/frmEng.h"
#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "window_page.h"

namespace tavo::test {

class LibraryPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  // Tab control.
  ui::TabControl* Tab1() const { return find<ui::TabControl>("Tab1"); }

  // Tab 0: categories and areas.
  QPushButton* cmEdK() const { return find<QPushButton>("cmEdK"); }
  QComboBox* cbK() const { return find<QComboBox>("cbK"); }
  QGroupBox* Frame1() const { return find<QGroupBox>("Frame1"); }
  // The area grids are made as the areas need them; index past the last one made is a failure.
  ui::FlexGrid* hfgA(int index) const { return find<ui::FlexGrid>(QStringLiteral("hfgA%1").arg(index)); }
  int areaGridsMade() const {
    int n = 0;
    while (window_->findChild<ui::FlexGrid*>(QStringLiteral("hfgA%1").arg(n))) ++n;
    return n;
  }
  QLineEdit* txtA() const { return find<QLineEdit>("txtA"); }
  QToolButton* cmdUpA() const { return find<QToolButton>("cmdUpA"); }
  QToolButton* cmdDnA() const { return find<QToolButton>("cmdDnA"); }
  QPushButton* cmAp() const { return find<QPushButton>("cmAp"); }
  QPushButton* cmdCancel() const { return find<QPushButton>("cmdCancel"); }
  QPushButton* cmdPrK() const { return find<QPushButton>("cmdPrK"); }

  // Tab 1: work types, works and sub-items.
  QPushButton* Command2() const { return find<QPushButton>("Command2"); }
  QComboBox* cbT() const { return find<QComboBox>("cbT"); }
  ui::FlexGrid* hfgW() const { return find<ui::FlexGrid>("hfgW"); }
  QLineEdit* txtW() const { return find<QLineEdit>("txtW"); }
  QComboBox* cbW() const { return find<QComboBox>("cbW"); }
  QPushButton* cmWp() const { return find<QPushButton>("cmWp"); }
  QPushButton* Command4() const { return find<QPushButton>("Command4"); }
  QToolButton* cmdUpW() const { return find<QToolButton>("cmdUpW"); }
  QToolButton* cmdDnW() const { return find<QToolButton>("cmdDnW"); }
  QLabel* lbl2() const { return find<QLabel>("lbl2"); }
  QLabel* Label1() const { return find<QLabel>("Label1"); }
  QPushButton* cmdPrt() const { return find<QPushButton>("cmdPrt"); }
  ui::FlexGrid* hfgD() const { return find<ui::FlexGrid>("hfgD"); }
  QLineEdit* txtD() const { return find<QLineEdit>("txtD"); }
  QPushButton* cmDp() const { return find<QPushButton>("cmDp"); }
  QPushButton* Command5() const { return find<QPushButton>("Command5"); }
  QToolButton* cmUpD() const { return find<QToolButton>("cmUpD"); }
  QToolButton* cmDnD() const { return find<QToolButton>("cmDnD"); }
  QPushButton* cmdPrd() const { return find<QPushButton>("cmdPrd"); }

  // Tab 2: the lookup lists, in the order of library::lookupLists().
  ui::FlexGrid* hfgS(int list) const { return find<ui::FlexGrid>(QStringLiteral("hfgS%1").arg(list)); }
  QLabel* lbS(int list) const { return find<QLabel>(QStringLiteral("lbS%1").arg(list)); }
  QLineEdit* txtS() const { return find<QLineEdit>("txtS"); }
  QPushButton* cmdPo() const { return find<QPushButton>("cmdPo"); }

  // The pop-up menus of the area grids, the works grid, the sub-items grid and the lookup grids.
  QMenu* mA() const { return find<QMenu>("mA"); }
  QMenu* mW() const { return find<QMenu>("mW"); }
  QMenu* mD() const { return find<QMenu>("mD"); }
  QMenu* mS() const { return find<QMenu>("mS"); }

  // The work whose sub-items show, as the caption over them names it ("<work> 的"); empty while none is.
  QString selectedWork() const {
    QString caption = lbl2()->text();
    const QString suffix = QStringLiteral(" 的");
    if (!caption.isEmpty()) {
      EXPECT_TRUE(caption.endsWith(suffix)) << caption.toStdString();
      caption.chop(suffix.size());
    }
    return caption;
  }
  // The cell of `grid` that a shown cell editor stands over (its top left corner lies in it), as the user
  // sees it; {-1, -1} when no editor stands over the grid.
  std::pair<int, int> editedCell(ui::FlexGrid* grid) const {
    for (const char* name : {"txtA", "txtW", "cbW", "txtD", "txtS"}) {
      const QWidget* editor = find<QWidget>(name);
      if (!editor || !editor->isVisible()) continue;
      for (int r = 0; r < grid->rows(); ++r)
        for (int c = 0; c < grid->cols(); ++c)
          if (grid->cellRect(r, c, editor->parentWidget()).contains(editor->geometry().topLeft()))
            return {r, c};
    }
    return {-1, -1};
  }
  // What no control shows, read from the window: the area grid selected and the row a grid's pop-up
  // menu acts on.
  int selectedAreaGrid() const { return libraryWindow() ? libraryWindow()->selectedAreaGrid() : -1; }
  int commandRow() const { return libraryWindow() ? libraryWindow()->commandRow() : -1; }

  // The keyboard: a key pressed and released on whatever control holds the focus, and text typed there
  // key by key (each character one key, as a keyboard or an input method delivers it).
  static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no control holds the focus";
    QTest::keyClick(focus, k, mods);
  }
  static void typeText(const QString& text) {
    for (QChar c : text) {
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr) << "no control holds the focus";
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(focus, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(focus, &release);
    }
  }
  // The grid whose view holds the focus (a grid focuses its view), or nullptr.
  static ui::FlexGrid* focusedGrid() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
      if (auto* g = qobject_cast<ui::FlexGrid*>(w)) return g;
    return nullptr;
  }

 private:
  const library::frmEng* libraryWindow() const {
    const auto* w = qobject_cast<const library::frmEng*>(window_);
    EXPECT_NE(w, nullptr) << "the page is not on the library window";
    return w;
  }
};

// The list editor of the categories or the work types.
class ListEditorPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  QListWidget* LsM() const { return find<QListWidget>("LsM"); }
  QToolButton* cmdUp() const { return find<QToolButton>("cmdUp"); }
  QToolButton* cmdDn() const { return find<QToolButton>("cmdDn"); }
  QPushButton* cmdNew() const { return find<QPushButton>("cmdNew"); }
  QPushButton* cmdDel() const { return find<QPushButton>("cmdDel"); }
  QPushButton* cmdEdit() const { return find<QPushButton>("cmdEdit"); }
  QPushButton* Command1() const { return find<QPushButton>("Command1"); }
  // The entry panel with its captions, text box and buttons.
  QFrame* fm() const { return find<QFrame>("fm"); }
  QLabel* lb1() const { return find<QLabel>("lb1"); }
  QLineEdit* txt() const { return find<QLineEdit>("txt"); }
  QLabel* lb2() const { return find<QLabel>("lb2"); }
  QPushButton* cmdY() const { return find<QPushButton>("cmdY"); }
  QPushButton* cmdN() const { return find<QPushButton>("cmdN"); }
};

inline LibraryPage libraryPage(QWidget& window) { return LibraryPage(window); }
inline LibraryPage libraryPage(QWidget* window) { return LibraryPage(window); }
inline ListEditorPage listEditorPage(QWidget& window) { return ListEditorPage(window); }
inline ListEditorPage listEditorPage(QWidget* window) { return ListEditorPage(window); }

}  // namespace tavo::test

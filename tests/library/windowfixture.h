#pragma once
// The library window over the delivered main database of the test's program folder, with every dialog
// and pop-up menu answered by the test.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

#include "data/library_names.h"
#include "db_helpers.h"
#include "grid_helpers.h"
#include "library/frmEng.h"
#include "library/library.h"
#include "library_page.h"
#include "platform/db/db.h"
#include "platform/ui/conventions.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/windows.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"

namespace tavo::test {

// The texts of one column of a grid from row `from` down.
inline QStringList column(ui::FlexGrid* g, int col = 0, int from = 0) {
  QStringList out;
  for (int r = from; r < g->rows(); ++r) out << g->textMatrix(r, col);
  return out;
}

class LibraryWindowTest : public ::testing::Test {
 protected:
  shell::SessionGuard session_;
  void SetUp() override {
    ASSERT_TRUE(shell::prepareProgramFolder());
    db = shell::openMainDatabaseIn(programFolder());
    db->executeScript("drop trigger if exists refuse;");
    for (const char* table : {"別", "種", "k2a", "t2w", "w2d"})
      db->execute(QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));
    for (const auto& l : library::lookupLists()) db->execute(QStringLiteral("delete from %1").arg(l.table));
    session_->user.rights = 4095;
    previousRunner = library::setPopupRunner([this](QMenu* menu) {
      menus << menu;
      tavo::test::chooseMenuEntry(menu, choice);
    });
  }
  void TearDown() override {
    if (window) {
      window->setAttribute(Qt::WA_DeleteOnClose, false);
      delete window.data();
    }
    library::setPopupRunner(previousRunner);
  }

  // Opens the window, shown, so that mouse clicks reach its grids.
  library::frmEng& open() {
    window = new library::frmEng;
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return *window;
  }

  void seedNames(const QString& table, const QStringList& names) {
    for (int i = 0; i < names.size(); ++i)
      db->execute(QStringLiteral("insert into %1 values (?, ?)").arg(table), {i + 1, names.at(i)});
  }
  void seedAreas(const QString& category, int n) {
    for (int i = 1; i <= n; ++i)
      db->execute("insert into k2a values (?, ?, ?)", {category, QString("A%1").arg(i), i});
  }

  // Rows of a statement, fields joined by "|".
  QStringList rows(const QString& sql, const QVariantList& params = {}) {
    return tavo::test::rows(*db, sql, params);
  }

  // Types text into an editor key by key, as a keyboard or an input method delivers it.
  static void type(QWidget* editor, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier,
                      QString(c));
      QApplication::sendEvent(editor, &press);
      QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
      QApplication::sendEvent(editor, &release);
    }
  }

  static void click(ui::FlexGrid* g, int r, int c, Qt::MouseButton button = Qt::LeftButton) {
    tavo::test::clickGridCell(g, r, c, button);
  }
  // Right click answered by choosing a pop-up entry.
  void popup(ui::FlexGrid* g, int r, int c, const QString& entry) {
    tavo::test::popupGridCell(g, r, c, choice, entry);
  }

  ui::ScopedScriptedDialogs dialogs;
  std::shared_ptr<db::Database> db;
  QPointer<library::frmEng> window;
  QList<QMenu*> menus;
  QString choice;
  library::PopupRunner previousRunner;
};

}  // namespace tavo::test

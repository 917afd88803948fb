#pragma once
// The record books' windows over a delivered main database: full rights, scripted dialogs and a fresh
// workspace of the books' run-long state for each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "core/recordsfixture.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "records/recordBooks.h"
#include "records_page.h"
#include "shell/core/session.h"

namespace tavo::test {

class BookWindowTest : public ::testing::Test {
 protected:
  RecordsDb files;
  shell::SessionGuard session_;
  ui::ScopedScriptedDialogs dialogs;
  // What the books remember for the run, fresh for each test.
  records::RecordsWorkspace workspace;
  void SetUp() override {
    session_->mainDatabase = files.db;
    session_->user.rights = 4095;
  }
  // A click (or a double-click) on a cell of the grid, apart from the last click so that two clicks
  // never make a double-click.
  static void click(ui::FlexGrid* grid, int r, int c, bool twice = false) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    const QPoint p = grid->cellRect(r, c).center();
    QWidget* target = grid->childAt(p);
    ASSERT_NE(target, nullptr);
    if (twice)
      QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(grid, p));
    else
      QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(grid, p));
  }
  // The names the list grid shows, top to bottom.
  static QStringList names(const records::RecordEditor& w) {
    QStringList out;
    for (int r = 1; r < page(w).HFG()->rows(); ++r) out << page(w).HFG()->textMatrix(r, 2);
    return out;
  }
};

}  // namespace tavo::test

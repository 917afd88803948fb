#pragma once
// The record books' windows over a delivered main database: full rights, scripted dialogs and the
// books' run-long state emptied before each test.
#include <gtest/gtest.h>

#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "records/recordBooks.h"
#include "recordsfixture.h"
#include "shell/session.h"

namespace tavo::test {

class BookWindowTest : public ::testing::Test {
 protected:
  RecordsDb files;
  shell::SessionGuard session_;
  ui::ScopedScriptedDialogs dialogs;
  void SetUp() override {
    session_->mainDatabase = files.db;
    session_->user.rights = 4095;
    for (records::Book b : {records::Book::Customers, records::Book::Vendors, records::Book::Staff}) {
      records::bookState(b) = {};
      records::SelectedName(b).clear();
    }
  }
  // The names the list grid shows, top to bottom.
  static QStringList names(const records::RecordEditor& w) {
    QStringList out;
    for (int r = 1; r < w.HFG->rows(); ++r) out << w.HFG->textMatrix(r, 2);
    return out;
  }
};

}  // namespace tavo::test

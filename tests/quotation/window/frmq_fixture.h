#pragma once
// A quotation window over a small fixture library in this test process's program folder, with every
// dialog answered from a script, today fixed and the autosave timer driven by hand.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "../../quotemodel/money_cases.h"
#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/ui/scripted_dialogs.h"
#include "quotation/frmQ.h"
#include "quotefile/autosave.h"
#include "quotefile/quotationfile.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"
#include "test_support.h"
#include "window_helpers.h"

namespace tavo::quotation::test {

using tavo::test::FakeTicks;

inline QString folder() { return tavo::text::programFolder(); }
inline QString mainDbPath() { return folder() + "/tavo3.mdb"; }
inline QString staDbPath() { return folder() + "/sta.mdb"; }
inline QString ofIniPath() { return folder() + "/Of.ini"; }
inline QString casesDir() { return tavo::test::testSourcePath(u"quotefile"); }

// The delivered databases are made once; each test starts from copies of them.
inline void prepareDeliveredFiles() {
  static bool done = false;
  if (done) return;
  QString error;
  ASSERT_TRUE(tavo::shell::prepareProgramFolder(&error)) << error.toStdString();
  ASSERT_TRUE(tavo::shell::createMissingDatabases(&error)) << error.toStdString();
  QFile::remove(mainDbPath() + ".pristine");
  QFile::remove(staDbPath() + ".pristine");
  ASSERT_TRUE(QFile::copy(mainDbPath(), mainDbPath() + ".pristine"));
  ASSERT_TRUE(QFile::copy(staDbPath(), staDbPath() + ".pristine"));
  done = true;
}

inline void restore(const QString& path) {
  QFile::remove(path);
  QFile::copy(path + ".pristine", path);
  QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The fixture library: two categories (one with a quote in its name), areas, work types with works,
// staff, case words, lookup lists and two customers.
inline void fillLibrary(tavo::db::Database& db) {
  auto rows = [&](const char* sql, const QList<QVariantList>& values) {
    for (const QVariantList& v : values) db.execute(QString::fromUtf8(sql), v);
  };
  rows("insert into 別 (k_id, k) values (?, ?)", {{1, "室內裝修"}, {2, "King's 工程"}});
  rows("insert into k2a (k, a, sort) values (?, ?, ?)",
       {{"室內裝修", "客廳", 1}, {"室內裝修", "主臥室", 2}, {"King's 工程", "O'Hare 區", 1}});
  rows("insert into 種 (t_id, t) values (?, ?)", {{1, "木作工程"}, {2, "油漆工程"}});
  rows("insert into t2w (t, w, sort, u, c, s) values (?, ?, ?, ?, ?, ?)",
       {{"木作工程", "造型隔間牆", 3, "尺", 1000.0, 1.2},
        {"木作工程", "平頂天花板", 2, "坪", 2800.0, 1.25},
        {"油漆工程", "批土 面漆", 1, "坪", 450.0, 1.33},
        {"O'Neil 工種", "一號工項", 1, "式", 1.0, 1.0}});
  rows("insert into w2d (w, d, c, sort) values (?, ?, ?, ?)", {{"平頂天花板", "矽酸鈣板 6mm", 0.0, 1}});
  rows("insert into 員工 (中文姓名) values (?)", {{"王小明"}, {"李大同"}});
  rows("insert into 案 (sort, 案) values (?, ?)", {{1, "住宅"}, {2, "新裝修"}});
  rows("insert into u (sort, u) values (?, ?)", {{2, "尺"}, {1, "坪"}, {3, "式"}});
  rows("insert into sc (sort, sc) values (?, ?)", {{1, "0.05"}, {2, "0.1"}});
  rows("insert into Qps (sort, ps) values (?, ?)", {{1, "含五金"}});
  rows("insert into ps (sort, ps) values (?, ?)",
       {{2, "付款方式: 簽約30%, 完工70%"}, {1, "本報價有效期限30天"}});
  rows("insert into 客戶 (客戶編號, 客戶名稱, 電話1, 公司傳真, 連絡人) values (?, ?, ?, ?, ?)",
       {{"08001", "林美華", "02;27001234", "02;27005678", "林小姐"},
        {"O001", "O'Brien 林", "03;5551234", "", "歐先生"}});
}

class FrmQTest : public ::testing::Test {
 protected:
  tavo::shell::SessionGuard session_;
  void SetUp() override {
    prepareDeliveredFiles();
    restore(mainDbPath());
    restore(staDbPath());
    QFile::remove(ofIniPath());
    QFile::remove(quotefile::autosavePath());
    {
      auto db = tavo::db::Database::open(mainDbPath());
      fillLibrary(*db);
    }
    session_->user.rights = 0xFFF;
    session_->user.chineseName = QStringLiteral("王小明");
    session_->autoSave = {false, "0"};
    frmQ::setToday([] { return QDate(2026, 12, 12); });
    frmQ::setTickSourceFactory([] { return std::make_unique<FakeTicks>(); });
  }
  void TearDown() override {
    dropWindow();
    EXPECT_EQ(dialogs.pending(), 0) << "answers left unused";
  }

  // A new window (the toolbar's factory), kept for the test.
  frmQ& open() {
    window_ = static_cast<frmQ*>(makeQuotationWindow(workspace));
    return *window_;
  }
  // A new window over a sta.mdb that is not a database: its opening names the file in its message,
  // answered here, and keeps the error for the commands that need the file.
  frmQ& openWithoutStatistics() {
    tavo::test::writeFile(staDbPath(), "not a database");
    dialogs.answer(tavo::ui::Answer::OK);
    frmQ& w = open();
    EXPECT_TRUE(dialogs.last().prompt.contains("sta.mdb")) << dialogs.last().prompt.toStdString();
    EXPECT_EQ(w.StatDb(), nullptr);
    dialogs.clear();
    return w;
  }
  // The window, shown and active, over a quotation of two money lines (353,038 and 200,000) written into
  // `files`, its page-end panel open.
  frmQ& openMoneyLinesWithPageEnd(const QTemporaryDir& files) {
    quotemodel::test::writeMoneyLinesFile(files.filePath("m.tvo"), 353038, 200000);
    frmQ& w = open();
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    openFile(w, files.filePath("m.tvo"));
    w.TogglePageEndPanel();
    return w;
  }
  // Deletes the window kept for the test, without the save question.
  void dropWindow() {
    if (!window_) return;
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window_.data();
  }
  frmQ* window() { return window_.data(); }
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Opens a file through the open dialog.
  void openFile(frmQ& w, const QString& path) {
    dialogs.choose(path);
    w.OpenQuotationFile();
  }

  tavo::ui::ScopedScriptedDialogs dialogs;
  // What the program makes once per run: every window of a test works on it.
  QuotationWorkspace workspace;

 private:
  QPointer<frmQ> window_;
};

}  // namespace tavo::quotation::test

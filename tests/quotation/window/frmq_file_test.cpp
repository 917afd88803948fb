// The quotation window's file commands: new, open, save, save as, autosave and the recent-file entries.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "frmq_fixture.h"
#include "platform/text/settingsfile.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/quotetree.h"
#include "quotefile/recentfiles.h"

namespace tavo::quotation::test {
namespace {

using tavo::ui::Answer;

QString sample(const char* name) { return casesDir() + "/" + name; }

// A leaf with two lines under an area, shown and being edited.
void addTwoLines(frmQ& w) {
  QuotationDocument& m = w.document();
  w.selectRoot();
  m.AddChildNodes({QStringLiteral("客廳")}, false, [] { return true; });
  m.AddChildNodes({QStringLiteral("木作工程")}, true, [] { return true; });
  m.appendEmptyViewLines(1);
  const QStringList a = {"平頂天花板", "矽酸鈣板", "坪",   "10", "3500",      "35000",
                         "2800",       "28000",    "1.25", "",   "平頂天花板"};
  const QStringList b = {"造型隔間牆", "", "尺", "12", "1200", "14400", "1000", "12000", "1.2", "", ""};
  for (int col = 2; col <= 12; ++col) {
    m.SetLineCell(1, col, a.at(col - 2));
    m.SetLineCell(2, col, b.at(col - 2));
  }
  w.rebuildTreeWidget();
  w.SwitchNodeView(m.model().NodeKey());
}

TEST_F(FrmQTest, NewQuotationSavesTheGoldenBytes) {
  frmQ::setToday([] { return QDate(2026, 3, 1); });
  frmQ& w = open();
  w.NewQuotation();  // an empty quotation: no question
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(pageOf(w).cbSal()->currentText().isEmpty());
  const QString path = folder() + "/new.tvo";
  dialogs.choose(path);
  EXPECT_TRUE(w.SaveQuotationAs());
  EXPECT_EQ(tavo::test::readFile(path), tavo::test::readFile(sample("new-quotation/expected.tvo")));
  EXPECT_EQ(w.CurrentFilePath(), path);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("報價系統 - ") + path);
  EXPECT_EQ(w.recentFiles().visiblePaths(), QStringList{path});
  EXPECT_TRUE(pageOf(w).mRF()[0]->isVisible());
  EXPECT_FALSE(pageOf(w).mRF()[1]->isVisible());
  // The save dialog: the quotation files' entry selected, starting in the save folder.
  const auto& request = dialogs.last().request;
  EXPECT_EQ(request.filterIndex, 2);
  ASSERT_EQ(request.filters.size(), 3);
  EXPECT_EQ(request.filters[1].patterns, QStringLiteral("*.tvo"));
  EXPECT_EQ(request.folder, tavo::shell::session().folders.saves);
  EXPECT_TRUE(request.fileName.isEmpty());
}

TEST_F(FrmQTest, OpenThenSaveAsGivesTheSameBytes) {
  frmQ& w = open();
  openFile(w, sample("two-areas/expected.tvo"));
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(w.CurrentFilePath(), sample("two-areas/expected.tvo"));
  EXPECT_EQ(pageOf(w).txtCn()->text(), QStringLiteral("林美華"));
  EXPECT_EQ(pageOf(w).lbSumT()->text(), QStringLiteral("107400"));
  EXPECT_EQ(pageOf(w).tv()->count(), 6);
  EXPECT_TRUE(pageOf(w).tv()->node(1).selected());
  EXPECT_EQ(pageOf(w).hfgQ()->rows(), 5);
  EXPECT_GE(pageOf(w).hfgQ()->colWidth(1), 1000);  // an inner view shows the path column
  EXPECT_EQ(pageOf(w).lbl()->text(), QStringLiteral("坪"));
  EXPECT_EQ(pageOf(w).txtDp()->text(), QStringLiteral("107400"));
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("138999"));
  // The customer is looked up by name.
  EXPECT_EQ(pageOf(w).lbCtel()->text(), QStringLiteral("02 27001234"));
  EXPECT_EQ(pageOf(w).lbConn()->text(), QStringLiteral("林小姐"));
  EXPECT_EQ(w.document().header().customerFax, QStringLiteral("02 27005678"));

  const QString path = folder() + "/copy.tvo";
  dialogs.choose(path);
  EXPECT_TRUE(w.SaveQuotationAs());
  EXPECT_EQ(tavo::test::readFile(path), tavo::test::readFile(sample("two-areas/expected.tvo")));
  EXPECT_EQ(w.recentFiles().visiblePaths(), (QStringList{path, sample("two-areas/expected.tvo")}));
}

TEST_F(FrmQTest, OpeningFixtureFilesGivesTheirQuotationOrTheError) {
  struct Case {
    const char* file;
    QString message;  // empty: opens
    int nodes;        // after the open (the previous quotation has 6 nodes)
  };
  // A refused file is named, with the line and the reason under it.
  const auto refused = [](const char* file, const char* reason) {
    return QStringLiteral("開啟檔案錯誤\r\n") + sample(file) + QStringLiteral("\r\n") +
           QString::fromUtf8(reason);
  };
  const std::vector<Case> cases = {
      {"read-current/input.tvo", {}, -1},
      {"read-older-0/input.tvo", {}, -1},
      {"read-older-1-no-pageend/input.tvo", {}, -1},
      {"read-dl-fees-only/input.tvo", {}, -1},
      {"read-ends-after-rows/input.tvo", {}, -1},
      {"read-empty-level-names/input.tvo", {}, -1},
      {"error-bad-header/input.tvo", refused("error-bad-header/input.tvo", "第 2 行：缺少「[Title]」"), 6},
      {"error-tree-out-of-order/input.tvo",
       refused("error-tree-out-of-order/input.tvo", "第 14 行：路徑「Ｑ‧A‧y」順序錯誤，節點會重複建立"), 6},
      {"error-tree-bar-in-name/input.tvo",
       refused("error-tree-bar-in-name/input.tvo",
               "第 13 行：路徑「Ｑ‧客廳‧木作|油漆」的名稱含有「|」，無法建立樹狀結構"),
       6},
      {"error-no-grid/input.tvo", refused("error-no-grid/input.tvo", "第 14 行：缺少「[Grid]」"), 6},
      {"error-empty-file/input.tvo", refused("error-empty-file/input.tvo", "第 2 行：缺少「[Title]」"), 6},
      {"does-not-exist.tvo", QStringLiteral("檔案不存在"), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    frmQ& w = open();
    openFile(w, sample("two-areas/expected.tvo"));
    dialogs.clear();
    // The quotation holds lines: the save question comes first.
    dialogs.answer(Answer::No).choose(sample(c.file));
    if (!c.message.isEmpty()) dialogs.answer(Answer::OK);
    w.OpenQuotationFile();
    EXPECT_EQ(dialogs.shown().front().prompt, QStringLiteral("是否存檔?"));
    if (c.message.isEmpty()) {
      EXPECT_EQ(dialogs.messages().size(), 1);
      EXPECT_EQ(w.CurrentFilePath(), sample(c.file));
      EXPECT_EQ(w.recentFiles().visiblePaths().first(), sample(c.file));
    } else {
      EXPECT_EQ(dialogs.messages().last(), c.message);
      // Nothing half-loaded: the previous quotation stays under its own name.
      EXPECT_EQ(pageOf(w).tv()->count(), c.nodes);
      EXPECT_EQ(w.CurrentFilePath(), sample("two-areas/expected.tvo"));
      EXPECT_EQ(pageOf(w).txtCn()->text(), QStringLiteral("林美華"));
      EXPECT_EQ(pageOf(w).lbSumT()->text(), QStringLiteral("107400"));
    }
    EXPECT_FALSE(w.LoadingFile());
    EXPECT_FALSE(w.OpenRecent());
    dialogs.clear();
    dialogs.answer(Answer::No);
    w.close();
    flushDeletes();
  }
}

TEST_F(FrmQTest, OlderLayoutOpensWithEmptyWorkNames) {
  frmQ& w = open();
  openFile(w, sample("read-older-0/input.tvo"));
  const QuotationModel& m = w.model();
  ASSERT_GT(m.store().rowCount(), 0);
  for (const QuoteLine& line : m.store().rows()) EXPECT_TRUE(line.cell(ColWork).isEmpty());
  EXPECT_FALSE(w.NoAreaLevel());
}

TEST_F(FrmQTest, RandomBytesAreRefusedAndTheWindowStaysUsable) {
  QByteArray bytes;
  for (int i = 0; i < 4096; ++i) bytes.append(char((i * 7919 + 13) % 256));
  const QString path = tavo::test::writeFile(folder() + "/random.tvo", bytes);
  frmQ& w = open();
  dialogs.choose(path).answer(Answer::OK);
  w.OpenQuotationFile();
  EXPECT_TRUE(dialogs.messages().last().startsWith(QStringLiteral("開啟檔案錯誤\r\n") + path +
                                                   QStringLiteral("\r\n")));
  EXPECT_EQ(dialogs.last().title, QStringLiteral("TavoIII"));
  EXPECT_EQ(dialogs.last().icon, tavo::ui::Icon::Critical);
  EXPECT_EQ(pageOf(w).tv()->count(), 1);
  EXPECT_TRUE(w.CurrentFilePath().isEmpty());
  // Still usable: a new quotation and a save.
  w.NewQuotation();
  dialogs.choose(folder() + "/after-random.tvo");
  EXPECT_TRUE(w.SaveQuotationAs());
}

TEST_F(FrmQTest, CancelledDialogsAndAnsweredQuestionsStopWhereDecided) {
  frmQ& w = open();
  // Save as cancelled: a message, nothing else changes.
  dialogs.cancelFile().answer(Answer::OK);
  EXPECT_FALSE(w.SaveQuotationAs());
  EXPECT_EQ(dialogs.messages().last(), QStringLiteral("取消另存檔案"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("報價系統 - 新報價單"));
  // Save cancelled.
  dialogs.cancelFile().answer(Answer::OK);
  EXPECT_FALSE(w.SaveQuotation());
  EXPECT_EQ(dialogs.messages().last(), QStringLiteral("取消存檔"));
  // Open cancelled.
  dialogs.cancelFile().answer(Answer::OK);
  w.OpenQuotationFile();
  EXPECT_EQ(dialogs.messages().last(), QStringLiteral("取消開啟檔案"));
  EXPECT_FALSE(w.LoadingFile());

  addTwoLines(w);
  // New with lines: Cancel changes nothing but the node shown.
  dialogs.clear();
  dialogs.answer(Answer::Cancel);
  w.NewQuotation();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("是否存檔?"));
  EXPECT_EQ(pageOf(w).tv()->count(), 3);
  // Yes with a cancelled save stops the new quotation.
  dialogs.answer(Answer::Yes).cancelFile().answer(Answer::OK);
  w.NewQuotation();
  EXPECT_EQ(pageOf(w).tv()->count(), 3);
  EXPECT_EQ(pageOf(w).lbSumT()->text(), QStringLiteral("49400"));
  // Yes with a cancelled save stops the open too.
  dialogs.answer(Answer::Yes).cancelFile().answer(Answer::OK);
  w.OpenQuotationFile();
  EXPECT_EQ(pageOf(w).tv()->count(), 3);
  // A first line without a name does not make the quotation empty.
  w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
  w.SetLineCell(1, ColName, QString());
  dialogs.answer(Answer::Cancel);
  w.NewQuotation();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("是否存檔?"));
  EXPECT_EQ(pageOf(w).tv()->count(), 3);
  // No: the new quotation.
  dialogs.answer(Answer::No);
  w.NewQuotation();
  EXPECT_EQ(pageOf(w).tv()->count(), 1);
  EXPECT_EQ(pageOf(w).lbSumT()->text(), QStringLiteral("0"));
}

// Closing with 是 offers the open file's own folder and name; a quotation never saved starts where save
// as always starts, and the menu's save as keeps its empty name.
TEST_F(FrmQTest, SavingAtCloseStartsAtTheOpenFile) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  const QString opened = elsewhere.path() + "/客戶 甲.tvo";
  ASSERT_TRUE(QFile::copy(sample("two-areas/expected.tvo"), opened));
  const struct {
    const char* name;
    QString file;              // opened before the close; empty: a new quotation
    QString folder, fileName;  // empty folder: the save folder
  } cases[] = {
      {"new quotation", QString(), QString(), QString()},
      {"opened file", opened, elsewhere.path(), "客戶 甲.tvo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frmQ& w = open();
    if (!c.file.isEmpty()) {
      openFile(w, c.file);
      // The menu's save as starts empty in the save folder whatever is open.
      dialogs.clear();
      dialogs.cancelFile().answer(Answer::OK);
      pageOf(w).mSaveAs()->trigger();
      EXPECT_EQ(dialogs.shown().front().request.fileName, QString());
      EXPECT_EQ(dialogs.shown().front().request.folder, tavo::shell::session().folders.saves);
    }
    dialogs.clear();
    const QString target = folder() + "/closed.tvo";
    QFile::remove(target);
    dialogs.answer(Answer::Yes).choose(target);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(w.close());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].prompt, QStringLiteral("是否儲存報價單 ?"));
    const tavo::ui::FileDialogRequest& request = dialogs.shown()[1].request;
    ASSERT_FALSE(tavo::shell::session().folders.saves.isEmpty());
    EXPECT_EQ(request.folder, c.folder.isEmpty() ? tavo::shell::session().folders.saves : c.folder);
    EXPECT_EQ(request.fileName, c.fileName);
    EXPECT_EQ(request.filterIndex, 2);
    EXPECT_TRUE(QFile::exists(target));
    delete &w;
  }
}

TEST_F(FrmQTest, AFailedSaveKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/kept.tvo";
  frmQ& w = open();
  addTwoLines(w);
  dialogs.choose(path);
  ASSERT_TRUE(w.SaveQuotationAs());
  const QByteArray before = tavo::test::readFile(path);

  // 儲存檔案 starts in the file's folder with its name; a value the file cannot hold stops it.
  w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
  w.SetLineCell(1, ColNote, QStringLiteral("笑\U0001F600"));
  pageOf(w).txtCn()->setText(QStringLiteral("改過的客戶"));
  dialogs.choose(path).answer(Answer::OK);
  EXPECT_FALSE(w.SaveQuotation());
  const auto& request = dialogs.shown()[dialogs.shown().size() - 2].request;
  EXPECT_EQ(request.folder, dir.path());
  EXPECT_EQ(request.fileName, QStringLiteral("kept.tvo"));
  EXPECT_TRUE(dialogs.messages().last().startsWith(QStringLiteral("存檔錯誤\r\n")));
  EXPECT_TRUE(dialogs.messages().last().contains(QStringLiteral("\U0001F600")));
  EXPECT_EQ(tavo::test::readFile(path), before);

  // A folder that cannot be written.
  w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
  w.SetLineCell(1, ColNote, QString());
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const bool writable = QFileInfo(dir.path()).isWritable();  // the super user writes anyway
  if (!writable) {
    dialogs.choose(path).answer(Answer::OK);
    EXPECT_FALSE(w.SaveQuotation());
    EXPECT_TRUE(dialogs.messages().last().startsWith(QStringLiteral("存檔錯誤\r\n75\r\n")));
    EXPECT_EQ(tavo::test::readFile(path), before);
  }
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(w.CurrentFilePath(), path);
}

// A disk that fills during a save: the save-error message gives the system's reason, the old file stays
// byte for byte, and the current path, the caption and the recent list stay as they were.
TEST_F(FrmQTest, ASaveOnAFullDiskChangesNothing) {
  frmQ& w = open();
  addTwoLines(w);
  QTemporaryDir dir;
  const QString path = dir.filePath("kept.tvo");
  dialogs.choose(path);
  ASSERT_TRUE(w.SaveQuotationAs()) << "the first save, with room";
  const QByteArray before = tavo::test::readFile(path);
  const QString caption = w.windowTitle();
  const QStringList recent = w.recentFiles().visiblePaths();
  pageOf(w).txtCn()->setText(QStringLiteral("改過的客戶"));

  for (const auto stage :
       {text::WriteFault::Stage::Write, text::WriteFault::Stage::Flush, text::WriteFault::Stage::Rename}) {
    SCOPED_TRACE(int(stage));
    text::ScopedWriteFault full({stage, 100, ENOSPC, {}});
    dialogs.choose(path).answer(Answer::OK);
    EXPECT_FALSE(w.SaveQuotation());
    dialogs.choose(dir.path() + "/other.tvo").answer(Answer::OK);
    EXPECT_FALSE(w.SaveQuotationAs());
    EXPECT_TRUE(dialogs.messages().last().startsWith(QStringLiteral("存檔錯誤\r\n75\r\n")));
    EXPECT_TRUE(dialogs.messages().last().contains(QStringLiteral("磁碟空間不足（系統錯誤 28）")));
    EXPECT_EQ(tavo::test::readFile(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.tvo"});
    EXPECT_EQ(w.CurrentFilePath(), path);
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(w.recentFiles().visiblePaths(), recent);
  }
  // With room again the same save goes through.
  dialogs.choose(path);
  EXPECT_TRUE(w.SaveQuotation());
  EXPECT_NE(tavo::test::readFile(path), before);
}

TEST_F(FrmQTest, ACharacterOutsideBig5StopsTheSaveAndNamesIt) {
  frmQ& w = open();
  addTwoLines(w);
  w.SetLineCell(1, ColNote, QStringLiteral("笑\U0001F600"));
  const QString path = folder() + "/emoji.tvo";
  dialogs.choose(path).answer(Answer::OK);
  EXPECT_FALSE(w.SaveQuotationAs());
  EXPECT_TRUE(dialogs.messages().last().contains(QStringLiteral("\U0001F600")));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(w.CurrentFilePath().isEmpty());
}

TEST_F(FrmQTest, RoundTripOfAQuotationWithManyLines) {
  frmQ& w = open();
  QuotationDocument& doc = w.document();
  const QuotationModel& m = w.model();
  for (int a = 0; a < 4; ++a) {
    w.selectRoot();
    doc.AddChildNodes({QStringLiteral("區域%1").arg(a)}, false, [] { return true; });
    for (int t = 0; t < 5; ++t) {
      const QString area = QStringLiteral("Ｑ‧區域%1").arg(a);
      doc.SwitchNodeView(area);
      doc.AddChildNodes({QStringLiteral("工種%1").arg(t)}, true, [] { return true; });
      doc.appendEmptyViewLines(99);
      for (int r = 1; r <= 100; ++r) {
        doc.SetLineCell(r, ColName, QStringLiteral("品名%1-%2-%3").arg(a).arg(t).arg(r));
        doc.SetLineCell(r, ColQty, QString::number(r % 7 + 1));
        doc.SetLineCell(r, ColPrice, QString::number(100 + r));
        doc.RecalcLineCell(r, ColAmount);
      }
    }
  }
  w.rebuildTreeWidget();
  w.selectRoot();
  const QString path = folder() + "/big.tvo";
  dialogs.choose(path);
  ASSERT_TRUE(w.SaveQuotationAs());
  const QList<QuoteLine> storeBefore = m.store().rows();
  const QStringList leavesBefore = m.tree().leafPaths();
  const QString totalBefore = pageOf(w).lbSumT()->text();
  ASSERT_EQ(storeBefore.size(), 2000);

  dialogs.answer(Answer::No);
  w.NewQuotation();
  EXPECT_EQ(m.store().rowCount(), 1);
  openFile(w, path);
  EXPECT_EQ(m.tree().leafPaths(), leavesBefore);
  const QList<QuoteLine> storeAfter = m.store().rows();
  ASSERT_EQ(storeAfter.size(), storeBefore.size());
  for (int i = 0; i < storeAfter.size(); ++i)
    for (int col = ColPath; col <= ColWork; ++col)
      ASSERT_EQ(storeAfter[i].cell(col), storeBefore[i].cell(col)) << i << " " << col;
  EXPECT_EQ(pageOf(w).lbSumT()->text(), totalBefore);
}

TEST_F(FrmQTest, RecentEntriesOpenTheirFilesAndStayWhenTheFileIsGone) {
  const QString gone = folder() + "/gone.tvo";
  tavo::text::writeSettingsLines(ofIniPath(), {sample("two-areas/expected.tvo"), gone});
  frmQ& w = open();
  ASSERT_TRUE(pageOf(w).mRF()[1]->isVisible());
  dialogs.answer(Answer::OK);
  pageOf(w).mRF()[1]->trigger();
  EXPECT_EQ(dialogs.messages().last(), QStringLiteral("檔案不存在"));
  EXPECT_EQ(dialogs.last().icon, tavo::ui::Icon::Critical);
  EXPECT_EQ(w.recentFiles().visiblePaths(), (QStringList{sample("two-areas/expected.tvo"), gone}));
  EXPECT_TRUE(w.CurrentFilePath().isEmpty());

  pageOf(w).mRF()[0]->trigger();
  EXPECT_EQ(w.CurrentFilePath(), sample("two-areas/expected.tvo"));
  EXPECT_EQ(pageOf(w).tv()->count(), 6);
  EXPECT_FALSE(w.OpenRecent());
  // A later 開啟舊檔 shows the dialog again.
  dialogs.answer(Answer::No).cancelFile().answer(Answer::OK);
  w.OpenQuotationFile();
  EXPECT_EQ(dialogs.messages().last(), QStringLiteral("取消開啟檔案"));
}

// The child's half of the test below, run by it in a process of its own: opens a quotation, saves it
// twice through the window, says where its program folder is and waits to be killed.
TEST_F(FrmQTest, RecentListChildSavesAndWaits) {
  const QString saveFolder = qEnvironmentVariable("TAVO3_RECENT_CHILD");
  if (saveFolder.isEmpty()) GTEST_SKIP() << "started by TheRecentListHoldsTheFileSavedLastAfterAKill";
  frmQ& w = open();
  openFile(w, sample("two-areas/expected.tvo"));
  for (const char* name : {"/first.tvo", "/last.tvo"}) {
    dialogs.choose(saveFolder + QLatin1String(name));
    ASSERT_TRUE(w.SaveQuotationAs());
  }
  std::printf("program folder: %s\n", folder().toUtf8().constData());
  std::fflush(stdout);
  for (;;) QThread::sleep(1);
}

// Killed without its unload (kill -9), a window has left the recent list as it was after its last save.
TEST_F(FrmQTest, TheRecentListHoldsTheFileSavedLastAfterAKill) {
  QTemporaryDir saves;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TAVO3_RECENT_CHILD"), saves.path());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=FrmQTest.RecentListChildSavesAndWaits")});
  ASSERT_TRUE(child.waitForStarted());
  // Its program folder, once both saves are done. The limit only stops a child that hangs.
  QByteArray out;
  QString childFolder;
  QElapsedTimer waited;
  waited.start();
  while (childFolder.isEmpty() && child.state() == QProcess::Running && waited.elapsed() < 600000) {
    child.waitForReadyRead(1000);
    out += child.readAllStandardOutput();
    const qsizetype at = out.indexOf("program folder: ");
    const qsizetype end = out.indexOf('\n', at);
    if (at >= 0 && end > at) childFolder = QString::fromUtf8(out.mid(at + 16, end - at - 16));
  }
  ASSERT_FALSE(childFolder.isEmpty()) << out.constData() << child.readAllStandardError().constData();
  child.kill();  // SIGKILL: no unload, no cleaning up
  ASSERT_TRUE(child.waitForFinished());
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

  const QStringList recent = tavo::text::readSettingsLines(childFolder + "/Of.ini");
  EXPECT_EQ(recent, (QStringList{saves.filePath("last.tvo"), saves.filePath("first.tvo"),
                                 sample("two-areas/expected.tvo")}));
  // The killed child's own temporary program folder.
  if (childFolder.startsWith(QDir::tempPath() + u'/')) QDir(childFolder).removeRecursively();
}

TEST_F(FrmQTest, CustomerLookUpBindsTheNameAndNewClearsThePreviousCustomer) {
  const QString path = folder() + "/obrien.tvo";
  {
    quotefile::QuotationFileData d;
    d.customerName = QStringLiteral("O'Brien 林");
    d.leafPaths = {QStringLiteral("Ｑ")};
    d.rows = {quotefile::FileRow{}};
    quotefile::saveQuotationFile(path, d);
  }
  frmQ& w = open();
  openFile(w, path);
  EXPECT_EQ(pageOf(w).lbCtel()->text(), QStringLiteral("03 5551234"));
  EXPECT_EQ(pageOf(w).lbConn()->text(), QStringLiteral("歐先生"));
  EXPECT_EQ(w.document().header().customerContact, QStringLiteral("歐先生"));

  w.NewQuotation();
  EXPECT_TRUE(pageOf(w).lbCtel()->text().isEmpty());
  EXPECT_TRUE(pageOf(w).lbConn()->text().isEmpty());
  EXPECT_TRUE(w.document().header().customerTel.isEmpty());
  EXPECT_TRUE(w.document().header().customerFax.isEmpty());
  EXPECT_TRUE(w.document().header().customerContact.isEmpty());
  EXPECT_EQ(pageOf(w).cbEcn()->currentText(), QStringLiteral("住宅"));

  // A name the book does not know leaves no previous customer's values behind.
  openFile(w, path);
  quotefile::QuotationFileData other;
  other.customerName = QStringLiteral("不在名冊");
  other.leafPaths = {QStringLiteral("Ｑ")};
  other.rows = {quotefile::FileRow{}};
  quotefile::saveQuotationFile(folder() + "/unknown.tvo", other);
  openFile(w, folder() + "/unknown.tvo");
  EXPECT_TRUE(pageOf(w).lbCtel()->text().isEmpty());
  EXPECT_TRUE(pageOf(w).lbConn()->text().isEmpty());
}

TEST_F(FrmQTest, AutosaveWritesWithoutMovingTheUser) {
  tavo::shell::session().autoSave.on = true;
  tavo::shell::session().autoSave.interval = "2";
  frmQ& w = open();
  ASSERT_TRUE(w.autosaveRunning());
  ASSERT_NE(FakeTicks::last, nullptr);
  addTwoLines(w);
  const QString leaf = w.model().NodeKey();
  ASSERT_EQ(leaf, QStringLiteral("Ｑ‧客廳‧木作工程"));
  w.document().SetLineCell(2, ColNote, QStringLiteral("剛打的字"));

  FakeTicks::last->fire(2);
  EXPECT_FALSE(QFile::exists(quotefile::autosavePath()));
  EXPECT_EQ(w.AutosaveTicks(), 2);
  FakeTicks::last->fire();
  ASSERT_TRUE(QFile::exists(quotefile::autosavePath()));
  EXPECT_EQ(w.AutosaveTicks(), 0);
  // The user is still on the leaf, with the edit in the view and not yet in the store.
  EXPECT_EQ(w.model().NodeKey(), leaf);
  EXPECT_EQ(pageOf(w).lbPath()->text(), leaf);
  EXPECT_TRUE(w.AtLeaf());
  EXPECT_TRUE(w.CurrentFilePath().isEmpty());
  EXPECT_TRUE(w.recentFiles().visiblePaths().isEmpty());
  EXPECT_EQ(
      QFileInfo(quotefile::autosavePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
      QFileDevice::Permissions());
  const quotefile::ReadResult read = quotefile::readQuotationFile(quotefile::autosavePath());
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.data.rows.size(), 2);
  EXPECT_EQ(read.data.rows[1][ColNote - 1], QStringLiteral("剛打的字"));

  // A new quotation restarts the count; closing stops the timer.
  FakeTicks::last->fire();
  EXPECT_EQ(w.AutosaveTicks(), 1);
  dialogs.answer(Answer::No);
  w.NewQuotation();
  EXPECT_EQ(w.AutosaveTicks(), 0);
  dialogs.answer(Answer::No);
  w.close();
  EXPECT_FALSE(FakeTicks::last && FakeTicks::last->active);
}

TEST_F(FrmQTest, AutosaveOffLeavesTheTimerStopped) {
  frmQ& w = open();
  EXPECT_FALSE(w.autosaveRunning());
  if (FakeTicks::last) FakeTicks::last->fire(10);
  EXPECT_FALSE(QFile::exists(quotefile::autosavePath()));
}

// Another program holds the running mark: this window's status bar says its autosave is paused and its
// ticks write nothing over the other's autosave. Once the other's lock ends without its clean end, the
// first tick keeps the other's autosave and names it, the status goes, and the next due tick writes the
// window's own.
TEST_F(FrmQTest, AutosaveBesideAnotherProgramIsPausedAndSaidInTheStatusBar) {
  const QString mark = folder() + "/session.lock";
  QFile::remove(mark);
  const QByteArray others = "另一個程式的自動存檔";
  tavo::test::writeFile(quotefile::autosavePath(), others);
  const int other = ::open(QFile::encodeName(mark).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  QString kept;
  {
    quotefile::SessionGuard guard;
    ASSERT_TRUE(guard.besideAnother());
    tavo::shell::session().autoSave.on = true;
    tavo::shell::session().autoSave.interval = "1";
    frmQ& w = open();
    ASSERT_TRUE(w.autosaveRunning());
    const auto* status = w.findChild<QLabel*>(QStringLiteral("lbAutosaveStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisibleTo(&w));
    EXPECT_EQ(status->text(),
              QStringLiteral("自動存檔暫停中：另一個程式正在使用同一個程式資料夾，它結束後才會自動存檔"));
    FakeTicks::last->fire(4);
    EXPECT_EQ(tavo::test::readFile(quotefile::autosavePath()), others);
    EXPECT_TRUE(dialogs.messages().isEmpty());

    ::close(other);  // the other program is gone without its clean end
    dialogs.answer(Answer::OK);
    FakeTicks::last->fire();
    ASSERT_TRUE(guard.kept().has_value());
    kept = *guard.kept();
    EXPECT_EQ(tavo::test::readFile(kept), others);
    // The program that crashed ran at the same time as this one, not before it.
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("另一個同時執行的程式未正常結束，它的自動存檔已保留為：\r\n%1\r\n"
                                         "請以「開啟舊檔」開啟它。")
                              .arg(kept)});
    EXPECT_FALSE(status->isVisibleTo(&w));
    EXPECT_FALSE(QFile::exists(quotefile::autosavePath())) << "no write was due at that tick";
    FakeTicks::last->fire();
    EXPECT_TRUE(quotefile::readQuotationFile(quotefile::autosavePath()).ok());
    EXPECT_EQ(tavo::test::readFile(kept), others);
  }
  QFile::remove(kept);
}

}  // namespace
}  // namespace tavo::quotation::test

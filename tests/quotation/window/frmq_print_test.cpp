// The spreadsheet print menu of the quotation window: what each entry sets and presets, and the print
// frame around the layouts, run against a fake spreadsheet program.
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "customer_page.h"
#include "excelprint/placeholders.h"
#include "excelprint/printentries.h"
#include "frmq_fixture.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/windows.h"
#include "platform/workbook/workbook.h"
#include "quotereports/statistics.h"
#include "records/recordBooks.h"
#include "records_page.h"
#include "window_helpers.h"

using tavo::test::customerPage;
using tavo::test::page;

namespace tavo::quotation::test {
namespace {

using excelprint::PrintEntry;
using excelprint::PrintProcedure;
using Group = PrintOptions::Group;
using tavo::ui::Answer;
using tavo::ui::Icon;

// Bits of the session user's rights. Clearing kPricesRight gives a window whose PricesHidden is
// true, and clearing kCostsRight gives one whose CostsHidden is true, as the entry test asserts
// for each of the four combinations.
constexpr int kPricesRight = 1, kCostsRight = 2;

// The two-area quotation from the test sources. Its statistics come to four rows, which the cancel
// test and the leaf-print test both expect.
QString twoAreas() { return casesDir() + "/two-areas/expected.tvo"; }
QString outputFolder() { return folder() + "/output"; }
// Hidden files are listed too, so a hidden file left behind by a print also makes an "output is
// empty" check fail.
QStringList outputFiles() { return QDir(outputFolder()).entryList(QDir::Files | QDir::Hidden); }
// Counts the rows of 統計 in the window's statistics database. It needs StatDb() to be non-null, so
// it is never called on a window opened over a broken sta.mdb.
int statisticsRows(frmQ& w) {
  return w.StatDb()->openRecordset("select * from 統計", {}, db::RecordsetType::Snapshot).recordCount();
}

// What the frame was handed by one entry.
struct Recorded {
  PrintProcedure procedure;
  PrintOptions options;
  excelprint::PrintPreset preset;
  // Read from the document model the print was handed, not from the window, so the test sees what
  // the print itself works with.
  bool pricesHidden, costsHidden;
  // The enabled state of every print entry action at the moment the frame ran, in the order
  // printEntryActions() gives them.
  QList<bool> entriesEnabled;
};

// Runs the quotation window's prints with PATH narrowed to one temporary folder that holds a fake
// soffice script. Any start of a spreadsheet program then leaves a trace, and TearDown fails on
// it.
class FrmQPrintTest : public FrmQTest {
 protected:
  void SetUp() override {
    // The base SetUp restores the databases and the session first, so the folder defaults and the
    // PATH set below are not overwritten by it.
    FrmQTest::SetUp();
    // Each test starts from the default folders. The preset folders are checked against the
    // program folder joined with PrintQ, PrintNF, PrintS or PrintC.
    session_->folders = tavo::shell::Folders::defaults();
    // If the temporary folder could not be made there is nowhere to put the fake program, so the
    // test stops here.
    ASSERT_TRUE(bin_.isValid());
    // Kept so TearDown can put the real PATH back, and so the LibreOffice test can look up the
    // real programs.
    originalPath_ = qgetenv("PATH");
    // The only spreadsheet program the prints can find: it records every start.
    marker_ = bin_.path() + "/launched.txt";
    writeProgram(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(marker_));
    // Only the fake program can be found. Setting PATH to a folder that does not exist is how a
    // test makes the spreadsheet program seem missing.
    qputenv("PATH", bin_.path().toUtf8());
    // Set to 1 for every test. The only test that unsets it is the one that wants a start
    // attempted after the save.
    qputenv("TAVO3_NO_OPEN", "1");
    QDir(outputFolder()).removeRecursively();
    // Two tests put a plain file where the output folder belongs, so a file at that path is
    // removed as well as a folder.
    QFile::remove(outputFolder());
  }
  void TearDown() override {
    // An empty function brings back the real print frame. The setter is static, so a recording
    // frame left in place would carry over into the next test's windows.
    frmQ::setPrintFrame({});
    qputenv("PATH", originalPath_);
    // Set again because one test unsets it, and the next test's SetUp expects it on.
    qputenv("TAVO3_NO_OPEN", "1");
    QFile::remove(outputFolder());
    EXPECT_FALSE(QFileInfo::exists(marker_)) << "a spreadsheet program was started";
    // A print that fails must still take the busy cursor off. A cursor left on would stay for
    // every later test in the process.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor was left on";
    // Called last, so the base class deletes the window and checks for unused answers only after
    // the frame and PATH have been put back.
    FrmQTest::TearDown();
  }
  void writeProgram(const QString& script) {
    // The script is written as soffice into bin_ and made executable by its owner only. Without
    // the execute bit it would not count as a program to be found on PATH.
    const QString path = tavo::test::writeFile(bin_.path() + "/soffice", script.toUtf8());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  frmQ& openTwoAreas(int rights = 0xFFF) {
    // The rights are set before the window is made, so the new window sees the chosen rights from
    // the start.
    session_->user.rights = rights;
    frmQ& w = open();
    openFile(w, twoAreas());
    // Opening the file records its file dialog. Clearing it lets each test count only the dialogs
    // of its own print.
    dialogs.clear();
    return w;
  }
  static QString templatePath(const char* relative) { return folder() + "/" + QString::fromUtf8(relative); }

  // Runs an entry through the real frame with the template chosen in the dialog.
  void printWith(frmQ& w, PrintEntry entry, const QString& chosen) {
    // The answer is queued for the template dialog that the real frame shows after the entry is
    // triggered.
    dialogs.choose(chosen);
    w.printEntryAction(entry)->trigger();
  }

  QTemporaryDir bin_;
  QByteArray originalPath_;
  QString marker_;
};

void setCompany(const char* name) {
  // Updates every row of company. Its co_name is what the prints put in cell A1 of both sheets.
  auto db = db::Database::open(mainDbPath());
  db->execute("update company set co_name = ?", {QString::fromUtf8(name)});
}

// ----- The entries -----

// The flags each entry hands its print, written out from the menu's own description of the entries.
struct Expected {
  PrintEntry entry;
  const char* costLayout;  // "0", "1", "-" unchanged
  const char* noCover;
  const char* flatList;
  const char* blankPrices;  // "0", "1", "P" as prices hidden
  const char* costColumns;  // "0", "1", "K" unless costs hidden
  const char* areaCover;    // "0", "1", "-"
  const char* groupMode;    // "1", "3", "A" 1 without an area level else 2, "-"
  // Below the program folder. Together with file, it is the preset that the template dialog opens
  // on.
  const char* folder;
  const char* file;
  PrintProcedure procedure;
};

// One row per print entry, in menu order. For example, mPas blanks prices with "1" whatever the
// rights, while mPa blanks them only when prices are hidden ("P").
const Expected kExpected[] = {
    {PrintEntry::mPscon, "0", "1", "0", "P", "0", "-", "A", "PrintNF", "單張報價單.xlsx",
     PrintProcedure::Continuous},
    {PrintEntry::mPs, "0", "1", "0", "P", "0", "0", "A", "PrintNF", "單張報價單.xlsx",
     PrintProcedure::Quotation},
    {PrintEntry::mPss, "0", "1", "1", "P", "0", "0", "A", "PrintNF", "單張報價單.xlsx",
     PrintProcedure::Quotation},
    {PrintEntry::mPa, "0", "0", "0", "P", "0", "1", "1", "PrintQ", "報價單.xlsx", PrintProcedure::Quotation},
    {PrintEntry::mPnw, "0", "0", "0", "P", "0", "1", "-", "PrintQ", "報價單.xlsx",
     PrintProcedure::AreaCoverNoTypes},
    {PrintEntry::mAs, "0", "0", "-", "P", "0", "-", "-", "PrintQ", "報價單.xlsx", PrintProcedure::AreaPages},
    {PrintEntry::mPw, "0", "0", "0", "P", "0", "0", "A", "PrintQ", "報價單.xlsx", PrintProcedure::Quotation},
    {PrintEntry::mPwa, "0", "0", "0", "P", "0", "0", "3", "PrintQ", "報價單.xlsx", PrintProcedure::Quotation},
    {PrintEntry::mWs, "0", "0", "-", "P", "0", "-", "A", "PrintQ", "報價單.xlsx", PrintProcedure::TypePages},
    {PrintEntry::mPas, "0", "0", "0", "1", "0", "1", "1", "PrintS", "空白報價單.xlsx",
     PrintProcedure::Quotation},
    {PrintEntry::mPws, "0", "0", "0", "1", "0", "0", "A", "PrintS", "空白報價單.xlsx",
     PrintProcedure::Quotation},
    {PrintEntry::mPwaS, "0", "0", "0", "1", "0", "0", "3", "PrintS", "空白報價單.xlsx",
     PrintProcedure::Quotation},
    {PrintEntry::mPwsb, "0", "0", "-", "1", "0", "-", "A", "PrintQ", "報價單.xlsx",
     PrintProcedure::TypePages},
    {PrintEntry::mPac, "1", "0", "0", "P", "K", "1", "1", "PrintC", "成本分析.xlsx",
     PrintProcedure::Quotation},
    {PrintEntry::mPwc, "1", "0", "0", "P", "K", "0", "A", "PrintC", "成本分析.xlsx",
     PrintProcedure::Quotation},
    {PrintEntry::mPwac, "1", "0", "0", "P", "K", "0", "3", "PrintC", "成本分析.xlsx",
     PrintProcedure::Quotation},
};

// Turns a rule into the flag the print should receive. For example, "K" with costs not hidden
// gives true, "P" with prices hidden gives true, and "-" hands back the value set before the
// trigger. Any other text is true only for "1".
bool expectedSwitch(const char* rule, bool previous, bool pricesHidden, bool costsHidden) {
  const QString r = QString::fromLatin1(rule);
  if (r == "-") return previous;
  if (r == "P") return pricesHidden;
  if (r == "K") return !costsHidden;
  return r == "1";
}

// "A" gives ByLevelOne when there is no area level and ByWorkType otherwise. "3" gives
// ByWorkTypePerArea, "-" keeps the previous mode, and every other text gives ByLevelOne.
Group expectedGroup(const char* rule, Group previous, bool noAreaLevel) {
  const QString r = QString::fromLatin1(rule);
  if (r == "-") return previous;
  if (r == "A") return noAreaLevel ? Group::ByLevelOne : Group::ByWorkType;
  return r == "3" ? Group::ByWorkTypePerArea : Group::ByLevelOne;
}

TEST_F(FrmQPrintTest, TheMenuShowsTheEntriesInTheirGroups) {
  frmQ& w = openTwoAreas();
  // The menu is found by its object name. A null pointer here means the window built no menu under
  // that name.
  const auto* menu = w.findChild<QMenu*>(QStringLiteral("mPxls"));
  ASSERT_NE(menu, nullptr);
  QStringList shown;
  for (const QAction* a : menu->actions())
    shown << (a->isSeparator() ? "-" : a->objectName() + " " + a->text());
  EXPECT_EQ(shown, QStringList({"mPscon 估價(無首頁連續)",
                                "-",
                                "mPs 單張估價(無首頁)",
                                "mPss 單張估價(無首頁無階層)",
                                "-",
                                "mPa 區域首頁(估價)",
                                "mPnw 區域首頁(估價)(不印工種)",
                                "mAs 區域分頁",
                                "mPw 工種首頁(估價)",
                                "mPwa 工種首頁(估價)(分離區域)",
                                "mWs 工種分頁",
                                "-",
                                "mPas 區域首頁(空白估價)",
                                "mPws 工種首頁(空白估價)",
                                "mPwaS 工種首頁(空白估價)(分離區域)",
                                "mPwsb 工種分頁(空白估價)",
                                "-",
                                "mPac 區域首頁(成本)",
                                "mPwc 工種首頁(成本)",
                                "mPwac 工種首頁(成本)(分離區域)"}));
}

// Covers four combinations of rights, times with and without an area level, times every row of
// kExpected, on one window per combination of rights.
TEST_F(FrmQPrintTest, EachEntryHandsItsPrintItsFlagsTemplateAndProcedure) {
  const QList<bool> switches{false, true};
  for (bool pricesHidden : switches)
    for (bool costsHidden : switches) {
      // For example, prices hidden and costs shown gives 0xFFF & ~1 & ~0 = 0xFFE.
      frmQ& w = openTwoAreas(0xFFF & ~(pricesHidden ? kPricesRight : 0) & ~(costsHidden ? kCostsRight : 0));
      ASSERT_EQ(w.PricesHidden(), pricesHidden);
      ASSERT_EQ(w.CostsHidden(), costsHidden);
      std::optional<Recorded> recorded;
      // The lambda captures w and recorded by reference. It must be cleared before w is deleted at
      // the end of the combination.
      frmQ::setPrintFrame(
          [&](PrintProcedure p, excelprint::PrintInput& input, const excelprint::PrintPreset& preset) {
            QList<bool> enabled;
            // Taken while the print runs, to check that every entry is disabled for its duration.
            for (QAction* a : w.printEntryActions()) enabled << a->isEnabled();
            recorded = Recorded{p,
                                input.options,
                                preset,
                                input.document.model().PricesHidden,
                                input.document.model().CostsHidden,
                                enabled};
            // An empty result, so nothing is saved and no dialog is shown.
            return excelprint::PrintResult{};
          });
      for (bool noAreaLevel : switches) {
        // Switches the window between having an area level and not having one. Entries that need
        // an area level follow that setting.
        w.setNoAreaLevel(noAreaLevel);
        for (const Expected& e : kExpected) {
          const excelprint::PrintEntryRow& row = excelprint::printEntry(e.entry);
          SCOPED_TRACE(QStringLiteral("%1 prices hidden %2 costs hidden %3 no area level %4")
                           .arg(row.name)
                           .arg(pricesHidden)
                           .arg(costsHidden)
                           .arg(noAreaLevel)
                           .toStdString());
          QAction* action = w.printEntryAction(e.entry);
          // Guards against kExpected drifting from the entry table. A mismatch means the flags are
          // being checked against the wrong action.
          ASSERT_EQ(action->objectName(), QString::fromLatin1(row.name));
          // Unchanged flags must come through: start from the opposite of what most entries set.
          PrintOptions before;
          before.AreaCover = true;
          before.FlatList = true;
          before.BlankPrices = true;
          before.GroupMode = Group::ByWorkTypePerArea;
          // printOptions() returns the window's own options by reference, so this assignment sets
          // the flags the entry starts from.
          w.printOptions() = before;
          // Cleared before each entry, so a call recorded for the previous entry cannot pass for
          // this one.
          recorded.reset();
          action->trigger();
          const bool areaEntry = tavo::test::needsAreaLevel(action);
          // An area entry stays disabled without an area level, and triggering it must not reach
          // the frame.
          if (noAreaLevel && areaEntry) {
            EXPECT_FALSE(recorded) << "a disabled entry printed";
            continue;
          }
          ASSERT_TRUE(recorded);
          const PrintOptions& o = recorded->options;
          EXPECT_EQ(recorded->procedure, e.procedure);
          EXPECT_EQ(o.CostLayout, expectedSwitch(e.costLayout, before.CostLayout, pricesHidden, costsHidden));
          EXPECT_EQ(o.NoCover, expectedSwitch(e.noCover, before.NoCover, pricesHidden, costsHidden));
          EXPECT_EQ(o.FlatList, expectedSwitch(e.flatList, before.FlatList, pricesHidden, costsHidden));
          EXPECT_EQ(o.BlankPrices,
                    expectedSwitch(e.blankPrices, before.BlankPrices, pricesHidden, costsHidden));
          EXPECT_EQ(o.CostColumns,
                    expectedSwitch(e.costColumns, before.CostColumns, pricesHidden, costsHidden));
          EXPECT_EQ(o.AreaCover, expectedSwitch(e.areaCover, before.AreaCover, pricesHidden, costsHidden));
          EXPECT_EQ(o.GroupMode, expectedGroup(e.groupMode, before.GroupMode, noAreaLevel));
          EXPECT_EQ(recorded->preset.folder, folder() + "/" + e.folder);
          EXPECT_EQ(recorded->preset.fileName, QString::fromUtf8(e.file));
          EXPECT_EQ(recorded->pricesHidden, pricesHidden);
          EXPECT_EQ(recorded->costsHidden, costsHidden);
          // Every entry is off while the print runs, and on again after it (area entries by the level).
          EXPECT_FALSE(recorded->entriesEnabled.contains(true));
          // After the print, each entry is enabled unless it needs an area level and the window
          // has none.
          for (QAction* a : w.printEntryActions())
            EXPECT_EQ(a->isEnabled(), !(noAreaLevel && tavo::test::needsAreaLevel(a)))
                << a->objectName().toStdString();
          // The window keeps what the entry set; the blank work-type pages blank their prices for the
          // print only.
          PrintOptions kept = o;
          if (e.entry == PrintEntry::mPwsb) kept.BlankPrices = pricesHidden;
          EXPECT_EQ(w.printOptions(), kept);
        }
      }
      // The frame is cleared before deleting w, because the lambda still refers to it. The
      // QPointer in the fixture then goes null, so dropWindow skips the deleted window.
      frmQ::setPrintFrame({});
      delete &w;
    }
}

TEST_F(FrmQPrintTest, AnEmptyFirstLineOnViewRefusesThePrintAfterTheFirstFlags) {
  frmQ& w = openTwoAreas(0xFFF & ~kPricesRight);
  // A new empty leaf under the root, on view: the other leaves hold lines, the grid shows none.
  ASSERT_TRUE(
      w.document().AddChildNodes({QStringLiteral("浴室")}, false, [] { return false; }).added.size() == 1);
  w.rebuildTreeWidget();
  ASSERT_TRUE(w.SwitchNodeView(QStringLiteral("Ｑ‧浴室")));
  // The grid's first data row has no name: the node on view holds no lines, even though the
  // quotation as a whole does.
  ASSERT_TRUE(pageOf(w).hfgQ()->textMatrix(1, ColName).isEmpty());
  bool printed = false;
  frmQ::setPrintFrame([&](PrintProcedure, excelprint::PrintInput&, const excelprint::PrintPreset&) {
    printed = true;
    return excelprint::PrintResult{};
  });
  // The first flags are kept; the cover switch, set only after the test, stays as it was.
  PrintOptions before;
  before.GroupMode = Group::ByWorkTypePerArea;
  before.FlatList = true;
  // mPac with prices hidden and costs shown: CostLayout, BlankPrices ("P") and CostColumns ("K")
  // come on and FlatList goes off. GroupMode stays ByWorkTypePerArea, so the grouping too is set
  // only after the test.
  PrintOptions afterCost = before;
  afterCost.CostLayout = true;
  afterCost.FlatList = false;
  afterCost.BlankPrices = true;
  afterCost.CostColumns = true;
  // mPnw sets only FlatList off and BlankPrices on (prices hidden). Its other flags match the
  // defaults that before starts from.
  PrintOptions afterAreasOnly = before;
  afterAreasOnly.FlatList = false;
  afterAreasOnly.BlankPrices = true;
  const std::pair<QAction*, PrintOptions> cases[] = {{tavo::test::actionNamed(w, "mPac"), afterCost},
                                                     {tavo::test::actionNamed(w, "mPnw"), afterAreasOnly}};
  for (const auto& [action, expected] : cases) {
    SCOPED_TRACE(action->objectName().toStdString());
    printed = false;
    dialogs.clear();
    w.printOptions() = before;
    dialogs.answer(Answer::OK);
    action->trigger();
    EXPECT_FALSE(printed);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The refusal is the only dialog: no template dialog is shown, and the recording frame is
    // never called.
    EXPECT_EQ(dialogs.last().prompt, QStringLiteral("空白表單無法列印"));
    EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Tavo III"));
    EXPECT_EQ(w.printOptions(), expected);
  }
}

// ----- The frame -----

TEST_F(FrmQPrintTest, WithoutASpreadsheetProgramOnlyTheMessageIsShown) {
  frmQ& w = openTwoAreas();
  // A folder that does not exist, so no soffice can be found anywhere on PATH.
  qputenv("PATH", (bin_.path() + "/none").toUtf8());
  for (QAction* entry : {tavo::test::actionNamed(w, "mPa"), tavo::test::actionNamed(w, "mPnw")}) {
    SCOPED_TRACE(entry->objectName().toStdString());
    // The leaf is put on view again before each entry, to show that the missing program is
    // detected before the window moves to the root.
    ASSERT_TRUE(w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程")));
    dialogs.clear();
    dialogs.answer(Answer::OK);
    entry->trigger();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().prompt, QStringLiteral("系統偵測無 Excel\r\n無法列印"));
    EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
    EXPECT_EQ(w.model().NodeKey(), QStringLiteral("Ｑ‧客廳‧木作工程"));
    // The statistics are not rebuilt either: the check comes before any work is done for the
    // print.
    EXPECT_EQ(statisticsRows(w), 0);
    EXPECT_TRUE(outputFiles().isEmpty());
  }
}

TEST_F(FrmQPrintTest, ACancelledDialogLeavesTheRootSelectedAndTheStatisticsRebuilt) {
  frmQ& w = openTwoAreas();
  ASSERT_TRUE(w.SwitchNodeView(QStringLiteral("Ｑ‧主臥室‧木作工程")));
  // The mode is set to something else first, so that ByLevelOne afterwards shows that the
  // area-paged print set it.
  w.printOptions().GroupMode = Group::ByWorkTypePerArea;
  // The file dialog is cancelled, and the message that follows it is answered OK.
  dialogs.cancelFile().answer(Answer::OK);
  tavo::test::actionNamed(w, "mAs")->trigger();
  ASSERT_EQ(dialogs.shown().size(), 2u);
  const auto& request = dialogs.shown()[0].request;
  EXPECT_EQ(request.title, QStringLiteral("輸出檔案"));
  EXPECT_EQ(request.folder, folder() + "/PrintQ");
  EXPECT_EQ(request.fileName, QStringLiteral("報價單.xlsx"));
  ASSERT_EQ(request.filters.size(), 1);
  EXPECT_EQ(request.filters[0].patterns, QStringLiteral("*.xlsx"));
  EXPECT_EQ(request.filters[0].description, QStringLiteral("Excel 活頁簿 (*.xlsx)"))
      << "the file type in Chinese";
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("取消列印"));
  EXPECT_EQ(dialogs.last().icon, Icon::None);
  // The root is already on view and the statistics already rebuilt before the template is asked
  // for, so a cancel leaves both in place.
  EXPECT_EQ(w.model().NodeKey(), QuoteTree::RootKey);
  EXPECT_EQ(statisticsRows(w), 4);
  // The area-paged print groups by level-1 group whatever the entry left.
  EXPECT_EQ(w.printOptions().GroupMode, Group::ByLevelOne);
  EXPECT_TRUE(outputFiles().isEmpty());
}

TEST_F(FrmQPrintTest, AChosenFileThatCannotServeAsTemplateIsNamedAndNothingIsSaved) {
  frmQ& w = openTwoAreas();
  const QString missing = folder() + "/PrintQ/沒有這個.xlsx";
  const QString text = tavo::test::writeFile(bin_.path() + "/純文字.xlsx", "not a workbook");
  const QString single = templatePath("PrintNF/單張報價單.xlsx");
  QString notZip;
  // The message is taken from the workbook library itself, so the test does not depend on its
  // wording.
  try {
    workbook::Workbook::open(text);
  } catch (const workbook::WorkbookError& e) {
    notZip = e.message();
  }
  ASSERT_FALSE(notZip.isEmpty());
  struct Case {
    PrintEntry entry;
    QString chosen;
    QString message;
  };
  const Case cases[] = {
      {PrintEntry::mPa, missing, QStringLiteral("找不到列印範本：\r\n") + missing},
      {PrintEntry::mPa, text, notZip},
      // A cover or paged print needs the detail sheet.
      {PrintEntry::mPa, single, QStringLiteral("活頁簿沒有第 2 個工作表")},
      {PrintEntry::mWs, single, QStringLiteral("活頁簿沒有第 2 個工作表")},
      {PrintEntry::mPnw, missing, QStringLiteral("找不到列印範本：\r\n") + missing},
      {PrintEntry::mPnw, single, QStringLiteral("活頁簿沒有第 2 個工作表")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    dialogs.clear();
    dialogs.choose(c.chosen).answer(Answer::OK);
    w.printEntryAction(c.entry)->trigger();
    // Each case shows the template dialog first and the refusal second.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.last().prompt, c.message);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Tavo III"));
    EXPECT_TRUE(outputFiles().isEmpty());
  }
}

TEST_F(FrmQPrintTest, WithoutTheStatisticsDatabaseThePrintRefusesWithItsError) {
  frmQ& w = openWithoutStatistics();
  openFile(w, twoAreas());
  for (QAction* entry : {tavo::test::actionNamed(w, "mPs"), tavo::test::actionNamed(w, "mPnw")}) {
    SCOPED_TRACE(entry->objectName().toStdString());
    dialogs.clear();
    dialogs.answer(Answer::OK);
    entry->trigger();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The refusal comes before the template dialog and repeats the error the window kept when it
    // failed to open sta.mdb.
    EXPECT_EQ(dialogs.last().prompt, w.StatDbError()->numberAndDescription());
    EXPECT_TRUE(outputFiles().isEmpty());
  }
}

TEST_F(FrmQPrintTest, ADatabaseErrorOfTheStatisticsIsShownAndLeavesNoFile) {
  frmQ& w = openTwoAreas();
  // Both tables are dropped, so the statistics query fails whichever of the two its name would
  // reach.
  w.StatDb()->executeScript("drop table temp.統計; drop table main.統計");
  dialogs.answer(Answer::OK);
  tavo::test::actionNamed(w, "mPa")->trigger();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.last().icon, Icon::Critical);
  EXPECT_TRUE(dialogs.last().prompt.contains("\r\n")) << dialogs.last().prompt.toStdString();
  EXPECT_TRUE(outputFiles().isEmpty());
  // The next print runs as usual once the query is back.
  for (const QAction* a : w.printEntryActions()) EXPECT_TRUE(a->isEnabled());
}

TEST_F(FrmQPrintTest, APrintStartedAtALeafSavesTheWholeQuotationInANewFile) {
  {
    auto db = db::Database::open(mainDbPath());
    // With no company row the header texts are empty. The print must still go through with no
    // message.
    db->execute("delete from company");  // no company row: empty texts, no error
  }
  frmQ& w = openTwoAreas();
  ASSERT_TRUE(w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧油漆工程")));
  const QString chosen = templatePath("PrintQ/報價單.xlsx");
  // The template's bytes before the print, used to show that the output is written to a new file
  // and the template is left as it was.
  const QByteArray before = tavo::test::readFile(chosen);
  printWith(w, PrintEntry::mPa, chosen);
  // The template dialog is the only dialog: a print that succeeds shows no message.
  ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.messages().join("/").toStdString();
  EXPECT_EQ(w.model().NodeKey(), QuoteTree::RootKey);
  EXPECT_EQ(statisticsRows(w), 4);
  EXPECT_EQ(tavo::test::readFile(chosen), before) << "the template was written";
  const QStringList files = outputFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].startsWith(QStringLiteral("報價單_1150301_"))) << files[0].toStdString();
  workbook::Workbook out = workbook::Workbook::open(outputFolder() + "/" + files[0]);
  // Worksheet 2 is the detail sheet: zoom 100, title rows 1 to 7 and columns A to J repeated on
  // each page, print area A to J.
  auto setup = out.worksheet(2).pageSetup();
  EXPECT_EQ(setup.zoom(), 100);
  EXPECT_EQ(setup.printTitleRows(), "$1:$7");
  EXPECT_EQ(setup.printTitleColumns(), "$A:$J");
  EXPECT_EQ(setup.printArea(), "$A:$J");
  // A single-sheet template has no worksheet 2: its print goes through without the page setup.
  dialogs.clear();
  printWith(w, PrintEntry::mPs, templatePath("PrintNF/單張報價單.xlsx"));
  EXPECT_EQ(dialogs.shown().size(), 1u) << dialogs.messages().join("/").toStdString();
  // The second print adds its own file instead of replacing the first one.
  EXPECT_EQ(outputFiles().size(), 2);
}

TEST_F(FrmQPrintTest, AnOutputFolderThatCannotBeMadeGivesTheLayersMessage) {
  frmQ& w = openTwoAreas();
  // A plain file at the folder's path means the folder cannot be made. The message must name the
  // path, and the file is left untouched.
  tavo::test::writeFile(outputFolder(), "a file where the folder belongs");
  for (QAction* entry : {tavo::test::actionNamed(w, "mPa"), tavo::test::actionNamed(w, "mPnw")}) {
    SCOPED_TRACE(entry->objectName().toStdString());
    dialogs.clear();
    dialogs.choose(templatePath("PrintQ/報價單.xlsx")).answer(Answer::OK);
    entry->trigger();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.last().prompt.contains(outputFolder())) << dialogs.last().prompt.toStdString();
    EXPECT_TRUE(QFileInfo(outputFolder()).isFile());
  }
}

TEST_F(FrmQPrintTest, AProgramThatCannotStartAfterTheSaveIsReportedWithTheSavedFile) {
  frmQ& w = openTwoAreas();
  // An interpreter that does not exist, so the script never runs and never writes the marker, yet
  // starting the program fails.
  writeProgram(QStringLiteral("#!/nonexistent/interpreter\n"));
  // With the variable unset, the print tries to start the program once the file is saved.
  qunsetenv("TAVO3_NO_OPEN");
  for (QAction* entry : {tavo::test::actionNamed(w, "mPa"), tavo::test::actionNamed(w, "mPnw")}) {
    SCOPED_TRACE(entry->objectName().toStdString());
    // Emptied for each entry, so exactly one file is there to be named in that entry's message.
    QDir(outputFolder()).removeRecursively();
    dialogs.clear();
    dialogs.choose(templatePath("PrintQ/報價單.xlsx")).answer(Answer::OK);
    entry->trigger();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    const QStringList files = outputFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(dialogs.last().prompt.contains(outputFolder() + "/" + files[0]))
        << dialogs.last().prompt.toStdString();
  }
}

// A real spreadsheet program opens the result: each sheet of the estimate template on one page, with
// the template's captions and its header filled in, no placeholder left.
TEST_F(FrmQPrintTest, LibreOfficeReadsTheAreaCoverPrint) {
  // The real PATH is used only to look for a real soffice. PATH then goes back to the fake folder,
  // so the print itself starts nothing.
  qputenv("PATH", originalPath_);
  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "soffice is not installed";
  qputenv("PATH", bin_.path().toUtf8());
  setCompany("築夢室內設計");
  frmQ& w = openTwoAreas();
  pageOf(w).txtQD()->setText(QStringLiteral("115/12/12"));
  printWith(w, PrintEntry::mPa, templatePath("PrintQ/報價單.xlsx"));
  ASSERT_EQ(outputFiles().size(), 1);
  // The conversion uses the real programs. Its PDF goes into the temporary folder, not into
  // output.
  qputenv("PATH", originalPath_);
  QString error;
  const QStringList pdfs =
      tavo::test::convertToPdf({outputFolder() + "/" + outputFiles()[0]}, bin_.path() + "/pdf", &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  const QString text = tavo::test::pdfText(pdfs[0]);
  // pdftotext separates pages with form feeds. Two pages means each sheet fitted on one page.
  const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 2) << text.toStdString();
  for (const char* caption : {"項次", "項目", "金額"})
    EXPECT_TRUE(pages[0].contains(QString::fromUtf8(caption))) << caption;
  for (const char* caption : {"品名規格", "單價", "金額"})
    EXPECT_TRUE(pages[1].contains(QString::fromUtf8(caption))) << caption;
  const QString customer = w.document().header().customerName;
  ASSERT_FALSE(customer.isEmpty());
  for (const QString& page : pages) {
    EXPECT_TRUE(page.contains(customer)) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("115/12/12"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("築夢室內設計"))) << page.toStdString();
    // Checked on every page: no placeholder word may be left after the print fills the template.
    for (const QString& word : excelprint::placeholderWords())
      EXPECT_FALSE(page.contains(word)) << word.toStdString();
  }
}

// The area cover without work types after a work-type print: the names print without their area, and the
// window keeps the grouping that print left.
TEST_F(FrmQPrintTest, TheAreaListAfterAWorkTypePrintShowsTheNamesWithoutTheirArea) {
  frmQ& w = openTwoAreas();
  // The work-type cover print leaves GroupMode at ByWorkType. The area list that follows keeps
  // that mode and does not change it.
  printWith(w, PrintEntry::mPw, templatePath("PrintQ/報價單.xlsx"));
  ASSERT_EQ(w.printOptions().GroupMode, Group::ByWorkType);
  ASSERT_EQ(outputFiles().size(), 1) << dialogs.messages().join("/").toStdString();
  const QString first = outputFiles()[0];
  dialogs.clear();
  printWith(w, PrintEntry::mPnw, templatePath("PrintQ/報價單.xlsx"));
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join("/").toStdString();
  EXPECT_EQ(w.printOptions().GroupMode, Group::ByWorkType);
  EXPECT_TRUE(w.printOptions().AreaCover);
  QStringList files = outputFiles();
  // The first print's file is taken out of the list, so only the file of the second print remains.
  files.removeAll(first);
  ASSERT_EQ(files.size(), 1);
  workbook::Workbook out = workbook::Workbook::open(outputFolder() + "/" + files[0]);
  auto& detail = out.worksheet(2);
  const QStringList rows = {
      "一|客廳",   "1|平頂天花板矽酸鈣板 6mm", "2|造型隔間牆", "3|批土 面漆逖字不拆開", "|小計",
      "二|主臥室", "1|系統衣櫃W240*H240",      "|小計"};
  // Column 1 holds the item number and column 2 the name, starting at row 8 of the detail sheet,
  // under the seven title rows.
  for (int i = 0; i < rows.size(); ++i)
    EXPECT_EQ(detail.cell(8 + i, 1).text() + "|" + detail.cell(8 + i, 2).text(), rows[i]) << 8 + i;
}

// ----- The placeholders -----

// The customer's telephone, fax and contact are the pick's, even when the name box was typed over since.
TEST_F(FrmQPrintTest, ATypedNamePrintsBesideThePickedCustomersTelephoneFaxAndContact) {
  setCompany("築夢室內設計");
  frmQ& w = openTwoAreas();
  const QuotationHeader opened = w.document().header();
  // Stands in for the modal run of the customer book. It picks O'Brien 林 and clicks through the
  // editor's buttons the way a user would, and the window then takes that customer.
  tavo::ui::setModalRunner([](QWidget* book) {
    auto* editor = qobject_cast<records::RecordEditor*>(book);
    ASSERT_NE(editor, nullptr);
    editor->state().SelectedName = QStringLiteral("O'Brien 林");
    page(*editor).Command2()->click();
    customerPage(*editor).cmd2Q()->click();
  });
  pageOf(w).cmdC()->click();
  // Reset, so later modal windows run in the normal way.
  tavo::ui::setModalRunner(nullptr);
  const QuotationHeader picked = w.document().header();
  ASSERT_EQ(picked.customerName, QStringLiteral("O'Brien 林"));
  ASSERT_FALSE(picked.customerTel.isEmpty());
  // The pick changed the telephone, so the print can tell the picked customer's details from those
  // of the opened file.
  ASSERT_NE(picked.customerTel, opened.customerTel);
  // Typed over after the pick. Only the name changes: the contact, telephone and fax stay the
  // picked customer's.
  pageOf(w).txtCn()->setText(QStringLiteral("張先生"));

  printWith(w, PrintEntry::mPa, templatePath("PrintQ/報價單.xlsx"));
  ASSERT_EQ(outputFiles().size(), 1) << dialogs.messages().join("/").toStdString();
  workbook::Workbook out = workbook::Workbook::open(outputFolder() + "/" + outputFiles()[0]);
  // Both the cover sheet and the detail sheet carry the same header.
  for (int sheet : {1, 2}) {
    SCOPED_TRACE(sheet);
    auto& ws = out.worksheet(sheet);
    EXPECT_EQ(ws.range("A4").text(), QStringLiteral("客戶名稱:張先生"));
    EXPECT_EQ(ws.range("A5").text(),
              QStringLiteral("聯絡人:%1　電話:%2　傳真:%3")
                  .arg(picked.customerContact, picked.customerTel, picked.customerFax));
    EXPECT_EQ(ws.range("A1").text(), QStringLiteral("築夢室內設計"));
  }
}

// The paged prints meet the frame's failures as every print does: the frame's message, the busy cursor
// off, and nothing left in output/.
TEST_F(FrmQPrintTest, ThePagedPrintsRefuseWithTheFramesMessagesAndLeaveNoFile) {
  frmQ& w = openTwoAreas();
  const QString missing = folder() + "/PrintQ/沒有這個.xlsx";
  const QString single = templatePath("PrintNF/單張報價單.xlsx");
  for (PrintEntry entry : {PrintEntry::mAs, PrintEntry::mWs, PrintEntry::mPwsb}) {
    SCOPED_TRACE(excelprint::printEntry(entry).name);
    // Checks one refusal and then clears the dialogs, so each failure below is counted on its own.
    auto refused = [&](const QString& message) {
      EXPECT_EQ(dialogs.last().prompt, message);
      EXPECT_EQ(dialogs.last().title, QStringLiteral("Tavo III"));
      EXPECT_TRUE(outputFiles().isEmpty());
      dialogs.clear();
    };

    // PATH points to a folder that does not exist, then is put back before the next failure so
    // that the template is asked for again.
    qputenv("PATH", (bin_.path() + "/none").toUtf8());
    dialogs.answer(Answer::OK);
    w.printEntryAction(entry)->trigger();
    refused(QStringLiteral("系統偵測無 Excel\r\n無法列印"));
    qputenv("PATH", bin_.path().toUtf8());

    dialogs.choose(missing).answer(Answer::OK);
    w.printEntryAction(entry)->trigger();
    refused(QStringLiteral("找不到列印範本：\r\n") + missing);

    dialogs.choose(single).answer(Answer::OK);
    w.printEntryAction(entry)->trigger();
    // A paged print also needs worksheet 2, so the single-sheet template is refused.
    refused(QStringLiteral("活頁簿沒有第 2 個工作表"));

    // A save that fails: the output folder cannot be made.
    tavo::test::writeFile(outputFolder(), "a file where the folder belongs");
    dialogs.choose(templatePath("PrintQ/報價單.xlsx")).answer(Answer::OK);
    w.printEntryAction(entry)->trigger();
    EXPECT_TRUE(dialogs.last().prompt.contains(outputFolder())) << dialogs.last().prompt.toStdString();
    EXPECT_TRUE(QFileInfo(outputFolder()).isFile());
    // Removed so the next entry starts with an output folder that can be made.
    QFile::remove(outputFolder());
    dialogs.clear();
  }

  // Without sta.mdb the print refuses with the database's own error.
  dropWindow();
  // The kept window is deleted first, since window_ holds only one window and a new open() would
  // replace it while the old one stayed alive.
  frmQ& without = openWithoutStatistics();
  openFile(without, twoAreas());
  // Opening the file recorded its dialog. Clearing it leaves each entry with its refusal as the
  // only dialog shown.
  dialogs.clear();
  for (PrintEntry entry : {PrintEntry::mAs, PrintEntry::mWs, PrintEntry::mPwsb}) {
    SCOPED_TRACE(excelprint::printEntry(entry).name);
    dialogs.answer(Answer::OK);
    without.printEntryAction(entry)->trigger();
    // The refusal comes before any template dialog, as it does for the other prints.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().prompt, without.StatDbError()->numberAndDescription());
    EXPECT_TRUE(outputFiles().isEmpty());
    dialogs.clear();
  }
}

}  // namespace
}  // namespace tavo::quotation::test

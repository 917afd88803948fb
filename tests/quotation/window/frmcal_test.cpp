// The statistics window over a quotation window: the views from the tree's menu, the buttons, the
// rights and the print into the statistics workbook, read back through the workbook layer.
#include "quotation/frmCal.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "../../quotemodel/fixture.h"
#include "fake_spreadsheet.h"
#include "frmq_fixture.h"
#include "layout_check.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/quotetree.h"
#include "platform/workbook/workbook.h"
#include "quotereports/statisticsView.h"
#include "statistics_page.h"

namespace tavo::quotation::test {
namespace {

using namespace tavo::quotemodel::test;
using tavo::test::statisticsPage;
using tavo::ui::Answer;
using tavo::ui::Icon;
using tavo::workbook::Workbook;

// Two areas of 300 and 100 whose prices, costs and profits are all distinct numbers.
const QStringList kLeaves = {"客廳/木作", "客廳/油漆", "主臥/木作"};
// Each line is leaf, name, two empty fields, quantity, then the figures. The two 客廳 lines give
// 210+90=300 with costs 130+57=187, leaving 113. 主臥 gives 100, 63 and 37. So the totals are 400,
// 250 and 150, and the shares are 300/400=75% and 100/400=25%.
const QStringList kLines = {"客廳/木作|櫃|||1|210|210|130|130|1.62", "客廳/油漆|漆|||1|90|90|57|57|1.58",
                            "主臥/木作|床|||1|100|100|63|63|1.59"};

class FrmCalTest : public FrmQTest {
 protected:
  void SetUp() override {
    FrmQTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    originalPath_ = qgetenv("PATH");
    // The only spreadsheet program the print can find: it records every start in a marker file.
    marker_ = dir_.path() + "/launched.txt";
    tavo::test::writeFakeSpreadsheetProgram(dir_.path() + "/bin", marker_);
    // PATH holds only the fake program's folder, so the print can never reach a real spreadsheet
    // program.
    qputenv("PATH", (dir_.path() + "/bin").toUtf8());
    // With this set, no start is expected by default; the opening test unsets it and then expects
    // the launch to be recorded.
    qputenv("TAVO3_NO_OPEN", "1");
    // The output path is removed both as a file and as a folder, because the failure test leaves a
    // plain file in its place.
    QFile::remove(outputFolder());
    QDir(outputFolder()).removeRecursively();
    // The template's hash before the test is compared again in `TearDown` to prove that printing
    // only writes copies.
    templateHash_ = hash(templatePath());
  }
  void TearDown() override {
    qputenv("PATH", originalPath_);
    // Puts back the default that the opening test removes, so that later tests again record no
    // start.
    qputenv("TAVO3_NO_OPEN", "1");
    EXPECT_EQ(hash(templatePath()), templateHash_) << "the template was written";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor was left on";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    FrmQTest::TearDown();
  }

  static QString outputFolder() { return folder() + "/output"; }
  static QString templatePath() { return folder() + "/" + quotereports::statisticsTemplate(); }
  static QStringList outputFiles() { return QDir(outputFolder()).entryList(QDir::Files | QDir::Hidden); }
  static QByteArray hash(const QString& path) {
    return QCryptographicHash::hash(tavo::test::readFile(path), QCryptographicHash::Sha256);
  }

  // `rights` is set before `open()` so the window is built under that user's rights; the tree is
  // then rebuilt to show the loaded lines.
  frmQ& openWith(const QStringList& leaves, const QStringList& lines, int rights = 0xFFF) {
    session_->user.rights = rights;
    frmQ& w = open();
    load(w.document(), leaves, lines);
    w.rebuildTreeWidget();
    return w;
  }

  // Runs a view command with `drive` inside the modal window; false when no window was shown.
  bool runView(frmQ& w, bool byWorkType, const std::function<void(frmCal&)>& drive) {
    bool shown = false;
    // The modal runner is swapped for one that calls `drive` in place of a modal loop, and the
    // previous runner is restored afterwards. The check that `statisticsWindow()` points at the
    // shown window is made while it is up.
    auto previous = tavo::ui::setModalRunner([&](QWidget* window) {
      shown = true;
      auto* cal = qobject_cast<frmCal*>(window);
      ASSERT_NE(cal, nullptr);
      EXPECT_EQ(w.statisticsWindow(), cal);
      drive(*cal);
    });
    // `byWorkType` picks the work-type command (`mCalT_Click`); otherwise the area command
    // (`mCalA_Click`) runs.
    byWorkType ? w.mCalT_Click() : w.mCalA_Click();
    tavo::ui::setModalRunner(previous);
    return shown;
  }

  // Cells 1 to 6 of every grid row.
  static QList<QStringList> grid(const tavo::ui::FlexGrid* g) {
    QList<QStringList> rows;
    for (int r = 0; r < g->rows(); ++r) {
      QStringList row;
      // Column 0 is skipped, so `row[0]` holds the name column and `row[5]` holds the share.
      for (int c = 1; c < 7; ++c) row << g->textMatrix(r, c);
      rows << row;
    }
    return rows;
  }
  // Columns A to F of the first rows of a saved workbook.
  static QList<QStringList> sheet(const QString& path, int rows) {
    auto book = Workbook::open(path);
    QList<QStringList> out;
    for (int r = 1; r <= rows; ++r) {
      QStringList row;
      // Workbook rows and columns count from 1, so `rows` lines of columns A to F come from the
      // first worksheet.
      for (int c = 1; c <= 6; ++c) row << book.worksheet(1).cell(r, c).text();
      out << row;
    }
    return out;
  }
  static int rowOf(const QList<QStringList>& rows, const QString& name) {
    for (int r = 0; r < rows.size(); ++r)
      if (rows[r][0] == name) return r;
    // Gives -1 when no row carries `name`; callers that index with the result need the name to be
    // present.
    return -1;
  }

  QTemporaryDir dir_;
  QByteArray originalPath_;
  QString marker_;
  QByteArray templateHash_;
};

TEST_F(FrmCalTest, TheAreaViewShowsSharesAndALightRedTotalRow) {
  frmQ& w = openWith(kLeaves, kLines);
  // Starting from a leaf shows that running the area view leaves the tree on its root, which is
  // checked after the window closes.
  w.SwitchNodeView(P("客廳/油漆"));
  ASSERT_TRUE(runView(w, false, [&](frmCal& cal) {
    const auto page = statisticsPage(cal);
    EXPECT_EQ(cal.windowTitle(), "統計");
    EXPECT_FALSE(cal.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(cal.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(cal.windowModality(), Qt::ApplicationModal);
    const QList<QStringList> rows = grid(page.hfgC());
    // Four rows: the header, the two areas and the total row.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0],
              QStringList({"       區    域", "小 計", "成本複計", "毛 利", "平均比例", "佔總價比"}));
    const int living = rowOf(rows, "客廳");
    const int bedroom = rowOf(rows, "主臥");
    ASSERT_GT(living, 0);
    ASSERT_GT(bedroom, 0);
    EXPECT_EQ(rows[living].mid(1, 3), QStringList({"300", "187", "113"}));
    EXPECT_EQ(rows[living][5], "75%");
    EXPECT_EQ(rows[bedroom].mid(1, 3), QStringList({"100", "63", "37"}));
    EXPECT_EQ(rows[bedroom][5], "25%");
    EXPECT_EQ(rows[3][0], " 合 計 ");
    EXPECT_EQ(rows[3].mid(1, 3), QStringList({"400", "250", "150"}));
    EXPECT_EQ(rows[3][5], "100%");
    // Each of columns 1 to 6 is checked on the total row (row 3) for the light red 255,192,192 and
    // on the first area row for any other colour.
    for (int c = 1; c < 7; ++c) {
      page.hfgC()->setRow(3);
      page.hfgC()->setCol(c);
      EXPECT_EQ(page.hfgC()->cellBackColor(), QColor(255, 192, 192)) << c;
      page.hfgC()->setRow(1);
      EXPECT_NE(page.hfgC()->cellBackColor(), QColor(255, 192, 192)) << c;
    }
    const int widths[] = {500, 3000, 1200, 1200, 1200, 1100};
    // Only columns 0 to 5 have fixed widths; column 6 need only be visible.
    for (int c = 0; c < 6; ++c) EXPECT_EQ(page.hfgC()->colWidth(c), widths[c]) << c;
    EXPECT_GT(page.hfgC()->colWidth(6), 0);
    EXPECT_TRUE(page.Command2()->isEnabled());
    EXPECT_EQ(page.Command3()->text(), "列  印");
    EXPECT_EQ(page.cmdExit()->text(), "離        開");
  }));
  // The root stays shown and selected.
  EXPECT_EQ(w.model().NodeKey(), QuoteTree::RootKey);
  EXPECT_TRUE(pageOf(w).tv()->node(QuoteTree::RootKey).selected());
  // Once the modal run returns, the quotation window no longer holds a statistics window.
  EXPECT_EQ(w.statisticsWindow(), nullptr);
}

TEST_F(FrmCalTest, SwitchingViewsRefillsTheWindowAndClosingLeavesNothingBehind) {
  frmQ& w = openWith(kLeaves, kLines);
  ASSERT_TRUE(runView(w, true, [&](frmCal& cal) {
    const auto page = statisticsPage(cal);
    EXPECT_EQ(page.hfgC()->textMatrix(0, 1), "       工    種");
    // Three rounds of switching show that each refill replaces the rows rather than adding to
    // them: the area view stays at 4 rows. The work-type names are sorted because their order is
    // not fixed.
    for (int round = 0; round < 3; ++round) {
      page.Command2()->click();
      EXPECT_EQ(w.statisticsWindow(), &cal);
      EXPECT_EQ(page.hfgC()->textMatrix(0, 1), "       區    域");
      EXPECT_EQ(page.hfgC()->rows(), 4);
      page.Command1()->click();
      EXPECT_EQ(page.hfgC()->textMatrix(0, 1), "       工    種");
      QStringList names = {page.hfgC()->textMatrix(1, 1), page.hfgC()->textMatrix(2, 1)};
      names.sort();
      EXPECT_EQ(names, QStringList({"木作", "油漆"}));
    }
    EXPECT_TRUE(cal.isVisible());
    page.cmdExit()->click();
  }));
  // Deferred deletions are processed first, so that no `frmCal` top-level widget may remain
  // afterwards.
  flushDeletes();
  EXPECT_EQ(w.statisticsWindow(), nullptr);
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<frmCal*>(top), nullptr);

  // Esc closes it as 離開 does, wherever the focus is inside it.
  ASSERT_TRUE(runView(w, true, [&](frmCal& cal) {
    const auto page = statisticsPage(cal);
    page.hfgC()->setFocus();
    // The key goes to the grid's focus proxy when it has one, since that widget is the one that
    // actually holds the focus.
    QTest::keyClick(page.hfgC()->focusProxy() ? page.hfgC()->focusProxy() : page.hfgC(), Qt::Key_Escape);
    EXPECT_FALSE(cal.isVisible());
  }));
  flushDeletes();
  EXPECT_EQ(w.statisticsWindow(), nullptr);
}

TEST_F(FrmCalTest, WithoutAreaLevelTheWorkTypeViewListsTheFirstLevelAndDisablesTheAreaView) {
  // With no area level, the first tree level is taken as the work types: 300 and 100 give 木作 300
  // and 油漆 25%. The area button is disabled before and after refilling.
  frmQ& w = openWith({"木作", "油漆"}, {"木作|櫃|||1|300|300", "油漆|漆|||1|100|100"});
  w.setNoAreaLevel(true);
  ASSERT_TRUE(runView(w, true, [&](frmCal& cal) {
    const auto page = statisticsPage(cal);
    EXPECT_FALSE(page.Command2()->isEnabled());
    const QList<QStringList> rows = grid(page.hfgC());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[rowOf(rows, "木作")][1], "300");
    EXPECT_EQ(rows[rowOf(rows, "油漆")][5], "25%");
    page.Command1()->click();
    EXPECT_FALSE(page.Command2()->isEnabled());
  }));
}

TEST_F(FrmCalTest, LargeTotalsShowEveryDigit) {
  frmQ& w = openWith({"甲/t", "乙/t"}, {"甲/t|a|||1|12345678.9|12345678.9", "乙/t|b|||1|1|1"});
  ASSERT_TRUE(runView(w, false, [&](frmCal& cal) {
    const auto page = statisticsPage(cal);
    EXPECT_EQ(page.hfgC()->textMatrix(rowOf(grid(page.hfgC()), "甲"), 2), "12345678.9");
    // Row 3 is the total row: 12345678.9+1 shows as 12345679.9 with every digit rather than
    // rounded.
    EXPECT_EQ(page.hfgC()->textMatrix(3, 2), "12345679.9");
  }));
}

// A line without a name counts under its own leaf; shown on a leaf, it is stored behind the named lines.
TEST_F(FrmCalTest, NamelessLinesStayWithTheirLeaf) {
  const QStringList lines = {"A/x|first|||1|100|100", "A/x||||1|50|50", "A/x|second|||1|7|7",
                             "B/y|other|||1|10|10"};
  {
    frmQ& w = openWith({"A/x", "B/y"}, lines);
    ASSERT_TRUE(runView(w, false, [&](frmCal& cal) {
      const QList<QStringList> rows = grid(statisticsPage(cal).hfgC());
      // A's three lines, 100+50+7, count together as 157, including the nameless one.
      EXPECT_EQ(rows[rowOf(rows, "A")][1], "157");
      EXPECT_EQ(rows[rowOf(rows, "B")][1], "10");
    }));
    // Viewed from the root, the store keeps the nameless line where it was entered.
    EXPECT_EQ(storeColumn(w.model()), QStringList({"first", "", "second", "other"}));
    dialogs.answer(Answer::No);
    w.close();
    flushDeletes();
  }
  frmQ& w = openWith({"A/x", "B/y"}, lines);
  w.SwitchNodeView(P("A/x"));
  ASSERT_TRUE(runView(w, false, [&](frmCal& cal) {
    const QList<QStringList> rows = grid(statisticsPage(cal).hfgC());
    EXPECT_EQ(rows[rowOf(rows, "A")][1], "157");
  }));
  QStringList leafRows = storeColumn(w.model());
  leafRows.removeAll("other");
  // After A/x is shown, its nameless line is stored after "first" and "second", while the view
  // column lists it after them and before B's "other".
  EXPECT_EQ(leafRows, QStringList({"first", "second", ""}));
  EXPECT_EQ(viewColumn(w.model()), QStringList({"first", "second", "", "other"}));
}

// Decision 12: what a right hides is neither on screen nor in the printed workbook.
TEST_F(FrmCalTest, RightsHideColumnsOnScreenAndInThePrint) {
  // Clearing bit 1 (0xFFD) leaves columns 1 and 2; clearing bit 0 (0xFFE) leaves columns 1 and 3;
  // clearing both (0xFFC) leaves only the name column.
  struct Case {
    int rights;
    QList<int> shown;  // grid columns 1..6
  } cases[] = {{0xFFF, {1, 2, 3, 4, 5, 6}}, {0xFFD, {1, 2}}, {0xFFE, {1, 3}}, {0xFFC, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rights);
    frmQ& w = openWith(kLeaves, kLines, c.rights);
    QString saved;
    QList<QStringList> screen;
    ASSERT_TRUE(runView(w, false, [&](frmCal& cal) {
      const auto page = statisticsPage(cal);
      screen = grid(page.hfgC());
      for (int col = 1; col < 7; ++col)
        EXPECT_EQ(page.hfgC()->colWidth(col) > 0, c.shown.contains(col)) << col;
      // `PrintStatistics` returns the saved workbook's path, and the statistics window stays open
      // after printing.
      saved = cal.PrintStatistics();
      EXPECT_TRUE(cal.isVisible());
    }));
    ASSERT_FALSE(saved.isEmpty());
    const QList<QStringList> printed = sheet(saved, 5);
    // The total row is figures alone: with every figure hidden it goes, caption and all.
    const bool figures = c.shown.size() > 1;
    // With only the name column shown there is no total row, so both the screen and the sheet have
    // 3 rows instead of 4.
    const int rows = figures ? 4 : 3;
    ASSERT_EQ(screen.size(), rows);
    for (int r = 0; r < rows; ++r)
      for (int col = 1; col < 7; ++col) {
        if (c.shown.contains(col)) {
          EXPECT_FALSE(screen[r][col - 1].isEmpty()) << r << "," << col;
          EXPECT_FALSE(printed[r][col - 1].isEmpty()) << r << "," << col;
        } else {
          EXPECT_EQ(screen[r][col - 1], "") << r << "," << col;
          EXPECT_EQ(printed[r][col - 1], "") << r << "," << col;
        }
      }
    // The fifth printed row must be blank: nothing is written past the last row.
    EXPECT_EQ(printed[4], QStringList(6, QString()));
    EXPECT_EQ(printed[0][0], "       區    域");
    EXPECT_EQ(printed[3][0], figures ? " 合 計 " : "");
    // No is queued for the prompt that closing the changed quotation shows, so the next case
    // starts from a new window.
    dialogs.answer(Answer::No);
    w.close();
    flushDeletes();
  }
}

TEST_F(FrmCalTest, AViewThatCannotReadTheTableIsNotShown) {
  // sta.mdb did not open.
  frmQ& without = openWithoutStatistics();
  // The statistics table could not be opened, so the view reports `StatDbError`'s number and
  // description and shows no window.
  load(without.document(), kLeaves, kLines);
  without.rebuildTreeWidget();
  dialogs.answer(Answer::OK);
  EXPECT_FALSE(runView(without, false, [](frmCal&) {}));
  EXPECT_EQ(dialogs.messages().last(), without.StatDbError()->numberAndDescription());
  EXPECT_EQ(without.statisticsWindow(), nullptr);
  dropWindow();

  // A rebuild that fails.
  restore(staDbPath());
  frmQ& w = openWith(kLeaves, kLines);
  // A trigger that aborts every insert into 統計 makes the rebuild fail. The message carries the
  // database's text and a CRLF line break.
  w.StatDb()->execute(
      "create trigger refuse before insert on 統計 begin select raise(abort, 'refused'); end");
  dialogs.answer(Answer::OK);
  EXPECT_FALSE(runView(w, true, [](frmCal&) {}));
  EXPECT_TRUE(dialogs.messages().last().contains("refused")) << dialogs.messages().last().toStdString();
  EXPECT_TRUE(dialogs.messages().last().contains("\r\n"));
  EXPECT_EQ(w.statisticsWindow(), nullptr);
}

TEST_F(FrmCalTest, PrintFailuresAreToldAndTheWindowStaysOpen) {
  frmQ& w = openWith(kLeaves, kLines);
  ASSERT_TRUE(runView(w, false, [&](frmCal& cal) {
    // No spreadsheet program: the warning and nothing else.
    qputenv("PATH", (dir_.path() + "/empty").toUtf8());
    dialogs.answer(Answer::OK);
    EXPECT_EQ(cal.PrintStatistics(), "");
    EXPECT_EQ(dialogs.last().prompt, "系統偵測無 Excel\r\n無法列印");
    EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
    EXPECT_EQ(dialogs.last().title, "Tavo III");
    qputenv("PATH", (dir_.path() + "/bin").toUtf8());

    // A missing template.
    const QString aside = dir_.path() + "/aside.xlsx";
    ASSERT_TRUE(QFile::rename(templatePath(), aside));
    dialogs.answer(Answer::OK);
    EXPECT_EQ(cal.PrintStatistics(), "");
    EXPECT_EQ(dialogs.last().prompt, "找不到列印範本：\r\n" + templatePath());
    ASSERT_TRUE(QFile::rename(aside, templatePath()));

    // An output folder that cannot be written: a file stands in its place.
    tavo::test::writeFile(outputFolder(), "in the way");
    dialogs.answer(Answer::OK);
    EXPECT_EQ(cal.PrintStatistics(), "");
    EXPECT_EQ(dialogs.last().icon, Icon::Critical);
    EXPECT_EQ(tavo::test::readFile(outputFolder()), "in the way");
    QFile::remove(outputFolder());
    EXPECT_TRUE(cal.isVisible());
  }));
  // None of the three failures saved a file or started the spreadsheet program.
  EXPECT_TRUE(outputFiles().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(marker_));
}

// The fake program proves that the print hands the saved file over when it may.
TEST_F(FrmCalTest, ThePrintOpensTheSavedFileInTheSpreadsheetProgram) {
  frmQ& w = openWith(kLeaves, kLines);
  qunsetenv("TAVO3_NO_OPEN");
  QString saved;
  ASSERT_TRUE(runView(w, false, [&](frmCal& cal) { saved = cal.PrintStatistics(); }));
  ASSERT_FALSE(saved.isEmpty());
  // The saved file lands directly in the program folder's output folder.
  EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(outputFolder()).absoluteFilePath());
  tavo::test::expectOpenedInSpreadsheet(marker_, saved);
}

// A real spreadsheet program reads the print as one table on one page.
TEST_F(FrmCalTest, LibreOfficePrintsTheStatisticsAsOneTable) {
  // The real PATH is needed only to find `soffice`. The print then runs with the fake program's
  // folder, and the real PATH returns for the PDF conversion.
  qputenv("PATH", originalPath_);
  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "soffice is not installed";
  qputenv("PATH", (dir_.path() + "/bin").toUtf8());
  frmQ& w = openWith(kLeaves, kLines);
  QString saved;
  ASSERT_TRUE(runView(w, false, [&](frmCal& cal) { saved = cal.PrintStatistics(); }));
  qputenv("PATH", originalPath_);
  QString error;
  const QStringList pdfs = tavo::test::convertToPdf({saved}, dir_.path() + "/pdf", &error);
  ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  const QString text = tavo::test::pdfText(pdfs[0], true);
  SCOPED_TRACE(text.toStdString());
  // `pdftotext` ends each page with a form feed, so exactly one means one page. `simplified()`
  // collapses the header's padding, turning "       區    域" into "區 域".
  EXPECT_EQ(text.count(QChar('\f')), 1) << "pages";
  QStringList lines;
  for (const QString& line : text.split('\n'))
    if (!line.trimmed().isEmpty()) lines << line.simplified();
  EXPECT_TRUE(lines.contains("區 域 小 計 成本複計 毛 利 平均比例 佔總價比"))
      << lines.join("\n").toStdString();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
    return l.startsWith("客廳 300 187 113") && l.endsWith("75%");
  }));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
    return l.startsWith("主臥 100 63 37") && l.endsWith("25%");
  }));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
    return l.startsWith("合 計 400 250 150") && l.endsWith("100%");
  }));
}

TEST_F(FrmCalTest, ScreenshotOfFiveAreas) {
  const QStringList areas = {"客廳", "主臥室", "次臥室", "廚房", "浴室"};
  QStringList leaves, lines;
  for (int i = 0; i < areas.size(); ++i) {
    leaves << areas[i] + "/木作工程" << areas[i] + "/油漆工程";
    // Area i gets a 木作 line of 12000×(i+1) and a 油漆 line of 2×800=1600, so each of the five areas
    // has its own total.
    lines << QString("%1/木作工程|櫃|||1|%2|%2|%3|%3|1.3")
                 .arg(areas[i])
                 .arg(12000 * (i + 1))
                 .arg(9000 * (i + 1));
    lines << QString("%1/油漆工程|漆|||2|800|1600|600|1200|1.33").arg(areas[i]);
  }
  frmQ& w = openWith(leaves, lines);
  ASSERT_TRUE(runView(w, false, [&](frmCal& cal) {
    // Seven rows: the header, five areas and the total.
    EXPECT_EQ(statisticsPage(cal).hfgC()->rows(), 7);
    EXPECT_EQ(tavo::test::layoutProblems(&cal), QStringList());
    const QImage shot = cal.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    tavo::test::saveScreenshot(&cal, "frmCal");
  }));
}

}  // namespace
}  // namespace tavo::quotation::test

namespace tavo::quotation::test {
namespace {

// From the keyboard alone: Tab leaves the grid for 列印, 依區域, 依工種 and 離開 in turn, each showing
// its focus, and Space presses the one that has it.
TEST(FrmCalKeys, TabReachesEveryButtonAndSpacePressesIt) {
  // The window is used alone here: the two callbacks only count presses, so the buttons can be
  // checked without a quotation window.
  frmCal w;
  int byArea = 0, byWorkType = 0;
  w.byArea = [&] { ++byArea; };
  w.byWorkType = [&] { ++byWorkType; };
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  const auto page = statisticsPage(w);
  QWidget* grid = page.hfgC()->focusProxy() ? page.hfgC()->focusProxy() : page.hfgC();
  grid->setFocus(Qt::TabFocusReason);
  // The expected Tab order from the grid is 列印, 依區域, 依工種, 離開, and each button's style sheet has a
  // `:focus` rule.
  const QList<QWidget*> ring = {page.Command3(), page.Command2(), page.Command1(), page.cmdExit()};
  for (QWidget* button : ring) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button) << button->objectName().toStdString();
    EXPECT_TRUE(button->styleSheet().contains(QStringLiteral(":focus")));
  }
  // From 離開, Shift+Tab goes back to 依工種 (`Command1`), and Space on it runs `byWorkType` once.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(page.Command1(), Qt::Key_Space);
  EXPECT_EQ(byWorkType, 1);
  // Another Shift+Tab reaches 依區域 (`Command2`), whose Space runs `byArea`.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(page.Command2(), Qt::Key_Space);
  EXPECT_EQ(byArea, 1);
  // Two Tabs pass 依工種 and land on 離開, whose Space hides the window.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(page.cmdExit(), Qt::Key_Space);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace tavo::quotation::test

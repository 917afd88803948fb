/*
 * Tests for printLibraryList across its four library prints. Each test gets a temporary folder
 * holding a fake spreadsheet program as the only one on PATH, plus a fresh delivered main
 * database; the shared output folder of the program folder is emptied first. Tests fill the
 * library tables, print, and then read the saved workbook back to check its cells, borders, cell
 * types and file name. They also check that the template was not written, which dialogs appeared
 * and what files were left. TearDown then checks that no spreadsheet program was started unless
 * the test expected one and that the busy cursor was restored.
 */
#include "library/libraryPrint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "fake_spreadsheet.h"
#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/workbook/workbook.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/startup.h"
#include "test_support.h"

namespace {

using tavo::db::Database;
using tavo::library::libraryListTemplate;
using tavo::library::LibraryPrint;
using tavo::library::printLibraryList;
using tavo::ui::Icon;
using tavo::ui::ScopedScriptedDialogs;
using tavo::workbook::BorderWeight;
using tavo::workbook::Side;
using tavo::workbook::Workbook;

// Order matters: the LibreOffice test pairs the i-th PDF with the i-th entry of its expected
// lines, so both follow this order.
constexpr LibraryPrint kAllLists[] = {LibraryPrint::LookupLists, LibraryPrint::Categories,
                                      LibraryPrint::WorkTypes, LibraryPrint::SubItems};

// A sheet's cells as text rows, "" for empty cells; enough rows and columns to see what lies beyond.
using Grid = QList<QStringList>;

class LibraryPrintTest : public ::testing::Test {
 protected:
  // Runs once for the suite; templates and the output folder live in this shared program folder,
  // which is why SetUp empties the output folder for every test.
  static void SetUpTestSuite() {
    QString error;
    ASSERT_TRUE(tavo::shell::prepareProgramFolder(&error)) << error.toStdString();
  }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Saved so TearDown and the LibreOffice test can put the real search path back.
    originalPath_ = qgetenv("PATH");
    // The only spreadsheet program the prints can find: it records every start in a marker file.
    const QString bin = dir_.path() + "/bin";
    marker_ = dir_.path() + "/launched.txt";
    tavo::test::writeFakeSpreadsheetProgram(bin, marker_);
    qputenv("PATH", bin.toUtf8());
    qputenv("TAVO3_NO_OPEN", "1");

    const QString dbPath = dir_.path() + "/tavo3.mdb";
    // A fresh copy per test, so rows inserted or views dropped by one test never reach another.
    tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Main, dbPath);
    db_ = Database::open(dbPath);
    // Without this, files from earlier tests would inflate the counts checked by outputFiles().
    QDir(outputFolder()).removeRecursively();
  }

  void TearDown() override {
    qputenv("PATH", originalPath_);
    // Set again because the opening test unsets it, and later tests must not start the program.
    qputenv("TAVO3_NO_OPEN", "1");
    if (!launchExpected_) {
      EXPECT_FALSE(QFileInfo::exists(marker_)) << "a spreadsheet program was started";
    }
    // A print must lift its busy cursor on every path, failures included.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor was left on";
  }

  static QString outputFolder() { return tavo::text::programFolder() + "/output"; }
  static QString templatePath(LibraryPrint which) {
    return tavo::text::programFolder() + "/" + libraryListTemplate(which);
  }
  // Hidden entries are counted too, so the emptiness checks also see dot-files.
  static QStringList outputFiles() { return QDir(outputFolder()).entryList(QDir::Files | QDir::Hidden); }

  // Builds one placeholder per value, e.g. a three-value row gives "insert into k2a values
  // (?,?,?)"; the table name itself is pasted into the statement.
  void insert(const QString& table, const QList<QVariantList>& rows) {
    for (const QVariantList& row : rows) {
      QStringList marks;
      for (int i = 0; i < row.size(); ++i) marks << "?";
      db_->execute(QStringLiteral("insert into %1 values (%2)").arg(table, marks.join(',')), row);
    }
  }

  // A small library. Rows are stored out of order so the prints must follow the order numbers; the
  // work 天花板 ends the first work type and starts the second.
  void fillLibrary() {
    // 甲 is stored after 乙 yet must print first, because the order column decides.
    insert("別", {{2, "乙"}, {1, "甲"}});
    // Area order numbers put 甲's areas as 客廳(1), 主臥(2), 廚房(3), which matches the expected
    // Categories rows.
    insert("k2a", {{"乙", "浴室", 1}, {"甲", "主臥", 2}, {"甲", "廚房", 3}, {"甲", "客廳", 1}});
    insert("種", {{1, "木作工程"}, {2, "油漆工程"}});
    // The third value orders works within a type: 木作工程 gives 隔間牆(2) before 天花板(3), and 油漆工程 gives
    // 天花板(2) before 乳膠漆(3).
    insert("t2w", {{"油漆工程", "乳膠漆", 3, "坪", 800, 1.4},
                   {"木作工程", "天花板", 3, "尺", 1500, 1.3},
                   {"油漆工程", "天花板", 2, "尺", 300, 1.5},
                   {"木作工程", "隔間牆", 2, "坪", 3200.5, 1.25}});
    // Sub-items hang on the work name alone and are ordered by the last value: 造型(2), 間照(3),
    // 線板(4); 線板 has a zero markup that must still print as 0.
    insert("w2d", {{"天花板", "間照", 300, 3},
                   {"天花板", "造型", 500, 2},
                   {"隔間牆", "隔音棉", 200, 2},
                   {"天花板", "線板", 0, 4}});
    // The third unit holds both quote characters, so it checks that text goes into the sheet
    // unaltered.
    insert("u", {{3, "式"}, {1, "坪"}, {2, QStringLiteral("5'x7\"")}});
    // 行業 stays empty.
    insert("地區", {{1, "台北"}});
    insert("收款", {{1, "月結"}});
    insert("付款", {{1, "現金"}});
    insert("ps", {{1, "本報價單有效期限三十日"}});
    insert("工班", {{1, "木工班"}});
    insert("材料", {{1, "矽酸鈣板"}});
    insert("案", {{1, "新居裝修"}});
    insert("Ctp", {{1, "住家"}});
    insert("Ptp", {{1, "木工"}});
    insert("Qps", {{1, "含運"}});
    insert("sc", {{1, "1.2"}});  // not printed
  }

  // Prints with nothing to answer: any message box fails the test.
  QString print(LibraryPrint which) {
    // No answer is scripted, so any message box is recorded and then caught by the check on
    // shown().
    ScopedScriptedDialogs dialogs;
    QString saved;
    // On failure, the texts of the recorded messages are joined into the test output.
    EXPECT_TRUE(printLibraryList(which, *db_, &saved)) << dialogs.messages().join(" / ").toStdString();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
    return saved;
  }

  // Rows and columns are 1-based and read from the first worksheet as text; for example
  // readGrid(path, 3, 4)[2] is sheet row 3.
  static Grid readGrid(const QString& path, int rows, int columns) {
    Workbook wb = Workbook::open(path);
    auto& ws = wb.worksheet(1);
    Grid grid;
    for (int r = 1; r <= rows; ++r) {
      QStringList row;
      for (int c = 1; c <= columns; ++c) row << ws.cell(r, c).text();
      grid << row;
    }
    return grid;
  }

  // Comparing hashes taken before and after a print proves the template file was left untouched.
  static QByteArray hashOf(const QString& path) {
    return QCryptographicHash::hash(tavo::test::readFile(path), QCryptographicHash::Sha256);
  }

  QTemporaryDir dir_;
  std::shared_ptr<Database> db_;
  QByteArray originalPath_;
  QString marker_;
  bool launchExpected_ = false;
};

// lastRow and lastColumn mark the bottom-right corner of the boxed data block, which starts at row
// 3, column 1. For LookupLists the data rows are 3 to 5 (坪, 5'x7", 式) across 12 lists, hence 5 and
// 12.
struct Expected {
  LibraryPrint list;
  Grid grid;                // rows 1.. of the sheet, as many columns as each row lists
  int lastRow, lastColumn;  // the block boxed with lines
};

// What each print writes for fillLibrary(), row by row from row 1 (rows 1 and 2 are the template's
// except the work-type title), one column beyond the list and one row below it.
const Expected kExpected[] = {
    {LibraryPrint::LookupLists,
     {{"其他詞庫列表", "", "", "", "", "", "", "", "", "", "", "", ""},
      {"單位", "行業別", "地區性", "收款方式", "付款方式", "頁尾備註", "工班", "供應材料", "工程案名",
       "客戶分類", "廠商分類", "報價單項備註", ""},
      {"坪", "", "台北", "月結", "現金", "本報價單有效期限三十日", "木工班", "矽酸鈣板", "新居裝修", "住家",
       "木工", "含運", ""},
      {"5'x7\"", "", "", "", "", "", "", "", "", "", "", "", ""},
      {"式", "", "", "", "", "", "", "", "", "", "", "", ""},
      {"", "", "", "", "", "", "", "", "", "", "", "", ""}},
     5,
     12},
    {LibraryPrint::Categories,
     {{"工程類別與區域列表", "", "", "", ""},
      {"", "", "", "", ""},
      {"甲：", "客廳", "乙：", "浴室", ""},
      {"", "主臥", "", "", ""},
      {"", "廚房", "", "", ""},
      {"", "", "", "", ""}},
     5,
     4},
    {LibraryPrint::WorkTypes,
     {{"工程種類列表：", "", "", "", "", ""},
      {"工程種類", "施工項目", "單位", "成本", "比例", ""},
      {"木作工程：", "隔間牆", "坪", "3200.5", "1.25", ""},
      {"", "天花板", "尺", "1500", "1.3", ""},
      {"油漆工程：", "天花板", "尺", "300", "1.5", ""},
      {"", "乳膠漆", "坪", "800", "1.4", ""},
      {"", "", "", "", "", ""}},
     6,
     5},
    {LibraryPrint::SubItems,
     {{"細項加成列表", "", "", "", ""},
      {"工程種類", "施工項目", "細項", "加成金", ""},
      {"木作工程：", "隔間牆：", "隔音棉", "200", ""},
      {"木作工程：", "天花板：", "造型", "500", ""},
      {"", "", "間照", "300", ""},
      {"", "", "線板", "0", ""},
      // The same work name under the next type starts a heading of its own.
      {"油漆工程：", "天花板：", "造型", "500", ""},
      {"", "", "間照", "300", ""},
      {"", "", "線板", "0", ""},
      {"", "", "", "", ""}},
     9,
     4},
};

TEST_F(LibraryPrintTest, EachPrintWritesTheLibraryRowByRowIntoACopyOfItsTemplate) {
  fillLibrary();
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(libraryListTemplate(e.list).toStdString());
    const QString tpl = templatePath(e.list);
    const QByteArray before = hashOf(tpl);
    ASSERT_FALSE(before.isEmpty()) << "template missing: " << tpl.toStdString();

    const QString saved = print(e.list);
    // The copy lands directly in the output folder, named after the template's base name followed
    // by "_".
    EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(outputFolder()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(saved).fileName().startsWith(QFileInfo(tpl).completeBaseName() + "_"));
    EXPECT_TRUE(saved.endsWith(".xlsx"));
    EXPECT_EQ(hashOf(tpl), before) << "the template was written";

    // Each expected grid has one extra row and column, so anything written past the list fails the
    // comparison.
    EXPECT_EQ(readGrid(saved, e.grid.size(), e.grid[0].size()), e.grid);

    // Costs, ratios and markups arrive as numbers, names as text; the filled block is one boxed table.
    Workbook wb = Workbook::open(saved);
    auto& ws = wb.worksheet(1);
    // The first data cell carries the box's top and left lines, the last one its bottom and right
    // lines, and the cells just outside stay unlined.
    EXPECT_EQ(ws.cell(3, 1).border(Side::Top), BorderWeight::Thin);
    EXPECT_EQ(ws.cell(3, 1).border(Side::Left), BorderWeight::Thin);
    EXPECT_EQ(ws.cell(e.lastRow, e.lastColumn).border(Side::Bottom), BorderWeight::Thin);
    EXPECT_EQ(ws.cell(e.lastRow, e.lastColumn).border(Side::Right), BorderWeight::Thin);
    EXPECT_EQ(ws.cell(e.lastRow + 1, 1).border(Side::Bottom), BorderWeight::None);
    EXPECT_EQ(ws.cell(3, e.lastColumn + 1).border(Side::Right), BorderWeight::None);
    if (e.list == LibraryPrint::WorkTypes) {
      // Row 3 of WorkTypes is 隔間牆 with 3200.5 and 1.25, which must be stored as doubles while the
      // work name stays text.
      EXPECT_EQ(ws.cell(3, 4).value().typeId(), QMetaType::Double);
      EXPECT_EQ(ws.cell(3, 5).value().typeId(), QMetaType::Double);
      EXPECT_EQ(ws.cell(3, 2).value().typeId(), QMetaType::QString);
    }
    if (e.list == LibraryPrint::SubItems) {
      // Row 6 of SubItems is 線板 with markup 0, which must still be a number and not an empty cell.
      EXPECT_EQ(ws.cell(6, 4).value().typeId(), QMetaType::Double);
    }
  }
  // Four files, one per print, since SetUp emptied the folder.
  EXPECT_EQ(outputFiles().size(), 4);
}

TEST_F(LibraryPrintTest, PrintingTwiceGivesTwoFilesAndNeverMixesThem) {
  fillLibrary();
  const QString first = print(LibraryPrint::Categories);
  // 甲 keeps its category row but loses all its areas, so the second print must drop it completely.
  db_->execute("delete from k2a where k = ?", {"甲"});
  const QString second = print(LibraryPrint::Categories);
  EXPECT_NE(first, second);
  EXPECT_EQ(readGrid(first, 3, 4)[2], (QStringList{"甲：", "客廳", "乙：", "浴室"}));
  // mid(2) skips the template rows 1 and 2; 乙 now fills row 3 alone, and row 4 stays empty.
  EXPECT_EQ(readGrid(second, 4, 4).mid(2), (Grid{{"乙：", "浴室", "", ""}, {"", "", "", ""}}));
}

// Nothing is filled here, so row 3 must stay empty across all 13 columns (the widest list plus
// one) and carry no box.
TEST_F(LibraryPrintTest, AnEmptyLibraryPrintsTheTemplatesAloneAndTheWorkTypeTitle) {
  for (LibraryPrint which : kAllLists) {
    SCOPED_TRACE(libraryListTemplate(which).toStdString());
    const QString saved = print(which);
    Workbook wb = Workbook::open(saved);
    auto& ws = wb.worksheet(1);
    for (int c = 1; c <= 13; ++c) EXPECT_EQ(ws.cell(3, c).text(), "") << "column " << c;
    EXPECT_EQ(ws.cell(3, 1).border(Side::Top), BorderWeight::None);
    if (which == LibraryPrint::WorkTypes) {
      // The work-type title in row 1 is written even when there is no data.
      EXPECT_EQ(ws.cell(1, 1).text(), "工程種類列表：");
    }
  }
}

TEST_F(LibraryPrintTest, WithoutASpreadsheetProgramOnlyTheWarningIsShown) {
  fillLibrary();
  // Points at a folder that holds no programs, so no spreadsheet program can be found.
  qputenv("PATH", (dir_.path() + "/empty").toUtf8());
  for (LibraryPrint which : kAllLists) {
    ScopedScriptedDialogs dialogs;
    dialogs.answer(tavo::ui::Answer::OK);
    // Preset so the check below proves a failed print clears the path to "".
    QString saved = "untouched";
    EXPECT_FALSE(printLibraryList(which, *db_, &saved));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().prompt, "系統偵測無 Excel\r\n無法列印");
    EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
    EXPECT_EQ(dialogs.last().title, "Tavo III");
    EXPECT_EQ(saved, "");
  }
  EXPECT_TRUE(outputFiles().isEmpty());
}

// Each case puts its file or table back before the next case, so every print fails only for its
// own reason.
TEST_F(LibraryPrintTest, FailuresAreShownAndLeaveNoFileBehind) {
  fillLibrary();
  // A template that is missing.
  const QString tpl = templatePath(LibraryPrint::SubItems);
  const QString aside = dir_.path() + "/aside.xlsx";
  ASSERT_TRUE(QFile::rename(tpl, aside));
  {
    ScopedScriptedDialogs dialogs;
    dialogs.answer(tavo::ui::Answer::OK);
    EXPECT_FALSE(printLibraryList(LibraryPrint::SubItems, *db_));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The prompt carries the full path of the missing template.
    EXPECT_EQ(dialogs.last().prompt, "找不到列印範本：\r\n" + tpl);
    EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
  }
  ASSERT_TRUE(QFile::rename(aside, tpl));

  // A template that is no workbook.
  const QString broken = templatePath(LibraryPrint::LookupLists);
  const QByteArray original = tavo::test::readFile(broken);
  tavo::test::writeFile(broken, "not a workbook");
  {
    ScopedScriptedDialogs dialogs;
    dialogs.answer(tavo::ui::Answer::OK);
    EXPECT_FALSE(printLibraryList(LibraryPrint::LookupLists, *db_));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().icon, Icon::Critical);
  }
  tavo::test::writeFile(broken, original);

  // A database without the stored query: its error number and description.
  db_->execute("drop view Pk2a");
  {
    ScopedScriptedDialogs dialogs;
    dialogs.answer(tavo::ui::Answer::OK);
    EXPECT_FALSE(printLibraryList(LibraryPrint::Categories, *db_));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().icon, Icon::Critical);
    EXPECT_TRUE(dialogs.last().prompt.contains("\r\n")) << dialogs.last().prompt.toStdString();
  }
  // After all three failures the output folder must be empty.
  EXPECT_TRUE(outputFiles().isEmpty()) << outputFiles().join(", ").toStdString();
}

// The fake program proves that a print does start the spreadsheet program when it may, so the check
// after every other test (nothing started under TAVO3_NO_OPEN=1) means something.
TEST_F(LibraryPrintTest, WithoutNoOpenThePrintOpensTheSavedFile) {
  fillLibrary();
  // Set first, so TearDown skips its check that the marker file is absent.
  launchExpected_ = true;
  qunsetenv("TAVO3_NO_OPEN");
  const QString saved = print(LibraryPrint::WorkTypes);
  tavo::test::expectOpenedInSpreadsheet(marker_, saved);
}

// A real spreadsheet program reads every output: one page each, the library in one table.
TEST_F(LibraryPrintTest, LibreOfficePrintsEachOutputAsOneTableOnOnePage) {
  // The real PATH is needed to find soffice; the prints then run with only the fake program, and
  // the real PATH comes back for the conversion.
  qputenv("PATH", originalPath_);
  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "soffice is not installed";
  qputenv("PATH", (dir_.path() + "/bin").toUtf8());
  fillLibrary();
  QStringList outputs;
  for (LibraryPrint which : kAllLists) outputs << print(which);
  qputenv("PATH", originalPath_);

  QString error;
  const QStringList pdfs = tavo::test::convertToPdf(outputs, dir_.path() + "/pdf", &error);
  ASSERT_EQ(pdfs.size(), 4) << error.toStdString();
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";

  // Lines of each page as pdftotext lays them out: a table row stays on one line.
  const QList<QStringList> expectedLines = {
      {"其他詞庫列表", "單位 行業別 地區性", "坪 台北 月結 現金", "式"},
      {"工程類別與區域列表", "甲： 客廳 乙： 浴室", "主臥", "廚房"},
      {"工程種類列表：", "工程種類 施工項目 單位 成本 比例", "木作工程： 隔間牆 坪 3200.5 1.25",
       "油漆工程： 天花板 尺 300 1.5"},
      {"細項加成列表", "工程種類 施工項目 細項 加成金", "木作工程： 天花板： 造型 500",
       "油漆工程： 天花板： 造型 500"},
  };
  for (int i = 0; i < pdfs.size(); ++i) {
    const QString text = tavo::test::pdfText(pdfs[i], true);
    SCOPED_TRACE(text.toStdString());
    // pdftotext ends each page with a form feed, so exactly one means a single page.
    EXPECT_EQ(text.count(QChar('\f')), 1) << "pages";
    QStringList lines;
    // simplified() collapses the column gaps into single spaces, giving lines like "坪 台北 月結 現金".
    for (const QString& line : text.split('\n')) lines << line.simplified();
    int from = 0;
    for (const QString& expected : expectedLines[i]) {
      // Expected lines must be found in order, each as the prefix of a line after the previous
      // match; a miss leaves the start point unchanged, so the lines after it are still checked.
      int at = from;
      while (at < lines.size() && !lines[at].startsWith(expected)) ++at;
      EXPECT_LT(at, lines.size()) << "missing or out of order: " << expected.toStdString();
      if (at < lines.size()) from = at + 1;
    }
  }
}

}  // namespace

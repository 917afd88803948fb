// What stops a report: each fault raises its own error before anything is drawn or written, and the
// data file is only ever read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/report/canvas.h"
#include "platform/report/definition.h"
#include "platform/report/report.h"
#include "report_fixture.h"
#include "test_support.h"

using namespace tavo::report;
using tavo::test::deliveredReport;
using tavo::test::readFile;
using tavo::test::writeFile;

namespace {

// number stays 0 when the render returns without a ReportError.
struct Outcome {
  int number = 0;
  QString description;
  // Counted after any error too, so 0 proves the error came before any drawing.
  int entries = 0;  // what reached the canvas
};

// Each test gets a fresh folder whose pt.mdb holds the sample phead row and coverRows(3), 26 pfp
// rows.
class ReportErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    dataPath = dir.path() + "/pt.mdb";
    // The only handle is local to SetUp, so it is released before any test renders.
    auto db = tavo::test::createPrintDatabase(dataPath);
    tavo::test::appendRows(*db, "pfp", tavo::test::coverRows(3));
  }

  // Writes a report file of these lines and renders it onto a recording.
  Outcome renderLines(const QString& lines, const QString& data = {}) {
    // An empty data argument means the fixture database. Each call overwrites the same t.rpt, so
    // only the latest lines exist.
    return render(writeFile(dir.path() + "/t.rpt", lines.toUtf8()), data.isEmpty() ? dataPath : data);
  }
  // Only ReportError is caught; any other exception fails the test. The check below fixes the
  // combined form as number, CR LF, description.
  Outcome render(const QString& report, const QString& data) {
    ReportRenderer crPt;
    crPt.setDataFile(data);
    crPt.setReportFile(report);
    RecordingCanvas canvas;
    Outcome out;
    try {
      crPt.render(canvas);
    } catch (const ReportError& e) {
      out.number = e.number();
      out.description = e.description();
      EXPECT_EQ(e.numberAndDescription(), QString::number(e.number()) + "\r\n" + e.description());
    }
    out.entries = int(canvas.entries().size());
    return out;
  }

  QTemporaryDir dir;
  QString dataPath;
};

const char* kGood =
    "page size=A4\n"
    "field on=every x=0 y=0 field=phead.con\n"
    "band table=pfp height=6 first-top=20 first-rows=29\n"
    "column x=0 width=20 field=pitem\n";

}  // namespace

TEST_F(ReportErrorTest, EachFaultOfFileOrDataHasItsNumberAndDrawsNothing) {
  // The baseline must render cleanly, so each later error comes from the added fault alone.
  ASSERT_EQ(renderLines(kGood).number, 0);

  Outcome out = render(dir.path() + "/none.rpt", dataPath);
  EXPECT_EQ(out.number, err::ReportFileMissing);
  EXPECT_TRUE(out.description.contains(dir.path() + "/none.rpt"));

  // A folder named like a report exists but cannot be read, which is told apart from a missing
  // file.
  QDir(dir.path()).mkdir("folder.rpt");
  EXPECT_EQ(render(dir.path() + "/folder.rpt", dataPath).number, err::ReportFileUnreadable);

  out = renderLines(QString(kGood) + "column x=20 width=20 field=pitem\nbox x=0 y=0 width=0 height=5\n");
  EXPECT_EQ(out.number, err::DefinitionError);
  EXPECT_TRUE(out.description.contains(dir.path() + "/t.rpt"));
  EXPECT_TRUE(out.description.contains("第 6 行")) << out.description.toStdString();
  EXPECT_EQ(out.entries, 0);

  // A file saved in Big5 instead of UTF-8 ("報價單" in Big5 on line 2).
  out = render(
      writeFile(dir.path() + "/big5.rpt", "page size=A4\ntext x=0 y=0 value=\xb3\xf8\xbb\xf9\xb3\xe6\n"),
      dataPath);
  EXPECT_EQ(out.number, err::DefinitionError);
  EXPECT_TRUE(out.description.contains("第 2 行")) << out.description.toStdString();

  // A table or a field the data lack is named with the line that names it, before any page is drawn.
  out = renderLines(QString(kGood) + "field on=first x=0 y=10 field=pnote.note\n");
  EXPECT_EQ(out.number, err::MissingTable);
  EXPECT_TRUE(out.description.contains("'pnote'") && out.description.contains("第 5 行"))
      << out.description.toStdString();
  EXPECT_EQ(out.entries, 0);

  out = renderLines(QString(kGood) + "column x=20 width=20 field=pprice\n");
  EXPECT_EQ(out.number, err::MissingField);
  EXPECT_TRUE(out.description.contains("'pprice'") && out.description.contains("第 5 行"))
      << out.description.toStdString();
  EXPECT_EQ(out.entries, 0);
  // By position: pfp has five fields, 0 to 4.
  EXPECT_EQ(renderLines(QString(kGood) + "column x=20 width=20 field=4\n").number, 0);
  EXPECT_EQ(renderLines(QString(kGood) + "column x=20 width=20 field=5\n").number, err::MissingField);

  // The data errors are raised with a valid report, so the data file alone causes them.
  out = renderLines(kGood, dir.path() + "/missing.mdb");
  EXPECT_EQ(out.number, err::DataFileMissing);
  EXPECT_TRUE(out.description.contains(dir.path() + "/missing.mdb"));
  out = renderLines(kGood, writeFile(dir.path() + "/text.mdb", "not a database\n"));
  EXPECT_EQ(out.number, err::DataFileNotDatabase);
  EXPECT_EQ(out.entries, 0);
}

TEST_F(ReportErrorTest, ABadLineIsNamedByItsNumberAndWhatIsWrong) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"pagez size=A4", "不認得的敘述 'pagez'"},
      {"page size=A7", "'A7' 不正確"},
      {"text x=1 y=2 value=\"報價單", "引號沒有結束"},
      {"text x=one y=2 value=報價單", "'one' 不是數字"},
      {"text x=1 y=2", "缺少設定 'value'"},
      {"text x=1 y=2 value=a colour=red", "'colour'"},
      {"text x=1 y=2 value=a value=b", "'value' 重複"},
      {"text x=1 y=2 align=right value=a", "'width'"},
      {"text x=1 y=2 value=a on=last", "'last' 不正確"},
      {"field x=1 y=2 field=phead", "資料表.欄位"},
      {"field x=1 y=2 field=\"phead.con; drop table pfp\"", "資料表.欄位"},
      {"column x=0 width=10 field=pno", "column 必須寫在 band 之後"},
      {"band table=pfp height=6 first-top=1 first-rows=0", "'first-rows'"},
      {"font family=新細明體 size=0", "'size' 必須大於 0"},
      {"field on=closing x=0 y=0 field=ps0.note", "需要一行 closing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      // The file name passed here is the one the description must quote.
      parseDefinition(QStringLiteral("# comment\n%1\n").arg(QString::fromUtf8(c.line)), "x.rpt");
      ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
      EXPECT_EQ(e.number(), err::DefinitionError);
      EXPECT_TRUE(e.description().contains("'x.rpt' 第 2 行")) << e.description().toStdString();
      EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.why))) << e.description().toStdString();
    }
  }
  // Quotes hold blanks and doubled quotes; a byte order mark and CR LF line ends are read like any file.
  const Definition def = parseDefinition(
      "\xEF\xBB\xBFpage size=B4 orientation=landscape\r\ntext x=1 y=2 value=\"他說 \"\"好\"\"\"\r\n",
      "x.rpt");
  // The page line sets def.page instead of adding an item, so only the text line counts. The byte
  // order mark did not stop "page" from being recognised.
  ASSERT_EQ(def.items.size(), 1u);
  EXPECT_EQ(def.items[0].text, "他說 \"好\"");
  EXPECT_EQ(def.page.orientation, QPageLayout::Landscape);
}

TEST_F(ReportErrorTest, RunNeedsAPrinterOrAWritablePdfFolderAndNeverWritesTheDataFile) {
  // The bytes and the time are taken before any run, so every run must leave both unchanged.
  const QByteArray before = readFile(dataPath);
  const QDateTime modified = QFileInfo(dataPath).lastModified();
  auto run = [&](auto&& configure) {
    ReportRenderer crPt;
    // Each run starts with no PDF folder, so output goes to the printer unless configure sets a
    // folder.
    crPt.setPdfFolder({});
    crPt.setDataFile(dataPath);
    crPt.setReportFile(deliveredReport("fp.rpt"));
    configure(crPt);
    try {
      crPt.run();
    } catch (const ReportError& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(run([](ReportRenderer& r) { r.setPrinterLookup([] { return QString(); }); }), err::NoPrinter);
  // A printer the system does not know is a failure to print, never a success without output.
  EXPECT_EQ(
      run([](ReportRenderer& r) { r.setPrinterLookup([] { return QStringLiteral("沒有這台印表機"); }); }),
      err::PrintFailed);

  // A plain file where the folder should be.
  const QString notAFolder = writeFile(dir.path() + "/file", "x");
  EXPECT_EQ(run([&](ReportRenderer& r) { r.setPdfFolder(notAFolder); }), err::PdfNotWritten);

  const QString out = dir.path() + "/pdf";
  // Both runs share one folder, and each PDF is named after its report file.
  EXPECT_EQ(run([&](ReportRenderer& r) {
              r.setPdfFolder(out);
              r.setReportFile(deliveredReport("pb.rpt"));
            }),
            0);
  EXPECT_EQ(run([&](ReportRenderer& r) { r.setPdfFolder(out); }), 0);
  EXPECT_TRUE(QFileInfo::exists(out + "/fp.pdf"));
  EXPECT_TRUE(QFileInfo::exists(out + "/pb.pdf"));
  // Exactly the two PDFs remain after two successful runs.
  EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);  // no temporary file left behind

  EXPECT_EQ(readFile(dataPath), before);
  EXPECT_EQ(QFileInfo(dataPath).lastModified(), modified);
  // No journal file is left beside the data, so the file was never opened for writing.
  EXPECT_FALSE(QFileInfo::exists(dataPath + "-journal"));
}

// One run of a saved print: the template check, the fill, the save and the start of the spreadsheet
// program, and the message each failure shows.
#include "shell/core/savedPrint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>

#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "savedprintfixture.h"
#include "test_support.h"

namespace tavo::shell {
namespace {

using workbook::Workbook;
using workbook::WorkbookError;

// Every failure of the fill or the save: an error message, nothing in output/, and the caller told once
// that the job is over.
TEST_F(SavedPrintTest, EachFailureGivesItsMessageAndLeavesNothingInOutput) {
  // Each fault is injected at a different point: a template path that does not exist, three kinds
  // of exception thrown from the fill, and a plain file blocking the output folder.
  enum Fault { MissingTemplate, DatabaseError, WorkbookFault, OtherError, OutputBlocked };
  struct Case {
    Fault fault;
    QString message;  // the start of the message
    PrintMessageKind kind;
  };
  const QString missing = test::programFolder() + "/Pother/沒有這個.xlsx";
  const Case cases[] = {
      {MissingTemplate, "找不到列印範本：\r\n" + missing, PrintMessageKind::Warning},
      {DatabaseError, "3078\r\n找不到資料表 AlbyP", PrintMessageKind::Error},
      {WorkbookFault, "工作表 2 不存在", PrintMessageKind::Error},
      {OtherError, "記憶體不足", PrintMessageKind::Error},
      {OutputBlocked, "", PrintMessageKind::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.fault));
    // The fixture's SetUp runs once per TEST_F, so it is called again here to empty output/ before
    // each case.
    SetUp();
    // A file written at the output folder's own path makes the save fail, because the folder
    // cannot be made.
    if (c.fault == OutputBlocked) test::writeFile(outputFolder(), "a file where the folder belongs");
    int filled = 0;
    bool fillRan = false;
    const SavedPrint result = runSavedPrint(
        c.fault == MissingTemplate ? missing : kTemplate,
        [&] {
          fillRan = true;
          // The finish callback must not have run yet when the fill starts, so the caller's
          // progress is never ended early.
          if (filled) ADD_FAILURE() << "told the long part was over before the fill";
          switch (c.fault) {
            case DatabaseError:
              throw db::DbError(3078, QStringLiteral("找不到資料表 AlbyP"));
            case WorkbookFault:
              throw WorkbookError(WorkbookError::Kind::BadArgument, QStringLiteral("工作表 2 不存在"));
            case OtherError:
              throw std::runtime_error("記憶體不足");
            default:
              return filledTemplate();
          }
        },
        QStringLiteral("1151212_"), [&] { ++filled; });
    EXPECT_EQ(result.status, SavedPrintStatus::Failed);
    // The caller is told the job is over exactly once, even when a missing template stops the run
    // before the fill.
    EXPECT_EQ(filled, 1);
    // A missing template is caught before the fill is called; every other case reaches the fill.
    EXPECT_EQ(fillRan, c.fault != MissingTemplate);
    EXPECT_TRUE(result.savedPath.isEmpty());
    ASSERT_TRUE(result.message.has_value());
    EXPECT_TRUE(result.message->text.startsWith(c.message)) << result.message->text.toStdString();
    EXPECT_FALSE(result.message->text.isEmpty());
    EXPECT_EQ(result.message->kind, c.kind);
    if (c.fault == OutputBlocked) {
      // The blocked case names the folder it could not use and leaves the blocking file where it
      // is.
      EXPECT_TRUE(result.message->text.contains(outputFolder())) << result.message->text.toStdString();
      EXPECT_TRUE(QFileInfo(outputFolder()).isFile());
    } else {
      // None of the fill failures leaves a file behind in output/.
      EXPECT_TRUE(outputFiles().isEmpty()) << outputFiles().join(", ").toStdString();
    }
  }
}

// The caller's progress stays up until the file is saved and handed on.
TEST_F(SavedPrintTest, ASavedPrintIsNamedAfterTheTemplateAndTheLabelAndShowsNothing) {
  int filled = 0;
  // The value -1 means the finish callback never ran; 1 means exactly one file was already in
  // output/ when it ran.
  qsizetype filesWhenFinished = -1;
  const SavedPrint result = runSavedPrint(kTemplate, filledTemplate, QStringLiteral("1151212_"), [&] {
    ++filled;
    filesWhenFinished = outputFiles().size();
  });
  EXPECT_EQ(result.status, SavedPrintStatus::Saved);
  EXPECT_EQ(filled, 1);
  // The finish callback runs only after the file is saved, so output/ already holds it.
  EXPECT_EQ(filesWhenFinished, 1);
  EXPECT_FALSE(result.message.has_value());
  ASSERT_EQ(outputFiles().size(), 1);
  EXPECT_EQ(result.savedPath, outputFolder() + "/" + outputFiles()[0]);
  // The name is the template's base name, an underscore, the label "1151212_" and a further
  // underscore, which is why the prefix ends in two underscores.
  EXPECT_TRUE(outputFiles()[0].startsWith(QStringLiteral("統計_1151212__")))
      << outputFiles()[0].toStdString();
  // The saved file carries the value that filledTemplate put in sheet 1, row 2, column 1.
  EXPECT_EQ(Workbook::open(result.savedPath).worksheet(1).cell(2, 1).text(), QStringLiteral("客廳"));
}

// The file is kept: the warning names it, and the caller gets no path of a print it may count as shown.
TEST_F(SavedPrintTest, AProgramThatCannotStartAfterTheSaveIsAWarningNamingTheSavedFile) {
  // A soffice script whose interpreter does not exist is put on PATH, and TAVO3_NO_OPEN is removed
  // so the launch is really tried.
  brokenProgram();
  int filled = 0;
  qsizetype filesWhenFinished = -1;
  const SavedPrint result = runSavedPrint(kTemplate, filledTemplate, {}, [&] {
    ++filled;
    filesWhenFinished = outputFiles().size();
  });
  EXPECT_EQ(result.status, SavedPrintStatus::LaunchFailed);
  EXPECT_EQ(filled, 1);
  EXPECT_EQ(filesWhenFinished, 1);
  // The saved file stays in output/, but no path is returned, so the caller cannot count this
  // print as shown.
  EXPECT_TRUE(result.savedPath.isEmpty());
  ASSERT_EQ(outputFiles().size(), 1);
  ASSERT_TRUE(result.message.has_value());
  EXPECT_EQ(result.message->kind, PrintMessageKind::Warning);
  // The warning gives the full path of the kept file so the user can open it by hand.
  EXPECT_TRUE(result.message->text.contains(outputFolder() + "/" + outputFiles()[0]))
      << result.message->text.toStdString();
}

// A DbError is shown as its number, CRLF, then its description; any other exception is shown as
// its text alone.
TEST(PrintFailure, ADatabaseErrorShowsItsNumberAndDescriptionAnyOtherItsText) {
  EXPECT_EQ(failureText(db::DbError(3024, QStringLiteral("找不到檔案 sta.mdb"))),
            QStringLiteral("3024\r\n找不到檔案 sta.mdb"));
  EXPECT_EQ(failureText(WorkbookError(WorkbookError::Kind::Io, QStringLiteral("磁碟已滿"))),
            QStringLiteral("磁碟已滿"));
  EXPECT_EQ(failureText(std::runtime_error("記憶體不足")), QStringLiteral("記憶體不足"));
  // failureOf runs the callable and gives no value when nothing is thrown; otherwise it gives the
  // failureText of what was thrown.
  EXPECT_EQ(failureOf([] {}), std::nullopt);
  EXPECT_EQ(failureOf([] { throw db::DbError(3049, QStringLiteral("損毀")); }),
            QStringLiteral("3049\r\n損毀"));
}

}  // namespace
}  // namespace tavo::shell

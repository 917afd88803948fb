#pragma once
// A saved print over the delivered statistics template, with the program folder's output folder emptied
// around each test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/workbook/workbook.h"
#include "test_support.h"

// In the shell's namespace, as the saved-print tests of the core and of the windows are.
namespace tavo::shell {

inline const QString kTemplate = tavo::test::dataBuildPath(u"/Pother/統計.xlsx");

inline QString outputFolder() { return test::programFolder() + "/output"; }

inline QStringList outputFiles() { return QDir(outputFolder()).entryList(QDir::Files); }

class SavedPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(outputFolder()).removeRecursively();
    QFile::remove(outputFolder());
  }
  void TearDown() override {
    qputenv("TAVO3_NO_OPEN", "1");
    qputenv("PATH", path_);
    QDir(outputFolder()).removeRecursively();
    QFile::remove(outputFolder());
  }
  // A spreadsheet program on the PATH that cannot start, and opening no longer skipped.
  void brokenProgram() {
    const QString program = test::writeFile(bin_.filePath("soffice"), "#!/nonexistent/interpreter\n");
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", bin_.path().toUtf8());
    qunsetenv("TAVO3_NO_OPEN");
  }

  QTemporaryDir bin_;
  QByteArray path_ = qgetenv("PATH");
};

inline workbook::Workbook filledTemplate() {
  workbook::Workbook book = workbook::Workbook::open(kTemplate);
  book.worksheet(1).cell(2, 1).setValue(QStringLiteral("客廳"));
  return book;
}

}  // namespace tavo::shell

// The quotation window makes the program folder's templates read-only each time it opens, and names
// in its opening message the files it could not change.
#include <sys/stat.h>

#include "excelprint/templateProtection.h"
#include "frmq_fixture.h"
#include "platform/ui/quotetree.h"

namespace tavo::quotation::test {
namespace {

using tavo::ui::Answer;

// Returns only the permission bits of `path`, since masking `st_mode` with 07777 drops the
// file-type bits. `lstat` reports on a link itself, not its target. A failed call is recorded as a
// test failure and returns 0 from the zeroed `stat`.
mode_t modeOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mode & 07777;
}

// Leaves owner read and write and nothing else, which is the mode 0600 that the tests compare
// against.
void makeWritable(const QString& path) {
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

class OpeningProtectionTest : public FrmQTest {
 protected:
  void SetUp() override {
    FrmQTest::SetUp();
    // Every template is made writable before each test, so a mode of 0400 after `open()` can only
    // come from the window.
    for (const QString& t : templates()) {
      ASSERT_TRUE(QFileInfo::exists(t)) << "first start copies the delivered templates";
      makeWritable(t);
    }
  }
  void TearDown() override {
    // Clears any permission setter a test installed so that it does not carry into the next test.
    excelprint::setPermissionSetter({});
    FrmQTest::TearDown();
  }
  static QStringList templates() {
    return {folder() + "/PrintQ/報價單.xlsx", folder() + "/PrintS/空白報價單.xlsx",
            folder() + "/PrintC/成本分析.xlsx", folder() + "/PrintNF/單張報價單.xlsx",
            folder() + "/Pother/工程種類.xlsx"};
  }
};

TEST_F(OpeningProtectionTest, EveryOpeningMakesTheTemplatesReadOnlyAgain) {
  // Templates kept under another template folder are the user's to change.
  QTemporaryDir other;
  const QString elsewhere = tavo::test::writeFile(other.filePath("PrintQ/報價單.xlsx"), "x");
  makeWritable(elsewhere);
  // The session's template folder now points elsewhere, yet only the program folder's templates
  // must become 0400; the copy here must stay at 0600.
  session_->folders.templates = other.path();

  open();
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
  for (const QString& t : templates()) EXPECT_EQ(modeOf(t), 0400u) << t.toStdString();
  EXPECT_EQ(modeOf(elsewhere), 0600u);

  // Making the first template writable, deleting the window and opening again checks that the
  // protection is reapplied on every opening, not just the first.
  makeWritable(templates().first());
  delete window();
  flushDeletes();
  open();
  EXPECT_EQ(modeOf(templates().first()), 0400u);
}

TEST_F(OpeningProtectionTest, AFileThatCannotBeChangedIsNamedAndTheWindowOpens) {
  // The setter reports failure for the PrintS template alone and protects every other path through
  // `removeWritePermissions`, so exactly one file should be named.
  excelprint::setPermissionSetter([](const QString& path) {
    return !path.endsWith(QStringLiteral("PrintS/空白報價單.xlsx")) &&
           excelprint::removeWritePermissions(path);
  });
  dialogs.answer(Answer::OK);
  frmQ& w = open();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  const QString message = dialogs.last().prompt;
  EXPECT_TRUE(message.contains(QStringLiteral("列印範本 PrintS/空白報價單.xlsx：無法設為唯讀")))
      << message.toStdString();
  // Counting the prefix checks that no template other than the failing one is listed.
  EXPECT_EQ(message.count(QStringLiteral("列印範本")), 1) << message.toStdString();
  EXPECT_EQ(modeOf(templates().at(1)), 0600u);
  EXPECT_EQ(modeOf(templates().at(2)), 0400u) << "the folders after it are still treated";
  // The window is usable as ever.
  EXPECT_EQ(pageOf(w).tv()->count(), 1);
  EXPECT_EQ(pageOf(w).txtNo()->text(), QStringLiteral("1151212_"));
}

}  // namespace
}  // namespace tavo::quotation::test

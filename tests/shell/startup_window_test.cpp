// The start as the program runs it, its reasons shown in a message box.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/programfolder.h"
#include "platform/ui/scripted_dialogs.h"
#include "shell/withDialogs.h"
#include "test_support.h"

using tavo::test::everything;
using tavo::test::OwnProgramFolder;
using tavo::test::writeFile;

// A start that cannot make its folder or its databases says so with the path and the system's reason and
// removes what it made, so the next start does not take a half-made folder for a prepared one.
TEST(FirstStart, AStartThatCannotGoOnSaysWhyAndLeavesNothingBehind) {
  {
    SCOPED_TRACE("the program folder lies below a file");
    OwnProgramFolder home;
    writeFile(home.root() + "/檔案", "x");
    const QString folder = home.root() + QStringLiteral("/檔案/程式");
    qputenv("TAVO3_HOME", folder.toUtf8());
    const QStringList before = everything(home.root());
    tavo::ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(tavo::ui::Answer::OK);
    EXPECT_FALSE(tavo::shell::startProgramFolder());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(
        dialogs.last().prompt,
        QStringLiteral("程式無法啟動：\r\n無法建立程式資料夾：%1\r\n路徑中有一段不是資料夾（系統錯誤 20）")
            .arg(folder));
    EXPECT_EQ(dialogs.last().icon, tavo::ui::Icon::Critical);
    EXPECT_EQ(everything(home.root()), before);
  }
  {
    SCOPED_TRACE("the folder above the program folder cannot be written");
    OwnProgramFolder home;
    const QString parent = home.root() + "/唯讀";
    QDir().mkpath(parent);
    QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    const QString folder = parent + "/sub/程式";
    qputenv("TAVO3_HOME", folder.toUtf8());
    const int result = tavo::test::runWithoutRootRights(home.root(), [&] {
      tavo::ui::ScopedScriptedDialogs dialogs;
      dialogs.answer(tavo::ui::Answer::OK);
      if (tavo::shell::startProgramFolder()) return 1;
      if (dialogs.shown().size() != 1) return 2;
      const QString prompt = dialogs.last().prompt;
      return prompt.contains(parent + "/sub") &&
                     prompt.contains(QStringLiteral("沒有存取權限（系統錯誤 13）"))
                 ? 0
                 : 3;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(QDir(parent).isEmpty());
  }
  {
    SCOPED_TRACE("a database cannot be made");
    OwnProgramFolder home;
    // A folder where pt.mdb is built: the database cannot be made, after tavo3.mdb and sta.mdb were.
    writeFile(home.folder() + "/pt.mdb.new/x", "x");
    tavo::ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(tavo::ui::Answer::OK);
    EXPECT_FALSE(tavo::shell::startProgramFolder());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.last().prompt.startsWith(
        QStringLiteral("程式無法啟動：\r\n無法建立資料庫：%1/pt.mdb\r\n").arg(home.folder())))
        << dialogs.last().prompt.toStdString();
    EXPECT_EQ(everything(home.folder()), (QStringList{"pt.mdb.new", "pt.mdb.new/x"}));
  }
}

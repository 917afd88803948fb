// The windows' side of a saved print: its messages in the program's message box and one run with them.
#include "shell/printMessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QThread>
#include <stdexcept>

#include "core/savedprintfixture.h"
#include "platform/ui/busyindicator.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/workbook/workbook.h"

namespace tavo::shell {
namespace {

using workbook::Workbook;

// The windows' side: every kind in its own box, titled with the program's name; a failed run shows its
// message once and gives no path.
TEST_F(SavedPrintTest, TheWindowsShowEachKindWithItsIconUnderTheProgramsName) {
  ui::ScopedScriptedDialogs dialogs;
  const struct {
    PrintMessageKind kind;
    ui::Icon icon;
  } kinds[] = {{PrintMessageKind::Plain, ui::Icon::None},
               {PrintMessageKind::Warning, ui::Icon::Exclamation},
               {PrintMessageKind::Error, ui::Icon::Critical}};
  for (const auto& k : kinds) {
    dialogs.answer(ui::Answer::OK);
    showPrintMessage({QStringLiteral("訊息"), k.kind});
    EXPECT_EQ(dialogs.last().icon, k.icon);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Tavo III"));
  }

  dialogs.clear();
  dialogs.answer(ui::Answer::OK);
  QString saved = QStringLiteral("left from before");
  EXPECT_FALSE(runTemplatePrint(
      kTemplate,
      [](const std::function<void(int, int)>&) -> Workbook { throw std::runtime_error("記憶體不足"); },
      &saved));
  EXPECT_TRUE(saved.isEmpty());
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("記憶體不足")});
  EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);

  EXPECT_TRUE(runTemplatePrint(
      kTemplate, [](const std::function<void(int, int)>&) { return filledTemplate(); }, &saved));
  EXPECT_EQ(saved, outputFolder() + "/" + outputFiles().value(0));
  EXPECT_EQ(dialogs.shown().size(), 1u);
}

// The filling is not the whole print: the box stands at 80 % once the workbook is filled, the save takes
// it the rest of the way.
TEST_F(SavedPrintTest, TheBoxStandsShortOfTheWholeUntilTheWorkbookIsSaved) {
  ui::ScopedScriptedDialogs dialogs;
  int atFillEnd = -1;
  EXPECT_TRUE(runTemplatePrint(kTemplate, [&](const std::function<void(int, int)>& progress) {
    QThread::msleep(ui::BusyIndicator::kShowAfterMs + 50);
    // Told more than once, a box update apart, so the box is up and shows the latest percent.
    for (int i = 0; i < 3; ++i) {
      progress(10, 10);
      QThread::msleep(ui::BusyIndicator::kUpdateEveryMs + 10);
    }
    progress(10, 10);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible()) atFillEnd = box->value();
    return filledTemplate();
  }));
  EXPECT_EQ(atFillEnd, 80);
}

}  // namespace
}  // namespace tavo::shell

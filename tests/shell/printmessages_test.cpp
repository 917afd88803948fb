// The windows' side of a saved print: its messages in the program's message box and one run with them.
#include "shell/printMessages.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/savedprintfixture.h"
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

}  // namespace
}  // namespace tavo::shell

#pragma once
// A print host that asks the (scripted) dialogs for the template and shows the print's messages in them,
// as the quotation window's host does; its other parts do what the default host does.
#include <optional>

#include "excelprint/printframe.h"
#include "platform/ui/dialogs.h"
#include "shell/printMessages.h"

namespace tavo::excelprint {

class DialogsPrintHost : public PrintHost {
 public:
  std::optional<QString> chooseTemplate(const PrintPreset& preset) override {
    ui::FileDialogRequest request;
    request.title = kOutputDialogTitle;
    request.folder = preset.folder;
    request.fileName = preset.fileName;
    return ui::dialogs().openFile(request);
  }
  void showMessage(const shell::PrintMessage& message) override { shell::showPrintMessage(message); }
};

}  // namespace tavo::excelprint

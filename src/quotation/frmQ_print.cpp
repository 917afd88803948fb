// The entries of 列印(Excel)(&P): each sets its print flags, refuses an empty view, presets its template
// and runs the print frame with this window showing the root and the progress.
#include <QApplication>

#include "excelprint/printentries.h"
#include "platform/ui/busyindicator.h"
#include "platform/ui/dialogs.h"
#include "platform/workbook/workbook.h"
#include "quotation/frmQ.h"
#include "quotemodel/quoteline.h"
#include "shell/core/session.h"
#include "shell/printMessages.h"

namespace tavo::quotation {

using namespace tavo::excelprint;

namespace {

frmQ::PrintFrame& printFrameSeam() {
  static frmQ::PrintFrame frame;
  return frame;
}

// The window's part in a print: the root selected in the tree, the template dialog, the message boxes, the
// busy cursor and the progress box.
class WindowPrintHost : public PrintHost {
 public:
  explicit WindowPrintHost(frmQ& window) : window_(window) {}
  void selectRoot(QuotationDocument&) override { window_.selectRoot(); }
  std::optional<QString> chooseTemplate(const PrintPreset& preset) override {
    tavo::ui::FileDialogRequest request;
    request.title = kOutputDialogTitle;
    request.filters = tavo::ui::parseFileFilter(kOutputDialogFilter);
    request.filterIndex = 1;
    request.folder = preset.folder;
    request.fileName = preset.fileName;
    const std::optional<QString> chosen = tavo::ui::dialogs().openFile(request);
    toSave_ = chosen.has_value();
    return chosen;
  }
  void showMessage(const tavo::shell::PrintMessage& message) override {
    tavo::shell::showPrintMessage(message);
  }
  void busyCursor(bool on) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  void progressStart() override {
    busy_ = std::make_unique<tavo::ui::BusyIndicator>();
    // Once the template is chosen, the layout's rows take the percent most of the way and the save the
    // rest, to the written file.
    if (toSave_)
      percent_ = std::make_unique<tavo::workbook::FillAndSaveProgress>([this](int done, int total) {
        if (busy_) busy_->progress(done, total);
      });
  }
  void progress(int done, int total) override {
    if (percent_)
      percent_->fill(done, total);
    else if (busy_)
      busy_->progress(done, total);
  }
  void progressStop() override {
    percent_.reset();
    busy_.reset();
  }

 private:
  frmQ& window_;
  std::unique_ptr<tavo::ui::BusyIndicator> busy_;
  std::unique_ptr<tavo::workbook::FillAndSaveProgress> percent_;
  bool toSave_ = false;
};

}  // namespace

void frmQ::setPrintFrame(PrintFrame frame) { printFrameSeam() = std::move(frame); }

void frmQ::buildPrintEntries() {
  for (const PrintEntryRow& row : printEntries()) {
    if (row.separatorBefore) mPxls->addSeparator();
    auto* action = new QAction(QString::fromUtf8(row.caption), this);
    action->setObjectName(QLatin1String(row.name));
    mPxls->addAction(action);
    connect(action, &QAction::triggered, this, [this, entry = row.entry] { RunPrintEntry(entry); });
  }
}

QAction* frmQ::printEntryAction(PrintEntry entry) const {
  return findChild<QAction*>(QLatin1String(printEntry(entry).name), Qt::FindDirectChildrenOnly);
}

QList<QAction*> frmQ::printEntryActions() const {
  QList<QAction*> actions;
  for (const PrintEntryRow& row : printEntries()) actions << printEntryAction(row.entry);
  return actions;
}

void frmQ::enablePrintEntries() {
  for (const PrintEntryRow& row : printEntries())
    printEntryAction(row.entry)->setEnabled(!(row.needsAreaLevel && NoAreaLevel()));
}

void frmQ::RunPrintEntry(PrintEntry entry) {
  const PrintEntryRow& row = printEntry(entry);
  PrintOptions& options = printOptions();
  applyEntryFlags(row, options, PricesHidden(), CostsHidden());
  // An empty first line of the node on view refuses the print.
  if (model().viewRowCount() < 1 || model().viewLine(1).cell(ColName).isEmpty()) {
    tavo::ui::msgBox(QStringLiteral("空白表單無法列印"), tavo::ui::Buttons::OK, tavo::ui::Icon::Exclamation,
                     tavo::ui::kApplicationTitle);
    return;
  }
  applyEntryGrouping(row, options, NoAreaLevel());
  const tavo::shell::Session& session = tavo::shell::session();
  const PrintPreset preset{session.folders.templates + QLatin1Char('/') + QString::fromUtf8(row.folder),
                           QString::fromUtf8(row.templateName)};
  PrintInput input{document(), options, session.printRanges, session.fixedHeader.on, {}};
  // Blank prices for this print only: the window's flag stays as the entry set it.
  if (row.blankPricesForTheCall) input.options.BlankPrices = true;

  // Events run during a print; a second click must not start another.
  const QList<QAction*> entries = printEntryActions();
  for (QAction* a : entries) a->setEnabled(false);
  PrintResult result;
  if (printFrameSeam()) {
    result = printFrameSeam()(row.procedure, input, preset);
  } else {
    WindowPrintHost host(*this);
    result = runPrint(row.procedure, input, statDb_.get(), statDbError_, preset, host);
  }
  enablePrintEntries();
  if (result.groupMode) options.GroupMode = *result.groupMode;
}

}  // namespace tavo::quotation

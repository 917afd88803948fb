#include "platform/preview/preview.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/report/canvas.h"
#include "platform/ui/busyindicator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"

namespace tavo::preview {

namespace {

void showMessage(const QString& message) {
  tavo::ui::msgBox(message, tavo::ui::Buttons::OK, tavo::ui::Icon::None, QString());
}

QPageLayout reportLayout(const report::PageSetup& page) {
  return QPageLayout(QPageSize(page.size), page.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The page box's line editor claims Ctrl+Home and Ctrl+End for its cursor; in this window they go to the
// first and the last page wherever the focus is.
class PageKeysFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
      if (key == QKeySequence(kFirstPageKey) || key == QKeySequence(kLastPageKey)) {
        event->ignore();  // not taken here: the window's shortcut runs
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
  static constexpr QKeyCombination kFirstPageKey = Qt::CTRL | Qt::Key_Home;
  static constexpr QKeyCombination kLastPageKey = Qt::CTRL | Qt::Key_End;
};

// Enter on a tool that has the focus runs it, as Space does.
class EnterPressesTool : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (auto* button = qobject_cast<QAbstractButton*>(watched);
          button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        button->click();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// The keys of the tools that have no standard one: the whole page as Ctrl+0 resets a view's zoom (the
// whole page is how the pages open), the page's width beside it as document viewers give it, and the
// paper beside 列印's Ctrl+P.
constexpr QKeyCombination kFitPageKey = Qt::CTRL | Qt::Key_0;
constexpr QKeyCombination kFitWidthKey = Qt::CTRL | Qt::Key_9;
constexpr QKeyCombination kPageSetupKey = Qt::CTRL | Qt::SHIFT | Qt::Key_P;

}  // namespace

ReportPreview::ReportPreview(report::ReportDocument document, Options options, QWidget* parent)
    : QDialog(parent), document_(std::move(document)), options_(std::move(options)) {
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowTitle(options_.title);
  setWindowModality(Qt::ApplicationModal);
  setAttribute(Qt::WA_DeleteOnClose);
  if (!options_.printerLookup) options_.printerLookup = report::systemPrinter;

  paper_ = reportLayout(document_.pageSetup());

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* pressesTools = new EnterPressesTool(bar);
  const auto add = [&](const char* name, const QString& text, const QKeySequence& key, auto slot) {
    QAction* action = bar->addAction(text);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) action->setShortcut(key);
    // The tip names the key, so a user finds it without the manual.
    action->setToolTip(
        key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    connect(action, &QAction::triggered, this, slot);
    // Every tool is a Tab stop of its own, as a dialog's buttons are; a click leaves the focus where it is.
    if (QWidget* button = bar->widgetForAction(action)) {
      button->setFocusPolicy(Qt::TabFocus);
      button->installEventFilter(pressesTools);
    }
    return action;
  };
  add("actPrint", QStringLiteral("列印"), QKeySequence::Print, &ReportPreview::print);
  add("actPageSetup", QStringLiteral("版面設定"), kPageSetupKey, &ReportPreview::pageSetup);
  add("actSavePdf", QStringLiteral("另存 PDF"), QKeySequence::Save, &ReportPreview::savePdf);
  bar->addSeparator();
  add("actZoomIn", QStringLiteral("放大"), QKeySequence::ZoomIn, [this] { view_->zoomIn(); });
  add("actZoomOut", QStringLiteral("縮小"), QKeySequence::ZoomOut, [this] { view_->zoomOut(); });
  add("actFitWidth", QStringLiteral("符合寬度"), kFitWidthKey, [this] { view_->fitToWidth(); });
  add("actFitPage", QStringLiteral("整頁"), kFitPageKey, [this] { view_->fitInView(); });
  bar->addSeparator();
  add("actFirstPage", QStringLiteral("第一頁"), PageKeysFilter::kFirstPageKey, [this] { showPage(1); });
  add("actPreviousPage", QStringLiteral("上一頁"), {}, [this] { showPage(view_->currentPage() - 1); });
  pageBox_ = new QSpinBox(bar);
  pageBox_->setObjectName(QStringLiteral("pageBox"));
  pageBox_->setKeyboardTracking(false);
  pageBox_->installEventFilter(new PageKeysFilter(pageBox_));
  bar->addWidget(pageBox_);
  pageTotal_ = new QLabel(bar);
  bar->addWidget(pageTotal_);
  add("actNextPage", QStringLiteral("下一頁"), {}, [this] { showPage(view_->currentPage() + 1); });
  add("actLastPage", QStringLiteral("最後一頁"), PageKeysFilter::kLastPageKey,
      [this] { showPage(view_->pageCount()); });
  bar->addSeparator();
  add("actClose", QStringLiteral("關閉"), QKeySequence(Qt::Key_Escape), &QDialog::close);

  view_ = new PageView(document_, paper_, this);
  view_->setObjectName(QStringLiteral("previewView"));
  connect(view_, &PageView::previewChanged, this, &ReportPreview::updatePageControls);
  connect(pageBox_, &QSpinBox::valueChanged, this, &ReportPreview::showPage);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(view_, 1);

  // As large as the screen allows clear of the toolbar: maximised, the toolbar would cover the page and
  // close buttons.
  tavo::ui::fillScreenClear(this);
  view_->updatePreview();
  // The pages take the keys first: the arrows and Page Up / Page Down move through them at once.
  view_->setFocus(Qt::OtherFocusReason);
}

ReportPreview::~ReportPreview() = default;

QPageLayout ReportPreview::pageLayout() const { return paper_; }

void ReportPreview::setPageLayout(const QPageLayout& layout) {
  paper_ =
      QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  if (printer_) applyPaper();
  view_->setPaper(paper_);
}

// Made at the first 列印 or 版面設定: reaching the print system can take long (network printers), and
// showing the pages needs only the paper.
QPrinter& ReportPreview::printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setFullPage(true);
    printer_->setDocName(document_.name());
    applyPaper();
  }
  return *printer_;
}

void ReportPreview::applyPaper() {
  printer_->setPageSize(paper_.pageSize());
  printer_->setPageOrientation(paper_.orientation());
  printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The view tells of a page change only when the user scrolls, not when it is asked for one: the page box
// is set here.
void ReportPreview::showPage(int page) {
  view_->setCurrentPage(std::clamp(page, 1, std::max(1, view_->pageCount())));
  updatePageControls();
}

void ReportPreview::updatePageControls() {
  const int count = view_->pageCount();
  const QSignalBlocker block(pageBox_);
  pageBox_->setRange(1, std::max(1, count));
  pageBox_->setValue(view_->currentPage());
  pageTotal_->setText(QStringLiteral(" / %1 頁 ").arg(count));
}

void ReportPreview::print() {
  const QString printer = options_.printerLookup();
  if (printer.isEmpty()) {
    showMessage(report::noPrinterError().numberAndDescription());
    return;
  }
  if (this->printer().outputFormat() != QPrinter::NativeFormat) {
    // Changing the printer resets the paper: the one chosen here stays.
    printer_->setPrinterName(printer);
    applyPaper();
  }
  QPrintDialog dialog(printer_.get(), this);
  dialog.setWindowTitle(QStringLiteral("列印"));
  dialog.setMinMax(1, document_.pageCount());
  // A PDF is saved by 另存 PDF, which writes it whole or keeps the previous file.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  if (dialog.exec() != QDialog::Accepted) return;
  const QPageRanges pages =
      printer_->printRange() == QPrinter::PageRange ? printer_->pageRanges() : QPageRanges();
  tavo::ui::BusyIndicator progress;  // the pages beat as they are drawn
  try {
    report::PrinterCanvas canvas(*printer_);
    document_.paint(canvas, pages);
  } catch (const report::ReportError& e) {
    progress.stop();
    showMessage(e.numberAndDescription());
  }
}

void ReportPreview::pageSetup() {
  QPageSetupDialog dialog(&printer(), this);
  dialog.setWindowTitle(QStringLiteral("版面設定"));
  if (dialog.exec() == QDialog::Accepted) setPageLayout(printer_->pageLayout());
}

void ReportPreview::savePdf() {
  tavo::ui::FileDialogRequest request;
  request.title = QStringLiteral("另存 PDF");
  request.folder = options_.pdfFolder;
  request.filters = {{QStringLiteral("PDF 檔 (*.pdf)"), QStringLiteral("*.pdf")}};
  request.fileName = options_.pdfName;
  request.defaultSuffix = QStringLiteral("pdf");
  if (!options_.pdfFolder.isEmpty()) {
    try {
      report::makeOwnerOnlyFolder(options_.pdfFolder);
    } catch (const report::ReportError&) {
      request.folder.clear();  // the dialog starts elsewhere; the user picks a folder that can be written
    }
  }
  const std::optional<QString> path = tavo::ui::dialogs().saveFile(request);
  if (!path || path->isEmpty()) return;
  tavo::ui::BusyIndicator progress;
  try {
    document_.writePdf(*path, paper_);
  } catch (const report::ReportError& e) {
    progress.stop();
    showMessage(e.numberAndDescription());
  }
}

}  // namespace tavo::preview

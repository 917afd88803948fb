#pragma once
// The report's own window: every page as it will print, with zoom and page navigation, and the commands
// 列印 (the system's print dialog), 版面設定 (paper and orientation) and 另存 PDF. Each tool is a Tab stop
// of its own, and a tool's key is named in its tip. It draws a report that was read whole before it
// opened, so nothing it does touches the data file again; a page is drawn when it comes into view, so a
// long report opens in the time of its first pages.
#include <QDialog>
#include <QPageLayout>
#include <memory>

#include "platform/preview/pageview.h"
#include "platform/report/report.h"

class QAction;
class QLabel;
class QPrinter;
class QSpinBox;

namespace tavo::preview {

class ReportPreview : public QDialog {
  Q_OBJECT
 public:
  struct Options {
    QString title;                        // the window's caption
    QString pdfFolder;                    // where the 另存 PDF dialog starts; made owner-only when missing
    QString pdfName;                      // the file name it proposes, without folder
    report::PrinterLookup printerLookup;  // nullptr: the system's printers
  };

  // Lays the pages out at once, drawing none of them yet; show it with open().
  ReportPreview(report::ReportDocument document, Options options, QWidget* parent = nullptr);
  ~ReportPreview() override;

  PageView* view() const { return view_; }
  // The paper the pages are shown and printed on; the report file's until 版面設定 changes it.
  QPageLayout pageLayout() const;
  void setPageLayout(const QPageLayout& layout);

  // The commands of the tool bar, also reachable by their objectName.
  void print();
  void pageSetup();
  void savePdf();

 private:
  void showPage(int page);
  void updatePageControls();
  QPrinter& printer();
  void applyPaper();

  report::ReportDocument document_;
  Options options_;
  QPageLayout paper_;
  std::unique_ptr<QPrinter> printer_;  // made when first needed
  PageView* view_ = nullptr;
  QSpinBox* pageBox_ = nullptr;
  QLabel* pageTotal_ = nullptr;
};

}  // namespace tavo::preview

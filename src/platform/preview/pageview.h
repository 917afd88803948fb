#pragma once
// The pages of a report, one under the other on a grey desk, drawn only as they come into view: a report
// of hundreds of pages opens in the time of its first ones, and a page scrolled to is drawn then, at the
// zoom it is seen at. The paper is the one 列印 prints on (the report shrunk onto it where larger).
#include <QList>
#include <QPageLayout>
#include <QWidget>
#include <list>

#include "platform/report/report.h"

class QGraphicsScene;
class QGraphicsView;
class QImage;

namespace tavo::preview {

class PageItem;

class PageView : public QWidget {
  Q_OBJECT
 public:
  enum ZoomMode { CustomZoom, FitToWidth, FitInView };

  // Shows `document` on `paper` once updatePreview() has laid it out.
  PageView(report::ReportDocument document, const QPageLayout& paper, QWidget* parent = nullptr);
  ~PageView() override;

  // Lays the pages out again.
  void updatePreview();
  // Another paper: the pages laid out again on it.
  void setPaper(const QPageLayout& paper);

  int pageCount() const { return int(pages_.size()); }
  // The page that takes most of the view (1-based).
  int currentPage() const { return current_; }
  void setCurrentPage(int page);

  ZoomMode zoomMode() const { return zoomMode_; }
  // 1 is the paper's own size on the screen.
  double zoomFactor() const;
  void zoomIn(double factor = 1.1);
  void zoomOut(double factor = 1.1);
  void fitToWidth();
  void fitInView();

  // The part `part` of a page drawn at the size `pixels` in device pixels (the whole page when no part is
  // given), from the few kept or drawn now; a null image when the memory for it cannot be had.
  const QImage& pageImage(int page, const QSize& pixels, const QRect& part);
  const QImage& pageImage(int page, const QSize& pixels) {
    return pageImage(page, pixels, QRect(QPoint(), pixels));
  }
  // How many pages have been drawn since the view was made (tests).
  int pagesDrawn() const { return pagesDrawn_; }

 signals:
  // The pages, the zoom or the current page changed.
  void previewChanged();

 private:
  void fit();
  void updateCurrentPage();

  struct Drawn;
  report::ReportDocument document_;
  QPageLayout paper_;
  QGraphicsView* view_ = nullptr;
  QGraphicsScene* scene_ = nullptr;
  QList<PageItem*> pages_;
  std::list<Drawn> drawn_;  // the pages drawn last, newest first
  int current_ = 1;
  ZoomMode zoomMode_ = FitInView;
  bool moving_ = false;  // scrolling to a page asked for: it stays the current page
  int pagesDrawn_ = 0;
};

}  // namespace tavo::preview

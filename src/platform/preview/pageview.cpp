#include "platform/preview/pageview.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/report/canvas.h"
#include "platform/text/heartbeat.h"

namespace tavo::preview {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72;
// Pages kept drawn: those in view and a few around them, within a memory bound for a large zoom.
constexpr size_t kKeptPages = 8;
constexpr qsizetype kKeptBytes = 96 * 1024 * 1024;
// A page larger than this at its zoom is drawn only where the view shows it.
constexpr qint64 kWholePagePixels = 4096 * 4096;

// One page of the report drawn as an image of `part` of the page at the size `pixels`, the report shrunk
// onto the paper where larger, as the printer draws it.
class PageImageCanvas : public report::PainterCanvas {
 public:
  PageImageCanvas(const QSize& pixels, const QRect& part, const QSizeF& paperMm)
      : pixels_(pixels), part_(part), paperMm_(paperMm) {}
  ~PageImageCanvas() override { stopPainting(); }
  void begin(const report::PageSetup& page) override {
    fitOnto(paperMm_, page);
    // The image reads as 72 dots per inch; the zoom is a scale on top of that, so any size draws exactly.
    magnify(pixels_.width() / (paperMm_.width() / kMmPerInch * kPointsPerInch));
    image_ = QImage(part_.size(), QImage::Format_RGB32);
    image_.fill(Qt::white);
    const int dotsPerMeter = qRound(kPointsPerInch / 0.0254);
    image_.setDotsPerMeterX(dotsPerMeter);
    image_.setDotsPerMeterY(dotsPerMeter);
    if (startPainting(&image_)) painter_.translate(-part_.topLeft());
  }
  void newPage() override {}  // asked for one page only
  void finish() override { stopPainting(); }
  QImage take() { return std::move(image_); }

 private:
  QSize pixels_;
  QRect part_;
  QSizeF paperMm_;
  QImage image_;
};

// The view of the desk; tells of its new size once it has taken it.
class DeskView : public QGraphicsView {
 public:
  DeskView(QWidget* parent, std::function<void()> resized)
      : QGraphicsView(parent), resized_(std::move(resized)) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    {
      // The new size moves the scroll bar without the user moving the pages.
      const QSignalBlocker block(verticalScrollBar());
      QGraphicsView::resizeEvent(event);
    }
    resized_();
  }
  void showEvent(QShowEvent* event) override {
    QGraphicsView::showEvent(event);
    resized_();
  }

 private:
  std::function<void()> resized_;
};

}  // namespace

// One sheet of paper on the desk, in points, with a shadow; what is printed on it comes from the view.
class PageItem : public QGraphicsItem {
 public:
  PageItem(PageView& view, int page, const QSizeF& paper) : view_(view), page_(page), paper_(paper) {
    const double border = std::max(paper.width(), paper.height()) / 25;
    bounds_ = QRectF(QPointF(0, 0), paper).adjusted(-border, -border, border, border);
  }
  QRectF boundingRect() const override { return bounds_; }
  int page() const { return page_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
    const QRectF paper(QPointF(0, 0), paper_);
    const double shadow = paper_.width() / 100;
    painter->setClipRect(option->exposedRect);
    painter->fillRect(paper.translated(shadow, shadow), QColor(0, 0, 0, 96));
    painter->fillRect(paper, Qt::white);
    const QRectF device = painter->worldTransform().mapRect(paper);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (device.size() * ratio).toSize();
    if (pixels.width() < 1 || pixels.height() < 1) return;
    QRect part(QPoint(0, 0), pixels);
    if (qint64(pixels.width()) * pixels.height() > kWholePagePixels && widget) {
      const QRectF shown = QRectF(widget->rect()) & device;
      if (shown.isEmpty()) return;
      part &= QRectF((shown.topLeft() - device.topLeft()) * ratio, shown.size() * ratio).toAlignedRect();
    }
    const QRectF target(
        paper.width() * part.x() / pixels.width(), paper.height() * part.y() / pixels.height(),
        paper.width() * part.width() / pixels.width(), paper.height() * part.height() / pixels.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, view_.pageImage(page_, pixels, part));
  }

 private:
  PageView& view_;
  int page_;
  QSizeF paper_;
  QRectF bounds_;
};

struct PageView::Drawn {
  int page;
  QSize pixels;
  QRect part;
  QImage image;
};

PageView::PageView(report::ReportDocument document, const QPageLayout& paper, QWidget* parent)
    : QWidget(parent), document_(std::move(document)), paper_(paper) {
  view_ = new DeskView(this, [this] { fit(); });
  view_->setInteractive(false);
  view_->setDragMode(QGraphicsView::ScrollHandDrag);
  view_->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
  scene_ = new QGraphicsScene(view_);
  scene_->setBackgroundBrush(Qt::gray);
  view_->setScene(scene_);
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PageView::updateCurrentPage);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // The pages take the focus (and its keys) wherever the view is given it.
  setFocusProxy(view_);
}

PageView::~PageView() = default;

void PageView::setPaper(const QPageLayout& paper) {
  paper_ = paper;
  updatePreview();
}

void PageView::updatePreview() {
  for (PageItem* item : std::as_const(pages_)) {
    scene_->removeItem(item);
    delete item;
  }
  pages_.clear();
  drawn_.clear();
  const QSizeF paper = paper_.fullRect(QPageLayout::Point).size();
  const int count = std::max(1, document_.pageCount());
  double top = 0;
  for (int page = 1; page <= count; ++page) {
    auto* item = new PageItem(*this, page, paper);
    item->setPos(0, top - item->boundingRect().top());
    top += item->boundingRect().height();
    scene_->addItem(item);
    pages_.append(item);
  }
  scene_->setSceneRect(scene_->itemsBoundingRect());
  current_ = std::clamp(current_, 1, int(pages_.size()));
  fit();
  emit previewChanged();
}

void PageView::setCurrentPage(int page) {
  if (page < 1 || page > pageCount()) return;
  const int last = current_;
  current_ = page;
  if (last == current_) return;
  moving_ = true;
  PageItem* item = pages_.at(page - 1);
  if (zoomMode_ == FitInView) {
    view_->centerOn(item);
  } else {
    const QPointF at = view_->transform().map(item->pos());
    view_->verticalScrollBar()->setValue(int(at.y()) - 10);
    view_->horizontalScrollBar()->setValue(int(at.x()) - 10);
  }
  moving_ = false;
}

double PageView::zoomFactor() const { return view_->transform().m11() * kPointsPerInch / logicalDpiY(); }

void PageView::zoomIn(double factor) {
  zoomMode_ = CustomZoom;
  view_->scale(factor, factor);
  emit previewChanged();
}

void PageView::zoomOut(double factor) { zoomIn(1 / factor); }

void PageView::fitToWidth() {
  zoomMode_ = FitToWidth;
  fit();
  emit previewChanged();
}

void PageView::fitInView() {
  zoomMode_ = FitInView;
  fit();
  emit previewChanged();
}

void PageView::fit() {
  if (zoomMode_ == CustomZoom || pages_.isEmpty()) return;
  moving_ = true;
  const QRectF target = pages_.at(current_ - 1)->sceneBoundingRect();
  if (zoomMode_ == FitToWidth) {
    const double scale = view_->viewport()->width() / target.width();
    view_->setTransform(QTransform::fromScale(scale, scale));
    QRectF shown = view_->mapToScene(view_->viewport()->rect()).boundingRect();
    shown.moveTop(target.top());
    view_->ensureVisible(shown, 0, 0);
  } else {
    view_->fitInView(target, Qt::KeepAspectRatio);
    // A step of the scroll bar is a page.
    const int step = qRound(view_->transform().mapRect(target).height());
    view_->verticalScrollBar()->setSingleStep(std::max(1, step));
    view_->verticalScrollBar()->setPageStep(std::max(1, step));
  }
  moving_ = false;
}

void PageView::updateCurrentPage() {
  if (moving_ || pages_.isEmpty()) return;
  const QRectF shown = view_->mapToScene(view_->viewport()->rect()).boundingRect();
  const double height = pages_.first()->boundingRect().height();
  const double origin = pages_.first()->sceneBoundingRect().top();
  const int first = std::clamp(int(std::floor((shown.top() - origin) / height)), 0, pageCount() - 1);
  const int last = std::clamp(int(std::floor((shown.bottom() - origin) / height)), 0, pageCount() - 1);
  int best = current_;
  double bestArea = -1;
  for (int i = first; i <= last; ++i) {
    const QRectF overlap = pages_.at(i)->sceneBoundingRect() & shown;
    const double area = overlap.width() * overlap.height();
    if (area > bestArea) {
      bestArea = area;
      best = i + 1;
    }
  }
  if (best != current_) {
    current_ = best;
    emit previewChanged();
  }
}

const QImage& PageView::pageImage(int page, const QSize& pixels, const QRect& part) {
  for (auto it = drawn_.begin(); it != drawn_.end(); ++it)
    if (it->page == page && it->pixels == pixels && it->part == part) {
      drawn_.splice(drawn_.begin(), drawn_, it);
      return drawn_.front().image;
    }
  PageImageCanvas canvas(pixels, part, paper_.fullRect(QPageLayout::Millimeter).size());
  text::heartbeat();  // the page's image is made and cleared: a large one is a step of its own
  QPageRanges only;
  only.addPage(page);
  try {
    document_.paint(canvas, only);
  } catch (const report::ReportError&) {
    // An image always starts; nothing else of the drawing throws.
  }
  ++pagesDrawn_;
  QImage image = canvas.take();
  drawn_.push_front({page, pixels, part, std::move(image)});
  qsizetype bytes = 0;
  for (const Drawn& d : drawn_) bytes += d.image.sizeInBytes();
  while (drawn_.size() > 2 && (drawn_.size() > kKeptPages || bytes > kKeptBytes)) {
    bytes -= drawn_.back().image.sizeInBytes();
    drawn_.pop_back();
  }
  return drawn_.front().image;
}

}  // namespace tavo::preview

/*
 * Implements the canvases. PainterCanvas turns report millimetres into device pixels as logical
 * DPI / 25.4 times a fit factor. Subclasses call fitOnto() before startPainting(), so the fit is
 * part of the scale, and restart painting for each image page. A font set before any device is
 * remembered and applied when painting starts. RecordingCanvas draws nothing; it keeps each call
 * as an entry with its page and measures text on a 1×1 image at a fixed resolution.
 */
#include "platform/report/canvas.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>

#include "platform/report/report.h"
#include "platform/text/paths.h"

namespace tavo::report {
namespace {

constexpr double kMmPerInch = 25.4;
// Resolution of RecordingCanvas's measuring image; widths measured there in its pixels come back
// to millimetres as pixels × 25.4 / 1200.
constexpr int kMeasureDpi = 1200;

QFont toQFont(const ReportFont& font) {
  QFont f(font.family);
  f.setPointSizeF(font.size);
  f.setBold(font.bold);
  return f;
}

QPageLayout pageLayout(const PageSetup& page) {
  return QPageLayout(QPageSize(page.size), page.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

QSizeF PageSetup::paperMm() const {
  const QSizeF size = QPageSize(this->size).size(QPageSize::Millimeter);
  return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

// ---- PainterCanvas ----

void PainterCanvas::fitOnto(const QSizeF& paperMm, const PageSetup& page) {
  const QSizeF wanted = page.paperMm();
  // A3 report (297×420) onto A4 paper (210×297): min(1, 0.707, 0.707) = 0.707. An A5 report on A4
  // gives 1, so a page is never enlarged.
  fit_ = std::min({1.0, paperMm.width() / wanted.width(), paperMm.height() / wanted.height()});
  // A zero or NaN ratio (an empty paper size) would draw nothing, so the fit falls back to 1.
  if (!(fit_ > 0)) fit_ = 1;
}

bool PainterCanvas::startPainting(QPaintDevice* device) {
  device_ = device;
  // The fit scales positions and fonts alike, so measured widths stay in the report's millimetres.
  scaleX_ = device->logicalDpiX() / kMmPerInch * fit_;
  // At 600 dpi this is about 23.6 pixels per millimetre, or 16.7 with a fit of 0.707.
  scaleY_ = device->logicalDpiY() / kMmPerInch * fit_;
  if (!painter_.begin(device)) return false;
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.setRenderHint(QPainter::TextAntialiasing);
  QPen pen(Qt::black);
  pen.setWidthF(0.2 * scaleX_);  // hairlines of 0.2 mm on every device
  painter_.setPen(pen);
  // A font set while no device existed only stored font_; clearing fontSet_ keeps setFont's
  // equality check from skipping it. Each restarted painter also needs the font again.
  if (fontSet_) {
    fontSet_ = false;
    setFont(font_);
  }
  return true;
}

void PainterCanvas::stopPainting() {
  if (painter_.isActive()) painter_.end();
}

QRectF PainterCanvas::toDevice(const QRectF& mm) const {
  return QRectF(toDevice(mm.topLeft()), toDevice(mm.bottomRight()));
}

void PainterCanvas::setFont(const ReportFont& font) {
  if (fontSet_ && font == font_) return;
  font_ = font;
  fontSet_ = true;
  if (!device_) return;
  QFont f = toQFont(font);
  // Point size shrinks with the fit, and textWidth divides by scaleX_, which holds the same fit,
  // so widths stay in report millimetres.
  if (fit_ != 1) f.setPointSizeF(font.size * fit_);
  painter_.setFont(f);
  metrics_.emplace(f, device_);
  ascent_ = metrics_->ascent();
  lineHeight_ = metrics_->ascent() + metrics_->descent();
}

double PainterCanvas::textWidth(const QString& text) {
  // Zero until a font has been applied on a device.
  return metrics_ ? metrics_->horizontalAdvance(text) / scaleX_ : 0;
}

void PainterCanvas::drawText(const QRectF& box, const QString& text, const QRectF& clip) {
  const QRectF device = toDevice(box);
  // Centres the line in the box: a 100-pixel box with a line height of 40 and an ascent of 30 puts
  // the baseline 60 pixels below its top.
  const QPointF baseline(device.left(), device.top() + (device.height() - lineHeight_) / 2 + ascent_);
  // Clipping is set only when the text would pass the clip's right edge, and it is turned off
  // again after this one text.
  const bool clipped = clip.isValid() && box.left() + textWidth(text) > clip.right();
  if (clipped) painter_.setClipRect(toDevice(clip));
  painter_.drawText(baseline, text);
  if (clipped) painter_.setClipping(false);
}

void PainterCanvas::drawLine(const QLineF& line) {
  painter_.drawLine(toDevice(line.p1()), toDevice(line.p2()));
}

void PainterCanvas::drawBox(const QRectF& box) {
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(toDevice(box));
}

// ---- PrinterCanvas ----

PrinterCanvas::PrinterCanvas(const QString& printerName, const QString& documentName)
    : owned_(std::make_unique<QPrinter>(QPrinter::HighResolution)), printer_(owned_.get()) {
  printer_->setPrinterName(printerName);
  printer_->setDocName(documentName);
  printer_->setFullPage(true);
}

PrinterCanvas::PrinterCanvas(QPrinter& printer) : printer_(&printer) {}

PrinterCanvas::~PrinterCanvas() { stopPainting(); }

void PrinterCanvas::begin(const PageSetup& page) {
  // An owned printer takes the report's paper; a caller's printer keeps its own paper and the
  // report is shrunk onto it.
  if (owned_)
    printer_->setPageLayout(pageLayout(page));
  else
    fitOnto(printer_->pageLayout().fullRect(QPageLayout::Millimeter).size(), page);
  if (!printer_->isValid() || !startPainting(printer_))
    throw ReportError(err::PrintFailed,
                      QStringLiteral("無法在印表機 '%1' 上列印。").arg(printer_->printerName()));
}

void PrinterCanvas::newPage() { printer_->newPage(); }

void PrinterCanvas::finish() { stopPainting(); }

// ---- PdfCanvas ----

PdfCanvas::PdfCanvas(const QString& title, std::optional<QPageLayout> paper)
    : title_(title), paper_(std::move(paper)) {}

PdfCanvas::~PdfCanvas() {
  stopPainting();
  writer_.reset();
}

void PdfCanvas::begin(const PageSetup& page) {
  // Every begin() starts a fresh document in an empty buffer.
  bytes_.clear();
  buffer_ = std::make_unique<QBuffer>(&bytes_);
  buffer_->open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(buffer_.get());
  writer_->setTitle(title_);
  writer_->setCreator(text::kApplicationTitle);
  if (paper_) {
    QPageLayout layout = *paper_;
    // Margins are zeroed so the fit uses the whole sheet.
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    writer_->setPageLayout(layout);
    fitOnto(layout.fullRect(QPageLayout::Millimeter).size(), page);
  } else {
    writer_->setPageLayout(pageLayout(page));
  }
  if (!startPainting(writer_.get()))
    throw ReportError(err::PdfNotWritten, QStringLiteral("無法產生 PDF 文件 '%1'。").arg(title_));
}

void PdfCanvas::newPage() { writer_->newPage(); }

void PdfCanvas::finish() {
  stopPainting();
  // The writer writes into buffer_, so it goes first.
  writer_.reset();
  buffer_.reset();
  // An empty byte array means no document was produced.
  if (bytes_.isEmpty())
    throw ReportError(err::PdfNotWritten, QStringLiteral("無法產生 PDF 文件 '%1'。").arg(title_));
}

// ---- ImageCanvas ----

ImageCanvas::~ImageCanvas() { stopPainting(); }

void ImageCanvas::begin(const PageSetup& page) {
  paperMm_ = page.paperMm();
  pages_.clear();
  startImage();
}

void ImageCanvas::startImage() {
  // A4 width at 150 dpi: 210 × 150 / 25.4 ≈ 1240 pixels.
  const QSize pixels(qRound(paperMm_.width() * dpi_ / kMmPerInch),
                     qRound(paperMm_.height() * dpi_ / kMmPerInch));
  QImage image(pixels, QImage::Format_RGB32);
  image.fill(Qt::white);
  // Sets the image's logical DPI to dpi_, so startPainting's scale matches the pixel size: 150 /
  // 0.0254 ≈ 5906.
  const int dotsPerMeter = qRound(dpi_ / 0.0254);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  pages_.push_back(std::move(image));
  // newPage() stops painting before push_back can move the stored images, so the painter never
  // holds a moved image.
  startPainting(&pages_.back());
}

void ImageCanvas::newPage() {
  stopPainting();
  startImage();
}

void ImageCanvas::finish() { stopPainting(); }

// ---- RecordingCanvas ----

RecordingCanvas::RecordingCanvas() : measure_(1, 1, QImage::Format_RGB32) {
  // Gives the measuring image a logical DPI of kMeasureDpi, which textWidth's conversion relies
  // on.
  const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
  measure_.setDotsPerMeterX(dotsPerMeter);
  measure_.setDotsPerMeterY(dotsPerMeter);
}

void RecordingCanvas::begin(const PageSetup& page) {
  setup_ = page;
  entries_.clear();
  // Pages count from 1 once begun; pageCount() is 0 before begin().
  page_ = 1;
}

void RecordingCanvas::newPage() { ++page_; }

void RecordingCanvas::setFont(const ReportFont& font) {
  // Empty metrics_ means nothing has been measured yet, so even the default font gets built.
  if (metrics_ && font == font_) return;
  font_ = font;
  metrics_.emplace(toQFont(font), &measure_);
}

double RecordingCanvas::textWidth(const QString& text) {
  // Measuring before any setFont uses the default ReportFont.
  if (!metrics_) setFont(font_);
  return metrics_->horizontalAdvance(text) * kMmPerInch / kMeasureDpi;
}

void RecordingCanvas::drawText(const QRectF& box, const QString& text, const QRectF&) {
  entries_.push_back({Entry::Text, page_, box, text, font_});
}

void RecordingCanvas::drawLine(const QLineF& line) {
  // The line is kept as a rectangle from p1 to p2.
  entries_.push_back({Entry::Line, page_, QRectF(line.p1(), line.p2()), {}, font_});
}

void RecordingCanvas::drawBox(const QRectF& box) { entries_.push_back({Entry::Box, page_, box, {}, font_}); }

std::vector<RecordingCanvas::Entry> RecordingCanvas::texts(int page) const {
  std::vector<Entry> result;
  for (const Entry& e : entries_)
    if (e.kind == Entry::Text && e.page == page) result.push_back(e);
  return result;
}

const RecordingCanvas::Entry* RecordingCanvas::findText(const QString& text, int page) const {
  for (const Entry& e : entries_)
    if (e.kind == Entry::Text && e.text == text && (page == 0 || e.page == page)) return &e;
  return nullptr;
}

}  // namespace tavo::report

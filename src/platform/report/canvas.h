#pragma once
// The paint interface the renderer draws through, in millimetres from the paper's top-left corner, and
// its targets: the printer, a PDF file, images (one per page) and a recording for tests.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QBuffer;
class QPaintDevice;
class QPrinter;
class QPdfWriter;

namespace tavo::report {

struct ReportFont {
  QString family = QStringLiteral("新細明體");
  double size = 10;  // points
  bool bold = false;
  bool operator==(const ReportFont&) const = default;
};

struct PageSetup {
  QPageSize::PageSizeId size = QPageSize::A4;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  // The paper in millimetres, turned for landscape.
  QSizeF paperMm() const;
};

class ReportCanvas {
 public:
  virtual ~ReportCanvas() = default;
  // Starts the first page.
  virtual void begin(const PageSetup& page) = 0;
  virtual void newPage() = 0;
  // Ends the document; a target that writes a file throws ReportError when it could not.
  virtual void finish() = 0;

  virtual void setFont(const ReportFont& font) = 0;
  // The advance of a text in the current font, in millimetres.
  virtual double textWidth(const QString& text) = 0;
  // Draws a text starting at box.left(), centred in the height of the box; `clip`, when valid, is the
  // cell nothing of the text may leave.
  virtual void drawText(const QRectF& box, const QString& text, const QRectF& clip) = 0;
  virtual void drawLine(const QLineF& line) = 0;
  virtual void drawBox(const QRectF& box) = 0;
};

// A canvas over a Qt paint device: the printer, the PDF and the image targets share it.
class PainterCanvas : public ReportCanvas {
 public:
  void setFont(const ReportFont& font) override;
  double textWidth(const QString& text) override;
  void drawText(const QRectF& box, const QString& text, const QRectF& clip) override;
  void drawLine(const QLineF& line) override;
  void drawBox(const QRectF& box) override;

 protected:
  // Shrinks what is drawn so that a page of `page` fits on paper of `paperMm` (never enlarged); until
  // called, the report's millimetres are the paper's.
  void fitOnto(const QSizeF& paperMm, const PageSetup& page);
  // Draws everything `factor` times larger on top of the fit (a page shown at a zoom).
  void magnify(double factor) {
    if (factor > 0) fit_ *= factor;
  }
  // Starts painting on a device; subclasses call it from begin() (and for each image page).
  bool startPainting(QPaintDevice* device);
  void stopPainting();
  QPainter painter_;

 private:
  QPointF toDevice(const QPointF& mm) const { return {mm.x() * scaleX_, mm.y() * scaleY_}; }
  QRectF toDevice(const QRectF& mm) const;
  QPaintDevice* device_ = nullptr;
  double scaleX_ = 1, scaleY_ = 1;
  double fit_ = 1;
  ReportFont font_;
  bool fontSet_ = false;
  double ascent_ = 0, lineHeight_ = 0;
  std::optional<QFontMetricsF> metrics_;
};

// A printer. By name, without a dialog: the report's paper is set on it. Over a printer of the caller's
// (the preview's, set up by the user): its paper is kept and the report shrunk onto it where larger.
// begin() throws ReportError (PrintFailed) when the printer cannot start.
class PrinterCanvas : public PainterCanvas {
 public:
  PrinterCanvas(const QString& printerName, const QString& documentName);
  explicit PrinterCanvas(QPrinter& printer);
  ~PrinterCanvas() override;
  void begin(const PageSetup& page) override;
  void newPage() override;
  void finish() override;

 private:
  std::unique_ptr<QPrinter> owned_;
  QPrinter* printer_;
};

// A PDF document built in memory, for the caller to write whole through the atomic writer. The pages
// take the report's paper, or `paper` when given (the report shrunk onto it where larger).
class PdfCanvas : public PainterCanvas {
 public:
  explicit PdfCanvas(const QString& title, std::optional<QPageLayout> paper = std::nullopt);
  ~PdfCanvas() override;
  void begin(const PageSetup& page) override;
  void newPage() override;
  // Throws ReportError (PdfNotWritten) when the document could not be made.
  void finish() override;
  const QByteArray& bytes() const { return bytes_; }

 private:
  QString title_;
  std::optional<QPageLayout> paper_;
  QByteArray bytes_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QPdfWriter> writer_;
};

// One white image per page at the given resolution, for a person to look at.
class ImageCanvas : public PainterCanvas {
 public:
  explicit ImageCanvas(int dotsPerInch = 150) : dpi_(dotsPerInch) {}
  ~ImageCanvas() override;
  void begin(const PageSetup& page) override;
  void newPage() override;
  void finish() override;
  const std::vector<QImage>& pages() const { return pages_; }

 private:
  void startImage();
  int dpi_;
  QSizeF paperMm_;
  std::vector<QImage> pages_;
};

// Lists every text, line and box with its page (1-based) and position in millimetres. Texts are measured
// with the fonts' metrics at 1200 dots per inch, as the PDF target does.
class RecordingCanvas : public ReportCanvas {
 public:
  struct Entry {
    enum Kind { Text, Line, Box } kind;
    int page;
    QRectF box;  // Text: where it starts and its cell height; Box: the box; Line: p1 to p2 as a rect
    QString text;
    ReportFont font;
  };

  RecordingCanvas();
  void begin(const PageSetup& page) override;
  void newPage() override;
  void finish() override {}
  void setFont(const ReportFont& font) override;
  double textWidth(const QString& text) override;
  void drawText(const QRectF& box, const QString& text, const QRectF& clip) override;
  void drawLine(const QLineF& line) override;
  void drawBox(const QRectF& box) override;

  const std::vector<Entry>& entries() const { return entries_; }
  int pageCount() const { return page_; }
  PageSetup pageSetup() const { return setup_; }
  // The texts drawn on a page, in drawing order.
  std::vector<Entry> texts(int page) const;
  // The first text entry equal to `text` (on `page` when given); nullptr when there is none.
  const Entry* findText(const QString& text, int page = 0) const;

 private:
  std::vector<Entry> entries_;
  int page_ = 0;
  PageSetup setup_;
  ReportFont font_;
  QImage measure_;
  std::optional<QFontMetricsF> metrics_;
};

}  // namespace tavo::report

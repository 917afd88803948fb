#pragma once
// The report layer: runs a report definition file (our own text format, see format.md beside this
// header) over a database file and prints the pages on the default printer, or writes them to a PDF; the
// report's preview window (preview.h) shows them first.
//
// Use, in the order the print commands set the properties:
//   tavo::report::ReportRenderer crPt;
//   crPt.setDataFile(folder + "/pt.mdb");        // opened read only, never written
//   crPt.setReportFile(folder + "/fp.rpt");
//   crPt.run();                                  // throws ReportError
// or, for a window that shows the pages before anything is printed:
//   const ReportDocument doc = crPt.prepare();   // throws ReportError
//   doc.paint(canvas); doc.writePdf(path);       // as often as wanted
//
// Everything that can be wrong with the definition or the data (a bad line, a table or field the data
// file lacks) is raised before the first page is drawn, so no half report is ever printed.
#include <QPageLayout>
#include <QPageRanges>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/text/numberedError.h"

namespace tavo::report {

// The one error type of the layer, shaped like the database layer's: a number of the layer's own
// (below) and a description in Traditional Chinese.
class ReportError : public text::NumberedError {
 public:
  using NumberedError::NumberedError;
};

namespace err {
inline constexpr int ReportFileMissing = 8001;     // the report file does not exist
inline constexpr int ReportFileUnreadable = 8002;  // it exists but cannot be read (a folder, no rights)
inline constexpr int DefinitionError = 8003;       // a line of the report file is wrong (file and line named)
inline constexpr int DataFileMissing = 8004;       // the data file (or its folder) does not exist
inline constexpr int DataFileNotDatabase = 8005;   // the data file is no database or cannot be read
inline constexpr int MissingTable = 8006;          // the definition names a table the data file lacks
inline constexpr int MissingField = 8007;          // ... or a field its table lacks
inline constexpr int NoPrinter = 8008;             // no printer is installed
inline constexpr int PdfNotWritten = 8009;         // the PDF file could not be written
inline constexpr int PrintFailed = 8010;           // the printer could not be started
}  // namespace err

// Gives the name of the printer a print goes to, empty when there is none.
using PrinterLookup = std::function<QString()>;
// The printer a print goes to when the user names none: the default one, else the first installed;
// empty when the system has none. Both the direct print and the preview's 列印 ask this one.
QString systemPrinter();
// The error of a print that finds no printer.
ReportError noPrinterError();

class ReportCanvas;
struct PageSetup;

// Makes `folder` and each missing folder above it readable by the owner only (a report holds customers and
// prices); a folder that exists is left as it is. Throws ReportError (PdfNotWritten) when it cannot.
void makeOwnerOnlyFolder(const QString& folder);

// A report read whole (definition and data) and ready to draw any number of times, so a preview can draw
// it again for another paper without reading the files again.
class ReportDocument {
 public:
  ReportDocument();
  ~ReportDocument();
  ReportDocument(const ReportDocument&);
  ReportDocument& operator=(const ReportDocument&);

  // The report file's base name ("fp" for fp.rpt).
  QString name() const;
  // The paper the report file asks for.
  PageSetup pageSetup() const;
  int pageCount() const;

  // Draws the pages in `pages` (1-based; every page when empty) onto the canvas.
  void paint(ReportCanvas& canvas, const QPageRanges& pages = {}) const;
  // Writes the pages as a PDF file through the atomic writer: owner-only, whole or not at all. Throws
  // ReportError (PdfNotWritten) naming the reason; the file that was there before is then kept as it was.
  // `paper`: the paper of the pages when not the report's own.
  void writePdf(const QString& path, const std::optional<QPageLayout>& paper = std::nullopt) const;

 private:
  friend class ReportRenderer;
  struct Data;
  std::shared_ptr<const Data> d_;
};

// Stands in for the report control: three properties and one action.
class ReportRenderer {
 public:
  // The PDF folder starts as TAVO3_REPORT_PDF (empty: the printer); the printer look-up as the system's.
  ReportRenderer();

  // The database the report reads (data file 0).
  void setDataFile(const QString& path) { dataFile_ = path; }
  // The report definition file.
  void setReportFile(const QString& path) { reportFile_ = path; }
  // Where run() writes a PDF named after the report file ("fp.rpt" gives "fp.pdf"), replacing one of that
  // name; the folder is made when missing. Empty: run() prints on systemPrinter().
  void setPdfFolder(const QString& folder) { pdfFolder_ = folder; }
  void setPrinterLookup(PrinterLookup lookup) { printerLookup_ = std::move(lookup); }
  const QString& pdfFolder() const { return pdfFolder_; }

  // Runs the report now: on the looked-up printer without a dialog, or to the PDF folder (made owner-only
  // when missing). Throws ReportError: nothing is printed or written when the definition or the data are
  // wrong, and "no printer" when the look-up finds none; a PDF is written as writePdf() writes it.
  void run();
  // Reads the definition and the data, with the same checks as run(), for drawing later.
  ReportDocument prepare() const;
  // Runs the report onto a canvas of the caller's (a recording or an image), with the same checks.
  void render(ReportCanvas& canvas);

  // The PDF the last run() wrote, and the pages of the last run or render.
  const QString& lastPdf() const { return lastPdf_; }
  int lastPageCount() const { return lastPageCount_; }

 private:
  QString dataFile_;
  QString reportFile_;
  QString pdfFolder_;
  PrinterLookup printerLookup_;
  QString lastPdf_;
  int lastPageCount_ = 0;
};

}  // namespace tavo::report

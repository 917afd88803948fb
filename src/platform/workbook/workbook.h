#pragma once
// An Excel-shaped editor of .xlsx workbooks for the prints: open a template, fill it, save or show it.
//
//   Workbook wb = Workbook::open(templatePath);           // throws WorkbookError (missing, not zip, ...)
//   Worksheet& ws = wb.worksheet(1);                      // 1-based, as the prints count sheets
//   ws.cell(3, 1).setValue(QStringLiteral("甲："));       // text, numbers, QVariant; clearContents()
//   ws.range("A8:G39").copyTo(ws.range("A40"));           // values, formulas, styles and merges
//   ws.cell(8, 4).setNumberFormat("0%");  ws.cell(8, 4).setHorizontalAlignment(HAlign::Right);
//   ws.range("A2:E2").setBorder(BorderIndex::EdgeTop);    // or setBorders(): thin box and inner lines
//   ws.setRowHeight(40, ws.rowHeight(8));  ws.insertRows(10, 3);
//   ws.hPageBreaks().add(ws.cell(40, 1));  ws.pageSetup().setPrintTitleRows("$1:$7");
//   QString saved = wb.show(label);                       // new file in <program folder>/output/, opened
//
// The template is read once and never written. Saving rewrites only the parts that were changed
// (the sheets written to, the style sheet, the workbook's defined names); every other part of the
// package is copied as it was. A cell style changed on one cell is cloned, so cells that shared it keep
// their look, and identical style records are reused rather than added again. Formulas that read a
// changed sheet are saved without their old results, so the spreadsheet program computes them on
// opening. Every failure is a WorkbookError.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "platform/text/heartbeat.h"

namespace tavo::workbook {

class WorkbookError : public std::runtime_error {
 public:
  enum class Kind {
    Missing,      // the file does not exist
    NotZip,       // the file is not a zip package
    NotWorkbook,  // a zip package without a workbook and its worksheets
    BadArgument,  // a reference, index or value the layer cannot address or hold
    Io,           // reading or writing failed
    NoSpreadsheetProgram,
  };
  WorkbookError(Kind kind, const QString& message);
  Kind kind() const { return kind_; }
  QString message() const { return QString::fromUtf8(what()); }

 private:
  Kind kind_;
};

// Values are the automation constants of the same names, so a routine reads as the original did.
enum class HAlign : int {
  General = 1,
  Left = -4131,
  Center = -4108,
  Right = -4152,
  Fill = 5,
  Justify = -4130,
  CenterAcrossSelection = 7,
  Distributed = -4117,
};
enum class BorderIndex : int {
  EdgeLeft = 7,
  EdgeTop = 8,
  EdgeBottom = 9,
  EdgeRight = 10,
  InsideVertical = 11,
  InsideHorizontal = 12,
};
enum class BorderWeight : int { None = 0, Hairline = 1, Thin = 2, Medium = -4138, Thick = 4 };
enum class Side { Left, Right, Top, Bottom };

class Worksheet;
class Workbook;
namespace detail {
struct Sheet;
struct Book;
}  // namespace detail

class Font;

// A rectangle of cells on one worksheet (a single cell is a 1x1 range). Reads look at the top-left
// cell, writes change every cell. A Range is a small handle; it stays valid as long as its workbook.
class Range {
 public:
  int row() const { return r1_; }
  int column() const { return c1_; }
  int lastRow() const { return r2_; }
  int lastColumn() const { return c2_; }
  QString address() const;  // "A1" or "A1:G7"
  Worksheet& worksheet() const;

  // The value of the top-left cell: invalid for an empty cell, double for numbers, bool, QString for
  // text; a formula cell gives its last computed result.
  QVariant value() const;
  // The value as text: numbers in plain decimals ("1.5", "1500"), empty cells as "".
  QString text() const;
  QString formula() const;             // "" when the cell holds no formula; else without the leading "="
  void setValue(const QString& text);  // "" empties the cell
  void setValue(const char* text) { setValue(QString::fromUtf8(text)); }
  template <typename T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) void setValue(T number) {
    setNumber(static_cast<double>(number));
  }
  void setValue(bool value);  // TRUE or FALSE
  // Null: empty; numbers (int, double, ...): number; bool: TRUE or FALSE; anything else: its text.
  void setValue(const QVariant& value);
  void clearContents();  // values and formulas; formats stay

  // The index of the style record (cell format) the top-left cell uses; cells with equal indexes look
  // alike. An empty cell reports the format its row or column gives it.
  int styleIndex() const;

  HAlign horizontalAlignment() const;
  void setHorizontalAlignment(HAlign alignment);
  QString numberFormat() const;  // "General", "0%", "#,##0", or the template's own code
  void setNumberFormat(const QString& code);
  // A text wider than its cell wraps onto further lines, or shrinks into the cell's width.
  bool wrapText() const;
  void setWrapText(bool wrap);
  bool shrinkToFit() const;
  void setShrinkToFit(bool shrink);
  Font font() const;
  BorderWeight border(Side side) const;  // of the top-left cell's own border record
  // One edge or the inner lines of the range, continuous, in the automatic colour.
  void setBorder(BorderIndex index, BorderWeight weight = BorderWeight::Thin);
  void setBorders(BorderWeight weight = BorderWeight::Thin);  // box and every inner line

  // Merging replaces merged areas that overlap the range; the merged cell keeps the top-left value.
  void merge();
  void unmerge();
  bool isMerged() const;    // whether the top-left cell lies in a merged area
  Range mergeArea() const;  // that area, or the top-left cell itself

  // Copies values, formulas (relative references follow), styles and merged areas to the block whose
  // top-left cell is destination's (same or another worksheet of this workbook). Cells of the target
  // block that are empty in the source become empty; row heights are left to the caller.
  void copyTo(const Range& destination) const;

 private:
  friend class Worksheet;
  friend class Font;
  friend class PageBreaks;
  Range(detail::Sheet* sheet, int r1, int c1, int r2, int c2)
      : s_(sheet), r1_(r1), c1_(c1), r2_(r2), c2_(c2) {}
  void setNumber(double number);
  detail::Sheet* s_;
  int r1_, c1_, r2_, c2_;
};

class Font {
 public:
  bool bold() const;
  void setBold(bool bold);
  double size() const;  // points
  void setSize(double points);

 private:
  friend class Range;
  explicit Font(const Range& range) : range_(range) {}
  Range range_;
};

// Manual page breaks of a worksheet: horizontal ones lie above a row, vertical ones left of a column.
class PageBreaks {
 public:
  void add(const Range& before);  // before the top-left cell's row (horizontal) or column (vertical)
  void add(int rowOrColumn);
  int count() const;
  QList<int> positions() const;  // the rows (or columns) that start a new page, ascending
  void remove(int rowOrColumn);
  void clear();

 private:
  friend class Worksheet;
  PageBreaks(detail::Sheet* sheet, bool rows) : s_(sheet), rows_(rows) {}
  detail::Sheet* s_;
  bool rows_;
};

class PageSetup {
 public:
  int zoom() const;           // percent; a zoom replaces fit-to-pages
  void setZoom(int percent);  // 10..400
  // Addresses as the prints write them: "$1:$7", "$A:$G", "$A$1:$G$39"; "" removes the setting.
  QString printTitleRows() const;
  void setPrintTitleRows(const QString& rows);
  QString printTitleColumns() const;
  void setPrintTitleColumns(const QString& columns);
  QString printArea() const;
  void setPrintArea(const QString& area);
  // Points across the paper between the left and right margins, from the paper size (A4 for a size the
  // layer does not know), the orientation and the margins.
  double printableWidth() const;

 private:
  friend class Worksheet;
  explicit PageSetup(detail::Sheet* sheet) : s_(sheet) {}
  detail::Sheet* s_;
};

// A cell that holds something: a value, a formula or both (the formula's last result as its value).
struct UsedCell {
  int row = 0;
  int column = 0;
  QVariant value;   // as Range::value gives it
  QString formula;  // without the leading "="; "" for a plain value
};

class Worksheet {
 public:
  ~Worksheet();
  QString name() const;
  int index() const;  // 1-based

  Range cell(int row, int column);
  Range range(const QString& address);  // "A1", "A1:G7", "$A$1:$G$7"
  Range range(int row1, int column1, int row2, int column2);

  double rowHeight(int row) const;      // points; the sheet's default for rows without their own
  bool columnHidden(int column) const;  // hidden, or of width 0
  // Column widths as the file stores them: characters of the default font's digit, padding included.
  // A column without a width of its own has the sheet's default.
  double columnWidth(int column) const;
  void setColumnWidth(int column, double width);  // 0..255; the column keeps its format
  void setRowHeight(int row, double points);
  // Inserts count empty rows before row: everything from that row down moves down (cells, row
  // attributes, merged areas, page breaks, print area and titles, formula references, pictures). The
  // new rows take the format of the row above them.
  void insertRows(int row, int count = 1);
  // Gives rows firstRow..lastRow, in columns firstColumn..lastColumn, the cell formats and the height of
  // sourceRow; their values stay. For lists that run on below the rows a template formatted.
  void copyRowFormats(int sourceRow, int firstRow, int lastRow, int firstColumn, int lastColumn);

  QStringList mergedRanges() const;  // "A1:G1", ... in sheet order
  // Every cell with a value or a formula, row by row and left to right; formatted empty cells are left out.
  QList<UsedCell> usedCells() const;
  PageBreaks hPageBreaks() { return PageBreaks(d_.get(), true); }
  PageBreaks vPageBreaks() { return PageBreaks(d_.get(), false); }
  PageSetup pageSetup() { return PageSetup(d_.get()); }

 private:
  friend class Workbook;
  friend struct detail::Book;
  explicit Worksheet(std::unique_ptr<detail::Sheet> sheet);
  std::unique_ptr<detail::Sheet> d_;
};

// Hears how far the saves of workbooks on this thread (saveAs, show) are while it lives: thousandths of
// the save, rising, 1000 only once the file is written under its name. Told at the beats of this thread's
// heartbeat, as one of its listeners; every listener that lives hears.
class SaveProgressListener {
 public:
  explicit SaveProgressListener(std::function<void(int permille)> onProgress);
  ~SaveProgressListener();
  SaveProgressListener(const SaveProgressListener&) = delete;
  SaveProgressListener& operator=(const SaveProgressListener&) = delete;

 private:
  std::function<void(int)> onProgress_;
  int told_ = -1;
  text::HeartbeatListener beat_;
};

// The progress of a job that fills a workbook and then saves it, on one scale of kSteps: the filling
// takes it to kFillSteps, the saves on this thread the rest, so the whole comes only once the file is
// written. Never told a step below one told before.
class FillAndSaveProgress {
 public:
  static constexpr int kSteps = 1000;
  static constexpr int kFillSteps = 800;
  explicit FillAndSaveProgress(std::function<void(int done, int total)> report);
  // done of total of the filling.
  void fill(int done, int total);

 private:
  void tell(int step);
  std::function<void(int, int)> report_;
  int told_ = -1;
  SaveProgressListener saving_;
};

class Workbook {
 public:
  // Reads the workbook at path; the file is not kept open and never written.
  static Workbook open(const QString& path);
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  // The workbook's memory is freed on a thread of its own: closing even a large one costs its caller
  // nothing. Opening a workbook waits for that to end.
  ~Workbook();

  QString path() const;
  int worksheetCount() const;
  Worksheet& worksheet(int index);  // 1-based
  Worksheet& worksheet(const QString& name);

  // Writes the filled workbook to path, atomically (a failed save leaves no file behind and an older
  // file at path as it was). Refuses the template's own path. The save runs on a thread of its own while
  // this one beats; the workbook must not be used from elsewhere meanwhile.
  void saveAs(const QString& path);
  // Saves to a new file in <program folder>/output/ named after the template, the label and the time,
  // and opens it in the desktop's spreadsheet program unless TAVO3_NO_OPEN=1. Returns the saved path.
  // Nothing is left in output/ when saving fails; a missing spreadsheet program is reported after the
  // file is saved. The program is started without copying this process.
  QString show(const QString& label = {});

 private:
  Workbook();
  std::unique_ptr<detail::Book> d_;
};

}  // namespace tavo::workbook

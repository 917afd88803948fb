#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPrinterInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cmath>

#include "platform/db/db.h"
#include "platform/report/canvas.h"
#include "platform/report/definition.h"
#include "platform/report/report.h"
#include "platform/text/failureReason.h"
#include "platform/text/heartbeat.h"
#include "platform/text/settingsfile.h"

namespace tavo::report {

QString systemPrinter() {
  const QString preferred = QPrinterInfo::defaultPrinterName();
  if (!preferred.isEmpty()) return preferred;
  const QStringList installed = QPrinterInfo::availablePrinterNames();
  return installed.isEmpty() ? QString() : installed.first();
}

ReportError noPrinterError() {
  return ReportError(err::NoPrinter,
                     QStringLiteral("沒有安裝印表機。請先安裝印表機，並把它設為預設印表機。"));
}

void makeOwnerOnlyFolder(const QString& folder) {
  const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
  QStringList missing;
  for (QString path = absolute; !QFileInfo::exists(path); path = QFileInfo(path).path()) {
    missing.prepend(path);
    if (QFileInfo(path).path() == path) break;
  }
  for (const QString& path : missing)
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST)
      throw ReportError(
          err::PdfNotWritten,
          QStringLiteral("無法建立 PDF 資料夾 '%1'：%2").arg(folder, tavo::text::systemErrorText(errno)));
  if (!QFileInfo(absolute).isDir())
    throw ReportError(err::PdfNotWritten, QStringLiteral("無法建立 PDF 資料夾 '%1'。").arg(folder));
}

namespace {

constexpr double kCellPadding = 1.0;  // mm between a cell's border and its text

// A definition with the data it shows, read whole before anything is drawn.
struct Prepared {
  Definition def;
  QString reportName;
  // The first row of each one-row table the items name, by lower-case table name, fields by position.
  QHash<QString, QStringList> singleRows;
  // Field positions of the items, resolved against the data file.
  std::vector<int> itemPositions;
  // The band's rows, one text per column.
  std::vector<QStringList> bandRows;
};

// Where the band's rows and the closing block fall.
struct PagePlan {
  int firstRow = 0;
  int rowCount = 0;
  double bandTop = 0;      // top of the title row (or of the first row without titles)
  double closingTop = -1;  // top of the closing block on this page; -1 when it is elsewhere
};

Definition readDefinition(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists())
    throw ReportError(err::ReportFileMissing, QStringLiteral("找不到報表檔 '%1'。").arg(path));
  QFile file(path);
  if (info.isDir() || !file.open(QIODevice::ReadOnly))
    throw ReportError(err::ReportFileUnreadable, QStringLiteral("無法讀取報表檔 '%1'。").arg(path));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw ReportError(err::ReportFileUnreadable, QStringLiteral("無法讀取報表檔 '%1'。").arg(path));
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  if (utf8.hasError()) {
    // A file saved in Big5 by an editor would draw as garbage: name its first line that is not UTF-8.
    const QList<QByteArray> lines = bytes.split('\n');
    int line = 0;
    while (line < lines.size() - 1) {
      QStringDecoder one(QStringDecoder::Utf8);
      const QString decoded = one(lines.at(line));
      if (one.hasError()) break;
      ++line;
    }
    throw ReportError(err::DefinitionError,
                      QStringLiteral("報表檔 '%1' 第 %2 行有誤：不是 UTF-8 文字").arg(path).arg(line + 1));
  }
  return parseDefinition(text, path);
}

std::shared_ptr<db::Database> openData(const QString& path) {
  if (path.isEmpty()) throw ReportError(err::DataFileMissing, QStringLiteral("沒有指定報表的資料檔。"));
  try {
    return db::Database::open(path, db::OpenMode::ReadOnly);
  } catch (const db::DbError& e) {
    if (e.number() == db::err::FileNotFound || e.number() == db::err::InvalidPath)
      throw ReportError(err::DataFileMissing, QStringLiteral("找不到報表的資料檔 '%1'。").arg(path));
    throw ReportError(
        err::DataFileNotDatabase,
        QStringLiteral("報表的資料檔 '%1' 不是可以讀取的資料庫：%2").arg(path, e.description()));
  }
}

// Checks every table and field the definition names against the data file and reads what it shows.
class DataReader {
 public:
  DataReader(db::Database& db, const QString& dataPath, const QString& reportPath)
      : db_(db), dataPath_(dataPath), reportPath_(reportPath) {}

  // The position of a field, or the error that names the definition's line.
  int position(const QString& table, const QString& name, int position, int line) {
    const QStringList& fields = fieldsOf(table, line);
    if (position >= 0) {
      if (position < fields.size()) return position;
    } else {
      for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    throw ReportError(err::MissingField,
                      QStringLiteral("資料檔 '%1' 的資料表 '%2' 沒有報表檔 '%3' 第 %4 行所用的欄位 '%5'。")
                          .arg(dataPath_, table, reportPath_)
                          .arg(line)
                          .arg(position >= 0 ? QString::number(position) : name));
  }

  // The texts of the first row of a table, empty texts when it has none (null reads as empty).
  QStringList firstRow(const QString& table) {
    auto rs = db_.openRecordset(table, {}, db::RecordsetType::Snapshot);
    QStringList values;
    const int n = rs.fieldCount();
    for (int i = 0; i < n; ++i) values << (rs.eof() ? QString() : rs.text(i));
    return values;
  }

  // Every row of a table in storage order, the given fields of each.
  std::vector<QStringList> rows(const QString& table, const std::vector<int>& positions) {
    std::vector<QStringList> result;
    for (auto rs = db_.openRecordset(table, {}, db::RecordsetType::Snapshot); !rs.eof(); rs.moveNext()) {
      text::heartbeat();  // tens of thousands of rows are read here
      QStringList row;
      row.reserve(qsizetype(positions.size()));
      for (int p : positions) row << rs.text(p);
      result.push_back(std::move(row));
    }
    return result;
  }

 private:
  const QStringList& fieldsOf(const QString& table, int line) {
    const QString key = table.toLower();
    auto it = fields_.find(key);
    if (it != fields_.end()) return *it;
    if (!db_.hasTableOrQuery(table))
      throw ReportError(err::MissingTable,
                        QStringLiteral("資料檔 '%1' 沒有報表檔 '%2' 第 %3 行所用的資料表 '%4'。")
                            .arg(dataPath_, reportPath_)
                            .arg(line)
                            .arg(table));
    return *fields_.insert(key, db_.fieldNames(table));
  }

  db::Database& db_;
  QString dataPath_;
  QString reportPath_;
  QHash<QString, QStringList> fields_;
};

Prepared prepare(const QString& reportPath, const QString& dataPath) {
  Prepared p;
  p.def = readDefinition(reportPath);
  p.reportName = QFileInfo(reportPath).completeBaseName();
  auto db = openData(dataPath);
  DataReader reader(*db, dataPath, reportPath);
  try {
    // Every name is checked before any row is read, so an error names the first faulty line.
    for (const Item& item : p.def.items)
      p.itemPositions.push_back(item.kind == Item::Field ? reader.position(item.field.table, item.field.name,
                                                                           item.field.position, item.line)
                                                         : -1);
    std::vector<int> columnPositions;
    if (p.def.band)
      for (const Column& c : p.def.band->columns)
        columnPositions.push_back(reader.position(p.def.band->table, c.fieldName, c.position, c.line));
    for (const Item& item : p.def.items) {
      const QString key = item.field.table.toLower();
      if (item.kind == Item::Field && !p.singleRows.contains(key))
        p.singleRows.insert(key, reader.firstRow(item.field.table));
    }
    if (p.def.band) p.bandRows = reader.rows(p.def.band->table, columnPositions);
  } catch (const db::DbError& e) {
    throw ReportError(err::DataFileNotDatabase,
                      QStringLiteral("無法讀取報表的資料檔 '%1'：%2").arg(dataPath, e.description()));
  }
  return p;
}

std::vector<PagePlan> planPages(const Prepared& p) {
  std::vector<PagePlan> pages;
  if (!p.def.band) {
    pages.push_back({});
    return pages;
  }
  const Band& band = *p.def.band;
  const int total = int(p.bandRows.size());
  int next = 0;
  do {
    PagePlan page;
    const bool first = pages.empty();
    page.firstRow = next;
    page.rowCount = std::min(total - next, first ? band.firstRows : band.laterRows);
    page.bandTop = first ? band.firstTop : band.laterTop;
    next += page.rowCount;
    pages.push_back(page);
  } while (next < total);
  if (p.def.closing) {
    const Closing& closing = *p.def.closing;
    const double pageBottom = p.def.page.paperMm().height() - p.def.margins.top() - p.def.margins.bottom();
    PagePlan& last = pages.back();
    const double top = last.bandTop + band.titleHeight + last.rowCount * band.rowHeight + closing.gap;
    if (top + closing.height <= pageBottom + 1e-9) {
      last.closingTop = top;
    } else {
      PagePlan extra;
      extra.firstRow = total;
      extra.bandTop = band.laterTop;
      extra.closingTop = band.laterTop;
      pages.push_back(extra);
    }
  }
  return pages;
}

// Draws the pages of a prepared report; all positions in the definition are inside the margins.
class Painter {
 public:
  Painter(const Prepared& p, ReportCanvas& canvas) : p_(p), canvas_(canvas) {
    origin_ = QPointF(p.def.margins.left(), p.def.margins.top());
  }

  // Draws the pages in `only` (all when empty); returns the report's page count.
  int run(const std::vector<PagePlan>& pages, const QPageRanges& only) {
    const int count = int(pages.size());
    bool begun = false;
    for (int i = 0; i < count; ++i) {
      if (!only.isEmpty() && !only.contains(i + 1)) continue;
      text::heartbeat();  // a page is a step: the busy box comes up on time in a report of hundreds
      if (begun)
        canvas_.newPage();
      else
        canvas_.begin(p_.def.page);
      begun = true;
      text::heartbeat();  // a new page may clear an image of millions of pixels
      for (size_t k = 0; k < p_.def.items.size(); ++k) {
        const Item& item = p_.def.items[k];
        const bool onPage = item.scope == Scope::Every || (item.scope == Scope::First && i == 0) ||
                            (item.scope == Scope::Later && i > 0);
        if (onPage) {
          drawItem(item, p_.itemPositions[k], 0, i + 1, count);
          text::heartbeat();  // the first text in a font loads the font
        }
      }
      const PagePlan& page = pages[size_t(i)];
      if (p_.def.band && (page.rowCount > 0 || page.closingTop < 0 || i == 0)) drawBand(page);
      if (page.closingTop >= 0)
        for (size_t k = 0; k < p_.def.items.size(); ++k)
          if (p_.def.items[k].scope == Scope::Closing)
            drawItem(p_.def.items[k], p_.itemPositions[k], page.closingTop, i + 1, count);
    }
    if (begun) canvas_.finish();
    return count;
  }

 private:
  void setFont(const ReportFont& font) {
    if (fontSet_ && font == font_) return;
    font_ = font;
    fontSet_ = true;
    canvas_.setFont(font);
  }

  // Draws a text as stored: blanks stay, and each TAB moves to the next tab stop (a multiple of `tab`
  // from the text's start). `cell` has a negative width when the text neither aligns nor clips.
  void drawCellText(const QRectF& cell, double padding, Align align, double tab, const QString& text) {
    if (text.isEmpty()) return;
    const bool hasTab = text.contains(QLatin1Char('\t'));
    const bool bounded = cell.width() >= 0;
    if (!hasTab && align == Align::Left) {
      const QRectF box(cell.left() + padding, cell.top(), bounded ? cell.width() - padding : 0,
                       cell.height());
      canvas_.drawText(box, text, bounded ? cell : QRectF());
      return;
    }
    const QStringList parts = text.split(QLatin1Char('\t'));
    std::vector<double> starts, widths;
    double position = 0;
    for (int i = 0; i < parts.size(); ++i) {
      if (i > 0) position = (std::floor(position / tab + 1e-9) + 1) * tab;
      starts.push_back(position);
      widths.push_back(canvas_.textWidth(parts.at(i)));
      position += widths.back();
    }
    double left = cell.left() + padding;
    if (align == Align::Right) left = cell.right() - padding - position;
    if (align == Align::Center) left = cell.left() + (cell.width() - position) / 2;
    for (int i = 0; i < parts.size(); ++i)
      if (!parts.at(i).isEmpty())
        canvas_.drawText(QRectF(left + starts[size_t(i)], cell.top(), widths[size_t(i)], cell.height()),
                         parts.at(i), bounded ? cell : QRectF());
  }

  void drawItem(const Item& item, int position, double dy, int page, int pages) {
    const QPointF at = origin_ + QPointF(item.x, item.y + dy);
    switch (item.kind) {
      case Item::Line:
        canvas_.drawLine(QLineF(at, origin_ + QPointF(item.x2, item.y2 + dy)));
        return;
      case Item::Box:
        canvas_.drawBox(QRectF(at, QSizeF(item.width, item.height)));
        return;
      default:
        break;
    }
    QString text = item.text;
    if (item.kind == Item::Field) text = p_.singleRows.value(item.field.table.toLower()).value(position);
    if (item.kind == Item::Pages)
      text.replace(QLatin1String("{pages}"), QString::number(pages))
          .replace(QLatin1String("{page}"), QString::number(page));
    setFont(item.font);
    drawCellText(QRectF(at, QSizeF(item.width, item.height)), 0, item.align, 10, text);
  }

  void drawBand(const PagePlan& page) {
    const Band& band = *p_.def.band;
    const double top = origin_.y() + page.bandTop;
    const double rowsTop = top + band.titleHeight;
    const double bottom = rowsTop + page.rowCount * band.rowHeight;
    if (band.titleHeight > 0)
      for (const Column& c : band.columns) {
        setFont(c.font);
        drawCellText(QRectF(origin_.x() + c.x, top, c.width, band.titleHeight), kCellPadding, Align::Center,
                     c.tab, c.title);
      }
    for (int r = 0; r < page.rowCount; ++r) {
      text::heartbeat();  // a page of small type is a long step where the painting is slow
      const QStringList& row = p_.bandRows[size_t(page.firstRow + r)];
      const double y = rowsTop + r * band.rowHeight;
      for (size_t k = 0; k < band.columns.size(); ++k) {
        const Column& c = band.columns[k];
        setFont(c.font);
        drawCellText(QRectF(origin_.x() + c.x, y, c.width, band.rowHeight), kCellPadding, c.align, c.tab,
                     row.at(qsizetype(k)));
      }
    }
    if (!band.grid || bottom <= top) return;
    // Vertical lines at every column edge, one line under the titles and under each row.
    double right = 0;
    for (const Column& c : band.columns) {
      const double x = origin_.x() + c.x;
      canvas_.drawLine(QLineF(x, top, x, bottom));
      right = std::max(right, x + c.width);
    }
    const double left = origin_.x() + band.columns.front().x;
    canvas_.drawLine(QLineF(right, top, right, bottom));
    canvas_.drawLine(QLineF(left, top, right, top));
    if (band.titleHeight > 0) canvas_.drawLine(QLineF(left, rowsTop, right, rowsTop));
    for (int r = 1; r <= page.rowCount; ++r) {
      const double y = rowsTop + r * band.rowHeight;
      canvas_.drawLine(QLineF(left, y, right, y));
    }
  }

  const Prepared& p_;
  ReportCanvas& canvas_;
  QPointF origin_;
  ReportFont font_;
  bool fontSet_ = false;
};

}  // namespace

struct ReportDocument::Data {
  Prepared prepared;
  std::vector<PagePlan> pages;
};

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;
ReportDocument::ReportDocument(const ReportDocument&) = default;
ReportDocument& ReportDocument::operator=(const ReportDocument&) = default;

QString ReportDocument::name() const { return d_ ? d_->prepared.reportName : QString(); }

PageSetup ReportDocument::pageSetup() const { return d_ ? d_->prepared.def.page : PageSetup{}; }

int ReportDocument::pageCount() const { return d_ ? int(d_->pages.size()) : 0; }

void ReportDocument::paint(ReportCanvas& canvas, const QPageRanges& pages) const {
  if (d_) Painter(d_->prepared, canvas).run(d_->pages, pages);
}

void ReportDocument::writePdf(const QString& path, const std::optional<QPageLayout>& paper) const {
  PdfCanvas canvas(name(), paper);
  paint(canvas);
  try {
    tavo::text::writeFileAtomic(path, canvas.bytes());
  } catch (const std::exception& e) {
    // The writer names the path and the system's reason; the reason is what the user can act on.
    QString reason = QString::fromUtf8(e.what());
    const QString prefix = QStringLiteral("無法寫入 %1：").arg(path);
    if (reason.startsWith(prefix)) reason = reason.mid(prefix.size());
    throw ReportError(err::PdfNotWritten, QStringLiteral("無法寫入 PDF 檔 '%1'：%2").arg(path, reason));
  }
}

ReportRenderer::ReportRenderer()
    : pdfFolder_(qEnvironmentVariable("TAVO3_REPORT_PDF")), printerLookup_(systemPrinter) {}

ReportDocument ReportRenderer::prepare() const {
  auto data = std::make_shared<ReportDocument::Data>();
  data->prepared = tavo::report::prepare(reportFile_, dataFile_);
  data->pages = planPages(data->prepared);
  ReportDocument document;
  document.d_ = std::move(data);
  return document;
}

void ReportRenderer::render(ReportCanvas& canvas) {
  lastPageCount_ = 0;
  const ReportDocument document = prepare();
  document.paint(canvas);
  lastPageCount_ = document.pageCount();
}

void ReportRenderer::run() {
  lastPdf_.clear();
  lastPageCount_ = 0;
  const ReportDocument document = prepare();
  if (!pdfFolder_.isEmpty()) {
    makeOwnerOnlyFolder(pdfFolder_);
    const QString path = QDir(pdfFolder_).filePath(document.name() + QStringLiteral(".pdf"));
    document.writePdf(path);
    lastPageCount_ = document.pageCount();
    lastPdf_ = path;
    return;
  }
  const QString printer = printerLookup_ ? printerLookup_() : QString();
  if (printer.isEmpty()) throw noPrinterError();
  PrinterCanvas canvas(printer, document.name());
  document.paint(canvas);
  lastPageCount_ = document.pageCount();
}

}  // namespace tavo::report

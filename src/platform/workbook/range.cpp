// The Excel-shaped surface: worksheets, ranges, fonts, page breaks and page setup.
#include <algorithm>
#include <map>

#include "platform/text/heartbeat.h"
#include "platform/text/numbers.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/xmlutil.h"

namespace tavo::workbook {

using namespace detail;

namespace {

// Rows and columns count from 1; a row outside 1..kMaxRow or a column outside 1..kMaxColumn fails
// with BadArgument, so row 0 or column 0 is refused.
void checkCell(int row, int column) {
  if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn)
    fail(WorkbookError::Kind::BadArgument,
         QStringLiteral("儲存格位置不正確：列 %1，欄 %2").arg(row).arg(column));
}

// Applies one format change to every cell of a range; cells sharing a format share the derived one.
void applyStyle(Sheet& sheet, const Rect& rect, const std::function<StyleChange(int r, int c)>& changeAt) {
  sheet.touch();
  StyleSheet& styles = sheet.book->styles();
  for (int r = rect.r1; r <= rect.r2; ++r) {
    for (int c = rect.c1; c <= rect.c2; ++c) {
      // The change is asked for cell by cell, so setBorder can give each cell its own sides; the
      // other setters hand back one change for every cell.
      const StyleChange change = changeAt(r, c);
      // A packed cell keeps its format index in its own record, so the derived format is stored
      // there and no XML cell is built for it.
      if (PackedCell* packed = sheet.packedCell(r, c)) {
        packed->xf = styles.derive(packed->xf, change);
        continue;
      }
      pugi::xml_node cell = sheet.ensureCell(r, c);
      // A cell with no "s" attribute reads as format 0, so its change is derived from format 0.
      sheet.setStyle(cell, styles.derive(cell.attribute("s").as_int(), change));
    }
  }
}

}  // namespace

// ---- Range

QString Range::address() const { return qstr(rectRef({r1_, c1_, r2_, c2_}).c_str()); }
Worksheet& Range::worksheet() const { return *s_->owner; }

QVariant Range::value() const {
  s_->load();
  // Only the range's top-left cell is read, whatever the range's size.
  return s_->value(r1_, c1_);
}

// Doubles go through numberText and booleans become TRUE or FALSE; any other value is shown as
// QVariant's string of it.
QString Range::text() const {
  const QVariant v = value();
  switch (v.typeId()) {
    case QMetaType::Double:
      return tavo::text::numberText(v.toDouble());
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
      return v.toString();
  }
}

QString Range::formula() const {
  s_->load();
  return s_->formula(r1_, c1_);
}

void Range::setValue(const QString& text) {
  s_->touch();
  // The text is converted to UTF-8 once, and every cell of the range gets that same text.
  const std::string utf8 = text.toStdString();
  for (int r = r1_; r <= r2_; ++r)
    for (int c = c1_; c <= c2_; ++c) s_->setText(r, c, utf8);
}

void Range::setNumber(double number) {
  s_->touch();
  for (int r = r1_; r <= r2_; ++r)
    for (int c = c1_; c <= c2_; ++c) s_->setNumber(r, c, number);
}

void Range::setValue(bool value) {
  s_->touch();
  for (int r = r1_; r <= r2_; ++r)
    for (int c = c1_; c <= c2_; ++c) s_->setBoolean(r, c, value);
}

void Range::setValue(const QVariant& value) {
  // A null or invalid variant empties the range instead of writing anything into it.
  if (value.isNull() || !value.isValid()) {
    clearContents();
    return;
  }
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
      // Every integer and floating type is stored as a double, so a 64-bit integer above 2^53 is
      // rounded.
      setNumber(value.toDouble());
      return;
    case QMetaType::Bool:
      setValue(value.toBool());
      return;
    default:
      // Any other type is written as its string form, e.g. a QString as itself and a QDate as
      // QVariant's text of it.
      setValue(value.toString());
  }
}

void Range::clearContents() {
  s_->touch();
  // lower_bound needs packed sorted by row number ascending; it finds the first packed row at or
  // after r1_.
  auto packedRow = std::lower_bound(s_->packed.begin(), s_->packed.end(), r1_,
                                    [](const PackedRow& e, int v) { return e.r < v; });
  for (; packedRow != s_->packed.end() && packedRow->r <= r2_; ++packedRow)
    for (PackedCell& cell : packedRow->cells)
      if (cell.column >= c1_ && cell.column <= c2_) cell.kind = PackedCell::Empty;
  for (int r = r1_; r <= r2_; ++r) {
    pugi::xml_node row = s_->findRow(r);
    // A row with no node is skipped, so clearing never creates rows or cells.
    if (!row) continue;
    for (int c = c1_; c <= c2_; ++c)
      if (pugi::xml_node cell = Sheet::findCell(row, c)) Sheet::clearValue(cell);
  }
}

HAlign Range::horizontalAlignment() const {
  s_->load();
  return s_->book->styles().horizontalAlignment(s_->styleOf(r1_, c1_));
}

void Range::setHorizontalAlignment(HAlign alignment) {
  // The alignment travels in the change as its enum value cast to int.
  const StyleChange change{StyleChange::What::HAlign, static_cast<int>(alignment)};
  applyStyle(*s_, {r1_, c1_, r2_, c2_}, [&](int, int) { return change; });
}

QString Range::numberFormat() const {
  s_->load();
  return s_->book->styles().numberFormat(s_->styleOf(r1_, c1_));
}

void Range::setNumberFormat(const QString& code) {
  StyleChange change{StyleChange::What::NumberFormat};
  change.text = code;
  applyStyle(*s_, {r1_, c1_, r2_, c2_}, [&](int, int) { return change; });
}

bool Range::wrapText() const {
  s_->load();
  return s_->book->styles().wrapText(s_->styleOf(r1_, c1_));
}

void Range::setWrapText(bool wrap) {
  const StyleChange change{StyleChange::What::Wrap, wrap ? 1 : 0};
  applyStyle(*s_, {r1_, c1_, r2_, c2_}, [&](int, int) { return change; });
}

bool Range::shrinkToFit() const {
  s_->load();
  return s_->book->styles().shrinkToFit(s_->styleOf(r1_, c1_));
}

void Range::setShrinkToFit(bool shrink) {
  const StyleChange change{StyleChange::What::Shrink, shrink ? 1 : 0};
  applyStyle(*s_, {r1_, c1_, r2_, c2_}, [&](int, int) { return change; });
}

Font Range::font() const { return Font(*this); }

BorderWeight Range::border(Side side) const {
  s_->load();
  return s_->book->styles().border(s_->styleOf(r1_, c1_), side);
}

void Range::setBorder(BorderIndex index, BorderWeight weight) {
  // Each cell gets the sides of its own border record that the edge or inner line touches.
  const Rect rect{r1_, c1_, r2_, c2_};
  std::map<int, StyleChange> changes;
  // E.g. for B2:D4 with InsideVertical, B3 gets only a right side, C3 left and right, and D3 only
  // a left side; with EdgeTop only row 2 gets a mask that is not 0.
  applyStyle(*s_, rect, [&](int r, int c) {
    int mask = 0;
    switch (index) {
      case BorderIndex::EdgeLeft:
        mask = c == c1_ ? kSideLeft : 0;
        break;
      case BorderIndex::EdgeRight:
        mask = c == c2_ ? kSideRight : 0;
        break;
      case BorderIndex::EdgeTop:
        mask = r == r1_ ? kSideTop : 0;
        break;
      case BorderIndex::EdgeBottom:
        mask = r == r2_ ? kSideBottom : 0;
        break;
      case BorderIndex::InsideVertical:
        mask = (c > c1_ ? kSideLeft : 0) | (c < c2_ ? kSideRight : 0);
        break;
      case BorderIndex::InsideHorizontal:
        mask = (r > r1_ ? kSideTop : 0) | (r < r2_ ? kSideBottom : 0);
        break;
    }
    StyleChange change{StyleChange::What::Borders, mask};
    change.weight = weight;
    return change;
  });
}

void Range::setBorders(BorderWeight weight) {
  // Each of the six calls runs over the whole range, so every cell's format is derived six times
  // in a row.
  for (BorderIndex index :
       {BorderIndex::EdgeLeft, BorderIndex::EdgeTop, BorderIndex::EdgeBottom, BorderIndex::EdgeRight,
        BorderIndex::InsideVertical, BorderIndex::InsideHorizontal})
    setBorder(index, weight);
}

void Range::merge() {
  const Rect rect{r1_, c1_, r2_, c2_};
  std::vector<Rect> kept;
  // Every existing merge that overlaps the range is dropped, even a partial one: merging B2:C3
  // over A1:B2 leaves only B2:C3.
  for (const Rect& m : s_->merges())
    if (!m.intersects(rect)) kept.push_back(m);
  // A single cell is never stored as a merge, so merging one cell only removes the merges that
  // overlap it.
  if (r1_ != r2_ || c1_ != c2_) kept.push_back(rect);
  s_->setMerges(kept);
}

void Range::unmerge() {
  const Rect rect{r1_, c1_, r2_, c2_};
  std::vector<Rect> kept;
  // A merge that overlaps the range only partly is removed whole too.
  for (const Rect& m : s_->merges())
    if (!m.intersects(rect)) kept.push_back(m);
  s_->setMerges(kept);
}

bool Range::isMerged() const {
  // Only the top-left cell is tested, so a range whose other cells are merged still reports false.
  for (const Rect& m : s_->merges())
    if (m.contains(r1_, c1_)) return true;
  return false;
}

Range Range::mergeArea() const {
  for (const Rect& m : s_->merges())
    if (m.contains(r1_, c1_)) return Range(s_, m.r1, m.c1, m.r2, m.c2);
  return Range(s_, r1_, c1_, r1_, c1_);
}

void Range::copyTo(const Range& destination) const {
  // Both sheets must share one workbook; only the destination's top-left cell is used as the
  // anchor, and its size is ignored.
  if (destination.s_->book != s_->book)
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("只能複製到同一個活頁簿"));
  s_->copyBlock({r1_, c1_, r2_, c2_}, *destination.s_, destination.r1_, destination.c1_);
}

// ---- Font

bool Font::bold() const {
  range_.s_->load();
  return range_.s_->book->styles().bold(range_.s_->styleOf(range_.r1_, range_.c1_));
}

void Font::setBold(bool bold) {
  const StyleChange change{StyleChange::What::Bold, bold ? 1 : 0};
  applyStyle(*range_.s_, {range_.r1_, range_.c1_, range_.r2_, range_.c2_}, [&](int, int) { return change; });
}

double Font::size() const {
  range_.s_->load();
  return range_.s_->book->styles().fontSize(range_.s_->styleOf(range_.r1_, range_.c1_));
}

void Font::setSize(double points) {
  // Written as a negated range test so NaN fails too, where "points < 1 || points > 409" would let
  // it through.
  if (!(points >= 1 && points <= 409))
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("字型大小 %1 不在 1 到 409 之間").arg(points));
  StyleChange change{StyleChange::What::Size};
  change.size = points;
  applyStyle(*range_.s_, {range_.r1_, range_.c1_, range_.r2_, range_.c2_}, [&](int, int) { return change; });
}

// ---- PageBreaks

void PageBreaks::add(const Range& before) {
  // The break goes before the given range's first row, or its first column for column breaks, and
  // that range must be on this sheet.
  if (before.s_ != s_) fail(WorkbookError::Kind::BadArgument, QStringLiteral("分頁位置不在這個工作表"));
  add(rows_ ? before.row() : before.column());
}

void PageBreaks::add(int position) {
  // A break before the first row or column has no page to end.
  if (position < 2 || position > (rows_ ? kMaxRow : kMaxColumn))
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("分頁位置不正確：%1").arg(position));
  // When appendBreak takes the position, nothing else is done; otherwise the list is read back, a
  // duplicate is ignored and the position goes in at its sorted place.
  if (s_->appendBreak(rows_, position)) return;
  std::vector<int> list = s_->breaks(rows_);
  if (std::find(list.begin(), list.end(), position) != list.end()) return;
  // upper_bound keeps the list ascending: adding 12 to {5, 20} gives {5, 12, 20}.
  list.insert(std::upper_bound(list.begin(), list.end(), position), position);
  s_->setBreaks(rows_, list);
}

int PageBreaks::count() const { return static_cast<int>(s_->breaks(rows_).size()); }

QList<int> PageBreaks::positions() const {
  const std::vector<int> list = s_->breaks(rows_);
  return QList<int>(list.begin(), list.end());
}

void PageBreaks::remove(int position) {
  std::vector<int> list = s_->breaks(rows_);
  const auto it = std::find(list.begin(), list.end(), position);
  // A position not in the list is ignored; only its first occurrence is erased.
  if (it == list.end()) return;
  list.erase(it);
  s_->setBreaks(rows_, list);
}

void PageBreaks::clear() {
  // The sheet is written only when there is a break to remove.
  if (!s_->breaks(rows_).empty()) s_->setBreaks(rows_, {});
}

// ---- PageSetup

namespace {

const char* const kPrintTitles = "_xlnm.Print_Titles";
const char* const kPrintArea = "_xlnm.Print_Area";

// Inner quotes are doubled and the name is wrapped in quotes with "!" after it: Q'1 gives 'Q''1'!.
QString quoteSheet(const QString& name) {
  QString quoted = name;
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + quoted + QLatin1String("'!");
}

QStringList splitAreas(const QString& text) {
  QStringList parts;
  QString current;
  bool quoted = false;
  for (QChar ch : text) {
    // The toggle comes before the comma test, so a comma inside a quoted sheet name stays in its
    // part; a doubled quote toggles twice and leaves the state unchanged.
    if (ch == QLatin1Char('\'')) quoted = !quoted;
    if (ch == QLatin1Char(',') && !quoted) {
      parts << current;
      current.clear();
    } else {
      current += ch;
    }
  }
  // An empty text gives an empty list, and a trailing comma adds no empty part.
  if (!current.isEmpty()) parts << current;
  return parts;
}

QString withoutSheet(const QString& area) {
  const qsizetype bang = area.lastIndexOf(QLatin1Char('!'));
  // The cut is at the last "!", so a quoted sheet name that holds "!" is removed whole.
  return bang < 0 ? area : area.mid(bang + 1);
}

RefPart::Kind areaKind(const QString& area) {
  RefPart a, b;
  // An area that doesn't parse counts as a cell area; otherwise the kind of its first reference
  // decides.
  if (!parseArea(withoutSheet(area).toStdString(), a, b)) return RefPart::Kind::Cell;
  return a.kind;
}

// An area made absolute ("1:7" gives "$1:$7", "a1:g39" gives "$A$1:$G$39"); only areas of one of the
// kinds allowed are accepted.
QString normalizedArea(const QString& text, std::initializer_list<RefPart::Kind> allowed) {
  RefPart a, b;
  const std::string plain = text.trimmed().toStdString();
  bool ok = parseArea(plain, a, b);
  // Text without a colon is accepted only as a cell reference, so a lone row or column number is
  // refused.
  if (ok && plain.find(':') == std::string::npos && a.kind != RefPart::Kind::Cell) ok = false;
  if (ok) ok = std::find(allowed.begin(), allowed.end(), a.kind) != allowed.end();
  if (!ok) fail(WorkbookError::Kind::BadArgument, QStringLiteral("不是有效的範圍：%1").arg(text));
  // Corners are put in order, so "7:1" comes out as "$1:$7".
  if (a.row > b.row) std::swap(a.row, b.row);
  if (a.column > b.column) std::swap(a.column, b.column);
  a.rowAbsolute = a.columnAbsolute = b.rowAbsolute = b.columnAbsolute = true;
  std::string out;
  appendRefPart(out, a);
  out.push_back(':');
  appendRefPart(out, b);
  return QString::fromStdString(out);
}

QString titlesPart(Sheet& sheet, RefPart::Kind kind) {
  for (const QString& area : splitAreas(sheet.book->definedName(kPrintTitles, sheet.position)))
    if (areaKind(area) == kind) return withoutSheet(area);
  return {};
}

void setTitles(Sheet& sheet, const QString& rows, const QString& columns) {
  QStringList areas;
  const QString prefix = quoteSheet(sheet.name);
  // Columns are written before rows, each with the quoted sheet name; when both are empty the
  // defined name is set to an empty string.
  if (!columns.isEmpty()) areas << prefix + columns;
  if (!rows.isEmpty()) areas << prefix + rows;
  sheet.book->setDefinedName(kPrintTitles, sheet.position, areas.join(QLatin1Char(',')));
}

}  // namespace

int PageSetup::zoom() const {
  s_->load();
  // A sheet without pageSetup or without a scale reads as 100.
  return s_->root.child("pageSetup").attribute("scale").as_int(100);
}

void PageSetup::setZoom(int percent) {
  if (percent < 10 || percent > 400)
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("縮放比例 %1 不在 10 到 400 之間").arg(percent));
  s_->touch();
  pugi::xml_node setup = s_->root.child("pageSetup");
  if (!setup) {
    setup = s_->ensureChild("pageSetup");
  }
  // Any old scale is removed first so the sheet keeps one, written as the element's first
  // attribute.
  setup.remove_attribute("scale");
  setup.prepend_attribute("scale") = percent;
  // A zoom replaces fitting the sheet to a number of pages.
  if (pugi::xml_node pr = s_->root.child("sheetPr").child("pageSetUpPr")) pr.remove_attribute("fitToPage");
}

QString PageSetup::printTitleRows() const { return titlesPart(*s_, RefPart::Kind::Row); }
QString PageSetup::printTitleColumns() const { return titlesPart(*s_, RefPart::Kind::Column); }

void PageSetup::setPrintTitleRows(const QString& rows) {
  // A blank value clears the title rows, and the current title columns are read and written back
  // with the new rows.
  const QString value = rows.trimmed().isEmpty() ? QString() : normalizedArea(rows, {RefPart::Kind::Row});
  setTitles(*s_, value, printTitleColumns());
}

void PageSetup::setPrintTitleColumns(const QString& columns) {
  const QString value =
      columns.trimmed().isEmpty() ? QString() : normalizedArea(columns, {RefPart::Kind::Column});
  setTitles(*s_, printTitleRows(), value);
}

QString PageSetup::printArea() const {
  QStringList areas;
  for (const QString& area : splitAreas(s_->book->definedName(kPrintArea, s_->position)))
    areas << withoutSheet(area);
  return areas.join(QLatin1Char(','));
}

void PageSetup::setPrintArea(const QString& area) {
  QStringList areas;
  // The split ignores quotes, so every part is a bare area that gets this sheet's name; cell, row
  // and column areas are all allowed, and blank parts are dropped.
  for (const QString& part : area.split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (!part.trimmed().isEmpty())
      areas << quoteSheet(s_->name) +
                   normalizedArea(part, {RefPart::Kind::Cell, RefPart::Kind::Row, RefPart::Kind::Column});
  s_->book->setDefinedName(kPrintArea, s_->position, areas.join(QLatin1Char(',')));
}

double PageSetup::printableWidth() const {
  s_->load();
  const pugi::xml_node setup = s_->root.child("pageSetup");
  // Short and long edges in points of the paper sizes the templates use; the file's default is Letter.
  struct Paper {
    int code;
    double shortEdge, longEdge;
  };
  static constexpr Paper kPapers[] = {{1, 612, 792},       {5, 612, 1008},       {8, 841.89, 1190.55},
                                      {9, 595.28, 841.89}, {11, 419.53, 595.28}, {12, 708.66, 1000.63},
                                      {13, 515.91, 728.5}, {70, 297.64, 419.53}};
  const int code = setup.attribute("paperSize").as_int(1);
  // An unknown paper code falls back to the entry with code 9, while a missing paperSize reads as
  // code 1.
  Paper paper = kPapers[3];
  for (const Paper& p : kPapers)
    if (p.code == code) paper = p;
  const bool landscape = std::string_view(setup.attribute("orientation").value()) == "landscape";
  const pugi::xml_node margins = s_->root.child("pageMargins");
  const double inches = margins.attribute("left").as_double(0.7) + margins.attribute("right").as_double(0.7);
  // E.g. code 1 in portrait with default margins: 0.7 + 0.7 = 1.4 inches = 100.8 points, and 612 −
  // 100.8 = 511.2 points; in landscape 792 − 100.8 = 691.2.
  return (landscape ? paper.longEdge : paper.shortEdge) - 72 * inches;
}

// ---- Worksheet

Worksheet::Worksheet(std::unique_ptr<Sheet> sheet) : d_(std::move(sheet)) {}
Worksheet::~Worksheet() = default;

QString Worksheet::name() const { return d_->name; }
int Worksheet::index() const { return d_->index; }

Range Worksheet::cell(int row, int column) {
  checkCell(row, column);
  d_->load();
  return Range(d_.get(), row, column, row, column);
}

Range Worksheet::range(const QString& address) {
  Rect rect;
  if (!parseRect(address.trimmed().toStdString(), rect))
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("不是有效的儲存格範圍：%1").arg(address));
  d_->load();
  return Range(d_.get(), rect.r1, rect.c1, rect.r2, rect.c2);
}

Range Worksheet::range(int row1, int column1, int row2, int column2) {
  checkCell(row1, column1);
  checkCell(row2, column2);
  // Corners may be given in any order: (5, 4, 2, 1) gives rows 2 to 5 and columns 1 to 4.
  d_->load();
  return Range(d_.get(), std::min(row1, row2), std::min(column1, column2), std::max(row1, row2),
               std::max(column1, column2));
}

double Worksheet::rowHeight(int row) const {
  checkCell(row, 1);
  return d_->rowHeight(row);
}

void Worksheet::setRowHeight(int row, double points) {
  checkCell(row, 1);
  d_->setRowHeight(row, points);
}

void Worksheet::insertRows(int row, int count) {
  checkCell(row, 1);
  if (count < 1 || count > kMaxRow)
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("插入列數不正確：%1").arg(count));
  d_->insertRows(row, count);
}

void Worksheet::copyRowFormats(int sourceRow, int firstRow, int lastRow, int firstColumn, int lastColumn) {
  checkCell(sourceRow, firstColumn);
  checkCell(firstRow, firstColumn);
  checkCell(lastRow, lastColumn);
  d_->touch();
  std::vector<int> styles;
  // The source row's formats and height are read before any row is written, so a source row inside
  // the target rows still hands on its old formats.
  for (int c = firstColumn; c <= lastColumn; ++c) styles.push_back(d_->styleOf(sourceRow, c));
  const double height = d_->rowHeight(sourceRow);
  for (int r = firstRow; r <= lastRow; ++r) {
    // Only the last row and last column are bounds-checked; when firstRow > lastRow no row is
    // changed.
    for (int c = firstColumn; c <= lastColumn; ++c)
      d_->setStyle(d_->ensureCell(r, c), styles[static_cast<std::size_t>(c - firstColumn)]);
    d_->setRowHeight(r, height);
    // One heartbeat per row, so a long copy keeps reporting.
    tavo::text::heartbeat();
  }
}

QStringList Worksheet::mergedRanges() const {
  QStringList list;
  for (const Rect& m : d_->merges()) list << qstr(rectRef(m).c_str());
  return list;
}

QList<UsedCell> Worksheet::usedCells() const {
  d_->load();
  QList<UsedCell> cells;
  // A row kept as text is read from a copy of its own, so that reading a large sheet builds none of it.
  pugi::xml_document scratch;
  for (RowEntry& row : d_->rows) {
    pugi::xml_node node = row.node;
    if (!node) {
      scratch.reset();
      const std::string_view text = std::string_view(d_->rowText).substr(row.at, row.size);
      // When the stored text fails to parse, the row's own node is used instead, which builds it.
      if (!scratch.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8))
        node = d_->rowNode(row);
      else
        node = scratch.first_child();
    }
    for (pugi::xml_node c : node.children("c")) {
      const int column = columnOfRef(c.attribute("r").value());
      if (column <= 0) continue;
      UsedCell cell{row.r, column, {}, {}};
      // Only a row's own node is read through the sheet, which gives value and formula; a row read
      // from scratch gets its value only, and its formula stays empty.
      if (node == row.node) {
        cell.value = d_->value(row.r, column);
        cell.formula = d_->formula(row.r, column);
      } else {
        cell.value = d_->cellValue(Sheet::findCell(node, column));
      }
      // A cell counts as used when it has a formula or a valid value that isn't the empty string.
      if (!cell.formula.isEmpty() || (cell.value.isValid() && cell.value != QVariant(QString())))
        cells.append(std::move(cell));
    }
  }
  // Packed cells are appended after all the XML rows, so the list is not in row order across the
  // two stores, and their formula is always empty.
  for (const PackedRow& row : d_->packed)
    for (const PackedCell& c : row.cells) {
      UsedCell cell{row.r, c.column, d_->value(row.r, c.column), QString()};
      if (cell.value.isValid() && cell.value != QVariant(QString())) cells.append(std::move(cell));
    }
  return cells;
}

}  // namespace tavo::workbook

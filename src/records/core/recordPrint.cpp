#include "records/core/recordPrint.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/db/db.h"
#include "platform/text/heartbeat.h"
#include "platform/text/paths.h"
#include "platform/workbook/textfit.h"
#include "platform/workbook/workbook.h"

namespace tavo::records {

using db::Recordset;
using db::RecordsetType;
using workbook::BorderIndex;
using workbook::Workbook;
using workbook::Worksheet;

namespace {

// No print text is set smaller than this, in points on paper.
constexpr double kReadablePoints = 8;

// The whole table in number order. The table and field names are the book's own constants; nothing the
// user chose enters the statement.
Recordset openBook(db::Database& db, Book book) {
  const BookSpec& spec = bookSpec(book);
  return db.openRecordset(QStringLiteral("select * from %1 order by %2").arg(spec.table, spec.numberField),
                          {}, RecordsetType::Snapshot);
}

Workbook openTemplate(const QString& relative) {
  return Workbook::open(text::programFolder() + QLatin1Char('/') + relative);
}

QString withoutSemicolons(QString text) { return text.remove(u';'); }

// The position of a field in the result; a table without it fails as a missing field does.
int fieldOf(const Recordset& rs, const QString& name) {
  const int index = rs.fieldIndex(name);
  if (index < 0)
    throw db::DbError(db::err::ItemNotFound, QStringLiteral("在此集合中找不到項目 '%1'。").arg(name));
  return index;
}

// How a column of the list shows its texts: its width on paper and the format its cells take.
struct ListColumn {
  double points;
  double fontPoints;
  bool wraps;
};

ListColumn listColumn(Worksheet& ws, int row, int column) {
  auto cell = ws.cell(row, column);
  return {workbook::columnPoints(ws.columnWidth(column)), cell.font().size(), cell.wrapText()};
}

// The height a row of texts needs in these columns, or 0 when the row's own height shows them.
double neededHeight(const QStringList& texts, const QList<ListColumn>& columns, double rowHeight) {
  double needed = 0;
  for (qsizetype i = 0; i < texts.size(); ++i)
    if (columns[i].wraps)
      needed = std::max(needed, workbook::wrappedHeight(texts[i], columns[i].fontPoints, columns[i].points));
  return needed > rowHeight ? workbook::roundUpToPixels(needed) : 0;
}

// The template gives each field its width at the field's place in the table; a chosen name's column
// takes that width wherever the user put it.
void widenForFields(Worksheet& ws, const QStringList& tableOrder, const QStringList& names) {
  QHash<QString, double> widths;
  for (qsizetype i = 0; i < tableOrder.size(); ++i) widths.insert(tableOrder[i], ws.columnWidth(int(i) + 1));
  QList<double> chosen;
  for (qsizetype i = 0; i < names.size(); ++i) chosen << widths.value(names[i], ws.columnWidth(int(i) + 1));
  for (qsizetype i = 0; i < chosen.size(); ++i) ws.setColumnWidth(int(i) + 1, chosen[i]);
}

// A list wider than the paper is shrunk onto one page width only while its smallest text stays
// readable; wider still, it prints at the smallest readable zoom and runs onto pages across, its
// captions repeated on each (the template's print titles).
void keepReadable(Worksheet& ws, const QList<ListColumn>& captions, const QList<ListColumn>& values) {
  double width = 0, smallest = 409;
  for (const ListColumn& c : values) width += c.points;
  for (const ListColumn& c : captions + values) smallest = std::min(smallest, c.fontPoints);
  if (width <= 0) return;
  const int readableZoom = std::min(100, int(std::ceil(100 * kReadablePoints / smallest)));
  const double fitZoom = 100 * ws.pageSetup().printableWidth() / width;
  // The template's fit to one page width stands where it keeps a margin over the readable zoom, since
  // the widths on paper are estimates.
  if (fitZoom < readableZoom * 1.05) ws.pageSetup().setZoom(readableZoom);
}

// The column letters of a column ("AB" for 28).
QString columnLetters(Worksheet& ws, int column) {
  QString address = ws.cell(1, column).address();
  while (!address.isEmpty() && address.back().isDigit()) address.chop(1);
  return address;
}

// A list that runs onto pages across repeats the record's key columns at the left of every page (the
// sheet's columns to repeat), so each page's rows can be told apart: the number and the name where the
// user put them side by side, else the one of them the user chose first. They take at most half a page,
// so every page keeps room for columns of its own; a list without either key repeats nothing.
void repeatKeyColumns(Worksheet& ws, const BookSpec& spec, const QStringList& names) {
  const qsizetype number = names.indexOf(spec.numberField), name = names.indexOf(spec.keyField);
  if (number < 0 && name < 0) return;
  const int first = int(number < 0 ? name : name < 0 ? number : std::min(number, name)) + 1;
  int last = first;
  if (number >= 0 && name >= 0 && std::abs(number - name) == 1) last = first + 1;
  const double room = ws.pageSetup().printableWidth() * 100 / std::max(10, ws.pageSetup().zoom()) / 2;
  const auto width = [&](int to) {
    double points = 0;
    for (int c = first; c <= to; ++c) points += workbook::columnPoints(ws.columnWidth(c));
    return points;
  };
  while (last >= first && width(last) > room) --last;
  if (last < first) return;
  ws.pageSetup().setPrintTitleColumns(
      QStringLiteral("$%1:$%2").arg(columnLetters(ws, first), columnLetters(ws, last)));
}

// Mailing labels: three across, each four lines in the rows top..top+3 of a band whose fifth row is a gap.
constexpr int kLabelLines = 4, kBandRows = 5;
using Label = std::array<QString, kLabelLines>;

// Keeps the labels of one band inside it. A line that needs more than its row gets a taller row and the
// other rows give up their spare height, so the band keeps its height and every band stays where the
// template puts it on the sheet of labels. Where the band is not tall enough, the lines of its tallest
// row are set smaller, half a point at a time, down to the readable size; a line that does not fit even
// then is cut at the bottom of its row rather than run over the next line.
void fitBand(Worksheet& ws, int top, const QList<Label>& labels) {
  const auto count = labels.size();
  std::array<double, kBandRows> base{};
  double band = 0;
  for (int i = 0; i < kBandRows; ++i) band += base[i] = ws.rowHeight(top + i);
  QList<double> widths;
  QList<std::array<double, kLabelLines>> sizes(count);
  for (qsizetype c = 0; c < count; ++c) {
    widths << workbook::columnPoints(ws.columnWidth(int(c) + 1));
    for (int i = 0; i < kLabelLines; ++i) sizes[c][i] = ws.cell(top + i, int(c) + 1).font().size();
  }
  auto need = [&](qsizetype c, int i) {
    return workbook::roundUpToPixels(workbook::wrappedHeight(labels[c][i], sizes[c][i], widths[c]));
  };
  auto rowNeed = [&](int i) {
    double h = 0;
    for (qsizetype c = 0; c < count; ++c) h = std::max(h, need(c, i));
    return h;
  };
  std::array<double, kLabelLines> needs{};
  auto measure = [&] {
    double total = 0;
    for (int i = 0; i < kLabelLines; ++i) total += needs[i] = rowNeed(i);
    return total;
  };
  double total = measure();
  bool fitsAsItIs = true;
  for (int i = 0; i < kLabelLines; ++i) fitsAsItIs = fitsAsItIs && needs[i] <= base[i];
  if (fitsAsItIs) return;

  const double gap = 0.75;  // the gap row stays a visible row
  // Even at the readable size the band may be too low; then only the row that overflows it is set at
  // that size and cut, and the other labels keep their size.
  const QList<std::array<double, kLabelLines>> asDelivered = sizes;
  for (auto& label : sizes)
    for (double& size : label) size = std::min(size, kReadablePoints);
  total = measure();
  const bool cut = total + gap > band;
  const int overflowing = int(std::max_element(needs.begin(), needs.end()) - needs.begin());
  sizes = asDelivered;
  if (cut)
    for (qsizetype c = 0; c < count; ++c)
      sizes[c][overflowing] = std::min(sizes[c][overflowing], kReadablePoints);
  total = measure();
  while (!cut && total + gap > band) {
    // The tallest row whose every line of that height can still be set smaller.
    int tallest = -1;
    for (int i = 0; i < kLabelLines; ++i) {
      bool shrinks = needs[i] > 0;
      for (qsizetype c = 0; c < count; ++c)
        if (need(c, i) == needs[i]) shrinks = shrinks && sizes[c][i] > kReadablePoints;
      if (shrinks && (tallest < 0 || needs[i] > needs[tallest])) tallest = i;
    }
    if (tallest < 0) break;
    for (qsizetype c = 0; c < count; ++c)
      if (need(c, tallest) == needs[tallest])
        sizes[c][tallest] = std::max(kReadablePoints, sizes[c][tallest] - 0.5);
    total = measure();
  }

  std::array<double, kBandRows> heights{};
  if (!cut) {
    // The spare height is shared out evenly, so the lines keep an even spacing.
    const double share = std::floor((band - total) / kBandRows / 0.75) * 0.75;
    for (int i = 0; i < kLabelLines; ++i) heights[i] = needs[i] + share;
  } else {
    // Every row but the overflowing one keeps what it needs; that one takes what is left.
    for (int i = 0; i < kLabelLines; ++i) heights[i] = needs[i];
    heights[overflowing] = std::max(0.75, band - gap - (total - needs[overflowing]));
  }
  double lines = 0;
  for (int i = 0; i < kLabelLines; ++i) lines += heights[i];
  heights[kLabelLines] = std::max(0.0, band - lines);
  for (int i = 0; i < kBandRows; ++i)
    if (heights[i] != base[i]) ws.setRowHeight(top + i, heights[i]);
  for (qsizetype c = 0; c < count; ++c)
    for (int i = 0; i < kLabelLines; ++i)
      if (sizes[c][i] != asDelivered[c][i]) ws.cell(top + i, int(c) + 1).font().setSize(sizes[c][i]);
}

}  // namespace

QString listTemplate(Book book) {
  switch (book) {
    case Book::Customers:
      return QStringLiteral("Pother/客戶資料.xlsx");
    case Book::Vendors:
      return QStringLiteral("Pother/廠商資料.xlsx");
    case Book::Staff:
      return QStringLiteral("Pother/員工資料.xlsx");
  }
  return {};
}

QString labelTemplate() { return QStringLiteral("Pother/Label.xlsx"); }

QStringList listPrintFields(db::Database& db, Book book) {
  QStringList names = db.fieldNames(bookSpec(book).table);
  names.removeIf([book](const QString& name) {
    if (book != Book::Staff) return name == QLatin1String("type");
    return name.compare(QLatin1String("Pass"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("權限"), Qt::CaseInsensitive) == 0;
  });
  return names;
}

Workbook fillRecordList(db::Database& db, Book book, const QStringList& names,
                        const PrintProgress& progress) {
  Workbook wb = openTemplate(listTemplate(book));
  auto& ws = wb.worksheet(1);
  // Read forward row by row: a book of tens of thousands of records is never held whole beside the
  // sheet, and the read beats as it goes.
  const BookSpec& spec = bookSpec(book);
  const QStringList tableFields = db.fieldNames(spec.table);
  QList<int> fields;
  for (const QString& name : names) {
    int index = -1;
    for (int i = 0; i < tableFields.size() && index < 0; ++i)
      if (tableFields.at(i).compare(name, Qt::CaseInsensitive) == 0) index = i;
    if (index < 0)
      throw db::DbError(db::err::ItemNotFound, QStringLiteral("在此集合中找不到項目 '%1'。").arg(name));
    fields << index;
  }
  int total = 0;
  {
    db::RowReader count(db, QStringLiteral("select count(*) from %1").arg(spec.table));
    if (count.next()) total = int(count.number(0));
  }
  db::RowReader rs(db, QStringLiteral("select * from %1 order by %2").arg(spec.table, spec.numberField));
  const int n = int(names.size());
  widenForFields(ws, listPrintFields(db, book), names);
  QList<ListColumn> captions, values;
  for (int i = 0; i < n; ++i) {
    captions << listColumn(ws, 2, i + 1);
    values << listColumn(ws, 3, i + 1);
  }
  QList<std::pair<int, double>> heights;  // rows whose texts need more than the row's height
  for (int i = 0; i < n; ++i) ws.cell(2, i + 1).setValue(names[i]);
  if (const double h = neededHeight(names, captions, ws.rowHeight(2))) heights.append({2, h});
  const double rowHeight = ws.rowHeight(3);
  int row = 3;
  QStringList texts(n);
  for (; rs.next(); ++row) {
    // Text cells, so telephones, postcodes and numbers with leading zeros keep them.
    for (int i = 0; i < n; ++i) {
      texts[i] = withoutSemicolons(rs.text(fields[i]));
      ws.cell(row, i + 1).setValue(texts[i]);
    }
    if (const double h = neededHeight(texts, values, rowHeight)) heights.append({row, h});
    if (progress) progress(row - 2, total);
  }
  text::heartbeat();  // the steps after the rows each beat once they are done
  for (const auto& [r, h] : heights) ws.setRowHeight(r, std::min(h, 409.5));
  text::heartbeat();
  if (n > 0) {
    auto header = ws.range(2, 1, 2, n);
    for (BorderIndex edge : {BorderIndex::EdgeLeft, BorderIndex::EdgeTop, BorderIndex::EdgeBottom,
                             BorderIndex::EdgeRight, BorderIndex::InsideVertical})
      header.setBorder(edge);
  }
  keepReadable(ws, captions, values);
  text::heartbeat();
  repeatKeyColumns(ws, spec, names);
  text::heartbeat();
  return wb;
}

Workbook fillMailingLabels(db::Database& db, Book book, const PrintProgress& progress) {
  const BookSpec& spec = bookSpec(book);
  Workbook wb = openTemplate(labelTemplate());
  auto& ws = wb.worksheet(1);
  Recordset rs = openBook(db, book);
  const int postcode = fieldOf(rs, QStringLiteral("郵遞區號"));
  const int address = fieldOf(rs, QStringLiteral("公司地址"));
  const int name = fieldOf(rs, spec.keyField);
  const int contact = fieldOf(rs, QStringLiteral("連絡人"));
  const int number = fieldOf(rs, spec.numberField);
  const int total = rs.recordCount();
  QList<Label> band;
  int top = 2, k = 0;
  for (; !rs.eof(); rs.moveNext(), ++k) {
    top = 2 + kBandRows * (k / 3);
    const int column = 1 + k % 3;
    const Label label = {rs.text(postcode), withoutSemicolons(rs.text(address)),
                         QStringLiteral("    ") + rs.text(name),
                         rs.text(contact) + QStringLiteral("  君 啟     ") + rs.text(number)};
    for (int i = 0; i < kLabelLines; ++i) ws.cell(top + i, column).setValue(label[i]);
    band << label;
    if (column == 3) {
      fitBand(ws, top, band);
      band.clear();
    }
    if (progress) progress(k + 1, total);
  }
  if (!band.isEmpty()) fitBand(ws, top, band);
  // Only the label columns print: a text the spreadsheet program would still run past its label never
  // makes a page of its own.
  if (k > 0) ws.pageSetup().setPrintArea(QStringLiteral("$A$1:$C$%1").arg(top + kBandRows - 1));
  return wb;
}

}  // namespace tavo::records

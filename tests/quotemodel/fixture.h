#pragma once
// Small quotations for the model tests, written the way the quotation file holds them: leaf paths and
// store rows of twelve cells joined by "|". Paths are written relative to the root with "/" between
// names ("A/x" is Ｑ‧A‧x, "" the root).
#include <QString>
#include <QStringList>

#include "quotemodel/quotationdocument.h"
#include "quotemodel/quotationmodel.h"

namespace tavo::quotemodel::test {

inline QString P(const QString& rel) {
  if (rel.isEmpty()) return QuoteTree::RootKey;
  return QuoteTree::RootKey + QuoteTree::PathSeparator + QString(rel).replace(u'/', QuoteTree::PathSeparator);
}

// Loads leaves and rows ("A/x|name|spec|unit|qty|price|amount|cost|costamt|ratio|note|work", fewer cells
// allowed) as the file reader does, and shows the root.
inline void load(QuotationModel& m, const QStringList& leaves, const QStringList& rows) {
  m.beginLoad();
  for (const QString& leaf : leaves) {
    QString parent = QuoteTree::RootKey;
    for (const QString& name : leaf.split(u'/')) {
      const QString key = parent + QuoteTree::PathSeparator + name;
      if (!m.tree().contains(key)) m.tree().addChild(parent, name);
      parent = key;
    }
  }
  for (const QString& row : rows) {
    QStringList cells = row.split(u'|');
    cells[0] = cells[0].isEmpty() && row.startsWith(u'|') ? QString() : P(cells[0]);
    m.store().appendRow(cells);
  }
  m.finishLoad();
}

// The same quotation read into a document as a file would be; the root shown.
inline void load(QuotationDocument& doc, const QStringList& leaves, const QStringList& rows) {
  quotefile::QuotationFileData d;
  for (const QString& leaf : leaves) d.leafPaths << P(leaf);
  for (const QString& row : rows) {
    QStringList cells = row.split(u'|');
    cells[0] = cells[0].isEmpty() && row.startsWith(u'|') ? QString() : P(cells[0]);
    quotefile::FileRow fileRow;
    for (int i = 0; i < int(fileRow.size()) && i < cells.size(); ++i) fileRow[i] = cells[i];
    d.rows << fileRow;
  }
  doc.fromFileData(d);
}

// Column `col` of every view line, or of every store row, in order.
inline QStringList viewColumn(const QuotationModel& m, int col = ColName) {
  QStringList out;
  for (const QuoteLine& line : m.viewLines()) out << line.cell(col);
  return out;
}
inline QStringList storeColumn(const QuotationModel& m, int col = ColName) {
  QStringList out;
  for (const QuoteLine& line : m.store().rows()) out << line.cell(col);
  return out;
}
// Store rows as "relative path:name".
inline QStringList storeBlocks(const QuotationModel& m) {
  QStringList out;
  const QString prefix = QuoteTree::RootKey + QuoteTree::PathSeparator;
  for (const QuoteLine& line : m.store().rows()) {
    QString path = line.cell(ColPath);
    if (path.startsWith(prefix))
      path = path.mid(prefix.size()).replace(QuoteTree::PathSeparator, QStringLiteral("/"));
    out << path + u':' + line.cell(ColName);
  }
  return out;
}

// Types lines into the view of the leaf shown, from row 1 on: each "name|spec|unit|qty|..." (cells 2..).
inline void typeLines(QuotationModel& m, const QStringList& lines, int firstRow = 1) {
  for (int i = 0; i < lines.size(); ++i) {
    const int row = firstRow + i;
    if (row > m.viewRowCount()) m.appendEmptyViewLines(row - m.viewRowCount());
    const QStringList cells = lines.at(i).split(u'|');
    for (int c = 0; c < cells.size(); ++c) m.SetLineCell(row, ColName + c, cells.at(c));
  }
}

}  // namespace tavo::quotemodel::test

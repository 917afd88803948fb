#pragma once
// A 20,000-line quotation in 500 leaves (20 areas of 25 work types, 40 lines each), shared by the
// benchmarks that need a big quotation; other sizes of the same shape for the benchmarks that ask for one.
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationmodel.h"

namespace tavo::bench {

using tavo::quotemodel::QuotationModel;
using tavo::quotemodel::QuoteTree;

constexpr int Areas = 20;
constexpr int TypesPerArea = 25;
constexpr int LinesPerLeaf = 40;

struct QuotationSize {
  int areas = Areas;
  int typesPerArea = TypesPerArea;
  int linesPerLeaf = LinesPerLeaf;
};

inline QString leafPath(int leaf, int typesPerArea = TypesPerArea) {
  return QuoteTree::RootKey + QuoteTree::PathSeparator + QStringLiteral("區域%1").arg(leaf / typesPerArea) +
         QuoteTree::PathSeparator + QStringLiteral("工種%1").arg(leaf % typesPerArea);
}

// Line i of a leaf: name, size, unit, quantity, price, amount, cost, cost amount, ratio, note, work.
inline QStringList lineCells(const QString& path, int i) {
  const int qty = 1 + i % 9;
  return {path,
          QStringLiteral("木作隔間牆 %1").arg(i),
          QStringLiteral("矽酸鈣板 6mm"),
          QStringLiteral("坪"),
          QString::number(qty),
          QStringLiteral("1300"),
          QString::number(qty * 1300),
          QStringLiteral("1000"),
          QString::number(qty * 1000),
          QStringLiteral("1.3"),
          QStringLiteral("含五金"),
          QStringLiteral("木作隔間牆")};
}

// Read as the file reader does: the tree from the leaf paths, then the store row by row.
inline void buildQuotation(QuotationModel& m, QuotationSize size = {}) {
  m.beginLoad();
  for (int a = 0; a < size.areas; ++a) {
    const QString area = m.tree().addChild(QuoteTree::RootKey, QStringLiteral("區域%1").arg(a));
    for (int t = 0; t < size.typesPerArea; ++t) m.tree().addChild(area, QStringLiteral("工種%1").arg(t));
  }
  for (int leaf = 0; leaf < size.areas * size.typesPerArea; ++leaf) {
    const QString path = leafPath(leaf, size.typesPerArea);
    for (int i = 0; i < size.linesPerLeaf; ++i) m.store().appendRow(lineCells(path, i));
  }
  m.finishLoad();
}

// The same quotation as a file holds it, for what starts from a document.
inline quotefile::QuotationFileData buildQuotationFile(QuotationSize size = {}) {
  quotefile::QuotationFileData d;
  d.quoteNumber = QStringLiteral("1151212_");
  d.quoteDate = QStringLiteral("115/12/12");
  for (int leaf = 0; leaf < size.areas * size.typesPerArea; ++leaf) {
    const QString path = leafPath(leaf, size.typesPerArea);
    d.leafPaths << path;
    for (int i = 0; i < size.linesPerLeaf; ++i) {
      const QStringList cells = lineCells(path, i);
      quotefile::FileRow row;
      for (int c = 0; c < int(row.size()) && c < cells.size(); ++c) row[c] = cells[c];
      d.rows << row;
    }
  }
  return d;
}

}  // namespace tavo::bench

#pragma once
// A 20,000-line quotation in 500 leaves (20 areas of 25 work types, 40 lines each), shared by the
// benchmarks that need a big quotation.
#include "quotation/quotationmodel.h"

namespace tavo::bench {

using tavo::quotation::QuotationModel;
using tavo::quotation::QuoteTree;

constexpr int Areas = 20;
constexpr int TypesPerArea = 25;
constexpr int LinesPerLeaf = 40;

inline QString leafPath(int leaf) {
  return QuoteTree::RootKey + QuoteTree::PathSeparator + QStringLiteral("區域%1").arg(leaf / TypesPerArea) +
         QuoteTree::PathSeparator + QStringLiteral("工種%1").arg(leaf % TypesPerArea);
}

// Read as the file reader does: the tree from the leaf paths, then the store row by row.
inline void buildQuotation(QuotationModel& m) {
  m.beginLoad();
  for (int a = 0; a < Areas; ++a) {
    const QString area = m.tree().addChild(QuoteTree::RootKey, QStringLiteral("區域%1").arg(a));
    for (int t = 0; t < TypesPerArea; ++t) m.tree().addChild(area, QStringLiteral("工種%1").arg(t));
  }
  for (int leaf = 0; leaf < Areas * TypesPerArea; ++leaf) {
    const QString path = leafPath(leaf);
    for (int i = 0; i < LinesPerLeaf; ++i) {
      const int qty = 1 + i % 9;
      m.store().appendRow({path, QStringLiteral("木作隔間牆 %1").arg(i), QStringLiteral("矽酸鈣板 6mm"),
                           QStringLiteral("坪"), QString::number(qty), QStringLiteral("1300"),
                           QString::number(qty * 1300), QStringLiteral("1000"), QString::number(qty * 1000),
                           QStringLiteral("1.3"), QStringLiteral("含五金"), QStringLiteral("木作隔間牆")});
    }
  }
  m.finishLoad();
}

}  // namespace tavo::bench

// A 20,000-line quotation in 500 leaves (20 areas of 25 work types, 40 lines each): switching the view
// from leaf to leaf and to the root, the totals of the root's view, and the memory the lines take; the
// same switch through the document, and a typed price with the page-end figures following it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "../shared/main.h"
#include "../shared/quotation20000.h"
#include "platform/text/numbers.h"
#include "quotemodel/quotationdocument.h"
#include "quotemodel/quotationmodel.h"

using namespace tavo::quotemodel;
using namespace tavo::bench;

namespace {

using tavo::bench::buildQuotation;

// The same quotation read into a document, as opening its file does.
void buildQuotation(QuotationDocument& doc) {
  QuotationModel m;
  buildQuotation(m);
  tavo::quotefile::QuotationFileData d;
  d.leafPaths = m.tree().leafPaths();
  for (const QuoteLine& line : m.store().rows()) {
    tavo::quotefile::FileRow row;
    for (int col = ColPath; col <= ColWork; ++col) row[col - 1] = line.cell(col);
    d.rows.append(row);
  }
  doc.fromFileData(d);
}

size_t heapInUse() { return mallinfo2().uordblks; }

// Leaf after leaf, on the model itself or through the document.
template <typename Quotation>
void switchLeafToLeaf(benchmark::State& state, Quotation& q) {
  buildQuotation(q);
  int leaf = 0;
  q.SwitchNodeView(leafPath(leaf));
  for (auto _ : state) {
    leaf = (leaf + 37) % (Areas * TypesPerArea);
    q.SwitchNodeView(leafPath(leaf));
  }
}

void BM_SwitchLeafToLeaf(benchmark::State& state) {
  QuotationModel m;
  switchLeafToLeaf(state, m);
  state.counters["viewLines"] = m.viewRowCount();
}
BENCHMARK(BM_SwitchLeafToLeaf)->Unit(benchmark::kMillisecond);

void BM_SwitchLeafToRoot(benchmark::State& state) {
  QuotationModel m;
  buildQuotation(m);
  int leaf = 0;
  for (auto _ : state) {
    state.PauseTiming();
    leaf = (leaf + 37) % (Areas * TypesPerArea);
    m.SwitchNodeView(leafPath(leaf));
    state.ResumeTiming();
    m.SwitchNodeView(QuoteTree::RootKey);
  }
  state.counters["viewLines"] = m.viewRowCount();
}
BENCHMARK(BM_SwitchLeafToRoot)->Unit(benchmark::kMillisecond);

void BM_SwitchRootToLeaf(benchmark::State& state) {
  QuotationModel m;
  buildQuotation(m);
  int leaf = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.SwitchNodeView(QuoteTree::RootKey);
    leaf = (leaf + 37) % (Areas * TypesPerArea);
    state.ResumeTiming();
    m.SwitchNodeView(leafPath(leaf));
  }
}
BENCHMARK(BM_SwitchRootToLeaf)->Unit(benchmark::kMillisecond);

void BM_UpdateLineTotalsAtRoot(benchmark::State& state) {
  QuotationModel m;
  buildQuotation(m);
  for (auto _ : state) benchmark::DoNotOptimize(m.UpdateLineTotals());
  state.counters["viewLines"] = m.viewRowCount();
}
BENCHMARK(BM_UpdateLineTotalsAtRoot)->Unit(benchmark::kMillisecond);

// The window's node switch: through the document, which tells the views.
void BM_DocumentSwitchLeafToLeaf(benchmark::State& state) {
  QuotationDocument doc;
  switchLeafToLeaf(state, doc);
  state.counters["viewLines"] = doc.model().viewRowCount();
}
BENCHMARK(BM_DocumentSwitchLeafToLeaf)->Unit(benchmark::kMillisecond);

// A price typed on a leaf while the page-end figures are worked out: the line, the view's totals and
// the quotation's figures (fee base 依總價, fee, tax) all follow.
void BM_TypedPriceWithPageEndFollowing(benchmark::State& state) {
  QuotationDocument doc;
  buildQuotation(doc);
  doc.setFeeRate(QuotationDocument::Fee::Design, QStringLiteral("0.05"));
  doc.setCounted(QuotationDocument::Fee::Design, 1);
  doc.RecalcPageEndTotals();
  doc.takeLinesTotalIntoBases();
  doc.SwitchNodeView(leafPath(123));
  int price = 1300;
  for (auto _ : state) {
    price = price == 1300 ? 1400 : 1300;
    doc.setCellAndRecalc(1, ColPrice, QString::number(price));
  }
  state.counters["quotedTotal"] = tavo::text::readNumber(doc.pageEnd().quotedTotal);
}
BENCHMARK(BM_TypedPriceWithPageEndFollowing)->Unit(benchmark::kMillisecond);

// Heap taken by the whole quotation with the root shown: the store and a view of every line.
void BM_MemoryOf20000Lines(benchmark::State& state) {
  double megabytes = 0;
  for (auto _ : state) {
    const size_t before = heapInUse();
    auto m = std::make_unique<QuotationModel>();
    buildQuotation(*m);
    megabytes = double(heapInUse() - before) / (1024.0 * 1024.0);
    state.counters["storeRows"] = m->store().rowCount();
    state.counters["viewLines"] = m->viewRowCount();
  }
  state.counters["MB"] = megabytes;
}
BENCHMARK(BM_MemoryOf20000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::benchmarkMain(argc, argv); }

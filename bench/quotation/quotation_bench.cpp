// A 20,000-line quotation in 500 leaves (20 areas of 25 work types, 40 lines each): switching the view
// from leaf to leaf and to the root, the totals of the root's view, and the memory the lines take.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "../shared/quotation20000.h"
#include "quotation/quotationmodel.h"

using namespace tavo::quotation;
using namespace tavo::bench;

namespace {

size_t heapInUse() { return mallinfo2().uordblks; }

void BM_SwitchLeafToLeaf(benchmark::State& state) {
  QuotationModel m;
  buildQuotation(m);
  int leaf = 0;
  m.SwitchNodeView(leafPath(leaf));
  for (auto _ : state) {
    leaf = (leaf + 37) % (Areas * TypesPerArea);
    m.SwitchNodeView(leafPath(leaf));
  }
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

BENCHMARK_MAIN();

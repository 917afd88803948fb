// Writing and reading a 20,000-line quotation; each must stay under 100 ms.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "quotefile/quotationfile.h"
#include "quotefile_samples.h"

using namespace tavo::quotefile;

namespace {

constexpr int Lines = 20000;

const QuotationFileData& quotation() {
  static const QuotationFileData d = samples::large(Lines);
  return d;
}

void BM_WriteQuotationFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(writeQuotationFile(quotation()));
  state.counters["rows"] = Lines;
}

// The whole save: the bytes, a temporary file and the rename.
void BM_SaveQuotationFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.tvo");
  for (auto _ : state) saveQuotationFile(path, quotation());
}

void BM_ReadQuotationFile(benchmark::State& state) {
  const QByteArray bytes = writeQuotationFile(quotation());
  for (auto _ : state) {
    ReadResult r = readQuotationFile(bytes);
    if (!r.ok() || r.data.rows.size() != Lines) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The whole open: the file read from disk and taken apart.
void BM_OpenQuotationFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.tvo");
  saveQuotationFile(path, quotation());
  for (auto _ : state) benchmark::DoNotOptimize(readQuotationFile(path));
}

}  // namespace

BENCHMARK(BM_WriteQuotationFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveQuotationFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadQuotationFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenQuotationFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

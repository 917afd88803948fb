// Writing and reading a 20,000-line quotation (bar: 10 ms each), beside the same work done the way it was
// done before the direct CP950 tables: the text built whole, searched once for each character the file
// refuses and converted by iconv through UTF-8 (write), iconv's decoding in place of the tables (read).
// Bar: each at most half of its "as before" in the same run (compare the pairs' times).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>

#include "platform/text/text.h"
#include "quotefile/format/quotationfile.h"
#include "quotefile_samples.h"

using namespace tavo::quotefile;

namespace {

constexpr int Lines = 20000;

const QuotationFileData& quotation() {
  static const QuotationFileData d = samples::large(Lines);
  return d;
}

// iconv through UTF-8 both ways, as the text layer converted before it had tables.
QByteArray iconvConvert(const char* to, const char* from, const QByteArray& in) {
  static thread_local iconv_t encode = iconv_open("CP950", "UTF-8");
  static thread_local iconv_t decode = iconv_open("UTF-8", "CP950");
  const iconv_t cd = std::string_view(to) == "CP950" ? encode : decode;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  QByteArray out(in.size() * 3 + 4, Qt::Uninitialized);
  char* src = const_cast<char*>(in.constData());
  size_t inLeft = size_t(in.size());
  char* dst = out.data();
  size_t outLeft = size_t(out.size());
  if (iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) return {};
  out.resize(dst - out.data());
  return out;
}

QString decodeAsBefore(const QByteArray& bytes) {
  return QString::fromUtf8(iconvConvert("UTF-8", "CP950", bytes));
}

// The text of the file, built and checked as the writer did before.
QByteArray writeAsBefore(const QuotationFileData& d) {
  const auto refused = [](const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(u'|');
  };
  QString out;
  qsizetype estimate = 512;
  for (const QString& p : d.leafPaths) estimate += p.size() + 2;
  for (const FileRow& row : d.rows) {
    estimate += 13;
    for (const QString& cell : row) estimate += cell.size();
  }
  out.reserve(estimate);
  const auto line = [&out](QStringView text) {
    out += text;
    out += u"\r\n";
  };
  line(u"0n");
  line(u"[Title]");
  for (const QString* s : {&d.customerName, &d.caseName, &d.salesperson, &d.category, &d.quoteNumber,
                           &d.siteAddress, &d.quoteDate}) {
    if (refused(*s)) return {};
    line(*s);
  }
  line(u"");
  line(u"[Tree]");
  for (const QString& path : d.leafPaths) line(path);
  line(u"");
  line(u"[Grid]");
  for (const FileRow& row : d.rows) {
    for (int c = 0; c < CellCount; ++c) {
      if (refused(row[c])) return {};
      if (c > 0) out += u'|';
      out += row[c];
    }
    out += u"\r\n";
  }
  line(u"");
  line(u"[PageEndPs]");
  for (const QString& note : d.notes) line(note);
  return iconvConvert("CP950", "UTF-8", out.toUtf8());
}

void BM_WriteQuotationFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(writeQuotationFile(quotation()));
  state.counters["rows"] = Lines;
}

void BM_WriteAsBefore(benchmark::State& state) {
  for (auto _ : state) {
    const QByteArray bytes = writeAsBefore(quotation());
    if (bytes.isEmpty()) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(bytes);
  }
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

// The reading of before: the same taking apart, with iconv's decoding in place of the tables' (timed as
// the read, less the tables' decoding, plus iconv's).
void BM_ReadAsBefore(benchmark::State& state) {
  const QByteArray bytes = writeQuotationFile(quotation());
  if (decodeAsBefore(bytes) != tavo::text::fromCp950(bytes)) state.SkipWithError("decodings differ");
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    ReadResult r = readQuotationFile(bytes);
    const qint64 read = timer.nsecsElapsed();
    timer.restart();
    benchmark::DoNotOptimize(tavo::text::fromCp950(bytes));
    const qint64 tables = timer.nsecsElapsed();
    timer.restart();
    benchmark::DoNotOptimize(decodeAsBefore(bytes));
    const qint64 viaIconv = timer.nsecsElapsed();
    state.SetIterationTime(double(read - tables + viaIconv) / 1e9);
    benchmark::DoNotOptimize(r);
  }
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
BENCHMARK(BM_WriteAsBefore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveQuotationFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadQuotationFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAsBefore)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenQuotationFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

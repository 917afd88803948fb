// Writing and reading a 20,000-line quotation (bar: 10 ms each), beside the same work done the way it was
// done before: for the write, the text built whole, searched once for each character the file refuses and
// converted by iconv through UTF-8; for the read, the file decoded whole by iconv and then cut into lines
// and pieces, one row at a time. Bar: each at most half of its "as before" in the same run. The write and
// the read of 1,000, 5,000 and 20,000 lines: 20 times the lines take at most 25 times the processor
// time. Each bar is judged on the median of kRuns runs after one run before the clock.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <time.h>

#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <vector>

#include "../shared/bars.h"
#include "../shared/main.h"
#include "platform/text/text.h"
#include "quotefile/quotationfile.h"
#include "quotefile_samples.h"

using namespace tavo::quotefile;

namespace {

constexpr int Lines = 20000;
constexpr int kRuns = 20;
// 20 times the lines in at most this many times the time.
constexpr double kGrowthBar = 25;

const QuotationFileData& quotation(int lines = Lines) {
  static std::map<int, QuotationFileData> made;
  auto found = made.find(lines);
  if (found == made.end()) found = made.emplace(lines, samples::large(lines)).first;
  return found->second;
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

// The median runs of the write and the read, for the comparison with the same work done as before, and
// the median processor time of a run of each size for the growth: on a shared machine a run of 5 ms is
// far likelier to lose the processor halfway than one of 0.3 ms, which wall time would count as growth.
double writeMs = 0, readMs = 0;
std::map<int, double> writeMsOf, readMsOf;

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The processor time of each run, beside a lap's wall time.
class CpuLap {
 public:
  explicit CpuLap(std::vector<double>& into) : into_(into), start_(threadCpuMs()) {}
  ~CpuLap() { into_.push_back(threadCpuMs() - start_); }
  CpuLap(const CpuLap&) = delete;
  CpuLap& operator=(const CpuLap&) = delete;

 private:
  std::vector<double>& into_;
  double start_;
};

void judgeGrowth(benchmark::State& state, const char* what, std::map<int, double>& msOf, int lines) {
  const auto small = msOf.find(1000);
  if (lines != Lines || small == msOf.end() || small->second <= 0) return;
  tavo::bench::failOver(state, std::string(what) + " of 20,000 lines over 1,000, processor time",
                        msOf[Lines] / small->second, kGrowthBar, "x");
}

void BM_WriteQuotationFile(benchmark::State& state) {
  const int lines = int(state.range(0));
  const QuotationFileData& d = quotation(lines);
  tavo::bench::warmUp([&] { benchmark::DoNotOptimize(writeQuotationFile(d)); });
  tavo::bench::Laps laps;
  std::vector<double> cpuMs;
  for (auto _ : state) {
    const auto lap = laps.lap();
    const CpuLap cpu(cpuMs);
    benchmark::DoNotOptimize(writeQuotationFile(d));
  }
  state.counters["rows"] = lines;
  writeMsOf[lines] = tavo::bench::Laps::medianOf(cpuMs);
  if (lines == Lines) {
    writeMs = laps.median();
    tavo::bench::failSlowerThan(state, "writing 20,000 lines", laps, 10);
  }
  judgeGrowth(state, "writing", writeMsOf, lines);
}

void BM_WriteAsBefore(benchmark::State& state) {
  bool wrote = !writeAsBefore(quotation()).isEmpty();
  tavo::bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    const QByteArray bytes = writeAsBefore(quotation());
    wrote = wrote && !bytes.isEmpty();
    benchmark::DoNotOptimize(bytes);
  }
  if (!wrote) tavo::bench::fail(state, "the write as before failed");
  if (wrote && writeMs > 0)
    tavo::bench::failOver(state, "the write over the write as before", writeMs / laps.median(), 0.5, "x");
}

// The whole save: the bytes, a temporary file and the rename.
void BM_SaveQuotationFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.tvo");
  saveQuotationFile(path, quotation());
  for (auto _ : state) saveQuotationFile(path, quotation());
}

// Reads from the bytes to the rows and the tree, after one before the clock; each result is freed inside
// the timing. A read that fails or loses rows fails the benchmark.
template <class Read>
tavo::bench::Laps timeReads(benchmark::State& state, const QByteArray& bytes, int lines, Read read,
                            std::vector<double>* cpuMs = nullptr) {
  std::vector<double> cpu;
  bool ok = true;
  const auto readOnce = [&] {
    ReadResult r = read(bytes);
    ok = ok && r.ok() && r.data.rows.size() == lines;
    benchmark::DoNotOptimize(r);
  };
  tavo::bench::warmUp(readOnce);
  tavo::bench::Laps laps;
  for (auto _ : state) {
    const auto lap = laps.lap();
    const CpuLap cpuLap(cpu);
    readOnce();
  }
  if (cpuMs) *cpuMs = std::move(cpu);
  if (!ok) tavo::bench::fail(state, "a read failed");
  state.SetBytesProcessed(state.iterations() * bytes.size());
  return laps;
}

void BM_ReadQuotationFile(benchmark::State& state) {
  const int lines = int(state.range(0));
  std::vector<double> cpuMs;
  const tavo::bench::Laps laps = timeReads(
      state, writeQuotationFile(quotation(lines)), lines,
      [](const QByteArray& bytes) { return readQuotationFile(bytes); }, &cpuMs);
  readMsOf[lines] = tavo::bench::Laps::medianOf(cpuMs);
  if (lines == Lines) {
    readMs = laps.median();
    tavo::bench::failSlowerThan(state, "reading 20,000 lines", laps, 10);
  }
  judgeGrowth(state, "reading", readMsOf, lines);
}

// The reading as it was before: the file decoded whole through iconv, then cut into lines and pieces
// on the decoded text, every piece copied into a row of its own, the rows grown one by one.
ReadResult readAsBefore(const QByteArray& bytes) {
  const QString text = decodeAsBefore(bytes);
  qsizetype pos = 0;
  const auto next = [&](QStringView* line) {
    if (pos >= text.size()) return false;
    const qsizetype cr = text.indexOf(u'\r', pos);
    const qsizetype end = cr < 0 ? text.size() : cr;
    *line = QStringView(text).mid(pos, end - pos);
    pos = end;
    if (cr >= 0 && ++pos < text.size() && text.at(pos) == u'\n') ++pos;
    return true;
  };
  ReadResult r;
  QuotationFileData& d = r.data;
  QStringView line;
  next(&line);
  d.olderLayout = line == u"0" || line == u"1";
  next(&line);  // [Title]
  for (QString* field : {&d.customerName, &d.caseName, &d.salesperson, &d.category, &d.quoteNumber,
                         &d.siteAddress, &d.quoteDate})
    if (next(&line)) *field = line.toString();
  next(&line);
  next(&line);  // [Tree]
  while (next(&line) && !line.isEmpty()) d.leafPaths.append(line.toString());
  if (!buildTree(d.leafPaths, &r.nodes)) return r;
  next(&line);  // [Grid]
  const QChar separator = d.olderLayout ? u',' : u'|';
  while (next(&line) && !line.isEmpty() && line != u"[PageEndPs]") {
    FileRow row;
    int column = 0;
    for (QStringView piece : line.tokenize(separator)) {
      row[column] = piece.toString();
      if (++column == CellCount) break;
    }
    d.rows.append(std::move(row));
  }
  next(&line);  // [PageEndPs]
  for (QString& note : d.notes)
    if (next(&line)) note = line.toString();
  return r;
}

void BM_ReadAsBefore(benchmark::State& state) {
  const QByteArray bytes = writeQuotationFile(quotation());
  {
    const ReadResult now = readQuotationFile(bytes);
    const ReadResult before = readAsBefore(bytes);
    if (before.data.rows != now.data.rows || before.data.notes != now.data.notes || before.nodes != now.nodes)
      tavo::bench::fail(state, "the readings differ");
  }
  const tavo::bench::Laps laps = timeReads(state, bytes, Lines, readAsBefore);
  if (readMs > 0)
    tavo::bench::failOver(state, "the read over the read as before", readMs / laps.median(), 0.5, "x");
}

// The whole open: the file read from disk and taken apart.
void BM_OpenQuotationFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.tvo");
  saveQuotationFile(path, quotation());
  benchmark::DoNotOptimize(readQuotationFile(path));
  for (auto _ : state) benchmark::DoNotOptimize(readQuotationFile(path));
}

}  // namespace

BENCHMARK(BM_WriteQuotationFile)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(Lines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns);
BENCHMARK(BM_WriteAsBefore)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_SaveQuotationFile)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_ReadQuotationFile)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(Lines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns);
BENCHMARK(BM_ReadAsBefore)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_OpenQuotationFile)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

int main(int argc, char** argv) { return tavo::bench::benchmarkMain(argc, argv); }

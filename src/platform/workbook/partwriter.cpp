#include "platform/workbook/partwriter.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/workbook/xmlutil.h"

namespace tavo::workbook::detail {

namespace {

// Parts up to this size are compressed in one piece on one thread; larger ones in chunks on several.
constexpr size_t kOnePiece = 2 * kDeflateChunk;
// Fewer rows than this per thread are not worth a thread of their own.
constexpr size_t kRowsPerRun = 128;
// Nor more: a run is one step of the caller's too, and its progress display waits for the step's end.
constexpr size_t kMostRowsPerRun = 1024;
// How much of the text before a run of rows primes its compression: most of what deflate finds to
// repeat in a sheet lies in the rows just above.
constexpr size_t kPrime = 8 * 1024;

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void print(pugi::xml_node node, StringWriter& writer) {
  node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

}  // namespace

// A large sheet written and compressed on several threads: its rows in runs, each run on a thread of
// its own, and the rest of the sheet around them on another. The rows are moved aside for that, a mark
// left in their place, and put back after (also when the writing fails).
class SheetWriter {
 public:
  SheetWriter(pugi::xml_document& doc, pugi::xml_node sheetData, OuterRows outer)
      : doc_(doc), sheetData_(sheetData), outer_(std::move(outer)) {
    for (pugi::xml_node n = sheetData.first_child(); n; n = n.next_sibling()) rows_.push_back(n);
    const size_t total = rowCount();
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Outer rows are written here whatever their number: the document's own writing leaves them out.
    const bool outerRows = outer_.count > 0 || outer_.replace;
    const size_t runs = std::max<size_t>(
        outerRows ? 1 : 0,
        std::min(std::max(cores, (total + kMostRowsPerRun - 1) / kMostRowsPerRun), total / kRowsPerRun));
    if (runs < 2 && !outerRows) return;
    for (size_t i = 0; i < runs; ++i) runStarts_.push_back(total * i / runs);
    stretches_.resize(runs + 2);  // before the rows, the runs, after the rows
    ok_.assign(runs + 1, 0);
    aside_ = doc.append_child(pugi::node_element);
    aside_.set_name("aside");
    for (pugi::xml_node row : rows_) aside_.append_move(row);
    mark_ = sheetData.append_child(pugi::node_pi);
    mark_.set_name(kMark);
  }
  SheetWriter(const SheetWriter&) = delete;
  SheetWriter& operator=(const SheetWriter&) = delete;
  ~SheetWriter() { restore(); }

  bool split() const { return !runStarts_.empty(); }
  size_t jobs() const { return runStarts_.size() + 1; }

  // Job 0 writes the sheet around its rows, job i the rows of run i - 1.
  void job(size_t i) { ok_[i] = i == 0 ? writeAround() : writeRun(i - 1); }

  // The rows back in place, and the sheet's text compressed; when the mark was not found exactly once
  // (a template's own text holding it), the sheet is written and compressed at once instead.
  bool finish(DeflatedText& out) {
    restore();
    if (!std::all_of(ok_.begin(), ok_.end(), [](char ok) { return ok; })) return false;
    if (!markFound_) {
      if (outer_.count > 0 || outer_.replace) outer_.moveIn();
      DeflatedStretch whole;
      if (!deflateStretch({serializeXml(doc_)}, {}, true, whole)) return false;
      out.append(std::move(whole));
      return true;
    }
    for (DeflatedStretch& s : stretches_) out.append(std::move(s));
    return true;
  }

 private:
  static constexpr const char* kMark = "tavo-sheet-rows";

  size_t rowCount() const { return (outer_.replace ? 0 : rows_.size()) + outer_.count; }
  // Row i of the document's, then of the outer ones.
  void printRow(size_t i, StringWriter& writer) const {
    if (outer_.replace)
      outer_.write(i, writer.out);
    else if (i < rows_.size())
      print(rows_[i], writer);
    else
      outer_.write(i - rows_.size(), writer.out);
  }

  // The text of the rows just before row `end`, at least kPrime bytes of it where there are.
  std::string rowsBefore(size_t end) const {
    std::vector<std::string> texts;
    size_t total = 0;
    for (size_t r = end; r > 0 && total < kPrime; --r) {
      StringWriter writer;
      printRow(r - 1, writer);
      total += writer.out.size();
      texts.push_back(std::move(writer.out));
    }
    std::string text;
    text.reserve(total);
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) text += *it;
    return text;
  }

  bool writeAround() {
    // As the document's save writes it: a declaration first unless it has one, then its nodes.
    bool declared = false;
    for (pugi::xml_node n = doc_.first_child(); n && n.type() != pugi::node_element; n = n.next_sibling())
      declared = declared || n.type() == pugi::node_declaration;
    StringWriter writer;
    if (!declared) writer.out = "<?xml version=\"1.0\"?>";
    for (pugi::xml_node n = doc_.first_child(); n; n = n.next_sibling())
      if (n != aside_) print(n, writer);
    const std::string mark = std::string("<?") + kMark + "?>";
    const std::string_view text = writer.out;
    const size_t at = text.find(mark);
    markFound_ = at != std::string_view::npos && text.find(mark, at + 1) == std::string_view::npos;
    if (!markFound_) return true;
    return deflateStretch({text.substr(0, at)}, {}, false, stretches_.front()) &&
           deflateStretch({text.substr(at + mark.size())}, rowsBefore(rowCount()), true, stretches_.back());
  }

  bool writeRun(size_t run) {
    const size_t begin = runStarts_[run];
    const size_t end = run + 1 < runStarts_.size() ? runStarts_[run + 1] : rowCount();
    StringWriter writer;
    for (size_t r = begin; r < end; ++r) printRow(r, writer);
    return deflateStretch({writer.out}, begin > 0 ? rowsBefore(begin) : std::string(), false,
                          stretches_[run + 1]);
  }

  void restore() {
    if (!aside_) return;
    sheetData_.remove_child(mark_);
    for (pugi::xml_node row : rows_) sheetData_.append_move(row);
    doc_.remove_child(aside_);
    aside_ = pugi::xml_node();
  }

  pugi::xml_document& doc_;
  pugi::xml_node sheetData_;
  OuterRows outer_;
  std::vector<pugi::xml_node> rows_;
  std::vector<size_t> runStarts_;
  pugi::xml_node aside_, mark_;
  std::vector<DeflatedStretch> stretches_;
  std::vector<char> ok_;  // per job (not vector<bool>: jobs set theirs at once)
  bool markFound_ = false;
};

PartWriter::PartWriter() = default;
PartWriter::~PartWriter() = default;

bool PartWriter::has(const std::string& name) const {
  return texts_.count(name) || writers_.count(name) || sheets_.count(name);
}

void PartWriter::addText(const std::string& name, std::string text) {
  if (!has(name)) texts_.emplace(name, std::move(text));
}

void PartWriter::addWriter(const std::string& name, std::function<std::string()> write) {
  if (has(name)) return;
  writers_.emplace(name, [write = std::move(write)] {
    std::vector<std::string> pieces;
    pieces.push_back(write());
    return pieces;
  });
}

void PartWriter::addPiecesWriter(const std::string& name, PiecesWriter write) {
  if (!has(name)) writers_.emplace(name, std::move(write));
}

void PartWriter::addSheet(const std::string& name, pugi::xml_document& doc, pugi::xml_node sheetData,
                          OuterRows outer) {
  if (has(name)) return;
  auto sheet = std::make_unique<SheetWriter>(doc, sheetData, std::move(outer));
  if (sheet->split())
    sheets_.emplace(name, std::move(sheet));
  else
    addWriter(name, [&doc] { return serializeXml(doc); });
}

std::optional<std::map<std::string, DeflatedText>> PartWriter::run() {
  // A part compressed in one piece on the thread that has its text, or left for the chunked pass.
  struct Part {
    const std::string* name = nullptr;
    std::vector<std::string> pieces;  // the text, read as their concatenation
    PiecesWriter* write = nullptr;
    DeflatedStretch stretch;
    bool whole = false;  // compressed in one piece
    bool ok = true;
    TextPieces text() const { return {pieces.begin(), pieces.end()}; }
  };
  std::vector<Part> parts;
  for (auto& [name, text] : texts_) {
    Part& part = parts.emplace_back();
    part.name = &name;
    part.pieces.push_back(std::move(text));
  }
  for (auto& [name, write] : writers_) {
    Part& part = parts.emplace_back();
    part.name = &name;
    part.write = &write;
  }

  std::vector<std::function<void()>> jobs;
  for (auto& [name, sheet] : sheets_)
    for (size_t i = 0; i < sheet->jobs(); ++i) jobs.push_back([s = sheet.get(), i] { s->job(i); });
  for (Part& part : parts) {
    jobs.push_back([&part] {
      if (part.write) part.pieces = (*part.write)();
      size_t size = 0;
      for (const std::string& piece : part.pieces) size += piece.size();
      if (size > kOnePiece) return;
      part.whole = true;
      part.ok = deflateStretch(part.text(), {}, true, part.stretch);
    });
  }
  std::atomic<size_t> jobsDone{0};
  // The large parts' compression below counts as one more piece.
  const size_t pieces = jobs.size() + 1;
  runParallel(jobs.size(), [&](size_t i) {
    jobs[i]();
    const size_t done = jobsDone.fetch_add(1) + 1;
    if (progress_) progress_(done, pieces);
  });

  std::map<std::string, DeflatedText> result;
  bool ok = true;
  for (auto& [name, sheet] : sheets_) ok = sheet->finish(result[name]) && ok;
  sheets_.clear();
  std::vector<TextPieces> large;
  std::vector<const std::string*> largeNames;
  for (Part& part : parts) {
    ok = ok && part.ok;
    if (part.whole) {
      result[*part.name].append(std::move(part.stretch));
    } else {
      large.push_back(part.text());
      largeNames.push_back(part.name);
    }
  }
  if (ok && !large.empty()) {
    std::optional<std::vector<DeflatedText>> deflated = deflateTexts(large);
    if (deflated) {
      for (size_t i = 0; i < large.size(); ++i) result[*largeNames[i]] = std::move((*deflated)[i]);
    } else {
      ok = false;
    }
  }
  if (progress_) progress_(pieces, pieces);
  texts_.clear();
  writers_.clear();
  if (!ok) return std::nullopt;
  return result;
}

}  // namespace tavo::workbook::detail

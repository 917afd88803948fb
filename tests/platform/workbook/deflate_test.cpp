// Changed parts are compressed in chunks on several threads and stored as they come: the package must
// still hold every part's exact bytes, readable by any zip reader.
#include "platform/workbook/deflate.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <random>
#include <thread>

#include "package.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/partwriter.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xmlutil.h"
#include "test_support.h"

using namespace tavo::workbook;

namespace {

const QString kTemplate = tavo::test::dataBuildPath(u"/test/測試範本.xlsx");

// Text like a sheet's rows: repetitive, with numbers that change.
std::string sheetLike(size_t size) {
  // Numbers vary as r*37 mod 1009, so the text is not one repeated string. The resize trims the
  // last row, possibly mid-tag, to the exact size.
  std::string s;
  for (int r = 1; s.size() < size; ++r)
    s += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" s=\"3\"><v>" +
         std::to_string(r * 37 % 1009) + "</v></c></row>";
  s.resize(size);
  return s;
}

std::string noise(size_t size) {
  // The fixed seed gives the same bytes on every run. Random bytes hardly compress, so their
  // deflated form is larger than the input.
  std::mt19937 random(7);
  std::string s(size, '\0');
  for (char& ch : s) ch = static_cast<char>(random());
  return s;
}

std::string inflateRaw(const std::string& stream, bool& complete) {
  z_stream z{};
  // Negative window bits read a raw deflate stream with no zlib header, the form zip entries
  // store.
  inflateInit2(&z, -MAX_WBITS);
  std::string out;
  char buffer[1 << 16];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  int result = Z_OK;
  // Each pass fills the 64 KiB buffer as far as it can, and what was written is kept. The loop
  // stops at stream end or at any other result, errors included.
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  // The stream ends where its last block says, and nothing follows it.
  complete = result == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return out;
}

std::string joined(const detail::DeflatedText& d) {
  // The pieces are consecutive parts of one raw stream, so only their concatenation inflates.
  std::string s;
  for (const std::string& p : d.pieces) s += p;
  return s;
}

uint32_t crcOf(std::string_view s) {
  // crc32 started from 0 over the uncompressed bytes, the value a zip entry records.
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// The text cut into pieces at the given lengths (the rest as a last piece).
detail::TextPieces cut(const std::string& text, std::vector<size_t> lengths) {
  // Makes views into text: for "abcdef" and lengths {3, 0}, the pieces are "abc", "" and "def".
  // The text must outlive them.
  detail::TextPieces pieces;
  size_t at = 0;
  for (size_t n : lengths) {
    pieces.push_back(std::string_view(text).substr(at, n));
    at += n;
  }
  pieces.push_back(std::string_view(text).substr(at));
  return pieces;
}

TEST(Deflate, EveryTextComesBackWholeWhateverItsChunksAndPieces) {
  constexpr size_t chunk = 40000;  // above the 32 KiB a chunk looks back on, so both cases occur
  // Sizes: 200123 bytes make five full chunks and a short sixth, 120000 exactly three, and the
  // noise ends five bytes into a third.
  const std::string big = sheetLike(5 * chunk + 123);
  const std::string exact = sheetLike(3 * chunk);
  const std::string random = noise(2 * chunk + 5);
  const std::string small = sheetLike(1000);
  const std::string empty;
  const struct {
    const char* name;
    const std::string& text;
    std::vector<size_t> pieces;
  } cases[] = {
      {"empty", empty, {}},
      {"empty pieces only", empty, {0, 0}},
      {"shorter than a chunk", small, {}},
      {"exactly one chunk", exact, {}},  // cut below to one chunk's length
      {"exactly three chunks", exact, {}},
      {"several chunks in one piece", big, {}},
      {"pieces crossing chunk ends", big, {chunk - 1, 2, chunk * 2, 17}},
      {"a dictionary spread over small pieces", big, {chunk - 100, 50, 0, 30, 20, 1000}},
      {"empty pieces between", big, {0, chunk, 0, 0, chunk}},
      {"incompressible, output larger than input", random, {chunk + 1}},
  };
  // Kept in a named vector, so the view pushed below points into a string that lives through the
  // deflating.
  std::vector<std::string> oneChunk = {exact.substr(0, chunk)};
  std::vector<detail::TextPieces> texts;
  for (const auto& c : cases) {
    if (std::string_view(c.name) == "exactly one chunk")
      texts.push_back({oneChunk[0]});
    else
      texts.push_back(cut(c.text, c.pieces));
  }
  // The result is checked for a value before use and then holds one entry per text, in order.
  const auto deflated = detail::deflateTexts(texts, chunk);
  ASSERT_TRUE(deflated);
  ASSERT_EQ(deflated->size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::string expected;
    for (std::string_view p : texts[i]) expected += p;
    const detail::DeflatedText& d = (*deflated)[i];
    bool complete = false;
    // Per text, the checks cover the inflated bytes, a stream ending exactly at its last byte, the
    // length, the CRC, and the compressed size as the sum of the pieces.
    EXPECT_EQ(inflateRaw(joined(d), complete), expected);
    EXPECT_TRUE(complete);
    EXPECT_EQ(d.size, expected.size());
    EXPECT_EQ(d.crc, crcOf(expected));
    EXPECT_EQ(d.compressedSize(), joined(d).size());
    // One piece per chunk and never zero: the 200123-byte text gives 6, and an empty text still
    // gives 1.
    EXPECT_EQ(d.pieces.size(), std::max<size_t>(1, (expected.size() + chunk - 1) / chunk));
  }
}

TEST(Deflate, ChunkedTextsCompressAsWellAsOneStream) {
  // Each chunk looks back into the one before: cut without that, a sheet would grow noticeably.
  const std::string text = sheetLike(3 << 20);
  // Deflated with the default chunk size; the check for more than 8 pieces below shows the text
  // really was cut.
  const auto deflated = detail::deflateTexts({{text}});
  ASSERT_TRUE(deflated);
  z_stream z{};
  // The reference is the same text as one raw stream at level 1.
  deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
  // deflateBound leaves room for all output, so a single Z_FINISH call must end the stream.
  std::string whole(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(whole.data());
  z.avail_out = static_cast<uInt>(whole.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  const double single = static_cast<double>(z.total_out);
  deflateEnd(&z);
  EXPECT_GT((*deflated)[0].pieces.size(), 8u);
  // The chunked output may be at most 1% larger than the single stream.
  EXPECT_LT(static_cast<double>((*deflated)[0].compressedSize()), single * 1.01);
}

TEST(Deflate, TasksRunOnceEachAlsoFromSeveralCallersAndFromWithinATask) {
  constexpr size_t kTasks = 200;
  // The counters are atomic because tasks run on several threads; each must end at exactly 1,
  // neither skipped nor repeated.
  auto check = [](size_t tasks, const std::function<void(size_t)>& more) {
    std::vector<std::atomic<int>> ran(tasks);
    detail::runParallel(tasks, [&](size_t i) {
      ++ran[i];
      more(i);
    });
    for (size_t i = 0; i < tasks; ++i) EXPECT_EQ(ran[i].load(), 1) << i;
  };
  std::vector<std::thread> callers;
  // Four threads call runParallel at once, 20 rounds each. Tasks 0, 50, 100 and 150 each start a
  // nested run of 10 tasks from inside a task.
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&] {
      for (int round = 0; round < 20; ++round)
        check(kTasks, [&](size_t i) {
          if (i % 50 == 0) check(10, [](size_t) {});
        });
    });
  for (std::thread& t : callers) t.join();
}

TEST(Deflate, ATaskThatThrowsIsReportedAfterTheOthersRan) {
  std::vector<int> ran(50, 0);
  EXPECT_THROW(detail::runParallel(ran.size(),
                                   [&](size_t i) {
                                     ran[i] = 1;
                                     if (i == 7) throw std::runtime_error("failed");
                                   }),
               std::runtime_error);
  // Task 7 throws, yet all 50 set their flag before the exception reaches the caller.
  EXPECT_EQ(std::count(ran.begin(), ran.end(), 1), 50);
}

// A worksheet document of the given rows; head comes before its root, before and after around its rows.
std::string worksheetXml(int rows, const std::string& head, const std::string& before,
                         const std::string& after) {
  // A head placed before the root element lets cases run with and without an XML declaration.
  std::string xml = head + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                    "<dimension ref=\"A1\"/>" + before + "<sheetData>";
  for (int r = 1; r <= rows; ++r) {
    xml += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>";
    // Every seventh row holds escaped characters, so serialising must keep the entities.
    xml += r % 7 == 0 ? "a &amp; b &lt; \"c\"" : "項目 " + std::to_string(r);
    xml +=
        "</t></is></c><c r=\"B" + std::to_string(r) + "\"><v>" + std::to_string(r * 3.25) + "</v></c></row>";
    // Comments every 500 rows put nodes other than rows inside the sheet data.
    if (r % 500 == 0) xml += "<!-- a note between rows -->";
  }
  return xml + "</sheetData>" + after + "</worksheet>";
}

TEST(PartWriter, ASheetWrittenInRunsIsTheDocumentsTextAndTheDocumentStaysAsItWas) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const struct {
    const char* name;
    std::string xml;
    bool secondThread = false;  // written from a thread other than the one that read the document
  } cases[] = {
      {"many rows", worksheetXml(3000, declaration, "", "<pageMargins left=\"0.7\"/>")},
      {"many rows, from a second thread", worksheetXml(3000, declaration, "", ""), true},
      {"no declaration", worksheetXml(3000, "", "", "")},
      // The mark of where the rows go appears in the template's own text: written at once instead.
      {"the mark before the rows",
       worksheetXml(2000, declaration, "<sheetPr><![CDATA[<?tavo-sheet-rows?>]]></sheetPr>", "")},
      {"the mark after the rows",
       worksheetXml(2000, declaration, "", "<extLst><![CDATA[<?tavo-sheet-rows?>]]></extLst>")},
      {"few rows", worksheetXml(20, declaration, "", "")},
      {"no rows", worksheetXml(0, declaration, "", "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(c.xml.data(), c.xml.size(), detail::kParseFlags));
    // Serialised before the writer runs: the part must match this text, and serialising again
    // afterwards must give it too, so writing leaves the document as it was.
    const std::string expected = detail::serializeXml(doc);
    detail::PartWriter writer;
    // The writer gets the whole document together with its sheetData node.
    writer.addSheet("xl/worksheets/sheet1.xml", doc, doc.child("worksheet").child("sheetData"));
    std::optional<std::map<std::string, detail::DeflatedText>> parts;
    if (c.secondThread)
      std::thread([&] { parts = writer.run(); }).join();
    else
      parts = writer.run();
    ASSERT_TRUE(parts);
    const detail::DeflatedText& d = parts->at("xl/worksheets/sheet1.xml");
    bool complete = false;
    EXPECT_EQ(inflateRaw(joined(d), complete), expected);
    EXPECT_TRUE(complete);
    EXPECT_EQ(d.crc, crcOf(expected));
    EXPECT_EQ(d.size, expected.size());
    EXPECT_EQ(detail::serializeXml(doc), expected);
  }
}

TEST(PartWriter, EveryKindOfPartComesBackAndTheFirstOfANameStands) {
  pugi::xml_document sheet;
  const std::string xml = worksheetXml(1500, "", "", "");
  ASSERT_TRUE(sheet.load_buffer(xml.data(), xml.size(), detail::kParseFlags));
  const std::string big = sheetLike(3 * detail::kDeflateChunk + 5);
  detail::PartWriter writer;
  // A name added twice keeps its first source: a.xml is the writer's text, not the later text or
  // pieces, and b.xml stays text, not the sheet.
  writer.addWriter("a.xml", [] { return std::string("<written/>"); });
  writer.addText("a.xml", "<text/>");
  writer.addText("b.xml", "<text/>");
  writer.addSheet("b.xml", sheet, sheet.child("worksheet").child("sheetData"));
  writer.addText("big.xml", big);
  writer.addWriter("bigWritten.xml", [&] { return big; });
  // An empty part must still be a complete stream that inflates to nothing.
  writer.addText("empty.xml", "");
  writer.addSheet("sheet.xml", sheet, sheet.child("worksheet").child("sheetData"));
  // Pieces cut anywhere, empty ones too, read as their concatenation, whether the part is compressed
  // whole or in chunks.
  writer.addPiecesWriter("pieces.xml", [] { return std::vector<std::string>{"<a>", "", "x</a", ">"}; });
  writer.addPiecesWriter("bigPieces.xml", [&] {
    // Pieces of 7 bytes, none, one chunk and the rest put their ends away from chunk ends.
    return std::vector<std::string>{big.substr(0, 7), "", big.substr(7, detail::kDeflateChunk),
                                    big.substr(7 + detail::kDeflateChunk)};
  });
  writer.addPiecesWriter("a.xml", [] { return std::vector<std::string>{"<late/>"}; });
  const auto parts = writer.run();
  ASSERT_TRUE(parts);
  const std::map<std::string, std::string> expected = {
      {"a.xml", "<written/>"},    {"b.xml", "<text/>"},  {"big.xml", big},
      {"bigWritten.xml", big},    {"empty.xml", ""},     {"sheet.xml", detail::serializeXml(sheet)},
      {"pieces.xml", "<a>x</a>"}, {"bigPieces.xml", big}};
  // Eight distinct names, so the duplicates added no extra parts.
  ASSERT_EQ(parts->size(), expected.size());
  for (const auto& [name, text] : expected) {
    SCOPED_TRACE(name);
    const detail::DeflatedText& d = parts->at(name);
    bool complete = false;
    EXPECT_EQ(inflateRaw(joined(d), complete), text);
    EXPECT_TRUE(complete);
    EXPECT_EQ(d.crc, crcOf(text));
  }
}

// A zip reader other than libzip checks the package, where one is installed.
void checkWithOtherReaders(const QString& path) {
  // Each check is skipped when its program is absent. -tqq tests every entry quietly, and a
  // nonzero exit fails.
  if (!QStandardPaths::findExecutable("unzip").isEmpty()) {
    const tavo::test::ProgramRun unzip = tavo::test::runProgram("unzip", {"-tqq", path});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.out.toStdString() << unzip.err.toStdString();
  }
  if (!QStandardPaths::findExecutable("python3").isEmpty()) {
    const tavo::test::ProgramRun python = tavo::test::runProgram(
        "python3",
        {"-c", "import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)", path});
    EXPECT_EQ(python.exitCode, 0) << python.err.toStdString();
  }
}

TEST(Deflate, APackageOfChangedPartsHoldsEveryPartExactly) {
  // Parts empty, on a chunk's end, over several chunks and in several blocks, beside the template's own.
  QFile file(kTemplate);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  detail::Book book;
  book.bytes = file.readAll();
  // The zip is opened read-only over the bytes the book itself holds.
  book.source = zip_source_buffer_create(book.bytes.constData(), book.bytes.size(), 0, nullptr);
  ASSERT_TRUE(book.source);
  book.zip = zip_open_from_source(book.source, ZIP_RDONLY, nullptr);
  ASSERT_TRUE(book.zip);
  // Three full chunks plus 999 bytes, split into pieces of 1000, one chunk and the rest, so piece
  // ends fall away from chunk ends.
  const std::string sheet = sheetLike(3 * detail::kDeflateChunk + 999);
  std::map<std::string, std::string> parts = {
      {"xl/empty.xml", ""},
      {"xl/exact.xml", sheetLike(2 * detail::kDeflateChunk)},
      {"xl/small.xml", "<a/>"},
      {"xl/noise.bin", noise(detail::kDeflateChunk + 1)},
  };
  std::map<std::string, std::vector<std::string>> sheetParts = {
      {"xl/worksheets/sheet1.xml",
       {sheet.substr(0, 1000), sheet.substr(1000, detail::kDeflateChunk),
        sheet.substr(1000 + detail::kDeflateChunk)}},
      {"xl/worksheets/none.xml", {}},
  };
  // Each named part is written into the package beside the template's other parts; a sheet given
  // an empty piece list reads back as an empty part.
  const QByteArray package = book.pack(parts, sheetParts, {});
  QTemporaryDir dir;
  const QString path = tavo::test::writeFile(dir.filePath("包.xlsx"), package);

  const auto saved = tavo::test::readPackage(path);
  auto expect = [&](const std::string& name, const std::string& bytes) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(saved.count(name));
    const auto& part = saved.at(name);
    EXPECT_EQ(part.bytes.toStdString(), bytes);
    EXPECT_EQ(part.crc, crcOf(bytes));
  };
  for (const auto& [name, bytes] : parts) expect(name, bytes);
  expect("xl/worksheets/sheet1.xml", sheet);
  expect("xl/worksheets/none.xml", "");
  // Under a quarter of the input shows the sheet was stored compressed, not as is.
  EXPECT_LT(saved.at("xl/worksheets/sheet1.xml").compressedSize, sheet.size() / 4);
  // The template's parts not replaced are there as they were.
  for (const auto& [name, part] : tavo::test::readPackage(kTemplate)) {
    // Template parts not replaced must keep their exact bytes.
    if (sheetParts.count(name) || parts.count(name)) continue;
    SCOPED_TRACE(name);
    ASSERT_TRUE(saved.count(name));
    EXPECT_EQ(saved.at(name).bytes, part.bytes);
  }
  checkWithOtherReaders(path);
}

TEST(Deflate, ABigSheetSavedOnSeveralThreadsReadsBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("大表.xlsx");
  {
    Workbook wb = Workbook::open(kTemplate);
    Worksheet& ws = wb.worksheet(1);
    // 4000 rows of three cells make the largest part longer than one chunk, as checked below.
    for (int r = 1; r <= 4000; ++r) {
      ws.cell(r, 1).setValue(QStringLiteral("項目 %1").arg(r));
      ws.cell(r, 2).setValue(r * 1.5);
      ws.cell(r, 3).setValue(QStringLiteral("說明"));
    }
    wb.saveAs(path);
  }
  const auto saved = tavo::test::readPackage(path);
  const auto sheet = std::max_element(saved.begin(), saved.end(), [](const auto& a, const auto& b) {
    return a.second.bytes.size() < b.second.bytes.size();
  });
  EXPECT_GT(static_cast<size_t>(sheet->second.bytes.size()), detail::kDeflateChunk);
  // Every stored CRC must match the bytes read back for its part.
  for (const auto& [name, part] : saved) {
    SCOPED_TRACE(name);
    EXPECT_EQ(part.crc, crcOf(part.bytes.toStdString()));
  }
  Workbook back = Workbook::open(path);
  Worksheet& ws = back.worksheet(1);
  // Rows spread from the first to the last are read back after reopening.
  for (int r : {1, 2, 999, 2500, 4000}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(ws.cell(r, 1).value().toString(), QStringLiteral("項目 %1").arg(r));
    EXPECT_DOUBLE_EQ(ws.cell(r, 2).value().toDouble(), r * 1.5);
    EXPECT_EQ(ws.cell(r, 3).value().toString(), QStringLiteral("說明"));
  }
  checkWithOtherReaders(path);
}

}  // namespace

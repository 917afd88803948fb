// Fuzz target of the workbook layer. The first byte chooses the input: even, the rest is a whole
// package as a file would hold it; odd, the rest changes the parts of a small valid workbook (kept,
// replaced, or with bytes spliced in), puts them in another entry order and packs them into a valid
// zip. Either way the workbook is opened, read, edited as the prints edit it (values, formats, merges,
// inserted rows, copies, page breaks and settings), saved and opened again. Refusals are WorkbookErrors;
// anything else (a crash, a sanitizer report, another exception, a saved package of valid parts that
// does not open again) is a finding.
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/workbook/workbook.h"

using namespace tavo::workbook;

namespace {

// Reads the fuzzed bytes front to back; past the end every read gives zeros.
class Input {
 public:
  // Reading starts at the first byte; pos_ only grows, and every read checks it against size_
  // first.
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Two bytes combine into one value below 65536; past the end the missing bytes count as zero.
  unsigned number16() { return byte() | (unsigned(byte()) << 8); }
  std::string bytes(size_t count) {
    // Clamps the count to what is left: with size 10 and pos 7, a request for 5 gives 3 bytes, and
    // at or past the end it gives none.
    count = std::min(count, size_ - std::min(pos_, size_));
    std::string s(reinterpret_cast<const char*>(data_ + pos_), count);
    pos_ += count;
    return s;
  }
  // The length comes from two bytes, modulo 4096, so a text holds at most 4095 bytes, and fewer
  // near the end.
  std::string text() { return bytes(number16() % 4096); }
  // Takes everything not yet read and marks the input as used up, so empty() is true afterwards.
  QByteArray rest() {
    const size_t from = std::min(pos_, size_);
    pos_ = size_;
    return QByteArray(reinterpret_cast<const char*>(data_ + from), static_cast<qsizetype>(size_ - from));
  }
  // A row: mostly near the top, sometimes at the sheet's last rows.
  int row() {
    const unsigned v = number16();
    // With the high bit set, the row is one of the last 128 (0x8005 gives 1048571). Otherwise it
    // is 1 to 64 (70 gives 7). This reaches both the bound checks and the skeleton's filled rows.
    return v & 0x8000 ? 1048576 - int(v & 0x7f) : 1 + int(v % 64);
  }
  int column() {
    const uint8_t v = byte();
    // With the high bit set, the column is one of the last 16 (0x83 gives 16381). Otherwise it is
    // 1 to 12 (13 gives 2), which covers the skeleton's columns A to F and a few past them.
    return v & 0x80 ? 16384 - (v & 0x0f) : 1 + v % 12;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

using Parts = std::vector<std::pair<std::string, std::string>>;

// The spreadsheet namespace shared by the workbook, sheet, shared-string and style parts below.
const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A valid eight-part package with two sheets. It holds shared and inline strings, one of them rich
// text, plus plain, shared and cross-sheet formulas, a boolean, a merge, a custom row height and
// column width, a number format with alignment, a manual row break, and a print area and print
// titles on the first sheet. The edits and mutations start from these.
Parts skeleton() {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  return {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
           ct + "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + ct +
           "worksheet+xml\"/><Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + ct +
           "worksheet+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + ct +
           "sharedStrings+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"" + ct +
           "styles+xml\"/></Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
       "Type=\"" +
           rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMain + "\" xmlns:r=\"" +
           "http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
           "<sheet name=\"封面\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"明細\" sheetId=\"2\" "
           "r:id=\"rId2\"/>"
           "</sheets><definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">"
           "封面!$A$1:$F$20</definedName><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">"
           "封面!$1:$2</definedName></definedNames></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
           "worksheet\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
           "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId4\" Type=\"" + rel +
           "styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMain +
           "\"><dimension ref=\"A1:F20\"/><sheetFormatPr defaultRowHeight=\"15\"/>"
           "<cols><col min=\"1\" max=\"2\" width=\"9\" style=\"1\" customWidth=\"1\"/></cols><sheetData>"
           "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c></row>"
           "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c><c r=\"B3\"><v>2.5</v></c>"
           "<c r=\"C3\"><f>B3*2</f><v>5</v></c><c r=\"D3\" t=\"inlineStr\"><is><t>甲</t></is></c></row>"
           "<row r=\"4\"><c r=\"C4\"><f t=\"shared\" ref=\"C4:C5\" si=\"0\">B4*2</f><v>0</v></c></row>"
           "<row r=\"5\"><c r=\"C5\"><f t=\"shared\" si=\"0\"/><v>0</v></c><c r=\"E5\" "
           "t=\"b\"><v>1</v></c></row>"
           "<row r=\"20\"><c r=\"C20\"><f>SUM(C3:C19)</f></c></row></sheetData>"
           "<mergeCells count=\"1\"><mergeCell ref=\"A1:F1\"/></mergeCells>"
           "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/>"
           "<pageSetup scale=\"90\"/><rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"19\" "
           "max=\"16383\" man=\"1\"/></rowBreaks></worksheet>"},
      {"xl/worksheets/sheet2.xml",
       std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMain +
           "\"><sheetData><row r=\"2\"><c "
           "r=\"B2\"><f>封面!C20+'封面'!B3</f></c></row></sheetData></worksheet>"},
      {"xl/sharedStrings.xml",
       std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kMain +
           "\" count=\"2\" "
           "uniqueCount=\"2\"><si><t>報價單</t></si><si><r><t>客戶</t></r><r><t>：</t></r></si></sst>"},
      {"xl/styles.xml",
       std::string("<?xml version=\"1.0\"?><styleSheet xmlns=\"") + kMain +
           "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0\"/></numFmts>"
           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
           "patternType=\"gray125\"/></fill></fills><borders "
           "count=\"1\"><border><left/><right/><top/><bottom/>"
           "<diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
           "fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
           "xfId=\"0\" "
           "applyNumberFormat=\"1\"><alignment horizontal=\"center\"/></xf></cellXfs></styleSheet>"},
  };
}

// The skeleton with each part kept, replaced or spliced, in a fuzzed entry order.
Parts fuzzedParts(Input& in) {
  Parts parts = skeleton();
  for (auto& [name, xml] : parts) {
    // One byte per part picks its fate: 0 keeps it, 1 replaces it with fuzzed text, 2 splices text
    // in, and 3 cuts bytes out.
    switch (in.byte() % 4) {
      case 1:
        xml = in.text();
        break;
      case 2: {
        // Taken modulo size + 1 so the splice can land right after the last byte, and so an
        // emptied part still works.
        const size_t at = in.number16() % (xml.size() + 1);
        xml.insert(at, in.text());
        break;
      }
      case 3: {
        const size_t at = in.number16() % (xml.size() + 1);
        // Removes up to 63 bytes; std::string::erase stops at the string's end when fewer remain.
        xml.erase(at, in.number16() % 64);
        break;
      }
      default:
        break;
    }
  }
  // Swaps each slot with one at or after it, so the divisor is never zero: with 8 parts, i = 0 and
  // a byte of 10, part 0 trades places with part 2. The reader then meets the parts in an order
  // the skeleton does not fix.
  for (size_t i = 0; i < parts.size(); ++i) std::swap(parts[i], parts[i + in.byte() % (parts.size() - i)]);
  return parts;
}

QByteArray zipped(const Parts& parts) {
  zip_error_t error;
  zip_error_init(&error);
  // The archive is written into an empty memory buffer rather than a file.
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* za = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!za) abort();
  // zip_close releases the archive's sources. The extra reference keeps the buffer alive so the
  // finished bytes can be read back, and it is freed at the end.
  zip_source_keep(target);
  for (const auto& [name, xml] : parts) {
    // The buffer is not copied or freed by libzip (freep 0), so parts must stay alive until
    // zip_close, which happens within this call.
    zip_source_t* s = zip_source_buffer(za, xml.data(), xml.size(), 0);
    const zip_int64_t index = s ? zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    // Stored: deflating every part of every input would be most of the run's time.
    if (index < 0 || zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
      abort();
  }
  // Only here is the archive actually written into target; before this the buffer is still empty.
  if (zip_close(za) != 0) abort();
  QByteArray bytes;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(target, &st) != 0 || zip_source_open(target) != 0) abort();
  // The stat gives the archive's full size, so one read fills the array exactly; a short read
  // aborts.
  bytes.resize(static_cast<qsizetype>(st.size));
  if (zip_source_read(target, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) abort();
  zip_source_close(target);
  zip_source_free(target);
  return bytes;
}

// Calls each getter on rows 1 to 8 and columns 1 to 6 of every sheet, which covers the skeleton's
// filled cells A1 to E5. The results are discarded: only a crash or an exception counts.
void readAll(Workbook& wb) {
  for (int s = 1; s <= wb.worksheetCount(); ++s) {
    Worksheet& ws = wb.worksheet(s);
    for (int r = 1; r <= 8; ++r)
      for (int c = 1; c <= 6; ++c) {
        Range cell = ws.cell(r, c);
        cell.value();
        cell.text();
        cell.formula();
        cell.numberFormat();
        cell.horizontalAlignment();
        cell.font().bold();
        cell.border(Side::Bottom);
        cell.mergeArea();
      }
    ws.mergedRanges();
    ws.hPageBreaks().positions();
    ws.vPageBreaks().positions();
    ws.rowHeight(3);
    PageSetup setup = ws.pageSetup();
    setup.zoom();
    setup.printArea();
    setup.printTitleRows();
    setup.printTitleColumns();
  }
}

// One edit as the prints make them; refusals of the arguments are expected.
void edit(Input& in, Workbook& wb) {
  // Picks any of the workbook's sheets, from 1 to the count.
  Worksheet& ws = wb.worksheet(1 + in.byte() % wb.worksheetCount());
  const int r = in.row(), c = in.column();
  // Ten kinds of edit; 9 falls to the default.
  switch (in.byte() % 10) {
    case 0:
      // Up to 15 bytes, which need not be valid UTF-8.
      ws.cell(r, c).setValue(QString::fromUtf8(in.bytes(in.byte() % 16)));
      break;
    case 1: {
      double v = 0;
      const std::string raw = in.bytes(sizeof v);
      // Fewer than 8 bytes leave the rest of v zero. Any bit pattern is allowed, including NaN and
      // infinities.
      std::memcpy(&v, raw.data(), raw.size());
      ws.cell(r, c).setValue(v);
      break;
    }
    case 2:
      // Inserting 1 to 4 rows at one of the last rows pushes content past the sheet's end, which
      // the layer must refuse or handle.
      ws.insertRows(r, 1 + in.byte() % 4);
      break;
    case 3:
      // A source of up to 4 by 3 cells, copied to a freshly drawn cell that may overlap it or sit
      // at the sheet's edge.
      ws.range(r, c, r + in.byte() % 4, c + in.byte() % 3).copyTo(ws.cell(in.row(), in.column()));
      break;
    case 4:
      // From 1 by 1 up to 3 by 3; a single cell and merges overlapping the existing A1:F1 are both
      // possible.
      ws.range(r, c, r + in.byte() % 3, c + in.byte() % 3).merge();
      break;
    case 5:
      ws.range(r, c, r + 1, c + 1).setBorders();
      ws.cell(r, c).setNumberFormat(QStringLiteral("0%"));
      ws.cell(r, c).font().setBold(true);
      ws.cell(r, c).setHorizontalAlignment(HAlign::Right);
      break;
    case 6:
      ws.hPageBreaks().add(r);
      break;
    case 7:
      // Any short text as a print area, usually not a valid reference.
      ws.pageSetup().setPrintArea(QString::fromUtf8(in.bytes(in.byte() % 16)));
      break;
    case 8:
      // Heights from 0 to 255.
      ws.setRowHeight(r, in.byte());
      break;
    default:
      // Unmerges three columns of one row, which may cut through a merge, and then clears the
      // first cell.
      ws.range(r, c, r, c + 2).unmerge();
      ws.cell(r, c).clearContents();
      break;
  }
}

QString scratch(const char* name) {
  static const QString folder = [] {
    // Memory-backed /dev/shm is used when it is writable, so the two file writes of each run stay
    // off disk.
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string t = std::string(base) + "/tavo3-fuzz-XXXXXX";
    // mkdtemp replaces the XXXXXX in place. The folder is made once per process and every input
    // reuses it.
    if (!mkdtemp(t.data())) abort();
    return QString::fromStdString(t);
  }();
  return folder + QLatin1Char('/') + QLatin1String(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // The low bit of the first byte picks the mode.
  const bool packed = in.byte() & 1;
  // Unpacked, rest() takes every remaining byte, so no edits follow. Packed, fuzzedParts uses what
  // it needs and the leftover bytes drive the edits.
  const QByteArray bytes = packed ? zipped(fuzzedParts(in)) : in.rest();
  const QString input = scratch("in.xlsx"), output = scratch("out.xlsx");
  {
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) abort();
  }
  // Each input starts without the previous input's saved file.
  QFile::remove(output);
  try {
    Workbook wb = Workbook::open(input);
    readAll(wb);
    // At most 24 edits, stopping early when the input runs out.
    for (int n = 0; n < 24 && !in.empty(); ++n) {
      try {
        edit(in, wb);
      } catch (const WorkbookError& e) {
        // Only argument refusals are expected per edit. Any other kind leaves the loop and is
        // treated as a refusal of the whole input by the outer catch.
        if (e.kind() != WorkbookError::Kind::BadArgument) throw;
      }
    }
    wb.saveAs(output);
  } catch (const WorkbookError&) {
    return 0;  // refused: a damaged package, or a sheet outside the bounds
  }
  // What was saved opens again and reads, as far as the template's parts read.
  try {
    Workbook back = Workbook::open(output);
    readAll(back);
  } catch (const WorkbookError& e) {
    // A package built from the skeleton may fail to reopen only as NotWorkbook; any other kind is
    // a finding. A raw package may fail to reopen in any WorkbookError way. Any other exception
    // type escapes the fuzz target.
    if (packed && e.kind() != WorkbookError::Kind::NotWorkbook) abort();
  }
  return 0;
}

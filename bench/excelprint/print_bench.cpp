// Every spreadsheet print entry on a 1,000-line quotation (5 areas of 10 work types, 20 lines each) and a
// sta.mdb as first start creates it: from the entry's options to the saved .xlsx, through the whole print
// frame. In the same run the same workbook is written from scratch with libxlsxwriter, the practical floor
// for writing it: every cell the print wrote, with every style record it uses in full (font, fill,
// alignment, number format, borders), its merged areas, row heights, column widths and page breaks, read
// from the print's saved package; saved and synced as the print saves its own, as many times as the entry
// runs. A floor that writes other cells than the print is an error. Each entry compares its median run
// with the floor's median run, like with like, so that one slow run of either side (the machine is
// shared) does not move it. Bar: 1.5x the floor by processor time, 1.3x for the continuous sheet at 1,000
// lines; a miss is an error; the ratio by wall time is reported beside it. Every print must sync its saved
// file and nothing else (the statistics are scratch rows), and must not trim the heap: any other sync and any
// trim is an error. The area covers also run on 60 areas, a cover of three pages; the continuous sheet and
// the cost cover also on 20,000 lines (20 areas of 25 work types), where a step that grows faster than the
// lines shows. The placeholder pass alone, over both sheets of the estimate template with the delivered
// ranges, is timed beside them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "../shared/bars.h"
#include "../shared/main.h"
#include "../shared/quotation20000.h"
#include "../shared/trimcount.h"
#include "excelprint/placeholders.h"
#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "platform/db/db.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/quotationdocument.h"
#include "shell/core/firstStartDatabases.h"
#include "synccount.h"

using namespace tavo::excelprint;

namespace {

constexpr double kBarRatio = 1.5;
constexpr double kContinuousBarRatio = 1.3;
constexpr int kRuns = 15;
constexpr int kLongRuns = 5;

double median(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  const size_t n = runs.size();
  return n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
}

class BenchHost : public PrintHost {
 public:
  QString templatePath;
  bool spreadsheetProgramInstalled() override { return true; }
  std::optional<QString> chooseTemplate(const PrintPreset&) override { return templatePath; }
  tavo::shell::Company readCompany() override {
    return {"築夢室內設計", "台北市信義路一段1號", "02-2345-6789", "02-2345-6780",
            "12345678",     "info@example.tw"};
  }
};

struct Fixture {
  QTemporaryDir home;
  std::shared_ptr<tavo::db::Database> sta;
  tavo::quotemodel::QuotationDocument document;
  explicit Fixture(tavo::bench::QuotationSize size) {
    qputenv("TAVO3_HOME", home.path().toUtf8());
    qputenv("TAVO3_NO_OPEN", "1");
    const QString path = home.path() + "/sta.mdb";
    tavo::shell::createDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
    sta = tavo::shell::openDeliveredDatabase(tavo::shell::DeliveredDatabase::Statistics, path);
    document.fromFileData(tavo::bench::buildQuotationFile(size));
  }
  static Fixture& get() {
    static Fixture f({5, 10, 20});
    return f;
  }
  static Fixture& twentyThousandLines() {
    static Fixture f({});
    return f;
  }
  // 60 areas: a cover of three pages.
  static Fixture& longCover() {
    static Fixture f({60, 2, 5});
    return f;
  }
};

// The parts of a saved package by name.
class Package {
 public:
  explicit Package(const std::string& path) {
    int error = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
  }
  ~Package() {
    if (zip_) zip_close(zip_);
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;
  std::string part(const std::string& name) const {
    std::string data;
    zip_file_t* file = zip_ ? zip_fopen(zip_, name.c_str(), 0) : nullptr;
    if (!file) return data;
    char chunk[64 * 1024];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, chunk, sizeof chunk)) > 0) data.append(chunk, size_t(got));
    zip_fclose(file);
    return data;
  }
  // Loaded into doc; false when the part is missing or not XML.
  bool load(const std::string& name, pugi::xml_document& doc) const {
    const std::string xml = part(name);
    return !xml.empty() && doc.load_buffer(xml.data(), xml.size());
  }

 private:
  zip_t* zip_ = nullptr;
};

// ST_BorderStyle in its own order, which is libxlsxwriter's.
uint8_t lxwBorder(std::string_view style) {
  static const char* const styles[] = {"none",
                                       "thin",
                                       "medium",
                                       "dashed",
                                       "dotted",
                                       "thick",
                                       "double",
                                       "hair",
                                       "mediumDashed",
                                       "dashDot",
                                       "mediumDashDot",
                                       "dashDotDot",
                                       "mediumDashDotDot",
                                       "slantDashDot"};
  for (uint8_t i = 0; i < std::size(styles); ++i)
    if (style == styles[i]) return i;
  return LXW_BORDER_NONE;
}

uint8_t lxwHorizontal(std::string_view a) {
  if (a == "left") return LXW_ALIGN_LEFT;
  if (a == "center") return LXW_ALIGN_CENTER;
  if (a == "right") return LXW_ALIGN_RIGHT;
  if (a == "fill") return LXW_ALIGN_FILL;
  if (a == "justify") return LXW_ALIGN_JUSTIFY;
  if (a == "centerContinuous") return LXW_ALIGN_CENTER_ACROSS;
  if (a == "distributed") return LXW_ALIGN_DISTRIBUTED;
  return LXW_ALIGN_NONE;
}

uint8_t lxwVertical(std::string_view a) {
  if (a == "top") return LXW_ALIGN_VERTICAL_TOP;
  if (a == "center") return LXW_ALIGN_VERTICAL_CENTER;
  if (a == "justify") return LXW_ALIGN_VERTICAL_JUSTIFY;
  if (a == "distributed") return LXW_ALIGN_VERTICAL_DISTRIBUTED;
  if (a == "bottom") return LXW_ALIGN_VERTICAL_BOTTOM;
  return LXW_ALIGN_NONE;
}

// "FF102030" -> 0x102030; -1 for a theme or indexed colour, which the floor leaves out.
long rgbOf(pugi::xml_node color) {
  const char* rgb = color.attribute("rgb").value();
  if (!*rgb) return -1;
  return std::strtol(std::strlen(rgb) == 8 ? rgb + 2 : rgb, nullptr, 16);
}

// "C12" -> row 12, column 3.
std::pair<int, int> cellRef(std::string_view ref) {
  int column = 0, row = 0;
  size_t i = 0;
  for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i)
    column = column * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
  for (; i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])); ++i)
    row = row * 10 + (ref[i] - '0');
  return {row, column};
}

// What the floor writes of a result, read from its package before the clock starts: every cell the
// print wrote (a value, a formula or only a style), every style record the cells use with all that
// libxlsxwriter can say of it (font name, size, weight, slant, underline and colour, fill, horizontal and
// vertical alignment, wrapping, shrinking, indent, number format, the four borders with their colours),
// merged areas, row heights, column widths and page breaks.
struct FloorBook {
  struct Style {
    std::string fontName;
    double size = 11;
    bool bold = false, italic = false, strike = false;
    uint8_t underline = 0;
    long fontColor = -1;
    uint8_t pattern = 0;
    long fillColor = -1;
    uint8_t horizontal = LXW_ALIGN_NONE, vertical = LXW_ALIGN_NONE;
    bool wrap = false, shrink = false;
    int indent = 0, rotation = 0;
    int numberFormatIndex = 0;
    std::string numberFormat;  // a code of the package's own, else the built-in index
    uint8_t borders[4] = {};   // left, right, top, bottom
    long borderColors[4] = {-1, -1, -1, -1};
  };
  struct Cell {
    int row, column, style;  // style: index into styles
    enum Kind { Blank, Number, Text, Formula } kind;
    double value;
    std::string text;  // text, or the formula
  };
  struct Row {
    int row;
    double height;
  };
  struct Column {
    int first, last;
    double width;
  };
  struct Sheet {
    std::vector<Cell> cells;
    std::vector<std::array<int, 4>> merges;
    std::vector<Row> heights;
    std::vector<Column> columns;
    std::vector<lxw_row_t> rowBreaks;
    std::vector<lxw_col_t> columnBreaks;
  };
  std::vector<Style> styles;
  std::vector<Sheet> sheets;

  explicit FloorBook(const QString& result) {
    const Package package(result.toStdString());
    readStyles(package);
    std::vector<std::string> strings;
    pugi::xml_document sst;
    if (package.load("xl/sharedStrings.xml", sst)) {
      for (pugi::xml_node si : sst.child("sst").children("si")) {
        std::string text = si.child("t").text().get();
        for (pugi::xml_node run : si.children("r")) text += run.child("t").text().get();
        strings.push_back(std::move(text));
      }
    }
    // The worksheets in the workbook's order.
    pugi::xml_document workbook, rels;
    package.load("xl/workbook.xml", workbook);
    package.load("xl/_rels/workbook.xml.rels", rels);
    for (pugi::xml_node sheetNode : workbook.child("workbook").child("sheets").children("sheet")) {
      const std::string id = sheetNode.attribute("r:id").value();
      std::string target;
      for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
        if (id == r.attribute("Id").value()) target = r.attribute("Target").value();
      if (target.empty()) continue;
      pugi::xml_document doc;
      if (!package.load(target.starts_with('/') ? target.substr(1) : "xl/" + target, doc)) continue;
      sheets.push_back(readSheet(doc.child("worksheet"), strings));
    }
  }

  void readStyles(const Package& package) {
    pugi::xml_document doc;
    package.load("xl/styles.xml", doc);
    const pugi::xml_node sheet = doc.child("styleSheet");
    std::map<int, std::string> codes;
    for (pugi::xml_node f : sheet.child("numFmts").children("numFmt"))
      codes[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
    std::vector<pugi::xml_node> fonts, fills, borders;
    for (pugi::xml_node f : sheet.child("fonts").children("font")) fonts.push_back(f);
    for (pugi::xml_node f : sheet.child("fills").children("fill")) fills.push_back(f);
    for (pugi::xml_node b : sheet.child("borders").children("border")) borders.push_back(b);
    for (pugi::xml_node xf : sheet.child("cellXfs").children("xf")) {
      Style st;
      const size_t font = xf.attribute("fontId").as_uint(), fill = xf.attribute("fillId").as_uint(),
                   border = xf.attribute("borderId").as_uint();
      if (font < fonts.size()) {
        const pugi::xml_node f = fonts[font];
        st.fontName = f.child("name").attribute("val").value();
        st.size = f.child("sz").attribute("val").as_double(11);
        st.bold = f.child("b") && f.child("b").attribute("val").as_bool(true);
        st.italic = f.child("i") && f.child("i").attribute("val").as_bool(true);
        st.strike = f.child("strike") && f.child("strike").attribute("val").as_bool(true);
        if (f.child("u")) {
          const std::string_view u = f.child("u").attribute("val").value();
          st.underline = u == "double" ? LXW_UNDERLINE_DOUBLE : LXW_UNDERLINE_SINGLE;
        }
        st.fontColor = rgbOf(f.child("color"));
      }
      if (fill < fills.size()) {
        const pugi::xml_node p = fills[fill].child("patternFill");
        if (std::string_view(p.attribute("patternType").value()) == "solid") {
          st.pattern = LXW_PATTERN_SOLID;
          st.fillColor = rgbOf(p.child("fgColor"));
        }
      }
      if (border < borders.size()) {
        const char* sides[] = {"left", "right", "top", "bottom"};
        for (int i = 0; i < 4; ++i) {
          const pugi::xml_node side = borders[border].child(sides[i]);
          st.borders[i] = lxwBorder(side.attribute("style").value());
          st.borderColors[i] = rgbOf(side.child("color"));
        }
      }
      const pugi::xml_node a = xf.child("alignment");
      st.horizontal = lxwHorizontal(a.attribute("horizontal").value());
      st.vertical = lxwVertical(a.attribute("vertical").value());
      st.wrap = a.attribute("wrapText").as_bool();
      st.shrink = a.attribute("shrinkToFit").as_bool();
      st.indent = a.attribute("indent").as_int();
      st.rotation = a.attribute("textRotation").as_int();
      const int numFmt = xf.attribute("numFmtId").as_int();
      if (auto code = codes.find(numFmt); code != codes.end())
        st.numberFormat = code->second;
      else
        st.numberFormatIndex = numFmt;
      styles.push_back(std::move(st));
    }
  }

  Sheet readSheet(pugi::xml_node ws, const std::vector<std::string>& strings) const {
    Sheet sheet;
    for (pugi::xml_node c : ws.child("cols").children("col"))
      if (c.attribute("width"))
        sheet.columns.push_back(
            {c.attribute("min").as_int(), c.attribute("max").as_int(), c.attribute("width").as_double()});
    for (pugi::xml_node row : ws.child("sheetData").children("row")) {
      const int r = row.attribute("r").as_int();
      if (row.attribute("ht")) sheet.heights.push_back({r, row.attribute("ht").as_double()});
      for (pugi::xml_node c : row.children("c")) {
        const auto [cellRow, column] = cellRef(c.attribute("r").value());
        Cell out{cellRow, column, c.attribute("s").as_int(), Cell::Blank, 0, {}};
        const std::string_view type = c.attribute("t").value();
        const pugi::xml_node v = c.child("v");
        if (c.child("f")) {
          out.kind = Cell::Formula;
          out.text = std::string("=") + c.child("f").text().get();
          out.value = v.text().as_double();
        } else if (type == "s" && v) {
          out.kind = Cell::Text;
          const size_t i = v.text().as_uint();
          if (i < strings.size()) out.text = strings[i];
        } else if (type == "inlineStr") {
          out.kind = Cell::Text;
          out.text = c.child("is").child("t").text().get();
        } else if ((type == "str" || type == "e") && v) {
          out.kind = Cell::Text;
          out.text = v.text().get();
        } else if (v) {
          out.kind = Cell::Number;
          out.value = v.text().as_double();
        }
        sheet.cells.push_back(std::move(out));
      }
    }
    for (pugi::xml_node m : ws.child("mergeCells").children("mergeCell")) {
      const std::string ref = m.attribute("ref").value();
      const size_t colon = ref.find(':');
      if (colon == std::string::npos) continue;
      const auto [r1, c1] = cellRef(std::string_view(ref).substr(0, colon));
      const auto [r2, c2] = cellRef(std::string_view(ref).substr(colon + 1));
      sheet.merges.push_back({r1, c1, r2, c2});
    }
    for (pugi::xml_node b : ws.child("rowBreaks").children("brk"))
      sheet.rowBreaks.push_back(lxw_row_t(b.attribute("id").as_uint()));
    for (pugi::xml_node b : ws.child("colBreaks").children("brk"))
      sheet.columnBreaks.push_back(lxw_col_t(b.attribute("id").as_uint()));
    sheet.rowBreaks.push_back(0);  // the lists' ends
    sheet.columnBreaks.push_back(0);
    return sheet;
  }

  size_t cellCount() const {
    size_t n = 0;
    for (const Sheet& s : sheets) n += s.cells.size();
    return n;
  }

  // Writes the workbook and syncs it, as the print saves its own.
  void write(const std::string& path) const {
    lxw_workbook* wb = workbook_new(path.c_str());
    std::vector<lxw_format*> formats;
    for (const Style& st : styles) {
      lxw_format* f = workbook_add_format(wb);
      if (!st.fontName.empty()) format_set_font_name(f, st.fontName.c_str());
      format_set_font_size(f, st.size);
      if (st.bold) format_set_bold(f);
      if (st.italic) format_set_italic(f);
      if (st.strike) format_set_font_strikeout(f);
      if (st.underline) format_set_underline(f, st.underline);
      if (st.fontColor >= 0) format_set_font_color(f, lxw_color_t(st.fontColor));
      if (st.pattern) {
        format_set_pattern(f, st.pattern);
        if (st.fillColor >= 0) format_set_bg_color(f, lxw_color_t(st.fillColor));
      }
      if (st.horizontal != LXW_ALIGN_NONE) format_set_align(f, st.horizontal);
      if (st.vertical != LXW_ALIGN_NONE) format_set_align(f, st.vertical);
      if (st.wrap) format_set_text_wrap(f);
      if (st.shrink) format_set_shrink(f);
      if (st.indent) format_set_indent(f, uint8_t(st.indent));
      if (st.rotation) format_set_rotation(f, int16_t(st.rotation));
      if (!st.numberFormat.empty())
        format_set_num_format(f, st.numberFormat.c_str());
      else if (st.numberFormatIndex)
        format_set_num_format_index(f, uint8_t(st.numberFormatIndex));
      format_set_left(f, st.borders[0]);
      format_set_right(f, st.borders[1]);
      format_set_top(f, st.borders[2]);
      format_set_bottom(f, st.borders[3]);
      if (st.borderColors[0] >= 0) format_set_left_color(f, lxw_color_t(st.borderColors[0]));
      if (st.borderColors[1] >= 0) format_set_right_color(f, lxw_color_t(st.borderColors[1]));
      if (st.borderColors[2] >= 0) format_set_top_color(f, lxw_color_t(st.borderColors[2]));
      if (st.borderColors[3] >= 0) format_set_bottom_color(f, lxw_color_t(st.borderColors[3]));
      formats.push_back(f);
    }
    for (const Sheet& sheet : sheets) {
      lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
      for (const Column& c : sheet.columns)
        worksheet_set_column(ws, lxw_col_t(c.first - 1), lxw_col_t(c.last - 1), c.width, nullptr);
      for (const Row& r : sheet.heights) worksheet_set_row(ws, lxw_row_t(r.row - 1), r.height, nullptr);
      for (const auto& m : sheet.merges)
        worksheet_merge_range(ws, lxw_row_t(m[0] - 1), lxw_col_t(m[1] - 1), lxw_row_t(m[2] - 1),
                              lxw_col_t(m[3] - 1), "", nullptr);
      for (const Cell& c : sheet.cells) {
        // Every cell the print wrote, an unstyled blank too: with the workbook's first format.
        lxw_format* f = formats[size_t(c.style) < formats.size() ? size_t(c.style) : 0];
        const auto row = lxw_row_t(c.row - 1);
        const auto column = lxw_col_t(c.column - 1);
        switch (c.kind) {
          case Cell::Number:
            worksheet_write_number(ws, row, column, c.value, f);
            break;
          case Cell::Text:
            if (!c.text.empty()) {
              worksheet_write_string(ws, row, column, c.text.c_str(), f);
              break;
            }
            [[fallthrough]];
          case Cell::Blank:
            worksheet_write_blank(ws, row, column, f);
            break;
          case Cell::Formula:
            worksheet_write_formula_num(ws, row, column, c.text.c_str(), f, c.value);
            break;
        }
      }
      if (sheet.rowBreaks.size() > 1)
        worksheet_set_h_pagebreaks(ws, const_cast<lxw_row_t*>(sheet.rowBreaks.data()));
      if (sheet.columnBreaks.size() > 1)
        worksheet_set_v_pagebreaks(ws, const_cast<lxw_col_t*>(sheet.columnBreaks.data()));
    }
    workbook_close(wb);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
};

// Wall and processor time of one run, in ms.
struct Clock {
  QElapsedTimer wall;
  qint64 cpuStart = cpuNs();
  Clock() { wall.start(); }
  static qint64 cpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
  }
  double wallMs() const { return wall.nsecsElapsed() / 1e6; }
  double cpuMs() const { return (cpuNs() - cpuStart) / 1e6; }
};

// One print of the entry; its saved path, or none when it did not save. Counts the syncs other than the
// saved file's own (on the file before it is named in output/), and the heap trims.
std::optional<QString> printOnce(Fixture& f, const PrintEntryRow& row, BenchHost& host, int* otherSyncs,
                                 int* trims) {
  tavo::test::startCountingSyncs();
  const int trimsBefore = tavo::bench::heapTrims();
  std::optional<QString> saved;
  {
    PrintInput input{
        f.document, entryOptions(row, {}, false, false, f.document.model().NoAreaLevel), {}, false, {}};
    const PrintResult result = runPrint(row.procedure, input, f.sta.get(), std::nullopt, {}, host);
    if (result.status == PrintStatus::Saved) saved = result.savedPath;
  }
  *trims += tavo::bench::heapTrims() - trimsBefore;
  if (!saved) return std::nullopt;
  const QStringList synced = tavo::test::syncedFiles();
  const QString folder = QFileInfo(f.home.path() + "/output").canonicalFilePath() + QLatin1Char('/');
  *otherSyncs += int(synced.size()) - 1;
  for (const QString& file : synced)
    if (!file.startsWith(folder)) ++*otherSyncs;
  return saved;
}

// Each iteration prints the entry (the benchmark's time) and then, outside it, writes the floor of the
// same workbook, so that both sides of the ratio see the same moment of a shared machine.
void runEntry(benchmark::State& state, Fixture& f, PrintEntry entry, const char* on) {
  const PrintEntryRow& row = printEntry(entry);
  BenchHost host;
  host.templatePath = QStringLiteral(TAVO3_DATA_BUILD_DIR "/") + row.folder + QLatin1Char('/') +
                      QString::fromUtf8(row.templateName);
  const QString output = f.home.path() + "/output";
  int otherSyncs = 0, trims = 0;
  const std::optional<QString> first = printOnce(f, row, host, &otherSyncs, &trims);
  if (!first) {
    tavo::bench::fail(state, "the print did not save");
    tavo::bench::passOver(state);
    return;
  }
  const FloorBook floor(*first);
  const std::string floorPath = (f.home.path() + "/floor.xlsx").toStdString();
  // The floor is the print's own workbook only if it writes every cell the print wrote.
  floor.write(floorPath);
  const size_t floorCells = FloorBook(QString::fromStdString(floorPath)).cellCount();
  QDir(output).removeRecursively();
  std::vector<double> wall, cpu, floorWall, floorCpu;
  bool everySaved = true;
  for (auto _ : state) {
    {
      const Clock clock;
      const std::optional<QString> saved = printOnce(f, row, host, &otherSyncs, &trims);
      wall.push_back(clock.wallMs());
      cpu.push_back(clock.cpuMs());
      everySaved = everySaved && saved;
    }
    state.PauseTiming();
    QDir(output).removeRecursively();
    const Clock clock;
    floor.write(floorPath);
    floorWall.push_back(clock.wallMs());
    floorCpu.push_back(clock.cpuMs());
    state.ResumeTiming();
  }
  if (!everySaved) tavo::bench::fail(state, "the print did not save");
  if (wall.empty() || floorWall.empty()) return;
  const double ratio = median(wall) / median(floorWall);
  const double cpuRatio = median(cpu) / median(floorCpu);
  state.counters["median_ms"] = median(wall);
  state.counters["floor_ms"] = median(floorWall);
  state.counters["ratio"] = ratio;
  state.counters["cpu_ratio"] = cpuRatio;
  state.counters["slowest_ms"] = *std::max_element(wall.begin(), wall.end());
  state.counters["cells"] = double(floor.cellCount());
  state.counters["other_syncs"] = otherSyncs;
  state.counters["trims"] = trims;
  std::fprintf(stderr,
               "%-22s print %6.1f ms (cpu %6.1f), floor %6.1f ms (cpu %6.1f): %.2fx by wall, %.2fx by cpu; "
               "%zu cells (floor %zu), %d other syncs, %d trims\n",
               row.name, median(wall), median(cpu), median(floorWall), median(floorCpu), ratio, cpuRatio,
               floor.cellCount(), floorCells, otherSyncs, trims);
  if (floorCells != floor.cellCount())
    tavo::bench::fail(state, "the floor wrote other cells than the print");
  else if (otherSyncs != 0)
    tavo::bench::fail(state, "a sync other than the saved file's own");
  else if (trims != 0)
    tavo::bench::fail(state, "a print trimmed the heap");
  else
    tavo::bench::failOver(state, std::string(row.name) + on + " print over its floor by cpu", cpuRatio,
                          entry == PrintEntry::mPscon && *on == '\0' ? kContinuousBarRatio : kBarRatio, "x");
}

void BM_PrintEntry(benchmark::State& state, PrintEntry entry) { runEntry(state, Fixture::get(), entry, ""); }
void BM_LongCover(benchmark::State& state, PrintEntry entry) {
  runEntry(state, Fixture::longCover(), entry, " on 60 areas");
}

void BM_TwentyThousandLines(benchmark::State& state, PrintEntry entry) {
  runEntry(state, Fixture::twentyThousandLines(), entry, " at 20,000 lines");
}

void BM_PlaceholderPass(benchmark::State& state) {
  const QString templatePath = QStringLiteral(TAVO3_DATA_BUILD_DIR "/PrintQ/報價單.xlsx");
  BenchHost host;
  Fixture& f = Fixture::get();
  const PlaceholderValues values = placeholderValues(
      f.document.header(), splitDateParts(f.document.header().quoteDate), host.readCompany());
  for (auto _ : state) {
    state.PauseTiming();
    tavo::workbook::Workbook book = tavo::workbook::Workbook::open(templatePath);
    state.ResumeTiming();
    replaceTemplatePlaceholders(PlaceholderScan::CoverAndDetail, book, {}, false, values);
    benchmark::DoNotOptimize(book);
  }
}
BENCHMARK(BM_PlaceholderPass)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  for (const PrintEntryRow& row : printEntries())
    benchmark::RegisterBenchmark((std::string("BM_PrintEntry/") + row.name).c_str(), BM_PrintEntry, row.entry)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRuns);
  // The area covers on 60 areas, over three cover pages.
  for (const PrintEntry entry : {PrintEntry::mPa, PrintEntry::mPac, PrintEntry::mPas})
    benchmark::RegisterBenchmark((std::string("BM_LongCover/") + printEntry(entry).name).c_str(),
                                 BM_LongCover, entry)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRuns);
  for (const PrintEntry entry : {PrintEntry::mPscon, PrintEntry::mPac})
    benchmark::RegisterBenchmark((std::string("BM_TwentyThousandLines/") + printEntry(entry).name).c_str(),
                                 BM_TwentyThousandLines, entry)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kLongRuns);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return tavo::bench::benchmarkMain(argc, argv); }

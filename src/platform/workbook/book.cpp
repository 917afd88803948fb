// The package: reading the template, finding its parts, writing the changed ones back.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>

#include "platform/text/failureReason.h"
#include "platform/text/heartbeat.h"
#include "platform/text/memory.h"
#include "platform/text/paths.h"
#include "platform/workbook/deflate.h"
#include "platform/workbook/filewrite.h"
#include "platform/workbook/handover.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/partwriter.h"
#include "platform/workbook/xmlutil.h"

namespace tavo::workbook {

using namespace detail;

WorkbookError::WorkbookError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind) {}

namespace detail {

void fail(WorkbookError::Kind kind, const QString& message) { throw WorkbookError(kind, message); }

namespace {

constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kContentTypes = "[Content_Types].xml";
// Far larger packages or parts are damaged. The save refuses to write beyond the same caps, so that
// every file it writes opens again.
constexpr qint64 kMaxPackageSize = qint64(1) << 30;
constexpr zip_uint64_t kMaxPartSize = zip_uint64_t(1) << 30;

constexpr std::initializer_list<const char*> kWorkbookOrder = {"fileVersion",    "fileSharing",
                                                               "workbookPr",     "workbookProtection",
                                                               "bookViews",      "sheets",
                                                               "functionGroups", "externalReferences",
                                                               "definedNames",   "calcPr",
                                                               "oleSize",        "customWorkbookViews",
                                                               "pivotCaches",    "smartTagPr",
                                                               "smartTagTypes",  "webPublishing",
                                                               "fileRecoveryPr", "webPublishObjects",
                                                               "extLst"};

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string folderOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string relsOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  return folder + "_rels/" + part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
}

// The part a relationship target names, relative to the part that holds the relationship.
std::string resolveTarget(const std::string& fromPart, std::string target) {
  std::string path = target.starts_with('/') ? target.substr(1) : folderOf(fromPart) + target;
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string segment = path.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& s : segments) result += (result.empty() ? "" : "/") + s;
  return result;
}

pugi::xml_attribute relationshipId(pugi::xml_node node) {
  if (pugi::xml_attribute a = node.attribute("r:id")) return a;
  for (pugi::xml_attribute a : node.attributes())
    if (endsWith(a.name(), ":id")) return a;
  return {};
}

// A changed part, compressed, as libzip reads it: it reports the data as deflated, with the sizes and
// CRC, so libzip copies it into the archive without compressing it again.
struct CompressedPart {
  const DeflatedText* text = nullptr;
  size_t piece = 0;
  size_t at = 0;
  time_t mtime = std::time(nullptr);
  zip_error_t error{};
};

zip_int64_t readCompressed(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  CompressedPart& part = *static_cast<CompressedPart*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      part.piece = 0;
      part.at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      zip_uint64_t done = 0;
      auto* to = static_cast<char*>(data);
      const std::vector<std::string>& pieces = part.text->pieces;
      while (done < length && part.piece < pieces.size()) {
        const std::string& piece = pieces[part.piece];
        const size_t n = static_cast<size_t>(std::min<zip_uint64_t>(length - done, piece.size() - part.at));
        std::memcpy(to + done, piece.data() + part.at, n);
        done += n;
        part.at += n;
        if (part.at == piece.size()) {
          ++part.piece;
          part.at = 0;
        }
      }
      return static_cast<zip_int64_t>(done);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      if (length < sizeof(zip_stat_t)) return -1;
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                  ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
      st->size = part.text->size;
      st->comp_size = part.text->compressedSize();
      st->comp_method = ZIP_CM_DEFLATE;
      st->crc = part.text->crc;
      st->encryption_method = ZIP_EM_NONE;
      st->mtime = part.mtime;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
      if (length < sizeof(zip_file_attributes_t)) return -1;
      auto* attributes = static_cast<zip_file_attributes_t*>(data);
      // As libzip marks what it deflates itself: version 2.0, the fastest kind of deflate.
      attributes->valid |= ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
      attributes->version_needed = 20;
      attributes->general_purpose_bit_flags = 2 << 1;
      attributes->general_purpose_bit_mask = 0x0006;
      return sizeof(zip_file_attributes_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&part.error, data, length);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
      return -1;
  }
}

// The archive's progress as it is closed, into the stretch from..to of the save's meter.
struct PackProgress {
  SaveMeter* meter;
  int from, to;
};

void packProgress(zip_t*, double done, void* state) {
  const auto* p = static_cast<const PackProgress*>(state);
  p->meter->reach(p->from, p->to, done, 1);
}

QByteArray packArchive(zip_t* zip, const std::map<std::string, DeflatedText>& changed,
                       const std::set<std::string>& removed, const PackProgress* progress = nullptr) {
  const QString tooLarge = QStringLiteral("活頁簿內容過大，無法存檔");
  for (const auto& [name, text] : changed)
    if (text.size > kMaxPartSize) fail(WorkbookError::Kind::Io, tooLarge);
  // The saved package is a new archive in a buffer of its own, written entry by entry in the template's
  // order whatever that order is. Parts the program did not change are copied compressed as they are,
  // straight from the template's archive, which stays open until the new one is closed. Changed parts
  // come compressed, in buffers that outlive the archive; libzip stores them as they are.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* out = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!out) {
    if (target) zip_source_free(target);
    fail(WorkbookError::Kind::Io, QStringLiteral("無法建立活頁簿內容"));
  }
  zip_source_keep(target);  // read after the archive is closed

  std::map<std::string, CompressedPart> compressed;  // read by libzip until the archive is closed
  for (const auto& [name, text] : changed) compressed[name].text = &text;
  std::set<std::string> written;
  // Adds one entry; a changed part comes compressed, an unchanged one keeps its bytes and its method.
  auto add = [&](const std::string& name, zip_int64_t from) {
    if (removed.count(name) || !written.insert(name).second) return true;
    zip_source_t* s = nullptr;
    zip_int32_t method = ZIP_CM_DEFAULT;  // the method the source reports
    zip_uint32_t level = 0;
    if (auto it = compressed.find(name); it != compressed.end()) {
      s = zip_source_function(out, readCompressed, &it->second);
    } else if (from >= 0) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(zip, static_cast<zip_uint64_t>(from), 0, &st) != 0) return false;
      method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : ZIP_CM_STORE;
      s = zip_source_zip(out, zip, static_cast<zip_uint64_t>(from), 0, 0, -1);
    }
    if (!s) return false;
    const zip_int64_t index = zip_file_add(out, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(s);
      return false;
    }
    return method == ZIP_CM_DEFAULT ||
           zip_set_file_compression(out, static_cast<zip_uint64_t>(index), method, level) == 0;
  };
  bool ok = true;
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; ok && i < entries; ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    ok = name && add(name, i);
  }
  for (const auto& [name, text] : changed) ok = ok && add(name, -1);
  if (progress && progress->meter)
    zip_register_progress_callback_with_state(out, 0.01, packProgress, nullptr,
                                              const_cast<PackProgress*>(progress));
  if (!ok || zip_close(out) != 0) {
    zip_discard(out);
    zip_source_free(target);
    fail(WorkbookError::Kind::Io, QStringLiteral("無法組成活頁簿內容"));
  }
  QByteArray result;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(target, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(target) == 0) {
    result.resize(static_cast<qsizetype>(st.size));
    const zip_int64_t got = zip_source_read(target, result.data(), st.size);
    zip_source_close(target);
    if (got != static_cast<zip_int64_t>(st.size)) result.clear();
  }
  zip_source_free(target);
  if (result.isEmpty()) fail(WorkbookError::Kind::Io, QStringLiteral("無法組成活頁簿內容"));
  if (result.size() > kMaxPackageSize) fail(WorkbookError::Kind::Io, tooLarge);
  return result;
}

}  // namespace

Book::~Book() {
  if (zip) zip_discard(zip);  // frees the source too
}

bool Book::hasPart(const std::string& name) const {
  if (removedParts.count(name)) return false;
  return extraParts.count(name) || zip_name_locate(zip, name.c_str(), 0) >= 0;
}

std::string Book::readPart(const std::string& name) const {
  if (auto it = extraParts.find(name); it != extraParts.end()) return it->second;
  zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
  if (index < 0) index = zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return {};
  // The size the archive's directory claims is checked against a cap before anything is read, and the
  // part grows by what is actually read: a damaged directory can make neither a huge allocation.
  const QString unreadable =
      QStringLiteral("不是活頁簿檔案（內容無法讀取：%1）：%2").arg(qstr(name.c_str()), path);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
    fail(WorkbookError::Kind::NotWorkbook, unreadable);
  std::string data;
  zip_file_t* file = zip_fopen_index(zip, index, 0);
  if (!file) fail(WorkbookError::Kind::NotWorkbook, unreadable);
  char chunk[64 * 1024];
  zip_int64_t got = 0;
  while ((got = zip_fread(file, chunk, sizeof chunk)) > 0 && data.size() + got <= st.size)
    data.append(chunk, static_cast<size_t>(got));
  zip_fclose(file);
  if (got != 0 || data.size() != st.size) fail(WorkbookError::Kind::NotWorkbook, unreadable);
  xmlRead += data.size();
  return data;
}

namespace {

// Relationships of a part: target part by relationship type ending and by id.
struct Rels {
  std::map<std::string, std::string> byId;
  std::vector<std::pair<std::string, std::string>> byType;  // type, target part
  std::string find(std::string_view typeTail) const {
    for (const auto& [type, target] : byType)
      if (endsWith(type, typeTail)) return target;
    return {};
  }
};

Rels readRels(const Book& book, const std::string& part) {
  Rels rels;
  const std::string xml = book.readPart(relsOf(part));
  pugi::xml_document doc;
  if (xml.empty() || !doc.load_buffer(xml.data(), xml.size(), kParseFlags)) return rels;
  for (pugi::xml_node r : doc.child("Relationships").children("Relationship")) {
    if (std::string_view(r.attribute("TargetMode").value()) == "External") continue;
    const std::string target = resolveTarget(part, r.attribute("Target").value());
    rels.byId[r.attribute("Id").value()] = target;
    rels.byType.emplace_back(r.attribute("Type").value(), target);
  }
  return rels;
}

// Edits an XML part (relationships, content types) through extraParts.
template <typename Fn>
void editPart(Book& book, const std::string& part, Fn edit) {
  const std::string xml = book.readPart(part);
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), kParseFlags)) return;
  edit(doc);
  book.extraParts[part] = serializeXml(doc);
}

}  // namespace

std::string Book::relatedPart(const std::string& fromPart, std::string_view type) const {
  return readRels(*this, fromPart).find("/" + std::string(type));
}

void Book::addWorkbookPart(const std::string& newPart, const char* relType, const char* contentType) {
  const std::string target = newPart.substr(folderOf(workbookPart).size());
  editPart(*this, relsOf(workbookPart), [&](pugi::xml_document& doc) {
    pugi::xml_node rels = doc.child("Relationships");
    std::set<std::string> ids;
    for (pugi::xml_node r : rels.children()) ids.insert(r.attribute("Id").value());
    int n = 1;
    while (ids.count("rId" + std::to_string(n))) ++n;
    pugi::xml_node r = rels.append_child("Relationship");
    r.append_attribute("Id") = ("rId" + std::to_string(n)).c_str();
    r.append_attribute("Type") = (std::string(kRelNs) + relType).c_str();
    r.append_attribute("Target") = target.c_str();
  });
  editPart(*this, kContentTypes, [&](pugi::xml_document& doc) {
    pugi::xml_node o = doc.child("Types").append_child("Override");
    o.append_attribute("PartName") = ("/" + newPart).c_str();
    o.append_attribute("ContentType") = contentType;
  });
}

StyleSheet& Book::styles() {
  if (!styleSheet) {
    if (stylesPart.empty()) {
      // A package without a styles part gets a minimal one, registered where readers look for it.
      stylesPart = folderOf(workbookPart) + "styles.xml";
      addWorkbookPart(stylesPart, "styles",
                      "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
      styleSheet = std::make_unique<StyleSheet>(std::string());
      styleSheet->markDirty();
    } else {
      styleSheet = std::make_unique<StyleSheet>(readPart(stylesPart));
    }
  }
  return *styleSheet;
}

Book::SharedStrings& Book::strings() {
  if (!sharedStrings) {
    SharedStrings& sst = sharedStrings.emplace();
    const std::string xml = sharedStringsPart.empty() ? std::string() : readPart(sharedStringsPart);
    if (xml.empty() || !sst.doc.load_buffer(xml.data(), xml.size(), kParseFlags | pugi::parse_ws_pcdata) ||
        !sst.doc.child("sst")) {
      sst.doc.reset();
      sst.doc.load_string(
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>",
          kParseFlags);
    }
    for (pugi::xml_node si : sst.doc.child("sst").children("si")) {
      const pugi::xml_node t = si.child("t");
      const bool plain = t && !t.next_sibling() && !t.previous_sibling();
      sst.plainText.push_back(plain ? t.text().get() : nullptr);
      sst.texts.push_back(stringItemText(si));
    }
    // The first of equal plain items is the one a text is found as.
    for (size_t i = 0; i < sst.texts.size(); ++i)
      if (sst.plainText[i]) sst.add(sst.plainText[i], static_cast<int>(i));
  }
  return *sharedStrings;
}

std::string_view SharedStringTable::keyOf(int index) const {
  const size_t i = static_cast<size_t>(index);
  return i < stored() ? std::string_view(plainText[i]) : addedText(i - stored());
}

void SharedStringTable::grow() {
  std::vector<int> old = std::move(table);
  const size_t size = std::max<size_t>(64, old.size() * 2);
  // A table of millions of entries is cleared a piece at a time, each piece's pages taken as it goes,
  // with a beat between the pieces: the whole in one step is a long stretch for the busy box.
  constexpr size_t kPiece = size_t(1) << 18;
  table.clear();
  table.reserve(size);
  for (size_t done = 0; done < size; done += kPiece) {
    table.resize(std::min(size, done + kPiece), 0);
    tavo::text::heartbeat();
  }
  const size_t mask = table.size() - 1;
  for (size_t i = 0; i < old.size(); ++i) {
    if (i % 16384 == 0) tavo::text::heartbeat();  // a list of many thousand texts is a long step
    const int entry = old[i];
    if (entry == 0) continue;
    size_t at = std::hash<std::string_view>()(keyOf(entry - 1)) & mask;
    while (table[at] != 0) at = (at + 1) & mask;
    table[at] = entry;
  }
}

std::optional<int> SharedStringTable::find(std::string_view utf8, size_t& at) const {
  const size_t mask = table.size() - 1;
  for (at = std::hash<std::string_view>()(utf8) & mask; table[at] != 0; at = (at + 1) & mask)
    if (keyOf(table[at] - 1) == utf8) return table[at] - 1;
  return std::nullopt;
}

int SharedStringTable::add(std::string_view utf8, int ownItem) {
  if ((used + 1) * 2 > table.size()) grow();
  size_t at = 0;
  if (std::optional<int> found = find(utf8, at)) return *found;
  int index = ownItem;
  if (index < 0) {
    index = static_cast<int>(count());
    constexpr size_t kBlock = size_t(1) << 20;
    if (pool.empty() || (!pool.back().empty() && pool.back().size() + utf8.size() > kBlock)) {
      pool.emplace_back();
      pool.back().reserve(std::max(kBlock, utf8.size()));
    }
    pool.back().append(utf8);
    poolBytes += utf8.size();
    ends.push_back((std::uint64_t(pool.size() - 1) << 32) | std::uint64_t(pool.back().size()));
  }
  table[at] = index + 1;
  ++used;
  return index;
}

std::vector<std::string> SharedStringTable::serialize() const {
  std::vector<std::string> out;
  if (ends.empty()) {
    out.push_back(serializeXml(doc));
    return out;
  }
  // The added items go where a mark placed after the part's last item is written.
  pugi::xml_document copy;
  copy.reset(doc);
  pugi::xml_node root = copy.child("sst");
  // The total of references is optional and would need every sheet counted; the item count is kept.
  root.remove_attribute("count");
  root.remove_attribute("uniqueCount");
  root.append_attribute("uniqueCount") = static_cast<unsigned>(count());
  static constexpr std::string_view kMark = "<?tavo-added-strings?>";
  root.append_child(pugi::node_pi).set_name("tavo-added-strings");
  const std::string around = serializeXml(copy);
  const size_t at = around.rfind(kMark);
  constexpr size_t kPiece = size_t(1) << 20;
  out.emplace_back().reserve(std::max(at, kPiece) + 4096);
  out.back().append(around, 0, at);
  // Each item as the document would print it.
  struct Appender : pugi::xml_writer {
    std::vector<std::string>* out;
    void write(const void* data, size_t size) override {
      out->back().append(static_cast<const char*>(data), size);
    }
  } appender;
  appender.out = &out;
  pugi::xml_document scratch;
  pugi::xml_node si = scratch.append_child("si");
  std::string text;
  for (size_t i = 0; i < ends.size(); ++i) {
    if (out.back().size() >= kPiece) out.emplace_back().reserve(kPiece + 4096);
    si.remove_children();
    text.assign(addedText(i));
    setTextElement(si.append_child("t"), text);
    si.print(appender, "", pugi::format_raw, pugi::encoding_utf8);
  }
  out.back().append(around, at + kMark.size());
  return out;
}

QString Book::sharedString(int index) {
  const SharedStrings& sst = strings();
  if (index < 0 || static_cast<size_t>(index) >= sst.count()) return {};
  const size_t i = static_cast<size_t>(index);
  if (i < sst.stored()) return sst.texts[i];
  const std::string_view text = sst.addedText(i - sst.stored());
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int Book::addSharedString(std::string_view utf8) {
  SharedStrings& sst = strings();
  const size_t before = sst.count();
  const int index = sst.add(utf8);
  if (sst.count() != before) sharedStringsDirty = true;
  return index;
}

QString Book::definedName(const char* name, int sheetPosition) const {
  for (pugi::xml_node n : workbookDoc.child("workbook").child("definedNames").children("definedName")) {
    if (std::string_view(n.attribute("name").value()) == name &&
        n.attribute("localSheetId").as_int(-1) == sheetPosition)
      return qstr(n.text().get());
  }
  return {};
}

void Book::setDefinedName(const char* name, int sheetPosition, const QString& value) {
  pugi::xml_node workbook = workbookDoc.child("workbook");
  pugi::xml_node names = workbook.child("definedNames");
  pugi::xml_node found;
  for (pugi::xml_node n : names.children("definedName")) {
    if (std::string_view(n.attribute("name").value()) == name &&
        n.attribute("localSheetId").as_int(-1) == sheetPosition) {
      found = n;
      break;
    }
  }
  workbookDirty = true;
  if (value.isEmpty()) {
    if (found) names.remove_child(found);
    if (names && !names.first_child()) workbook.remove_child(names);
    return;
  }
  if (!found) {
    names = orderedChild(workbook, "definedNames", kWorkbookOrder);
    found = names.append_child("definedName");
    found.append_attribute("name") = name;
    found.append_attribute("localSheetId") = sheetPosition;
  }
  found.remove_children();
  found.append_child(pugi::node_pcdata).set_value(value.toUtf8().constData());
}

void Book::rewriteDefinedNames(const Sheet& target, const RefVisitor& visit) {
  for (pugi::xml_node n : workbookDoc.child("workbook").child("definedNames").children("definedName")) {
    const std::string text = n.text().get();
    const std::string rewritten = rewriteReferences(text, [&](const std::string& sheet, RefPart& part) {
      return !target.namesSheet(sheet) || visit(sheet, part);
    });
    if (rewritten != text) {
      n.text().set(rewritten.c_str());
      workbookDirty = true;
    }
  }
}

QByteArray Book::serialize() {
  // Strings the program added go to the end of the shared strings; a package without that part gets
  // one, which changes the relationships and content types, so this comes first.
  if (sharedStrings && sharedStringsDirty && sharedStringsPart.empty()) {
    sharedStringsPart = folderOf(workbookPart) + "sharedStrings.xml";
    addWorkbookPart(sharedStringsPart, "sharedStrings",
                    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
  }
  std::map<std::string, std::string> parts = extraParts;
  // Formulas that read changed sheets lose their stored results, which would show stale sums; the
  // spreadsheet program computes them when it opens the file.
  std::vector<const Sheet*> changed;
  for (Sheet* sheet : sheets)
    if (sheet->loaded && sheet->dirty) changed.push_back(sheet);
  bool formulasChanged = false;
  if (!changed.empty()) {
    for (Sheet* sheet : sheets) {
      if (sheet->readsFrom(changed)) {
        sheet->dropFormulaResults();
        formulasChanged = true;
      }
    }
  }
  std::vector<Sheet*> toWrite;
  for (Sheet* sheet : sheets) {
    if (!sheet->loaded || !sheet->dirty) continue;
    sheet->finish();
    toWrite.push_back(sheet);
  }

  std::set<std::string> removed = removedParts;
  if (formulasChanged) {
    // Cells that formulas read were written: the spreadsheet program recalculates on opening, and the
    // calculation chain, which names cells by position, is dropped rather than left stale.
    pugi::xml_node workbook = workbookDoc.child("workbook");
    pugi::xml_node calcPr = orderedChild(workbook, "calcPr", kWorkbookOrder);
    if (!calcPr.attribute("fullCalcOnLoad").as_bool()) {
      calcPr.remove_attribute("fullCalcOnLoad");
      calcPr.append_attribute("fullCalcOnLoad") = 1;
      workbookDirty = true;
    }
    const std::string chain = readRels(*this, workbookPart).find("/calcChain");
    if (!chain.empty() && hasPart(chain)) {
      removed.insert(chain);
      const std::string relsPart = relsOf(workbookPart);
      const std::string relsXml = parts.count(relsPart) ? parts[relsPart] : readPart(relsPart);
      pugi::xml_document rels;
      if (rels.load_buffer(relsXml.data(), relsXml.size(), kParseFlags)) {
        pugi::xml_node list = rels.child("Relationships");
        for (pugi::xml_node r = list.first_child(); r;) {
          pugi::xml_node next = r.next_sibling();
          if (endsWith(r.attribute("Type").value(), "/calcChain")) list.remove_child(r);
          r = next;
        }
        parts[relsPart] = serializeXml(rels);
      }
      const std::string typesXml =
          parts.count(kContentTypes) ? parts[kContentTypes] : readPart(kContentTypes);
      pugi::xml_document types;
      if (types.load_buffer(typesXml.data(), typesXml.size(), kParseFlags)) {
        pugi::xml_node list = types.child("Types");
        for (pugi::xml_node o = list.first_child(); o;) {
          pugi::xml_node next = o.next_sibling();
          if (std::string_view(o.attribute("PartName").value()) == "/" + chain) list.remove_child(o);
          o = next;
        }
        parts[kContentTypes] = serializeXml(types);
      }
    }
  }
  // The changed parts are written out and compressed on several threads at once. A part named twice
  // is taken from what is added first: the styles, strings and workbook, then the other changed
  // parts, then the sheets.
  PartWriter writer;
  if (styleSheet && styleSheet->dirty())
    writer.addWriter(stylesPart, [this] { return styleSheet->serialize(); });
  if (sharedStrings && sharedStringsDirty)
    writer.addPiecesWriter(sharedStringsPart, [this] { return sharedStrings->serialize(); });
  if (workbookDirty) writer.addWriter(workbookPart, [this] { return serializeXml(workbookDoc); });
  for (auto& [name, text] : parts) writer.addText(name, std::move(text));
  for (Sheet* sheet : toWrite) {
    if (sheet->sheetData && sheet->textRows) {
      const size_t own = sheet->rows.size();
      writer.addSheet(sheet->part, sheet->doc, sheet->sheetData,
                      {own + sheet->packed.size(),
                       [sheet, own](size_t i, std::string& out) {
                         if (i < own)
                           sheet->writeRow(i, out);
                         else
                           sheet->writePacked(i - own, out);
                       },
                       [sheet] { sheet->moveRowsIn(); }, true});
    } else if (sheet->sheetData) {
      writer.addSheet(
          sheet->part, sheet->doc, sheet->sheetData,
          {sheet->packed.size(), [sheet](size_t i, std::string& out) { sheet->writePacked(i, out); },
           [sheet] { sheet->unpack(); }});
    } else {
      writer.addWriter(sheet->part, [sheet] { return serializeXml(sheet->doc); });
    }
  }
  // The parts' writing and compression take most of a save; packing and writing the file the rest.
  if (meter)
    writer.setProgress(
        [m = meter](size_t done, size_t total) { m->reach(0, 700, double(done), double(total)); });
  std::optional<std::map<std::string, DeflatedText>> compressed = writer.run();
  if (!compressed) fail(WorkbookError::Kind::Io, QStringLiteral("無法組成活頁簿內容"));
  std::uint64_t written = 0;
  for (const auto& [name, text] : *compressed) written += text.size;
  xmlWritten = std::max(xmlWritten, written);
  const PackProgress packing{meter, 700, 850};
  return packArchive(zip, *compressed, removed, &packing);
}

QByteArray Book::pack(const std::map<std::string, std::string>& parts,
                      const std::map<std::string, std::vector<std::string>>& sheetParts,
                      const std::set<std::string>& removed) const {
  PartWriter writer;
  for (const auto& [name, text] : parts) writer.addText(name, text);
  for (const auto& [name, blocks] : sheetParts) {
    std::string text;
    for (const std::string& block : blocks) text += block;
    writer.addText(name, std::move(text));
  }
  std::optional<std::map<std::string, DeflatedText>> compressed = writer.run();
  if (!compressed) fail(WorkbookError::Kind::Io, QStringLiteral("無法組成活頁簿內容"));
  return packArchive(zip, *compressed, removed);
}

}  // namespace detail

Workbook::Workbook() : d_(std::make_unique<Book>()) {}
Workbook::Workbook(Workbook&&) noexcept = default;
namespace {
// XML read and written by a workbook from which its close gives memory back; a print of a 1,000-line
// quotation holds a few MB of it, a list of 20,000 customers' fields over 100 MB.
constexpr std::uint64_t kLargeWorkbookXml = std::uint64_t(32) << 20;

void release(std::unique_ptr<Book> book) {
  if (!book) return;  // moved from
  // A large workbook (a list of thousands of records) leaves the heap holding far more than the next
  // print needs: that goes back to the system. After an ordinary print the trim would cost more than the
  // memory is worth, and the next print would fault the pages in again.
  const bool large = book->xmlRead + book->xmlWritten >= kLargeWorkbookXml;
  releaseLater(std::move(book), large);
}
}  // namespace

Workbook& Workbook::operator=(Workbook&& other) noexcept {
  if (this != &other) {
    release(std::move(d_));
    d_ = std::move(other.d_);
  }
  return *this;
}

Workbook::~Workbook() { release(std::move(d_)); }

Workbook Workbook::open(const QString& path) {
  using Kind = WorkbookError::Kind;
  const QFileInfo info(path);
  if (!info.exists() || info.isDir()) fail(Kind::Missing, QStringLiteral("找不到活頁簿檔案：%1").arg(path));
  if (info.size() > kMaxPackageSize)
    fail(Kind::NotWorkbook, QStringLiteral("不是活頁簿檔案（檔案過大）：%1").arg(path));
  waitForReleases();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    fail(Kind::Io, QStringLiteral("無法讀取活頁簿檔案：%1（%2）")
                       .arg(path, text::systemErrorText(text::openForReadError(path))));
  Workbook wb;
  Book& b = *wb.d_;
  b.path = path;
  // readAll, not read(cap): that would reserve the whole cap for every template.
  if (file.size() <= kMaxPackageSize) b.bytes = file.readAll();
  if (file.size() > kMaxPackageSize || b.bytes.size() > kMaxPackageSize)
    fail(Kind::NotWorkbook, QStringLiteral("不是活頁簿檔案（檔案過大）：%1").arg(path));
  file.close();

  zip_error_t error;
  zip_error_init(&error);
  b.source =
      zip_source_buffer_create(b.bytes.constData(), static_cast<zip_uint64_t>(b.bytes.size()), 0, &error);
  b.zip = b.source ? zip_open_from_source(b.source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!b.zip) {
    if (b.source) zip_source_free(b.source);
    b.source = nullptr;
    fail(Kind::NotZip, QStringLiteral("不是活頁簿檔案（無法讀取其壓縮內容）：%1").arg(path));
  }

  const QString notWorkbook = QStringLiteral("不是活頁簿檔案（缺少活頁簿內容）：%1").arg(path);
  b.workbookPart = readRels(b, "").find("/officeDocument");
  if (b.workbookPart.empty()) b.workbookPart = "xl/workbook.xml";
  const std::string xml = b.hasPart(b.workbookPart) ? b.readPart(b.workbookPart) : std::string();
  if (xml.empty() || !b.workbookDoc.load_buffer(xml.data(), xml.size(), kParseFlags) ||
      !b.workbookDoc.child("workbook").child("sheets"))
    fail(Kind::NotWorkbook, notWorkbook);

  const Rels rels = readRels(b, b.workbookPart);
  b.stylesPart = rels.find("/styles");
  b.sharedStringsPart = rels.find("/sharedStrings");
  int position = 0;
  for (pugi::xml_node s : b.workbookDoc.child("workbook").child("sheets").children("sheet")) {
    const int at = position++;
    auto target = rels.byId.find(relationshipId(s).value());
    if (target == rels.byId.end()) continue;
    bool worksheet = false;
    for (const auto& [type, part] : rels.byType)
      if (part == target->second && endsWith(type, "/worksheet")) worksheet = true;
    if (!worksheet || !b.hasPart(target->second)) continue;
    auto sheet = std::make_unique<Sheet>();
    sheet->book = &b;
    sheet->name = qstr(s.attribute("name").value());
    sheet->position = at;
    sheet->index = static_cast<int>(b.worksheets.size()) + 1;
    sheet->part = target->second;
    Sheet* raw = sheet.get();
    b.worksheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(std::move(sheet))));
    raw->owner = b.worksheets.back().get();
    b.sheets.push_back(raw);
  }
  if (b.sheets.empty()) fail(Kind::NotWorkbook, notWorkbook);
  return wb;
}

QString Workbook::path() const { return d_->path; }
int Workbook::worksheetCount() const { return static_cast<int>(d_->worksheets.size()); }

Worksheet& Workbook::worksheet(int index) {
  if (index < 1 || index > worksheetCount())
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("活頁簿沒有第 %1 個工作表").arg(index));
  return *d_->worksheets[index - 1];
}

Worksheet& Workbook::worksheet(const QString& name) {
  for (auto& ws : d_->worksheets)
    if (ws->name().compare(name, Qt::CaseInsensitive) == 0) return *ws;
  fail(WorkbookError::Kind::BadArgument, QStringLiteral("活頁簿沒有工作表「%1」").arg(name));
}

namespace {

// The workbook serialised, packed and written by write(data, progress) on a thread of its own while this
// thread beats; what write returns.
template <typename Write>
auto saveOffThread(Book& book, Write write) {
  SaveMeter meter;
  book.meter = &meter;
  struct Detach {
    Book& book;
    ~Detach() { book.meter = nullptr; }
  } detach{book};
  decltype(write(QByteArray(), WriteProgress())) result{};
  runWhileBeating(meter, [&] {
    const QByteArray data = book.serialize();
    result = write(data, [&meter](qint64 done, qint64 total) {
      meter.reach(850, SaveMeter::kWhole, double(done), double(total));
    });
  });
  return result;
}

}  // namespace

void Workbook::saveAs(const QString& path) {
  const QFileInfo target(path);
  const QFileInfo source(d_->path);
  if (target.exists() && target.canonicalFilePath() == source.canonicalFilePath())
    fail(WorkbookError::Kind::BadArgument, QStringLiteral("不可寫入範本檔案：%1").arg(path));
  saveOffThread(*d_, [&](const QByteArray& data, const WriteProgress& progress) {
    writeReplacing(path, data, progress);
    return true;
  });
}

QString Workbook::show(const QString& label) {
  using Kind = WorkbookError::Kind;
  const QString folder = tavo::text::programFolder() + QStringLiteral("/output");
  // Prints hold prices and customers: the folder is the owner's alone, also when made again here.
  prepareOutputFolder(folder);

  QString base = QFileInfo(d_->path).completeBaseName();
  if (!label.isEmpty()) base += QLatin1Char('_') + label;
  static const QString forbidden = QStringLiteral("/\\:*?\"<>|\r\n\t");
  for (QChar& ch : base)
    if (forbidden.contains(ch)) ch = QLatin1Char('_');
  base += QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));

  const QString saved = saveOffThread(*d_, [&](const QByteArray& data, const WriteProgress& progress) {
    return writeNew(
        folder,
        [&](int n) {
          if (n >= 1000) return QString();
          return folder + QLatin1Char('/') + base + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) +
                 QStringLiteral(".xlsx");
        },
        data, progress);
  });

  if (qEnvironmentVariable("TAVO3_NO_OPEN") == QLatin1String("1")) return saved;
  const QStringList command = tavo::text::spreadsheetOpener();
  if (command.isEmpty())
    fail(Kind::NoSpreadsheetProgram, QStringLiteral("找不到試算表程式，檔案已存於：%1").arg(saved));
  const tavo::text::SpreadsheetStart start =
      tavo::text::spreadsheetStart(command, saved, QProcessEnvironment::systemEnvironment());
  if (!tavo::text::startProgram(start))
    fail(Kind::NoSpreadsheetProgram, QStringLiteral("無法開啟試算表程式，檔案已存於：%1").arg(saved));
  return saved;
}

}  // namespace tavo::workbook

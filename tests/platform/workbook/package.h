#pragma once
// Reading and writing zip packages part by part, so tests can look inside a saved workbook and build
// templates the way other tools write them.
#include <sys/resource.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavo::test {

struct PartInfo {
  QByteArray bytes;
  quint32 crc = 0;
  quint64 compressedSize = 0;
};

using PartList = std::vector<std::pair<std::string, QByteArray>>;

// Calls visit(stat, bytes) for every part of a package, in entry order.
template <typename Visit>
void forEachPart(const QString& path, Visit visit) {
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!za) return;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(za, i, 0);
    zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    visit(st, bytes);
  }
  zip_close(za);
}

// The parts of a package in their entry order.
inline PartList readParts(const QString& path) {
  PartList parts;
  forEachPart(path,
              [&](const zip_stat_t& st, const QByteArray& bytes) { parts.emplace_back(st.name, bytes); });
  return parts;
}

inline std::map<std::string, PartInfo> readPackage(const QString& path) {
  std::map<std::string, PartInfo> parts;
  forEachPart(path, [&](const zip_stat_t& st, const QByteArray& bytes) {
    parts[st.name] = PartInfo{bytes, st.crc, st.comp_size};
  });
  return parts;
}

// The peak resident size of this process so far.
inline long peakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Writes the parts, deflated, in the order given. False when the package cannot be written.
inline bool writeParts(const QString& path, const PartList& parts) {
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!za) return false;
  for (const auto& [name, bytes] : parts) {
    zip_source_t* s = zip_source_buffer(za, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    if (!s || zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(s);
      zip_discard(za);
      return false;
    }
  }
  return zip_close(za) == 0;
}

// Re-packs a package with the parts named in `leading` first and those in `trailing` last, in the order
// given; every other part keeps its place between them.
inline bool repack(const QString& from, const QString& to, const std::vector<std::string>& leading,
                   const std::vector<std::string>& trailing) {
  const PartList parts = readParts(from);
  if (parts.empty()) return false;
  auto take = [&](const std::string& name, PartList& into) {
    auto it = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == name; });
    if (it == parts.end()) return false;
    into.push_back(*it);
    return true;
  };
  PartList ordered;
  for (const std::string& name : leading)
    if (!take(name, ordered)) return false;
  for (const auto& part : parts) {
    const bool placed = std::count(leading.begin(), leading.end(), part.first) ||
                        std::count(trailing.begin(), trailing.end(), part.first);
    if (!placed) ordered.push_back(part);
  }
  for (const std::string& name : trailing)
    if (!take(name, ordered)) return false;
  return writeParts(to, ordered);
}

// A copy of the package at `from` with one part's text changed; "" when the part or the text is missing.
inline QString withPartEdited(const QString& from, const QString& to, const std::string& part,
                              const QByteArray& text, const QByteArray& into) {
  PartList parts = readParts(from);
  bool edited = false;
  for (auto& [name, bytes] : parts) {
    if (name != part || !bytes.contains(text)) continue;
    bytes.replace(text, into);
    edited = true;
  }
  return edited && writeParts(to, parts) ? to : QString();
}

// A copy of the package at `from` whose central directory claims another uncompressed size for one part;
// "" when the part is missing.
inline QString withClaimedSize(const QString& from, const QString& to, const QByteArray& part, quint32 size) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = in.readAll();
  bool patched = false;
  for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
    const auto u16 = [&](qsizetype o) { return quint8(bytes[at + o]) | quint8(bytes[at + o + 1]) << 8; };
    if (bytes.mid(at + 46, u16(28)) != part) continue;
    for (int i = 0; i < 4; ++i) bytes[at + 24 + i] = char(size >> (8 * i));
    patched = true;
  }
  QFile out(to);
  if (!patched || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return {};
  return to;
}

}  // namespace tavo::test

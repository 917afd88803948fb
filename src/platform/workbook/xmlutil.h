#pragma once
// Small helpers over pugixml for the package's XML parts.
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::workbook::detail {

// Keeps the declaration and whitespace-only text (a cell holding " "), and leaves attribute values and
// line ends as they are written.
constexpr unsigned kParseFlags =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

inline std::string serializeXml(const pugi::xml_document& doc) {
  struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  } writer;
  doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(writer.out);
}

// The child named name, created when missing at the place the schema orders it: before the first
// existing child whose name comes later in order.
inline pugi::xml_node orderedChild(pugi::xml_node parent, const char* name,
                                   std::initializer_list<const char*> order) {
  if (pugi::xml_node found = parent.child(name)) return found;
  bool after = false;
  for (const char* item : order) {
    if (after) {
      if (pugi::xml_node next = parent.child(item)) return parent.insert_child_before(name, next);
    } else if (std::string_view(item) == name) {
      after = true;
    }
  }
  return parent.append_child(name);
}

inline QString qstr(const char* utf8) { return QString::fromUtf8(utf8); }

// Control characters, which XML cannot carry, are written as spreadsheets write them: "_x0001_".
inline std::string escapeControls(const std::string& text) {
  auto control = [](unsigned char ch) { return ch < 0x20 && ch != '\t' && ch != '\n'; };
  if (std::none_of(text.begin(), text.end(), control)) return text;
  std::string out;
  for (unsigned char ch : text) {
    if (control(ch)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "_x%04X_", ch);
      out += buf;
    } else {
      out.push_back(static_cast<char>(ch));
    }
  }
  return out;
}

inline QString unescapeControls(QString text) {
  if (!text.contains(QLatin1String("_x"))) return text;
  static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
  QString out;
  qsizetype last = 0;
  for (auto it = escaped.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(text).mid(last, m.capturedStart() - last);
    out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
    last = m.capturedEnd();
  }
  out += QStringView(text).mid(last);
  return out;
}

// Sets the text of a <t> element, marking leading or trailing blanks to be kept.
inline void setTextElement(pugi::xml_node t, const std::string& text) {
  const bool edges = !text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                                       text.back() == '\t' || text.front() == '\n' || text.back() == '\n');
  if (edges) t.append_attribute("xml:space") = "preserve";
  t.append_child(pugi::node_pcdata).set_value(escapeControls(text).c_str());
}

// The text of a string item (<si> or <is>): its own <t>, or the <t> of each run; phonetic runs skipped.
inline QString stringItemText(pugi::xml_node item) {
  QString s;
  for (pugi::xml_node child : item.children()) {
    const std::string_view name = child.name();
    if (name == "t") {
      s += qstr(child.text().get());
    } else if (name == "r") {
      s += qstr(child.child("t").text().get());
    }
  }
  return unescapeControls(s);
}

}  // namespace tavo::workbook::detail

#pragma once
// The cell formats of a workbook (its styles part). A change to one cell's format derives a new format
// record from the cell's own, reusing an identical record when the workbook already has one.
#include <QString>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/workbook/workbook.h"

namespace tavo::workbook::detail {

// One change of a cell format; the cache of derived formats is keyed by it.
struct StyleChange {
  enum class What { HAlign, NumberFormat, Bold, Size, Borders } what;
  explicit StyleChange(What w, int n = 0) : what(w), number(n) {}
  int number = 0;   // HAlign value, bold 0/1, border side mask
  double size = 0;  // font size
  BorderWeight weight = BorderWeight::Thin;
  QString text;  // number format code
  using Key = std::tuple<int, int, double, int, QString>;
  Key key() const { return {static_cast<int>(what), number, size, static_cast<int>(weight), text}; }
};
constexpr int kSideLeft = 1, kSideRight = 2, kSideTop = 4, kSideBottom = 8;

class StyleSheet {
 public:
  // Parses the styles part; an empty text starts a minimal one.
  explicit StyleSheet(const std::string& xml);
  std::string serialize();

  int derive(int xf, const StyleChange& change);

  HAlign horizontalAlignment(int xf) const;
  QString numberFormat(int xf) const;
  bool bold(int xf) const;
  double fontSize(int xf) const;
  bool wrapText(int xf) const;
  BorderWeight border(int xf, Side side) const;
  int formatCount() const { return static_cast<int>(xfs_.size()); }
  bool dirty() const { return dirty_; }
  void markDirty() { dirty_ = true; }

 private:
  pugi::xml_node xf(int index) const;
  pugi::xml_node font(int index) const;
  pugi::xml_node borderRecord(int index) const;
  int numberFormatId(const QString& code);
  int deriveFont(int font, const StyleChange& change);
  int deriveBorder(int border, const StyleChange& change);
  // Appends candidate to list unless an identical record exists; returns the record's index.
  int intern(pugi::xml_node list, std::vector<pugi::xml_node>& records,
             std::unordered_map<std::string, int>& index, pugi::xml_node candidate);
  pugi::xml_node ensureList(const char* name);

  pugi::xml_document doc_;
  pugi::xml_document scratch_;
  pugi::xml_node root_;
  std::vector<pugi::xml_node> xfs_, fonts_, borders_;
  std::unordered_map<std::string, int> xfIndex_, fontIndex_, borderIndex_;
  bool indexed_ = false;
  bool dirty_ = false;
  std::map<int, QString> customFormats_;
  std::map<std::pair<int, StyleChange::Key>, int> derived_;
};

std::string canonical(pugi::xml_node node);

}  // namespace tavo::workbook::detail

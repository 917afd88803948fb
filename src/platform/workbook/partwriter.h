#pragma once
// Writing a package's changed parts out, compressed, on several threads at once.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/workbook/deflate.h"

namespace tavo::workbook::detail {

class SheetWriter;

// Rows a worksheet keeps outside its document, written after the document's own rows, or in their
// place (replace: the document's rows are among them).
struct OuterRows {
  size_t count = 0;
  std::function<void(size_t i, std::string& out)> write;  // row i's XML appended to out
  std::function<void()> moveIn;  // into the document, which then holds them (and only them, in order)
  bool replace = false;
};

// Collects the changed parts, then writes and compresses them all at once. A part added under a name
// already added is left out: the first one stands.
class PartWriter {
 public:
  PartWriter();
  PartWriter(const PartWriter&) = delete;
  PartWriter& operator=(const PartWriter&) = delete;
  ~PartWriter();  // a sheet's rows are back in place also when run() failed or never ran

  // A part written already.
  void addText(const std::string& name, std::string text);
  // A part written by write() when the parts are compressed (write() runs on a thread of its own).
  void addWriter(const std::string& name, std::function<std::string()> write);
  // A part written in pieces, read as their concatenation: a text of tens of MB never has to be one
  // buffer, copied whole as it grows and freed in one step.
  using PiecesWriter = std::function<std::vector<std::string>()>;
  void addPiecesWriter(const std::string& name, PiecesWriter write);
  // A worksheet: a large one's rows (the children of sheetData, then the outer rows) are written and
  // compressed in runs, each on a thread of its own, and its text is the same as the document's written
  // at once with the outer rows moved in. The document must not change until run() returns.
  void addSheet(const std::string& name, pugi::xml_document& doc, pugi::xml_node sheetData,
                OuterRows outer = {});

  // Told after each piece of run()'s work, from the thread that did it: pieces done of all.
  void setProgress(std::function<void(size_t done, size_t total)> progress) {
    progress_ = std::move(progress);
  }

  // Every part compressed, by name; nothing when memory ran out.
  std::optional<std::map<std::string, DeflatedText>> run();

 private:
  bool has(const std::string& name) const;

  std::map<std::string, std::string> texts_;
  std::map<std::string, PiecesWriter> writers_;
  std::map<std::string, std::unique_ptr<SheetWriter>> sheets_;
  std::function<void(size_t, size_t)> progress_;
};

}  // namespace tavo::workbook::detail

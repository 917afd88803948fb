#pragma once
// The workbook's package in memory: the parts it reads and changes, and the parsed worksheets.
#include <zip.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/workbook/cellref.h"
#include "platform/workbook/handover.h"
#include "platform/workbook/styles.h"
#include "platform/workbook/workbook.h"

namespace tavo::workbook::detail {

[[noreturn]] void fail(WorkbookError::Kind kind, const QString& message);

struct Book;

// A row of the sheet: a node of the document, or else text in the sheet's rowText that becomes one
// when something reads or changes the row.
struct RowEntry {
  int r;
  std::uint16_t first = 0, last = 0;  // columns of the first and last cells of a row kept as text
  pugi::xml_node node;
  std::uint32_t at = 0, size = 0;  // the row's text in rowText
};

// A cell of a row kept outside the document: what the document would hold as
// <c r=".." s=".." t=".."><v>..</v></c>, in 16 bytes rather than several hundred.
struct PackedCell {
  enum Kind : std::uint8_t { Empty, Shared, Number, Boolean };
  std::uint16_t column = 0;
  Kind kind = Empty;
  int xf = 0;
  union {
    double number;
    int shared;  // index of the shared string
    bool boolean;
  };
  PackedCell() : number(0) {}
};

// A row written below every row of the document, with no attributes of its own but a height, and its
// cells in column order.
struct PackedRow {
  int r;
  std::vector<PackedCell> cells;
  double height = 0;  // points; 0: the sheet's default
};

struct Sheet {
  Book* book = nullptr;
  Worksheet* owner = nullptr;
  QString name;
  int position = 0;  // 0-based among all sheets of the workbook (defined names count this way)
  int index = 0;     // 1-based among worksheets
  std::string part;  // "xl/worksheets/sheet1.xml"

  bool loaded = false;
  bool dirty = false;
  bool hasFormulas = false;
  pugi::xml_document doc;
  pugi::xml_node root, sheetData;
  std::vector<RowEntry> rows;  // ascending r
  // The template's rows that nothing has read or changed, as text, one after another (from the
  // sheet's XML, in the form the document would print them). While it holds rows (textRows), the
  // document's sheetData holds the other rows in no particular order, and the rows are written in the
  // order of `rows`; a row written with another number than its text's has its positions rewritten.
  std::string rowText;
  bool textRows = false;
  // Rows filled below the document's last row are kept here, not as XML nodes, until an edit needs them
  // in the document (unpack) or the save writes them out after the document's rows.
  std::vector<PackedRow> packed;  // ascending r, each past rows.back()
  struct ColumnStyle {
    int first, last, xf;
  };
  std::vector<ColumnStyle> columnStyles;
  std::optional<bool> rawHasFormulas;  // of the part as stored, for sheets not loaded

  // Writes mostly go left to right along a row and down the rows, so the next cell is looked for from
  // the last one written. The cell hint is dropped by every edit that removes or renumbers cells; it is
  // only used while every row keeps its cells in column order. The row hint is an index into rows,
  // checked before use.
  struct CellHint {
    int r = 0, c = 0;
    pugi::xml_node row, cell;
  } hint;
  bool cellsOrdered = true;
  size_t rowHint = 0;
  void dropHint() { hint = {}; }
  // The page breaks (rows, columns) and the merged areas as setBreaks and setMerges last wrote them, as
  // long as the lists read back the same: they are read from here, and one more item at the end is
  // appended in place of writing the whole list again.
  std::optional<std::vector<int>> writtenBreaks[2];
  std::optional<std::vector<Rect>> writtenMerges;

  void load();
  void parse();  // load's reading, which may leave a refused sheet half read
  // The row's node, built from its text when the row is kept as text.
  pugi::xml_node rowNode(RowEntry& row);
  // Row i of rows as the document would print it, for a sheet with rows kept as text.
  void writeRow(size_t i, std::string& out) const;
  // Every row into the document, in the order of rows, the packed ones too.
  void moveRowsIn();
  void touch() {
    load();
    dirty = true;
  }

  // The packed cell of (r, c), created when missing, where the cell lies in the packed rows or would
  // start or extend them (below every row of the document); nullptr where the document holds the cell.
  PackedCell* packedCell(int r, int c);
  // The packed cell of (r, c) when there is one.
  PackedCell* findPacked(int r, int c);
  PackedRow* findPackedRow(int r);
  PackedCell& cellIn(PackedRow& row, int c);
  // Moves the packed rows into the document, for the edits that work on its XML.
  void unpack();
  // The XML of packed row i, as the document would print it.
  void writePacked(size_t i, std::string& out) const;

  // The worksheet's child element, created in schema order when missing.
  pugi::xml_node ensureChild(const char* name);

  // Rows and cells. find* return null nodes when absent; ensure* create them in sheet order.
  pugi::xml_node findRow(int r);
  pugi::xml_node ensureRow(int r);
  static pugi::xml_node findCell(pugi::xml_node row, int c);
  pugi::xml_node ensureCell(int r, int c);
  // A copy of `cell` placed as the cell of (r, c), replacing the cell there; its reference set, its
  // other attributes and content as they were.
  pugi::xml_node placeCopy(pugi::xml_node cell, int r, int c);
  // The style index a cell has, or would get when created (its row's or its column's).
  int styleOf(int r, int c);
  void setStyle(pugi::xml_node cell, int xf);

  // Values.
  static void clearValue(pugi::xml_node cell);
  void setText(int r, int c, std::string_view utf8);
  void setNumber(int r, int c, double value);
  void setBoolean(int r, int c, bool value);
  QVariant value(int r, int c);
  QVariant cellValue(pugi::xml_node cell);  // of a cell's node, as value gives it
  QString formula(int r, int c);

  // Structure.
  std::vector<Rect> merges();
  void setMerges(const std::vector<Rect>& merges);
  std::vector<int> breaks(bool rows);
  void setBreaks(bool rows, const std::vector<int>& before);
  // Adds a break after every other one where the list stays as setBreaks would write it; false where
  // the list must be written again.
  bool appendBreak(bool rows, int before);
  void insertRows(int at, int count);
  void moveDrawings(int at, int count);
  void copyBlock(const Rect& source, Sheet& target, int row, int column);
  double rowHeight(int r);
  bool columnHidden(int c);
  double columnWidth(int c);
  void setColumnWidth(int c, double width);
  void setRowHeight(int r, double points);

  // Called before the sheet is written out: recomputes the used range.
  void finish();
  // Rewrites every reference this sheet's formulas make to sheet (by name; the sheet itself also
  // through unqualified references).
  void rewriteFormulas(const Sheet& target, const RefVisitor& visit);
  bool namesSheet(const std::string& qualifier) const;
  bool mayHaveFormulas();
  // Whether a formula of this sheet reads a cell of one of the sheets given (itself included).
  bool readsFrom(const std::vector<const Sheet*>& changed);
  // Drops the stored results of formulas, so the spreadsheet program computes them on opening.
  void dropFormulaResults();
};

// The shared strings: those of the part as read, then those the program added. The part's document is
// left as read; the added texts are kept one after another in blocks and written after its items at
// each save. (Outside Book so that every compiler sees it complete where Book holds it in an
// optional.)
struct SharedStringTable {
  pugi::xml_document doc;
  std::vector<QString> texts;          // of the part's items
  std::vector<const char*> plainText;  // the text of each item without formatting runs, else nullptr
  // The added texts, UTF-8, in blocks that never move once made: a text never spans two, and a list of
  // hundreds of thousands of texts never copies them all into a larger buffer in one step.
  std::vector<std::string> pool;
  std::deque<std::uint64_t> ends;  // for each added text: its block << 32 | where it ends in the block
  size_t poolBytes = 0;
  std::vector<int> table;  // hash table of plain items and added texts: index + 1, 0 free
  size_t used = 0;         // entries in table

  size_t stored() const { return texts.size(); }
  size_t count() const { return texts.size() + ends.size(); }
  std::string_view addedText(size_t i) const {
    const std::uint64_t end = ends[i];
    const size_t block = size_t(end >> 32);
    const size_t begin = i > 0 && (ends[i - 1] >> 32) == end >> 32 ? size_t(ends[i - 1] & 0xffffffffu) : 0;
    return std::string_view(pool[block]).substr(begin, size_t(end & 0xffffffffu) - begin);
  }
  // The index of the plain item or added text equal to utf8; else utf8 is entered as the part's own
  // item ownItem, or as a new added text when ownItem is -1.
  int add(std::string_view utf8, int ownItem = -1);
  // The part's text: its items, then the added texts; in pieces of about a MiB, read as their
  // concatenation.
  std::vector<std::string> serialize() const;

 private:
  std::string_view keyOf(int index) const;
  std::optional<int> find(std::string_view utf8, size_t& at) const;
  void grow();
};

struct Book {
  QString path;
  QByteArray bytes;  // the template's package as read
  zip_source_t* source = nullptr;
  zip_t* zip = nullptr;

  std::string workbookPart;  // "xl/workbook.xml"
  pugi::xml_document workbookDoc;
  bool workbookDirty = false;
  std::string stylesPart;
  std::unique_ptr<StyleSheet> styleSheet;
  std::string sharedStringsPart;
  using SharedStrings = SharedStringTable;
  std::optional<SharedStrings> sharedStrings;
  bool sharedStringsDirty = false;
  std::vector<std::unique_ptr<Worksheet>> worksheets;
  std::vector<Sheet*> sheets;

  // Parts added, replaced or removed beside the sheets, styles and workbook.
  std::map<std::string, std::string> extraParts;
  std::set<std::string> removedParts;
  // The XML read from the template's parts and written by the largest save: the size of the work the
  // book held, which decides whether closing it gives memory back.
  mutable std::uint64_t xmlRead = 0;
  std::uint64_t xmlWritten = 0;
  SaveMeter* meter = nullptr;  // of the save under way, told how far serialize() is

  ~Book();
  bool hasPart(const std::string& name) const;
  // The part that fromPart's relationship of the given type (its URI's last segment) points to.
  std::string relatedPart(const std::string& fromPart, std::string_view type) const;
  std::string readPart(const std::string& name) const;
  StyleSheet& styles();
  SharedStrings& strings();
  QString sharedString(int index);
  int addSharedString(std::string_view utf8);
  // Registers a new part with its relationship from the workbook and its content type.
  void addWorkbookPart(const std::string& part, const char* relType, const char* contentType);
  QByteArray serialize();
  // The package with the parts given replaced or added and those named removed; the others as read.
  QByteArray pack(const std::map<std::string, std::string>& parts,
                  const std::map<std::string, std::vector<std::string>>& sheetParts,
                  const std::set<std::string>& removed) const;

  // Defined names (print area, print titles) of a sheet.
  QString definedName(const char* name, int sheetPosition) const;
  void setDefinedName(const char* name, int sheetPosition, const QString& value);
  void rewriteDefinedNames(const Sheet& target, const RefVisitor& visit);
};

}  // namespace tavo::workbook::detail

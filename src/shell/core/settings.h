#pragma once
// The small settings files of the program folder, one typed value each. Every value states its delivered
// defaults once, in its member initialisers: a missing, short or unreadable file reads as those, and the
// first start writes them through the same value. Writes go through text::writeSettingsLines (atomic,
// CP950, CR LF, owner-only) and throw as it does, leaving the previous file as it was.
#include <QString>
#include <QStringList>

namespace tavo::db {
class Database;
}

namespace tavo::shell {

// Mdbpath.ini: the three working folders, one a line.
struct Folders {
  QString database;   // holds tavo3.mdb, no closing "/"
  QString templates;  // the quotation templates (PrintQ, PrintC, PrintS, PrintNF below it)
  QString saves;      // where quotations are opened from and saved to

  static constexpr const char* kFileName = "Mdbpath.ini";
  // The delivered folders: the program folder, three times.
  static Folders defaults();
  // An empty or missing line reads as the program folder.
  static Folders read(const QString& path);
  // The program folder is written as an empty line when CP950 cannot name it (a home folder in another
  // script); the reader takes that line for the program folder again.
  void write(const QString& path) const;
  bool operator==(const Folders&) const = default;
};

// auto.ini: autosave on or off, and its interval as typed in the settings window.
struct AutoSaveSettings {
  bool on = true;
  QString interval = QStringLiteral("10");

  static constexpr const char* kFileName = "auto.ini";
  // Line 1 exactly "1" turns it on; line 2 is kept as written. A line the file lacks reads as delivered.
  static AutoSaveSettings read(const QString& path);
  void write(const QString& path) const;
  // The interval's leading number rounded half to even and held to 16 bits (an empty line gives 0).
  int minutes() const;
  bool operator==(const AutoSaveSettings&) const = default;
};

// A cell range of a template sheet as the user typed it: column letters and row numbers are texts, kept
// exactly as written.
struct CellRange {
  QString left, top, right, bottom;
  bool operator==(const CellRange&) const = default;
};

// The four ranges of one template sheet.
struct SheetRanges {
  CellRange header{"A", "1", "G", "7"};        // 表頭範圍: print titles and print area
  CellRange placeholders{"A", "1", "G", "7"};  // 變數範圍: the cells searched for placeholders
  CellRange output{"A", "8", "G", "37"};       // 輸出範圍: where the lines go, page by page
  CellRange footer{"A", "38", "G", "39"};      // 頁尾範圍: the page footer
  bool operator==(const SheetRanges&) const = default;
};

// Xp.ini: the ranges of the cover sheet and then of the detail sheet, 32 lines in the order header,
// placeholders, output, footer, each as left, top, right, bottom.
struct PrintRanges {
  SheetRanges cover;
  // The detail ranges reach column J: the cost layout writes its detail up to J (成本複計, 比例, 備註), and
  // one Xp.ini serves every template, so the print area and the copied page blocks must take J in. The
  // other templates hide H to J.
  SheetRanges detail{
      {"A", "1", "J", "7"}, {"A", "1", "J", "7"}, {"A", "8", "J", "37"}, {"A", "38", "J", "39"}};

  static constexpr const char* kFileName = "Xp.ini";
  static constexpr int kLineCount = 32;
  // A file of fewer than 32 lines is not one the program wrote: it reads as the delivered ranges whole
  // rather than mixing its lines with defaults. Lines past the 32nd are ignored.
  static PrintRanges read(const QString& path);
  void write(const QString& path) const;
  // The 32 texts in file order, and back; fromLines takes the delivered ranges when given fewer.
  QStringList lines() const;
  static PrintRanges fromLines(const QStringList& lines);
  bool operator==(const PrintRanges&) const = default;
};

// fastP.ini: the prints leave the template's placeholders as they are.
struct FixedHeader {
  bool on = false;

  static constexpr const char* kFileName = "fastP.ini";
  // Set when the first line starts with "1"; anything else, or no line, clears it.
  static FixedHeader read(const QString& path);
  void write(const QString& path) const;
  bool operator==(const FixedHeader&) const = default;
};

// The path of a settings file in the program folder, matched without letter case.
QString settingsPath(const char* fileName);

// The one row of table company, as the settings window keeps it and the prints read it.
struct Company {
  QString name, address, telephone, fax, taxNumber, email;

  // The first row's six fields by position; a missing row or an empty field reads as empty text.
  // Throws tavo::db::DbError.
  static Company read(db::Database& db);
  // Rewrites the first row (adds it when the table is empty). Throws tavo::db::DbError.
  void write(db::Database& db) const;
  bool operator==(const Company&) const = default;
};

}  // namespace tavo::shell

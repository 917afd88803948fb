#pragma once
// Library `quotefile` (quotefile/), below the quotation model, Qt Core only: this file, the autosave and
// the recent-files list. The engines that read a whole quotation are library `quotereports` in
// quotereports/.
//
// The quotation file (.tvo): what it holds, the writer that produces its exact bytes and the reader that
// takes it back, older layouts included. No window is involved: the quotation window fills a
// QuotationFileData from its tree, line store and boxes before a save, and rebuilds itself from one after
// an open.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>

#include "platform/text/chunkedlist.h"

namespace tavo::quotefile {

// One line-store row: the twelve cells of a quotation line (leaf path, 品名, 規格, 單位, 數量, 單價, 金額,
// 成本, 成本複計, 比例, 備註, library work name), as texts.
inline constexpr int CellCount = 12;
// The page-end notes a file holds.
inline constexpr int NoteCount = 5;
using FileRow = std::array<QString, CellCount>;
// Names of the twelve cells, used in error messages.
QString cellName(int column);

// A fee line of the page end: design fee (tD, Dop1/Dop2, txtDp, txtdx, txtDt) or supervision fee
// (tL, Lop1/Lop2, txtLp, txtlx, txtLt).
struct FeeLine {
  QString name;
  bool byTotal = true;  // 依總價 (a rate on the total price); false: 依坪數 (a price per ping)
  QString base;
  QString rate;
  QString amount;
  bool operator==(const FeeLine&) const = default;
};

// The tax line: the captions and texts of lbNtax, cbTax, lbTax, lbHtax, txtOff and lbApr.
struct TaxLine {
  QString totalBeforeTax;
  QString rate = QStringLiteral("5%");
  QString tax;
  QString totalWithTax;
  QString discount;
  QString quotedTotal;
  bool operator==(const TaxLine&) const = default;
};

// Everything a quotation file holds, as the window shows it. The defaults are the values the page end has
// after its reset, so a part that a read file lacks keeps them.
struct QuotationFileData {
  // Line 1: "1n" (work types directly under the root) or "0n".
  bool noAreaLevel = false;

  // Header boxes: txtCn, cbEcn, cbSal, cbK, txtNo, txtAddr, txtQD.
  QString customerName;
  QString caseName;
  QString salesperson;
  QString category;
  QString quoteNumber;
  QString siteAddress;
  QString quoteDate;

  // The paths of the nodes without children, depth first, children in tree order; the root alone is "Ｑ".
  QStringList leafPaths;
  // The line store, rows 1 to the last, in store order; in chunks, since a large quotation's rows would
  // otherwise take one block of megabytes, mapped afresh on every read.
  text::ChunkedList<FileRow> rows;

  std::array<QString, NoteCount> notes;  // cbPe(0) to cbPe(4)
  FeeLine designFee{QStringLiteral("設計費"), true, {}, {}, {}};
  FeeLine supervisionFee{QStringLiteral("監工費"), true, {}, {}, {}};
  TaxLine tax;
  std::array<int, 3> checks{0, 0, 1};  // ckD, ckL, ckTax: 0 clear, 1 ticked

  // What a read file held; a written file always holds everything. A part that is absent must leave the
  // window's boxes as the page-end reset left them (fee names and ckTax included).
  bool olderLayout = false;    // line 1 was "0" or "1": rows joined by ","
  bool areaLevelKnown = true;  // line 1 was one of "0n", "1n", "0", "1"; else noAreaLevel means nothing
  bool hasPageEnd = true;      // "[PageEndPs]" followed the grid: notes read
  bool hasDesignFee = true;    // "[D&L]" and the design-fee line were found
  bool hasSupervisionFee = true;
  bool hasTaxLine = true;
  bool hasCheckLine = true;

  bool operator==(const QuotationFileData&) const = default;
};

// The line store is counted in 16 bits: this many rows at most.
inline constexpr int MaxRows = 32766;

// A save that cannot be done: the number and description shown under "存檔錯誤". Nothing was written.
class SaveError : public std::runtime_error {
 public:
  SaveError(int number, QString description, QString badCharacter = {});
  int number() const { return number_; }
  const QString& description() const { return description_; }
  // For a character that CP950 cannot hold: that character; else empty.
  const QString& badCharacter() const { return badCharacter_; }

 private:
  int number_;
  QString description_;
  QString badCharacter_;
};

// Error numbers of SaveError.
inline constexpr int ErrInvalidValue = 5;  // a value the file cannot hold (a separator, non-CP950)
inline constexpr int ErrOverflow = 6;      // more rows than MaxRows
inline constexpr int ErrFileAccess = 75;   // the file could not be written

// "存檔錯誤", CR LF, the number, CR LF, the description: the text of the save commands' error message.
QString saveErrorMessage(const SaveError& error);

// The exact bytes of the file: CP950, every line ended by CR LF. Throws SaveError when a cell holds "|", a
// fee field "," or a tax field ":", any value holds a line break or a character CP950 lacks (the message
// names the value and the character), the tree has no path or an empty one, or there are more than
// MaxRows rows.
QByteArray writeQuotationFile(const QuotationFileData& data);

// Writes the file atomically, readable and writable by the owner only: on any failure (SaveError, also for
// a file that cannot be written) the previous file at path is left as it was. A path that is a symbolic
// link is written through to its target when the link and the target are the user's own, else refused.
void saveQuotationFile(const QString& path, const QuotationFileData& data);

// The autosave file: autosave.tvo in the program folder.
QString autosavePath();
// Saves to autosavePath(); throws SaveError like saveQuotationFile, and refuses an autosave file that is a
// symbolic link, as every file of the program folder.
void writeAutosave(const QuotationFileData& data);

// One node of the tree rebuilt from the tree lines: its key (the path), the key of its parent (empty for
// the root) and its text. Nodes come in the order they are made; each is the last child of its parent.
struct TreeNode {
  QString key;
  QString parentKey;
  QString text;
  bool operator==(const TreeNode&) const = default;
};

enum class ReadError {
  None,
  FileMissing,       // no file at the path: "檔案不存在"
  FileUnreadable,    // the rest below: "開啟檔案錯誤"
  NoTitle,           // line 2 is not "[Title]"
  NoTree,            // line 11 is not "[Tree]"
  EmptyTree,         // the tree section has no line
  TreeRootMismatch,  // a tree line does not start with the root of the first line
  TreeNodeTwice,     // tree lines out of order: a node would be made a second time
  TreeBadName,       // a name of a tree line holds "|" or a line feed, which no row of the file can carry
  NoGrid,            // the line after the tree section is not "[Grid]"
  TooManyRows,       // more than MaxRows rows
};

struct ReadResult {
  ReadError error = ReadError::None;
  int errorLine = 0;  // 1-based line of the file where reading stopped
  QString errorText;  // what went wrong, for a detail line or a log
  QuotationFileData data;
  QList<TreeNode> nodes;  // the tree, root first
  bool ok() const { return error == ReadError::None; }
};

// Reads a file's bytes. On error the result holds nothing but the error: a file is taken whole or not at
// all. Lines end at CR LF or a lone CR; a lone LF stays in its line.
ReadResult readQuotationFile(const QByteArray& bytes);
// Reads the file at path; FileMissing when there is none, FileUnreadable when it cannot be opened.
ReadResult readQuotationFile(const QString& path);

// Rebuilds the tree from tree lines as the reader does: each line cut at "‧", a level made unless the line
// before had the same names down to it; an empty name (two "‧" in a row) is a level like any other.
// Returns false with the error (and the 0-based index of the line in `failedLine`) when the lines are
// empty, out of order, name another root or hold a name with "|" or a line feed.
bool buildTree(const QStringList& leafPaths, QList<TreeNode>* nodes, ReadError* error = nullptr,
               int* failedLine = nullptr);
// Why buildTree refused `path` (the tree line it stopped at), as the message of an open shows it.
QString treeErrorReason(ReadError error, const QString& path);

}  // namespace tavo::quotefile

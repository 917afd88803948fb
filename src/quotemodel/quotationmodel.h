#pragma once
// The in-memory quotation of the quotation window without any widget: the tree, the line store, the view
// of the node shown, the calculation modes, the totals row, the row clipboard and the one-line undo.
// A QuotationDocument holds the model and runs these routines for every change, so that the views and
// the page end follow; the quotation file, the statistics and the prints read the same model. Keep one
// model for the whole run: the row clipboard and the undo snapshot outlive a new or opened quotation.
//
// Rows of the view are numbered as the grid's rows, 1..viewRowCount() (row 0 is the grid's header);
// columns as the grid's columns, 1..12 (see Col).
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "quotemodel/linecalc.h"
#include "quotemodel/linestore.h"
#include "quotemodel/quoteline.h"
#include "quotemodel/quotetree.h"

namespace tavo::quotemodel {

// What a tree edit did. `added` are the new keys in the order placed; `refused` the names that were not
// added (not a valid name, or a sibling of that name exists already); `declined` is set when the user
// kept a leaf's lines where they were and nothing was added.
struct NodeEditResult {
  QStringList added;
  QStringList refused;
  bool declined = false;
};

// A work as the library gives it for a pick: unit, cost and ratio (t2w fields u, c, s).
struct LibraryWork {
  QString unit;
  double cost = 0;
  double ratio = 0;
};

class QuotationModel {
 public:
  QuotationModel();

  // ----- Flags read across the subsystems -----
  bool NoAreaLevel = false;   // level 1 holds work types; set by the first child of an empty root
  bool PricesHidden = false;  // the user may not see prices (rights character 1 is "0")
  bool CostsHidden = false;   // the user may not see costs (rights character 2 is "0")
  CalcModes modes;            // read at each recomputation; changing them recomputes nothing

  // ----- Whole quotation -----
  // A new quotation: the root alone, shown; one empty line in the store and the view; NoAreaLevel false.
  // The row clipboard and the undo snapshot stay (an undo then finds no line and does nothing).
  void clearQuotation();
  // Reading a file: the root alone, an empty store (the reader appends rows to store() and builds the
  // tree through tree()), one empty view line and no node shown. finishLoad() then shows the root,
  // built from the store, whatever was shown before.
  void beginLoad();
  void finishLoad();

  QuoteTree& tree() { return tree_; }
  const QuoteTree& tree() const { return tree_; }
  LineStore& store() { return store_; }
  const LineStore& store() const { return store_; }

  // ----- The node shown -----
  // The node selected and shown (its key is its full path); the tree widget selects it.
  const QString& NodeKey() const { return nodeKey_; }
  // The path under which the view is stored when a leaf is left (the label lbPath); empty after
  // beginLoad until the root is shown.
  const QString& shownPath() const { return shownPath_; }
  // The node shown has no child: its lines may be edited.
  bool AtLeaf() const { return atLeaf_; }
  // Lines of the view may be edited and the row commands act: a leaf is shown and the tree holds more
  // than the root.
  bool canEditLines() const;

  // Shows a node: when it is not the node shown, the leaf left (trimmed) is stored as its path's block,
  // or its block removed when the user deleted every line of it, and the view is rebuilt from the store.
  // Then the totals are recomputed. Returns false (and changes nothing) for a key not in the tree.
  // After SwitchNodeView(root): the store holds every edit and the view every line of every leaf of the
  // tree, leaf after leaf in tree order, the path on the first line of each leaf's block.
  bool SwitchNodeView(const QString& key);
  // Appends to the view the stored lines of every leaf at or below the node.
  void LstNd(const QString& key);
  // Whether the store holds lines for the path.
  bool getD(const QString& path) const { return store_.getD(path); }
  // Drops trailing empty lines of the view (cells 2..12 empty), keeping one; returns ViewHasData: the
  // trimmed view holds data: any line with a cell filled.
  bool TrimEmptyLines();
  bool ViewHasData() const { return viewHasData_; }

  // ----- Tree edits (on the node shown; the window asks its questions first) -----
  // AddChildNodes: adds `names` as children of the node shown, in order, after the existing ones; an empty
  // name (a list entry of the library) is a name like any other. When the node is a leaf holding lines,
  // `moveLinesToChild` is asked ("此階層含有資料！..."): yes moves its lines to the first new child, no adds
  // nothing. The first new child is then selected and shown with its lines. The first child of an empty
  // root from the work-type list makes the quotation one without an area level.
  NodeEditResult AddChildNodes(const QStringList& names, bool workTypeList,
                               const std::function<bool()>& moveLinesToChild);
  // The name of a child typed in the name box: nothing typed gives "未知工種" (work-type list) or "未知區域".
  static QString TypedChildName(const QString& typed, bool workTypeList);
  // InsertSiblingNodes: places `names` immediately before the node shown, in order; nothing else changes.
  // The root has no siblings.
  NodeEditResult InsertSiblingNodes(const QStringList& names);
  // RenameNode: gives the node shown the name `name` in its place among its siblings. The leaf on view is
  // stored first; the lines of every leaf at or below it follow to the new paths, and the node is shown
  // again under its new key, which is returned. Refused (an empty text, nothing changed) for the root, a
  // name that is not valid, or one a sibling carries.
  QString RenameNode(const QString& name);
  // DeleteTreeNode: removes the node shown with everything below it (never the root). The lines of the
  // removed leaves stay in the store under their paths (saved, not shown; a node added again with such a
  // path shows them). The edits of the leaf shown are stored first, and its parent is shown. When the
  // root is left alone the quotation gets its area level back.
  bool DeleteTreeNode();

  // ----- The view -----
  int viewRowCount() const { return int(view_.size()); }
  const QuoteLine& viewLine(int row) const;
  const QList<QuoteLine>& viewLines() const { return view_; }
  // GTxM: text of a view cell; empty outside the view.
  QString GTxM(int row, int col) const;
  // SetLineCell: writes a text, or a number as its plain text, into a view cell; nothing outside it.
  void SetLineCell(int row, int col, const QString& value);
  void SetLineCell(int row, int col, double value);
  // Adds empty lines at the end of the view (a click on the last line adds ten).
  void appendEmptyViewLines(int count);
  // Moves a view line to another row (RowPosition); the lines between close up.
  void moveViewLine(int from, int to);
  // The view row of a line, 0 when the line is not in the view.
  int rowOfLine(LineId id) const;

  // ----- Calculation -----
  // RecalcLineCell: recomputes one cell (6..10) of view row `row` from its other cells; nothing else.
  void RecalcLineCell(int row, int col);
  // Writes an edited cell and recomputes what follows it under the modes (quantity, price, cost, ratio;
  // any other column is only written), then the totals: what a typed quantity, price, cost or ratio does.
  void setCellAndRecalc(int row, int col, const QString& text);
  // UpdateLineTotals: recomputes the totals row from every line of the view. The totals are those of the
  // view: a leaf's lines, or every line below the node; at the root the quotation's.
  const LineTotals& UpdateLineTotals();
  // 合計 of the whole quotation: what the root's view would total after a switch to the root, worked out
  // without leaving the node shown (the leaf on view counts with its lines as they are now).
  QString quotationSum() const;
  // The totals as last computed (the labels keep them until the next recomputation).
  const LineTotals& lineTotals() const { return totals_; }

  // ----- Row selection, clipboard and undo (the row menu) -----
  // The grid's row selection as set by the mouse: SelRow at a left press in the row-header column (-1
  // after a left press elsewhere, 0 on the header cell), SelRowEnd at every release. The lines chosen are
  // taken at that moment; a press on the header cell ending on the last line chooses every line.
  void setSelRow(int row);
  void setSelRowEnd(int row);
  // The rows as last pressed and released (SelRow -1: a left press outside the row-header column).
  int SelRow() const { return selRowPressed_; }
  int SelRowEnd() const { return selRowReleased_; }
  // The lines chosen are all still in the view: copy and delete may act.
  bool hasSelection() const;
  // The line of view row `row` is among the lines chosen.
  bool lineSelected(int row) const;
  // EditRow: the line pressed last (row 0: the header). The row commands insert and paste at this line,
  // wherever it has moved since.
  void setEditRow(int row);
  // The current row of that line; 0 for the header or a line no longer in the view.
  int editRow() const;

  // ClipFull: the clipboard holds lines; set by the first copy, never cleared.
  bool ClipFull() const { return clipFull_; }
  int clipLineCount() const { return int(rowClip_.size()); }
  // CopySelectedLines (複製): cells 2..11 of the chosen lines, in view order, into the clipboard.
  bool CopySelectedLines();
  // DeleteSelectedLines (刪除): removes the chosen lines; the view keeps at least one empty line.
  bool DeleteSelectedLines();
  // InsertBlankLine (插入一空白列): an empty line before the EditRow line.
  bool InsertBlankLine();
  // InsertCopiedLines (插入複製資料): new lines holding the clipboard before the EditRow line; their path
  // and library work name are empty.
  bool InsertCopiedLines();
  // PasteLines (貼上): the clipboard over the lines from EditRow on; cells 1 and 12 of those lines stay.
  // When fewer lines follow than the clipboard holds, as many empty lines as it holds are added first.
  bool PasteLines();
  // UndoLineEdit (退回當筆(修改)): cells 2..11 of the line picked last get their texts from before the
  // pick back. Does nothing when that line is not in the view or the view cannot be edited; the snapshot
  // stays, so the undo can be repeated.
  bool UndoLineEdit();
  // The snapshot holds texts (the menu entry is enabled), and its line can be changed here.
  bool canUndo() const;
  bool hasUndoSnapshot() const { return undoLine_ != 0; }

  // PickWorkIntoLine, the line half of a pick from the work list (the window looks the work up): saves the
  // line for the undo, writes the name text and the work name, and, when the library knows the work,
  // the unit, an empty 規格, cost, ratio and quantity 1, then price, amount and cost amount.
  // Lines above it without a name move to the end of the view. Returns the line's new row.
  int PickWorkIntoLine(int row, const QString& nameText, const QString& work,
                       const std::optional<LibraryWork>& found);

 private:
  QuoteLine* lineAt(int row);
  void clearView();
  // Stores the leaf on view as its path's block, or removes the block when nothing is left; `trimmed`
  // when TrimEmptyLines has just run (a second trim would count a shrunk first line differently).
  void leaveShownLeaf(bool trimmed = false);
  void showNode(const QString& key);
  // Rows of the given lines in the current view, in view order; empty when any is gone.
  QList<int> rowsOfLines(const QList<LineId>& ids) const;

  QuoteTree tree_;
  LineStore store_;
  QList<QuoteLine> view_;
  QString nodeKey_;
  QString shownPath_;
  bool atLeaf_ = true;
  bool viewHasData_ = false;
  LineTotals totals_;

  // Selection and menu target, as line identities.
  enum class RowMark { None, Header, Line };
  struct RowRef {
    RowMark mark = RowMark::None;
    LineId id = 0;
  };
  RowRef rowRef(int row) const;
  RowRef selRow_;
  int selRowPressed_ = -1;
  int selRowReleased_ = 0;
  QList<LineId> selection_;
  RowRef editRow_;

  using ClipLine = std::array<QString, 10>;  // cells 2..11
  QList<ClipLine> rowClip_;
  bool clipFull_ = false;
  LineId undoLine_ = 0;  // 0: nothing to undo
  ClipLine undoCells_;
};

}  // namespace tavo::quotemodel

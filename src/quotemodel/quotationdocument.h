#pragma once
// Library `quotemodel` (quotemodel/): the model and the document, Qt Core only. The quotation window
// and its dialogs are library `quotation_ui` in quotation/.
//
// The open quotation as one value without any widget: the lines and the tree (QuotationModel), the header,
// the page end with its worked-out figures and the file path. Every change goes through the document,
// which tells the views what changed; the page end follows the lines by one connection inside it. The
// quotation window shows the document, the file reader builds one and the writer writes one, and the
// statistics and the prints read one without a window.
//
// model() is read-only on purpose: a change made on the model directly would not reach the views nor
// the page-end figures.
#include <QObject>
#include <QString>

#include "quotefile/quotationfile.h"
#include "quotemodel/adjust.h"
#include "quotemodel/pageEnd.h"
#include "quotemodel/quotationmodel.h"

namespace tavo::quotemodel {

// The header of a quotation. The first seven fields are what the file holds; the customer's telephone,
// fax and contact come from the customer pick or the look-up after an open, are printed, and are never
// written to the file.
struct QuotationHeader {
  QString customerName;  // 客戶名稱
  QString caseName;      // 工程案名
  QString salesperson;   // 負責業務
  QString category;      // 工程類別
  QString quoteNumber;   // 單號
  QString siteAddress;   // 工程地址
  QString quoteDate;     // 報價日期, "ee/mm/dd"
  QString customerTel;
  QString customerFax;
  QString customerContact;
  bool operator==(const QuotationHeader&) const = default;
};

class QuotationDocument : public QObject {
  Q_OBJECT
 public:
  explicit QuotationDocument(QObject* parent = nullptr);

  const QuotationModel& model() const { return model_; }
  const QuotationHeader& header() const { return header_; }
  const PageEnd& pageEnd() const { return pageEnd_; }
  // The open quotation file; empty while it was never saved or opened.
  const QString& filePath() const { return filePath_; }
  void setFilePath(const QString& path) { filePath_ = path; }

  // A file is being read: the page-end entries change their fields but work nothing out.
  bool LoadingFile() const { return loadingFile_; }
  void setLoadingFile(bool on) { loadingFile_ = on; }

  // ----- Whole quotation -----
  // A new quotation: the root alone and one empty line (clipboard and undo snapshot stay), the header
  // given, the page end reset, no file path.
  void newQuotation(const QuotationHeader& header);
  // The quotation as the file stores it. The root is shown first, so the store holds every edit.
  quotefile::QuotationFileData toFileData();
  // The same without moving the view: worked out on a copy, the node on view and its edits stay.
  quotefile::QuotationFileData fileDataWithoutSwitch() const;
  // Replaces the quotation by what a file holds: tree rebuilt from its leaf paths, lines, header (the
  // customer's telephone, fax and contact emptied), page end reset and then the parts the file holds, the
  // root shown. False, and nothing changed, when the file's tree cannot be built; `error` then names the
  // path and the reason.
  bool fromFileData(const quotefile::QuotationFileData& data, QString* error = nullptr);
  // The view (the root's, after a flush) holds a line with any text: the question before new and open.
  bool hasLines() const;

  // ----- Rights, modes, area level -----
  void setRights(bool pricesHidden, bool costsHidden);
  void setModes(const CalcModes& modes) { model_.modes = modes; }
  void setNoAreaLevel(bool on) { model_.NoAreaLevel = on; }

  // ----- Node switches and tree edits (see QuotationModel) -----
  bool SwitchNodeView(const QString& key);
  NodeEditResult AddChildNodes(const QStringList& names, bool workTypeList,
                               const std::function<bool()>& moveLinesToChild);
  NodeEditResult InsertSiblingNodes(const QStringList& names);
  // The node shown renamed (see QuotationModel::RenameNode); the new key, or empty when refused.
  QString RenameNode(const QString& name);
  bool DeleteTreeNode();

  // ----- Line edits -----
  void SetLineCell(int row, int col, const QString& value);
  void SetLineCell(int row, int col, double value);
  void RecalcLineCell(int row, int col);
  void setCellAndRecalc(int row, int col, const QString& text);
  const LineTotals& UpdateLineTotals();
  void appendEmptyViewLines(int count);
  // On a leaf: the lines without a name move behind the named ones, each group keeping its order, so
  // the leaf stores them there. Elsewhere nothing moves (another node's view is built from the store).
  void moveNamelessLinesBehind();
  int PickWorkIntoLine(int row, const QString& nameText, const QString& work,
                       const std::optional<LibraryWork>& found);
  AdjustRefusal SetRatioForAll(const QString& ratioText);
  AdjustRefusal ScaleToTargetTotal(double target);

  // ----- Row selection and the row menu -----
  void setSelRow(int row) { model_.setSelRow(row); }
  void setSelRowEnd(int row) { model_.setSelRowEnd(row); }
  void setEditRow(int row) { model_.setEditRow(row); }
  bool CopySelectedLines() { return model_.CopySelectedLines(); }
  bool DeleteSelectedLines();
  bool InsertBlankLine();
  bool InsertCopiedLines();
  bool PasteLines();
  bool UndoLineEdit();

  // ----- Header -----
  void setHeader(const QuotationHeader& header);

  // ----- Page end -----
  // Each entry acts only when its value changes. A base or rate works the fee amount out again, a check,
  // the discount or a chosen rate the totals, unless a file is being read.
  enum class Fee { Design, Supervision };
  // The whole page end as given, figures included; nothing worked out.
  void setPageEnd(const PageEnd& pageEnd);
  void setNote(int index, const QString& text);
  void setFeeName(Fee fee, const QString& name);
  // 依總價 puts the quotation's lines total into the fee's base (which works the fee out); 依坪數 keeps it.
  void setFeeBasis(Fee fee, bool byTotal);
  void setFeeBase(Fee fee, const QString& base);
  void setFeeRate(Fee fee, const QString& rate);
  // A check: 0 clear, 1 ticked, 2 grayed. A grayed check leaves the figures as they are.
  void setCounted(Fee fee, int value);
  void setTaxCounted(int value);
  // The rate as typed: kept, nothing worked out until it is chosen or entered.
  void setTaxRateText(const QString& rate);
  // A rate chosen from the list: kept and the totals worked out.
  void chooseTaxRate(const QString& rate);
  // The typed rate confirmed (Enter, leaving it): a plain number becomes a percentage; the totals follow.
  void enterTaxRate();
  void setDiscount(const QString& discount);
  // RecalcPageEndTotals: the totals from the whole quotation's lines total, the fees that count, the rate
  // and the discount.
  void RecalcPageEndTotals();
  // ResetPageEndFields: notes, fees, discount and figures emptied, both fees 依總價, rate "5%"; the tax
  // check and the fee names stay.
  void ResetPageEndFields();
  // The bases 依總價 take the quotation's lines total (each working its fee out when it changes).
  void takeLinesTotalIntoBases();
  // The lines total of the whole quotation (the root's 合計), whatever node is on view.
  QString quotationTotalText() const;

 signals:
  // Cells of the view rows first..last changed (and the totals row with them).
  void linesChanged(int first, int last);
  // The view was rebuilt: another node shown, lines inserted, removed or moved, another quotation.
  void viewChanged();
  void headerChanged();
  void pageEndChanged();

 private:
  FeeLine& fee(Fee which) { return which == Fee::Design ? pageEnd_.designFee : pageEnd_.supervisionFee; }
  bool pageEndMuted() const { return loadingFile_ || resettingPageEnd_; }
  // The page end after lines changed: figures already worked out follow the new total, bases 依總價
  // included; figures not yet worked out stay empty.
  void followLines();
  void workOutFee(Fee which);
  bool rowCommand(bool (QuotationModel::*command)());

  QuotationModel model_;
  QuotationHeader header_;
  PageEnd pageEnd_;
  QString filePath_;
  bool loadingFile_ = false;
  bool resettingPageEnd_ = false;
};

}  // namespace tavo::quotemodel

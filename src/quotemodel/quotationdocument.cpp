#include "quotemodel/quotationdocument.h"

#include <algorithm>
#include <array>

#include "platform/text/numbers.h"

namespace tavo::quotemodel {

using tavo::text::numberText;
using tavo::text::readNumber;

QuotationDocument::QuotationDocument(QObject* parent) : QObject(parent) {
  // The one place where the page end follows the lines.
  connect(this, &QuotationDocument::linesChanged, this, &QuotationDocument::followLines);
}

// ---------------------------------------------------------------------------------------------------
// Whole quotation

void QuotationDocument::newQuotation(const QuotationHeader& header) {
  model_.clearQuotation();
  filePath_.clear();
  header_ = header;
  ResetPageEndFields();
  emit headerChanged();
  emit viewChanged();
}

namespace {

// The part of the file data that comes from the model: the tree's leaves and the line store.
void fillFromModel(quotefile::QuotationFileData& d, const QuotationModel& m) {
  d.noAreaLevel = m.NoAreaLevel;
  d.leafPaths = m.tree().leafPaths();
  d.rows.reserve(m.store().rows().size());
  for (const QuoteLine& line : m.store().rows()) {
    quotefile::FileRow row;
    for (int col = ColPath; col <= ColWork; ++col) row[col - 1] = line.cell(col);
    d.rows.append(row);
  }
}

void fillFromValues(quotefile::QuotationFileData& d, const QuotationHeader& h, const PageEnd& p) {
  d.customerName = h.customerName;
  d.caseName = h.caseName;
  d.salesperson = h.salesperson;
  d.category = h.category;
  d.quoteNumber = h.quoteNumber;
  d.siteAddress = h.siteAddress;
  d.quoteDate = h.quoteDate;
  d.notes = p.notes;
  d.designFee = p.designFee;
  d.supervisionFee = p.supervisionFee;
  d.tax = {p.totalBeforeTax, p.taxRate, p.tax, p.totalWithTax, p.discount, p.quotedTotal};
  d.checks = {p.designCounted, p.supervisionCounted, p.taxCounted};
}

}  // namespace

quotefile::QuotationFileData QuotationDocument::toFileData() {
  SwitchNodeView(QuoteTree::RootKey);
  quotefile::QuotationFileData d;
  fillFromModel(d, model_);
  fillFromValues(d, header_, pageEnd_);
  return d;
}

quotefile::QuotationFileData QuotationDocument::fileDataWithoutSwitch() const {
  QuotationModel copy = model_;
  copy.SwitchNodeView(QuoteTree::RootKey);
  quotefile::QuotationFileData d;
  fillFromModel(d, copy);
  fillFromValues(d, header_, pageEnd_);
  return d;
}

bool QuotationDocument::fromFileData(const quotefile::QuotationFileData& d, QString* error) {
  // The tree is built whole before anything changes: a file whose tree cannot be built leaves the
  // quotation as it was.
  auto fail = [error](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  QList<quotefile::TreeNode> nodes;
  quotefile::ReadError treeError = quotefile::ReadError::None;
  int failed = 0;
  if (!quotefile::buildTree(d.leafPaths, &nodes, &treeError, &failed))
    return fail(quotefile::treeErrorReason(treeError, d.leafPaths.value(failed)));
  if (nodes.first().key != QuoteTree::RootKey)
    return fail(QStringLiteral("路徑「%1」的根節點不是「%2」").arg(d.leafPaths.first(), QuoteTree::RootKey));
  QuoteTree tree;
  for (int i = 1; i < nodes.size(); ++i)
    if (tree.addChild(nodes.at(i).parentKey, nodes.at(i).text).isEmpty())
      return fail(
          QStringLiteral("路徑「%1」的名稱含有不能使用的字元，無法建立樹狀結構").arg(nodes.at(i).key));

  const bool noAreaLevel = d.areaLevelKnown ? d.noAreaLevel : model_.NoAreaLevel;
  header_ = {d.customerName,
             d.caseName,
             d.salesperson,
             d.category,
             d.quoteNumber,
             d.siteAddress,
             d.quoteDate,
             {},
             {},
             {}};

  model_.beginLoad();
  model_.tree() = tree;
  model_.store().appendRows(d.rows);
  model_.NoAreaLevel = noAreaLevel;

  // A part the file lacks keeps what the reset left (the tax check and the fee names included).
  ResetPageEndFields();
  if (d.hasPageEnd) pageEnd_.notes = d.notes;
  if (d.hasDesignFee) pageEnd_.designFee = d.designFee;
  if (d.hasSupervisionFee) pageEnd_.supervisionFee = d.supervisionFee;
  if (d.hasTaxLine) {
    pageEnd_.totalBeforeTax = d.tax.totalBeforeTax;
    pageEnd_.taxRate = d.tax.rate;
    pageEnd_.tax = d.tax.tax;
    pageEnd_.totalWithTax = d.tax.totalWithTax;
    pageEnd_.discount = d.tax.discount;
    pageEnd_.quotedTotal = d.tax.quotedTotal;
  }
  // Money on the page end is whole NT$: a file of an older version may hold a fee or the discount with
  // cents, which then shows, counts and prints as its whole NT$.
  for (FeeLine* f : {&pageEnd_.designFee, &pageEnd_.supervisionFee}) f->amount = wholeAmountText(f->amount);
  pageEnd_.discount = wholeAmountText(pageEnd_.discount);
  if (d.hasCheckLine) {
    pageEnd_.designCounted = d.checks[0];
    pageEnd_.supervisionCounted = d.checks[1];
    pageEnd_.taxCounted = d.checks[2];
  }
  model_.finishLoad();
  // Totals a file holds were worked out by whatever version wrote it, with cents or another rounding:
  // they are worked out again from the lines and fees as stored, so that the window, the next save and
  // every print show the same whole figures. Figures never worked out (all empty) stay so; a grayed
  // check works nothing out, and its stored totals count as their whole NT$.
  const std::array<QString*, 4> totals{&pageEnd_.totalBeforeTax, &pageEnd_.tax, &pageEnd_.totalWithTax,
                                       &pageEnd_.quotedTotal};
  if (std::any_of(totals.begin(), totals.end(), [](const QString* t) { return !t->isEmpty(); })) {
    for (QString* t : totals) *t = wholeAmountText(*t);
    RecalcPageEndTotals();
  }
  emit headerChanged();
  emit pageEndChanged();
  emit viewChanged();
  return true;
}

bool QuotationDocument::hasLines() const {
  // Any text in any line on view counts, not only a name on the first line: a quotation whose first
  // line has no name still holds lines that must not go without a question.
  for (const QuoteLine& line : model_.viewLines())
    if (!line.isEmpty(ColName, ColWork)) return true;
  return false;
}

void QuotationDocument::setRights(bool pricesHidden, bool costsHidden) {
  model_.PricesHidden = pricesHidden;
  model_.CostsHidden = costsHidden;
}

// ---------------------------------------------------------------------------------------------------
// Node switches and tree edits

bool QuotationDocument::SwitchNodeView(const QString& key) {
  if (!model_.SwitchNodeView(key)) return false;
  emit viewChanged();
  return true;
}

NodeEditResult QuotationDocument::AddChildNodes(const QStringList& names, bool workTypeList,
                                                const std::function<bool()>& moveLinesToChild) {
  NodeEditResult r = model_.AddChildNodes(names, workTypeList, moveLinesToChild);
  if (!r.added.isEmpty()) emit viewChanged();
  return r;
}

NodeEditResult QuotationDocument::InsertSiblingNodes(const QStringList& names) {
  return model_.InsertSiblingNodes(names);
}

QString QuotationDocument::RenameNode(const QString& name) {
  const QString key = model_.RenameNode(name);
  if (!key.isEmpty()) emit viewChanged();
  return key;
}

bool QuotationDocument::DeleteTreeNode() {
  if (!model_.DeleteTreeNode()) return false;
  emit viewChanged();
  // The removed leaves' lines leave the quotation's total.
  emit linesChanged(1, model_.viewRowCount());
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Line edits

// Every change of a line works the totals row out again, whichever rule made it, so that the totals
// shown never lag behind the lines.
void QuotationDocument::SetLineCell(int row, int col, const QString& value) {
  if (row < 1 || row > model_.viewRowCount()) return;
  model_.SetLineCell(row, col, value);
  model_.UpdateLineTotals();
  emit linesChanged(row, row);
}

void QuotationDocument::SetLineCell(int row, int col, double value) {
  if (row < 1 || row > model_.viewRowCount()) return;
  model_.SetLineCell(row, col, value);
  model_.UpdateLineTotals();
  emit linesChanged(row, row);
}

void QuotationDocument::RecalcLineCell(int row, int col) {
  if (row < 1 || row > model_.viewRowCount()) return;
  model_.RecalcLineCell(row, col);
  model_.UpdateLineTotals();
  emit linesChanged(row, row);
}

void QuotationDocument::setCellAndRecalc(int row, int col, const QString& text) {
  if (row < 1 || row > model_.viewRowCount()) return;
  model_.setCellAndRecalc(row, col, text);
  emit linesChanged(row, row);
}

const LineTotals& QuotationDocument::UpdateLineTotals() {
  model_.UpdateLineTotals();
  emit linesChanged(1, 0);  // the totals row only
  return model_.lineTotals();
}

void QuotationDocument::appendEmptyViewLines(int count) {
  model_.appendEmptyViewLines(count);
  emit viewChanged();
}

int QuotationDocument::PickWorkIntoLine(int row, const QString& nameText, const QString& work,
                                        const std::optional<LibraryWork>& found) {
  const int newRow = model_.PickWorkIntoLine(row, nameText, work, found);
  emit viewChanged();
  emit linesChanged(newRow, newRow);
  return newRow;
}

AdjustRefusal QuotationDocument::SetRatioForAll(const QString& ratioText) {
  const AdjustRefusal r = quotemodel::SetRatioForAll(model_, ratioText);
  if (r == AdjustRefusal::None) {
    emit viewChanged();
    emit linesChanged(1, model_.viewRowCount());
  }
  return r;
}

AdjustRefusal QuotationDocument::ScaleToTargetTotal(double target) {
  const AdjustRefusal r = quotemodel::ScaleToTargetTotal(model_, target);
  if (r == AdjustRefusal::None) {
    emit viewChanged();
    emit linesChanged(1, model_.viewRowCount());
  }
  return r;
}

bool QuotationDocument::rowCommand(bool (QuotationModel::*command)()) {
  if (!(model_.*command)()) return false;
  // Lines came, went or changed: the totals row follows before anything shows it.
  model_.UpdateLineTotals();
  emit viewChanged();
  emit linesChanged(1, model_.viewRowCount());
  return true;
}

void QuotationDocument::moveNamelessLinesBehind() {
  if (!model_.AtLeaf()) return;
  const QList<QuoteLine> before = model_.viewLines();
  const int rows = model_.viewRowCount();
  int row = 1;
  for (int seen = 0; seen < rows; ++seen) {
    if (model_.GTxM(row, 2).isEmpty())
      model_.moveViewLine(row, rows);
    else
      ++row;
  }
  for (int i = 0; i < rows; ++i)
    if (model_.viewLines().at(i).id() != before.at(i).id()) {
      emit viewChanged();
      return;
    }
}

bool QuotationDocument::DeleteSelectedLines() { return rowCommand(&QuotationModel::DeleteSelectedLines); }
bool QuotationDocument::InsertBlankLine() { return rowCommand(&QuotationModel::InsertBlankLine); }
bool QuotationDocument::InsertCopiedLines() { return rowCommand(&QuotationModel::InsertCopiedLines); }
bool QuotationDocument::PasteLines() { return rowCommand(&QuotationModel::PasteLines); }
bool QuotationDocument::UndoLineEdit() { return rowCommand(&QuotationModel::UndoLineEdit); }

// ---------------------------------------------------------------------------------------------------
// Header

void QuotationDocument::setHeader(const QuotationHeader& header) {
  if (header == header_) return;
  header_ = header;
  emit headerChanged();
}

// ---------------------------------------------------------------------------------------------------
// Page end

void QuotationDocument::setPageEnd(const PageEnd& pageEnd) {
  pageEnd_ = pageEnd;
  emit pageEndChanged();
}

void QuotationDocument::setNote(int index, const QString& text) {
  if (index < 0 || index >= int(pageEnd_.notes.size()) || pageEnd_.notes[index] == text) return;
  pageEnd_.notes[index] = text;
  emit pageEndChanged();
}

void QuotationDocument::setFeeName(Fee which, const QString& name) {
  if (fee(which).name == name) return;
  fee(which).name = name;
  emit pageEndChanged();
}

void QuotationDocument::setFeeBasis(Fee which, bool byTotal) {
  if (fee(which).byTotal == byTotal) return;
  fee(which).byTotal = byTotal;
  emit pageEndChanged();
  // Also while a file is read: the file's base, set after its basis, is what stays.
  if (byTotal && !resettingPageEnd_) setFeeBase(which, numberText(readNumber(quotationTotalText())));
}

void QuotationDocument::setFeeBase(Fee which, const QString& base) {
  if (fee(which).base == base) return;
  fee(which).base = base;
  workOutFee(which);
  emit pageEndChanged();
}

void QuotationDocument::setFeeRate(Fee which, const QString& rate) {
  if (fee(which).rate == rate) return;
  fee(which).rate = rate;
  workOutFee(which);
  emit pageEndChanged();
}

void QuotationDocument::workOutFee(Fee which) {
  if (pageEndMuted()) return;
  fee(which).amount = feeAmount(fee(which).base, fee(which).rate);
  RecalcPageEndTotals();
}

void QuotationDocument::setCounted(Fee which, int value) {
  int& counted = which == Fee::Design ? pageEnd_.designCounted : pageEnd_.supervisionCounted;
  if (counted == value) return;
  counted = value;
  if (!pageEndMuted()) RecalcPageEndTotals();
  emit pageEndChanged();
}

void QuotationDocument::setTaxCounted(int value) {
  if (pageEnd_.taxCounted == value) return;
  pageEnd_.taxCounted = value;
  if (!pageEndMuted()) RecalcPageEndTotals();
  emit pageEndChanged();
}

void QuotationDocument::setTaxRateText(const QString& rate) {
  if (pageEnd_.taxRate == rate) return;
  pageEnd_.taxRate = rate;
  emit pageEndChanged();
}

void QuotationDocument::chooseTaxRate(const QString& rate) {
  pageEnd_.taxRate = rate;
  if (!pageEndMuted()) RecalcPageEndTotals();
  emit pageEndChanged();
}

void QuotationDocument::enterTaxRate() {
  if (pageEndMuted()) return;
  if (const std::optional<QString> formatted = formatTaxRateEntry(pageEnd_.taxRate))
    pageEnd_.taxRate = *formatted;
  RecalcPageEndTotals();
  emit pageEndChanged();
}

void QuotationDocument::setDiscount(const QString& discount) {
  if (pageEnd_.discount == discount) return;
  pageEnd_.discount = discount;
  if (!pageEndMuted()) RecalcPageEndTotals();
  emit pageEndChanged();
}

QString QuotationDocument::quotationTotalText() const { return model_.quotationSum(); }

void QuotationDocument::RecalcPageEndTotals() {
  const PageEndInput in = pageEndInput(pageEnd_, quotationTotalText());
  if (const std::optional<PageEndTotals> out = computePageEndTotals(in)) {
    pageEnd_.linesTotal = in.linesTotal;
    pageEnd_.totalBeforeTax = out->totalBeforeTax;
    pageEnd_.tax = out->tax;
    pageEnd_.totalWithTax = out->totalWithTax;
    pageEnd_.quotedTotal = out->quotedTotal;
  }
  emit pageEndChanged();
}

void QuotationDocument::followLines() {
  if (pageEndMuted() || pageEnd_.totalBeforeTax.isEmpty()) return;
  const QString total = numberText(readNumber(quotationTotalText()));
  // A changed base works its fee and the totals out itself.
  if (pageEnd_.designFee.byTotal) setFeeBase(Fee::Design, total);
  if (pageEnd_.supervisionFee.byTotal) setFeeBase(Fee::Supervision, total);
  RecalcPageEndTotals();
}

void QuotationDocument::ResetPageEndFields() {
  resettingPageEnd_ = true;
  PageEnd reset;
  reset.designFee.name = pageEnd_.designFee.name;
  reset.supervisionFee.name = pageEnd_.supervisionFee.name;
  reset.taxCounted = pageEnd_.taxCounted;
  pageEnd_ = reset;
  resettingPageEnd_ = false;
  emit pageEndChanged();
}

void QuotationDocument::takeLinesTotalIntoBases() {
  const QString total = numberText(readNumber(quotationTotalText()));
  if (pageEnd_.designFee.byTotal) setFeeBase(Fee::Design, total);
  if (pageEnd_.supervisionFee.byTotal) setFeeBase(Fee::Supervision, total);
}

}  // namespace tavo::quotemodel

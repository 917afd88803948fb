// Fuzz target of the quotation model fed with read files: any bytes that read as a quotation file open as
// the window opens them, every node is shown, the lines are worked out again, rows are copied, pasted,
// inserted and deleted, and the quotation is written, read back and written again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"

using namespace tavo::quotemodel;
using namespace tavo::quotefile;

namespace {

// Depth first, as the tree shows them; a few dozen nodes are plenty for one input.
QStringList someNodes(const QuoteTree& tree) {
  QStringList out;
  std::function<void(const QString&)> walk = [&](const QString& key) {
    if (out.size() >= 64) return;
    out << key;
    for (const QString& child : tree.children(key)) walk(child);
  };
  walk(QuoteTree::RootKey);
  return out;
}

// What the window reads to show the view: every cell of every line and the totals row.
void readView(const QuotationModel& m) {
  size_t chars = 0;
  for (int row = 1; row <= m.viewRowCount(); ++row)
    for (int col = ColPath; col <= ColWork; ++col) chars += size_t(m.GTxM(row, col).size());
  const LineTotals& t = m.lineTotals();
  chars += size_t(t.sum.size() + t.costSum.size() + t.profit.size() + t.ratio.size());
  if (chars == size_t(-1)) abort();  // keeps the reads
}

// Edits a leaf's lines as the grid and its row menu do. `pick` chooses rows from the input.
void editLines(QuotationDocument& doc, uint8_t pick) {
  const QuotationModel& m = doc.model();
  const int n = m.viewRowCount();
  if (!m.canEditLines() || n < 1) return;
  for (int row = 1; row <= std::min(n, 50); ++row) {
    doc.setCellAndRecalc(row, ColQty, m.GTxM(row, ColQty));
    doc.setCellAndRecalc(row, ColPrice, m.GTxM(row, ColPrice));
    doc.setCellAndRecalc(row, ColRatio, m.GTxM(row, ColRatio));
    for (int col : {ColPrice, ColAmount, ColCostAmount}) doc.RecalcLineCell(row, col);
  }
  readView(m);
  const int first = 1 + pick % n;
  const int last = 1 + (pick / 7) % n;
  doc.setSelRow(first);
  doc.setSelRowEnd(last);
  doc.CopySelectedLines();
  doc.setEditRow(first);
  doc.PasteLines();
  readView(m);
  doc.setSelRow(last);
  doc.setSelRowEnd(last);
  doc.InsertCopiedLines();
  doc.InsertBlankLine();
  readView(m);
  doc.setSelRow(first);
  doc.setSelRowEnd(std::min(m.viewRowCount(), first + 1));
  doc.DeleteSelectedLines();
  doc.UndoLineEdit();
  doc.UpdateLineTotals();
  readView(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const ReadResult r = readQuotationFile(bytes);
  if (!r.ok()) return 0;
  QuotationDocument doc;
  doc.setLoadingFile(true);
  const bool opened = doc.fromFileData(r.data);
  doc.setLoadingFile(false);
  if (!opened) return 0;  // a tree the model cannot hold is refused, the quotation left as it was
  readView(doc.model());

  const uint8_t pick = size > 0 ? data[size / 2] : 0;
  for (const QString& key : someNodes(doc.model().tree())) {
    if (!doc.SwitchNodeView(key)) abort();  // every node of the tree can be shown
    readView(doc.model());
    editLines(doc, pick);
  }
  doc.RecalcPageEndTotals();
  doc.takeLinesTotalIntoBases();

  QByteArray written;
  try {
    written = writeQuotationFile(doc.toFileData());
  } catch (const SaveError&) {
    return 0;  // a value the file cannot hold (a character CP950 lacks): refused, fine
  }
  const ReadResult back = readQuotationFile(written);
  if (!back.ok()) abort();
  QuotationDocument again;
  if (!again.fromFileData(back.data)) abort();
  if (writeQuotationFile(again.toFileData()) != written) abort();
  return 0;
}

#pragma once
// The figures of the quotation window's page-end panel: fees, tax, discount and the totals, worked out
// from texts as the panel shows them. No widget here; the window reads its boxes into PageEndInput and
// writes PageEndTotals back.
#include <QString>
#include <optional>

class QCheckBox;

namespace tavo::quotation {

// A check box value: 0 clear, 1 ticked, 2 grayed (a third state a file may hold).
struct PageEndInput {
  QString linesTotal;          // 合計 of the whole quotation
  int designCounted = 0;       // ckD
  int supervisionCounted = 0;  // ckL
  int taxCounted = 1;          // ckTax
  QString designFee;           // txtDt
  QString supervisionFee;      // txtLt
  QString taxRate;             // cbTax, such as "5%"
  QString discount;            // txtOff
};

struct PageEndTotals {
  QString totalBeforeTax;  // lbNtax
  QString tax;             // lbTax
  QString totalWithTax;    // lbHtax
  QString quotedTotal;     // lbApr
  bool operator==(const PageEndTotals&) const = default;
};

// 總價 = lines total plus the fees that count; with tax: 稅金 = rate × 總價 and 含稅總價 = (1 + rate) × 總價,
// each rounded half to even to whole units, 報價總價 = 含稅總價 + discount; without tax the two tax figures
// are empty and 報價總價 = 總價 + discount. The rate is the text before its last character ("5" of "5%");
// an empty rate gives tax 0. Nothing when a check box is in its third state: the labels stay as they are.
std::optional<PageEndTotals> computePageEndTotals(const PageEndInput& in);

// A fee: base × rate, not rounded; empty when the rate box is empty.
QString feeAmount(const QString& base, const QString& rate);

// A fraction in the pattern "0%": 0.05 gives "5%", 5 gives "500%" (half to even on whole percents).
QString percentText(double fraction);
// The tax rate's entry: a text that is a number becomes percentText of it; anything else (such as "5%")
// stays and gives nullopt.
std::optional<QString> formatTaxRateEntry(const QString& text);

// A page-end check box as the file and the totals count it: 0 clear, 1 ticked, 2 grayed.
int checkValue(const QCheckBox* box);

}  // namespace tavo::quotation

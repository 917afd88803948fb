#pragma once
// The page end of a quotation: notes, design and supervision fees, tax, discount, the three checks that
// say which of them count, and the figures worked out from them. No widget here: the quotation document
// holds a PageEnd and works its figures out; the window's panel shows it.
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "quotefile/quotationfile.h"

namespace tavo::quotemodel {

// A fee line: caption, basis (依總價: a rate of the total price; else 依坪數: a price per ping), base,
// rate and the amount worked out from them.
using FeeLine = quotefile::FeeLine;

// A check value: 0 clear, 1 ticked, 2 grayed (a third state a file may hold).
struct PageEnd {
  std::array<QString, quotefile::NoteCount> notes;
  FeeLine designFee{QStringLiteral("設計費"), true, {}, {}, {}};
  FeeLine supervisionFee{QStringLiteral("監工費"), true, {}, {}, {}};
  QString taxRate = QStringLiteral("5%");  // such as "5%"
  QString discount;
  int designCounted = 0;
  int supervisionCounted = 0;
  int taxCounted = 1;

  // Worked-out figures. Empty until first worked out (panel opened, a field changed) or read from a
  // file; once there, they follow the lines.
  QString linesTotal;      // the whole quotation's lines total the figures were worked out from
  QString totalBeforeTax;  // 總價
  QString tax;             // 稅金
  QString totalWithTax;    // 含稅總價
  QString quotedTotal;     // 報價總價

  bool operator==(const PageEnd&) const = default;
};

// What the totals are worked out from: the lines total and the page end's texts.
struct PageEndInput {
  QString linesTotal;
  int designCounted = 0;
  int supervisionCounted = 0;
  int taxCounted = 1;
  QString designFee;       // the design fee's amount
  QString supervisionFee;  // the supervision fee's amount
  QString taxRate;         // such as "5%"
  QString discount;
};

struct PageEndTotals {
  QString totalBeforeTax;
  QString tax;
  QString totalWithTax;
  QString quotedTotal;
  bool operator==(const PageEndTotals&) const = default;
};

// Money on the page end is whole NT$, so that every printed closing block adds up: the lines total, a fee
// amount and the discount each count as their number rounded half to even to whole NT$ (a file of an
// older version may hold them with cents). 總價 = lines total plus the fees that count; with tax: 稅金 =
// rate × 總價 rounded half to even, 含稅總價 = 總價 + 稅金, 報價總價 = 含稅總價 + discount; without tax the
// two tax figures are empty and 報價總價 = 總價 + discount. A percentage reads as printed ("1,000%" is a
// thousand percent); any other rate is the number before its last character; an empty rate gives tax 0.
// Nothing when a check is in its third state: the figures stay.
std::optional<PageEndTotals> computePageEndTotals(const PageEndInput& in);

// The page end's input for its totals: its checks, fee amounts, rate and discount over `linesTotal`.
PageEndInput pageEndInput(const PageEnd& pageEnd, const QString& linesTotal);

// The figures of the page end, in the order the panel shows them.
enum class PageEndFigure { DesignFee, SupervisionFee, TotalBeforeTax, Tax, TotalWithTax, QuotedTotal };

// Works `candidate` (the page end with a typed entry taken in) out as the document would over
// `linesTotal`: a fee whose base or rate differs from `current` gets its amount again, then the totals.
// Names the first figure that is past the twelve-digit limit and not what it is with `current`, so a
// figure already too large does not block an entry that leaves it as it is. 稅金 is judged whether it
// counts or not, since ticking it must not bring out a figure too large. nullopt: every figure fits.
std::optional<PageEndFigure> firstFigureOverLimit(const PageEnd& current, const PageEnd& candidate,
                                                  const QString& linesTotal);
// The figure's caption in messages: a fee by its own name ("費用" while it has none), the others as the
// panel calls them.
QString figureCaption(PageEndFigure figure, const PageEnd& pageEnd);

// The typed text as a refusal quotes it: whole up to kQuotedEntryLength characters, else that many and
// "…", so a pasted page of digits never makes a message wider than the screen.
inline constexpr int kQuotedEntryLength = 20;
QString quotedEntry(const QString& typed);
// True when `read` (text::readAmount, text::readRate) refuses `text` only for its size: with every digit
// a 0 it reads. So 330 nines, with a sign or separators, are a number too large, not "no number".
bool tooLargeToRead(const std::function<std::optional<double>(const QString&)>& read, const QString& text);

// An amount of the page end (a base, a rate, a fee, the discount, a total) as it reads: text::readAmount,
// so "-1,234.56" is -1234.56 and never -1; a text that is no amount counts 0.
double amountValue(const QString& text);
// An amount of the page end as it counts: its value rounded half to even to whole NT$.
double wholeAmount(const QString& text);
// The text of an amount as its whole NT$ in plain decimal ("-1,234.56" gives "-1235"); an empty text or
// one that is no amount stays as it is.
QString wholeAmountText(const QString& text);

// A fee: base × rate rounded half to even to whole NT$; empty when the rate is empty.
QString feeAmount(const QString& base, const QString& rate);

// A fraction in the pattern "0%": 0.05 gives "5%", 5 gives "500%" (half to even on whole percents).
QString percentText(double fraction);
// A fee's rate by total as printed: the percentage with the decimals it has, so a reader who takes it
// of the base gets the printed fee: 0.045 gives "4.5%", 0.05 "5%", 0.1225 "12.25%".
QString ratePercentText(double fraction);
// The spreadsheet number format that shows a fraction as ratePercentText does: "0%", "0.0%", "0.00%".
QString ratePercentFormat(double fraction);
// The tax rate's entry: a text that is an amount (text::readAmount) becomes percentText of it; an empty
// text or anything else (such as "5%") stays and gives nullopt.
std::optional<QString> formatTaxRateEntry(const QString& text);

}  // namespace tavo::quotemodel

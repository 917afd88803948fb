// The page end's twelve-digit limit as its own computation meets it: which figure a typed base, rate,
// discount or tax rate would put past it, and how a refused entry is quoted.
#include <gtest/gtest.h>

#include <functional>

#include "platform/text/numbers.h"
#include "quotemodel/pageEnd.h"

namespace tavo::quotemodel::test {
namespace {

using Figure = PageEndFigure;

// Each case begins from a page end taxed at 5%, applies `setup`, derives both fee amounts, then
// copies it and applies `change`. firstFigureOverLimit must name the first figure the copy puts
// past twelve digits, or give nullopt. For example, base 9999999999990 × 0.1 is 999999999999,
// still twelve digits, while 9999999999999 × 0.1 is 999999999999.9, which rounds to 1000000000000
// and is over.
TEST(PageEndLimit, FirstFigureOverTheLimit) {
  struct Case {
    const char* name;
    const char* linesTotal;
    std::function<void(PageEnd&)> setup;   // the page end the entry began with
    std::function<void(PageEnd&)> change;  // the typed value taken in
    std::optional<Figure> over;
  };
  // Each of these returns a setter for one entered field, so a case's setup and change read as the
  // field and the value typed.
  const auto designBase = [](const char* v) { return [v](PageEnd& p) { p.designFee.base = v; }; };
  const auto designRate = [](const char* v) { return [v](PageEnd& p) { p.designFee.rate = v; }; };
  const auto taxRate = [](const char* v) { return [v](PageEnd& p) { p.taxRate = v; }; };
  const auto discount = [](const char* v) { return [v](PageEnd& p) { p.discount = v; }; };
  const auto none = [](PageEnd&) {};
  // Sets the design fee's base and rate together with its counted state and the tax state, as one
  // starting page end.
  const auto fee = [](const char* base, const char* rate, int counted, int taxCounted) {
    return [=](PageEnd& p) {
      p.designFee.base = base;
      p.designFee.rate = rate;
      p.designCounted = counted;
      p.taxCounted = taxCounted;
    };
  };
  // Turns tax off but keeps a rate, so the 稅金 figure is still worked out and checked: 10000000000
  // at 10000% makes 1000000000000 and is refused though tax does not count.
  const auto untaxed = [](const char* rate) {
    return [rate](PageEnd& p) {
      p.taxCounted = 0;
      p.taxRate = rate;
    };
  };
  // The limit holds on size either way: -999999999000 with a -1000 discount reaches -1000000000000
  // and is refused. The 含稅總價 cases turn on rounding: 999999999000 × 0.0000001% is 999.999999,
  // which becomes a whole 1000 and reaches the limit.
  const std::vector<Case> cases = {
      {"fee under, by its rate", "1000", fee("1000", "", 0, 1), designRate("999999999.999"), std::nullopt},
      {"fee over, by its rate", "1000", fee("1000", "", 0, 1), designRate("1000000000"), Figure::DesignFee},
      {"fee under, by its base", "1000", fee("", "0.1", 0, 1), designBase("9999999999990"), std::nullopt},
      {"fee over, by its base", "1000", fee("", "0.1", 0, 1), designBase("9999999999999"), Figure::DesignFee},
      {"the other fee over", "1000", [](PageEnd& p) { p.supervisionFee.base = "1000"; },
       [](PageEnd& p) { p.supervisionFee.rate = "1000000000"; }, Figure::SupervisionFee},
      {"總價 under, by a fee that counts", "1000", fee("", "1", 1, 0), designBase("999999998999"),
       std::nullopt},
      {"總價 over, by a fee that counts", "1000", fee("", "1", 1, 0), designBase("999999999000"),
       Figure::TotalBeforeTax},
      {"總價 stays, by a fee that does not count", "1000", fee("", "1", 0, 0), designBase("999999999000"),
       std::nullopt},
      {"稅金 under, by the rate", "10000000000", untaxed("5%"), taxRate("9999.99999999%"), std::nullopt},
      {"稅金 over, by the rate, counted or not", "10000000000", untaxed("5%"), taxRate("10000%"),
       Figure::Tax},
      {"含稅總價 under, by the rate", "999999999000", taxRate("0%"), taxRate("0.00000009%"), std::nullopt},
      {"含稅總價 over, by the rate", "999999999000", taxRate("0%"), taxRate("0.0000001%"),
       Figure::TotalWithTax},
      {"報價總價 under, by the discount", "999999999000", untaxed("5%"), discount("999"), std::nullopt},
      {"報價總價 over, by the discount", "999999999000", untaxed("5%"), discount("1000"),
       Figure::QuotedTotal},
      {"報價總價 over, by a negative discount", "-999999999000", untaxed("5%"), discount("-1000"),
       Figure::QuotedTotal},
      {"with tax, 報價總價 over by the discount", "900000000000", taxRate("0%"), discount("100000000000"),
       Figure::QuotedTotal},
      // The lines alone past the limit: an entry that leaves the totals as they are is not blamed.
      {"a total already over stays as it is", "2000000000000", fee("", "1", 0, 0), designBase("5"),
       std::nullopt},
      {"a total already over is moved", "2000000000000", untaxed("5%"), discount("5"), Figure::QuotedTotal},
      {"nothing changed", "1000", none, none, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageEnd current;
    // Set before `setup` so cases that name no tax rate still have one; a setup such as
    // taxRate("0%") replaces it.
    current.taxRate = QStringLiteral("5%");
    c.setup(current);
    // The amounts come from feeAmount as the panel would hold them; the candidate copies them, and
    // `change` alters only entered fields.
    for (FeeLine* f : {&current.designFee, &current.supervisionFee}) f->amount = feeAmount(f->base, f->rate);
    PageEnd candidate = current;
    c.change(candidate);
    EXPECT_EQ(firstFigureOverLimit(current, candidate, c.linesTotal), c.over);
  }
}

TEST(PageEndLimit, FiguresAreNamedAsThePanelShowsThem) {
  PageEnd p;
  EXPECT_EQ(figureCaption(Figure::DesignFee, p), QStringLiteral("設計費"));
  // A blank name is not shown as given: the caption falls back to 費用.
  p.supervisionFee.name = QStringLiteral("  ");
  EXPECT_EQ(figureCaption(Figure::SupervisionFee, p), QStringLiteral("費用"));
  EXPECT_EQ(figureCaption(Figure::Tax, p), QStringLiteral("稅金"));
  EXPECT_EQ(figureCaption(Figure::QuotedTotal, p), QStringLiteral("報價總價"));
}

// A refused entry is quoted short, and a number that only its size keeps from being read is too large,
// never "no number".
TEST(PageEndLimit, RefusedEntriesAreQuotedShortAndDigitsAreNumbers) {
  const QString nines(330, u'9');
  // quotedEntry keeps up to twenty characters and cuts longer entries with "…". For example, "-9,"
  // plus four "999," plus one "9" is exactly twenty. A percentage of nines is too large as a rate
  // but not as an amount, which reads no % sign.
  const struct {
    const char* name;
    QString typed;
    QString quoted;
    bool tooLargeAmount;
    bool tooLargeRate;
  } cases[] = {
      {"short text whole", "abc", "abc", false, false},
      {"twenty characters whole", "12345678901234567890", "12345678901234567890", false, false},
      {"330 nines", nines, QString(20, u'9') + u'…', true, true},
      {"signed, with separators", "-9," + QString("999,").repeated(110) + "999",
       "-9," + QString("999,").repeated(4) + "9…", true, true},
      {"sign after", nines + "-", QString(20, u'9') + u'…', true, true},
      {"full-width digits", QString(330, QChar(0xFF19)), QString(20, QChar(0xFF19)) + u'…', true, true},
      {"a percentage of nines", nines + "%", QString(20, u'9') + u'…', false, true},
      {"long text no number", QString("abc").repeated(50), QString("abc").repeated(7).left(20) + u'…', false,
       false},
      {"nines with a letter", nines + "x", QString(20, u'9') + u'…', false, false},
      {"nines with separators out of place", "9999," + nines, "9999," + QString(15, u'9') + u'…', false,
       false},
      {"a number that reads is not unreadable", "1,000,000,000,000", "1,000,000,000,000", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quotedEntry(c.typed), c.quoted);
    EXPECT_EQ(tooLargeToRead(tavo::text::readAmount, c.typed), c.tooLargeAmount);
    EXPECT_EQ(tooLargeToRead(tavo::text::readRate, c.typed), c.tooLargeRate);
  }
  // A character outside the basic plane is never cut in half.
  const QString wide = QString(19, u'a') + QString::fromUcs4(U"\U00020000") + "b";
  // U+20000 takes two UTF-16 units, so twenty units would end inside it; the quote stops after the
  // nineteen a's instead.
  EXPECT_EQ(quotedEntry(wide), QString(19, u'a') + u'…');
}

}  // namespace
}  // namespace tavo::quotemodel::test

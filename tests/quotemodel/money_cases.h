#pragma once
// Quotations whose page-end money has halves and cents: fees by 坪 and by total, taxed and untaxed,
// discounts with and without cents, each with the whole NT$ figures its closing block must show. The
// page end is entered as a user enters it, so the document works every figure out itself.
#include <QString>
#include <QStringList>
#include <vector>

#include "fixture.h"
#include "quotefile/quotationfile.h"
#include "quotemodel/quotationdocument.h"
#include "test_support.h"

namespace tavo::quotemodel::test {

struct MoneyFee {
  bool counted = false;
  bool byTotal = true;  // by total the base is the lines total; by 坪 `base` is the area
  const char* base = "";
  const char* rate = "";
};

struct MoneyCase {
  const char* name;
  double livingRoom, bedroom;  // the amounts of the two work types, one line each
  MoneyFee design, supervision;
  bool tax;
  const char* discount;
  // The whole NT$ figures printed: the two fees (0 when not counted), 合計, 稅金, 折扣 and 總計.
  double designFee, supervisionFee, beforeTax, taxAmount, discountAmount, quoted;
  const char* rateShown = "";  // the percentage printed for a fee by total, "" for none
};

inline const std::vector<MoneyCase>& moneyCases() {
  static const std::vector<MoneyCase> cases = {
      {"30.5 坪 × 1,001 without tax",
       600000,
       400000,
       {true, false, "30.5", "1001"},
       {},
       false,
       "",
       30530,
       0,
       1030530,
       0,
       0,
       1030530},
      {"4.5% of 176,040, taxed, a whole discount",
       100000,
       76040,
       {true, true, "", "0.045"},
       {},
       true,
       "-1235",
       7922,
       0,
       183962,
       9198,
       -1235,
       191925,
       "4.5%"},
      {"two fees of .4 each, taxed, a discount with a half",
       1000,
       1000,
       {true, false, "10.2", "2"},
       {true, false, "5.2", "2"},
       true,
       "-100.5",
       20,
       10,
       2030,
       102,
       -100,
       2032},
      {"fees of a half, untaxed, a discount of cents",
       50000,
       25000,
       {true, false, "2.5", "3"},
       {true, true, "", "0.0125"},
       false,
       "-2.56",
       8,
       938,
       75946,
       0,
       -3,
       75943,
       "1.25%"},
      {"12.25% of 40,000, taxed, no discount",
       30000,
       10000,
       {},
       {true, true, "", "0.1225"},
       true,
       "",
       0,
       4900,
       44900,
       2245,
       0,
       47145,
       "12.25%"},
      // Discounts as a person types them off a print: never cut at the first comma.
      {"taxed, a discount typed with a thousands separator",
       353038,
       200000,
       {},
       {},
       true,
       "-1,234.56",
       0,
       0,
       553038,
       27652,
       -1235,
       579455},
      {"untaxed, a discount typed in full-width characters",
       50000,
       25000,
       {},
       {},
       false,
       "－１，０００",
       0,
       0,
       75000,
       0,
       -1000,
       74000},
      {"taxed, a discount that is no amount counts nothing",
       1000,
       1000,
       {},
       {},
       true,
       "-12abc",
       0,
       0,
       2000,
       100,
       0,
       2100},
  };
  return cases;
}

// The quotation of a case: two areas, each with one work type holding one line.
inline void loadMoneyLines(QuotationDocument& doc, double livingRoom, double bedroom) {
  const auto line = [](const char* leaf, const char* name, double amount) {
    const QString a = QString::number(amount, 'f', 0);
    return QStringLiteral("%1|%2||式|1|%3|%3|%4|%4|2")
        .arg(QString::fromUtf8(leaf), QString::fromUtf8(name), a, QString::number(amount / 2, 'f', 0));
  };
  load(doc, {QStringLiteral("客廳/木作工程"), QStringLiteral("主臥/油漆工程")},
       {line("客廳/木作工程", "天花板", livingRoom), line("主臥/油漆工程", "乳膠漆", bedroom)});
  doc.setNoAreaLevel(false);
}

// The two lines of a case written as a quotation file at `path`, for a window to open as a user does.
inline void writeMoneyLinesFile(const QString& path, double livingRoom, double bedroom) {
  QuotationDocument doc;
  loadMoneyLines(doc, livingRoom, bedroom);
  tavo::test::writeFile(path, quotefile::writeQuotationFile(doc.toFileData()));
}

// The case's quotation with its page end entered field by field.
inline void loadMoneyCase(QuotationDocument& doc, const MoneyCase& c) {
  loadMoneyLines(doc, c.livingRoom, c.bedroom);
  using Fee = QuotationDocument::Fee;
  const auto fee = [&doc](Fee which, const MoneyFee& f) {
    doc.setFeeBasis(which, f.byTotal);
    if (f.byTotal)
      doc.takeLinesTotalIntoBases();
    else
      doc.setFeeBase(which, QString::fromUtf8(f.base));
    doc.setFeeRate(which, QString::fromUtf8(f.rate));
    doc.setCounted(which, f.counted ? 1 : 0);
  };
  fee(Fee::Design, c.design);
  fee(Fee::Supervision, c.supervision);
  doc.setTaxCounted(c.tax ? 1 : 0);
  doc.setDiscount(QString::fromUtf8(c.discount));
  doc.RecalcPageEndTotals();
}

// A file written by an older version: the 30.5 坪 × 1,001 fee and a discount of -0.5 stored with their
// cents, the figures worked out from them unrounded. It prints as 30,530 + 1,000,000 = 1,030,530, no
// 折扣 (its whole NT$ is 0) and 總計 1,030,530.
inline void loadOldFileWithCents(QuotationDocument& doc) {
  loadMoneyLines(doc, 600000, 400000);
  quotefile::QuotationFileData d = doc.fileDataWithoutSwitch();
  d.noAreaLevel = false;
  d.areaLevelKnown = true;
  d.hasPageEnd = d.hasDesignFee = d.hasSupervisionFee = d.hasTaxLine = d.hasCheckLine = true;
  d.designFee = {QStringLiteral("設計費"), false, QStringLiteral("30.5"), QStringLiteral("1001"),
                 QStringLiteral("30530.5")};
  d.tax = {QStringLiteral("1030530.5"), QStringLiteral("5%"),     {}, {},
           QStringLiteral("-0.5"),      QStringLiteral("1030530")};
  d.checks = {1, 0, 0};
  doc.fromFileData(d);
}

}  // namespace tavo::quotemodel::test

#include "quotereports/reportData.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/db/db.h"
#include "platform/text/heartbeat.h"
#include "platform/text/numbers.h"
#include "platform/text/numerals.h"
#include "quotemodel/pageEnd.h"
#include "quotemodel/quotationdocument.h"
#include "quotereports/headings.h"
#include "quotereports/statistics.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/rights.h"

namespace tavo::quotereports {

using db::RecordsetType;

namespace {

// One row of a table written by position; a null QVariant leaves the field unset.
using Row = QVariantList;

// The cover's rows fill pages of 29 and end 22 rows into the last one, never past its 28th with the
// `closing` rows after the groups, so the notes below them keep their room on that page; the detail's
// fill pages of 34 and end one row short of a whole page.
int coverFillers(int groups, int closing) {
  const int r = groups % 29;
  return r == 0 || r >= 22 ? 0 : std::max(0, std::min(22 - r, 28 - r - closing));
}
int detailFillers(int rows) {
  const int r = rows % 34;
  return r == 0 ? 0 : 33 - r;
}

const QVariant kUnset;

QString groupedWhole(double value) {
  return text::GroupThousands(text::numberText(text::roundHalfEven(value, 0)));
}
// An amount in whole NT$, half to even as the page end counts money, so the cover adds up as printed.
QString amountShown(double value) { return groupedWhole(value); }
// A figure of the page end as it counts; one not worked out (empty) stays empty.
QString amountShown(const QString& value) {
  return value.isEmpty() ? QString() : amountShown(quotemodel::wholeAmount(value));
}

void insertRows(db::Database& pt, const QString& table, int fields, const std::vector<Row>& rows) {
  QStringList marks;
  for (int i = 0; i < fields; ++i) marks << QStringLiteral("?");
  const QString sql =
      QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(QStringLiteral(", ")));
  for (const Row& row : rows) pt.execute(sql, row);
}

// Runs a rebuild of `tables` in one transaction. When it fails, the tables are emptied (best effort: a
// database that cannot be written keeps what it held) and the error goes on to the caller.
template <typename Fill>
void rebuild(db::Database& pt, const QStringList& tables, Fill fill) {
  try {
    db::Transaction tx(pt);
    for (const QString& table : tables) pt.execute(QStringLiteral("DELETE FROM ") + table);
    fill();
    tx.commit();
  } catch (...) {
    try {
      db::Transaction tx(pt);
      for (const QString& table : tables) pt.execute(QStringLiteral("DELETE FROM ") + table);
      tx.commit();
    } catch (const db::DbError&) {
    }
    throw;
  }
}

const QStringList kCoverTables = {"phead", "pfp", "ps0", "ps1", "ps2", "ps3", "ps4"};
const QStringList kDetailTables = {"phead", "pbody"};

QString headingIndent(int level) { return QString((level - 1) * 2, u' '); }

bool ticked(int check) { return check == 1; }

}  // namespace

std::shared_ptr<db::Database> openPrintDatabase(const QString& path) {
  auto pt = shell::openDeliveredDatabase(shell::DeliveredDatabase::Print, path);
  // A write-protected file opens for reading; find that out now, before any writer starts.
  db::Transaction probe(*pt);
  pt->execute(QStringLiteral("DELETE FROM phead WHERE 0"));
  return pt;  // the probe rolls back
}

shell::Company readCompanyRow(db::Database& main) {
  {
    auto rs = main.openRecordset(QStringLiteral("company"), {}, RecordsetType::Snapshot);
    if (rs.eof())
      throw db::DbError(db::err::NoCurrentRecord,
                        QStringLiteral("沒有目前的記錄。（公司資料 company 是空的）"));
  }
  return shell::Company::read(main);
}

void WriteReportHeader(db::Database& pt, const quotemodel::QuotationHeader& header,
                       const shell::Company& company) {
  pt.execute(QStringLiteral("DELETE FROM phead"));
  pt.execute(
      QStringLiteral("INSERT INTO phead (con, coa, cot, cof, cono, coe, cn, ct, cf, en, ea, dy, qno, sl) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {company.name, company.address, company.telephone, company.fax, company.taxNumber, company.email,
       header.customerName, header.customerTel, header.customerFax, header.caseName, header.siteAddress,
       header.quoteDate, header.quoteNumber, header.salesperson});
}

void WriteCoverPrintData(db::Database& pt, db::Database& sta, const quotemodel::QuotationDocument& document,
                         const shell::Company& company, const PrintShows& shows) {
  const quotemodel::PageEnd& pe = document.pageEnd();
  std::vector<Row> pfp;
  std::vector<StatisticsGroup> groups;
  const auto price = [&](const QString& shown) { return shows.prices ? QVariant(shown) : kUnset; };

  rebuild(pt, kCoverTables, [&] {
    WriteReportHeader(pt, document.header(), company);
    BuildStatisticsTable(sta, document);
    // The groups are the work types: level 1 without an area level, level 2 below the areas.
    groups = readStatisticsGroups(sta, document.model().NoAreaLevel ? GroupQuery::Aot : GroupQuery::T);
    for (int i = 0; i < int(groups.size()); ++i)
      pfp.push_back({text::ToChineseCapitalNumerals(i + 1), groups[i].name, QStringLiteral("式"),
                     QStringLiteral("1"), price(amountShown(groups[i].SumTop))});
    // A fee's amount and its rate per 坪 are prices: the whole row stays out when totals do not show.
    const auto fee = [&](int counted, const quotemodel::FeeLine& f) {
      if (!ticked(counted) || !shows.totals) return;
      if (f.byTotal)
        pfp.push_back({kUnset, f.name, QStringLiteral("總價"),
                       quotemodel::ratePercentText(text::readNumber(f.rate)), amountShown(f.amount)});
      else
        pfp.push_back({kUnset, f.name + u'\t' + f.rate + QStringLiteral("元/坪"), QStringLiteral("坪"),
                       f.base, amountShown(f.amount)});
    };
    fee(pe.designCounted, pe.designFee);
    fee(pe.supervisionCounted, pe.supervisionFee);
    // The closing rows of the spreadsheet covers, so that what changes the total stands above it. They
    // are figures alone: where the rights hide them, no bare caption is printed either.
    const bool taxed = ticked(pe.taxCounted);
    const double quoted = quotemodel::wholeAmount(pe.quotedTotal);
    if (shows.totals) {
      pfp.push_back({kUnset, QStringLiteral("    合  計"), kUnset, kUnset, amountShown(pe.totalBeforeTax)});
      if (taxed) pfp.push_back({kUnset, QStringLiteral("    稅  金"), kUnset, kUnset, amountShown(pe.tax)});
      if (const double discount = quotemodel::wholeAmount(pe.discount); discount != 0)
        pfp.push_back({kUnset, QStringLiteral("    折  扣"), kUnset, kUnset, amountShown(discount)});
      pfp.push_back({kUnset, QStringLiteral("    總  計"), kUnset, kUnset, groupedWhole(quoted)});
    }
    // The amount in words is the total too: without it the line goes, caption and all.
    if (shows.totals)
      pfp.push_back({kUnset,
                     QStringLiteral("總價: 新台幣 ") + AmountInWords(quoted) +
                         (taxed ? QStringLiteral(" 元整(含稅)") : QStringLiteral(" 元整(未稅)")),
                     kUnset, kUnset, kUnset});
    for (int i = coverFillers(int(groups.size()), int(pfp.size() - groups.size())); i > 0; --i)
      pfp.push_back({kUnset, QStringLiteral(" "), kUnset, kUnset, kUnset});
    insertRows(pt, QStringLiteral("pfp"), 5, pfp);

    for (int k = 0; k < int(pe.notes.size()); ++k)
      if (!pe.notes[k].isEmpty())
        pt.execute(QStringLiteral("INSERT INTO ps%1 VALUES (?)").arg(k),
                   {QString::number(k + 1) + QStringLiteral(". ") + pe.notes[k]});
  });
}

void ClearPrintData(db::Database& pt) {
  db::Transaction tx(pt);
  for (const QStringList& tables : {kCoverTables, kDetailTables})
    for (const QString& table : tables) pt.execute(QStringLiteral("DELETE FROM ") + table);
  tx.commit();
}

QString reportQuantity(const QString& quantityText) {
  const double value = text::readNumber(quantityText);
  const bool fraction = quantityText.contains(u'.');
  const double shown = text::roundHalfEven(value, fraction ? 1 : 0);
  // "###,###.0" and "###,###": no leading zero, so 0 gives nothing and 0.5 gives ".5".
  const double whole = std::trunc(std::fabs(shown));
  QString text = whole == 0 ? QString() : text::GroupThousands(text::numberText(whole));
  if (fraction) {
    const int tenth = int(std::lround((std::fabs(shown) - whole) * 10));
    text += u'.' + QString::number(tenth);
  }
  if (shown < 0 && !text.isEmpty()) text.prepend(u'-');
  return text;
}

void WriteDetailPrintData(db::Database& pt, db::Database& sta, const quotemodel::QuotationDocument& document,
                          const quotemodel::PrintOptions& options, const shell::Company& company,
                          const PrintShows& shows) {
  const auto price = [&](const QString& shown) { return shows.prices ? QVariant(shown) : kUnset; };

  rebuild(pt, kDetailTables, [&] {
    WriteReportHeader(pt, document.header(), company);
    if (options.GroupMode == GroupMode::ByWorkTypePerArea)
      BuildStatisticsTable(sta, document);
    else
      BuildNumberedStatisticsTable(sta, document, options.GroupMode == GroupMode::ByWorkType,
                                   options.GroupMode);

    const bool byWorkType = options.GroupMode == GroupMode::ByWorkType;
    const PathSumsTable pathSums(sta);
    std::vector<Row> body;
    HeadingNumbers headings;
    QString path;
    int line = 0;
    int linesRead = 0;
    bool first = true;
    // A 小計 holds a price sum alone: without the price right the row is left out.
    const auto subtotal = [&] {
      if (shows.prices)
        body.push_back({kUnset, QStringLiteral("小計"), kUnset, kUnset, kUnset,
                        groupedWhole(pathSums.sums(path).SumTop), kUnset});
    };
    for (auto rs = sta.openRecordset(QStringLiteral("AlbyP"), {}, RecordsetType::Snapshot); !rs.eof();
         rs.moveNext()) {
      const QString tre = rs.text(0);
      if (first || tre != path) {
        if (!first) subtotal();
        first = false;
        path = tre;
        line = 0;
        for (const Heading& h : headings.next(path))
          body.push_back(
              {h.numeral, headingIndent(h.level) + h.name, kUnset, kUnset, kUnset, kUnset, kUnset});
      }
      ++line;
      // The lines of a large quotation take their time: the box comes up on time over them.
      if (++linesRead % 256 == 0) text::heartbeat();
      // By work type the numbering has put the line's area (field 11) in front of its name: a blank
      // keeps the two apart on paper.
      QString name = rs.text(1);
      if (byWorkType) {
        const QString area = rs.text(11);
        if (!area.isEmpty() && name.startsWith(area)) name.insert(area.size(), u' ');
      }
      body.push_back({QString::number(line), name + rs.text(2), rs.text(3), reportQuantity(rs.text(4)),
                      price(text::GroupThousands(rs.text(5))), price(text::GroupThousands(rs.text(6))),
                      rs.text(10)});
    }
    if (!first) subtotal();
    for (int i = detailFillers(int(body.size())); i > 0; --i)
      body.push_back({kUnset, QStringLiteral(" "), kUnset, kUnset, kUnset, kUnset, kUnset});
    insertRows(pt, QStringLiteral("pbody"), 7, body);
  });
}

}  // namespace tavo::quotereports

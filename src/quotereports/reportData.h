#pragma once
// The print database pt.mdb: the open quotation copied into the tables that the two report files fp.rpt
// (cover) and pb.rpt (detail) print. No window is involved: the caller works the page-end totals out and
// shows the root first, then hands the document, its print options, the company row and what the print
// may show (the user's rights) to the writers, and shows what they throw.
//
// Every writer rebuilds its tables in one transaction. On a failure it throws (tavo::db::DbError from
// either database) and leaves its tables empty: never half of this quotation, never the previous one.
#include <QString>
#include <memory>

#include "quotemodel/printoptions.h"
#include "quotereports/printShows.h"
#include "shell/core/settings.h"

namespace tavo::db {
class Database;
}
namespace tavo::quotemodel {
class QuotationDocument;
struct QuotationHeader;
}  // namespace tavo::quotemodel

namespace tavo::quotereports {

// Opens pt.mdb at `path` through the delivered structure's upgrade steps and makes sure it can be
// written. Throws DbError: missing (3024), damaged, newer than the program (3343), write protected (3027).
std::shared_ptr<db::Database> openPrintDatabase(const QString& path);

// The company row of the main database. Throws DbError 3021 when the table holds no row.
shell::Company readCompanyRow(db::Database& main);

// WriteReportHeader: phead's one row, fields by name: the company's six fields, then the customer, his
// telephone and fax, the case, the site address, the date, the number and the salesperson. Works inside
// the caller's transaction.
void WriteReportHeader(db::Database& pt, const quotemodel::QuotationHeader& header,
                       const shell::Company& company);

// WriteCoverPrintData: phead; pfp with one row for each work type (the level-1 groups without an area
// level, the level-2 groups with one), the fees that count, the totals, the amount in words and the filler
// rows; ps0..ps4 with the page-end notes that are filled, each under its own number. Rebuilds 統計 on
// `sta` from the document, whose root must be shown. Without prices no group amount is written; without
// totals no total, no amount in words and no fee row.
void WriteCoverPrintData(db::Database& pt, db::Database& sta, const quotemodel::QuotationDocument& document,
                         const shell::Company& company, const PrintShows& shows);

// WriteDetailPrintData: phead; pbody with every line under the numbered headings of its group path (levels
// 1 to 4), a subtotal after each group and the filler rows. Rebuilds 統計 and numbers its groups by the
// options' GroupMode (1 by level-1 group, 2 by work type, anything else not at all). Without prices no
// unit price, amount or subtotal is written.
void WriteDetailPrintData(db::Database& pt, db::Database& sta, const quotemodel::QuotationDocument& document,
                          const quotemodel::PrintOptions& options, const shell::Company& company,
                          const PrintShows& shows);

// Empties every table of pt.mdb in one transaction: what the prints find when the data of this
// quotation could not be written.
void ClearPrintData(db::Database& pt);

// The quantity as the detail report shows it: with thousands commas, one decimal when its text holds a
// "." (1234.5 gives "1,234.5", 0.5 gives ".5"), none otherwise (1500 gives "1,500", 0 gives "").
QString reportQuantity(const QString& quantityText);

}  // namespace tavo::quotereports

#pragma once
// A print database of the delivered structure filled the way the print writers fill it, and the
// delivered report files, for the report tests and the benchmark.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/db/db.h"

namespace tavo::test {

// Creates pt.mdb of the delivered structure at `path` with a phead row of a sample quotation.
std::shared_ptr<db::Database> createPrintDatabase(const QString& path);
// Appends rows to a table by position; an empty QString in a row stays null, as the writers leave it.
void appendRows(db::Database& db, const QString& table, const std::vector<QStringList>& rows);

// The pfp rows the cover writer gives for `groups` work types, a design fee by area, the totals and the
// words, then the filler rows of its rule (22 - groups mod 29 when that is positive).
std::vector<QStringList> coverRows(int groups);
// `count` pbody rows in the shape of the detail writer's: headings, items and subtotals.
std::vector<QStringList> detailRows(int count);

// The delivered report file of that name ("fp.rpt"), from the data folders.
QString deliveredReport(const QString& name);
// Maps 新細明體 to AR PL UMing, as the program does at start.
void installReportFonts();

}  // namespace tavo::test

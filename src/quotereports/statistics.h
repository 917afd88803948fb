#pragma once
// Table 統計 of sta.mdb: a scratch copy of every line of the open quotation, rebuilt before every
// statistics view and print, numbered by group for the group prints, and read through its stored queries.
// A connection opened by shell::openDeliveredDatabase holds the table and the queries in memory, so a
// rebuild never writes the file.
// No window is involved: the callers select the root first and show what these return or throw.
//
// Every routine throws tavo::db::DbError on a database failure; the caller shows its number and
// description and ends the command.
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "quotemodel/printoptions.h"

namespace tavo::db {
class Database;
}
namespace tavo::quotemodel {
class QuotationModel;
class QuotationDocument;
}  // namespace tavo::quotemodel

namespace tavo::quotereports {

// How the group prints arrange the lines: by level-1 group (an area, or a work type without an area
// level; also when no print entry has set it yet), by work type with the area in front of each name, or by
// work type with the areas below it. The print options' own value, so a print hands on what it was given.
using GroupMode = quotemodel::PrintOptions::Group;

// Deletes every row of 統計 and writes one row per line of the model's view, in view order: tre (the
// leaf path, carried down its block), the cells 品名 to 備註, AoT and T (path elements 1 and 2, null where
// the path lacks them), sn (the block number, 0 before the first path) and sot (the view row). Number
// cells are read as the editor reads them, so no cell stops a rebuild. The root must be shown (an empty
// quotation's view is one empty line): anything else throws std::logic_error and changes nothing.
// One transaction: on a failure the table is left empty, never half a quotation or the previous one.
void BuildStatisticsTable(db::Database& sta, const quotemodel::QuotationModel& model);
// The same from the document: its model must show the root (the document's SwitchNodeView to the root
// first, which stores the lines on view).
void BuildStatisticsTable(db::Database& sta, const quotemodel::QuotationDocument& document);

// Gives the rows of each group of the stored query Aot (without an area level, or not by work type) or T
// the group's number, 1 for the query's first row and on; rows that match no group keep their block
// number. With GroupMode 2 every path loses its leading root-and-area part and every name gets its area
// in front; with GroupMode 3 the area moves to the end of the path. Nothing changes when the query has no
// row. One transaction.
void NumberStatisticsGroups(db::Database& sta, bool byWorkType, bool noAreaLevel, GroupMode groupMode);

// BuildStatisticsTable followed by NumberStatisticsGroups (NoAreaLevel from the model), with each row
// written once, already numbered: the table ends exactly as the two calls leave it. What a print runs.
// `progress`, when given, hears of the lines written (done of total) as they go.
using StatisticsProgress = std::function<void(int done, int total)>;
void BuildNumberedStatisticsTable(db::Database& sta, const quotemodel::QuotationModel& model, bool byWorkType,
                                  GroupMode groupMode, const StatisticsProgress& progress = {});
void BuildNumberedStatisticsTable(db::Database& sta, const quotemodel::QuotationDocument& document,
                                  bool byWorkType, GroupMode groupMode,
                                  const StatisticsProgress& progress = {});

// ----- Reads -----

// Sums over all rows (TOTAL). AvgRat is rounded half to even to 2 decimals.
struct StatisticsTotals {
  double SumTop = 0;
  double SumToc = 0;
  double Profit = 0;
  double AvgRat = 1;
};
StatisticsTotals readStatisticsTotals(db::Database& sta);

// One group of Aot or T, in the query's order.
struct StatisticsGroup {
  QString name;
  double SumTop = 0;
  double SumToc = 0;
  double Profit = 0;
  double AvgRat = 1;  // rounded half to even to 2 decimals
};
enum class GroupQuery { Aot, T };
std::vector<StatisticsGroup> readStatisticsGroups(db::Database& sta, GroupQuery query);

// The sums of the lines of one path (compared as the table compares text), wherever they stand.
struct PathSums {
  double SumTop = 0;
  double SumToc = 0;
  double Profit = 0;
};
PathSums readPathSums(db::Database& sta, const QString& path);
// The sums of every path, read in one pass over the table: what readPathSums gives for each path, for a
// print that asks for one path after another. It holds the table as it was read.
class PathSumsTable {
 public:
  explicit PathSumsTable(db::Database& sta);
  PathSums sums(const QString& path) const;

 private:
  std::vector<QString> names_;   // one path of each set of equal paths
  std::vector<PathSums> sums_;   // the sums of that set
  QHash<QString, int> indexOf_;  // each path as written: its set
};

// The number of rows of the stored query LC (the paths, equal as the table compares text, no path being
// one of them) and of SAoT (the level-1 names with their paths), counted without the sums and the order
// those queries work out.
int countStatisticsPaths(db::Database& sta);
int countAreaPaths(db::Database& sta);

// One row of 統計. AoT and T read as empty text where they are null.
struct StatisticsRow {
  QString tre, Des, Siz, Uni;
  double Qua = 0, Unp = 0, Top = 0, Unc = 0, Toc = 0, Rat = 0;
  QString Rem, AoT, T;
  int sn = 0;
  int sot = 0;
};
// Every row in line order (sot).
std::vector<StatisticsRow> readStatisticsRowsInLineOrder(db::Database& sta);

// The lines as the print layouts write them: numbers stay numbers, texts stay texts, null stays null.
struct PrintedLine {
  QString tre;
  QString name;  // Des directly followed by Siz
  QVariant Uni, Qua, Unp, Top, Unc, Toc, Rat, Rem;
  QString area;  // AoT, "" where null; read only in the orders that carry it
};
enum class PrintedLineOrder {
  Grouped,          // AlbyP: the numbered groups in order, lines in line order; without the area
  GroupedWithArea,  // the same with the area
  LineOrder,        // every row of 統計 in line order (sot), with the area
};
std::vector<PrintedLine> readPrintedLines(db::Database& sta,
                                          PrintedLineOrder order = PrintedLineOrder::Grouped);

// The rows of 統計, and of the area query Aot, counted by the database.
int countStatisticsLines(db::Database& sta);
int countStatisticsAreas(db::Database& sta);

// One level-1 group of AotS, in the query's order: its price sum and its number of lines.
struct AreaTotal {
  QString name;
  double SumTop = 0;
  int Ct = 0;
};
std::vector<AreaTotal> readAreaTotals(db::Database& sta);

// One path of SAoT (by level-1 group) or ST (by work type), in the query's order: its lines, its group and
// the path.
struct PathCount {
  int Ct = 0;
  QString group;
  QString Tre;
};
std::vector<PathCount> readPathCounts(db::Database& sta, bool byWorkType);

// The paths of one level-1 group from SAoT, in the order they first appear: (AoT, Tre) pairs.
struct AreaPath {
  QString AoT;
  QString Tre;
};
std::vector<AreaPath> readAreaPaths(db::Database& sta, const QString& area);

}  // namespace tavo::quotereports

/*
 * Builds the statistics grid from table 統計 and writes such a grid into a worksheet.
 * readStatisticsView reads TOTAL first, picks the Aot or T group query, then appends the heading
 * row, one row per group and the total row, and only at the end empties every cell of a hidden
 * column. fillStatisticsSheet takes that grid as it stands, turning texts that parse as numbers
 * into numbers and shares into fractions shown as "0%".
 */
#include "quotereports/statisticsView.h"

#include <QLocale>
#include <optional>

#include "platform/text/numbers.h"
#include "platform/workbook/workbook.h"
#include "quotemodel/pageEnd.h"
#include "quotereports/statistics.h"

namespace tavo::quotereports {

namespace {

// The share column: its text ends in '%' and goes to the sheet as a fraction.
constexpr int kShareColumn = 6;

// Empty when the total price is 0, so no division happens; for 250 of 1000 the ratio 0.25 is
// rounded half to even to 2 decimals before percentText.
QString shareText(double groupTop, double sumTop) {
  if (sumTop == 0) return {};
  return quotemodel::percentText(text::roundHalfEven(groupTop / sumTop, 2));
}

// Cell 0 stays empty and the share is taken of sumTop, so the total row, passed its own sum, shows
// a share of 1.
StatisticsCells sumCells(const QString& name, double top, double toc, double profit, double ratio,
                         double sumTop) {
  return {QString(),
          name,
          text::numberText(top),
          text::numberText(toc),
          text::numberText(profit),
          text::numberText(ratio),
          shareText(top, sumTop)};
}

// A cell text as a number when the whole text is one ("." as the decimal point whatever the locale).
std::optional<double> numberIn(const QString& text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text, &ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

QString statisticsHeading(int column, StatisticsBy by) {
  switch (column) {
    case 1:
      return by == StatisticsBy::Area ? QStringLiteral("       區    域") : QStringLiteral("       工    種");
    case 2:
      return QStringLiteral("小 計");
    case 3:
      return QStringLiteral("成本複計");
    case 4:
      return QStringLiteral("毛 利");
    case 5:
      return QStringLiteral("平均比例");
    case 6:
      return QStringLiteral("佔總價比");
    default:
      return {};
  }
}

StatisticsView readStatisticsView(db::Database& sta, StatisticsBy by, bool noAreaLevel,
                                  const PrintShows& shows) {
  StatisticsView view;
  const StatisticsTotals totals = readStatisticsTotals(sta);
  view.areaViewDisabled = by == StatisticsBy::WorkType && noAreaLevel;
  // The area view, and any view of a quotation without an area level, reads Aot; only the
  // work-type view with area levels reads T.
  const GroupQuery query = by == StatisticsBy::Area || noAreaLevel ? GroupQuery::Aot : GroupQuery::T;
  const std::vector<StatisticsGroup> groups = readStatisticsGroups(sta, query);

  StatisticsCells headings;
  for (int c = 1; c < kStatisticsColumns; ++c) headings[c] = statisticsHeading(c, by);
  view.rows.push_back(headings);
  for (const StatisticsGroup& g : groups)
    view.rows.push_back(sumCells(g.name, g.SumTop, g.SumToc, g.Profit, g.AvgRat, totals.SumTop));
  // The total row is figures alone: where the rights hide every one, its caption goes too.
  if (!groups.empty() && (shows.prices || shows.costs)) {
    view.rows.push_back(sumCells(QStringLiteral(" 合 計 "), totals.SumTop, totals.SumToc, totals.Profit,
                                 totals.AvgRat, totals.SumTop));
    view.hasTotalRow = true;
  } else if (groups.empty()) {
    // Not the total row: hasTotalRow stays false.
    view.rows.push_back(StatisticsCells{});  // the grid keeps its one empty row
  }

  // Profit, ratio and share need both prices and costs.
  view.visible = {false, true, shows.prices, shows.costs, shows.profit, shows.profit, shows.profit};
  // Clearing runs after every row is built, so headings and the total caption of a hidden column
  // go too.
  for (StatisticsCells& row : view.rows)
    for (int c = 0; c < kStatisticsColumns; ++c)
      if (!view.visible[c]) row[c].clear();
  return view;
}

QString statisticsTemplate() { return QStringLiteral("Pother/統計.xlsx"); }

void fillStatisticsSheet(workbook::Worksheet& ws, const StatisticsView& view) {
  const int rowCount = static_cast<int>(view.rows.size());
  for (int r = 0; r < rowCount; ++r) {
    const StatisticsCells& cells = view.rows[r];
    for (int c = 1; c < kStatisticsColumns; ++c) {
      const QString& text = cells[c];
      if (!view.visible[c] || text.isEmpty()) continue;
      workbook::Range cell = ws.cell(r + 1, c);
      // The heading row and the name column always go in as text, so a group named like a number
      // stays text.
      if (r == 0 || c == 1) {
        cell.setValue(text);
      } else if (c == kShareColumn && text.endsWith(QLatin1Char('%'))) {
        // "25%" becomes 0.25 in format "0%"; a share text that does not parse is written as it is.
        if (const auto percent = numberIn(text.chopped(1))) {
          cell.setValue(*percent / 100);
          cell.setNumberFormat(QStringLiteral("0%"));
        } else {
          cell.setValue(text);
        }
      } else if (const auto number = numberIn(text)) {
        cell.setValue(*number);
      } else {
        cell.setValue(text);
      }
    }
  }
  // Borders cover sheet rows 1 to rowCount and columns 1 to 6, the filled block.
  ws.range(1, 1, rowCount, kStatisticsColumns - 1).setBorders();
}

}  // namespace tavo::quotereports

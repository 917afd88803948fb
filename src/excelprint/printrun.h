#pragma once
// The values one spreadsheet print hands to its layout: what the window gathered (PrintInput) and what
// the frame prepared (PrintRun), and the lines as the statistics table holds them. The frame fills these;
// the layouts read them and know nothing of the frame.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "excelprint/placeholders.h"
#include "quotemodel/printoptions.h"
#include "quotereports/printShows.h"
#include "quotereports/statistics.h"
#include "shell/core/settings.h"

namespace tavo::db {
class Database;
}
namespace tavo::quotemodel {
class QuotationDocument;
}
namespace tavo::workbook {
class Workbook;
}

namespace tavo::excelprint {

// Everything a layout reads besides the statistics database and the workbook. The header, page end,
// tree, area level and the user's rights are the document's; the customer's telephone, fax and contact
// are in its header as the last customer pick or file open left them.
struct PrintInput {
  quotemodel::QuotationDocument& document;
  quotemodel::PrintOptions options;
  shell::PrintRanges ranges;
  bool fixedHeader = false;
  shell::Company company;  // read by the frame when the print starts
};

// What a print of `input` may show: its options within the document's rights.
quotereports::PrintShows printShows(const PrintInput& input);

using quotereports::PrintedLine;

// The values one print prepares for its layout steps.
struct PagedWalk;
struct ListRow;

struct PrintRun {
  PrintRun(PrintInput& in, db::Database& statistics) : input(in), sta(statistics), shows(printShows(in)) {}
  PrintInput& input;
  db::Database& sta;
  // What the layout may write, fixed when the print starts.
  quotereports::PrintShows shows;
  workbook::Workbook* book = nullptr;  // set once the chosen template is open
  int LineEstimate = 0;
  double TotalCost = 0;
  // The header's date split at "/" (year, month, day of "ee/mm/dd"), the placeholders' values and the
  // first item number, set before the dialog.
  QStringList SplitParts;
  PlaceholderValues placeholderValues;
  int ItemNumber = 1;
  // The detail pages a paged print prepares: the template's page and DetailPageCount - 1 copies.
  int DetailPageCount = 1;
  // The rows a paged print counted its pages by, written as they are; the statistics do not change
  // between the count and the writing.
  std::shared_ptr<const PagedWalk> pagedWalk;
  // The lines the continuous print counted its rows by, and the rows it built of them, written as they
  // are, for the same reason.
  std::shared_ptr<const std::vector<PrintedLine>> printedLines;
  std::shared_ptr<const std::vector<ListRow>> continuousRows;
  std::function<void(int done, int total)> progress;
};

}  // namespace tavo::excelprint

#pragma once
// The print procedures that share the print frame, and what sets each apart: the grouping its statistics
// are numbered with, its own counts before the template dialog, the cells the placeholder pass reads, the
// sheets its template must have, and its layout's steps. Everything else is the frame's (printframe.h).
#include <span>

#include "excelprint/placeholders.h"
#include "excelprint/printentries.h"
#include "quotemodel/printoptions.h"

namespace tavo::excelprint {

struct PrintRun;

struct PrintProcedureRow {
  using Step = void (*)(PrintRun&);
  using Group = quotemodel::PrintOptions::Group;
  PrintProcedure procedure;
  bool groupsByLevelOneItself;             // sets GroupMode 1 whatever the entry left
  bool (*numbersByWorkType)(Group group);  // the argument of the statistics numbering
  Step prepare;                            // own counts before the dialog; may be null
  PlaceholderScan placeholders;            // the sheets and ranges of the placeholder pass
  bool (*needsDetailSheet)(const quotemodel::PrintOptions& options);
  bool detailPageSetup;  // worksheet 2's print titles and print area when the template has one
  Step layout;           // the layout's steps on the open workbook; may be null
  // Numbers the groups without rewriting any path, whatever GroupMode says.
  bool pathsAsStored = false;
};

// Every procedure, each once.
std::span<const PrintProcedureRow> printProcedures();
// The row of `procedure`; throws std::out_of_range for a value without one rather than running another
// procedure's layout.
const PrintProcedureRow& printProcedure(PrintProcedure procedure);

}  // namespace tavo::excelprint

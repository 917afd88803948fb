#include "excelprint/printprocedures.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "excelprint/areacover.h"
#include "excelprint/continuous.h"
#include "excelprint/detail.h"
#include "excelprint/pagedprints.h"

namespace tavo::excelprint {

using quotemodel::PrintOptions;
using Group = PrintOptions::Group;

namespace {

bool byWorkTypeUnlessLevelOne(Group group) {
  return group == Group::ByWorkType || group == Group::ByWorkTypePerArea;
}
bool alwaysByWorkType(Group) { return true; }
bool neverByWorkType(Group) { return false; }
bool coverSheet(const PrintOptions& options) { return !options.NoCover; }
bool always(const PrintOptions&) { return true; }
bool never(const PrintOptions&) { return false; }

// procedure, groups by level 1 itself, numbers by work type, prepare, placeholder scan, needs the detail
// sheet, detail page setup, layout, paths as stored
constexpr std::array<PrintProcedureRow, 5> kProcedures{{
    {PrintProcedure::Quotation, false, byWorkTypeUnlessLevelOne, nullptr, PlaceholderScan::CoverAndDetail,
     coverSheet, true, writeQuotationPrint},
    {PrintProcedure::AreaPages, true, alwaysByWorkType, prepareAreaPages, PlaceholderScan::CoverAndDetail,
     always, true, writeAreaPagesPrint},
    {PrintProcedure::TypePages, false, byWorkTypeUnlessLevelOne, prepareTypePages,
     PlaceholderScan::CoverAndDetail, always, true, writeTypePagesPrint},
    {PrintProcedure::Continuous, false, byWorkTypeUnlessLevelOne, EstimateContinuousLines,
     PlaceholderScan::AboveDetailOutput, never, false, writeContinuousSheet},
    {PrintProcedure::AreaCoverNoTypes, false, neverByWorkType, nullptr, PlaceholderScan::CoverAndDetail,
     always, false, writeAreaCoverNoTypesPrint, true},
}};

}  // namespace

std::span<const PrintProcedureRow> printProcedures() { return kProcedures; }

const PrintProcedureRow& printProcedure(PrintProcedure procedure) {
  const auto* row =
      std::find_if(kProcedures.begin(), kProcedures.end(),
                   [procedure](const PrintProcedureRow& r) { return r.procedure == procedure; });
  if (row == kProcedures.end()) throw std::out_of_range("print procedure");
  return *row;
}

}  // namespace tavo::excelprint

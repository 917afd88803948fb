/*
 * A constant table of five procedure rows that printProcedure looks up by value. Each row picks
 * its numbering and detail-sheet predicates from the small functions below and names its prepare
 * and layout steps.
 */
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

// Numbering by work type only for the work-type groupings; ByLevelOne gives false.
bool byWorkTypeUnlessLevelOne(Group group) {
  return group == Group::ByWorkType || group == Group::ByWorkTypePerArea;
}
bool alwaysByWorkType(Group) { return true; }
bool neverByWorkType(Group) { return false; }
// A quotation print needs its detail sheet only with a cover; with NoCover set, a one-sheet
// template is accepted.
bool coverSheet(const PrintOptions& options) { return !options.NoCover; }
bool always(const PrintOptions&) { return true; }
bool never(const PrintOptions&) { return false; }

// The continuous row scans only above its detail output and needs no second sheet or page setup.
// AreaCoverNoTypes numbers without rewriting paths.
constexpr std::array<PrintProcedureRow, 5> kProcedures{{
    {
        .procedure = PrintProcedure::Quotation,
        .groupsByLevelOneItself = false,
        .numbersByWorkType = byWorkTypeUnlessLevelOne,
        .prepare = nullptr,
        .placeholders = PlaceholderScan::CoverAndDetail,
        .needsDetailSheet = coverSheet,
        .detailPageSetup = true,
        .layout = writeQuotationPrint,
    },
    {
        .procedure = PrintProcedure::AreaPages,
        .groupsByLevelOneItself = true,
        .numbersByWorkType = alwaysByWorkType,
        .prepare = prepareAreaPages,
        .placeholders = PlaceholderScan::CoverAndDetail,
        .needsDetailSheet = always,
        .detailPageSetup = true,
        .layout = writeAreaPagesPrint,
    },
    {
        .procedure = PrintProcedure::TypePages,
        .groupsByLevelOneItself = false,
        .numbersByWorkType = byWorkTypeUnlessLevelOne,
        .prepare = prepareTypePages,
        .placeholders = PlaceholderScan::CoverAndDetail,
        .needsDetailSheet = always,
        .detailPageSetup = true,
        .layout = writeTypePagesPrint,
    },
    {
        .procedure = PrintProcedure::Continuous,
        .groupsByLevelOneItself = false,
        .numbersByWorkType = byWorkTypeUnlessLevelOne,
        .prepare = EstimateContinuousLines,
        .placeholders = PlaceholderScan::AboveDetailOutput,
        .needsDetailSheet = never,
        .detailPageSetup = false,
        .layout = writeContinuousSheet,
    },
    {
        .procedure = PrintProcedure::AreaCoverNoTypes,
        .groupsByLevelOneItself = false,
        .numbersByWorkType = neverByWorkType,
        .prepare = nullptr,
        .placeholders = PlaceholderScan::CoverAndDetail,
        .needsDetailSheet = always,
        .detailPageSetup = false,
        .layout = writeAreaCoverNoTypesPrint,
        .pathsAsStored = true,
    },
}};

}  // namespace

std::span<const PrintProcedureRow> printProcedures() { return kProcedures; }

const PrintProcedureRow& printProcedure(PrintProcedure procedure) {
  // A linear search, so the table's order need not follow the enum's; a value with no row throws.
  const auto* row =
      std::find_if(kProcedures.begin(), kProcedures.end(),
                   [procedure](const PrintProcedureRow& r) { return r.procedure == procedure; });
  if (row == kProcedures.end()) throw std::out_of_range("print procedure");
  return *row;
}

}  // namespace tavo::excelprint

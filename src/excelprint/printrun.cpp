/*
 * Derives what a print may show from its options and the document's model.
 */
#include "excelprint/printrun.h"

#include "quotemodel/quotationdocument.h"

namespace tavo::excelprint {

quotereports::PrintShows printShows(const PrintInput& input) {
  return quotereports::PrintShows::ofPrint(input.options, input.document.model());
}

}  // namespace tavo::excelprint

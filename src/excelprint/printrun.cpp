#include "excelprint/printrun.h"

#include "quotemodel/quotationdocument.h"

namespace tavo::excelprint {

quotefile::PrintShows printShows(const PrintInput& input) {
  return quotefile::PrintShows::ofPrint(input.options, input.document.model());
}

}  // namespace tavo::excelprint

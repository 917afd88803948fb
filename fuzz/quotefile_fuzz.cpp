// Fuzz target of the quotation file reader: any bytes give a result without a crash, an error result holds
// nothing, and a file that reads can be written and read back to the same header, tree, rows and notes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "quotefile/quotationfile.h"

using namespace tavo::quotefile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const ReadResult r = readQuotationFile(bytes);
  if (!r.ok()) {
    if (!(r.data == QuotationFileData()) || !r.nodes.isEmpty()) abort();
    return 0;
  }
  if (r.nodes.isEmpty() || r.data.leafPaths.isEmpty()) abort();
  QByteArray written;
  try {
    written = writeQuotationFile(r.data);
  } catch (const SaveError&) {
    return 0;  // a value the file cannot hold (a line feed or a character CP950 lacks): refused, fine
  }
  const ReadResult back = readQuotationFile(written);
  if (!back.ok()) abort();
  const QuotationFileData& a = r.data;
  const QuotationFileData& b = back.data;
  if (a.customerName != b.customerName || a.caseName != b.caseName || a.salesperson != b.salesperson ||
      a.category != b.category || a.quoteNumber != b.quoteNumber || a.siteAddress != b.siteAddress ||
      a.quoteDate != b.quoteDate || a.leafPaths != b.leafPaths || a.rows != b.rows || back.nodes != r.nodes)
    abort();
  if (a.hasPageEnd && a.notes != b.notes) abort();
  return 0;
}

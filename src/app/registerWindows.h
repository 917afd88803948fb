#pragma once

namespace tavo::quotemodel {
struct QuotationWorkspace;
}
namespace tavo::records {
struct RecordsWorkspace;
}

namespace tavo::app {

// Tells the toolbar how each of its windows is made, attaches the library's exit check and its prints.
// Every quotation window works on `quotation` and every record book on `records` (the quotation's
// customer pick too), which must outlive them. The program's start runs it once
// before the splash; tests that drive the toolbar run it too.
void registerWindows(quotemodel::QuotationWorkspace& quotation, records::RecordsWorkspace& records);

}  // namespace tavo::app

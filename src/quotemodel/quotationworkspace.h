#pragma once
// What outlives a close of the quotation window: one per run, made by the program and handed to every
// quotation window it opens. The document keeps its row clipboard and undo snapshot, the print flags
// stay as the last print entry left them.
#include "quotemodel/printoptions.h"
#include "quotemodel/quotationdocument.h"

namespace tavo::records {
struct RecordsWorkspace;
}

namespace tavo::quotemodel {

struct QuotationWorkspace {
  QuotationDocument document;
  PrintOptions printOptions;
  bool OpenRecent = false;  // the running open comes from a recent-file entry
  // The record books' run-long state, which the customer pick shares; none: a pick starts afresh.
  records::RecordsWorkspace* records = nullptr;
};

}  // namespace tavo::quotemodel

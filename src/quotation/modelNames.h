#pragma once
// The windows of the open quotation work on the quotation model throughout; they name its types plainly.
#include "quotemodel/adjust.h"
#include "quotemodel/linecalc.h"
#include "quotemodel/pageEnd.h"
#include "quotemodel/printoptions.h"
#include "quotemodel/quotationdocument.h"
#include "quotemodel/quotationmodel.h"
#include "quotemodel/quotationworkspace.h"
#include "quotemodel/quoteline.h"
#include "quotemodel/quotetree.h"

namespace tavo::quotation {

using quotemodel::AdjustRefusal;
using quotemodel::CalcModes;
using quotemodel::CellCount;
using quotemodel::FeeLine;
using quotemodel::LibraryWork;
using quotemodel::LineId;
using quotemodel::LineTotals;
using quotemodel::NodeEditResult;
using quotemodel::PageEnd;
using quotemodel::PageEndInput;
using quotemodel::PageEndTotals;
using quotemodel::PrintOptions;
using quotemodel::QuotationDocument;
using quotemodel::QuotationHeader;
using quotemodel::QuotationModel;
using quotemodel::QuotationWorkspace;
using quotemodel::QuoteLine;
using quotemodel::QuoteTree;
using enum quotemodel::Col;

using quotemodel::adjustmentAllowed;
using quotemodel::adjustRefusalMessage;
using quotemodel::computeLineTotals;
using quotemodel::computePageEndTotals;
using quotemodel::feeAmount;
using quotemodel::formatTaxRateEntry;
using quotemodel::parseAdjustNumber;
using quotemodel::percentText;
using quotemodel::ratePercentFormat;
using quotemodel::ratePercentText;
using quotemodel::recalcAfterEdit;
using quotemodel::RecalcLineCell;
using quotemodel::recalcOrder;
using quotemodel::ScaleToTargetTotal;
using quotemodel::SetRatioForAll;
using quotemodel::wholeAmount;
using quotemodel::wholeAmountText;

}  // namespace tavo::quotation

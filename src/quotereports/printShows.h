#pragma once
// What a print or a statistics view may show, worked out once from the user's rights and the print's
// options. Layouts, the report data and the statistics view read only this value, so the rule "no price
// without the price right, no cost without the cost right" is written in one place.
#include "quotemodel/printoptions.h"
#include "quotemodel/quotationmodel.h"

namespace tavo::quotereports {

// Nothing shows unless set, so a layout that forgets the value prints no figure.
struct PrintShows {
  bool prices = false;  // unit prices, amounts and price sums of lines and groups
  bool totals = false;  // the page end's fees, totals, tax and discount: the price right alone decides
  bool costs = false;   // unit costs and cost sums
  bool profit = false;  // profits and ratios: shown only with both prices and costs
  // A blank estimate, a form filled in by hand: its closing captions and 小計 rows stay, bare, whatever
  // the rights. Anywhere else a caption goes with its figure.
  bool form = false;

  // The closing rows (合計, 稅金, 折扣, the total) and the amount in words: their figures, or bare on a form.
  bool closingCaptions() const { return totals || form; }
  // A 小計 row: its price sum, its cost sum where the list has cost columns (`costSums`), or bare on a form.
  bool subtotalRows(bool costSums) const { return prices || form || (costSums && costs); }

  // The rights alone: statistics views and report data, which have no blank-price or cost-column flag.
  static PrintShows ofRights(bool pricesHidden, bool costsHidden) {
    return {!pricesHidden, !pricesHidden, !costsHidden, !pricesHidden && !costsHidden};
  }
  static PrintShows ofRights(const quotemodel::QuotationModel& model) {
    return ofRights(model.PricesHidden, model.CostsHidden);
  }
  // A spreadsheet print: the flags can only take away what the rights allow.
  static PrintShows ofPrint(const quotemodel::PrintOptions& options,
                            const quotemodel::QuotationModel& model) {
    const bool prices = !options.BlankPrices && !model.PricesHidden;
    const bool costs = options.CostColumns && !model.CostsHidden;
    return {prices, !model.PricesHidden, costs, prices && costs, options.BlankForm};
  }
};

}  // namespace tavo::quotereports

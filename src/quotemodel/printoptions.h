#pragma once
// The print flags of the quotation window's print entries. The window keeps one value between prints, as
// the last entry left it; each entry sets the flags it needs and hands a copy to the print it starts, so
// no print reads flags from shared state.

namespace tavo::quotemodel {

struct PrintOptions {
  // How the lines are grouped on the cover.
  enum class Group {
    None = 0,               // not set since the window was first opened
    ByLevelOne = 1,         // by the groups of level 1 (areas, or work types without an area level)
    ByWorkType = 2,         // by work type over the whole quotation
    ByWorkTypePerArea = 3,  // by work type, separated by area
  };

  bool AreaCover = false;  // the cover lists the areas
  Group GroupMode = Group::None;
  bool CostColumns = false;  // the cost columns are printed
  bool BlankPrices = false;  // prices and amounts are left blank
  bool NoCover = false;      // no cover page
  bool CostLayout = false;   // the cost layout of the detail sheet
  bool FlatList = false;     // the lines without their levels
  // A blank estimate: a form to be filled in by hand, which keeps its bare captions for every user.
  bool BlankForm = false;

  bool operator==(const PrintOptions&) const = default;
};

}  // namespace tavo::quotemodel

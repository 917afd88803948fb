#pragma once
// Small helpers shared by the files of the library window.
#include <QWidget>
#include <array>

#include "platform/ui/windows.h"

class QAbstractItemView;
class QAction;
class QComboBox;
class QMenu;

namespace tavo::library {

// Places a control by its left, top, width and height in twips.
using tavo::ui::placeTwips;

// Where tab 2 places the grid of each lookup list (in the order of lookupLists()), in twips; its caption
// stands 255 twips above.
struct TwipsRect {
  int left, top, width, height;
};
inline constexpr std::array<TwipsRect, 13> kLookupListPlaces{{
    {75, 675, 1440, 7140},
    {1575, 675, 1440, 7140},
    {3075, 675, 1515, 7140},
    {6150, 675, 2190, 1515},
    {8400, 675, 2340, 1515},
    {6150, 4575, 3075, 1515},
    {4650, 675, 1440, 3315},
    {4650, 4425, 1440, 3390},
    {6165, 6450, 3030, 1365},
    {6165, 2475, 1485, 1740},
    {7695, 2475, 1485, 1740},
    {9225, 2475, 1485, 1740},
    {9270, 4545, 1410, 3270},
}};

// Gives each control its object name, by which tests find it; the arguments are control, name pairs.
inline void nameControls() {}
template <class... Rest>
void nameControls(QObject* control, const char* name, Rest... rest) {
  control->setObjectName(QLatin1String(name));
  nameControls(rest...);
}

// Rows of a list or of a combo box's drop-down list with room above and below their text: the Chinese
// font fills its whole line, so rows only as tall as the line run the characters of one row into the
// next. The view's own delegate still paints the rows.
void giveRowsRoom(QAbstractItemView* view);
void giveRowsRoom(QComboBox* combo);

// A grid's pop-up menu: 新增, 刪除, 修改 | 複製, 貼上 | 套用, 取消, in the actions given in that order.
QMenu* makeGridMenu(QWidget* parent, std::array<QAction**, 7> actions);

}  // namespace tavo::library

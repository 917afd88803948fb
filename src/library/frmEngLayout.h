#pragma once
// Small helpers shared by the files of the library window.
#include <QWidget>
#include <array>

#include "platform/ui/windows.h"

class QAction;
class QMenu;

namespace tavo::library {

// Places a control by its left, top, width and height in twips.
using tavo::ui::placeTwips;

// A grid's pop-up menu: 新增, 刪除, 修改 | 複製, 貼上 | 套用, 取消, in the actions given in that order.
QMenu* makeGridMenu(QWidget* parent, std::array<QAction**, 7> actions);

}  // namespace tavo::library

#pragma once
// The statistics window as tests reach it: its grid and buttons found by object name.
#include <QPushButton>

#include "platform/ui/flexgrid.h"
#include "window_page.h"

namespace tavo::test {

class StatisticsPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  ui::FlexGrid* hfgC() const { return find<ui::FlexGrid>("hfgC"); }
  QPushButton* Command3() const { return find<QPushButton>("Command3"); }  // 列  印
  QPushButton* Command2() const { return find<QPushButton>("Command2"); }  // 依 區 域
  QPushButton* Command1() const { return find<QPushButton>("Command1"); }  // 依 工 種
  QPushButton* cmdExit() const { return find<QPushButton>("cmdExit"); }    // 離        開
};

inline StatisticsPage statisticsPage(QWidget& window) { return StatisticsPage(window); }
inline StatisticsPage statisticsPage(QWidget* window) { return StatisticsPage(window); }

}  // namespace tavo::test

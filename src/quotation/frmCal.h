#pragma once
// frmCal "統計": the statistics of the open quotation by area or by work type, one row per group and a
// total row, with buttons to switch the view, print the grid into the statistics workbook and close.
// The window only shows the rows it is given (quotereports::readStatisticsView) and calls back for a view;
// it reads no database.
#include <QWidget>
#include <functional>

#include "quotation/modelNames.h"
#include "quotereports/statisticsView.h"

class QPushButton;

namespace tavo::ui {
class FlexGrid;
}

namespace tavo::quotation {

class frmCal : public QWidget {
  Q_OBJECT
 public:
  explicit frmCal(QWidget* parent = nullptr);

  // Fills the grid with a view: headings, group rows, the total row in light red, hidden columns of
  // width 0. A view that disables the area view disables Command2 until the window is closed.
  void showStatistics(const quotereports::StatisticsView& view);
  const quotereports::StatisticsView& shownView() const { return view_; }

  // Click of Command3: the view into a copy of the statistics template, saved and opened in the
  // spreadsheet program. Every failure is told in a message; the window stays open. Returns the saved
  // file, empty when nothing was saved or the program could not be started.
  QString PrintStatistics();

  // The views the buttons ask for (the quotation window's mCalA_Click, mCalT_Click).
  std::function<void()> byArea;
  std::function<void()> byWorkType;

 private:
  tavo::ui::FlexGrid* hfgC = nullptr;
  QPushButton* Command3 = nullptr;  // 列  印
  QPushButton* Command2 = nullptr;  // 依 區 域
  QPushButton* Command1 = nullptr;  // 依 工 種
  QPushButton* cmdExit = nullptr;   // 離        開

  quotereports::StatisticsView view_;
};

}  // namespace tavo::quotation

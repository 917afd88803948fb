#pragma once
// 列印設定: the print ranges (Xp.ini) and the fixed-header switch (fastP.ini) that every spreadsheet print
// of the quotation reads. The window shows what the files hold when it opens and writes both on 套用; it
// checks nothing, since the prints check the values they use when they start.
#include <QWidget>
#include <array>

#include "quotation/modelNames.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavo::quotation {

class frmXlSet : public QWidget {
  Q_OBJECT
 public:
  // Loads the window (ShowPrintRanges) before it is shown.
  explicit frmXlSet(QWidget* parent = nullptr);

  // Reads Xp.ini and fastP.ini again into the session and shows their values.
  void ShowPrintRanges();
  // Writes Xp.ini, then fastP.ini, each followed by its session value. The first write that fails stops
  // with a message naming the file; what was typed stays in the window. False on failure.
  bool ApplyPrintRanges();
  // Closes the window; nothing is written.
  void ClosePrintRanges();

 private:
  // Boxes t1 to t32: cover header, placeholders, output, footer, then the same four of the detail sheet,
  // each as left column, top row, right column, bottom row.
  std::array<QLineEdit*, 32> t_{};
  QCheckBox* ckf = nullptr;         // 固定表頭
  QPushButton* Command1 = nullptr;  // 套用
  QPushButton* Command2 = nullptr;  // 離開
};

// The quotation window's 列印設定 entry: the window, application-modal, until the user leaves it.
void ShowPrintSettings(QWidget* parent = nullptr);

}  // namespace tavo::quotation

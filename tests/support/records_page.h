#pragma once
// The record editor as tests see it: its controls found by object name, so tests never depend on how the
// window holds them. RecordsPage has what every book's window has (the strip, the list, the buttons, the
// number and the name); each book's page adds the controls that book owns (customer_page.h,
// vendor_page.h, staff_page.h). A control the window does not have fails the test, as on every page.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/flexgrid.h"
#include "records/recordBooks.h"
#include "window_page.h"

namespace tavo::test {

class RecordsPage : public WindowPage {
 public:
  // Controls are found on a const window as findChild finds them: the page changes nothing itself.
  explicit RecordsPage(const records::RecordEditor& editor)
      : WindowPage(const_cast<records::RecordEditor&>(editor)) {}

  // The filter strip and the list.
  QComboBox* Combo1() const { return find<QComboBox>("Combo1"); }
  QComboBox* Combo2() const { return find<QComboBox>("Combo2"); }
  ui::FlexGrid* HFG() const { return find<ui::FlexGrid>("HFG"); }
  QLabel* lbf() const { return find<QLabel>("lbf"); }
  // The button row.
  QPushButton* cmdPp() const { return find<QPushButton>("cmdPp"); }
  QPushButton* cmdAdd() const { return find<QPushButton>("cmdAdd"); }
  QPushButton* cmdDel() const { return find<QPushButton>("cmdDel"); }
  QPushButton* Command1() const { return find<QPushButton>("Command1"); }
  QPushButton* Command2() const { return find<QPushButton>("Command2"); }
  QPushButton* Command3() const { return find<QPushButton>("Command3"); }
  // The detail frame and its buttons.
  QGroupBox* Frame1() const { return find<QGroupBox>("Frame1"); }
  QPushButton* cmdEdit() const { return find<QPushButton>("cmdEdit"); }
  QPushButton* cmdY() const { return find<QPushButton>("cmdY"); }
  QPushButton* cmdN() const { return find<QPushButton>("cmdN"); }
  // Number and name, which every book has.
  QLineEdit* T1() const { return find<QLineEdit>("T1"); }
  QLineEdit* T2() const { return find<QLineEdit>("T2"); }
};

inline RecordsPage page(const records::RecordEditor& editor) { return RecordsPage(editor); }

}  // namespace tavo::test

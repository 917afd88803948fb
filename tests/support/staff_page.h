#pragma once
// The staff book's window as tests see it: the editor's controls and the staff book's own.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "records_page.h"

namespace tavo::test {

class StaffPage : public RecordsPage {
 public:
  using RecordsPage::RecordsPage;

  QWidget* P1() const { return find<QWidget>("P1"); }
  // English name (the user name), home telephone's area code, 薪水, the home city.
  QLineEdit* T3() const { return find<QLineEdit>("T3"); }
  QLineEdit* T10() const { return find<QLineEdit>("T10"); }
  QLineEdit* T15() const { return find<QLineEdit>("T15"); }
  QComboBox* cb1() const { return find<QComboBox>("cb1"); }
  // The remarks.
  QPlainTextEdit* T19() const { return find<QPlainTextEdit>("T19"); }
};

inline StaffPage staffPage(const records::RecordEditor& editor) { return StaffPage(editor); }

}  // namespace tavo::test

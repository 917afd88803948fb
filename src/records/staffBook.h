#pragma once
// The staff book: its detail frame and commands, the boxes of an employee by field position, the two date
// pickers, the save with its reserved login name, and the password frame 密碼設定. The stored password
// is never read into the window: the frame sends what is typed to the store, which checks it against the
// stored hash and keeps only a new hash.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "records/book.h"

namespace tavo::ui {
class DatePicker;
}

namespace tavo::records {

class StaffBook : public RecordBook {
 public:
  using RecordBook::RecordBook;

  void buildFrame() override;
  std::span<const char* const> tabOrder() const override;
  void loadLookups() override { LoadCityLists(); }
  // Showing and loading read no stored password; a show that finds no row leaves the pane as it was.
  void show() override { host.fillSelected(true); }
  void save() override { saveEmployee(); }
  // The birthday and hire-date pickers start at the stored dates.
  void filled() override;
  QWidget* editFocus() override { return T3; }
  void enablePanes(bool enabled) override {
    P1->setEnabled(enabled);
    T19->setEnabled(enabled);
  }
  // 列印: the column chooser; the staff prints no labels.
  void print() override;

 private:
  // Stores the employee being added or edited (in any other mode stores nothing) and returns to
  // browsing with every employee listed; false when a missing field, the super user's id as English
  // name, or a database error stopped it (shown, the mode and the boxes kept).
  bool saveEmployee();
  // The password frame Frame3: opens (storing a pending employee first), changes the password of the
  // employee T2 names (stored as a salted hash), or closes with its three boxes emptied.
  void showPasswordFrame(bool open);
  void openPasswordFrame();
  void changePassword();
  void cancelPasswordChange();

  QWidget* P1 = nullptr;
  // English name (the user name), home telephone's area code, birthday and hire date, remarks.
  QLineEdit* T3 = nullptr;
  QLineEdit* T10 = nullptr;
  QLineEdit* T13 = nullptr;
  QLineEdit* T14 = nullptr;
  QPlainTextEdit* T19 = nullptr;
  ui::DatePicker* DTP1 = nullptr;  // birthday T13
  ui::DatePicker* DTP2 = nullptr;  // hire date T14
  // The password frame's three boxes: the present, the new and the confirmed password.
  QLineEdit* txtOp = nullptr;
  QLineEdit* txtNp = nullptr;
  QLineEdit* txtCp = nullptr;
};

}  // namespace tavo::records

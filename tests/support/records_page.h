#pragma once
// The record editor as tests see it: its controls found by object name, so tests never depend on how the
// window holds them. A control the book does not have is null (Combo2 in the staff book, the vendor's
// crew and material frames elsewhere).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "records/recordBooks.h"

namespace tavo::test {

class RecordsPage {
 public:
  explicit RecordsPage(const records::RecordEditor& editor) : w_(editor) {}

  // The filter strip and the list.
  QComboBox* Combo1() const { return find<QComboBox>("Combo1"); }
  QComboBox* Combo2() const { return find<QComboBox>("Combo2"); }
  QComboBox* cbW() const { return find<QComboBox>("cbW"); }
  QComboBox* cbP() const { return find<QComboBox>("cbP"); }
  ui::FlexGrid* HFG() const { return find<ui::FlexGrid>("HFG"); }
  QLabel* lbf() const { return find<QLabel>("lbf"); }
  // The button row.
  QPushButton* cmdPp() const { return find<QPushButton>("cmdPp"); }
  QPushButton* cmdAdd() const { return find<QPushButton>("cmdAdd"); }
  QPushButton* cmdDel() const { return find<QPushButton>("cmdDel"); }
  QPushButton* cmd2Q() const { return find<QPushButton>("cmd2Q"); }
  QPushButton* Command1() const { return find<QPushButton>("Command1"); }
  QPushButton* Command2() const { return find<QPushButton>("Command2"); }
  QPushButton* Command3() const { return find<QPushButton>("Command3"); }
  // The detail frame, its panes and its buttons.
  QGroupBox* Frame1() const { return find<QGroupBox>("Frame1"); }
  QWidget* P1() const { return find<QWidget>("P1"); }
  QWidget* P2() const { return find<QWidget>("P2"); }
  QWidget* P3() const { return find<QWidget>("P3"); }
  QWidget* P4() const { return find<QWidget>("P4"); }
  QPushButton* cmdEdit() const { return find<QPushButton>("cmdEdit"); }
  QPushButton* cmdY() const { return find<QPushButton>("cmdY"); }
  QPushButton* cmdN() const { return find<QPushButton>("cmdN"); }
  // The detail fields.
  QLineEdit* T1() const { return find<QLineEdit>("T1"); }
  QLineEdit* T2() const { return find<QLineEdit>("T2"); }
  QLineEdit* T3() const { return find<QLineEdit>("T3"); }
  QLineEdit* T8() const { return find<QLineEdit>("T8"); }
  QLineEdit* T10() const { return find<QLineEdit>("T10"); }
  QLineEdit* T11() const { return find<QLineEdit>("T11"); }
  QLineEdit* T14() const { return find<QLineEdit>("T14"); }
  QLineEdit* T15() const { return find<QLineEdit>("T15"); }
  QLineEdit* T24() const { return find<QLineEdit>("T24"); }
  QLineEdit* T34() const { return find<QLineEdit>("T34"); }
  QPlainTextEdit* T35() const { return find<QPlainTextEdit>("T35"); }
  QPlainTextEdit* T40() const { return find<QPlainTextEdit>("T40"); }
  QComboBox* cb1() const { return find<QComboBox>("cb1"); }
  QComboBox* cb2() const { return find<QComboBox>("cb2"); }
  QComboBox* cb3() const { return find<QComboBox>("cb3"); }
  QComboBox* cbTp() const { return find<QComboBox>("cbTp"); }
  ui::DatePicker* DTP1() const { return find<ui::DatePicker>("DTP1"); }
  // The vendor's tabs, kind boxes and link frames.
  ui::TabControl* SSTab1() const { return find<ui::TabControl>("SSTab1"); }
  QCheckBox* ck(int index) const { return find<QCheckBox>(index == 0 ? "ck0" : "ck1"); }
  QGroupBox* Fm1() const { return find<QGroupBox>("Fm1"); }
  QGroupBox* Fm2() const { return find<QGroupBox>("Fm2"); }
  QListWidget* Lw() const { return find<QListWidget>("Lw"); }
  QListWidget* Lp() const { return find<QListWidget>("Lp"); }
  QPushButton* cmW() const { return find<QPushButton>("cmW"); }
  QPushButton* cmP() const { return find<QPushButton>("cmP"); }

 private:
  template <class W>
  W* find(const char* name) const {
    return w_.findChild<W*>(QString::fromLatin1(name));
  }
  const records::RecordEditor& w_;
};

inline RecordsPage page(const records::RecordEditor& editor) { return RecordsPage(editor); }

}  // namespace tavo::test

#pragma once
// The vendor book's window as tests see it: the editor's controls and the vendor book's own.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/ui/controls.h"
#include "records_page.h"

namespace tavo::test {

class VendorPage : public RecordsPage {
 public:
  using RecordsPage::RecordsPage;

  // The strip's crew and material filters.
  QComboBox* cbW() const { return find<QComboBox>("cbW"); }
  QComboBox* cbP() const { return find<QComboBox>("cbP"); }
  QWidget* P1() const { return find<QWidget>("P1"); }
  // Short name, 電話1, the description, the cities of 公司地址 and 發票地址.
  QLineEdit* T3() const { return find<QLineEdit>("T3"); }
  QLineEdit* T11() const { return find<QLineEdit>("T11"); }
  QPlainTextEdit* T40() const { return find<QPlainTextEdit>("T40"); }
  QComboBox* cb1() const { return find<QComboBox>("cb1"); }
  QComboBox* cb3() const { return find<QComboBox>("cb3"); }
  // The tabs, the kind boxes and the crew and material frames.
  ui::TabControl* SSTab1() const { return find<ui::TabControl>("SSTab1"); }
  QCheckBox* ck(int index) const { return find<QCheckBox>(index == 0 ? "ck0" : "ck1"); }
  QGroupBox* Fm1() const { return find<QGroupBox>("Fm1"); }
  QGroupBox* Fm2() const { return find<QGroupBox>("Fm2"); }
  QListWidget* Lw() const { return find<QListWidget>("Lw"); }
  QListWidget* Lp() const { return find<QListWidget>("Lp"); }
  QPushButton* cmW() const { return find<QPushButton>("cmW"); }
  QPushButton* cmP() const { return find<QPushButton>("cmP"); }
};

inline VendorPage vendorPage(const records::RecordEditor& editor) { return VendorPage(editor); }

}  // namespace tavo::test

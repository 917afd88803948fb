#pragma once
// The customer book's window as tests see it: the editor's controls and the customer book's own.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/ui/controls.h"
#include "records_page.h"

namespace tavo::test {

class CustomerPage : public RecordsPage {
 public:
  using RecordsPage::RecordsPage;

  // 傳回報價單, shown in pick mode.
  QPushButton* cmd2Q() const { return find<QPushButton>("cmd2Q"); }
  // The detail panes.
  QWidget* P1() const { return find<QWidget>("P1"); }
  QWidget* P2() const { return find<QWidget>("P2"); }
  QWidget* P3() const { return find<QWidget>("P3"); }
  QWidget* P4() const { return find<QWidget>("P4"); }
  // Short name, 施工地址 street, 電話1, 傳真, 連絡人, 登錄日期, remarks.
  QLineEdit* T3() const { return find<QLineEdit>("T3"); }
  QLineEdit* T8() const { return find<QLineEdit>("T8"); }
  QLineEdit* T10() const { return find<QLineEdit>("T10"); }
  QLineEdit* T11() const { return find<QLineEdit>("T11"); }
  QLineEdit* T14() const { return find<QLineEdit>("T14"); }
  QLineEdit* T15() const { return find<QLineEdit>("T15"); }
  QLineEdit* T24() const { return find<QLineEdit>("T24"); }
  QLineEdit* T34() const { return find<QLineEdit>("T34"); }
  QPlainTextEdit* T35() const { return find<QPlainTextEdit>("T35"); }
  // The cities of 公司地址, 施工地址 and 發票地址, and the type.
  QComboBox* cb1() const { return find<QComboBox>("cb1"); }
  QComboBox* cb2() const { return find<QComboBox>("cb2"); }
  QComboBox* cb3() const { return find<QComboBox>("cb3"); }
  QComboBox* cbTp() const { return find<QComboBox>("cbTp"); }
  ui::DatePicker* DTP1() const { return find<ui::DatePicker>("DTP1"); }
};

inline CustomerPage customerPage(const records::RecordEditor& editor) { return CustomerPage(editor); }

}  // namespace tavo::test

#pragma once
// The customer book: its detail frame of four coloured panes of boxes, the remarks box and the three
// buttons, its lookup lists and the 傳回報價單 button of the pick mode.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "records/book.h"

namespace tavo::ui {
class DatePicker;
}

namespace tavo::records {

class CustomerBook : public RecordBook {
 public:
  using RecordBook::RecordBook;

  void buildStrip() override;
  void buildFrame() override;
  std::span<const char* const> tabOrder() const override;
  QList<QWidget*> keepEnter() override { return {cbTp}; }
  void loadTypeList() override { loadList(cbTp, 9); }
  void loadLookups() override { loadCompanyLists(3); }  // receipt terms
  void whenOpened() override { cmd2Q->setVisible(host.picking()); }
  // Refused without the short name T3; an edit stores the invoice street T7 trimmed.
  void save() override { host.storeRecord(T3, T7); }
  void filled() override { pane::pickerFollows(DTP1, T34); }
  QWidget* editFocus() override { return T3; }
  void enablePanes(bool enabled) override;
  // 列印: the print-kind chooser, labels or a column list.
  void print() override;

 private:
  // 傳回報價單: hands the customer shown back to the quotation and closes the book.
  void cmd2Q_Click();

  QPushButton* cmd2Q = nullptr;
  QWidget *P1 = nullptr, *P2 = nullptr, *P3 = nullptr, *P4 = nullptr;
  // Short name, 施工地址 city and street, 發票地址 street, 電話1, 傳真, 連絡人, 登錄日期, remarks, type.
  QLineEdit* T3 = nullptr;
  QComboBox* cb1 = nullptr;
  QComboBox* cb2 = nullptr;
  QComboBox* cb3 = nullptr;
  QLineEdit* T7 = nullptr;
  QLineEdit* T8 = nullptr;
  QLineEdit* T10 = nullptr;
  QLineEdit* T11 = nullptr;
  QLineEdit* T14 = nullptr;
  QLineEdit* T15 = nullptr;
  QLineEdit* T24 = nullptr;
  QLineEdit* T34 = nullptr;
  QPlainTextEdit* T35 = nullptr;
  QComboBox* cbTp = nullptr;
  ui::DatePicker* DTP1 = nullptr;
};

}  // namespace tavo::records

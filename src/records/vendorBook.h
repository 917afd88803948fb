#pragma once
// The vendor book: its detail frame (the main panel P1 with the kind boxes, the tab control SSTab1 whose
// first three tabs hold the owner, accounting and contact panels and whose fourth holds the description
// and the crew and material frames, and the button frame), its lookup lists and its links to crews and
// materials: the strip's crew and material filters, the kind boxes and the link lists.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "records/book.h"
#include "records/core/vendorlinks.h"

namespace tavo::ui {
class DatePicker;
class TabControl;
}  // namespace tavo::ui

namespace tavo::records {

class KeyFilterProxy;

class VendorBook : public RecordBook {
 public:
  using RecordBook::RecordBook;

  void buildStrip() override;
  void buildFrame() override;
  std::span<const char* const> tabOrder() const override;
  // The type box and the payee titles.
  QList<QWidget*> keepEnter() override { return {cbW, cbP, cbTp, T38, T39}; }
  void loadTypeList() override { loadList(cbTp, 10); }
  void loadLookups() override;
  void whenOpened() override;
  void show() override {
    if (host.fillSelected(false)) showLinks();
  }
  // Refused without the short name T3; an edit stores the invoice street T7 trimmed.
  void save() override { host.storeRecord(T3, T7); }
  void filled() override { pane::pickerFollows(DTP1, T34); }
  void cleared() override;
  // An add unticks and disables the kind boxes, hides the frames and empties their lists.
  void addStarted() override;
  QWidget* editFocus() override { return T3; }
  void editStarted() override {
    for (QCheckBox* box : ck) box->setEnabled(true);
  }
  void enablePanes(bool enabled) override;
  // 列印: the print-kind chooser, labels or a column list.
  void print() override;

 private:
  // Lists the vendors linked to the text of cbW (LinkMode "w") or cbP ("p"). Nothing linked:
  // "所選無資料", both boxes back to their captions, the grid as it was.
  void listByLink();
  // The frames follow the kind boxes, and the ticked ones list the shown vendor's links.
  void showLinks();
  // The reaction to the user's toggle of ck(index): ticked shows the frame; unticked with links asks,
  // then deletes the vendor's links of that kind at once (No or a failed delete ticks the box again).
  void toggleKind(int index);
  // Opens the chooser for the selected vendor's crews or materials, then lists them again.
  void editLinks(LinkKind kind);

  // The strip's crew and material filters.
  QComboBox* cbW = nullptr;
  QComboBox* cbP = nullptr;
  QWidget *P1 = nullptr, *P2 = nullptr, *P3 = nullptr, *P4 = nullptr;
  // The detail tabs, the kind boxes ck(0) 施工廠商 and ck(1) 材料供應, the crew frame Fm1 and the
  // material frame Fm2 with their lists and chooser buttons, and the description box.
  ui::TabControl* SSTab1 = nullptr;
  QCheckBox* ck[2] = {nullptr, nullptr};
  QGroupBox* Fm1 = nullptr;
  QGroupBox* Fm2 = nullptr;
  QListWidget* Lw = nullptr;
  QListWidget* Lp = nullptr;
  QPushButton* cmW = nullptr;
  QPushButton* cmP = nullptr;
  QPlainTextEdit* T40 = nullptr;
  // Short name, 發票地址 street, 登錄日期, remarks, type and the payee titles.
  QLineEdit* T3 = nullptr;
  QLineEdit* T7 = nullptr;
  QLineEdit* T34 = nullptr;
  QPlainTextEdit* T35 = nullptr;
  QComboBox* cbTp = nullptr;
  QLineEdit* T38 = nullptr;
  QLineEdit* T39 = nullptr;
  ui::DatePicker* DTP1 = nullptr;

  KeyFilterProxy* linkFilter_ = nullptr;
};

}  // namespace tavo::records

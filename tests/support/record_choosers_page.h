#pragma once
// The record books' choosers as tests reach them: the vendor's crews-or-materials chooser, the print-kind
// chooser and the column chooser of the list prints, their controls found by object name.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "window_page.h"

namespace tavo::test {

// The chooser of a vendor's crews or materials.
class VendorLinksPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  QLabel* lbCusName() const { return find<QLabel>("lbCusName"); }
  QLabel* LbO() const { return find<QLabel>("LbO"); }
  QListWidget* LsO() const { return find<QListWidget>("LsO"); }
  QLabel* LbNew() const { return find<QLabel>("LbNew"); }
  QListWidget* LsNew() const { return find<QListWidget>("LsNew"); }
  QLabel* LbAll() const { return find<QLabel>("LbAll"); }
  QListWidget* LsAll() const { return find<QListWidget>("LsAll"); }
  QToolButton* cmMv() const { return find<QToolButton>("cmMv"); }          // 移除
  QToolButton* cmAd() const { return find<QToolButton>("cmAd"); }          // 加入
  QPushButton* Command3() const { return find<QPushButton>("Command3"); }  // 恢復原始狀態
  QPushButton* Command1() const { return find<QPushButton>("Command1"); }  // 確定
  QPushButton* Command2() const { return find<QPushButton>("Command2"); }  // 取消
  QPushButton* Command4() const { return find<QPushButton>("Command4"); }  // 離開
};

// The print-kind chooser: mailing labels or a column list.
class PrintKindPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  QRadioButton* oPsel0() const { return find<QRadioButton>("oPsel0"); }  // 列印標籤
  QRadioButton* oPsel1() const { return find<QRadioButton>("oPsel1"); }  // 列印報表
  QPushButton* cmdNext() const { return find<QPushButton>("cmdNext"); }
  QPushButton* cmdCancel() const { return find<QPushButton>("cmdCancel"); }
};

// The column chooser of a book's list print.
class ColumnChooserPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  QLabel* Label1() const { return find<QLabel>("Label1"); }
  QLabel* Label2() const { return find<QLabel>("Label2"); }
  QListWidget* lstOr() const { return find<QListWidget>("lstOr"); }  // available names
  QListWidget* lstTa() const { return find<QListWidget>("lstTa"); }  // chosen names in print order
  QPushButton* cmMv() const { return find<QPushButton>("cmMv"); }
  QPushButton* cmAd() const { return find<QPushButton>("cmAd"); }
  QPushButton* cmdUp() const { return find<QPushButton>("cmdUp"); }
  QPushButton* cmdDn() const { return find<QPushButton>("cmdDn"); }
  QPushButton* cmdP() const { return find<QPushButton>("cmdP"); }          // 列印
  QPushButton* Command1() const { return find<QPushButton>("Command1"); }  // 離開
};

inline VendorLinksPage vendorLinksPage(QWidget& window) { return VendorLinksPage(window); }
inline VendorLinksPage vendorLinksPage(QWidget* window) { return VendorLinksPage(window); }
inline PrintKindPage printKindPage(QWidget& window) { return PrintKindPage(window); }
inline PrintKindPage printKindPage(QWidget* window) { return PrintKindPage(window); }
inline ColumnChooserPage columnChooserPage(QWidget& window) { return ColumnChooserPage(window); }
inline ColumnChooserPage columnChooserPage(QWidget* window) { return ColumnChooserPage(window); }

}  // namespace tavo::test

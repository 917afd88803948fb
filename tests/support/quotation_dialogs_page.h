#pragma once
// The small windows over the quotation window as tests reach them: the print settings and the result of
// adding line names to the library, their controls found by object name.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "window_page.h"

namespace tavo::test {

// 列印設定.
class PrintSettingsPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  // Boxes t1 to t32 as box(1) .. box(32).
  QLineEdit* box(int k) const { return find<QLineEdit>(QStringLiteral("t%1").arg(k)); }
  QCheckBox* ckf() const { return find<QCheckBox>("ckf"); }                // 固定表頭
  QPushButton* Command1() const { return find<QPushButton>("Command1"); }  // 套用
  QPushButton* Command2() const { return find<QPushButton>("Command2"); }  // 離開
};

// 品名加入.
class AddedNamesPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  QLabel* lb2() const { return find<QLabel>("lb2"); }
  QListWidget* lstW() const { return find<QListWidget>("lstW"); }
  QLabel* lbExists() const { return find<QLabel>("lbExists"); }
  QPushButton* Command1() const { return find<QPushButton>("Command1"); }  // 確定
};

inline PrintSettingsPage printSettingsPage(QWidget& window) { return PrintSettingsPage(window); }
inline PrintSettingsPage printSettingsPage(QWidget* window) { return PrintSettingsPage(window); }
inline AddedNamesPage addedNamesPage(QWidget& window) { return AddedNamesPage(window); }
inline AddedNamesPage addedNamesPage(QWidget* window) { return AddedNamesPage(window); }

}  // namespace tavo::test

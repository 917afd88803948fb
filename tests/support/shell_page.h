/*
 * Typed handles for tests to reach the shell's splash, login, settings and toolbar windows. Each
 * page is a WindowPage built on one window, and each accessor asks `find<T>` for the child with
 * the given object name and type. The free functions at the end build a page from a window
 * reference or pointer, so a test can write `loginPage(w).cmdOK()` without naming the class. The
 * pages hold no state of their own beyond what WindowPage keeps, and nothing needs to be called in
 * any order.
 */
#pragma once
// The shell's windows (splash, login, toolbar, settings) as tests reach them: controls found by object
// name.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "window_page.h"

namespace tavo::test {

// Covers the splash window: its picture, its two labels and the timer that moves on to login.
class SplashPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  QWidget* Pic() const { return find<QWidget>("Pic"); }      // the picture, holding the two labels
  QLabel* l() const { return find<QLabel>("l"); }            // the version line
  QLabel* lb() const { return find<QLabel>("lb"); }          // the build line
  QTimer* Timer1() const { return find<QTimer>("Timer1"); }  // brings up the login window
};

// Covers the login window: the user name and password fields and the OK and cancel buttons.
class LoginPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  QLineEdit* txtUserName() const { return find<QLineEdit>("txtUserName"); }
  QLineEdit* txtPassword() const { return find<QLineEdit>("txtPassword"); }
  QPushButton* cmdOK() const { return find<QPushButton>("cmdOK"); }
  QPushButton* cmdCancel() const { return find<QPushButton>("cmdCancel"); }
};

// Covers the settings window: accessors are grouped by the tab or section that holds them, and
// each group's button follows its fields.
class SettingsPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  // The tab control that holds the settings sections, which a test switches to reach a section's
  // controls.
  ui::TabControl* SSTab() const { return find<ui::TabControl>("SSTab"); }
  QPushButton* Command1() const { return find<QPushButton>("Command1"); }  // 離開
  // Tab 0: the rights grid and its apply.
  ui::FlexGrid* hfgSec() const { return find<ui::FlexGrid>("hfgSec"); }
  // Applies the rights grid above it.
  QPushButton* Command2() const { return find<QPushButton>("Command2"); }
  // Tab 1: the super user's password.
  QLineEdit* opstxt() const { return find<QLineEdit>("opstxt"); }
  QLineEdit* npstxt() const { return find<QLineEdit>("npstxt"); }
  QLineEdit* cpstxt() const { return find<QLineEdit>("cpstxt"); }
  // Applies the three password fields above it: the old one, the new one and the confirmation.
  QPushButton* cmdCp() const { return find<QPushButton>("cmdCp"); }
  // The company record.
  QLineEdit* txtCo_name() const { return find<QLineEdit>("txtCo_name"); }
  QLineEdit* txtCo_add() const { return find<QLineEdit>("txtCo_add"); }
  QLineEdit* txtCo_tel() const { return find<QLineEdit>("txtCo_tel"); }
  QLineEdit* txtCo_fax() const { return find<QLineEdit>("txtCo_fax"); }
  QLineEdit* txtCo_no() const { return find<QLineEdit>("txtCo_no"); }
  QLineEdit* txtCo_email() const { return find<QLineEdit>("txtCo_email"); }
  // Applies the company fields above it.
  QPushButton* Command3() const { return find<QPushButton>("Command3"); }
  // The three folders.
  QLineEdit* txtMdbPath() const { return find<QLineEdit>("txtMdbPath"); }
  // Sits beside the database path field.
  QPushButton* cmdExp() const { return find<QPushButton>("cmdExp"); }
  QLineEdit* txtPrpath() const { return find<QLineEdit>("txtPrpath"); }
  QLineEdit* txtFlpath() const { return find<QLineEdit>("txtFlpath"); }
  // Applies the folder fields above it.
  QPushButton* Command4() const { return find<QPushButton>("Command4"); }
  // Autosave.
  QCheckBox* ckAutosv() const { return find<QCheckBox>("ckAutosv"); }
  QLineEdit* txtAutosv() const { return find<QLineEdit>("txtAutosv"); }
  // Applies the autosave box and its value field.
  QPushButton* Command5() const { return find<QPushButton>("Command5"); }
};

// Covers the toolbar window. The names Command1 and Command2 are also used on the settings page,
// so the control returned depends on which window the page was built on.
class ToolbarPage : public WindowPage {
 public:
  using WindowPage::WindowPage;

  QPushButton* cmdQ() const { return find<QPushButton>("cmdQ"); }
  QPushButton* cmdC() const { return find<QPushButton>("cmdC"); }
  QPushButton* cmdP() const { return find<QPushButton>("cmdP"); }
  QPushButton* cmdSt() const { return find<QPushButton>("cmdSt"); }
  QPushButton* cmdSa() const { return find<QPushButton>("cmdSa"); }
  QPushButton* cmdPws() const { return find<QPushButton>("cmdPws"); }
  QPushButton* Command1() const { return find<QPushButton>("Command1"); }  // 結束
  QPushButton* Command2() const { return find<QPushButton>("Command2"); }  // 隱藏
};

// Only the splash page is built from a reference alone. The other windows also have an overload
// that takes a pointer.
inline SplashPage splashPage(QWidget& window) { return SplashPage(window); }
inline LoginPage loginPage(QWidget& window) { return LoginPage(window); }
inline LoginPage loginPage(QWidget* window) { return LoginPage(window); }
inline SettingsPage settingsPage(QWidget& window) { return SettingsPage(window); }
inline SettingsPage settingsPage(QWidget* window) { return SettingsPage(window); }
inline ToolbarPage toolbarPage(QWidget& window) { return ToolbarPage(window); }
inline ToolbarPage toolbarPage(QWidget* window) { return ToolbarPage(window); }

}  // namespace tavo::test

#pragma once
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tavo::ui {
class FlexGrid;
class TabControl;
}  // namespace tavo::ui

namespace tavo::shell {

// The system settings window: staff rights, the super user's password, the company record, the three
// folders and the autosave setting. Each group writes only its own data at its own apply button.
class frmSet : public QWidget {
  Q_OBJECT
 public:
  explicit frmSet(QWidget* parent = nullptr);

  void LoadRightsGrid();
  void ToggleRightCell(int row, int col);
  void SaveRights();
  // Checks the typed old password against the stored hash and enables the change controls on a match.
  void checkOldPassword();
  void cmdCp_Click();
  void Command3_Click();
  void cmdExp_Click();
  void Command4_Click();
  void Command5_Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitRightsGridLayout();
  void loadCompany();

  ui::TabControl* SSTab = nullptr;
  ui::FlexGrid* hfgSec = nullptr;
  QPushButton* Command1 = nullptr;  // 離開
  QPushButton* Command2 = nullptr;  // rights 套用
  QLineEdit* opstxt = nullptr;
  QLineEdit* npstxt = nullptr;
  QLineEdit* cpstxt = nullptr;
  QPushButton* cmdCp = nullptr;
  QLineEdit* txtCo_name = nullptr;
  QLineEdit* txtCo_add = nullptr;
  QLineEdit* txtCo_tel = nullptr;
  QLineEdit* txtCo_fax = nullptr;
  QLineEdit* txtCo_no = nullptr;
  QLineEdit* txtCo_email = nullptr;
  QPushButton* Command3 = nullptr;  // company 套用
  QLineEdit* txtMdbPath = nullptr;
  QPushButton* cmdExp = nullptr;
  QLineEdit* txtPrpath = nullptr;
  QLineEdit* txtFlpath = nullptr;
  QPushButton* Command4 = nullptr;  // folders 套用
  QCheckBox* ckAutosv = nullptr;
  QLineEdit* txtAutosv = nullptr;
  QPushButton* Command5 = nullptr;  // autosave 套用
  QTimer* passwordCheck_ = nullptr;
};

}  // namespace tavo::shell

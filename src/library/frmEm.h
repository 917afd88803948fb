#pragma once
// The list editor of the categories (別) or the work types (種), chosen by its opener: add,
// rename and delete names with their cascades into k2a or t2w, and reorder the list, which is written
// back with positions 1..n when the editor closes.
#include <QColor>
#include <QWidget>

#include "library/data/librarydata.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace tavo::db {
class Database;
}

namespace tavo::library {

class frmEm : public QWidget {
  Q_OBJECT
 public:
  // `kind`: the list to edit; `background`: the colour of the library window's combo box of that list.
  frmEm(ListKind kind, const QColor& background, QWidget* parent = nullptr);

  ListKind kind() const { return kind_; }
  // Window heights in twips with the entry frame hidden and shown.
  static constexpr int kHeight = 6465;
  static constexpr int kHeightWithEntry = 8130;
  static constexpr int kWidth = 5130;

  void FillList();
  void cmdNew_Click();
  void cmdEdit_Click();
  void cmdY_Click();
  void cmdN_Click();
  void cmdDel_Click();
  void cmdUp_Click();
  void cmdDn_Click();
  void RenumberList();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The controls; tests find them by their object names.
  QListWidget* LsM = nullptr;
  QToolButton* cmdUp = nullptr;
  QToolButton* cmdDn = nullptr;
  QPushButton* cmdNew = nullptr;    // 新增
  QPushButton* cmdDel = nullptr;    // 刪除
  QPushButton* cmdEdit = nullptr;   // 修改
  QPushButton* Command1 = nullptr;  // 離開
  QFrame* fm = nullptr;
  QLabel* lb1 = nullptr;
  QLineEdit* txt = nullptr;
  QLabel* lb2 = nullptr;
  QPushButton* cmdY = nullptr;  // 確定
  QPushButton* cmdN = nullptr;  // 取消

  QString ListEditMode;  // "Add" or "Edit"

  void showEntry(bool show);
  void move(int step);
  QStringList entries() const;
  db::Database* database();

  ListKind kind_;
  QColor background_;
  QString renameFrom_;     // the name chosen when 修改 began
  bool readOnly_ = false;  // only the library query right: the editor writes nothing
};

}  // namespace tavo::library

#pragma once
// The chooser of a vendor's crews or materials: the vendor's links (LsO), the links being added (LsNew)
// and every crew or material of the library not linked yet (LsAll). 確定 rewrites the vendor's links of
// that kind from LsO and LsNew, all or nothing; every other way out writes nothing. Made fresh for each
// opening, so each one starts from the database.
#include <QWidget>

#include "records/core/vendorlinks.h"

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace tavo::db {
class Database;
}

namespace tavo::records {

class frmWP : public QWidget {
  Q_OBJECT
 public:
  frmWP(db::Database& db, LinkKind kind, const QString& vendor, QWidget* parent = nullptr);

  // Fills the three lists from the database; a failed read is shown and leaves them as they were.
  void LoadLinkLists();
  // Takes out of LsAll every entry whose text equals one of LsO (exact comparison).
  void RemoveLinkedFromAll();
  void cmAd_Click();
  void cmMv_Click();
  // Writes the links and closes; a failed write is shown, nothing is changed and the chooser stays open
  // with the user's moves.
  void SaveVendorLinks();

 private:
  QLabel* lbCusName = nullptr;
  QLabel* LbO = nullptr;
  QListWidget* LsO = nullptr;
  QLabel* LbNew = nullptr;
  QListWidget* LsNew = nullptr;
  QLabel* LbAll = nullptr;
  QListWidget* LsAll = nullptr;
  QToolButton* cmMv = nullptr;      // 移除
  QToolButton* cmAd = nullptr;      // 加入
  QPushButton* Command3 = nullptr;  // 恢復原始狀態
  QPushButton* Command1 = nullptr;  // 確定
  QPushButton* Command2 = nullptr;  // 取消
  QPushButton* Command4 = nullptr;  // 離開

  db::Database& db_;
  LinkKind kind_;
  QString vendor_;
};

}  // namespace tavo::records

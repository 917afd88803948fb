#pragma once
// frmAddw "品名加入": the result of adding the names of the lines on view to the library as works of the
// work type shown: how many were added, and which names the type held already.
#include <QWidget>

#include "quotation/modelNames.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tavo::db {
class Database;
}

namespace tavo::quotation {

class frmAddw : public QWidget {
  Q_OBJECT
 public:
  explicit frmAddw(QWidget* parent = nullptr);

  // The one window: shown modeless, created when none is open. An open window keeps what it shows, so a
  // second use adds to it.
  static frmAddw* showInstance();
  // The open window, or null.
  static frmAddw* instance();

  // Appends the count to the caption of lb2 ("總共加入" + count + "筆") and the known names to lstW.
  void report(int added, const QStringList& known);

 private:
  QLabel* lb2 = nullptr;
  QListWidget* lstW = nullptr;
  QLabel* lbExists = nullptr;
  QPushButton* Command1 = nullptr;  // 確定
};

// AddLineNamesToLibrary (the row menu's "品名加入施工資料庫"): adds the names on view as works of the work
// type shown and reports in frmAddw. Refused with a message without the library edit right, and away
// from a work-type leaf; a database error is shown and adds nothing.
void AddLineNamesToLibrary(const QuotationModel& m, db::Database* db, int userRights);

}  // namespace tavo::quotation

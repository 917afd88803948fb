#pragma once
// The print-kind chooser of the customer and vendor books: mailing labels or a column list. The caller
// sets the caption and shows it modally; it closes after the labels, after the column chooser or on 取消.
#include <QWidget>

#include "records/core/recordstore.h"

class QPushButton;
class QRadioButton;

namespace tavo::records {

class frmPsel : public QWidget {
  Q_OBJECT
 public:
  explicit frmPsel(Book book, QWidget* parent = nullptr);

  // 下一步: the column chooser when 列印報表 is chosen, otherwise the labels; then the chooser closes.
  void ChooseListPrintKind();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRadioButton* oPsel0 = nullptr;  // 列印標籤
  QRadioButton* oPsel1 = nullptr;  // 列印報表
  QPushButton* cmdNext = nullptr;
  QPushButton* cmdCancel = nullptr;
  Book book_;
};

// Opens the print-kind chooser of `book` modally, with the book's print caption.
void showPrintKindChooser(Book book, QWidget* parent = nullptr);

}  // namespace tavo::records

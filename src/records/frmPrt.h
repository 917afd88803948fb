#pragma once
// The column chooser of a book's list print: the book's fields on the right, the ones to print on the
// left in print order, and 列印, which exports the book with those columns. It stays open after a print so
// the user can print again; the caller offers the fields, sets the caption and shows it modally.
#include <QWidget>

#include "records/core/recordstore.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tavo::records {

class frmPrt : public QWidget {
  Q_OBJECT
 public:
  explicit frmPrt(Book book, QWidget* parent = nullptr);

  // The book's field names offered for printing, after those already offered.
  void addAvailableNames(const QStringList& names);

  // The selected available names to the end of the chosen list, in their order.
  void cmAd_Click();
  // The selected chosen name to the end of the available list.
  void cmMv_Click();
  // Move the selected chosen name one place; a beep at the end of the list, a message without a selection.
  void cmdUp_Click();
  void cmdDn_Click();
  // 列印: the spreadsheet check, the check for chosen names, then the print. True when it was saved and
  // opened; `savedPath` then receives the saved file.
  bool ExportRecordListToExcel(QString* savedPath = nullptr);

  QStringList chosenNames() const;

 private:
  bool refuseWithoutSelection();

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QListWidget* lstOr = nullptr;  // available names, extended selection
  QListWidget* lstTa = nullptr;  // chosen names in print order
  QPushButton* cmMv = nullptr;   // 移除
  QPushButton* cmAd = nullptr;   // 加入
  QPushButton* cmdUp = nullptr;
  QPushButton* cmdDn = nullptr;
  QPushButton* cmdP = nullptr;      // 列印
  QPushButton* Command1 = nullptr;  // 離開
  Book book_;
};

// Opens the column chooser of `book` modally, its available list filled with the book's fields; a
// database error reading them is shown and nothing opens.
void showColumnChooser(Book book, QWidget* parent = nullptr);

}  // namespace tavo::records

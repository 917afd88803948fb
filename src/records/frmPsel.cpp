#include "records/frmPsel.h"

#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/windows.h"
#include "platform/workbook/workbook.h"
#include "records/printCommand.h"

namespace tavo::records {

frmPsel::frmPsel(Book book, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      book_(book) {
  setObjectName("frmPsel");
  ui::closeOnEscape(this);
  oPsel0 = new QRadioButton(QStringLiteral("列印標籤"), this);
  oPsel0->setObjectName("oPsel0");
  ui::placeTwips(oPsel0, 180, 180, 1245, 300);
  oPsel1 = new QRadioButton(QStringLiteral("列印報表"), this);
  oPsel1->setObjectName("oPsel1");
  ui::placeTwips(oPsel1, 1500, 180, 1245, 300);
  cmdNext = new QPushButton(QStringLiteral("下一步"), this);
  cmdNext->setObjectName("cmdNext");
  ui::placeTwips(cmdNext, 2880, 135, 1035, 345);
  cmdCancel = new QPushButton(QStringLiteral("取消"), this);
  cmdCancel->setObjectName("cmdCancel");
  ui::placeTwips(cmdCancel, 4020, 135, 1035, 345);
  setTabOrder(oPsel0, oPsel1);
  setTabOrder(oPsel1, cmdNext);
  setTabOrder(cmdNext, cmdCancel);
  connect(cmdNext, &QPushButton::clicked, this, &frmPsel::ChooseListPrintKind);
  connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

  ui::resizeWindowTwips(this, 5310, 1125);
  ui::centerWindow(this);
  oPsel0->setFocus();
}

void frmPsel::ChooseListPrintKind() {
  if (oPsel1->isChecked())
    showColumnChooser(book_, this);
  else
    PrintMailingLabels(book_);
  close();
}

}  // namespace tavo::records

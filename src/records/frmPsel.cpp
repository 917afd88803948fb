/*
 * Offers two print kinds for one book, mailing labels or a column list, and 下一步 hands the book to
 * PrintMailingLabels or to the column chooser and then closes. The constructor builds the two
 * choices and two buttons, and it sets their tab order. An event filter on the choices turns Enter
 * into 下一步 and the arrow keys into a change of choice. showPrintKindChooser builds the chooser on
 * the stack, so it lives only for that call.
 */
#include "records/frmPsel.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/conventions.h"
#include "platform/ui/windows.h"
#include "platform/workbook/workbook.h"
#include "records/frmPrt.h"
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
  // 列印標籤 opens selected, with the focus: 下一步 or Enter prints labels unless the user moves on.
  oPsel0->setChecked(true);
  oPsel0->setFocus();
  ui::enterPressesButtons(this);
  // Enter on a choice goes on with it, as 下一步 does; the arrows choose.
  oPsel0->installEventFilter(this);
  oPsel1->installEventFilter(this);
}

// Only key presses on the two choices are handled here; every other event takes Qt's usual path.
bool frmPsel::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == oPsel0 || watched == oPsel1) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier is masked off, so the keypad's Enter counts as unmodified. Shift+Down,
    // by contrast, is left to Qt.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      cmdNext->click();
      return true;
    }
    // The two choices stand side by side; every arrow moves between them, as in a list of choices.
    QRadioButton* to = nullptr;
    // The arrows do not wrap: Down on 列印報表 keeps it checked, and Up on 列印標籤 keeps that one
    // checked.
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right) to = oPsel1;
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left) to = oPsel0;
    if (to) {
      to->setChecked(true);
      to->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmPsel::ChooseListPrintKind() {
  if (oPsel1->isChecked())
    showColumnChooser(book_, this);
  else
    PrintMailingLabels(book_);
  // Both branches run before the close, so this chooser stays up under the modal column chooser
  // until that window is closed.
  close();
}

void showPrintKindChooser(Book book, QWidget* parent) {
  // The chooser lives on the stack and is destroyed when this function returns.
  frmPsel chooser(book, parent);
  chooser.setWindowTitle(printCaption(book));
  ui::showModal(&chooser);
}

}  // namespace tavo::records

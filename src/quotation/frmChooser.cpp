#include "quotation/frmChooser.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <optional>

#include "platform/ui/conventions.h"

namespace tavo::quotation {

frmChooser::frmChooser(QListWidget* lstAK, QMenu* mADAK, QAction* mADakO, QAction* mADakC, QObject* parent)
    : QObject(parent), lstAK_(lstAK), mADAK_(mADAK), ok_(mADakO), cancel_(mADakC) {
  lstAK_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstAK_->setContextMenuPolicy(Qt::DefaultContextMenu);
  lstAK_->installEventFilter(this);
  lstAK_->viewport()->installEventFilter(this);
  connect(lstAK_, &QObject::destroyed, this, [this] { closing_ = true; });
  connect(ok_, &QAction::triggered, this, [this] {
    if (!selectedNames().isEmpty()) emit confirmed();
  });
  connect(cancel_, &QAction::triggered, this, &frmChooser::hide);
}

void frmChooser::fill(const QStringList& entries, const QRect& place) {
  lstAK_->clear();
  lstAK_->addItems(entries);
  lstAK_->setGeometry(place);
  lstAK_->show();
  lstAK_->raise();
  lstAK_->activateWindow();
  lstAK_->setFocus(Qt::OtherFocusReason);
  // Keys typed in the window before it has handed the list its focus (a window manager may take a moment
  // after the menu closes) are the chooser's too, until the user moves the focus away from it.
  holdKeys(true);
}

void frmChooser::holdKeys(bool hold) {
  if (hold == holdingKeys_) return;
  holdingKeys_ = hold;
  if (hold)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

QStringList frmChooser::selectedNames() const {
  QStringList out;
  for (int i = 0; i < lstAK_->count(); ++i)
    if (lstAK_->item(i)->isSelected()) out << lstAK_->item(i)->text();
  return out;
}

void frmChooser::hide() {
  holdKeys(false);
  const bool shown = lstAK_->isVisible();
  lstAK_->hide();
  if (shown && !closing_) emit closed();
}

bool frmChooser::isShown() const { return lstAK_->isVisible(); }

void frmChooser::popUpMenu(const QPoint& globalPos) {
  ok_->setEnabled(!selectedNames().isEmpty());
  mADAK_->popup(globalPos);
}

bool frmChooser::eventFilter(QObject* watched, QEvent* event) {
  if (closing_) return false;
  if (holdingKeys_ && !forwarding_ && watched != lstAK_) {
    const QEvent::Type type = event->type();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (type == QEvent::MouseButtonPress) {
      holdKeys(false);  // a press elsewhere puts the keys where it lands
    } else if ((type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) &&
               widget && widget->window() == lstAK_->window()) {
      lstAK_->setFocus(Qt::OtherFocusReason);
      // An unused key climbs from the list to its parents, which are the window's widgets too.
      forwarding_ = true;
      QCoreApplication::sendEvent(lstAK_, event);
      forwarding_ = false;
      return true;
    }
  }
  if (watched == lstAK_ && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) holdKeys(false);
  }
  if (watched == lstAK_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      hide();
      return true;
    }
    // The Menu key and Shift+F10 open the menu at the current entry, its first enabled item highlighted.
    if (ui::isContextMenuKey(static_cast<QKeyEvent*>(event))) {
      const QListWidgetItem* item = lstAK_->currentItem();
      const QPoint at = item ? lstAK_->visualItemRect(item).bottomLeft() : QPoint(0, 0);
      const ui::MenuFromKeyboard fromKeyboard;
      popUpMenu(lstAK_->viewport()->mapToGlobal(at));
      return true;
    }
    // Enter confirms the selected entries as 確定 does.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (!selectedNames().isEmpty()) emit confirmed();
      return true;
    }
  }
  // A double click confirms the entry it lands on (the press has selected it) with the others selected.
  if (watched == lstAK_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (!selectedNames().isEmpty()) emit confirmed();
    return true;
  }
  // The menu comes after the press has selected the entry under the mouse, so 確定 reflects it.
  if ((watched == lstAK_ || watched == lstAK_->viewport()) && event->type() == QEvent::ContextMenu) {
    const auto* request = static_cast<QContextMenuEvent*>(event);
    std::optional<ui::MenuFromKeyboard> fromKeyboard;
    if (request->reason() == QContextMenuEvent::Keyboard) fromKeyboard.emplace();
    popUpMenu(request->globalPos());
    return true;
  }
  return false;
}

}  // namespace tavo::quotation

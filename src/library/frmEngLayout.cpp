#include "library/frmEngLayout.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QPointer>
#include <algorithm>

namespace tavo::library {

namespace {

// Paints through the view's own delegate and asks it for the row's size, then adds the room.
class RoomyRows : public QAbstractItemDelegate {
 public:
  RoomyRows(QAbstractItemDelegate* inner, QObject* parent) : QAbstractItemDelegate(parent), inner_(inner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (inner_) inner_->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = inner_ ? inner_->sizeHint(option, index) : QSize();
    const int line = QFontMetrics(option.font).height();
    // A sixth of the line above and below, as the desktop's own lists leave.
    size.setHeight(std::max(size.height(), line + 2 * std::max(2, (line + 3) / 6)));
    return size;
  }

 private:
  QPointer<QAbstractItemDelegate> inner_;
};

}  // namespace

void giveRowsRoom(QAbstractItemView* view) {
  if (dynamic_cast<RoomyRows*>(view->itemDelegate())) return;
  view->setItemDelegate(new RoomyRows(view->itemDelegate(), view));
}

void giveRowsRoom(QComboBox* combo) { giveRowsRoom(combo->view()); }

}  // namespace tavo::library

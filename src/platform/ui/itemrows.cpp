/*
 * Widens an item view's rows: giveRowsRoom wraps the view's delegate in one that paints through
 * the original but reports each row at least roomyRowHeight tall for the option's font.
 */
#include "platform/ui/itemrows.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPointer>
#include <algorithm>

namespace tavo::ui {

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
    size.setHeight(std::max(size.height(), roomyRowHeight(option.font)));
    return size;
  }

 private:
  // Guarded: once the inner delegate is destroyed, nothing is painted and the height comes from
  // the font alone.
  QPointer<QAbstractItemDelegate> inner_;
};

}  // namespace

int roomyRowHeight(const QFont& font) {
  const int line = QFontMetrics(font).height();
  // Padding is a sixth of the line, rounded up, at least 2 each side: a 15-pixel line gives 15 + 2
  // * 3 = 21.
  return line + 2 * std::max(2, (line + 3) / 6);
}

void giveRowsRoom(QAbstractItemView* view) {
  // A repeated call finds the wrapper already installed and wraps nothing twice.
  if (dynamic_cast<RoomyRows*>(view->itemDelegate())) return;
  view->setItemDelegate(new RoomyRows(view->itemDelegate(), view));
}

}  // namespace tavo::ui

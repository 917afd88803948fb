/*
 * Places drop-down windows so they fit what shows of a window, or the screen, and fits a label's
 * or button's text into its room by shrinking its font. A tab widget reports the tab being left, a
 * combo box can open a wider or taller list, and a date button opens a calendar popup
 * right-aligned under it and signals each close. A drag frame, while its left button is held,
 * tells the drag-over target under the pointer of entering, moving over and leaving it.
 */
#include "platform/ui/controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

namespace tavo::ui {

// Opens below the anchor where the height fits there, else above where it fits there, else cut to
// the larger side: anchor rows 100 to 119 in a room 0 to 599 and a height of 600 give below 480
// and above 100, so height 480 from top 120.
QRect dropDownRect(const QRect& anchor, const QSize& size, const QRect& room) {
  const int below = room.bottom() - anchor.bottom();
  const int above = anchor.top() - room.top();
  int top = anchor.bottom() + 1;
  int height = size.height();
  if (height > below) {
    if (height <= above) {
      top = anchor.top() - height;
    } else if (below >= above) {
      height = std::max(0, below);
    } else {
      height = std::max(0, above);
      top = anchor.top() - height;
    }
  }
  // Never wider than the room, then shifted left just enough that its right edge stays inside, and
  // never past the room's left edge.
  const int width = std::min(size.width(), room.width());
  int left = anchor.left();
  if (left + width - 1 > room.right()) left = room.right() - width + 1;
  if (left < room.left()) left = room.left();
  return QRect(left, top, width, height);
}

// The widget's own rectangle cut by each ancestor's rectangle, mapped into the widget's
// coordinates, up to its window; for a window itself it is its whole rect.
QRect shownPart(const QWidget* widget) {
  QRect shown = widget->rect();
  for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    if (!parent) break;
    shown &= QRect(widget->mapFrom(parent, QPoint(0, 0)), parent->size());
  }
  return shown;
}

namespace {

// Where a drop-down window of `size` opens from `anchor` (on the screen) beside `control`: inside what
// shows of the control's window where that holds it whole; else inside the screen's available area where
// that holds more of it (a window of its own may stand over the window's edge).
QRect popupRect(const QWidget* control, const QRect& anchor, const QSize& size) {
  const QWidget* window = control->window();
  const QRect shown = shownPart(window);
  QRect room(window->mapToGlobal(shown.topLeft()), shown.size());
  const QScreen* screen = control->screen();
  if (screen) room &= screen->availableGeometry();
  const QRect inWindow = dropDownRect(anchor, size, room);
  // A rectangle that keeps the full size inside the window wins; otherwise the screen's area is
  // taken only where it gives more height, say 300 rows against 180.
  if (inWindow.size() == size || !screen) return inWindow;
  const QRect onScreen = dropDownRect(anchor, size, screen->availableGeometry());
  return onScreen.height() > inWindow.height() ? onScreen : inWindow;
}

}  // namespace

QString shownText(const QWidget* control) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(control)) text = label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) text = button->text();
  // "&&" shows "&"; a single "&" marks the shortcut and shows nothing.
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text;
}

// The rectangle the control draws its text in: a push button's content area from its style, a
// label's contents less its margin on each side, else the whole control.
QRect textRoom(const QWidget* control) {
  if (auto* button = qobject_cast<const QPushButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  }
  if (auto* label = qobject_cast<const QLabel*>(control)) {
    const int m = label->margin();
    return label->contentsRect().adjusted(m, m, -m, -m);
  }
  return control->rect();
}

void shrinkTextToFit(QWidget* control, double minimumPoints) {
  const QString text = shownText(control);
  if (text.isEmpty()) return;
  const QSize room = textRoom(control).size();
  QFont font = control->font();
  if (font.pointSizeF() <= 0) return;  // a font sized in pixels is left as it is
  auto fits = [&](const QFont& f) {
    const QSize needed = QFontMetrics(f).size(0, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
  };
  if (fits(font)) return;
  while (font.pointSizeF() - 0.5 >= minimumPoints && !fits(font)) font.setPointSizeF(font.pointSizeF() - 0.5);
  control->setFont(font);
}

void showWholeText(QLabel* label, const QString& text, int maxWidth) {
  // The designed width and font are kept on the label, so a short figure after a long one shows as
  // designed again.
  static const char* const kWidth = "tavoDesignedWidth";
  static const char* const kFont = "tavoDesignedFont";
  // Recorded only on the first call, so every later call starts from the width and font the label
  // had then.
  if (!label->property(kWidth).isValid()) {
    label->setProperty(kWidth, label->width());
    label->setProperty(kFont, label->font());
  }
  const int designedWidth = label->property(kWidth).toInt();
  label->setFont(label->property(kFont).value<QFont>());
  label->setText(text);
  label->setToolTip(text);
  int width = designedWidth;
  if (maxWidth > designedWidth) {
    // Measured at the label's current width, before any resize: designed 80, maxWidth 200, a text
    // of 150 px and a frame of 4 give a width of 156.
    const int frame = label->width() - textRoom(label).width();
    const int needed = label->fontMetrics().horizontalAdvance(text) + frame + 2;
    width = std::clamp(needed, designedWidth, maxWidth);
  }
  if (width != label->width()) label->resize(width, label->height());
  shrinkTextToFit(label, 1.0);
}

TabControl::TabControl(QWidget* parent) : QTabWidget(parent) {
  // tabClick carries the tab being left, read from shown_ before it takes the new index.
  connect(this, &QTabWidget::currentChanged, this, [this](int index) {
    const int previous = shown_;
    shown_ = index;
    // The first tab added becomes current by itself; that is no click.
    if (previous >= 0) emit tabClick(previous);
  });
}

WideComboBox::WideComboBox(QWidget* parent) : QComboBox(parent) {}

void WideComboBox::showPopup() {
  // The base class creates and shows the list first; only then is its window there to be resized
  // and placed, never narrower than the combo where dropWidth_ is set.
  QComboBox::showPopup();
  QWidget* popup = view()->window();
  if (!popup || popup == window()) return;
  QSize size = popup->size();
  if (dropWidth_ > 0) size.setWidth(qMax(dropWidth_, width()));
  if (dropHeight_ > 0) size.setHeight(dropHeight_);
  popup->setGeometry(popupRect(this, QRect(mapToGlobal(QPoint(0, 0)), this->size()), size));
}

DatePicker::DatePicker(QWidget* parent) : QToolButton(parent), value_(QDate::currentDate()) {
  setArrowType(Qt::DownArrow);
  setFocusPolicy(Qt::StrongFocus);
  popup_ = new QFrame(this, Qt::Popup);
  popup_->setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(popup_);
  layout->setContentsMargins(1, 1, 1, 1);
  calendar_ = new QCalendarWidget(popup_);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  layout->addWidget(calendar_);
  connect(this, &QToolButton::clicked, this, &DatePicker::openCalendar);
  // A click and an activation both choose the date and close the calendar.
  connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& d) {
    setValue(d);
    closeCalendar();
  });
  connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& d) {
    setValue(d);
    closeCalendar();
  });
  // However the calendar closes (a choice, Esc, a click elsewhere), the close-up follows.
  popup_->installEventFilter(this);
}

void DatePicker::setValue(const QDate& date) {
  // valueChanged goes out only on a real change, so choosing the shown date again is silent.
  if (date == value_) return;
  value_ = date;
  emit valueChanged(value_);
}

void DatePicker::openCalendar() {
  if (isCalendarOpen()) return;
  calendar_->setSelectedDate(value_);
  popup_->adjustSize();
  // Right-aligned under the button; a calendar is never cut, only placed.
  const QSize size = popup_->size();
  const QPoint corner = mapToGlobal(QPoint(0, 0));
  // An anchor as wide as the calendar whose right edge is the button's, so dropDownRect, which
  // starts at the anchor's left, lines up their right edges.
  const QRect anchor(QPoint(corner.x() + width() - size.width(), corner.y()), QSize(size.width(), height()));
  popup_->move(popupRect(this, anchor, size).topLeft());
  popup_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

void DatePicker::closeCalendar() {
  if (isCalendarOpen()) popup_->hide();
}

bool DatePicker::isCalendarOpen() const { return popup_ && popup_->isVisible(); }

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
  // Every hide of the calendar emits closeUp; the event is still passed on.
  if (watched == popup_ && event->type() == QEvent::Hide) emit closeUp();
  return QToolButton::eventFilter(watched, event);
}

DragFrame::DragFrame(QWidget* parent) : QFrame(parent) { setCursor(Qt::SizeHorCursor); }

void DragFrame::mousePressEvent(QMouseEvent* e) {
  // Only a left press starts a drag; the target is forgotten so the first move sends Enter.
  if (e->button() != Qt::LeftButton) return QFrame::mousePressEvent(e);
  dragging_ = true;
  target_ = nullptr;
}

void DragFrame::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return QFrame::mouseMoveEvent(e);
  over(e->globalPosition().toPoint());
}

void DragFrame::mouseReleaseEvent(QMouseEvent* e) {
  if (!dragging_) return QFrame::mouseReleaseEvent(e);
  // The final position is reported first, so a target reached at the release point gets Enter
  // before its Leave.
  over(e->globalPosition().toPoint());
  if (target_)
    if (auto* t = dynamic_cast<DragOverTarget*>(target_.data()))
      t->raiseDragOver(this, target_->mapFromGlobal(e->globalPosition().toPoint()), DragOverTarget::Leave);
  dragging_ = false;
  target_ = nullptr;
}

void DragFrame::over(QPoint globalPos) {
  QWidget* w = QApplication::widgetAt(globalPos);
  while (w && !dynamic_cast<DragOverTarget*>(w)) w = w->parentWidget();
  // A change of target sends Leave to the old one and Enter to the new, each in its own
  // coordinates; a move within the same target sends Over.
  if (w != target_) {
    if (target_)
      if (auto* t = dynamic_cast<DragOverTarget*>(target_.data()))
        t->raiseDragOver(this, target_->mapFromGlobal(globalPos), DragOverTarget::Leave);
    target_ = w;
    if (w)
      dynamic_cast<DragOverTarget*>(w)->raiseDragOver(this, w->mapFromGlobal(globalPos),
                                                      DragOverTarget::Enter);
    return;
  }
  if (w)
    dynamic_cast<DragOverTarget*>(w)->raiseDragOver(this, w->mapFromGlobal(globalPos), DragOverTarget::Over);
}

}  // namespace tavo::ui

#pragma once
// Controls whose behaviour the windows rely on beyond plain Qt: a tab control that tells which tab was
// left, a combo box with a wider or taller drop-down, a date picker with a close-up event, and a frame
// that is dragged over other controls (the splitter of the quotation window).
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

class QCalendarWidget;

class QLabel;

namespace tavo::ui {

// A tab control whose current tab is a settable index (`tab`) and whose `tabClick` passes the tab shown
// before. Setting a different tab from the program raises `tabClick` as a click would; setting the tab
// shown raises nothing. A handler may set the tab again (to stay on a tab): that raises `tabClick` once
// more, for the tab it leaves.
class TabControl : public QTabWidget {
  Q_OBJECT
 public:
  explicit TabControl(QWidget* parent = nullptr);
  int tab() const { return currentIndex(); }
  void setTab(int index) { setCurrentIndex(index); }

 signals:
  void tabClick(int previousTab);

 private:
  int shown_ = -1;
};

// A combo box whose drop-down list can be wider (and taller) than the box itself.
class WideComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit WideComboBox(QWidget* parent = nullptr);
  // Width and height of the drop-down list in pixels; 0 leaves Qt's own size.
  void setDropDownWidth(int pixels) { dropWidth_ = pixels; }
  void setDropDownHeight(int pixels) { dropHeight_ = pixels; }
  int dropDownWidth() const { return dropWidth_; }
  int dropDownHeight() const { return dropHeight_; }
  void showPopup() override;

 private:
  int dropWidth_ = 0;
  int dropHeight_ = 0;
};

// A date picker shown as its drop-down button: a click opens a calendar; choosing a day (or closing the
// calendar) closes it and raises `closeUp`. `valueChanged` follows every real change of the value, from
// the program or the calendar.
class DatePicker : public QToolButton {
  Q_OBJECT
 public:
  explicit DatePicker(QWidget* parent = nullptr);
  QDate value() const { return value_; }
  void setValue(const QDate& date);
  // Opens and closes the calendar as a click and a choice would.
  void openCalendar();
  void closeCalendar();
  bool isCalendarOpen() const;
  QCalendarWidget* calendar() const { return calendar_; }

 signals:
  void valueChanged(const QDate& date);
  void closeUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDate value_;
  QPointer<QFrame> popup_;
  QCalendarWidget* calendar_ = nullptr;
};

// Where a drop-down list of `size` opens from `anchor` (the control it drops from), inside `room` (what
// shows of the window around it), all three in one coordinate system: below the anchor where the room
// below holds it, else above where the room above holds it, else on the side with more room, cut to that
// room. Sideways it starts at the anchor's left edge, moved left (and narrowed last) to stay in the room.
QRect dropDownRect(const QRect& anchor, const QSize& size, const QRect& room);
// The part of `widget` that shows in its window, in `widget`'s own coordinates: its rectangle cut by
// every parent's (a page scrolled inside a view shows only the view's part of it).
QRect shownPart(const QWidget* widget);

// The text a label or button shows: its text without the shortcut marks.
QString shownText(const QWidget* control);
// The room a label or push button has for its text, in its own pixels.
QRect textRoom(const QWidget* control);
// Shrinks the font of a label or push button whose text does not fit its room, half a point at a time
// down to `minimumPoints`, so that the whole text shows; a text that fits keeps the font. Call once the
// text and the size are set.
void shrinkTextToFit(QWidget* control, double minimumPoints = 6.0);
// Shows a figure in a label whole, never cut: the label widens to fit it, from the width it had the first
// time up to `maxWidth` pixels (0: it keeps that width), and a figure still too wide shrinks the label's
// font (from the font it had the first time). The figure is also the label's tooltip.
void showWholeText(QLabel* label, const QString& text, int maxWidth = 0);

// A control that raises DragOver events, as FlexGrid and QuoteTree do.
class DragOverTarget {
 public:
  enum State { Enter = 0, Leave = 1, Over = 2 };
  virtual ~DragOverTarget() = default;
  // `pos` is in the target widget's pixels.
  virtual void raiseDragOver(QWidget* source, QPoint pos, State state) = 0;
};

// A frame dragged with the mouse (automatic drag): it does not move itself; while it is dragged, the
// control under the pointer that is a DragOverTarget gets DragOver events, and the handlers move things.
class DragFrame : public QFrame {
  Q_OBJECT
 public:
  explicit DragFrame(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void over(QPoint globalPos);
  bool dragging_ = false;
  QPointer<QWidget> target_;
};

}  // namespace tavo::ui

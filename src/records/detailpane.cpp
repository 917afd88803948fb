/*
 * Builds and styles the controls of the books' detail frames. makeControl turns a ControlSpec kind
 * into a widget, and labelLeftOf places a field's caption against it. paint, textColour and
 * lockProgramBoxes set palettes, and clearCaption pushes a frame's contents below its title.
 * datePicker and pickerFollows make the calendar button and start it at the date shown in a box.
 */
#include "records/detailpane.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/windows.h"

namespace tavo::records {
namespace pane {

QWidget* makeControl(Kind kind, QWidget* parent) {
  switch (kind) {
    case Kind::Line:
      return new QLineEdit(parent);
    case Kind::Combo: {
      auto* box = new QComboBox(parent);
      box->setEditable(true);
      box->setInsertPolicy(QComboBox::NoInsert);
      return box;
    }
    case Kind::Memo: {
      // Bars only when the text needs them: an empty 備註 shows none.
      auto* memo = new QPlainTextEdit(parent);
      // Scroll bars show only as needed, so an empty 備註 shows none.
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      memo->setLineWrapMode(QPlainTextEdit::NoWrap);
      return memo;
    }
    case Kind::Own:
      break;
  }
  // Reached for Kind::Own, whose control the frame makes itself.
  return nullptr;
}

QLabel* labelLeftOf(QWidget* control, const QString& text) {
  auto* label = new QLabel(text, control->parentWidget());
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->adjustSize();
  // A caption spread out with blanks ("負        責        人:") gives up blanks before it would reach
  // over its box; it never lies over the box it names.
  const int room = std::max(0, control->x() - 2);
  QString fitted = text;
  // Each pass halves the runs of blanks until the caption fits or has no double blank left.
  while (label->width() > room && fitted.contains(QStringLiteral("  "))) {
    fitted.replace(QStringLiteral("  "), QStringLiteral(" "));
    label->setText(fitted);
    label->adjustSize();
  }
  // A caption still too wide is cut to the room, so its right edge never passes the box.
  if (label->width() > room) label->resize(room, label->height());
  // Right-aligned against the room and centred on the box's height: a box 20 high with a caption
  // 16 high puts the caption 2 pixels lower.
  label->move(room - label->width(), control->y() + (control->height() - label->height()) / 2);
  return label;
}

void paint(QWidget* w, const QColor& background) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, background);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

QRect captionRect(const QGroupBox* frame) {
  QStyleOptionGroupBox option;
  option.initFrom(frame);
  option.text = frame->title();
  option.lineWidth = 1;
  option.textAlignment = frame->alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  return frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
}

int clearCaption(QGroupBox* frame) {
  // With no children the frame's height stands as the top, and no shift follows.
  int top = frame->height();
  const QList<QWidget*> held = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (const QWidget* w : held) top = std::min(top, w->y());
  // Caption bottom 14 and topmost child at y 10 give a shift of 14 + 2 − 10 = 6 pixels for every
  // child and for the frame's height.
  const int shift = std::max(0, captionRect(frame).bottom() + 2 - top);
  if (shift == 0) return 0;
  for (QWidget* w : held) w->move(w->x(), w->y() + shift);
  frame->resize(frame->width(), frame->height() + shift);
  return shift;
}

void textColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, colour);
  w->setPalette(p);
}

void lockProgramBoxes(QLineEdit* number, QLineEdit* date) {
  number->setEnabled(false);
  QPalette p = number->palette();
  // Only the disabled colours are set, since both boxes are always shown disabled.
  p.setColor(QPalette::Disabled, QPalette::Base, QColor(192, 192, 192));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 0, 192));
  number->setPalette(p);
  date->setEnabled(false);
  p = date->palette();
  p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Button));
  date->setPalette(p);
}

ui::DatePicker* datePicker(QWidget* parent, const char* name, int left, int top) {
  auto* picker = new ui::DatePicker(parent);
  picker->setObjectName(name);
  ui::placeTwips(picker, left, top, 315, 315);
  return picker;
}

void pickerFollows(ui::DatePicker* picker, const QLineEdit* box) {
  const QDate stored = text::parseRocDate(box->text());
  // parseRocDate reads the box as an ROC date; an invalid result leaves the picker unchanged.
  if (stored.isValid()) picker->setValue(stored);
}

}  // namespace pane

}  // namespace tavo::records

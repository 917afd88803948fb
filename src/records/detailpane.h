#pragma once
// What the books' detail frames share: the field controls and their captions, pane colours, the number
// and date boxes that only the program fills. Each frame lists its controls in a table of ControlSpec
// (ascending field position) and builds them into its host's field slots (BookHost::addField).
#include <QColor>
#include <QRect>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace tavo::ui {
class DatePicker;
}

namespace tavo::records::pane {

enum class Kind { Line, Combo, Memo, Own };  // Own: a control the frame makes itself

struct ControlSpec {
  int position;
  const char* name;
  Kind kind;
  int pane;  // index into the frame's holders
  int left, top, width, height;
  const char* label;  // beside the first control of a field; none for the second of a pair
};

// A text box, an editable combo box that adds no typed text to its list, or a multi-line box with both
// scroll bars and no wrapping; nothing for Kind::Own.
QWidget* makeControl(Kind kind, QWidget* parent);
// The caption at the control's left, right-aligned against it and centred on its height.
QLabel* labelLeftOf(QWidget* control, const QString& text);
void paint(QWidget* w, const QColor& background);
// Where the frame's style draws its caption, in the frame's pixels.
QRect captionRect(const QGroupBox* frame);
// Moves what the frame holds down until none of it lies over the caption and grows the frame by as much;
// returns the pixels moved.
int clearCaption(QGroupBox* frame);
void textColour(QWidget* w, const QColor& colour);
// The number (grey, blue text) and the record date (button colour) are the program's to fill: never
// enabled.
void lockProgramBoxes(QLineEdit* number, QLineEdit* date);
// The calendar button beside a date box, at twips.
ui::DatePicker* datePicker(QWidget* parent, const char* name, int left, int top);
// The calendar opens at the ROC date stored in `box`, so opening and closing it keeps that date; an
// empty or unreadable date leaves it where it was.
void pickerFollows(ui::DatePicker* picker, const QLineEdit* box);

}  // namespace tavo::records::pane

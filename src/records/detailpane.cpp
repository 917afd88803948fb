#include "records/detailpane.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/windows.h"
#include "records/recordBooks.h"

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
      auto* memo = new QPlainTextEdit(parent);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      memo->setLineWrapMode(QPlainTextEdit::NoWrap);
      return memo;
    }
    case Kind::Own:
      break;
  }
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
  while (label->width() > room && fitted.contains(QStringLiteral("  "))) {
    fitted.replace(QStringLiteral("  "), QStringLiteral(" "));
    label->setText(fitted);
    label->adjustSize();
  }
  if (label->width() > room) label->resize(room, label->height());
  label->move(room - label->width(), control->y() + (control->height() - label->height()) / 2);
  return label;
}

void paint(QWidget* w, const QColor& background) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, background);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void textColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, colour);
  w->setPalette(p);
}

void lockProgramBoxes(QLineEdit* number, QLineEdit* date) {
  number->setEnabled(false);
  QPalette p = number->palette();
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

}  // namespace pane

QLabel* RecordEditor::addField(const pane::ControlSpec& c, QWidget* control) {
  control->setObjectName(c.name);
  ui::placeTwips(control, c.left, c.top, c.width, c.height);
  if (!slots_.empty() && slots_.back().position == c.position)
    slots_.back().second = control;
  else
    slots_.push_back({c.position, control, nullptr});
  return c.label ? pane::labelLeftOf(control, QString::fromUtf8(c.label)) : nullptr;
}

void RecordEditor::connectEntryRules(const QList<QComboBox*>& cityCopies) {
  // The city rule follows a pick from the list only (activated), never a load or a typed city, so a
  // stored area code is never replaced by a copied one. A typed city that matches an entry stays typed:
  // Enter and leaving the box choose nothing.
  disconnect(cb1->lineEdit(), &QLineEdit::editingFinished, cb1, nullptr);
  disconnect(cb1->lineEdit(), &QLineEdit::returnPressed, cb1, nullptr);
  connect(cb1, &QComboBox::activated, this, [this, cityCopies](int i) {
    for (QComboBox* city : cityCopies) city->setEditText(cb1->itemText(i));
    const QString code = areaCodes_.value(i);
    for (const char* name : {"T10", "T12", "T14", "T18", "T21", "T32", "T25"})
      field<QLineEdit>(name)->setText(code);
    cb1->setFocus();
    focusNextChild();
  });
  connect(T11, &QLineEdit::textChanged, this, [this](const QString& t) {
    for (const char* name : {"T19", "T26", "T33"}) field<QLineEdit>(name)->setText(t);
  });
  connect(DTP1, &ui::DatePicker::closeUp, this, [this] { T34->setText(text::rocDate(DTP1->value())); });
  connect(T2, &QLineEdit::textChanged, this, [this](const QString& t) { T3->setText(t.left(4)); });
}

}  // namespace tavo::records

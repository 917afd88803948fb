/*
 * Makes one detail control by field kind: a line box, an editable combo box that inserts nothing
 * typed, or a no-wrap memo whose both scroll bars always show.
 */
#include "records/fieldControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tavo::records {

QWidget* makeFieldControl(FieldKind kind, QWidget* parent) {
  switch (kind) {
    case FieldKind::Line:
      return new QLineEdit(parent);
    case FieldKind::Combo: {
      auto* box = new QComboBox(parent);
      box->setEditable(true);
      box->setInsertPolicy(QComboBox::NoInsert);
      return box;
    }
    case FieldKind::Memo: {
      auto* memo = new QPlainTextEdit(parent);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      memo->setLineWrapMode(QPlainTextEdit::NoWrap);
      return memo;
    }
  }
  // Reached only by a value outside the enum's three kinds, and then the caller gets null.
  return nullptr;
}

}  // namespace tavo::records

#pragma once
// The detail controls of the record books' frames, made one way for every book.
#include <QWidget>

namespace tavo::records {

enum class FieldKind { Line, Combo, Memo };

// A text box; an editable combo box whose list is only what the program puts there; or a multi-line box
// with both scroll bars and no wrapping.
QWidget* makeFieldControl(FieldKind kind, QWidget* parent);

}  // namespace tavo::records

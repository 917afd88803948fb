#pragma once
// Rows of lists with room above and below their text: the Chinese font fills its whole line, so rows only
// as tall as the line run the characters of one row into the next.
#include <QFont>

class QAbstractItemView;

namespace tavo::ui {

// The height of a row of text in `font` with that room: a sixth of the line above and below.
int roomyRowHeight(const QFont& font);
// Gives every row of `view` at least that height; the view's own delegate still paints the rows.
void giveRowsRoom(QAbstractItemView* view);

}  // namespace tavo::ui

/*
 * Both giveRowsRoom overloads forward to the platform routine, the combo box one through its
 * drop-down view.
 */
#include "library/frmEngLayout.h"

#include <QComboBox>

#include "platform/ui/itemrows.h"

namespace tavo::library {

void giveRowsRoom(QAbstractItemView* view) { ui::giveRowsRoom(view); }

void giveRowsRoom(QComboBox* combo) { ui::giveRowsRoom(combo->view()); }

}  // namespace tavo::library

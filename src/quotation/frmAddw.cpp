/*
 * Runs the adding of the names on view to the library as works, and shows its result.
 * AddLineNamesToLibrary checks the user's right and the node shown. It then writes the lines
 * through addLineNamesToLibrary and reports into the one frmAddw window held in theWindow. A
 * refusal or a database error shows a message box and opens no window.
 */
#include "quotation/frmAddw.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "platform/db/db.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "quotation/frmAddw_names.h"
#include "quotemodel/quotationmodel.h"

namespace tavo::quotation {
namespace {

// The QPointer clears itself when the window is destroyed, so instance() returns null once it is
// gone.
QPointer<frmAddw> theWindow;

using tavo::ui::placeTwips;

}  // namespace

frmAddw::frmAddw(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setWindowTitle(QStringLiteral("品名加入"));
  ui::closeOnEscape(this);

  lb2 = new QLabel(QStringLiteral("總共加入"), this);
  lb2->setObjectName(QStringLiteral("lb2"));
  lb2->setAlignment(Qt::AlignCenter);
  QFont big(QStringLiteral("新細明體"));
  big.setPointSizeF(11.25);
  lb2->setFont(big);
  lb2->setStyleSheet(QStringLiteral("color: #000080;"));
  placeTwips(lb2, 120, 120, 4900, 375);

  lstW = new QListWidget(this);
  lstW->setObjectName(QStringLiteral("lstW"));
  placeTwips(lstW, 120, 600, 4900, 2640);

  lbExists = new QLabel(QStringLiteral("以上品名已經存在資料庫中"), this);
  lbExists->setObjectName(QStringLiteral("lbExists"));
  lbExists->setStyleSheet(QStringLiteral("color: #ff0000;"));
  placeTwips(lbExists, 120, 3300, 4900, 300);

  Command1 = new QPushButton(QStringLiteral("確定"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  placeTwips(Command1, 1980, 3660, 1215, 375);
  connect(Command1, &QPushButton::clicked, this, &QWidget::close);

  ui::resizeWindowTwips(this, 5265, 4545);
  // Fixes the size the twips resize just gave, so the dialog cannot be resized.
  setFixedSize(size());
  ui::centerWindow(this);
}

frmAddw* frmAddw::showInstance() {
  return ui::showSingleInstance(theWindow, [] { return new frmAddw(); });
}

frmAddw* frmAddw::instance() { return theWindow.data(); }

void frmAddw::report(int added, const QStringList& known) {
  // The count goes after whatever the caption already holds, so a reused window keeps the earlier
  // text in front of it.
  lb2->setText(lb2->text() + QString::number(added) + QStringLiteral("筆"));
  lstW->addItems(known);
}

void AddLineNamesToLibrary(const QuotationModel& m, db::Database* db, int userRights) {
  const AddNamesRefusal refusal = addNamesAllowed(m, userRights);
  if (refusal != AddNamesRefusal::None) {
    ui::msgBox(addNamesRefusalMessage(refusal), ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  // Past the checks, a null database ends the call without any message.
  if (!db) return;
  AddedNames added;
  try {
    added = addLineNamesToLibrary(*db, QuoteTree::lndname(m.shownPath()), m.viewLines());
  } catch (const db::DbError& e) {
    ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  // Reached only when the write succeeded; showInstance reuses an open window or creates one.
  frmAddw::showInstance()->report(added.added, added.known);
}

}  // namespace tavo::quotation

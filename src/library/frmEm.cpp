/*
 * Edits one of two name lists, categories or work types, as chosen by the `ListKind` given at
 * construction. The constructor builds the controls in twips, reads the stored names into `LsM`,
 * and disables every writing button when the session lacks the edit right; each writing handler
 * also returns early on `readOnly_`. Adding and renaming share the hidden panel `fm`:
 * `cmdNew_Click` or `cmdEdit_Click` sets `ListEditMode` and shows it, then `cmdY_Click` writes
 * according to that mode and reloads the list. Deletes go to the database at once. The arrow
 * buttons only swap texts in the widget, and the shown order is written by `RenumberList` when the
 * window closes.
 */
#include "library/frmEm.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "library/frmEngLayout.h"
#include "platform/db/db.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"

namespace tavo::library {

namespace {

// Captions and prompts that differ between the two list kinds.
struct KindTexts {
  QString caption, addLabel, emptyName, deleteLine;
};

// Any kind other than `WorkTypes` gets the category texts. Both sets are built once, on first
// call.
const KindTexts& textsOf(ListKind kind) {
  static const KindTexts categories{QStringLiteral("編輯 工程類別"), QStringLiteral(" 至   工程類別"),
                                    QStringLiteral("請在空格中輸入 工程類別"),
                                    QStringLiteral("如果刪除會將所包含的區域一並刪除")};
  static const KindTexts workTypes{QStringLiteral("編輯 工程種類"), QStringLiteral(" 至   工程種類"),
                                   QStringLiteral("請在空格中輸入 工程種類"),
                                   QStringLiteral("如果刪除會將所包含的施工一並刪除")};
  return kind == ListKind::WorkTypes ? workTypes : categories;
}

// A plain OK box with no icon and the application's title, used for every refusal the editor
// shows.
void tell(const QString& text) { ui::msgBox(text, ui::Buttons::OK, ui::Icon::None, ui::kApplicationTitle); }

// A duplicate name is a refusal like the editor's others (no icon); anything else is an error.
void showError(const db::DbError& e) {
  if (e.number() == db::err::DuplicateKey)
    tell(e.numberAndDescription());
  else
    ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Critical);
}

// The palette alone does not paint a plain widget's background; `autoFillBackground` makes the
// `Window` colour fill it.
void setBackground(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

}  // namespace

// `readOnly_` is decided once, from the session's rights at construction; a rights change later
// does not reach an open editor.
frmEm::frmEm(ListKind kind, const QColor& background, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      kind_(kind),
      background_(background),
      readOnly_(shell::blocked(shell::Gate::LibraryReadOnly, shell::session().user.rights)) {
  setWindowTitle(textsOf(kind_).caption);
  ui::closeOnEscape(this);
  setBackground(this, background_);

  // The list's geometry here must match what `showEntry` restores when it hides the panel: 700,
  // 150, 2800, 5250.
  LsM = new QListWidget(this);
  placeTwips(LsM, 700, 150, 2800, 5250);
  giveRowsRoom(LsM);
  cmdUp = new QToolButton(this);
  cmdUp->setArrowType(Qt::UpArrow);
  placeTwips(cmdUp, 120, 1650, 450, 615);
  cmdDn = new QToolButton(this);
  cmdDn->setArrowType(Qt::DownArrow);
  placeTwips(cmdDn, 120, 3150, 450, 615);
  cmdNew = new QPushButton(QStringLiteral("新增(&A)"), this);
  placeTwips(cmdNew, 3675, 300, 1200, 450);
  cmdDel = new QPushButton(QStringLiteral("刪除(&D)"), this);
  placeTwips(cmdDel, 3675, 900, 1200, 450);
  cmdEdit = new QPushButton(QStringLiteral("修改(&E)"), this);
  placeTwips(cmdEdit, 3675, 1500, 1200, 450);
  Command1 = new QPushButton(QStringLiteral("離開(&X)"), this);
  placeTwips(Command1, 3675, 4950, 1200, 450);

  // The panel lies below the plain window height: its bottom is 5580 + 1560 = 7140 twips, past
  // `kHeight` (6465). `showEntry` grows the window to show it.
  fm = new QFrame(this);
  fm->setFrameShape(QFrame::Box);
  placeTwips(fm, 120, 5580, 4755, 1560);
  // A fixed grey; `cmdEdit_Click` repaints the panel in the opener's colour.
  setBackground(fm, QColor(192, 192, 192));
  lb1 = new QLabel(fm);
  placeTwips(lb1, 120, 90, 4500, 270);
  txt = new QLineEdit(fm);
  placeTwips(txt, 120, 420, 4500, 330);
  lb2 = new QLabel(fm);
  placeTwips(lb2, 120, 870, 2400, 270);
  cmdY = new QPushButton(QStringLiteral("確定"), fm);
  placeTwips(cmdY, 2580, 840, 960, 450);
  cmdN = new QPushButton(QStringLiteral("取消"), fm);
  placeTwips(cmdN, 3660, 840, 960, 450);
  fm->hide();
  // The object names tests look the controls up by.
  nameControls(LsM, "LsM", cmdUp, "cmdUp", cmdDn, "cmdDn", cmdNew, "cmdNew", cmdDel, "cmdDel", cmdEdit,
               "cmdEdit", Command1, "Command1", fm, "fm", lb1, "lb1", txt, "txt", lb2, "lb2", cmdY, "cmdY",
               cmdN, "cmdN");
  ui::applyFieldConventions(this);

  connect(cmdNew, &QPushButton::clicked, this, &frmEm::cmdNew_Click);
  connect(cmdEdit, &QPushButton::clicked, this, &frmEm::cmdEdit_Click);
  connect(cmdDel, &QPushButton::clicked, this, &frmEm::cmdDel_Click);
  connect(cmdUp, &QToolButton::clicked, this, &frmEm::cmdUp_Click);
  connect(cmdDn, &QToolButton::clicked, this, &frmEm::cmdDn_Click);
  connect(cmdY, &QPushButton::clicked, this, &frmEm::cmdY_Click);
  connect(cmdN, &QPushButton::clicked, this, &frmEm::cmdN_Click);
  // 離開 goes through `close()`, so `closeEvent` and its `RenumberList` run for it just as for the
  // title bar's close button.
  connect(Command1, &QPushButton::clicked, this, &QWidget::close);
  // The library window does not offer the editor without the edit right; should it be reached
  // another way, it still changes nothing.
  for (QWidget* b : std::initializer_list<QWidget*>{cmdNew, cmdDel, cmdEdit, cmdUp, cmdDn, cmdY})
    b->setEnabled(!readOnly_);

  ui::resizeWindowTwips(this, kWidth, kHeight);
  ui::centerWindow(this);
  // Runs after the layout, so the list is filled in its final place.
  FillList();
}

// Null when no main database is open; every caller checks before using it.
db::Database* frmEm::database() { return shell::session().mainDatabase.get(); }

// The list's texts top to bottom; this is the order `RenumberList` writes.
QStringList frmEm::entries() const {
  QStringList names;
  for (int i = 0; i < LsM->count(); ++i) names << LsM->item(i)->text();
  return names;
}

// The list is cleared first, so when the read fails the editor shows an empty list after the
// error.
void frmEm::FillList() {
  LsM->clear();
  if (!database()) return;
  try {
    LsM->addItems(readNames(*database(), kind_));
  } catch (const db::DbError& e) {
    showError(e);
  }
}

// Example: with room = 7000 twips, givenUp = clamp(8130 − 7000, 0, 2400) = 1130. The list becomes
// 4120 tall and ends at 4270. `cmdDn` stays at 3150, because 4270 − 615 = 3655 is lower. 離開 moves
// to 3820, the panel to 4450, and the window is 7000 tall. Hiding the panel uses givenUp 0 and
// restores every original place.
void frmEm::showEntry(bool show) {
  // On a screen too short for the window with its add panel (below the toolbar's strip), the list gives
  // up rows, down to the height beside its arrow buttons, and the panel moves up with 離開, so the window
  // holds the panel without scrolling.
  constexpr int kMostGivenUp = 2400;
  const QRect available = ui::availableArea(this);
  const QRect toolbar = ui::reservedScreenArea().intersected(available);
  // Only a toolbar wider than it is tall takes height away; a vertical strip leaves `room` as it
  // is.
  const bool strip = !toolbar.isEmpty() && toolbar.width() > toolbar.height();
  const QMargins frame = ui::frameOf(this);
  const int room =
      ui::pixelsToTwipsY(available.height() - (strip ? toolbar.height() : 0) - frame.top() - frame.bottom());
  const int givenUp = show ? std::clamp(kHeightWithEntry - room, 0, kMostGivenUp) : 0;
  const int listBottom = 150 + 5250 - givenUp;
  placeTwips(LsM, 700, 150, 2800, 5250 - givenUp);
  // `cmdDn` keeps its place unless the shortened list would end above its bottom; it then moves up
  // to end level with the list.
  placeTwips(cmdDn, 120, std::min(3150, listBottom - 615), 450, 615);
  placeTwips(Command1, 3675, 4950 - givenUp, 1200, 450);
  placeTwips(fm, 120, 5580 - givenUp, 4755, 1560);
  fm->setVisible(show);
  ui::resizeWindowTwips(this, kWidth, show ? kHeightWithEntry - givenUp : kHeight);
}

// Starts an add; the name is written only by `cmdY_Click`.
void frmEm::cmdNew_Click() {
  if (readOnly_) return;
  ListEditMode = QStringLiteral("Add");
  showEntry(true);
  lb1->setText(QStringLiteral("新增"));
  lb2->setText(textsOf(kind_).addLabel);
  txt->clear();
  txt->setFocus();
}

// A current item is not always selected, so both are checked before a rename starts.
void frmEm::cmdEdit_Click() {
  if (readOnly_) return;
  QListWidgetItem* item = LsM->currentItem();
  if (!item || !item->isSelected()) {
    tell(QStringLiteral("請先選取"));
    return;
  }
  ListEditMode = QStringLiteral("Edit");
  renameFrom_ = item->text();
  setBackground(fm, background_);
  showEntry(true);
  lb1->setText(QStringLiteral("修改【") + renameFrom_ + QStringLiteral("】成為："));
  lb2->clear();
  txt->setText(renameFrom_);
  txt->setFocus();
  txt->selectAll();
}

// Only an empty text is refused. This check comes before the rights check, so a read-only editor
// still shows the prompt.
void frmEm::cmdY_Click() {
  if (txt->text().isEmpty()) {
    tell(textsOf(kind_).emptyName);
    txt->setFocus();
    txt->selectAll();
    return;
  }
  if (readOnly_ || !database()) return;
  try {
    if (ListEditMode == QLatin1String("Add")) {
      // The new name takes position count + 1, after every listed name.
      addName(*database(), kind_, LsM->count() + 1, txt->text());
    } else if (ListEditMode == QLatin1String("Edit")) {
      // The entry chosen when the rename began, whatever is selected now.
      renameName(*database(), kind_, renameFrom_, txt->text());
    }
  } catch (const db::DbError& e) {
    // On failure the panel stays open with the text selected for correction, and the list is not
    // reloaded.
    showError(e);
    txt->setFocus();
    txt->selectAll();
    return;
  }
  // Reloads from the database, so the list shows the stored names and order.
  FillList();
  txt->clear();
  showEntry(false);
}

// Cancelling writes nothing and closes the panel.
void frmEm::cmdN_Click() {
  txt->clear();
  showEntry(false);
}

void frmEm::cmdDel_Click() {
  if (readOnly_) return;
  QListWidgetItem* item = LsM->currentItem();
  if (!item || !item->isSelected()) {
    tell(QStringLiteral("請先選取"));
    return;
  }
  // The quotation window starts on the first category: the list is never emptied.
  if (kind_ == ListKind::Categories && LsM->count() == 1) {
    tell(QStringLiteral("工程類別至少須保留一項，無法刪除"));
    return;
  }
  const QString name = item->text();
  // `DefaultButton::Second` makes No the default, so Enter does not delete.
  const ui::Answer a =
      ui::msgBox(QStringLiteral("確定刪除【") + name + QStringLiteral("】\r\n") + textsOf(kind_).deleteLine,
                 ui::Buttons::YesNo, ui::Icon::Question, ui::kApplicationTitle, ui::DefaultButton::Second);
  if (a != ui::Answer::Yes || !database()) return;
  try {
    // The name's entries and dependent rows go, and the rest is renumbered 1..n, all at once.
    deleteName(*database(), kind_, name);
  } catch (const db::DbError& e) {
    showError(e);
  }
  // Runs whether or not the delete succeeded, so the list matches what is stored.
  FillList();
}

// Swaps the texts of two rows and moves the selection with them. Example: [A, B, C] with B
// selected and step −1 gives j = 0, then [B, A, C] with row 0 current. A move past either end only
// beeps.
void frmEm::move(int step) {
  if (readOnly_) return;
  QListWidgetItem* item = LsM->currentItem();
  if (!item || !item->isSelected()) {
    tell(QStringLiteral("請先選取 再行調整順序"));
    return;
  }
  const int i = LsM->row(item);
  const int j = i + step;
  if (j < 0 || j >= LsM->count()) {
    ui::beep();
    return;
  }
  const QString t = LsM->item(j)->text();
  LsM->item(j)->setText(item->text());
  item->setText(t);
  LsM->setCurrentRow(j);
}

void frmEm::cmdUp_Click() { move(-1); }
void frmEm::cmdDn_Click() { move(+1); }

// Writes the whole shown list in order. Errors are shown, not thrown, so the close goes on.
void frmEm::RenumberList() {
  if (readOnly_ || !database()) return;
  try {
    rewriteNames(*database(), kind_, entries());
  } catch (const db::DbError& e) {
    showError(e);
  }
}

// The close is always accepted, even when the write in `RenumberList` failed.
void frmEm::closeEvent(QCloseEvent* event) {
  RenumberList();
  event->accept();
}

}  // namespace tavo::library

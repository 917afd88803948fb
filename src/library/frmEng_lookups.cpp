// Tab 2 of the library window: the thirteen lookup word lists, edited in place and written when the
// window closes.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <limits>

#include "library/frmEng.h"
#include "library/frmEngLayout.h"
#include "library/library.h"
#include "platform/db/db.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"

namespace tavo::library {

static_assert(kLookupListPlaces.size() == kLookupListCount);

void frmEng::buildTab2() {
  for (int i = 0; i < kLookupListCount; ++i) {
    const LookupListDef& l = lookupLists()[size_t(i)];
    const TwipsRect& at = kLookupListPlaces[size_t(i)];
    auto* caption = new QLabel(l.caption, page2);
    placeTwips(caption, at.left, at.top - 255, at.width, 240);
    caption->setObjectName(QStringLiteral("lbS%1").arg(i));
    lbS[size_t(i)] = caption;
    auto* g = new ui::FlexGrid(page2);
    g->setObjectName(QStringLiteral("hfgS%1").arg(i));
    g->setCols(1);
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setRows(0);
    placeTwips(g, at.left, at.top, at.width, at.height);
    connect(g, &ui::FlexGrid::mouseDown, this,
            [this, i](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) { hfgS_MouseDown(i, b); });
    connect(g, &ui::FlexGrid::scroll, this, [this] { txtS->hide(); });
    connect(g, &ui::FlexGrid::editKey, this,
            [this, i](int key, Qt::KeyboardModifiers shift, const QString& text) {
              hfgS_EditKey(i, key, shift, text);
            });
    // The editor stays on the entry it was opened on; moving away from it with the keys closes it.
    connect(g, &ui::FlexGrid::keyMoved, this, [this, i] {
      if (LookupGridIndex == i) txtS->hide();
    });
    hfgS[size_t(i)] = g;
    watchGridKeys(g);
  }
  txtS = new QLineEdit(page2);
  txtS->hide();
  ui::installEntryFilter(txtS, ui::EntryKind::GridCell);
  txtS->installEventFilter(this);
  mS = new QMenu(this);
  mAddS = mS->addAction(QStringLiteral("新增"));
  mEditS = mS->addAction(QStringLiteral("修改"));
  mS->setObjectName(QStringLiteral("mS"));
  mAddS->setObjectName(QStringLiteral("mAddS"));
  mEditS->setObjectName(QStringLiteral("mEditS"));
  connect(mAddS, &QAction::triggered, this, &frmEng::mAddS_Click);
  connect(mEditS, &QAction::triggered, this, &frmEng::mEditS_Click);
  connect(qApp, &QApplication::focusChanged, this, &frmEng::showLookupFocus);
  // It keeps writing into the grid it was opened on.
  connect(txtS, &QLineEdit::textChanged, this,
          [this](const QString& t) { hfgS[size_t(LookupGridIndex)]->setText(t); });
  cmdPo = new QPushButton(QStringLiteral("列印"), page2);
  placeTwips(cmdPo, 9975, 7950, 680, 390);
  // Tab walks the lists as they stand: row by row from the top, each row from the left, then 列印.
  std::array<int, kLookupListCount> order{};
  for (int i = 0; i < kLookupListCount; ++i) order[size_t(i)] = i;
  const auto place = [](int i) { return kLookupListPlaces[size_t(i)]; };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return place(a).top < place(b).top; });
  // Lists whose tops lie within a caption's height of each other stand on one row.
  for (size_t first = 0; first < order.size();) {
    size_t end = first + 1;
    while (end < order.size() && place(order[end]).top - place(order[first]).top < 300) ++end;
    std::sort(order.begin() + qsizetype(first), order.begin() + qsizetype(end),
              [&](int a, int b) { return place(a).left < place(b).left; });
    first = end;
  }
  for (size_t k = 1; k < order.size(); ++k)
    QWidget::setTabOrder(hfgS[size_t(order[k - 1])], hfgS[size_t(order[k])]);
  ui::FlexGrid* last = hfgS[size_t(order.back())];
  QWidget::setTabOrder(last->focusProxy() ? last->focusProxy() : last, cmdPo);
  connect(cmdPo, &QPushButton::clicked, this, [this] {
    if (!readOnly_) printLibraryList(LibraryPrint::LookupLists);
  });
}

void frmEng::LoadLookupLists() {
  for (int i = 0; i < kLookupListCount; ++i) {
    ui::FlexGrid* g = hfgS[size_t(i)];
    g->setColWidth(0, kLookupListPlaces[size_t(i)].width - 350);
    QStringList texts;
    try {
      texts = readLookupList(*database(), i);
    } catch (const db::DbError& e) {
      showError(e);
    }
    g->setRows(int(texts.size()));
    g->clear();
    for (int r = 0; r < texts.size(); ++r) g->setTextMatrix(r, 0, texts.at(r));
  }
}

void frmEng::hfgS_MouseDown(int index, Qt::MouseButton button) {
  if (readOnly_) return;
  ui::FlexGrid* g = hfgS[size_t(index)];
  CellCol = g->mouseCol();
  CellRow = g->mouseRow();
  LookupGridIndex = index;
  if (button == Qt::RightButton) {
    lookupMenu(index, g->mouseOnCell() ? g->mouseRow() : g->row(), QCursor::pos());
    return;
  }
  if (button != Qt::LeftButton) return;
  // A press on the space below the entries starts a new one there; it never edits the last entry.
  openLookupEditor(index, g->mouseOnCell() ? CellRow : std::numeric_limits<int>::max());
}

void frmEng::hfgS_EditKey(int index, int key, Qt::KeyboardModifiers shift, const QString& text) {
  if (readOnly_) return;
  openLookupEditor(index, hfgS[size_t(index)]->row());
  typeInto(txtS, key, shift, text);
}

void frmEng::openLookupEditor(int index, int row) {
  ui::FlexGrid* g = hfgS[size_t(index)];
  LookupGridIndex = index;
  // A filled last entry (or none at all) gets an empty row after it, where a new entry is typed.
  if (g->rows() == 0 || !g->textMatrix(g->rows() - 1, 0).isEmpty()) g->setRows(g->rows() + 1);
  CellRow = qBound(0, row, g->rows() - 1);
  CellCol = 0;
  g->setRow(CellRow);
  g->setCol(CellCol);
  lookupTextBefore_ = g->text();
  placeOver(g, txtS, CellRow, CellCol, true, true, false);
}

void frmEng::lookupMenu(int index, int row, QPoint at) {
  if (readOnly_) return;
  ui::FlexGrid* g = hfgS[size_t(index)];
  // The editor writes into the current entry, which the menu may move: it opens again from the menu.
  txtS->hide();
  LookupGridIndex = index;
  CellCol = 0;
  CellRow = qBound(0, row, std::max(0, g->rows() - 1));
  if (g->rows() > 0) g->setRow(CellRow);
  mEditS->setEnabled(g->rows() > 0);
  runPopup(mS, at);
}

void frmEng::mAddS_Click() {
  if (readOnly_) return;
  openLookupEditor(LookupGridIndex, std::numeric_limits<int>::max());
}

void frmEng::mEditS_Click() {
  if (readOnly_ || hfgS[size_t(LookupGridIndex)]->rows() == 0) return;
  openLookupEditor(LookupGridIndex, CellRow);
}

// Enter takes the editor to the next entry, adding one after a filled last entry; on an empty last entry
// it closes the editor. Esc gives the entry back its text and closes it; Tab leaves the list, the text
// kept, for the next control.
bool frmEng::lookupEditorKey(const QKeyEvent* key) {
  ui::FlexGrid* g = hfgS[size_t(LookupGridIndex)];
  const int k = key->key();
  const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if ((k == Qt::Key_Return || k == Qt::Key_Enter) && plain) {
    if (CellRow >= g->rows() - 1 && g->text().isEmpty()) {
      txtS->hide();
      g->setFocus(Qt::OtherFocusReason);
    } else {
      openLookupEditor(LookupGridIndex, CellRow + 1);
    }
    return true;
  }
  if (k == Qt::Key_Escape) {
    txtS->setText(lookupTextBefore_);
    txtS->hide();
    g->setFocus(Qt::OtherFocusReason);
    return true;
  }
  if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) && plain) {
    txtS->hide();
    g->setFocus(Qt::OtherFocusReason);
    focusNextPrevChild(k == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    return true;
  }
  return false;
}

void frmEng::showLookupFocus() {
  QWidget* focus = QApplication::focusWidget();
  for (int i = 0; i < kLookupListCount; ++i) {
    ui::FlexGrid* g = hfgS[size_t(i)];
    const bool focused =
        focus && (focus == g->focusProxy() || focus == g || (focus == txtS && LookupGridIndex == i));
    lbS[size_t(i)]->setForegroundRole(focused ? QPalette::Highlight : QPalette::WindowText);
  }
}

bool frmEng::SaveLookupLists() {
  if (readOnly_ || !database()) return true;
  LookupTexts lists;
  for (int i = 0; i < kLookupListCount; ++i) {
    ui::FlexGrid* g = hfgS[size_t(i)];
    if (g->rows() > 0 && g->textMatrix(g->rows() - 1, 0).isEmpty()) g->setRows(g->rows() - 1);
    for (int r = 0; r < g->rows(); ++r) lists[size_t(i)] << g->textMatrix(r, 0);
  }
  try {
    // The quotation window starts on the first case word: a list that held one is never emptied.
    const auto hasText = [](const QStringList& l) {
      return std::any_of(l.begin(), l.end(), [](const QString& t) { return !t.isEmpty(); });
    };
    for (int i = 0; i < kLookupListCount; ++i) {
      if (lookupLists()[size_t(i)].table != QStringLiteral("案") || hasText(lists[size_t(i)])) continue;
      const QStringList stored = readLookupList(*database(), i);
      if (!hasText(stored)) continue;
      lists[size_t(i)] = stored;
      ui::msgBox(QStringLiteral("工程案名至少須保留一項，原有的項目已保留"), ui::Buttons::OK,
                 ui::Icon::Exclamation, ui::kApplicationTitle);
    }
    writeLookupLists(*database(), lists);
  } catch (const db::DbError& e) {
    showError(e);
    return false;
  }
  return true;
}

}  // namespace tavo::library

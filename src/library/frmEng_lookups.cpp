// Tab 2 of the library window: the thirteen lookup word lists, edited in place and written when the
// window closes.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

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
    hfgS[size_t(i)] = g;
  }
  txtS = new QLineEdit(page2);
  txtS->hide();
  ui::installEntryFilter(txtS, ui::EntryKind::GridCell);
  // It keeps writing into the grid it was opened on.
  connect(txtS, &QLineEdit::textChanged, this,
          [this](const QString& t) { hfgS[size_t(LookupGridIndex)]->setText(t); });
  cmdPo = new QPushButton(QStringLiteral("列印"), page2);
  placeTwips(cmdPo, 9975, 7950, 680, 390);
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
  if (button != Qt::LeftButton) return;
  // A filled last entry (or none at all) gets an empty row after it, where a new entry is typed.
  if (g->rows() == 0 || !g->textMatrix(g->rows() - 1, 0).isEmpty()) g->setRows(g->rows() + 1);
  // A press on the space below the entries starts a new one there; it never edits the last entry.
  if (!g->mouseOnCell()) CellRow = g->rows() - 1;
  CellRow = qBound(0, CellRow, g->rows() - 1);
  CellCol = 0;
  g->setRow(CellRow);
  g->setCol(CellCol);
  placeOver(g, txtS, CellRow, CellCol, true, true, false);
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

/*
 * Shows three lists for one vendor and one link kind: the vendor's links, the links being added,
 * and the library's remaining entries. Entries move between the lists by their text. LoadLinkLists
 * reads the library list and the vendor's links. 加入 moves entries from the library list to the new
 * links, and 移除 moves links back to the library list. 確定 hands the kept and the new links to
 * rewriteVendorLinks. The kind also picks the caption, the background colour and the label texts.
 */
#include "records/frmWP.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "platform/db/db.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/itemrows.h"
#include "platform/ui/windows.h"

namespace tavo::records {

namespace {

// Holds what differs between the two kinds: the caption, the window's background colour and the
// three label texts that replace the constructor's placeholders.
struct ChooserTexts {
  QString caption;
  QColor background;
  QString linked, added, all;
};

const ChooserTexts& textsOf(LinkKind kind) {
  static const ChooserTexts texts[] = {
      {QStringLiteral("施工廠商 編輯"), QColor(128, 128, 255), QStringLiteral("負責施工："),
       QStringLiteral("新增施工："), QStringLiteral("所有施工：")},
      {QStringLiteral("材料供應 編輯"), QColor(128, 255, 128), QStringLiteral("供應材料："),
       QStringLiteral("新增材料："), QStringLiteral("所有供應材料：")},
  };
  // int(kind) picks the row: 0 gives the crew texts and 1 gives the material texts.
  return texts[int(kind)];
}

QStringList entries(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Returns the selected texts in list order, not in the order the user clicked them.
QStringList selectedEntries(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) texts << list->item(i)->text();
  return texts;
}

// Takes out of `list` every entry whose text equals one of `texts`, case and all.
void removeEqual(QListWidget* list, const QStringList& texts) {
  // Walks backwards, so taking out item i does not shift the items still to be visited. For texts
  // {A} and a list A, B, A, both A entries go and B stays.
  for (int i = list->count() - 1; i >= 0; --i)
    if (texts.contains(list->item(i)->text(), Qt::CaseSensitive)) delete list->takeItem(i);
}

// Copies the font, changes only its size and sets it back, so the widget keeps its other font
// settings.
void setPointSize(QWidget* w, double points) {
  QFont f = w->font();
  f.setPointSizeF(points);
  w->setFont(f);
}

void colour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(role, c);
  w->setPalette(p);
}

}  // namespace

frmWP::frmWP(db::Database& db, LinkKind kind, const QString& vendor, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      db_(db),
      kind_(kind),
      vendor_(vendor) {
  setObjectName("frmWP");
  // Each helper creates its control with the window as parent, so the control is deleted with the
  // window. It then names the control and places it in twips.
  auto label = [this](QLabel*& l, const char* name, const QString& text, int left, int top, int width,
                      int height) {
    l = new QLabel(text, this);
    l->setObjectName(name);
    ui::placeTwips(l, left, top, width, height);
    l->setAttribute(Qt::WA_TranslucentBackground);
    setPointSize(l, 11.25);
  };
  auto list = [this](QListWidget*& l, const char* name, QAbstractItemView::SelectionMode mode, int left,
                     int top, int width, int height) {
    l = new QListWidget(this);
    l->setObjectName(name);
    l->setSelectionMode(mode);
    ui::placeTwips(l, left, top, width, height);
    ui::giveRowsRoom(l);
  };
  auto button = [this](QPushButton*& b, const char* name, const QString& text, int left, int top, int width,
                       int height) {
    b = new QPushButton(text, this);
    b->setObjectName(name);
    ui::placeTwips(b, left, top, width, height);
  };
  auto mover = [this](QToolButton*& b, const char* name, const QString& text, QStyle::StandardPixmap icon,
                      int left, int top) {
    b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ui::placeTwips(b, left, top, 690, 765);
    colour(b, QPalette::Button, QColor(192, 255, 192));
  };

  // The label's text is set once the vendor is known, and adjustSize then sizes the label to that
  // text.
  lbCusName = new QLabel(this);
  lbCusName->setObjectName("lbCusName");
  ui::placeTwips(lbCusName, 2325, 75, 645, 315);
  lbCusName->setAlignment(Qt::AlignCenter);
  lbCusName->setAttribute(Qt::WA_TranslucentBackground);
  setPointSize(lbCusName, 12);
  colour(lbCusName, QPalette::WindowText, QColor(192, 0, 0));
  // This placeholder text is replaced by the kind's own text further down.
  label(LbO, "LbO", QStringLiteral("原有的:"), 150, 600, 2040, 240);
  list(LsO, "LsO", QAbstractItemView::ExtendedSelection, 150, 900, 2040, 2010);
  label(LbNew, "LbNew", QStringLiteral("新增的:"), 150, 3075, 2190, 240);
  list(LsNew, "LsNew", QAbstractItemView::SingleSelection, 150, 3375, 2040, 2205);
  label(LbAll, "LbAll", QStringLiteral("所有的:"), 3150, 600, 2490, 240);
  list(LsAll, "LsAll", QAbstractItemView::ExtendedSelection, 3150, 900, 2040, 4740);
  // 移除 moves the chosen links over to the library's list, 加入 takes entries of that list over to the
  // new links: the arrows point the way the entries go.
  mover(cmMv, "cmMv", QStringLiteral("移除"), QStyle::SP_ArrowRight, 2340, 1575);
  mover(cmAd, "cmAd", QStringLiteral("加入"), QStyle::SP_ArrowLeft, 2325, 4125);
  button(Command3, "Command3", QStringLiteral("恢復原始狀態"), 75, 5775, 1440, 390);
  button(Command1, "Command1", QStringLiteral("確定"), 1950, 5775, 915, 390);
  button(Command2, "Command2", QStringLiteral("取消"), 3000, 5775, 840, 390);
  button(Command4, "Command4", QStringLiteral("離開"), 4350, 5775, 840, 390);
  colour(Command4, QPalette::Button, QColor(255, 192, 192));
  ui::applyFieldConventions(this);

  connect(cmAd, &QToolButton::clicked, this, &frmWP::cmAd_Click);
  connect(cmMv, &QToolButton::clicked, this, &frmWP::cmMv_Click);
  // 恢復原始狀態 reloads from the database and drops every move the user has made.
  connect(Command3, &QPushButton::clicked, this, &frmWP::LoadLinkLists);
  connect(Command1, &QPushButton::clicked, this, &frmWP::SaveVendorLinks);
  // Both 取消 and 離開 only close the window, so nothing is written.
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);
  connect(Command4, &QPushButton::clicked, this, &QWidget::close);

  resize(ui::twipsToPixelsX(5355), ui::twipsToPixelsY(6270));
  ui::centerWindow(this);

  const ChooserTexts& t = textsOf(kind_);
  setWindowTitle(t.caption);
  ui::closeOnEscape(this);
  colour(this, QPalette::Window, t.background);
  setAutoFillBackground(true);
  LbO->setText(t.linked);
  LbNew->setText(t.added);
  LbAll->setText(t.all);
  lbCusName->setText(QStringLiteral("目前廠商：【") + vendor_ + QStringLiteral("】"));
  lbCusName->adjustSize();
  // The lists are loaded last, once the labels and the colours are set.
  LoadLinkLists();
}

void frmWP::LoadLinkLists() {
  QStringList all, linked;
  // Both reads happen before any list is cleared, so a failure on the second read leaves no list
  // half-filled.
  try {
    all = readMasterList(db_, kind_);
    linked = readVendorLinks(db_, kind_, vendor_);
  } catch (const db::DbError& e) {
    ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Critical);
    return;
  }
  LsAll->clear();
  LsO->clear();
  // LsNew is emptied as well, so a reload also drops the pending additions.
  LsNew->clear();
  LsAll->addItems(all);
  LsO->addItems(linked);
  // For example, library {甲, 乙, 丙} and links {乙} leave LsAll as 甲, 丙. A link missing from the
  // library still shows in LsO.
  RemoveLinkedFromAll();
}

void frmWP::RemoveLinkedFromAll() { removeEqual(LsAll, entries(LsO)); }

// For example, with 丙 selected in LsAll {甲, 丙}, LsNew gains 丙 and LsAll keeps only 甲. Removal is
// checked against all of LsNew, so earlier additions cannot reappear in LsAll.
void frmWP::cmAd_Click() {
  LsNew->addItems(selectedEntries(LsAll));
  if (LsNew->count() > 0) removeEqual(LsAll, entries(LsNew));
}

// For example, with 乙 selected in LsO {乙, 丁}, LsAll gains 乙 and LsO keeps only 丁, because every
// LsO entry that is now in LsAll is taken out.
void frmWP::cmMv_Click() {
  LsAll->addItems(selectedEntries(LsO));
  if (LsAll->count() > 0) removeEqual(LsO, entries(LsAll));
  RemoveLinkedFromAll();
}

void frmWP::SaveVendorLinks() {
  try {
    // The kept links and the new links are passed separately. A link moved out by 移除 is simply
    // absent from both lists.
    rewriteVendorLinks(db_, kind_, vendor_, entries(LsO), entries(LsNew));
  } catch (const db::DbError& e) {
    ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Critical);
    return;
  }
  // The window closes only when the write succeeded.
  close();
}

}  // namespace tavo::records

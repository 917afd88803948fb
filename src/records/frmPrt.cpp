#include "records/frmPrt.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "platform/db/db.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/itemrows.h"
#include "platform/ui/windows.h"
#include "platform/workbook/workbook.h"
#include "records/printCommand.h"
#include "shell/core/session.h"

namespace tavo::records {

namespace {

// Every row of `list` whose text is in `names` (exact comparison) is removed.
void removeNamed(QListWidget* list, const QStringList& names) {
  for (int i = list->count() - 1; i >= 0; --i)
    if (names.contains(list->item(i)->text())) delete list->takeItem(i);
}

// An empty list has no row to draw the focus on: it shows the focus round its whole page instead, so
// the keyboard user sees where the focus is.
class EmptyListFocus : public QObject {
 public:
  explicit EmptyListFocus(QListWidget* list) : QObject(list), list_(list) {
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type type = e->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::Paint) return false;
    // Not while the list is being taken apart.
    auto* list = qobject_cast<QListWidget*>(list_);
    if (!list) return false;
    if (watched == list && type != QEvent::Paint) {
      list->viewport()->update();
    } else if (watched == list->viewport() && type == QEvent::Paint && list->count() == 0 &&
               list->hasFocus()) {
      QStylePainter painter(list->viewport());
      QStyleOptionFocusRect option;
      option.initFrom(list->viewport());
      option.rect = list->viewport()->rect().adjusted(1, 1, -1, -1);
      option.backgroundColor = list->palette().color(QPalette::Base);
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
    return false;
  }

 private:
  QObject* list_;
};

QStringList texts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Each list is wider than a field name with the room its row keeps round the text, also in a font
// that runs wider, and with the list's scroll bar shown: no name needs the list to scroll sideways.
constexpr int kWider = 2 * 450;
constexpr int kListWidth = 2100 + kWider / 2;
constexpr int kButtonsLeft = 600 + kListWidth + 60;
constexpr int kOthersLeft = kButtonsLeft + 510 + 60;

}  // namespace

frmPrt::frmPrt(Book book, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      book_(book) {
  setObjectName("frmPrt");
  ui::closeOnEscape(this);
  auto label = [this](QLabel*& l, const char* name, const QString& caption, int left) {
    l = new QLabel(caption, this);
    l->setObjectName(name);
    ui::placeTwips(l, left, 120, kListWidth, 255);
  };
  auto list = [this](QListWidget*& l, const char* name, int left) {
    l = new QListWidget(this);
    l->setObjectName(name);
    ui::placeTwips(l, left, 420, kListWidth, 5160);
    ui::giveRowsRoom(l);
    new EmptyListFocus(l);
  };
  auto button = [this](QPushButton*& b, const char* name, const QString& caption, int left, int top,
                       int width) {
    b = new QPushButton(caption, this);
    b->setObjectName(name);
    ui::placeTwips(b, left, top, width, 375);
  };
  label(Label2, "Label2", QStringLiteral("欲列印欄位："), 600);
  list(lstTa, "lstTa", 600);
  label(Label1, "Label1", QStringLiteral("所有欄位："), kOthersLeft);
  list(lstOr, "lstOr", kOthersLeft);
  lstOr->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstTa->setSelectionMode(QAbstractItemView::SingleSelection);
  button(cmdUp, "cmdUp", QString(), 120, 2160, 420);
  button(cmdDn, "cmdDn", QString(), 120, 2760, 420);
  cmdUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  cmdDn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  button(cmMv, "cmMv", QStringLiteral("移除"), kButtonsLeft, 2160, 510);
  button(cmAd, "cmAd", QStringLiteral("加入"), kButtonsLeft, 2760, 510);
  button(cmdP, "cmdP", QStringLiteral("列印"), 1500 + kWider / 2, 5880, 1035);
  button(Command1, "Command1", QStringLiteral("離開"), 3000 + kWider / 2, 5880, 1035);
  // From 所有欄位 to 加入, which takes what is chosen there, then to 欲列印欄位 and what acts on it.
  setTabOrder(lstOr, cmAd);
  setTabOrder(cmAd, lstTa);
  setTabOrder(lstTa, cmMv);
  setTabOrder(cmMv, cmdUp);
  setTabOrder(cmdUp, cmdDn);
  setTabOrder(cmdDn, cmdP);
  setTabOrder(cmdP, Command1);
  connect(cmAd, &QPushButton::clicked, this, &frmPrt::cmAd_Click);
  connect(cmMv, &QPushButton::clicked, this, &frmPrt::cmMv_Click);
  connect(cmdUp, &QPushButton::clicked, this, &frmPrt::cmdUp_Click);
  connect(cmdDn, &QPushButton::clicked, this, &frmPrt::cmdDn_Click);
  connect(cmdP, &QPushButton::clicked, this, [this] { ExportRecordListToExcel(); });
  connect(Command1, &QPushButton::clicked, this, &QWidget::close);

  // A margin at the right as at the left: a window a pixel or two narrower (a frame, a scale) still holds
  // both lists without a scroll bar.
  ui::resizeWindowTwips(this, 5610 + kWider + 120, 7020);
  ui::centerWindow(this);
  lstOr->setFocus();
}

void frmPrt::addAvailableNames(const QStringList& names) { lstOr->addItems(names); }

QStringList frmPrt::chosenNames() const { return texts(lstTa); }

void frmPrt::cmAd_Click() {
  QStringList moved;
  for (int i = 0; i < lstOr->count(); ++i)
    if (lstOr->item(i)->isSelected()) moved << lstOr->item(i)->text();
  if (moved.isEmpty()) return;
  lstTa->addItems(moved);
  removeNamed(lstOr, texts(lstTa));
}

void frmPrt::cmMv_Click() {
  QListWidgetItem* item = lstTa->currentItem();
  if (!item || !item->isSelected()) return;
  lstOr->addItem(item->text());
  removeNamed(lstTa, texts(lstOr));
}

bool frmPrt::refuseWithoutSelection() {
  QListWidgetItem* item = lstTa->currentItem();
  if (item && item->isSelected()) return false;
  ui::msgBox(QStringLiteral("請先選取 再行調整順序"), ui::Buttons::OK, ui::Icon::None, ui::kApplicationTitle);
  return true;
}

void frmPrt::cmdUp_Click() {
  if (refuseWithoutSelection()) return;
  const int row = lstTa->currentRow();
  if (row == 0) {
    ui::beep();
    return;
  }
  QListWidgetItem* item = lstTa->takeItem(row);
  lstTa->insertItem(row - 1, item);
  lstTa->setCurrentRow(row - 1);
}

void frmPrt::cmdDn_Click() {
  if (refuseWithoutSelection()) return;
  const int row = lstTa->currentRow();
  // The entry below has no text at the end of the list, which is where the move stops.
  if (row + 1 >= lstTa->count() || lstTa->item(row + 1)->text().isEmpty()) {
    ui::beep();
    return;
  }
  QListWidgetItem* item = lstTa->takeItem(row);
  lstTa->insertItem(row + 1, item);
  lstTa->setCurrentRow(row + 1);
}

bool frmPrt::ExportRecordListToExcel(QString* savedPath) {
  if (savedPath) savedPath->clear();
  if (!mayPrint(book_) || !spreadsheetProgramPresent()) return false;
  const QStringList names = chosenNames();
  if (names.isEmpty()) {
    ui::msgBox(QStringLiteral("沒有選取欄位\r\n無法列印"), ui::Buttons::OK, ui::Icon::Exclamation,
               ui::kApplicationTitle);
    return false;
  }
  return runRecordPrint(
      book_, listTemplate(book_),
      [this, &names](db::Database& db, const PrintProgress& progress) {
        return fillRecordList(db, book_, names, progress);
      },
      savedPath);
}

void showColumnChooser(Book book, QWidget* parent) {
  const std::shared_ptr<db::Database> database = shell::session().mainDatabase;
  if (!database) return;
  QStringList names;
  try {
    names = listPrintFields(*database, book);
  } catch (const db::DbError& e) {
    shell::showPrintMessage({e.numberAndDescription(), shell::PrintMessageKind::Error});
    return;
  }
  frmPrt window(book, parent);
  window.setWindowTitle(printCaption(book));
  window.addAvailableNames(names);
  ui::showModal(&window);
}

}  // namespace tavo::records

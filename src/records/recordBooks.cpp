#include "records/recordBooks.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <algorithm>
#include <memory>
#include <tuple>

#include "platform/db/db.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/windows.h"
#include "records/core/recordnumbers.h"
#include "records/printCommand.h"
#include "records/windowSpec.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/helpers.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"
#include "shell/withDialogs.h"

namespace tavo::records {

using ui::placeTwips;

namespace {

void place(QWidget* w, const Rect& r) { placeTwips(w, r.left, r.top, r.width, r.height); }

// Hides the grid while a listing fills it and shows it again however the listing ends.
class HiddenWhileFilling {
 public:
  explicit HiddenWhileFilling(QWidget* grid) : grid_(grid) { grid_->hide(); }
  ~HiddenWhileFilling() { grid_->show(); }
  HiddenWhileFilling(const HiddenWhileFilling&) = delete;
  HiddenWhileFilling& operator=(const HiddenWhileFilling&) = delete;

 private:
  QWidget* grid_;
};

void showDbError(const db::DbError& e) {
  ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Critical);
}

}  // namespace

RecordEditor::RecordEditor(Book book, RecordsWorkspace& workspace, QWidget* parent,
                           std::function<void(const CustomerPick&)> onPick)
    : QWidget(parent), book_(book), workspace_(workspace), onPick_(std::move(onPick)) {
  recordBook_ = windowSpec(book).makeBook(*this);
  buildControls();
  load();
}

RecordEditor::~RecordEditor() = default;

void RecordEditor::buildControls() {
  const WindowSpec& w = windowSpec(book_);
  setObjectName(w.objectName);
  setWindowTitle(w.caption);
  // Esc, from any control that does not use the key itself, closes the book as its close box does, or
  // while a record is being added or edited asks before what was typed is dropped (escapePressed).
  installEventFilter(this);
  auto button = [](QPushButton*& b, const char* name, const QString& caption, QWidget* parent,
                   const Rect& r) {
    b = new QPushButton(caption, parent);
    b->setObjectName(name);
    place(b, r);
  };
  auto combo = [this](QComboBox*& c, const char* name, const QString& text, const Rect& r) {
    c = addFilterBox(name, text, r.left, r.top, r.width, r.height);
  };
  Label1 = new QLabel(QStringLiteral("搜尋條件:"), this);
  Label1->setObjectName(w.labelName);
  place(Label1, w.label1);
  combo(Combo1, "Combo1", QStringLiteral("編號"), w.combo1);
  QStringList prefixes;
  for (int i = 1; i <= 33; ++i) prefixes << QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'));
  for (char c = 'A'; c <= 'Z'; ++c) prefixes << QString(QChar(c));
  Combo1->addItems(prefixes);
  Combo1->setEditText(QStringLiteral("編號"));
  connect(Combo1, &QComboBox::activated, this, [this](int i) { LoadByPrefix(Combo1->itemText(i)); });
  if (w.combo2.width > 0) {
    combo(Combo2, "Combo2", QStringLiteral("分類"), w.combo2);
    connect(Combo2, &QComboBox::activated, this, [this](int i) { LoadByType(Combo2->itemText(i)); });
  }
  HFG = new ui::FlexGrid(this);
  HFG->setObjectName("HFG");
  place(HFG, w.hfg);
  HFG->setFixedRows(1);
  HFG->setFixedCols(1);
  // The list is one stop of the window's tab ring: the arrows walk its rows.
  HFG->setTabWalksCells(false);
  connect(HFG, &ui::FlexGrid::click, this, &RecordEditor::HFG_Click);
  connect(HFG, &ui::FlexGrid::dblClick, this, &RecordEditor::HFG_DblClick);
  connect(HFG, &ui::FlexGrid::keyMoved, this, [this](int key, Qt::KeyboardModifiers) { HFG_KeyMoved(key); });

  button(cmdPp, "cmdPp", QStringLiteral("列印(&P)"), this, w.cmdPp);
  button(cmdAdd, "cmdAdd", QStringLiteral("新增(&A)"), this, w.cmdAdd);
  button(cmdDel, "cmdDel", QStringLiteral("刪除(&D)"), this, w.cmdDel);
  lbf = new QLabel(this);
  lbf->setObjectName("lbf");
  place(lbf, w.lbf);
  recordBook_->buildStrip();
  button(Command1, "Command1", QStringLiteral("全文搜尋(&S)"), this, w.command1);
  button(Command3, "Command3", w.showAllCaption + QStringLiteral("(&L)"), this, w.command3);
  button(Command2, "Command2", QStringLiteral("整頁模式(&M)>>"), this, w.command2);
  // A caption with its mnemonic shows whole: a button too narrow for it grows to the left, and the
  // buttons left of it make way.
  int shift = 0;
  for (QPushButton* b : {Command2, Command3, Command1}) {
    const int grow =
        std::max(0, b->fontMetrics().horizontalAdvance(ui::shownText(b)) - ui::textRoom(b).width());
    shift += grow;
    b->setGeometry(b->x() - shift, b->y(), b->width() + grow, b->height());
  }
  connect(Command2, &QPushButton::clicked, this, &RecordEditor::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &RecordEditor::Command3_Click);
  connect(Command1, &QPushButton::clicked, this, [this] { SearchAllFields(workspace_.LastSearchText); });

  Frame1 = new QGroupBox(QStringLiteral("詳細資料"), this);
  Frame1->setObjectName("Frame1");
  place(Frame1, w.frame1);
  const int buttonsTop = w.frame1.height - 480;
  button(cmdEdit, "cmdEdit", QStringLiteral("修改(&E)"), Frame1, {7500, buttonsTop, 915, 315});
  button(cmdY, "cmdY", QStringLiteral("確定(&O)"), Frame1, {8550, buttonsTop, 915, 315});
  button(cmdN, "cmdN", QStringLiteral("取消(&C)"), Frame1, {9600, buttonsTop, 915, 315});
  recordBook_->buildFrame();
  // The panes start below the frame's caption whatever the font, so "詳細資料" shows whole.
  captionRoom_ = pane::clearCaption(Frame1);
  T1 = field<QLineEdit>("T1");
  T2 = field<QLineEdit>("T2");
  T2->installEventFilter(this);
  // Enter moves on in every entry field but the filters and the type box, which only filter what they
  // take, and the remarks box, where it is a new line.
  QList<QWidget*> own{Combo1};
  if (Combo2) own << Combo2;
  own << recordBook_->keepEnter();
  ui::applyFieldConventions(this, own);
  for (QWidget* c : own) ui::installEntryFilter(c);
  setTabOrders();
  connect(cmdAdd, &QPushButton::clicked, this, &RecordEditor::cmdAdd_Click);
  connect(cmdEdit, &QPushButton::clicked, this, &RecordEditor::cmdEdit_Click);
  connect(cmdY, &QPushButton::clicked, this, &RecordEditor::cmdY_Click);
  connect(cmdN, &QPushButton::clicked, this, &RecordEditor::cmdN_Click);
  connect(cmdDel, &QPushButton::clicked, this, &RecordEditor::cmdDel_Click);
  connect(cmdPp, &QPushButton::clicked, this, &RecordEditor::cmdPp_Click);
}

QComboBox* RecordEditor::addFilterBox(const char* name, const QString& text, int left, int top, int width,
                                      int height) {
  auto* c = new QComboBox(this);
  c->setObjectName(name);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  // Only an entry chosen from the list lists: a typed text that happens to match an entry stays typed.
  disconnect(c->lineEdit(), &QLineEdit::editingFinished, c, nullptr);
  disconnect(c->lineEdit(), &QLineEdit::returnPressed, c, nullptr);
  c->setEditText(text);
  placeTwips(c, left, top, width, height);
  return c;
}

QLabel* RecordEditor::addField(const pane::ControlSpec& c, QWidget* control) {
  control->setObjectName(c.name);
  placeTwips(control, c.left, c.top, c.width, c.height);
  if (!slots_.empty() && slots_.back().position == c.position)
    slots_.back().second = control;
  else
    slots_.push_back({c.position, control, nullptr});
  return c.label ? pane::labelLeftOf(control, QString::fromUtf8(c.label)) : nullptr;
}

void RecordEditor::load() {
  // What the opening says comes over the book, once it is shown.
  const ui::DialogOwner owner(this);
  const WindowSpec& w = windowSpec(book_);
  ui::resizeWindowTwips(this, w.width, w.simpleHeight);
  const QRect r = ui::windowRectTwips(this);
  // The toolbar's height below the top of the screen; ui::keepClear moves the window on when its title
  // bar would still reach the toolbar or a page would run off the screen.
  ui::moveWindowTwips(this, (ui::screenWidthTwips() - r.width()) / 2, 615);
  ui::keepClear(this);

  // Books open after the login; one loaded without the main database opens it as the other windows do.
  if (!shell::session().mainDatabase) {
    tavo::shell::OpenMainDatabase(shell::askDatabaseFolder, [this](const QString& message) {
      openError_ = message;
      ui::msgBox(message);
    });
  }
  if (auto db = shell::session().mainDatabase) {
    openError_.clear();
    store_ = std::make_unique<RecordStore>(db, book_);
  } else if (openError_.isEmpty()) {
    openError_ = QStringLiteral("無法開啟主資料庫");
  }
  if (store_) {
    model_ = new BookModel(store_.get(), this);
    prefixFilter_ = new PrefixFilterProxy(this);
    prefixFilter_->setSourceModel(model_);
    typeFilter_ = new TypeFilterProxy(this);
    typeFilter_->setSourceModel(model_);
  }

  recordBook_->loadTypes();
  LoadTypeFilter();
  SetListGridHeader();
  SetEditButtons(false);
  SetPageMode(false);
  recordBook_->loadLookups();
  if (windowSpec(book_).opensRememberingFirstPrefix) state().RememberedPrefix = QStringLiteral("01");
  LoadByPrefix(QStringLiteral("01"));
  recordBook_->opened();
  SetEditButtons(false);
}

void RecordEditor::SetPageMode(bool on) {
  const WindowSpec& w = windowSpec(book_);
  pageMode_ = on;
  Command2->setText(on ? QStringLiteral("簡單模式(&M)<<") : QStringLiteral("整頁模式(&M)>>"));
  // Hidden in the simple mode rather than cut off by the window's edge: a window grows to hold every
  // control it shows.
  Frame1->setVisible(on);
  ui::resizeWindowTwips(this, w.width, on ? w.pageHeight : w.simpleHeight);
  fitMode();
  // The page's detail form may reach past the bottom of the screen where the window stands.
  if (isVisible()) ui::keepClear(this);
}

// The simple mode shows the list and its buttons and ends where the detail form begins; the page mode
// ends a margin below the detail form: whatever the desktop's title bar takes of the window's outer
// height, neither cuts the form nor leaves an empty strip under it.
void RecordEditor::fitMode() {
  const Rect& form = windowSpec(book_).frame1;
  // The list mode's window ends above the form: the form is hidden there, so that no key reaches a
  // control the user cannot see.
  Frame1->setVisible(pageMode_);
  resize(width(), pageMode_ ? ui::twipsToPixelsY(form.top + form.height + form.left) + captionRoom_
                            : ui::twipsToPixelsY(form.top));
}

void RecordEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fitMode();
}

void RecordEditor::SetListGridHeader() {
  const WindowSpec& w = windowSpec(book_);
  if (w.headerResetsRow) HFG->setRow(0);
  HFG->setCols(7);
  for (int c = 0; c < 7; ++c) {
    // Never narrower than its caption with the cell's margins, so no header is elided ("編…").
    const int caption = HFG->fontMetrics().horizontalAdvance(w.headers[c]);
    HFG->setColWidth(c, std::max(w.headerWidths[c], caption > 0 ? ui::pixelsToTwipsX(caption + 10) : 0));
    HFG->setTextMatrix(0, c, w.headers[c]);
  }
}

void RecordEditor::fillGrid(const QAbstractItemModel& rows) {
  SetListGridHeader();
  const int n = rows.rowCount();
  const int cols = rows.columnCount() + 1;
  HFG->setRows(n + 1);
  HFG->setCols(cols);
  for (int k = 1; k <= n; ++k)
    for (int c = 1; c < cols; ++c) HFG->setTextMatrix(k, c, rows.index(k - 1, c - 1).data().toString());
  for (int c = 3; c <= 5; ++c) HFG->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
  HFG->setRow(n);
  HFG->setCol(5);
}

bool RecordEditor::refuseWithoutDatabase() {
  if (store_) return false;
  ui::msgBox(openError_, ui::Buttons::OK, ui::Icon::Critical);
  return true;
}

RecordEditor::Listing RecordEditor::listThrough(const QAbstractItemModel* filter,
                                                const std::function<void()>& narrow) {
  HiddenWhileFilling hidden(HFG);
  if (refuseWithoutDatabase()) return Listing::Failed;
  try {
    model_->reload();
    narrow();
  } catch (const db::DbError& e) {
    HFG->show();
    showDbError(e);
    return Listing::Failed;
  }
  if (filter->rowCount() == 0) {
    HFG->show();
    return Listing::Empty;
  }
  fillGrid(*filter);
  sayWhatIsListed(filter->rowCount() < model_->rowCount());
  return Listing::Listed;
}

void RecordEditor::sayWhatIsListed(bool part) {
  const WindowSpec& w = windowSpec(book_);
  setWindowTitle(part ? w.caption + QStringLiteral(" - 顯示搜尋結果，按「%1」顯示全部").arg(w.showAllCaption)
                      : w.caption);
}

void RecordEditor::LoadByPrefix(const QString& prefix, bool orEveryRecord) {
  const Listing listing = listThrough(prefixFilter_, [&] {
    walkPrefixes(*prefixFilter_, prefix);
    if (prefixFilter_->rowCount() == 0 && orEveryRecord) prefixFilter_->setPrefix(QString());
  });
  if (listing == Listing::Listed) {
    Combo1->setEditText(prefixOfNumber(HFG->textMatrix(1, 1)));
  } else if (listing == Listing::Empty) {
    ui::msgBox(QStringLiteral("所選編號無記錄"), ui::Buttons::OK, windowSpec(book_).noRowsIcon);
    Combo1->setEditText(QStringLiteral("編號"));
  }
}

void RecordEditor::LoadByType(const QString& type) {
  if (listThrough(typeFilter_, [&] { typeFilter_->setType(type); }) == Listing::Empty)
    ui::msgBox(QStringLiteral("所選分類無記錄"), ui::Buttons::OK, ui::Icon::Exclamation);
}

void RecordEditor::SetEditButtons(bool editing) {
  editing_ = editing;
  for (QWidget* b : {cmdAdd, cmdEdit, cmdDel, Command1, Command2, Command3}) b->setVisible(!editing);
  for (QWidget* b : {static_cast<QWidget*>(cmdY), static_cast<QWidget*>(cmdN), static_cast<QWidget*>(lbf)})
    b->setVisible(editing);
  if (shell::blocked(windowSpec(book_).editGate, shell::session().user.rights))
    for (QWidget* b : {cmdAdd, cmdEdit, cmdDel, cmdPp}) b->setVisible(false);
}

void RecordEditor::EnableDetailPanes(bool enabled) { recordBook_->enablePanes(enabled); }

void RecordEditor::ShowSelected() { recordBook_->show(); }

bool RecordEditor::fillSelected(bool keepWhenGone) {
  const QString name = state().SelectedName;
  if (name.isEmpty() || !store_) return false;
  try {
    const std::optional<QStringList> row = store_->read(name);
    if (row || !keepWhenGone) fillFields(row.value_or(QStringList()));
  } catch (const db::DbError& e) {
    showDbError(e);
    return false;
  }
  return true;
}

namespace {

// A stored pair "first;second" split at its first ";". A text without one (a row written by other
// means) is all second part, so storing it again gives ";text" rather than doubling it.
std::pair<QString, QString> splitPair(const QString& text) {
  const qsizetype i = text.indexOf(u';');
  if (i < 0) return {QString(), text};
  return {text.left(i), text.mid(i + 1)};
}

// A control of a book's own making holds its field's text in its user property.
QString textOf(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return m->toPlainText();
  return w->metaObject()->userProperty().read(w).toString();
}

void setTextOf(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(text);
  else if (auto* c = qobject_cast<QComboBox*>(w))
    c->setEditText(text);
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
    m->setPlainText(text);
  else
    w->metaObject()->userProperty().write(w, text);
}

}  // namespace

void RecordEditor::fillFields(const QStringList& row) {
  for (const FieldSlot& f : slots_) {
    const QString value = row.value(f.position);
    if (!f.second) {
      setTextOf(f.first, value);
      continue;
    }
    const auto [first, second] = splitPair(value);
    setTextOf(f.first, first);
    setTextOf(f.second, second);
  }
  recordBook_->filled();
}

QStringList RecordEditor::fieldValues(const QWidget* trimmed) const {
  QStringList values(spec().fieldCount);
  for (const FieldSlot& f : slots_) {
    if (!f.second) {
      values[f.position] = textOf(f.first);
      continue;
    }
    QString second = textOf(f.second);
    if (f.second == trimmed) second = second.trimmed();
    values[f.position] = textOf(f.first) + u';' + second;
  }
  return values;
}

std::optional<QStringList> RecordEditor::readSelected(bool refuseWhenGone) {
  const QString name = state().SelectedName;
  std::optional<QStringList> row;
  if (!name.isEmpty() && store_) {
    try {
      row = store_->read(name);
    } catch (const db::DbError& e) {
      showDbError(e);
      return std::nullopt;
    }
  }
  if (!row && refuseWhenGone) ui::msgBox(spec().selectPrompt);
  return row;
}

void RecordEditor::ClearAllFields() {
  for (QWidget* w : findChildren<QWidget*>()) {
    if (HFG->isAncestorOf(w)) continue;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      if (c->isEditable())
        c->setEditText(QString());
      else
        c->setCurrentIndex(-1);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (!qobject_cast<QComboBox*>(e->parentWidget())) e->clear();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
      m->clear();
    }
  }
  recordBook_->cleared();
}

void RecordEditor::cmdAdd_Click() {
  state().EditMode = QStringLiteral("AddF");
  lbf->setText(QStringLiteral("新增中"));
  HFG->setEnabled(false);
  SetPageMode(true);
  SetEditButtons(true);
  EnableDetailPanes(true);
  ClearAllFields();
  // The picker starts at today; the stored date stays empty until a date is picked.
  for (auto* picker : findChildren<ui::DatePicker*>()) picker->setValue(QDate::currentDate());
  recordBook_->addStarted();
  T2->setEnabled(true);
  T2->setFocus();
  valuesAtEditStart_ = fieldValues(nullptr);
}

void RecordEditor::cmdEdit_Click() {
  if (state().SelectedName.isEmpty()) {
    ui::msgBox(spec().selectPrompt);
    return;
  }
  // Read before switching, so a record that has gone or a failed read leaves the window browsing and
  // no half-loaded record can be stored.
  const std::optional<QStringList> row = readSelected(true);
  if (!row) return;
  state().EditMode = QStringLiteral("EditF");
  lbf->setText(QStringLiteral("修改中"));
  HFG->setEnabled(false);
  SetPageMode(true);
  SetEditButtons(true);
  EnableDetailPanes(true);
  if (QWidget* first = recordBook_->editFocus()) first->setFocus();
  fillFields(*row);
  T1->setEnabled(false);
  T2->setEnabled(false);
  recordBook_->editStarted();
  valuesAtEditStart_ = fieldValues(nullptr);
}

void RecordEditor::escapePressed() {
  // A key pressed by habit must not lose what was typed: while a record is being added or edited and
  // anything was typed, Esc asks first and keeps the edit unless told otherwise.
  if (editing_ && fieldValues(nullptr) != valuesAtEditStart_ &&
      ui::msgBox(QStringLiteral("資料尚未儲存，是否放棄已輸入的資料並關閉？"), ui::Buttons::YesNo,
                 ui::Icon::Question, {}, ui::DefaultButton::Second) != ui::Answer::Yes)
    return;
  close();
}

bool RecordEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      escapePressed();
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  // The focus leaving the name box for another control of the window numbers the record; the window
  // itself losing the focus (another window, a message box) does not, nor the box being disabled by a
  // save or a cancel.
  if (watched == T2 && event->type() == QEvent::FocusOut && T2->isEnabled()) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) assignNumber(T2->text());
  }
  return QWidget::eventFilter(watched, event);
}

void RecordEditor::assignNumber(const QString& name) {
  const std::optional<QString> prefix = numberPrefix(name);
  if (!prefix || !T1) return;
  if (windowSpec(book_).numberingRemembersPrefix) state().RememberedPrefix = *prefix;
  if (refuseWithoutDatabase()) return;
  try {
    T1->setText(nextNumber(*prefix, store_->numbersWithPrefix(*prefix)));
  } catch (const db::DbError& e) {
    showDbError(e);
  }
}

void RecordEditor::cmdY_Click() { recordBook_->save(); }

void RecordEditor::storeRecord(QLineEdit* shortName, const QWidget* trimmedOnUpdate) {
  const WindowSpec& c = windowSpec(book_);
  numberFromFocusedName();
  for (QLineEdit* required : {T1, T2, shortName})
    if (!required || required->text().isEmpty()) {
      ui::msgBox(c.saveRefusal, ui::Buttons::OK, ui::Icon::Exclamation);
      return;
    }
  const bool adding = state().EditMode == QLatin1String("AddF");
  try {
    if (adding) {
      store_->add(fieldValues(nullptr));
    } else if (!store_->update(T2->text(), fieldValues(trimmedOnUpdate))) {
      ui::msgBox(spec().selectPrompt);
      return;
    }
  } catch (const db::DbError& e) {
    if (e.number() == db::err::DuplicateKey)
      ui::msgBox(spec().duplicateMessage, ui::Buttons::OK, ui::Icon::Exclamation);
    else
      ui::msgBox(e.description());
    return;
  }
  // The stored record is the selected one, so 修改 and 刪除 act on what the pane shows.
  if (adding) state().SelectedName = T2->text();
  SetEditButtons(false);
  HFG->setEnabled(true);
  EnableDetailPanes(false);
  state().RememberedPrefix = T1->text().left(2);
  // A failing relist is reported by the listing itself, with the window already browsing.
  LoadByPrefix(state().RememberedPrefix);
  LoadTypeFilter();
  SetListGridHeader();
}

void RecordEditor::numberFromFocusedName() {
  if (T2->isEnabled() && focusWidget() == T2) assignNumber(T2->text());
}

void RecordEditor::browseAfterStore() {
  SetEditButtons(false);
  LoadByPrefix(state().RememberedPrefix);
  EnableDetailPanes(false);
  HFG->setEnabled(true);
  state().EditMode.clear();
  SetListGridHeader();
}

void RecordEditor::cmdN_Click() {
  SetEditButtons(false);
  EnableDetailPanes(false);
  HFG->setEnabled(true);
  if (windowSpec(book_).editModeResetByCancel) state().EditMode.clear();
}

void RecordEditor::cmdDel_Click() {
  const QString name = state().SelectedName;
  if (name.isEmpty()) {
    ui::msgBox(spec().selectPrompt);
    return;
  }
  const ui::Answer answer = ui::msgBox(QStringLiteral("確定刪除 ( ") + name + QStringLiteral(" )"),
                                       ui::Buttons::YesNo, ui::Icon::Question, {}, ui::DefaultButton::Second);
  if (answer != ui::Answer::Yes) {
    LoadByPrefix(state().RememberedPrefix, true);
    return;
  }
  if (refuseWithoutDatabase()) return;
  try {
    store_->remove(name);
  } catch (const db::DbError& e) {
    // Nothing was deleted: the row, the list and the selection stay.
    showDbError(e);
    return;
  }
  ClearAllFields();
  HFG->clear();
  SetListGridHeader();
  state().SelectedName.clear();
  // The remaining records are listed: the remembered prefix's, or every record when the walk from it
  // finds none (a walk from a letter never comes back to the digit prefixes).
  LoadByPrefix(state().RememberedPrefix, true);
  SetPageMode(false);
}

void RecordEditor::lookupInto(QComboBox* box, const std::function<QStringList()>& read) {
  if (!box || !store_) return;
  try {
    const QStringList entries = read();
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
  } catch (const db::DbError& e) {
    showDbError(e);
  }
}

void RecordEditor::LoadTypeFilter() {
  if (!Combo2 || !store_) return;
  try {
    const QStringList types = store_->typeFilter();
    Combo2->clear();
    Combo2->addItems(types);
    Combo2->setCurrentIndex(-1);
    if (!types.isEmpty()) Combo2->setEditText(QStringLiteral("分類"));
  } catch (const db::DbError& e) {
    showDbError(e);
  }
}

void RecordEditor::Command2_Click() {
  if (!pageMode_) {
    if (state().SelectedName.isEmpty()) {
      ui::msgBox(spec().selectPrompt);
      return;
    }
    ShowSelected();
    SetPageMode(true);
    SetEditButtons(false);
    EnableDetailPanes(false);
  } else {
    SetPageMode(false);
  }
}

// One ring in the order the controls stand: the strip, the list and the button row above the form, row
// by row from the left, then the form's controls in the book's order. The form is hidden in list mode,
// so there the ring holds what the user sees and nothing else.
void RecordEditor::setTabOrders() {
  QList<QWidget*> strip;
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != Frame1 && !w->isWindow() && w->focusPolicy() & Qt::TabFocus) strip << w;
  std::sort(strip.begin(), strip.end(), [](const QWidget* a, const QWidget* b) {
    return a->geometry().center().y() < b->geometry().center().y();
  });
  // Controls whose middles lie within half a row of each other stand on one row.
  const int halfRow = ui::twipsToPixelsY(150);
  for (qsizetype first = 0; first < strip.size();) {
    qsizetype end = first + 1;
    while (end < strip.size() &&
           strip[end]->geometry().center().y() - strip[first]->geometry().center().y() < halfRow)
      ++end;
    std::sort(strip.begin() + first, strip.begin() + end,
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    first = end;
  }
  QList<QWidget*> ring = strip;
  for (const char* name : recordBook_->tabOrder()) {
    QWidget* w = field(QString::fromLatin1(name));
    if (w && Frame1->isAncestorOf(w) && !ring.contains(w)) ring << w;
  }
  for (QWidget* w : {cmdEdit, cmdY, cmdN})
    if (!ring.contains(w)) ring << w;
  // The grid takes the focus in its view, which stands right after it, so that Shift+Tab lands there too.
  if (const qsizetype at = ring.indexOf(HFG); at >= 0 && HFG->focusProxy())
    ring.insert(at + 1, HFG->focusProxy());
  for (qsizetype i = 1; i < ring.size(); ++i) QWidget::setTabOrder(ring[i - 1], ring[i]);
}

void RecordEditor::Command3_Click() {
  state().EditMode.clear();
  recordBook_->LoadCityLists();
  SetListGridHeader();
  SetPageMode(false);
  LoadByPrefix(windowSpec(book_).showAllListsRemembered ? state().RememberedPrefix : QString());
}

int RecordEditor::nameColumn() const { return HFG->cols() == 3 ? 1 : 2; }

bool RecordEditor::selectRow(int row) {
  if (row < HFG->fixedRows() || row >= HFG->rows()) return false;
  state().SelectedName = HFG->textMatrix(row, nameColumn());
  return true;
}

void RecordEditor::HFG_Click() {
  // The space below the last record is no record.
  if (HFG->mouseOnCell() && selectRow(HFG->mouseRow())) ShowSelected();
}

void RecordEditor::HFG_DblClick() {
  if (!HFG->mouseOnCell() || !selectRow(HFG->mouseRow())) return;
  SetPageMode(true);
  ShowSelected();
  EnableDetailPanes(false);
}

// The record of the row the cursor reaches is shown, so the pane and the commands act on the row the
// user sees highlighted.
void RecordEditor::HFG_KeyMoved(int key) {
  if (key != Qt::Key_Up && key != Qt::Key_Down) return;
  if (HFG->row() < HFG->fixedRows()) return;
  HFG->setCol(nameColumn());
  if (selectRow(HFG->row())) ShowSelected();
}

void RecordEditor::handBack(const CustomerPick& pick) {
  onPick_(pick);
  close();
}

void RecordEditor::cmdPp_Click() {
  if (mayPrint(book_)) recordBook_->print();
}

namespace {
QWidget* make(Book book, RecordsWorkspace& workspace) {
  auto* w = new RecordEditor(book, workspace);
  w->setAttribute(Qt::WA_DeleteOnClose);
  return w;
}
}  // namespace

QWidget* makeCustomerBook(RecordsWorkspace& workspace) { return make(Book::Customers, workspace); }
QWidget* makeVendorBook(RecordsWorkspace& workspace) { return make(Book::Vendors, workspace); }
QWidget* makeStaffBook(RecordsWorkspace& workspace) { return make(Book::Staff, workspace); }

std::optional<CustomerPick> pickCustomer(RecordsWorkspace& workspace) {
  std::optional<CustomerPick> answer;
  // Gone when the pick returns, with its pop-ups, rather than at the next turn of the event loop.
  RecordEditor book(Book::Customers, workspace, nullptr,
                    [&answer](const CustomerPick& pick) { answer = pick; });
  ui::showModal(&book);
  return answer;
}

}  // namespace tavo::records

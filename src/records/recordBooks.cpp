#include "records/recordBooks.h"

#include <QApplication>
#include <QFocusEvent>
#include <memory>
#include <tuple>

#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/windows.h"
#include "records/bookbehaviour.h"
#include "records/core/recordnumbers.h"
#include "records/kindboxes.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/helpers.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"
#include "shell/withDialogs.h"

namespace tavo::records {

using ui::placeTwips;

namespace {

// What differs between the three windows: captions, heights and places in twips.
struct Rect {
  int left, top, width, height;
};
struct WindowSpec {
  const char* objectName;
  const char* labelName;  // of the strip's caption 搜尋條件:
  QString caption;
  QString showAllCaption;
  int width, simpleHeight, pageHeight;
  Rect label1, combo1, combo2, cmdPp, hfg, cmdAdd, cmdDel, lbf, command1, command3, command2, frame1;
  int headerWidths[7];
  QString headers[7];
  ui::Icon noRowsIcon;
  shell::Gate editGate;
  bool headerResetsRow;  // setting the list's header moves the cursor to the header row
};

const WindowSpec& windowSpec(Book book) {
  static const WindowSpec specs[] = {
      {"frmCus",
       "Label1",
       QStringLiteral("客戶資料"),
       QStringLiteral("全部客戶"),
       11100,
       3600,
       8400,
       {75, 45, 1000, 255},
       {1125, 0, 1230, 300},
       {2520, 0, 1680, 300},
       {10125, 45, 870, 255},
       {0, 300, 10995, 2490},
       {75, 2850, 915, 315},
       {1200, 2850, 915, 315},
       {4800, 2850, 1200, 315},
       {7800, 2850, 915, 315},
       {8775, 2850, 915, 315},
       {9750, 2850, 1215, 315},
       {75, 3300, 10890, 4665},
       {300, 550, 2800, 3300, 1500, 800, 1300},
       {"", QStringLiteral("編 號"), QStringLiteral("公司名稱"), QStringLiteral("公司地址"),
        QStringLiteral("公司電話"), QStringLiteral("聯 絡 人"), QStringLiteral("聯絡人行動")},
       ui::Icon::Exclamation,
       shell::Gate::CustomersEditHidden,
       true},
      {"frmPrv",
       "Label2",
       QStringLiteral("廠商資料"),
       QStringLiteral("全部廠商"),
       11100,
       3500,
       8400,
       {150, 45, 900, 255},
       {1050, 0, 1875, 300},
       {6750, 0, 1920, 300},
       {10080, 45, 870, 255},
       {75, 300, 10890, 2445},
       {75, 2775, 915, 315},
       {1200, 2745, 915, 315},
       {4875, 2775, 1200, 315},
       {7425, 2775, 990, 315},
       {8550, 2775, 915, 315},
       {9825, 2775, 1065, 315},
       {75, 3150, 10890, 4890},
       {300, 550, 2800, 3300, 1450, 800, 1300},
       {"", QStringLiteral("編  號"), QStringLiteral("公     司     名     稱"),
        QStringLiteral("公     司     地     址"), QStringLiteral("公  司  電  話"),
        QStringLiteral("聯 絡 人"), QStringLiteral("聯絡人行動")},
       ui::Icon::Exclamation,
       shell::Gate::VendorsEditHidden,
       true},
      {"frmSta",
       "Label1",
       QStringLiteral("員工資料"),
       QStringLiteral("全部顯示"),
       10935,
       3300,
       8250,
       {135, 45, 900, 255},
       {1035, 0, 850, 315},
       {0, 0, 0, 0},
       {9945, 45, 870, 255},
       {45, 315, 10740, 2265},
       {75, 2595, 915, 315},
       {1200, 2595, 915, 315},
       {5250, 2625, 1200, 315},
       {7350, 2595, 990, 315},
       {8475, 2595, 915, 315},
       {9600, 2595, 1215, 315},
       {90, 2970, 10740, 4845},
       {300, 600, 2000, 3300, 1500, 1300, 800},
       {"", QStringLiteral("編 號"), QStringLiteral("姓 名"), QStringLiteral("地 址"),
        QStringLiteral("電話(Home)"), QStringLiteral("行動電話"), ""},
       ui::Icon::None,
       shell::Gate::StaffEditHidden,
       false},
  };
  return specs[int(book)];
}

// What the shared commands do differently per book.
struct BookCommands {
  QString saveRefusal;                // number, name or short name missing (staff: its own save)
  bool editModeResetByCancel;         // 取消 empties EditMode
  bool numberingRemembersPrefix;      // numbering a new record sets RememberedPrefix to its prefix
  bool opensRememberingFirstPrefix;   // opening sets RememberedPrefix to the first prefix listed
  bool showAllListsRemembered;        // 全部顯示 lists from RememberedPrefix rather than from the start
  std::vector<const char*> tabOrder;  // the window's controls in tab order; absent ones are skipped
};

const BookCommands& commands(Book book) {
  static const BookCommands c[] = {
      {QStringLiteral("請輸入客戶名稱&簡稱"),
       false,
       false,
       false,
       false,
       {"Command1", "HFG",    "Command2", "T2",     "T3",      "T29",   "cb1",    "T5",   "T6",   "cb4",
        "cb2",      "T8",     "T10",      "T11",    "cb5",     "cb3",   "T7",     "T12",  "T13",  "cb6",
        "T4",       "T9",     "T14",      "T15",    "DTP1",    "T16",   "T17",    "T18",  "T19",  "T20",
        "T21",      "T22",    "T23",      "T30",    "T31",     "T32",   "T33",    "cb7",  "T36",  "T37",
        "T24",      "T25",    "T26",      "T27",    "T28",     "T35",   "cmdY",   "cmdN", "T1",   "T34",
        "cmdAdd",   "cmdDel", "Command3", "Combo1", "cmdEdit", "cmd2Q", "Combo2", "cbTp", "cmdPp"}},
      {QStringLiteral("請輸入廠商名稱&簡稱"),
       false,
       true,
       true,
       false,
       {"Command1", "HFG", "Command2", "T2",   "T3",   "T29",    "cb1",    "T5",       "T6",     "cb4",
        "T10",      "T11", "cb5",      "cb3",  "T7",   "T12",    "T13",    "cb6",      "T4",     "T9",
        "T14",      "T15", "DTP1",     "T1",   "T34",  "cmdAdd", "cmdDel", "Command3", "Combo1", "SSTab1",
        "T21",      "T18", "T23",      "T22",  "T20",  "T19",    "T17",    "T16",      "cb7",    "T32",
        "T37",      "T36", "T33",      "T31",  "T38",  "T39",    "T30",    "T25",      "T28",    "T27",
        "T26",      "T24", "T35",      "T40",  "ck0",  "ck1",    "Lw",     "Lp",       "cmW",    "cmP",
        "cbW",      "cbP", "cmdEdit",  "cmdN", "cmdY", "Combo2", "cbTp",   "cmdPp"}},
      {QString(),
       true,
       false,
       false,
       true,
       {"Command1", "HFG", "Command2", "T2",    "T3",    "T4",      "T20",      "cb1",      "T5",     "T6",
        "DTP1",     "T8",  "T15",      "T10",   "T11",   "DTP2",    "T9",       "T12",      "T16",    "T17",
        "T18",      "T19", "cmdY",     "cmdN",  "T1",    "cmdAdd",  "cmdDel",   "Command3", "Combo1", "T14",
        "cmdEdit",  "T13", "txtOp",    "txtNp", "txtCp", "cmdPass", "cmdPaSet", "cmdCnC",   "cmdPp"}},
  };
  return c[int(book)];
}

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

namespace {

std::unique_ptr<BookBehaviour> behaviourOf(Book book, RecordEditor& editor) {
  switch (book) {
    case Book::Customers:
      return customerBehaviour(editor);
    case Book::Vendors:
      return vendorBehaviour(editor);
    case Book::Staff:
      break;
  }
  return staffBehaviour(editor);
}

}  // namespace

RecordEditor::RecordEditor(Book book, RecordsWorkspace& workspace, QWidget* parent,
                           std::function<void(const CustomerPick&)> onPick)
    : QWidget(parent), book_(book), workspace_(workspace), onPick_(std::move(onPick)) {
  behaviour_ = behaviourOf(book, *this);
  buildControls();
  load();
}

RecordEditor::~RecordEditor() = default;

void RecordEditor::buildControls() {
  const WindowSpec& w = windowSpec(book_);
  setObjectName(w.objectName);
  setWindowTitle(w.caption);
  // Esc closes the book as its close box does, from any control that does not use the key itself.
  ui::closeOnEscape(this);
  auto button = [this](QPushButton*& b, const char* name, const QString& caption, QWidget* parent,
                       const Rect& r) {
    b = new QPushButton(caption, parent);
    b->setObjectName(name);
    place(b, r);
  };
  auto combo = [this](QComboBox*& c, const char* name, const QString& text, const Rect& r) {
    c = makeFilterBox(name, text, r.left, r.top, r.width, r.height);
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
  connect(HFG, &ui::FlexGrid::click, this, &RecordEditor::HFG_Click);
  connect(HFG, &ui::FlexGrid::dblClick, this, &RecordEditor::HFG_DblClick);
  connect(HFG, &ui::FlexGrid::keyMoved, this, [this](int key, Qt::KeyboardModifiers) { HFG_KeyMoved(key); });

  button(cmdPp, "cmdPp", QStringLiteral("列印"), this, w.cmdPp);
  button(cmdAdd, "cmdAdd", QStringLiteral("新增"), this, w.cmdAdd);
  button(cmdDel, "cmdDel", QStringLiteral("刪除"), this, w.cmdDel);
  lbf = new QLabel(this);
  lbf->setObjectName("lbf");
  place(lbf, w.lbf);
  behaviour_->buildStrip();
  button(Command1, "Command1", QStringLiteral("全文搜尋"), this, w.command1);
  button(Command3, "Command3", w.showAllCaption, this, w.command3);
  button(Command2, "Command2", QStringLiteral("整頁模式>>"), this, w.command2);
  connect(Command2, &QPushButton::clicked, this, &RecordEditor::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &RecordEditor::Command3_Click);
  connect(Command1, &QPushButton::clicked, this, [this] { SearchAllFields(workspace_.LastSearchText); });

  Frame1 = new QGroupBox(QStringLiteral("詳細資料"), this);
  Frame1->setObjectName("Frame1");
  place(Frame1, w.frame1);
  P1 = new QWidget(Frame1);
  P1->setObjectName("P1");
  placeTwips(P1, 120, 240, 7000, 4200);
  const int buttonsTop = w.frame1.height - 480;
  button(cmdEdit, "cmdEdit", QStringLiteral("修改"), Frame1, {7500, buttonsTop, 915, 315});
  button(cmdY, "cmdY", QStringLiteral("確定"), Frame1, {8550, buttonsTop, 915, 315});
  button(cmdN, "cmdN", QStringLiteral("取消"), Frame1, {9600, buttonsTop, 915, 315});
  behaviour_->buildFrame();
  T2->installEventFilter(this);
  // Enter moves on in every entry field but the filters and the type box, which only filter what they
  // take, and the remarks box, where it is a new line.
  QList<QWidget*> own{Combo1};
  for (QWidget* c : {static_cast<QWidget*>(Combo2), static_cast<QWidget*>(cbW), static_cast<QWidget*>(cbP),
                     static_cast<QWidget*>(cbTp)})
    if (c) own << c;
  own << behaviour_->keepEnter();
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

QComboBox* RecordEditor::makeFilterBox(const char* name, const QString& text, int left, int top, int width,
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

void RecordEditor::bindDetailMembers() {
  for (auto [member, name] : {std::pair{&T1, "T1"},
                              {&T2, "T2"},
                              {&T3, "T3"},
                              {&T8, "T8"},
                              {&T10, "T10"},
                              {&T11, "T11"},
                              {&T14, "T14"},
                              {&T15, "T15"},
                              {&T24, "T24"},
                              {&T34, "T34"}})
    *member = field<QLineEdit>(QString::fromLatin1(name));
  for (auto [member, name] : {std::pair{&cb1, "cb1"}, {&cb2, "cb2"}, {&cb3, "cb3"}, {&cbTp, "cbTp"}})
    *member = field<QComboBox>(QString::fromLatin1(name));
  T35 = field<QPlainTextEdit>("T35");
  T40 = field<QPlainTextEdit>("T40");
}

void RecordEditor::load() {
  const WindowSpec& w = windowSpec(book_);
  ui::resizeWindowTwips(this, w.width, w.simpleHeight);
  const QRect r = ui::windowRectTwips(this);
  // The toolbar's height below the top of the screen; ui::keepClear moves the window on when its title
  // bar would still reach the toolbar or a page would run off the screen.
  ui::moveWindowTwips(this, (ui::screenWidthTwips() - r.width()) / 2, 615);
  ui::keepClear(this);

  // Books open after the login; one loaded without the main database opens it as the other windows do.
  if (!shell::session().mainDatabase) {
    mdM::OpenMainDatabase(
        shell::askDatabaseFolder,
        [this](const QString& message) {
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

  behaviour_->loadTypes();
  LoadTypeFilter();
  SetListGridHeader();
  SetEditButtons(false);
  SetPageMode(false);
  behaviour_->loadLookups();
  if (commands(book_).opensRememberingFirstPrefix) state().RememberedPrefix = QStringLiteral("01");
  LoadByPrefix(QStringLiteral("01"));
  behaviour_->opened();
  if (cmd2Q) cmd2Q->setVisible(bool(onPick_));
  SetEditButtons(false);
}

void RecordEditor::SetPageMode(bool on) {
  const WindowSpec& w = windowSpec(book_);
  pageMode_ = on;
  Command2->setText(on ? QStringLiteral("簡單模式<<") : QStringLiteral("整頁模式>>"));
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
  resize(width(), ui::twipsToPixelsY(pageMode_ ? form.top + form.height + form.left : form.top));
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
    HFG->setColWidth(c, w.headerWidths[c]);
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
  return Listing::Listed;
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
  for (QWidget* b : {cmdAdd, cmdEdit, cmdDel, Command1, Command2, Command3}) b->setVisible(!editing);
  for (QWidget* b : {static_cast<QWidget*>(cmdY), static_cast<QWidget*>(cmdN), static_cast<QWidget*>(lbf)})
    b->setVisible(editing);
  if (shell::blocked(windowSpec(book_).editGate, shell::session().user.rights))
    for (QWidget* b : {cmdAdd, cmdEdit, cmdDel, cmdPp}) b->setVisible(false);
}

void RecordEditor::EnableDetailPanes(bool enabled) {
  for (QWidget* pane :
       {P1, P2, P3, P4, static_cast<QWidget*>(T35), static_cast<QWidget*>(Fm1), static_cast<QWidget*>(Fm2)})
    if (pane) pane->setEnabled(enabled);
  behaviour_->panesEnabled(enabled);
}

void RecordEditor::ShowSelected() { behaviour_->show(); }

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

void BookBehaviour::show() { w.fillSelected(false); }

void BookBehaviour::save() { w.storeRecord(); }

void BookBehaviour::loadList(const char* box, int list) {
  w.lookupInto(w.field<QComboBox>(QString::fromLatin1(box)),
               [this, list] { return w.store_->lookupList(list); });
}

void BookBehaviour::loadCompanyLists(int termsList) {
  w.LoadCityLists();
  w.lookupInto(w.field<QComboBox>("cb4"), [this] { return w.store_->staffNames(); });
  for (auto [box, list] : {std::pair{"cb5", 1}, {"cb6", 2}, {"cb7", termsList}}) loadList(box, list);
}

namespace {

// A stored pair "first;second" split at its first ";". A text without one (a row written by other
// means) is all second part, so storing it again gives ";text" rather than doubling it.
std::pair<QString, QString> splitPair(const QString& text) {
  const qsizetype i = text.indexOf(u';');
  if (i < 0) return {QString(), text};
  return {text.left(i), text.mid(i + 1)};
}

QString textOf(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return m->toPlainText();
  if (auto* k = qobject_cast<const KindBoxes*>(w)) return k->text();
  return {};
}

void setTextOf(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(text);
  else if (auto* c = qobject_cast<QComboBox*>(w))
    c->setEditText(text);
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
    m->setPlainText(text);
  else if (auto* k = qobject_cast<KindBoxes*>(w))
    k->setText(text);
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
  // The calendar opens at the stored date, so opening and closing it keeps that date.
  if (DTP1 && T34) {
    const QDate stored = text::parseRocDate(T34->text());
    if (stored.isValid()) DTP1->setValue(stored);
  }
  behaviour_->filled();
}

QStringList RecordEditor::fieldValues(bool trimInvoiceStreet) const {
  QStringList values(spec().fieldCount);
  for (const FieldSlot& f : slots_) {
    if (!f.second) {
      values[f.position] = textOf(f.first);
      continue;
    }
    QString second = textOf(f.second);
    if (trimInvoiceStreet && f.second->objectName() == QLatin1String("T7")) second = second.trimmed();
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
  for (QListWidget* links : {Lw, Lp})
    if (links) links->clear();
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
  behaviour_->addStarted();
  T2->setEnabled(true);
  T2->setFocus();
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
  if (T3) T3->setFocus();
  fillFields(*row);
  T1->setEnabled(false);
  T2->setEnabled(false);
  behaviour_->editStarted();
}

bool RecordEditor::eventFilter(QObject* watched, QEvent* event) {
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
  if (commands(book_).numberingRemembersPrefix) state().RememberedPrefix = *prefix;
  if (refuseWithoutDatabase()) return;
  try {
    T1->setText(nextNumber(*prefix, store_->numbersWithPrefix(*prefix)));
  } catch (const db::DbError& e) {
    showDbError(e);
  }
}

void RecordEditor::cmdY_Click() { behaviour_->save(); }

void RecordEditor::storeRecord() {
  const BookCommands& c = commands(book_);
  // A click from code leaves the focus in the name box: the record is numbered first all the same.
  if (T2->isEnabled() && focusWidget() == T2) assignNumber(T2->text());
  for (QLineEdit* required : {T1, T2, T3})
    if (!required || required->text().isEmpty()) {
      ui::msgBox(c.saveRefusal, ui::Buttons::OK, ui::Icon::Exclamation);
      return;
    }
  const bool adding = state().EditMode == QLatin1String("AddF");
  try {
    if (adding) {
      store_->add(fieldValues(false));
    } else if (!store_->update(T2->text(), fieldValues(true))) {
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

void RecordEditor::cmdN_Click() {
  SetEditButtons(false);
  EnableDetailPanes(false);
  HFG->setEnabled(true);
  if (commands(book_).editModeResetByCancel) state().EditMode.clear();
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

void RecordEditor::LoadCityLists() {
  if (!store_ || !cb1) return;
  try {
    const std::vector<City> cities = store_->cities();
    areaCodes_.clear();
    for (QComboBox* box : {cb1, cb2, cb3}) {
      if (!box) continue;  // staff: one city box
      box->clear();
      for (const City& c : cities) box->addItem(c.name);
      box->setCurrentIndex(-1);
    }
    for (const City& c : cities) areaCodes_ << c.areaCode;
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
  if (Command2->text() == QStringLiteral("整頁模式>>")) {
    if (state().SelectedName.isEmpty()) {
      ui::msgBox(spec().selectPrompt);
      return;
    }
    ShowSelected();
    SetPageMode(true);
    SetEditButtons(false);
    EnableDetailPanes(false);
  } else if (Command2->text() == QStringLiteral("簡單模式<<")) {
    SetPageMode(false);
  }
}

void RecordEditor::setTabOrders() {
  QWidget* previous = nullptr;
  for (const char* name : commands(book_).tabOrder) {
    QWidget* w = name == QLatin1String("HFG") ? HFG : field(QString::fromLatin1(name));
    if (!w) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

void RecordEditor::Command3_Click() {
  state().EditMode.clear();
  LoadCityLists();
  SetListGridHeader();
  SetPageMode(false);
  LoadByPrefix(commands(book_).showAllListsRemembered ? state().RememberedPrefix : QString());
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

void RecordEditor::cmd2Q_Click() {
  if (!onPick_) return;
  if (T2->text().isEmpty()) {
    ui::msgBox(spec().selectPrompt);
    return;
  }
  // No cell of a quotation may hold "|".
  auto cell = [](QString text) { return text.replace(u'|', u'｜'); };
  onPick_({cell(T2->text()), cell(cb2->currentText() + T8->text()), cell(T10->text() + T11->text()),
           cell(T14->text() + T15->text()), cell(T24->text())});
  close();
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

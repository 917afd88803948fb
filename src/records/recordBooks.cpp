#include "records/recordBooks.h"

#include <QFormLayout>
#include <memory>

#include "platform/db/db.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/windows.h"
#include "shell/OpenMainDatabase.h"
#include "shell/helpers.h"
#include "shell/mdM.h"
#include "shell/rights.h"
#include "shell/session.h"

namespace tavo::records {

using ui::placeTwips;

namespace {

// What differs between the three windows: captions, heights and places in twips.
struct Rect {
  int left, top, width, height;
};
struct WindowSpec {
  const char* objectName;
  QString caption;
  QString showAllCaption;
  int width, simpleHeight, pageHeight;
  Rect label1, combo1, combo2, cmdPp, hfg, cmdAdd, cmdDel, lbf, command1, command3, command2, frame1;
  int headerWidths[7];
  QString headers[7];
  ui::Icon noRowsIcon;
  shell::Gate editGate;
};

const WindowSpec& windowSpec(Book book) {
  static const WindowSpec specs[] = {
      {"frmCus",
       QStringLiteral("客戶資料"),
       QStringLiteral("全部客戶"),
       11100,
       3600,
       8400,
       {75, 75, 1000, 255},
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
       shell::Gate::CustomersEditHidden},
      {"frmPrv",
       QStringLiteral("廠商資料"),
       QStringLiteral("全部廠商"),
       11100,
       3500,
       8400,
       {150, 75, 900, 255},
       {1050, 0, 1920, 300},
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
       shell::Gate::VendorsEditHidden},
      {"frmSta",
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
       shell::Gate::StaffEditHidden},
  };
  return specs[int(book)];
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

BookState& bookState(Book book) {
  static BookState states[3];
  return states[int(book)];
}

QString& SelectedName(Book book) {
  static QString names[3];
  return book == Book::Vendors ? mdPro::SelectedVendor : names[int(book)];
}

RecordEditor::RecordEditor(Book book, QWidget* parent, std::function<void(const CustomerPick&)> onPick)
    : QWidget(parent), book_(book), onPick_(std::move(onPick)) {
  buildControls();
  load();
}

RecordEditor::~RecordEditor() = default;

void RecordEditor::buildControls() {
  const WindowSpec& w = windowSpec(book_);
  setObjectName(w.objectName);
  setWindowTitle(w.caption);
  auto button = [this](QPushButton*& b, const char* name, const QString& caption, QWidget* parent,
                       const Rect& r) {
    b = new QPushButton(caption, parent);
    b->setObjectName(name);
    place(b, r);
  };
  auto combo = [this](QComboBox*& c, const char* name, const QString& text, const Rect& r) {
    c = new QComboBox(this);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // Only an entry chosen from the list lists: a typed text that happens to match an entry stays typed.
    disconnect(c->lineEdit(), &QLineEdit::editingFinished, c, nullptr);
    disconnect(c->lineEdit(), &QLineEdit::returnPressed, c, nullptr);
    c->setEditText(text);
    place(c, r);
  };
  Label1 = new QLabel(QStringLiteral("搜尋條件:"), this);
  Label1->setObjectName(book_ == Book::Vendors ? "Label2" : "Label1");
  place(Label1, w.label1);
  combo(Combo1, "Combo1", QStringLiteral("編號"), w.combo1);
  QStringList prefixes;
  for (int i = 1; i <= 33; ++i) prefixes << QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'));
  for (char c = 'A'; c <= 'Z'; ++c) prefixes << QString(QChar(c));
  Combo1->addItems(prefixes);
  Combo1->setEditText(QStringLiteral("編號"));
  connect(Combo1, &QComboBox::activated, this, [this](int i) { LoadByPrefix(Combo1->itemText(i)); });
  if (book_ != Book::Staff) {
    combo(Combo2, "Combo2", QStringLiteral("分類"), w.combo2);
    connect(Combo2, &QComboBox::activated, this, [this](int i) { LoadByType(Combo2->itemText(i)); });
  }
  if (book_ == Book::Vendors) {
    combo(cbW, "cbW", QStringLiteral("工班"), {2925, 0, 1920, 300});
    combo(cbP, "cbP", QStringLiteral("材料"), {4800, 0, 1920, 300});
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
  if (book_ == Book::Customers) {
    button(cmd2Q, "cmd2Q", QStringLiteral("傳回報價單"), this, {6150, 2850, 1365, 315});
    connect(cmd2Q, &QPushButton::clicked, this, &RecordEditor::cmd2Q_Click);
  }
  button(Command1, "Command1", QStringLiteral("全文搜尋"), this, w.command1);
  button(Command3, "Command3", w.showAllCaption, this, w.command3);
  button(Command2, "Command2", QStringLiteral("整頁模式>>"), this, w.command2);
  connect(Command2, &QPushButton::clicked, this, &RecordEditor::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &RecordEditor::Command3_Click);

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
  if (book_ == Book::Customers) {
    auto* form = new QFormLayout(P1);
    auto field = [&](QLineEdit*& edit, const char* name, const QString& label) {
      edit = new QLineEdit(P1);
      edit->setObjectName(name);
      form->addRow(label, edit);
    };
    field(T2, "T2", QStringLiteral("客戶名稱:"));
    field(siteCity, "siteCity", QStringLiteral("施工地址(縣市):"));
    field(siteAddress, "siteAddress", QStringLiteral("施工地址:"));
    field(telArea, "telArea", QStringLiteral("電話1(區碼):"));
    field(telNumber, "telNumber", QStringLiteral("電話1:"));
    field(faxArea, "faxArea", QStringLiteral("傳真(區碼):"));
    field(faxNumber, "faxNumber", QStringLiteral("傳真:"));
    field(contact, "contact", QStringLiteral("連絡人:"));
  }
  QList<QWidget*> filters{Combo1};
  for (QWidget* c : {static_cast<QWidget*>(Combo2), static_cast<QWidget*>(cbW), static_cast<QWidget*>(cbP)})
    if (c) filters << c;
  ui::applyFieldConventions(this, filters);
}

void RecordEditor::load() {
  const WindowSpec& w = windowSpec(book_);
  ui::resizeWindowTwips(this, w.width, w.simpleHeight);
  const QRect r = ui::windowRectTwips(this);
  ui::moveWindowTwips(this, (ui::screenWidthTwips() - r.width()) / 2, 615);

  // Books open after the login; one loaded without the main database opens it as the other windows do.
  if (!shell::session().mainDatabase) {
    mdM::OpenMainDatabase(
        [](const QString& prompt) -> std::optional<QString> {
          const QString answer = ui::inputBox(prompt);
          if (answer.isEmpty()) return std::nullopt;
          return answer;
        },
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

  // The book's lookup loaders (detail boxes, cities, staff names, industries, regions, terms) join here
  // with the book's detail frame.
  if (store_ && Combo2) {
    try {
      const QStringList types = store_->typeFilter();
      Combo2->clear();
      Combo2->addItems(types);
      Combo2->setEditText(QStringLiteral("分類"));
    } catch (const db::DbError& e) {
      showDbError(e);
    }
  }
  SetListGridHeader();
  SetEditButtons(false);
  SetPageMode(false);
  if (book_ == Book::Vendors) bookState(book_).RememberedPrefix = QStringLiteral("01");
  LoadByPrefix(QStringLiteral("01"));
  if (book_ == Book::Vendors && store_) {
    // Crew and material filters keep their entries when the library's list is empty.
    const struct {
      QComboBox* box;
      int list;
      QString text;
    } filters[] = {{cbW, 6, QStringLiteral("工班")}, {cbP, 7, QStringLiteral("材料")}};
    for (const auto& f : filters) {
      try {
        const QStringList entries = store_->lookupList(f.list);
        if (entries.isEmpty()) continue;
        f.box->clear();
        f.box->addItems(entries);
        f.box->setEditText(f.text);
      } catch (const db::DbError& e) {
        showDbError(e);
      }
    }
  }
  if (cmd2Q) cmd2Q->setVisible(bool(onPick_));
  SetEditButtons(false);
}

void RecordEditor::SetPageMode(bool on) {
  const WindowSpec& w = windowSpec(book_);
  pageMode_ = on;
  Command2->setText(on ? QStringLiteral("簡單模式<<") : QStringLiteral("整頁模式>>"));
  ui::resizeWindowTwips(this, w.width, on ? w.pageHeight : w.simpleHeight);
}

void RecordEditor::SetListGridHeader() {
  const WindowSpec& w = windowSpec(book_);
  if (book_ != Book::Staff) HFG->setRow(0);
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

void RecordEditor::LoadByPrefix(const QString& prefix) {
  HiddenWhileFilling hidden(HFG);
  if (refuseWithoutDatabase()) return;
  try {
    model_->reload();
  } catch (const db::DbError& e) {
    HFG->show();
    showDbError(e);
    return;
  }
  walkPrefixes(*prefixFilter_, prefix);
  if (prefixFilter_->rowCount() == 0) {
    HFG->show();
    ui::msgBox(QStringLiteral("所選編號無記錄"), ui::Buttons::OK, windowSpec(book_).noRowsIcon);
    Combo1->setEditText(QStringLiteral("編號"));
    return;
  }
  fillGrid(*prefixFilter_);
  Combo1->setEditText(prefixOfNumber(HFG->textMatrix(1, 1)));
}

void RecordEditor::LoadByType(const QString& type) {
  HiddenWhileFilling hidden(HFG);
  if (refuseWithoutDatabase()) return;
  try {
    model_->reload();
  } catch (const db::DbError& e) {
    HFG->show();
    showDbError(e);
    return;
  }
  typeFilter_->setType(type);
  if (typeFilter_->rowCount() == 0) {
    HFG->show();
    ui::msgBox(QStringLiteral("所選分類無記錄"), ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  fillGrid(*typeFilter_);
}

void RecordEditor::SetEditButtons(bool editing) {
  for (QWidget* b : {cmdAdd, cmdEdit, cmdDel, Command1, Command2, Command3}) b->setVisible(!editing);
  for (QWidget* b : {static_cast<QWidget*>(cmdY), static_cast<QWidget*>(cmdN), static_cast<QWidget*>(lbf)})
    b->setVisible(editing);
  if (shell::blocked(windowSpec(book_).editGate, shell::session().user.rights))
    for (QWidget* b : {cmdAdd, cmdEdit, cmdDel, cmdPp}) b->setVisible(false);
}

void RecordEditor::EnableDetailPanes(bool enabled) { P1->setEnabled(enabled); }

void RecordEditor::ShowSelected() {
  const QString name = SelectedName(book_);
  if (name.isEmpty() || !store_ || book_ != Book::Customers) return;
  std::optional<QStringList> row;
  try {
    row = store_->read(name);
  } catch (const db::DbError& e) {
    showDbError(e);
    return;
  }
  if (!row) return;
  const QStringList& f = *row;
  T2->setText(f.value(1));
  siteCity->setText(shell::PairFirst(f.value(7)));
  siteAddress->setText(shell::PairSecond(f.value(7)));
  telArea->setText(shell::PairFirst(f.value(9)));
  telNumber->setText(shell::PairSecond(f.value(9)));
  faxArea->setText(shell::PairFirst(f.value(11)));
  faxNumber->setText(shell::PairSecond(f.value(11)));
  contact->setText(f.value(18));
}

void RecordEditor::Command2_Click() {
  if (Command2->text() == QStringLiteral("整頁模式>>")) {
    if (SelectedName(book_).isEmpty()) {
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

void RecordEditor::Command3_Click() {
  bookState(book_).EditMode.clear();
  SetListGridHeader();
  SetPageMode(false);
  LoadByPrefix(book_ == Book::Staff ? bookState(book_).RememberedPrefix : QString());
}

int RecordEditor::nameColumn() const { return HFG->cols() == 3 ? 1 : 2; }

bool RecordEditor::selectRow(int row) {
  if (row < HFG->fixedRows() || row >= HFG->rows()) return false;
  SelectedName(book_) = HFG->textMatrix(row, nameColumn());
  return true;
}

void RecordEditor::HFG_Click() {
  if (selectRow(HFG->mouseRow())) ShowSelected();
}

void RecordEditor::HFG_DblClick() {
  if (!selectRow(HFG->mouseRow())) return;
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
  auto cell = [](QString text) { return text.replace(u'|', u'｜'); };
  onPick_({cell(T2->text()), cell(siteCity->text() + siteAddress->text()),
           cell(telArea->text() + telNumber->text()), cell(faxArea->text() + faxNumber->text()),
           cell(contact->text())});
  close();
}

namespace {
QWidget* make(Book book) {
  auto* w = new RecordEditor(book);
  w->setAttribute(Qt::WA_DeleteOnClose);
  return w;
}
}  // namespace

QWidget* makeCustomerBook() { return make(Book::Customers); }
QWidget* makeVendorBook() { return make(Book::Vendors); }
QWidget* makeStaffBook() { return make(Book::Staff); }

std::optional<CustomerPick> pickCustomer() {
  std::optional<CustomerPick> answer;
  // Gone when the pick returns, with its pop-ups, rather than at the next turn of the event loop.
  RecordEditor book(Book::Customers, nullptr, [&answer](const CustomerPick& pick) { answer = pick; });
  ui::showModal(&book);
  return answer;
}

}  // namespace tavo::records

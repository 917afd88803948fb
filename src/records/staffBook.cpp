// One table gives every control of a field in ascending position; the show, the edit load and the store
// all walk it.
#include "records/staffBook.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "records/core/recordstore.h"
#include "records/frmPrt.h"
#include "shell/core/login.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"

namespace tavo::records {

namespace {

using pane::Kind;

struct ControlSpec {
  int position;
  const char* name;
  Kind kind;
  int left, top, width, height;  // twips in P1; the remarks box in Frame1
  const char* label;             // beside the first control of a field; none for the second of a pair
};

// clang-format off
const ControlSpec kStaffControls[] = {
    {0, "T1", Kind::Line, 900, 75, 990, 270, "員工編號:"},
    {1, "T2", Kind::Line, 2850, 75, 2115, 270, "中文姓名:"},
    {2, "T3", Kind::Line, 7425, 75, 3015, 270, "英文姓名:   (使用者名稱)"},
    {3, "T4", Kind::Line, 7425, 450, 990, 270, "部門:"},
    {4, "T8", Kind::Line, 900, 825, 1815, 270, "身分字號:"},
    {5, "cb1", Kind::Combo, 900, 450, 990, 315, "住家地址:"},
    {5, "T5", Kind::Line, 1875, 450, 3090, 270, nullptr},
    {6, "T6", Kind::Line, 6075, 450, 765, 270, "郵遞區號:"},
    {7, "T9", Kind::Line, 900, 1200, 4065, 270, "電子郵件:"},
    {8, "T10", Kind::Line, 6075, 825, 465, 270, "住家電話:"},
    {8, "T11", Kind::Line, 6525, 825, 1365, 270, nullptr},
    {9, "T12", Kind::Line, 6075, 1200, 1815, 270, "行動電話:"},
    {10, "T13", Kind::Line, 9075, 825, 1065, 270, "生日:"},
    {11, "T14", Kind::Line, 9075, 1200, 1065, 270, "僱用日期:"},
    {12, "T15", Kind::Line, 3300, 825, 1665, 270, "薪水:"},
    {13, "T16", Kind::Line, 1500, 1575, 3465, 270, "緊急連絡人姓名:"},
    {14, "T17", Kind::Line, 6675, 1575, 465, 270, "緊急連絡人電話:"},
    {14, "T18", Kind::Line, 7125, 1575, 1365, 270, nullptr},
    {15, "T19", Kind::Memo, 75, 2550, 4665, 2145, nullptr},
    {18, "T20", Kind::Line, 9075, 450, 1365, 270, "職稱:"},
};
// clang-format on

// The password frame's controls, shown while it is open; 密碼設定 shows while it is closed.
struct PasswordControl {
  const char* label;
  const char* labelName;
  int labelLeft;
  const char* box;
  int left, top;
};
const PasswordControl kPasswordBoxes[] = {
    {"原始密碼: ", "lbOp", 75, "txtOp", 975, 300},
    {"新  密  碼: ", "lbNp", 90, "txtNp", 990, 945},
    {"確定密碼 : ", "lbCp", 90, "txtCp", 990, 1545},
};

// Ctrl+Enter in a multi-line box whose Enter moves on starts a new line there.
class CtrlEnterNewLine : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
      return false;
    static_cast<QPlainTextEdit*>(watched)->insertPlainText(QStringLiteral("\n"));
    return true;
  }
};

QFont boxFont(double points) {
  QFont f(QStringLiteral("新細明體"));
  f.setPointSizeF(points);
  return f;
}

void showError(const db::DbError& e) {
  ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Critical);
}

const char* const kTabOrder[] = {
    "Command1", "HFG", "Command2", "T2",    "T3",    "T4",      "T20",      "cb1",      "T5",     "T6",
    "DTP1",     "T8",  "T15",      "T10",   "T11",   "DTP2",    "T9",       "T12",      "T16",    "T17",
    "T18",      "T19", "cmdY",     "cmdN",  "T1",    "cmdAdd",  "cmdDel",   "Command3", "Combo1", "T14",
    "cmdEdit",  "T13", "txtOp",    "txtNp", "txtCp", "cmdPass", "cmdPaSet", "cmdCnC",   "cmdPp"};

}  // namespace

std::unique_ptr<RecordBook> staffBook(BookHost& host) { return std::make_unique<StaffBook>(host); }

std::span<const char* const> StaffBook::tabOrder() const { return kTabOrder; }

void StaffBook::print() { showColumnChooser(Book::Staff, &host.widget()); }

void StaffBook::buildFrame() {
  QGroupBox* Frame1 = host.frame();
  QWidget* window = &host.widget();
  P1 = new QWidget(Frame1);
  P1->setObjectName("P1");
  // Below the editing buttons, as the panes of the other books.
  P1->lower();
  ui::placeTwips(P1, 75, 225, 10575, 2055);
  for (const ControlSpec& c : kStaffControls) {
    QWidget* parent = c.kind == Kind::Memo ? static_cast<QWidget*>(Frame1) : P1;
    QWidget* made = pane::makeControl(c.kind, parent);
    made->setFont(boxFont(c.kind == Kind::Memo ? 12 : 9.75));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(made)) {
      // Enter moves on as in every other box; Ctrl+Enter starts a new line.
      memo->setTabChangesFocus(true);
      ui::enterMovesToNextField(memo);
      memo->installEventFilter(new CtrlEnterNewLine(memo));
    }
    host.addField({c.position, c.name, c.kind, 0, c.left, c.top, c.width, c.height, c.label}, made);
  }
  auto* remarks = new QLabel(QStringLiteral("備註:"), Frame1);
  ui::placeTwips(remarks, 75, 2325, 500, 240);
  auto* hint = new QLabel(QStringLiteral("(換行請按 Ctrl+Enter)"), Frame1);
  ui::placeTwips(hint, 600, 2325, 2200, 240);
  const BookHost::EditButtons buttons = host.editButtons();
  ui::placeTwips(buttons.edit, 9720, 2655, 915, 315);
  ui::placeTwips(buttons.save, 9720, 3825, 915, 315);
  ui::placeTwips(buttons.cancel, 9720, 4320, 915, 315);
  for (auto [member, name] : {std::pair{&T3, "T3"}, {&T10, "T10"}, {&T13, "T13"}, {&T14, "T14"}})
    *member = control<QLineEdit>(name);
  T19 = control<QPlainTextEdit>("T19");
  cityBoxes_ = {control<QComboBox>("cb1")};
  // 薪水 is an amount: typed as the program's other number boxes take one.
  ui::takeNumbersOnly(control<QLineEdit>("T15"));
  // The number and the two dates are the program's to fill: never enabled.
  for (QLineEdit* own : {control<QLineEdit>("T1"), T13, T14}) own->setEnabled(false);

  struct {
    ui::DatePicker*& picker;
    const char* name;
    int top;
    QLineEdit* box;
  } pickers[] = {{DTP1, "DTP1", 825, T13}, {DTP2, "DTP2", 1200, T14}};
  for (const auto& p : pickers) {
    auto* picker = p.picker = pane::datePicker(P1, p.name, 10125, p.top);
    QLineEdit* box = p.box;
    // Written at every close, changed date or not.
    QObject::connect(picker, &ui::DatePicker::closeUp, window,
                     [picker, box] { box->setText(text::rocDate(picker->value())); });
  }

  // A city picked from the list gives its area code to the home and emergency telephones.
  onCityPicked([this, emergency = control<QLineEdit>("T17")](int i) {
    const QString code = areaCodes_.value(i);
    T10->setText(code);
    emergency->setText(code);
  });

  auto* frame3 = new QGroupBox(QStringLiteral("密碼設定"), Frame1);
  frame3->setObjectName("Frame3");
  ui::placeTwips(frame3, 4815, 2475, 4875, 2190);
  auto* paSet = new QPushButton(QStringLiteral("密碼設定"), frame3);
  paSet->setObjectName("cmdPaSet");
  ui::placeTwips(paSet, 2475, 270, 2340, 390);
  for (const PasswordControl& p : kPasswordBoxes) {
    auto* label = new QLabel(QString::fromUtf8(p.label), frame3);
    label->setObjectName(p.labelName);
    label->adjustSize();
    label->move(ui::twipsToPixelsX(p.labelLeft), ui::twipsToPixelsY(p.top));
    auto* box = new QLineEdit(frame3);
    box->setObjectName(p.box);
    box->setFont(boxFont(9.75));
    box->setEchoMode(QLineEdit::Password);
    ui::placeTwips(box, p.left, p.top, 1440, 270);
  }
  for (auto [member, name] : {std::pair{&txtOp, "txtOp"}, {&txtNp, "txtNp"}, {&txtCp, "txtCp"}})
    *member = control<QLineEdit>(name);
  auto* pass = new QPushButton(QStringLiteral("變更"), frame3);
  pass->setObjectName("cmdPass");
  ui::placeTwips(pass, 2490, 1395, 1140, 390);
  auto* cancel = new QPushButton(QStringLiteral("取消變更"), frame3);
  cancel->setObjectName("cmdCnC");
  ui::placeTwips(cancel, 3660, 1395, 1140, 390);
  QObject::connect(paSet, &QPushButton::clicked, window, [this] { openPasswordFrame(); });
  QObject::connect(pass, &QPushButton::clicked, window, [this] { changePassword(); });
  QObject::connect(cancel, &QPushButton::clicked, window, [this] { cancelPasswordChange(); });
  showPasswordFrame(false);
}

void StaffBook::filled() {
  pane::pickerFollows(DTP1, T13);
  pane::pickerFollows(DTP2, T14);
}

bool StaffBook::saveEmployee() {
  QLineEdit *T1 = host.numberBox(), *T2 = host.nameBox();
  host.numberFromFocusedName();
  for (QLineEdit* required : {T3, T2, T1})
    if (required->text().isEmpty()) {
      ui::msgBox(QStringLiteral("請輸入員工中文姓名 & 英文名"), ui::Buttons::OK, ui::Icon::Exclamation);
      return false;
    }
  const QString mode = host.editMode();
  const bool adding = mode == QLatin1String("AddF"), editing = mode == QLatin1String("EditF");
  if (adding || editing) {
    // The super user's id would make an employee who can never log in under it, and a second row
    // answering to the id.
    if (T3->text().compare(shell::kSuperUserId, Qt::CaseInsensitive) == 0) {
      ui::msgBox(QStringLiteral("不可使用此英文名稱"));
      T3->setFocus();
      T3->selectAll();
      return false;
    }
    if (host.refuseWithoutDatabase()) return false;
    try {
      if (adding) {
        host.store()->add(host.fieldValues(nullptr));
      } else if (!host.store()->update(T2->text(), host.fieldValues(nullptr))) {
        ui::msgBox(host.selectPrompt());
        return false;
      }
    } catch (const db::DbError& e) {
      if (e.number() == db::err::DuplicateKey)  // the store names the box whose value is taken
        ui::msgBox(e.description(), ui::Buttons::OK, ui::Icon::Exclamation);
      else
        ui::msgBox(e.description());
      return false;
    }
  }
  host.browseAfterStore();
  return true;
}

void StaffBook::showPasswordFrame(bool open) {
  for (const char* name : {"cmdPass", "cmdCnC", "lbOp", "txtOp", "lbNp", "txtNp", "lbCp", "txtCp"})
    control(name)->setVisible(open);
  control("cmdPaSet")->setVisible(!open);
}

void StaffBook::openPasswordFrame() {
  for (QLineEdit* required : {host.numberBox(), host.nameBox(), T3})
    if (required->text().isEmpty()) {
      ui::msgBox(QStringLiteral("請先填入中文姓名與英文姓名"), ui::Buttons::OK, ui::Icon::Exclamation);
      return;
    }
  const QString mode = host.editMode();
  if (!mode.isEmpty()) {
    // An add that stored nothing leaves no employee of its own to set a password for: the name may
    // belong to someone else.
    if (!saveEmployee() && mode == QLatin1String("AddF")) return;
  }
  showPasswordFrame(true);
  // The typing goes into the frame, never into the search box that had the focus: into 新密碼, or into
  // 原始密碼 first when the employee has a password that must be typed before it can change.
  bool hasPassword = false;
  try {
    hasPassword = host.store() && host.store()->staffHasPassword(host.nameBox()->text());
  } catch (const db::DbError&) {
    // The change itself says what is wrong with the database.
  }
  (hasPassword ? txtOp : txtNp)->setFocus(Qt::OtherFocusReason);
  // On a short screen the book scrolls: the frame is brought into view whole.
  QWidget* frame = control("Frame3");
  for (QWidget* p = frame->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(frame, 0, 0);
}

void StaffBook::changePassword() {
  if (host.refuseWithoutDatabase()) return;
  QLineEdit *op = txtOp, *np = txtNp, *cp = txtCp;
  PasswordChange outcome;
  try {
    outcome = host.store()->changeStaffPassword(
        host.nameBox()->text(), op->text(), np->text(), cp->text(),
        shell::hasRight(shell::session().user.rights, int(shell::Right::StaffEdit)));
  } catch (const db::DbError& e) {
    showError(e);
    return;
  } catch (const std::exception& e) {
    ui::msgBox(QString::fromLocal8Bit(e.what()), ui::Buttons::OK, ui::Icon::Critical);
    return;
  }
  const char* refusal = nullptr;
  switch (outcome) {
    case PasswordChange::Changed:
      break;
    case PasswordChange::WrongPassword:
      refusal = "密碼錯誤";
      break;
    case PasswordChange::NoStaffEditRight:
      refusal = "您沒有修改員工資料的權限";
      break;
    case PasswordChange::ConfirmationDiffers:
      refusal = "新密碼與確定密碼不同";
      break;
    case PasswordChange::EmptyPassword:
      refusal = "新密碼不可空白\r\n請重新輸入新密碼 和 確定密碼";
      break;
  }
  if (refusal) {
    ui::msgBox(QString::fromUtf8(refusal), ui::Buttons::OK, ui::Icon::Exclamation);
    for (QLineEdit* box : {op, np, cp}) box->clear();
    return;
  }
  cancelPasswordChange();
  ui::msgBox(QStringLiteral("密碼變更完成\r\n下次請使用新密碼登入"));
}

void StaffBook::cancelPasswordChange() {
  for (QLineEdit* box : {txtOp, txtNp, txtCp}) box->clear();
  showPasswordFrame(false);
}

}  // namespace tavo::records

// The staff book: its detail frame and commands, the boxes of an employee by field position, the two date
// pickers, the save with its reserved login name, and the password frame 密碼設定. One table gives every
// control of a field in ascending position; the show, the edit load and the store all walk it. The
// stored password is never read into the window: the frame sends what is typed to the store, which
// checks it against the stored hash and keeps only a new hash.
#include <QKeyEvent>
#include <QLabel>

#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/windows.h"
#include "records/bookbehaviour.h"
#include "records/detailpane.h"
#include "records/recordBooks.h"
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

}  // namespace

class StaffBook : public BookBehaviour {
 public:
  using BookBehaviour::BookBehaviour;

  void buildFrame() override;
  void loadLookups() override { w.LoadCityLists(); }
  // Showing and loading read no stored password; a show that finds no row leaves the pane as it was.
  void show() override { w.fillSelected(true); }
  void save() override { saveEmployee(); }
  // The birthday and hire-date pickers start at the stored dates.
  void filled() override;
  void panesEnabled(bool enabled) override { w.field("T19")->setEnabled(enabled); }

 private:
  // Stores the employee being added or edited (in any other mode stores nothing) and returns to
  // browsing with every employee listed; false when a missing field, the super user's id as English
  // name, or a database error stopped it (shown, the mode and the boxes kept).
  bool saveEmployee();
  // The password frame Frame3: opens (storing a pending employee first), changes the password of the
  // employee T2 names (stored as a salted hash), or closes with its three boxes emptied.
  void showPasswordFrame(bool open);
  void openPasswordFrame();
  void changePassword();
  void cancelPasswordChange();
};

std::unique_ptr<BookBehaviour> staffBehaviour(RecordEditor& editor) {
  return std::make_unique<StaffBook>(editor);
}

void StaffBook::buildFrame() {
  QGroupBox* Frame1 = w.Frame1;
  QWidget* P1 = w.P1;
  ui::placeTwips(P1, 75, 225, 10575, 2055);
  for (const ControlSpec& c : kStaffControls) {
    QWidget* parent = c.kind == Kind::Memo ? static_cast<QWidget*>(Frame1) : P1;
    QWidget* control = pane::makeControl(c.kind, parent);
    control->setFont(boxFont(c.kind == Kind::Memo ? 12 : 9.75));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
      // Enter moves on as in every other box; Ctrl+Enter starts a new line.
      memo->setTabChangesFocus(true);
      ui::enterMovesToNextField(memo);
      memo->installEventFilter(new CtrlEnterNewLine(memo));
    }
    w.addField({c.position, c.name, c.kind, 0, c.left, c.top, c.width, c.height, c.label}, control);
  }
  auto* remarks = new QLabel(QStringLiteral("備註:"), Frame1);
  ui::placeTwips(remarks, 75, 2325, 500, 240);
  auto* hint = new QLabel(QStringLiteral("(換行請按 Ctrl+Enter)"), Frame1);
  ui::placeTwips(hint, 600, 2325, 2200, 240);
  ui::placeTwips(w.cmdEdit, 9720, 2655, 915, 315);
  ui::placeTwips(w.cmdY, 9720, 3825, 915, 315);
  ui::placeTwips(w.cmdN, 9720, 4320, 915, 315);
  w.bindDetailMembers();
  // 薪水 is an amount: typed as the program's other number boxes take one.
  ui::takeNumbersOnly(w.field<QLineEdit>("T15"));
  // The number and the two dates are the program's to fill: never enabled.
  for (QLineEdit* own : {w.T1, w.field<QLineEdit>("T13"), w.T14}) own->setEnabled(false);

  struct {
    const char* name;
    int top;
    const char* box;
  } pickers[] = {{"DTP1", 825, "T13"}, {"DTP2", 1200, "T14"}};
  for (const auto& p : pickers) {
    auto* picker = pane::datePicker(P1, p.name, 10125, p.top);
    QLineEdit* box = w.field<QLineEdit>(p.box);
    // Written at every close, changed date or not.
    QObject::connect(picker, &ui::DatePicker::closeUp, &w,
                     [picker, box] { box->setText(text::rocDate(picker->value())); });
  }
  w.DTP1 = w.field<ui::DatePicker>("DTP1");

  // A city picked from the list gives its area code to the home and emergency telephones, then the
  // focus moves on. A typed city, even one of the list, copies nothing.
  QComboBox* cb1 = w.cb1;
  QObject::disconnect(cb1->lineEdit(), &QLineEdit::editingFinished, cb1, nullptr);
  QObject::disconnect(cb1->lineEdit(), &QLineEdit::returnPressed, cb1, nullptr);
  QObject::connect(cb1, &QComboBox::activated, &w, [this](int i) {
    const QString code = w.areaCodes_.value(i);
    w.T10->setText(code);
    w.field<QLineEdit>("T17")->setText(code);
    w.cb1->setFocus();
    w.focusNextChild();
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
  auto* pass = new QPushButton(QStringLiteral("變更"), frame3);
  pass->setObjectName("cmdPass");
  ui::placeTwips(pass, 2490, 1395, 1140, 390);
  auto* cancel = new QPushButton(QStringLiteral("取消變更"), frame3);
  cancel->setObjectName("cmdCnC");
  ui::placeTwips(cancel, 3660, 1395, 1140, 390);
  QObject::connect(paSet, &QPushButton::clicked, &w, [this] { openPasswordFrame(); });
  QObject::connect(pass, &QPushButton::clicked, &w, [this] { changePassword(); });
  QObject::connect(cancel, &QPushButton::clicked, &w, [this] { cancelPasswordChange(); });
  showPasswordFrame(false);
}

void StaffBook::filled() {
  for (auto [picker, box] : {std::pair{"DTP1", "T13"}, std::pair{"DTP2", "T14"}}) {
    const QDate stored = text::parseRocDate(w.field<QLineEdit>(box)->text());
    if (stored.isValid()) w.field<ui::DatePicker>(picker)->setValue(stored);
  }
}

bool StaffBook::saveEmployee() {
  QLineEdit *T1 = w.T1, *T2 = w.T2, *T3 = w.T3;
  // A click from code leaves the focus in the name box: the employee is numbered first all the same.
  if (T2->isEnabled() && w.focusWidget() == T2) w.assignNumber(T2->text());
  for (QLineEdit* required : {T3, T2, T1})
    if (required->text().isEmpty()) {
      ui::msgBox(QStringLiteral("請輸入員工中文姓名 & 英文名"), ui::Buttons::OK, ui::Icon::Exclamation);
      return false;
    }
  QString& mode = w.state().EditMode;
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
    if (w.refuseWithoutDatabase()) return false;
    try {
      if (adding) {
        w.store_->add(w.fieldValues(false));
      } else if (!w.store_->update(T2->text(), w.fieldValues(false))) {
        ui::msgBox(w.spec().selectPrompt);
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
  w.SetEditButtons(false);
  w.LoadByPrefix(w.state().RememberedPrefix);
  w.EnableDetailPanes(false);
  w.HFG->setEnabled(true);
  mode.clear();
  w.SetListGridHeader();
  return true;
}

void StaffBook::showPasswordFrame(bool open) {
  for (const char* name : {"cmdPass", "cmdCnC", "lbOp", "txtOp", "lbNp", "txtNp", "lbCp", "txtCp"})
    w.field(name)->setVisible(open);
  w.field("cmdPaSet")->setVisible(!open);
}

void StaffBook::openPasswordFrame() {
  for (QLineEdit* required : {w.T1, w.T2, w.T3})
    if (required->text().isEmpty()) {
      ui::msgBox(QStringLiteral("請先填入中文姓名與英文姓名"), ui::Buttons::OK, ui::Icon::Exclamation);
      return;
    }
  const QString mode = w.state().EditMode;
  if (!mode.isEmpty()) {
    // An add that stored nothing leaves no employee of its own to set a password for: the name may
    // belong to someone else.
    if (!saveEmployee() && mode == QLatin1String("AddF")) return;
  }
  showPasswordFrame(true);
}

void StaffBook::changePassword() {
  if (w.refuseWithoutDatabase()) return;
  auto* op = w.field<QLineEdit>("txtOp");
  auto* np = w.field<QLineEdit>("txtNp");
  auto* cp = w.field<QLineEdit>("txtCp");
  PasswordChange outcome;
  try {
    outcome = w.store_->changeStaffPassword(
        w.T2->text(), op->text(), np->text(), cp->text(),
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
  for (const char* name : {"txtOp", "txtNp", "txtCp"}) w.field<QLineEdit>(name)->clear();
  showPasswordFrame(false);
}

}  // namespace tavo::records

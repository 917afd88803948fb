// One table gives every control of a field with its place, in ascending field position; the show, the
// edit load and the store all walk it, so a field can never be shown from one box and stored from another.
#include "records/customerBook.h"

#include <QGroupBox>
#include <QLabel>

#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "records/frmPsel.h"

namespace tavo::records {

namespace {

using pane::ControlSpec;
using pane::Kind;
// The values index the holders array in buildFrame in this order, P1 to P4 and then Frame1; each
// ControlSpec's pane field holds one of them.
enum Pane { InP1, InP2, InP3, InP4, InFrame };

// clang-format off
const ControlSpec kCustomerControls[] = {
    {0, "T1", Kind::Line, InP1, 975, 90, 855, 270, "客戶編號:"},
    {1, "T2", Kind::Line, InP1, 2700, 75, 2700, 270, "客戶名稱:"},
    {2, "T3", Kind::Line, InP1, 6375, 75, 1515, 270, "客戶代號:"},
    {3, "T4", Kind::Line, InP1, 975, 1575, 1140, 315, "統一編號:"},
    {4, "cb1", Kind::Combo, InP1, 975, 450, 915, 300, "公司地址:"},
    {4, "T5", Kind::Line, InP1, 1875, 450, 3540, 270, nullptr},
    {5, "T6", Kind::Line, InP1, 6600, 450, 1290, 270, "郵遞區號:"},
    {6, "cb3", Kind::Combo, InP1, 975, 1200, 915, 300, "發票地址:"},
    {6, "T7", Kind::Line, InP1, 1875, 1200, 3540, 270, nullptr},
    {7, "cb2", Kind::Combo, InP1, 975, 825, 915, 300, "施工地址:"},
    {7, "T8", Kind::Line, InP1, 1875, 825, 3540, 270, nullptr},
    {8, "T9", Kind::Line, InP1, 3000, 1575, 2415, 270, "電子郵件:"},
    {9, "T10", Kind::Line, InP1, 6150, 825, 465, 270, "電話1:"},
    {9, "T11", Kind::Line, InP1, 6600, 825, 1290, 270, nullptr},
    {10, "T12", Kind::Line, InP1, 6150, 1200, 465, 270, "電話2:"},
    {10, "T13", Kind::Line, InP1, 6600, 1200, 1290, 270, nullptr},
    {11, "T14", Kind::Line, InP1, 6150, 1575, 465, 270, "傳真:"},
    {11, "T15", Kind::Line, InP1, 6600, 1575, 1290, 270, nullptr},
    {12, "T16", Kind::Line, InP2, 1500, 75, 1665, 270, "負        責        人:"},
    {13, "T17", Kind::Line, InP2, 1500, 375, 1665, 270, "負責人身分證號:"},
    {14, "T18", Kind::Line, InP2, 1500, 675, 465, 270, "負責人公司電話:"},
    {14, "T19", Kind::Line, InP2, 1950, 675, 1215, 270, nullptr},
    {15, "T20", Kind::Line, InP2, 1500, 975, 1665, 270, "負責人大哥大:"},
    {16, "T21", Kind::Line, InP2, 1500, 1275, 465, 270, "負責人住家電話:"},
    {16, "T22", Kind::Line, InP2, 1950, 1275, 1215, 270, nullptr},
    {17, "T23", Kind::Line, InP2, 1500, 1575, 1665, 270, "負責人職稱:"},
    {18, "T24", Kind::Line, InP4, 1425, 0, 1965, 270, "連       絡       人:"},
    {19, "T25", Kind::Line, InP4, 1425, 300, 465, 270, "連絡人公司電話:"},
    {19, "T26", Kind::Line, InP4, 1875, 300, 1515, 270, nullptr},
    {20, "T27", Kind::Line, InP4, 1425, 600, 1965, 270, "連絡人大哥大:"},
    {21, "T28", Kind::Line, InP4, 1425, 900, 1965, 270, "連絡人職稱:"},
    {22, "T29", Kind::Line, InP1, 8925, 75, 1440, 270, "介紹人:"},
    {23, "cb4", Kind::Combo, InP1, 8925, 375, 1440, 300, "負責業務:"},
    {24, "T30", Kind::Line, InP3, 1050, 75, 1890, 270, "會計人員:"},
    {25, "T31", Kind::Line, InP3, 1050, 375, 1890, 315, "會計職稱:"},
    {26, "T32", Kind::Line, InP3, 1050, 750, 465, 270, "會計電話:"},
    {26, "T33", Kind::Line, InP3, 1500, 750, 1440, 270, nullptr},
    {27, "cb6", Kind::Combo, InP1, 8925, 975, 1440, 300, "地區性:"},
    {28, "cb5", Kind::Combo, InP1, 8925, 675, 1440, 300, "行業別:"},
    {29, "T34", Kind::Line, InP1, 8925, 1275, 1140, 270, "登錄日期:"},
    {30, "T36", Kind::Line, InP3, 1050, 1425, 1890, 270, "結帳日:"},
    {31, "T37", Kind::Line, InP3, 1050, 1725, 1890, 270, "請款日:"},
    {32, "cb7", Kind::Combo, InP3, 1050, 1050, 1890, 300, "收款方式:"},
    {33, "T35", Kind::Memo, InFrame, 6975, 3825, 2790, 765, nullptr},
    {34, "cbTp", Kind::Combo, InP1, 8400, 1650, 1755, 300, nullptr},
};
// clang-format on

const char* const kTabOrder[] = {
    "Command1", "HFG",    "Command2", "T2",     "T3",      "T29",   "cb1",    "T5",   "T6",   "cb4",
    "cb2",      "T8",     "T10",      "T11",    "cb5",     "cb3",   "T7",     "T12",  "T13",  "cb6",
    "T4",       "T9",     "T14",      "T15",    "DTP1",    "T16",   "T17",    "T18",  "T19",  "T20",
    "T21",      "T22",    "T23",      "T30",    "T31",     "T32",   "T33",    "cb7",  "T36",  "T37",
    "T24",      "T25",    "T26",      "T27",    "T28",     "T35",   "cmdY",   "cmdN", "T1",   "T34",
    "cmdAdd",   "cmdDel", "Command3", "Combo1", "cmdEdit", "cmd2Q", "Combo2", "cbTp", "cmdPp"};

}  // namespace

std::unique_ptr<RecordBook> customerBook(BookHost& host) { return std::make_unique<CustomerBook>(host); }

std::span<const char* const> CustomerBook::tabOrder() const { return kTabOrder; }

// The chooser is shown for the customer book, with the book's window as its parent.
void CustomerBook::print() { showPrintKindChooser(Book::Customers, &host.widget()); }

void CustomerBook::buildStrip() {
  // The button belongs to the book's window rather than the frame, so it sits outside the coloured
  // panes.
  cmd2Q = new QPushButton(QStringLiteral("傳回報價單"), &host.widget());
  cmd2Q->setObjectName("cmd2Q");
  ui::placeTwips(cmd2Q, 6150, 2850, 1365, 315);
  // The connection is tied to the host widget, so it ends when that window goes.
  QObject::connect(cmd2Q, &QPushButton::clicked, &host.widget(), [this] { cmd2Q_Click(); });
}

void CustomerBook::buildFrame() {
  QGroupBox* Frame1 = host.frame();
  pane::paint(Frame1, QColor(192, 255, 192));
  pane::textColour(Frame1, QColor(192, 0, 0));
  // Each entry holds a reference to one member pointer, so the loop below fills P1 to P4 directly.
  struct {
    QWidget*& pane;
    const char* name;
    int left, top, width, height;
    QColor colour;
  } panes[] = {{P1, "P1", 150, 150, 10575, 2055, QColor(128, 255, 128)},
               {P2, "P2", 150, 2250, 3390, 2115, QColor(255, 192, 128)},
               {P3, "P3", 3675, 2250, 3165, 2115, QColor(192, 192, 255)},
               {P4, "P4", 6975, 2250, 3765, 1290, QColor(255, 255, 0)}};
  for (auto& p : panes) {
    p.pane = new QWidget(Frame1);
    p.pane->setObjectName(p.name);
    ui::placeTwips(p.pane, p.left, p.top, p.width, p.height);
    pane::paint(p.pane, p.colour);
  }
  // This order must match the Pane enum, since c.pane indexes it.
  QWidget* holders[] = {P1, P2, P3, P4, Frame1};

  // Each control is made by kind inside its pane and handed to the host with its spec. A caption
  // is returned only for a spec that names one, and a caption outside P1 is moved to 60 twips from
  // its pane's left edge at the same height, so the captions of P2 to P4 line up along their
  // panes.
  for (const ControlSpec& c : kCustomerControls) {
    QLabel* label = host.addField(c, pane::makeControl(c.kind, holders[c.pane]));
    if (label && c.pane != InP1) label->move(ui::twipsToPixelsX(60), label->y());
  }
  auto* remarks = new QLabel(QStringLiteral("備註:"), Frame1);
  ui::placeTwips(remarks, 6975, 3600, 600, 240);
  auto* hint = new QLabel(QStringLiteral("(換行請按 Ctrl+Enter)"), Frame1);
  ui::placeTwips(hint, 7575, 3600, 2200, 240);
  pane::textColour(hint, QColor(192, 0, 0));
  // The edit, save and cancel buttons come from the host and are stacked at the frame's lower
  // right, beside the remarks box.
  const BookHost::EditButtons buttons = host.editButtons();
  ui::placeTwips(buttons.edit, 9825, 3525, 915, 315);
  ui::placeTwips(buttons.save, 9825, 3900, 915, 315);
  ui::placeTwips(buttons.cancel, 9825, 4275, 915, 315);
  // The members are found by object name among the controls the loop above made, so these look-ups
  // must come after it.
  for (auto [member, name] : {std::pair{&T3, "T3"},
                              {&T7, "T7"},
                              {&T8, "T8"},
                              {&T10, "T10"},
                              {&T11, "T11"},
                              {&T14, "T14"},
                              {&T15, "T15"},
                              {&T24, "T24"},
                              {&T34, "T34"}})
    *member = control<QLineEdit>(name);
  for (auto [member, name] : {std::pair{&cb1, "cb1"}, {&cb2, "cb2"}, {&cb3, "cb3"}, {&cbTp, "cbTp"}})
    *member = control<QComboBox>(name);
  T35 = control<QPlainTextEdit>("T35");
  // The city combos of 公司地址, 施工地址 and 發票地址, in that order.
  cityBoxes_ = {cb1, cb2, cb3};
  // The calendar button sits in P1 just right of the 登錄日期 box T34, which ends at 8925 + 1140 =
  // 10065 twips.
  DTP1 = pane::datePicker(P1, "DTP1", 10050, 1275);
  // The number T1 and the date T34 are filled only by the program.
  pane::lockProgramBoxes(control<QLineEdit>("T1"), T34);
  connectCompanyEntryRules({cb2, cb3});
}

// The remarks box lies in the frame itself, not in a pane, so it is switched with the panes.
void CustomerBook::enablePanes(bool enabled) {
  for (QWidget* pane : {P1, P2, P3, P4, static_cast<QWidget*>(T35)}) pane->setEnabled(enabled);
}

void CustomerBook::cmd2Q_Click() {
  // The button acts only while the book was opened to pick a customer.
  if (!host.picking()) return;
  const QLineEdit* T2 = host.nameBox();
  if (T2->text().isEmpty()) {
    ui::msgBox(host.selectPrompt());
    return;
  }
  // No cell of a quotation may hold "|".
  auto cell = [](QString text) { return text.replace(u'|', u'｜'); };
  // Five cells: name, 施工地址 city and street, 電話1 in its two parts, 傳真 in its two parts, and 連絡人.
  host.handBack({cell(T2->text()), cell(cb2->currentText() + T8->text()), cell(T10->text() + T11->text()),
                 cell(T14->text() + T15->text()), cell(T24->text())});
}

}  // namespace tavo::records

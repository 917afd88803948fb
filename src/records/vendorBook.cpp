// One table gives every control of a field with its place, in ascending field position; the show, the
// edit load and the store all walk it.
#include "records/vendorBook.h"

#include <QLabel>
#include <QStyle>

#include "platform/db/db.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "records/core/bookmodels.h"
#include "records/frmPsel.h"
#include "records/frmWP.h"
#include "records/kindboxes.h"

namespace tavo::records {

// Builds the two kind boxes side by side inside this widget. 施工廠商 sits at its left edge and 材料供應
// starts `gap` twips further right. With the vendor pane's arguments (1080, 7110 - 5940, 1065,
// 240), the second box starts 1170 twips right of the first, and both are 240 twips high.
KindBoxes::KindBoxes(QWidget* parent, int firstWidth, int gap, int secondWidth, int height)
    : QWidget(parent) {
  const struct {
    const char* name;
    QString caption;
    int left, width;
  } boxes[] = {{"ck0", QStringLiteral("施工廠商"), 0, firstWidth},
               {"ck1", QStringLiteral("材料供應"), gap, secondWidth}};
  // boxes_[0] and boxes_[1] carry the bit weights 1 and 2 that text() and setText() use.
  for (int i = 0; i < 2; ++i) {
    boxes_[i] = new QCheckBox(boxes[i].caption, this);
    boxes_[i]->setObjectName(boxes[i].name);
    ui::placeTwips(boxes_[i], boxes[i].left, 0, boxes[i].width, height);
  }
}

// Stores the two ticks as a bit sum: 施工廠商 counts 1 and 材料供應 counts 2. Only 材料供應 ticked gives "2",
// both give "3", neither gives "0".
QString KindBoxes::text() const {
  return QString::number((boxes_[0]->isChecked() ? 1 : 0) + (boxes_[1]->isChecked() ? 2 : 0));
}

void KindBoxes::setText(const QString& stored) {
  bool ok = false;
  int kind = stored.trimmed().toInt(&ok);
  // Any stored value that is not a whole number from 0 to 3 reads as 0, so both boxes end
  // unticked. Examples are a blank, "x", "-1" or "7"; " 3 " is trimmed first and ticks both.
  if (!ok || kind < 0 || kind > 3) kind = 0;
  // The ticks are set by the program, so Qt emits no `clicked`, and the toggle handler wired in
  // buildFrame stays silent on a load.
  boxes_[0]->setChecked(kind & 1);
  boxes_[1]->setChecked(kind & 2);
}

namespace {

using pane::ControlSpec;
using pane::Kind;
// Indexes the holders array in buildFrame, so its order must stay P1, P2, P3, P4, the third tab
// page and the fourth tab page.
enum Pane { InP1, InP2, InP3, InP4, InTab2, InTab3 };

// Places of the tab controls' contents are given from the tab control's own top left corner.
// clang-format off
const ControlSpec kVendorControls[] = {
    {0, "T1", Kind::Line, InP1, 900, 75, 990, 270, "廠商編號:"},
    {1, "T2", Kind::Line, InP1, 2775, 75, 2865, 270, "廠商名稱:"},
    {2, "T3", Kind::Line, InP1, 900, 450, 1140, 270, "廠商代號:"},
    {3, "T4", Kind::Line, InP1, 900, 1575, 1140, 315, "統一編號:"},
    {4, "cb1", Kind::Combo, InP1, 900, 825, 915, 300, "公司地址:"},
    {4, "T5", Kind::Line, InP1, 1800, 825, 3540, 270, nullptr},
    {5, "T6", Kind::Line, InP1, 6450, 450, 1365, 270, "郵 遞 區 號:"},
    {6, "cb3", Kind::Combo, InP1, 900, 1200, 915, 300, "發票地址:"},
    {6, "T7", Kind::Line, InP1, 1800, 1200, 3540, 270, nullptr},
    {7, "T9", Kind::Line, InP1, 2925, 1575, 2415, 270, "電子郵件:"},
    {8, "T10", Kind::Line, InP1, 6000, 825, 465, 270, "電話1:"},
    {8, "T11", Kind::Line, InP1, 6450, 825, 1365, 270, nullptr},
    {9, "T12", Kind::Line, InP1, 6000, 1200, 465, 270, "電話2:"},
    {9, "T13", Kind::Line, InP1, 6450, 1200, 1365, 270, nullptr},
    {10, "T14", Kind::Line, InP1, 6000, 1575, 465, 270, "傳  真:"},
    {10, "T15", Kind::Line, InP1, 6450, 1575, 1365, 270, nullptr},
    {11, "T16", Kind::Line, InP2, 1425, 225, 1665, 270, "負  責  人:"},
    {12, "T17", Kind::Line, InP2, 1425, 750, 1665, 270, "負責人身分證號:"},
    {13, "T18", Kind::Line, InP2, 1425, 1275, 465, 270, "負責人公司電話:"},
    {13, "T19", Kind::Line, InP2, 1875, 1275, 1215, 270, nullptr},
    {14, "T20", Kind::Line, InP2, 5100, 225, 1665, 270, "負責人大哥大:"},
    {15, "T21", Kind::Line, InP2, 5100, 750, 465, 270, "負責人住家電話:"},
    {15, "T22", Kind::Line, InP2, 5550, 750, 1215, 270, nullptr},
    {16, "T23", Kind::Line, InP2, 5100, 1275, 1665, 270, "負 責 人職 稱:"},
    {17, "T24", Kind::Line, InP4, 1725, 75, 1965, 270, "連  絡  人:"},
    {18, "T25", Kind::Line, InP4, 1725, 600, 465, 270, "連絡人公司電話:"},
    {18, "T26", Kind::Line, InP4, 2175, 600, 1515, 270, nullptr},
    {19, "T27", Kind::Line, InP4, 1725, 1050, 1965, 270, "連絡人大哥大:"},
    {20, "T28", Kind::Line, InP4, 1725, 1575, 1965, 270, "連絡人職稱:"},
    {21, "T29", Kind::Line, InP1, 2775, 450, 2565, 270, "介紹人:"},
    {22, "cb4", Kind::Combo, InP1, 8850, 450, 1440, 300, "負責業務:"},
    {23, "T30", Kind::Line, InP3, 975, 525, 1890, 270, "會計人員:"},
    {24, "T31", Kind::Line, InP3, 975, 975, 1890, 270, "會計職稱:"},
    {25, "T32", Kind::Line, InP3, 975, 1425, 465, 270, "會計電話:"},
    {25, "T33", Kind::Line, InP3, 1425, 1425, 1440, 270, nullptr},
    {26, "cb6", Kind::Combo, InP1, 8850, 1200, 1440, 300, "地 區 性:"},
    {27, "cb5", Kind::Combo, InP1, 8850, 825, 1440, 300, "行 業 別:"},
    {28, "T34", Kind::Line, InP1, 8850, 1575, 1140, 270, "登錄日期:"},
    {29, "T36", Kind::Line, InP3, 4800, 975, 1890, 270, "結  帳  日:"},
    {30, "T37", Kind::Line, InP3, 4800, 1425, 1890, 270, "請  款  日:"},
    {31, "cb7", Kind::Combo, InP3, 4800, 525, 3165, 300, "付款方式:"},
    {32, "T35", Kind::Memo, InTab2, 4725, 525, 4515, 1890, nullptr},
    {33, "T38", Kind::Line, InP3, 975, 75, 2865, 270, "支票抬頭:"},
    {34, "T39", Kind::Line, InP3, 4800, 75, 3165, 270, "發票抬頭:"},
    {35, "kind", Kind::Own, InP1, 5940, 75, 2235, 240, nullptr},
    {36, "T40", Kind::Memo, InTab3, 5700, 600, 3615, 1815, nullptr},
    {37, "cbTp", Kind::Combo, InP1, 8550, 75, 1770, 300, nullptr},
};
// clang-format on

void buttonColour(QWidget* w, const QColor& colour) {
  // Changes only the Button role of the widget's own palette copy, then hands the palette back to
  // the widget.
  QPalette p = w->palette();
  p.setColor(QPalette::Button, colour);
  w->setPalette(p);
}

void showDbError(const db::DbError& e) {
  ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Critical);
}

// What differs between the crew and the material side of the pane.
struct LinkSide {
  // Index into ck: 0 for the crew box, 1 for the material box.
  int box;
  QString question;  // first line of the untick question
};
// Indexes the two sides by the enum's numeric value, so it relies on Crews being 0 and Materials
// 1.
const LinkSide& linkSide(LinkKind kind) {
  static const LinkSide sides[] = {{0, QStringLiteral("這個動作會將(負責工班)內的資料刪除")},
                                   {1, QStringLiteral("這個動作會將(材料供應)內的資料刪除")}};
  return sides[int(kind)];
}

// Object names in focus order, handed to the host through tabOrder(); every name must match a
// control's object name.
const char* const kTabOrder[] = {
    "Command1", "HFG", "Command2", "T2",   "T3",   "T29",    "cb1",    "T5",       "T6",     "cb4",
    "T10",      "T11", "cb5",      "cb3",  "T7",   "T12",    "T13",    "cb6",      "T4",     "T9",
    "T14",      "T15", "DTP1",     "T1",   "T34",  "cmdAdd", "cmdDel", "Command3", "Combo1", "SSTab1",
    "T21",      "T18", "T23",      "T22",  "T20",  "T19",    "T17",    "T16",      "cb7",    "T32",
    "T37",      "T36", "T33",      "T31",  "T38",  "T39",    "T30",    "T25",      "T28",    "T27",
    "T26",      "T24", "T35",      "T40",  "ck0",  "ck1",    "Lw",     "Lp",       "cmW",    "cmP",
    "cbW",      "cbP", "cmdEdit",  "cmdN", "cmdY", "Combo2", "cbTp",   "cmdPp"};

}  // namespace

std::unique_ptr<RecordBook> vendorBook(BookHost& host) { return std::make_unique<VendorBook>(host); }

std::span<const char* const> VendorBook::tabOrder() const { return kTabOrder; }

void VendorBook::print() { showPrintKindChooser(Book::Vendors, &host.widget()); }

// Page 3 is the fourth caption, 工班 或 材料供應.
void VendorBook::loadLookups() {
  loadCompanyLists(4);  // payment terms
  // Every opening starts on the crews and materials; afterwards the tab stays where the user puts it.
  SSTab1->setTab(3);
}

// Empties both link lists; the link frames keep whatever visibility they had.
void VendorBook::cleared() {
  Lw->clear();
  Lp->clear();
}

// T35 and the two link frames sit on tab pages rather than in P1 to P4, so they are enabled and
// disabled here by name.
void VendorBook::enablePanes(bool enabled) {
  for (QWidget* pane :
       {P1, P2, P3, P4, static_cast<QWidget*>(T35), static_cast<QWidget*>(Fm1), static_cast<QWidget*>(Fm2)})
    pane->setEnabled(enabled);
}

// Two filter boxes in the strip. Picking an entry in either puts the host into that side's link
// mode, then lists the vendors linked to the picked entry.
void VendorBook::buildStrip() {
  cbW = host.addFilterBox("cbW", QStringLiteral("工班"), 2925, 0, 1875, 300);
  cbP = host.addFilterBox("cbP", QStringLiteral("材料"), 4800, 0, 1920, 300);
  const struct {
    QComboBox* box;
    LinkKind kind;
  } filters[] = {{cbW, LinkKind::Crews}, {cbP, LinkKind::Materials}};
  for (const auto& f : filters)
    QObject::connect(f.box, &QComboBox::activated, &host.widget(), [this, kind = f.kind] {
      host.setLinkMode(linkKindDef(kind).mode);
      listByLink();
    });
}

// Builds the yellow P1 above a four-page tab control whose first three pages each hold a coloured
// pane. It places every table control in its holder and adds the link frames on the last page and
// the edit buttons in a side frame. Only after that does it look up the member pointers by object
// name, since the lookups need the controls registered by addField.
void VendorBook::buildFrame() {
  QGroupBox* Frame1 = host.frame();
  QWidget* window = &host.widget();
  pane::paint(Frame1, QColor(192, 192, 255));
  {
    QFont bold = Frame1->font();
    bold.setBold(true);
    Frame1->setFont(bold);
  }
  P1 = new QWidget(Frame1);
  P1->setObjectName("P1");
  ui::placeTwips(P1, 225, 225, 10425, 1980);
  pane::paint(P1, QColor(255, 255, 128));

  SSTab1 = new ui::TabControl(Frame1);
  SSTab1->setObjectName("SSTab1");
  ui::placeTwips(SSTab1, 150, 2250, 9465, 2565);
  // The children inherit the frame's bold caption font otherwise.
  SSTab1->setFont(window->font());
  P1->setFont(window->font());
  QWidget* pages[4];
  const QString captions[] = {QStringLiteral("負責人資料"), QStringLiteral("會計資料"),
                              QStringLiteral("連絡人 AND 備註"), QStringLiteral("工班 或 材料供應")};
  for (int i = 0; i < 4; ++i) {
    pages[i] = new QWidget;
    pages[i]->setObjectName(QStringLiteral("SSTab1_%1").arg(i));
    SSTab1->addTab(pages[i], captions[i]);
  }
  // A page starts below the tab row: places given from the tab control's corner move up by its height,
  // and a control taller than the page ends at the page's bottom.
  const int tabRow = SSTab1->tabBar()->sizeHint().height();
  const int pageHeight = SSTab1->height() - tabRow - 4;
  auto placeInTab = [&](QWidget* w, int left, int top, int width, int height) {
    ui::placeTwips(w, left, top, width, height);
    const int y = std::max(2, w->y() - tabRow);
    w->setGeometry(w->x(), y, w->width(), std::min(w->height(), pageHeight - y));
  };
  struct {
    QWidget*& pane;
    const char* name;
    int page, left, top, width, height;
    QColor colour;
  } panes[] = {{P2, "P2", 0, 900, 375, 7665, 1890, QColor(128, 255, 128)},
               {P3, "P3", 1, 600, 375, 8115, 1815, QColor(255, 128, 128)},
               {P4, "P4", 2, 150, 375, 4290, 2040, QColor(128, 128, 255)}};
  // P2 to P4 are written through the reference members, onto pages 0 to 2.
  for (auto& p : panes) {
    p.pane = new QWidget(pages[p.page]);
    p.pane->setObjectName(p.name);
    placeInTab(p.pane, p.left, p.top, p.width, p.height);
    pane::paint(p.pane, p.colour);
  }
  QWidget* holders[] = {P1, P2, P3, P4, pages[2], pages[3]};

  KindBoxes* kind = nullptr;
  for (const ControlSpec& c : kVendorControls) {
    QWidget* parent = holders[c.pane];
    // "kind" is the table's only Own row, so `kind` is set once and is non-null when ck is filled
    // below.
    QWidget* made = c.kind == Kind::Own ? kind = new KindBoxes(parent, 1080, 7110 - 5940, 1065, 240)
                                        : pane::makeControl(c.kind, parent);
    host.addField(c, made);
    // Tab-page controls are placed again by placeInTab, which moves them up by the tab row and
    // caps their height.
    if (c.pane == InTab2 || c.pane == InTab3) placeInTab(made, c.left, c.top, c.width, c.height);
  }
  ck[0] = kind->box(0);
  ck[1] = kind->box(1);

  // Tab 2: the remarks' caption. Tab 3: the description's caption and hint, and the link frames.
  auto tabLabel = [&](QWidget* page, const QString& text, int left, int top) {
    auto* label = new QLabel(text, page);
    label->adjustSize();
    placeInTab(label, left, top, ui::pixelsToTwipsX(label->width()), ui::pixelsToTwipsY(label->height()));
    return label;
  };
  // The remarks box starts below its caption, whatever height the tab row takes.
  {
    const QLabel* remarks = tabLabel(pages[2], QStringLiteral("備註:"), 4785, 300);
    auto* box = control("T35");
    // The remarks box starts at least one pixel below its caption's bottom, and its height is cut
    // again so it still ends on the page.
    const int y = std::max(box->y(), remarks->geometry().bottom() + 1);
    box->setGeometry(box->x(), y, box->width(), std::min(box->height(), pageHeight - y));
  }
  tabLabel(pages[3], QStringLiteral("敘述："), 5775, 375);
  pane::textColour(tabLabel(pages[3], QStringLiteral("(換行請按 Ctrl+Enter)"), 6345, 360), QColor(192, 0, 0));
  const struct {
    QGroupBox*& frame;
    QListWidget*& list;
    QPushButton*& button;
    const char *frameName, *listName, *buttonName;
    QString caption, buttonCaption;
    int left, top;
    QColor colour, buttonColour;
  } frames[] = {{Fm1, Lw, cmW, "Fm1", "Lw", "cmW", QStringLiteral("廠商施工"),
                 QStringLiteral("編輯       廠商       施工        <<--"), 75, 300, QColor(128, 128, 255),
                 QColor(255, 192, 255)},
                {Fm2, Lp, cmP, "Fm2", "Lp", "cmP", QStringLiteral("材料供應"),
                 QStringLiteral("編輯       供應       材料    <<--"), 2925, 315, QColor(128, 255, 128),
                 QColor(192, 192, 255)}};
  // Each frame writes its group box, list and button members through the references in the frames
  // table.
  for (const auto& f : frames) {
    f.frame = new QGroupBox(f.caption, pages[3]);
    f.frame->setObjectName(f.frameName);
    placeInTab(f.frame, f.left, f.top, 2715, 2190);
    pane::paint(f.frame, f.colour);
    pane::textColour(f.frame, QColor(0, 0, 128));
    f.list = new QListWidget(f.frame);
    f.list->setObjectName(f.listName);
    f.list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list and the button keep the frame's proportions within what the page leaves it.
    const int inner = f.frame->height() - ui::twipsToPixelsY(225) - 4;
    ui::placeTwips(f.list, 75, 225, 1965, 1860);
    f.list->resize(f.list->width(), std::min(f.list->height(), inner));
    // The blanks of the caption break it into lines on the narrow button.
    f.button = new QPushButton(f.buttonCaption.simplified().replace(u' ', u'\n'), f.frame);
    f.button->setObjectName(f.buttonName);
    ui::placeTwips(f.button, 2100, 225, 540, 1890);
    f.button->resize(f.button->width(), std::min(f.button->height(), inner));
    buttonColour(f.button, f.buttonColour);
    // The frames stay hidden until a tick or showLinks shows them.
    f.frame->hide();
  }
  QObject::connect(cmW, &QPushButton::clicked, window, [this] { editLinks(LinkKind::Crews); });
  QObject::connect(cmP, &QPushButton::clicked, window, [this] { editLinks(LinkKind::Materials); });

  // The button frame right of the tabs.
  auto* buttons = new QFrame(Frame1);
  buttons->setObjectName("Frame2");
  ui::placeTwips(buttons, 9675, 2250, 1140, 2565);
  buttons->setFont(window->font());
  const BookHost::EditButtons editButtons = host.editButtons();
  const struct {
    QPushButton* button;
    int top;
  } placed[] = {{editButtons.edit, 225}, {editButtons.save, 1650}, {editButtons.cancel, 2100}};
  // The host's edit, save and cancel buttons are moved into Frame2 and stacked at 225, 1650 and
  // 2100 twips from its top.
  for (const auto& b : placed) {
    b.button->setParent(buttons);
    ui::placeTwips(b.button, 75, b.top, 915, 315);
  }

  // Looked up by object name, so these names must match rows of kVendorControls.
  for (auto [member, name] : {std::pair{&T3, "T3"}, {&T7, "T7"}, {&T34, "T34"}, {&T38, "T38"}, {&T39, "T39"}})
    *member = control<QLineEdit>(name);
  T35 = control<QPlainTextEdit>("T35");
  T40 = control<QPlainTextEdit>("T40");
  cbTp = control<QComboBox>("cbTp");
  cityBoxes_ = {control<QComboBox>("cb1"), control<QComboBox>("cb3")};
  {
    QPalette p = T40->palette();
    p.setColor(QPalette::Base, QColor(224, 224, 224));
    T40->setPalette(p);
  }
  // Both titles are filled from the name, so selecting all on focus lets a typed title replace
  // that text at once.
  for (QLineEdit* title : {T38, T39}) ui::selectAllOnFocus(title);
  DTP1 = pane::datePicker(P1, "DTP1", 9975, 1575);
  pane::lockProgramBoxes(control<QLineEdit>("T1"), T34);

  // Entry rules as in the customer book; the name also fills both payee titles.
  connectCompanyEntryRules({cityBoxes_[1]});
  // textChanged fires for text the program sets as well as typed text. Any change of T2 overwrites
  // both titles, and whichever box is written last wins.
  QObject::connect(control<QLineEdit>("T2"), &QLineEdit::textChanged, window, [this](const QString& t) {
    T38->setText(t);
    T39->setText(t);
  });

  // The kind boxes react to the user's toggles only, the keyboard's Space as well as the mouse: so they
  // use `clicked`, which Qt emits for exactly those and never for a state the program sets, where every
  // other control follows `toggled`. Showing or loading a vendor thus never asks or deletes anything.
  for (int i = 0; i < 2; ++i)
    QObject::connect(ck[i], &QCheckBox::clicked, window, [this, i] { toggleKind(i); });
}

// Without a store no filter proxy is made, and listByLink then only shows the host's refusal.
void VendorBook::whenOpened() {
  if (!host.store()) return;
  linkFilter_ = new KeyFilterProxy(&host.widget());
  linkFilter_->setSourceModel(host.bookModel());
  // Crew and material filters keep their entries when the library's list is empty.
  const struct {
    QComboBox* box;
    int list;
    QString text;
  } filters[] = {{cbW, 6, QStringLiteral("工班")}, {cbP, 7, QStringLiteral("材料")}};
  // A failed read shows the error and keeps the box's entries. A successful fill puts the box's
  // caption back as its edit text.
  for (const auto& f : filters) {
    try {
      const QStringList entries = host.store()->lookupList(f.list);
      if (entries.isEmpty()) continue;
      f.box->clear();
      f.box->addItems(entries);
      f.box->setEditText(f.text);
    } catch (const db::DbError& e) {
      showDbError(e);
    }
  }
}

// Lists nothing outside a crew or material link mode. Otherwise the filter proxy takes the keys of
// the vendors linked to the filter box's text, and the host lists through that proxy.
void VendorBook::listByLink() {
  const std::optional<LinkKind> kind = linkKindFromMode(host.linkMode());
  if (!kind) return;
  if (!linkFilter_) {
    host.refuseWithoutDatabase();
    return;
  }
  const QString text = (*kind == LinkKind::Crews ? cbW : cbP)->currentText();
  const auto listing = host.listThrough(
      linkFilter_, [&] { linkFilter_->setKeys(readVendorsLinkedTo(host.store()->database(), *kind, text)); });
  // On an empty listing, both filter boxes return to their captions before the message.
  if (listing != BookHost::Listing::Empty) return;
  cbW->setEditText(QStringLiteral("工班"));
  cbP->setEditText(QStringLiteral("材料"));
  ui::msgBox(QStringLiteral("所選無資料"));
}

// A vendor being added has no stored links, so both kind boxes are cleared and disabled, and both
// link frames and lists are emptied and hidden.
void VendorBook::addStarted() {
  for (QCheckBox* box : ck) {
    box->setChecked(false);
    box->setEnabled(false);
  }
  Fm1->hide();
  Fm2->hide();
  Lw->clear();
  Lp->clear();
}

void VendorBook::showLinks() {
  const struct {
    LinkKind kind;
    QGroupBox* frame;
    QListWidget* list;
  } sides[] = {{LinkKind::Crews, Fm1, Lw}, {LinkKind::Materials, Fm2, Lp}};
  for (const auto& s : sides) {
    // A frame shows only when its kind box is ticked; an unticked side also has its list emptied.
    const bool ticked = ck[linkSide(s.kind).box]->isChecked();
    s.frame->setVisible(ticked);
    if (!ticked) {
      s.list->clear();
      continue;
    }
    // Read first: a failed read leaves the list as it was.
    try {
      const QStringList links = readVendorLinks(host.store()->database(), s.kind, host.selectedName());
      s.list->clear();
      s.list->addItems(links);
    } catch (const db::DbError& e) {
      showDbError(e);
    }
  }
}

// A tick shows the side's frame. An untick of a side with links asks first, with No as the default
// button, and deletes that side's links only on Yes.
void VendorBook::toggleKind(int index) {
  const LinkKind kind = index == 0 ? LinkKind::Crews : LinkKind::Materials;
  QCheckBox* box = ck[index];
  QGroupBox* frame = index == 0 ? Fm1 : Fm2;
  QListWidget* list = index == 0 ? Lw : Lp;
  if (box->isChecked()) {
    frame->show();
    return;
  }
  // Unticking asks only when the frame is showing and its list holds links. A hidden frame or an
  // empty list is simply hidden, with nothing asked and nothing deleted.
  if (!frame->isHidden() && list->count() > 0) {
    const ui::Answer answer =
        ui::msgBox(linkSide(kind).question + QStringLiteral("\r\n確定執行?"), ui::Buttons::YesNo,
                   ui::Icon::Question, {}, ui::DefaultButton::Second);
    // On No, with no database, or on a failed delete the box is ticked again from code. That emits
    // no `clicked`, so this handler does not run again.
    if (answer != ui::Answer::Yes) {
      box->setChecked(true);
      return;
    }
    if (host.refuseWithoutDatabase()) {
      box->setChecked(true);
      return;
    }
    try {
      removeVendorLinks(host.store()->database(), kind, host.selectedName());
    } catch (const db::DbError& e) {
      // Nothing was deleted: the box, the frame and the list stay as they were.
      showDbError(e);
      box->setChecked(true);
      return;
    }
    // The stored links are gone, so the list is emptied before the frame is hidden.
    list->clear();
  }
  frame->hide();
}

// Needs a vendor name first. It sets the side's link mode before checking the database, so the
// mode changes even when the check refuses.
void VendorBook::editLinks(LinkKind kind) {
  if (host.nameBox()->text().isEmpty()) {
    ui::msgBox(QStringLiteral("請先填入廠商名稱"));
    return;
  }
  host.setLinkMode(linkKindDef(kind).mode);
  if (host.refuseWithoutDatabase()) return;
  const QString vendor = host.selectedName();
  {
    // The chooser lives in its own scope, so it is destroyed before the list is read back from the
    // database.
    frmWP chooser(host.store()->database(), kind, vendor);
    ui::showModal(&chooser);
  }
  QListWidget* list = kind == LinkKind::Crews ? Lw : Lp;
  try {
    // Read first, so a failed read leaves the list as it was.
    const QStringList links = readVendorLinks(host.store()->database(), kind, vendor);
    list->clear();
    list->addItems(links);
  } catch (const db::DbError& e) {
    showDbError(e);
  }
}

}  // namespace tavo::records

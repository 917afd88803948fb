/*
 * Builds the system settings window and carries out its edits. Tab 0 is a grid of staff members
 * against twelve rights, read from the main database as a string of '1' marks, toggled by click or
 * Space under the rule that an edit right carries its query right, and written back as one bit per
 * column. Tab 1 holds the super-user password change, opened only after a delayed check of the old
 * password against its stored hash, plus the company record, the three folders and the autosave
 * setting. Each apply button writes only its group, and the folders and autosave reach session()
 * only after their write succeeds.
 */
#include "shell/frmSet.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "platform/ui/busyindicator.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/windows.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/login.h"
#include "shell/core/passwordHash.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"
#include "shell/core/staffRights.h"
#include "shell/withDialogs.h"

namespace tavo::shell {
namespace {

// The text a granted right shows in the grid; loading, toggling and saving all compare cells
// against it exactly, so any other text counts as not granted.
const QString kMark = QStringLiteral("★");
// The pixels the rights grid keeps either side of a cell's text.
constexpr int kCaptionMargin = 3;

// Captions and colour of one right column: row0 is the caption in grid row 0, row1 the one in row
// 1 (empty where the right has no edit/query split), back the colour of its cells.
struct RightColumn {
  QString row0;
  QString row1;
  QColor back;
};

// Indexed by grid column minus 2, so entry 0 is column 2 and entry 11 is column 13, the same order
// as the characters of the rights string and the bits SaveRights writes.
const RightColumn kRightColumns[12] = {
    {QStringLiteral("價格可見"), {}, QColor(255, 255, 192)},
    {QStringLiteral("成本可見"), {}, QColor(255, 255, 192)},
    {QStringLiteral("報 價 單"), {}, QColor(192, 255, 192)},
    {QStringLiteral("客戶資料"), QStringLiteral("編輯"), QColor(192, 192, 255)},
    {QStringLiteral("客戶資料"), QStringLiteral("查詢"), QColor(192, 192, 255)},
    {QStringLiteral("廠商資料"), QStringLiteral("編輯"), QColor(255, 192, 192)},
    {QStringLiteral("廠商資料"), QStringLiteral("查詢"), QColor(255, 192, 192)},
    {QStringLiteral("員工資料"), QStringLiteral("編輯"), QColor(192, 255, 255)},
    {QStringLiteral("員工資料"), QStringLiteral("查詢"), QColor(192, 255, 255)},
    {QStringLiteral("  詞 庫"), QStringLiteral("編輯"), QColor(255, 192, 255)},
    {QStringLiteral("  詞 庫"), QStringLiteral("查詢"), QColor(255, 192, 255)},
    {QStringLiteral("系統設定"), {}, QColor(255, 255, 192)},
};

// The edit rights sit in the odd columns 5 to 11, each directly followed by its query right, which
// ToggleRightCell relies on when it reaches c + 1 and c - 1.
bool isEditColumn(int c) { return c == 5 || c == 7 || c == 9 || c == 11; }
bool isQueryColumn(int c) { return c == 6 || c == 8 || c == 10 || c == 12; }

// Digits and Backspace only; any other typed character beeps and is dropped.
class DigitsOnly : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString t = key->text();
      // Keys with no text (arrows, Home) and Backspace pass, as does a key whose first character
      // is not printable, such as Enter's carriage return, so Enter still reaches the other
      // filters; a single ASCII digit passes, while "a" or a full-width digit beeps and is eaten.
      if (!t.isEmpty() && key->key() != Qt::Key_Backspace &&
          !(t.size() == 1 && t[0].isDigit() && t[0] < u'\x80') && t[0].isPrint()) {
        ui::beep();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// With no main database open the hash is empty, which verifyPassword rejects at its prefix test,
// so no old password is accepted.
QString storedSuperHash() {
  return session().mainDatabase ? superPasswordHash(*session().mainDatabase) : QString();
}

// A database error shows its number and description; any other exception shows its what() text
// read as UTF-8.
void showError(const std::exception& e) {
  if (auto* d = dynamic_cast<const db::DbError*>(&e))
    ui::msgBox(d->numberAndDescription(), ui::Buttons::OK, ui::Icon::Critical, ui::kApplicationTitle);
  else
    ui::msgBox(QString::fromUtf8(e.what()), ui::Buttons::OK, ui::Icon::Critical, ui::kApplicationTitle);
}

}  // namespace

frmSet::frmSet(QWidget* parent) : QWidget(parent) {
  setObjectName("frmSet");
  setWindowTitle(QStringLiteral("系統設定"));
  ui::closeOnEscape(this);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  auto* outer = new QVBoxLayout(this);
  SSTab = new ui::TabControl(this);
  SSTab->setObjectName("SSTab");
  outer->addWidget(SSTab);
  Command1 = new QPushButton(QStringLiteral("離開"), this);
  Command1->setObjectName("Command1");
  auto* bottom = new QHBoxLayout();
  bottom->addStretch();
  bottom->addWidget(Command1);
  outer->addLayout(bottom);

  // Tab 0: rights.
  auto* rightsTab = new QWidget();
  auto* rightsLayout = new QVBoxLayout(rightsTab);
  hfgSec = new ui::FlexGrid(rightsTab);
  hfgSec->setObjectName("hfgSec");
  rightsLayout->addWidget(hfgSec);
  Command2 = new QPushButton(QStringLiteral("套用"), rightsTab);
  Command2->setObjectName("Command2");
  auto* rightsButtons = new QHBoxLayout();
  rightsButtons->addStretch();
  rightsButtons->addWidget(Command2);
  rightsLayout->addLayout(rightsButtons);
  SSTab->addTab(rightsTab, QStringLiteral("使用者權限"));

  // Tab 1: password, autosave, company, folders.
  auto* settingsTab = new QWidget();
  auto* grid = new QGridLayout(settingsTab);
  auto line = [](QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
  };
  auto* pwFrame = new QGroupBox(QStringLiteral("SuperUser 密碼："), settingsTab);
  auto* pwForm = new QFormLayout(pwFrame);
  opstxt = line(pwFrame, "opstxt");
  npstxt = line(pwFrame, "npstxt");
  cpstxt = line(pwFrame, "cpstxt");
  for (QLineEdit* e : {opstxt, npstxt, cpstxt}) e->setEchoMode(QLineEdit::Password);
  pwForm->addRow(QStringLiteral("原始密碼:"), opstxt);
  pwForm->addRow(QStringLiteral("新  密 碼:"), npstxt);
  pwForm->addRow(QStringLiteral("確定密碼:"), cpstxt);
  cmdCp = new QPushButton(QStringLiteral("變更"), pwFrame);
  cmdCp->setObjectName("cmdCp");
  pwForm->addRow(QString(), cmdCp);
  // The new-password boxes and 變更 stay off until checkOldPassword finds that the typed old
  // password matches.
  npstxt->setEnabled(false);
  cpstxt->setEnabled(false);
  cmdCp->setEnabled(false);

  // Made in the order the screen reads, which the Tab key follows: password, autosave below it, then
  // the company beside them and the folders across the foot.
  auto* autoFrame = new QGroupBox(QStringLiteral("自動存檔："), settingsTab);
  auto* autoRow = new QHBoxLayout(autoFrame);
  ckAutosv = new QCheckBox(QStringLiteral("自動存檔"), autoFrame);
  ckAutosv->setObjectName("ckAutosv");
  txtAutosv = line(autoFrame, "txtAutosv");
  // The filter drops non-digit keys as they are typed; the validator also keeps pasted text to
  // digits, since a paste's text never passes through the key filter.
  txtAutosv->installEventFilter(new DigitsOnly(txtAutosv));
  txtAutosv->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), txtAutosv));
  Command5 = new QPushButton(QStringLiteral("套用"), autoFrame);
  Command5->setObjectName("Command5");
  autoRow->addWidget(ckAutosv);
  autoRow->addWidget(txtAutosv);
  autoRow->addWidget(new QLabel(QStringLiteral("分鐘存檔一次"), autoFrame));
  autoRow->addWidget(Command5);

  auto* coFrame = new QGroupBox(QStringLiteral("公司基本資料："), settingsTab);
  auto* coForm = new QFormLayout(coFrame);
  txtCo_name = line(coFrame, "txtCo_name");
  txtCo_add = line(coFrame, "txtCo_add");
  txtCo_tel = line(coFrame, "txtCo_tel");
  txtCo_fax = line(coFrame, "txtCo_fax");
  txtCo_no = line(coFrame, "txtCo_no");
  txtCo_email = line(coFrame, "txtCo_email");
  coForm->addRow(QStringLiteral("名稱:"), txtCo_name);
  coForm->addRow(QStringLiteral("地址:"), txtCo_add);
  coForm->addRow(QStringLiteral("電話:"), txtCo_tel);
  coForm->addRow(QStringLiteral("傳真:"), txtCo_fax);
  coForm->addRow(QStringLiteral("統編:"), txtCo_no);
  coForm->addRow(QStringLiteral("E-MAIL:"), txtCo_email);
  Command3 = new QPushButton(QStringLiteral("套用"), coFrame);
  Command3->setObjectName("Command3");
  coForm->addRow(QString(), Command3);

  auto* pathFrame = new QGroupBox(QStringLiteral("路徑："), settingsTab);
  auto* pathForm = new QFormLayout(pathFrame);
  txtMdbPath = line(pathFrame, "txtMdbPath");
  cmdExp = new QPushButton(QStringLiteral("....."), pathFrame);
  cmdExp->setObjectName("cmdExp");
  auto* dbRow = new QHBoxLayout();
  dbRow->addWidget(txtMdbPath);
  dbRow->addWidget(cmdExp);
  txtPrpath = line(pathFrame, "txtPrpath");
  txtFlpath = line(pathFrame, "txtFlpath");
  pathForm->addRow(QStringLiteral("資料庫 路徑:"), dbRow);
  pathForm->addRow(QStringLiteral("列印套表路徑:"), txtPrpath);
  pathForm->addRow(QStringLiteral("開存檔 路徑:"), txtFlpath);
  Command4 = new QPushButton(QStringLiteral("套用"), pathFrame);
  Command4->setObjectName("Command4");
  pathForm->addRow(QString(), Command4);

  // Password box top left, autosave under it, company to the right spanning both those rows, and
  // folders along row 2 across both columns.
  grid->addWidget(pwFrame, 0, 0);
  grid->addWidget(coFrame, 0, 1, 2, 1);
  grid->addWidget(pathFrame, 2, 0, 1, 2);
  grid->addWidget(autoFrame, 1, 0);
  SSTab->addTab(settingsTab, QStringLiteral("SuperUserPWD，公司資料， 路徑"));

  ui::applyFieldConventions(this, {txtAutosv});
  // Installed after Enter's own filter, so it runs first: the old password is checked at once, and Enter
  // then finds 新密碼 open rather than skipping it while the check still waits for a pause in typing.
  opstxt->installEventFilter(this);
  ui::resizeWindowTwips(this, 11280, 6015);
  ui::centerWindow(this);

  // Single-shot and restarted at each change, the timer runs the check 250 ms after the last
  // keystroke: four keys typed 100 ms apart give one check, 250 ms after the fourth.
  passwordCheck_ = new QTimer(this);
  passwordCheck_->setSingleShot(true);
  passwordCheck_->setInterval(250);
  connect(passwordCheck_, &QTimer::timeout, this, &frmSet::checkOldPassword);
  // Hashing takes a moment, so the check waits until typing pauses; the controls stay off meanwhile.
  connect(opstxt, &QLineEdit::textChanged, this, [this] {
    // Disabling at once keeps a match found for an earlier text from leaving the change controls
    // open for the edited one.
    for (QWidget* w :
         {static_cast<QWidget*>(npstxt), static_cast<QWidget*>(cpstxt), static_cast<QWidget*>(cmdCp)})
      w->setEnabled(false);
    passwordCheck_->start();
  });
  // A click outside the cells, such as on empty space below the last row, toggles nothing.
  connect(hfgSec, &ui::FlexGrid::click, this, [this] {
    if (hfgSec->mouseOnCell()) ToggleRightCell(hfgSec->mouseRow(), hfgSec->mouseCol());
  });
  // Without a mouse: the arrows walk the rights, Space toggles the current one as a click does, and Tab
  // leaves the grid for 套用 instead of walking every cell.
  hfgSec->setTabWalksCells(false);
  connect(hfgSec, &ui::FlexGrid::keyDown, this, [this](int key, Qt::KeyboardModifiers mods) {
    if (key == Qt::Key_Space && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
      ToggleRightCell(hfgSec->row(), hfgSec->col());
  });
  // Watching the grid's focus proxy lets eventFilter move the current cell when the keyboard
  // brings focus in.
  hfgSec->focusProxy()->installEventFilter(this);
  connect(Command1, &QPushButton::clicked, this, &QWidget::close);
  connect(Command2, &QPushButton::clicked, this, &frmSet::SaveRights);
  connect(cmdCp, &QPushButton::clicked, this, &frmSet::cmdCp_Click);
  connect(Command3, &QPushButton::clicked, this, &frmSet::Command3_Click);
  connect(cmdExp, &QPushButton::clicked, this, &frmSet::cmdExp_Click);
  connect(Command4, &QPushButton::clicked, this, &frmSet::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &frmSet::Command5_Click);

  // Load.
  LoadRightsGrid();
  InitRightsGridLayout();
  loadCompany();
  const Session& s = session();
  txtMdbPath->setText(s.folders.database);
  txtPrpath->setText(s.folders.templates);
  txtFlpath->setText(s.folders.saves);
  ckAutosv->setChecked(s.autoSave.on);
  txtAutosv->setText(QString::number(s.autoSave.minutes()));
  // Index 1 is the settings tab, since the rights tab was added first.
  SSTab->setTab(1);
  // The window opens on its second tab, at its first box.
  opstxt->setFocus();
}

bool frmSet::eventFilter(QObject* watched, QEvent* event) {
  // Enter, Return or Tab pressed while the delayed check is still pending runs it now, so the
  // change controls reflect the final text before focus moves on.
  if (watched == opstxt && event->type() == QEvent::KeyPress && passwordCheck_->isActive()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) checkOldPassword();
  }
  // The grid's current cell starts on its header, where the arrows cannot reach a right and no mark shows:
  // the keyboard's focus lands on the first staff member's first right (a click picks its own cell).
  if (watched == hfgSec->focusProxy() && event->type() == QEvent::FocusIn &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason && hfgSec->rows() > 2 &&
      (hfgSec->row() < 2 || hfgSec->col() < 2)) {
    hfgSec->setRow(2);
    hfgSec->setCol(2);
  }
  // The base handler's result is always returned, so neither case above consumes the event: the
  // key and the focus change still go through.
  return QWidget::eventFilter(watched, event);
}

void frmSet::LoadRightsGrid() {
  tavo::shell::OpenMainDatabase();
  hfgSec->clear();
  // Column 0 is hidden later, column 1 holds names and columns 2 to 13 the twelve rights; the two
  // fixed rows carry the captions, and with no database the grid keeps just those two rows.
  hfgSec->setCols(14);
  hfgSec->setFixedRows(2);
  hfgSec->setFixedCols(2);
  hfgSec->setRows(2);
  if (!session().mainDatabase) return;
  try {
    const QList<StaffRights> staff = readStaffRights(*session().mainDatabase);
    // Staff member i goes in row i + 2, and character j of its rights string decides column j + 2:
    // with three staff the grid has five rows, and a '1' at position 0 marks 價格可見.
    hfgSec->setRows(int(staff.size()) + 2);
    for (int r = 2; r < hfgSec->rows(); ++r) {
      hfgSec->setTextMatrix(r, 1, staff[r - 2].chineseName);
      const QString rights = RightsString(staff[r - 2].rights);
      for (int c = 2; c <= 13; ++c) hfgSec->setTextMatrix(r, c, rights.at(c - 2) == u'1' ? kMark : QString());
    }
  } catch (const std::exception& e) {
    // A read failure is reported and the window still opens, with the grid as far as it was
    // filled.
    showError(e);
  }
}

void frmSet::InitRightsGridLayout() {
  // Width 0 hides column 0; column 1 is fixed at 1100 twips for the names.
  hfgSec->setColWidth(0, 0);
  hfgSec->setColWidth(1, 1100);
  hfgSec->setTextMatrix(0, 1, QStringLiteral("員工姓名"));
  // A column is at least as wide as its captions need, so none is cut short ("價格可…"): the grid keeps
  // three pixels either side of a text, and a caption shared by two columns takes half its width from each.
  const auto captionTwips = [this](const QString& caption, int columns) {
    // Example: a caption 50 pixels wide needs 56 with its margins; at 15 twips per pixel that is
    // 840 twips alone, or 420 from each of two columns that share it.
    const int pixels = hfgSec->fontMetrics().horizontalAdvance(caption) + 2 * kCaptionMargin;
    return int(std::ceil(pixels * ui::twipsPerPixelX() / columns));
  };
  for (int c = 2; c <= 13; ++c) {
    const RightColumn& column = kRightColumns[c - 2];
    hfgSec->setTextMatrix(0, c, column.row0);
    hfgSec->setTextMatrix(1, c, column.row1);
    // A column shares its row-0 caption when either neighbour has the same one, as 客戶資料 over its
    // 編輯 and 查詢 columns; its width is then the largest of 800 twips, half the shared caption and
    // its own row-1 caption.
    const bool shared = (c > 2 && kRightColumns[c - 3].row0 == column.row0) ||
                        (c < 13 && kRightColumns[c - 1].row0 == column.row0);
    hfgSec->setColWidth(
        c, std::max({800, captionTwips(column.row0, shared ? 2 : 1), captionTwips(column.row1, 1)}));
  }
  // Every column shows beside the names, with room for the scroll bar a long staff list brings: the
  // window grows for the grid where it would otherwise cut 系統設定 off.
  int gridWidth = 2 * hfgSec->frameWidth() + hfgSec->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
  // The start value counts the grid frame on both sides, the vertical scroll bar and two spare
  // pixels; each column's twips are then converted to pixels and added.
  for (int c = 0; c <= 13; ++c) gridWidth += ui::twipsToPixelsX(hfgSec->colWidth(c));
  hfgSec->setMinimumWidth(gridWidth);
  // Row 0 is set to merge, so a caption shared by two neighbouring columns is laid across both, as
  // the halved widths above expect.
  hfgSec->setMergeRow(0, true);
  for (int r = 0; r < hfgSec->rows(); ++r) {
    // Cell formatting applies to the current cell, so each row and column is made current before
    // it is set.
    hfgSec->setRow(r);
    hfgSec->setCol(1);
    hfgSec->setCellFontBold(true);
    hfgSec->setCellForeColor(QColor(0, 0, 192));
    for (int c = 2; c <= 13; ++c) {
      hfgSec->setCol(c);
      hfgSec->setCellBackColor(kRightColumns[c - 2].back);
      hfgSec->setCellAlignment(Qt::AlignCenter);
    }
  }
  // The current cell is left on the header, which is why eventFilter moves it to the first right
  // when the keyboard brings focus in.
  hfgSec->setRow(0);
  hfgSec->setCol(0);
}

void frmSet::ToggleRightCell(int r, int c) {
  // Clicks and keys on the captions, the name column, or past the last row or column change
  // nothing.
  if (r < 2 || c < 2 || r >= hfgSec->rows() || c > 13) return;
  const bool marked = hfgSec->textMatrix(r, c) == kMark;
  // Granting an edit right also grants the query right beside it, and while the edit right is held
  // the query right cannot be cleared: marking column 5 marks 5 and 6, a click on 6 then leaves it
  // marked, and only after 5 is cleared does a click on 6 clear it.
  if (isEditColumn(c)) {
    hfgSec->setTextMatrix(r, c, marked ? QString() : kMark);
    if (!marked) hfgSec->setTextMatrix(r, c + 1, kMark);
  } else if (isQueryColumn(c)) {
    if (hfgSec->textMatrix(r, c - 1) == kMark)
      hfgSec->setTextMatrix(r, c, kMark);
    else
      hfgSec->setTextMatrix(r, c, marked ? QString() : kMark);
  } else {
    hfgSec->setTextMatrix(r, c, marked ? QString() : kMark);
  }
}

void frmSet::SaveRights() {
  // The note appears whenever 套用 is pressed, before the database check and the write.
  ui::msgBox(QStringLiteral("所做的變更下次啟動才會生效"), ui::Buttons::OK, ui::Icon::Information,
             ui::kApplicationTitle);
  if (!session().mainDatabase) return;
  QList<StaffRights> staff;
  // Each row becomes one number with bit c - 2 set for each marked column c, so marks in columns 2
  // and 5 give 1 + 8 = 9; the name in column 1 goes with it.
  for (int r = 2; r < hfgSec->rows(); ++r) {
    int n = 0;
    for (int c = 2; c <= 13; ++c)
      if (hfgSec->textMatrix(r, c) == kMark) n += 1 << (c - 2);
    staff.append({hfgSec->textMatrix(r, 1), n});
  }
  try {
    // A failed write is only reported; the grid keeps the marks as the user left them.
    writeStaffRights(*session().mainDatabase, staff);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmSet::checkOldPassword() {
  // Stopped so that a check run early from Enter or Tab is not repeated when the pending timeout
  // would fire.
  passwordCheck_->stop();
  bool ok = false;
  try {
    // Checking a password against its hash takes a noticeable moment.
    ui::BusyIndicator busy;
    busy.setCaption(QStringLiteral("處理中，請稍候…"));
    ok = verifyPassword(storedSuperHash(), opstxt->text());
  } catch (const std::exception& e) {
    showError(e);
  }
  // Any exception leaves ok false, so a failed check closes the change controls just as a wrong
  // password does.
  npstxt->setEnabled(ok);
  cpstxt->setEnabled(ok);
  cmdCp->setEnabled(ok);
}

void frmSet::cmdCp_Click() {
  // Mismatched entries are both cleared so the user types the pair again from 新密碼.
  if (cpstxt->text() != npstxt->text()) {
    ui::msgBox(QStringLiteral("新密碼 和 確定密碼 不同\r\n請重新輸入新密碼 和 確定密碼"), ui::Buttons::OK,
               ui::Icon::Exclamation, ui::kApplicationTitle);
    npstxt->clear();
    cpstxt->clear();
    npstxt->setFocus();
    return;
  }
  // An empty super-user password would leave the whole system open.
  if (npstxt->text().isEmpty()) {
    ui::msgBox(QStringLiteral("新密碼不可空白\r\n請重新輸入新密碼 和 確定密碼"), ui::Buttons::OK,
               ui::Icon::Exclamation, ui::kApplicationTitle);
    npstxt->setFocus();
    return;
  }
  try {
    // Checking the old password and hashing the new one take most of a second.
    ui::BusyIndicator busy;
    busy.setCaption(QStringLiteral("處理中，請稍候…"));
    // The old password is checked again here: the controls may have been enabled for a text since changed.
    if (!verifyPassword(storedSuperHash(), opstxt->text())) {
      busy.stop();
      checkOldPassword();
      return;
    }
    // Reached only with both entries equal, not empty, and the old password matching at this
    // moment.
    setSuperPassword(*session().mainDatabase, npstxt->text());
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  // Shown only when setSuperPassword returned, after the busy indicator has closed.
  ui::msgBox(QStringLiteral("密碼變更完成"), ui::Buttons::OK, ui::Icon::Information, ui::kApplicationTitle);
}

void frmSet::loadCompany() {
  // With no database open the six company boxes stay empty.
  if (!session().mainDatabase) return;
  try {
    const Company c = Company::read(*session().mainDatabase);
    txtCo_name->setText(c.name);
    txtCo_add->setText(c.address);
    txtCo_tel->setText(c.telephone);
    txtCo_fax->setText(c.fax);
    txtCo_no->setText(c.taxNumber);
    txtCo_email->setText(c.email);
  } catch (const std::exception& e) {
    showError(e);
  }
}

// All six boxes are written together as one Company; the 變更完成 note shows only if the write did not
// throw.
void frmSet::Command3_Click() {
  if (!session().mainDatabase) return;
  try {
    Company{txtCo_name->text(), txtCo_add->text(), txtCo_tel->text(),
            txtCo_fax->text(),  txtCo_no->text(),  txtCo_email->text()}
        .write(*session().mainDatabase);
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  ui::msgBox(QStringLiteral("變更完成"), ui::Buttons::OK, ui::Icon::Information, ui::kApplicationTitle);
}

void frmSet::cmdExp_Click() {
  ui::FileDialogRequest request;
  request.folder = session().folders.database;
  // The dialog opens in the current database folder and lists only tavo3.mdb.
  request.filters = ui::parseFileFilter(QStringLiteral("(tavo3.mdb)|tavo3.mdb"));
  request.fileName = QStringLiteral("Tavo3.mdb");
  const std::optional<QString> chosen = ui::dialogs().openFile(request);
  // A cancelled or empty choice leaves all three boxes as they were.
  if (!chosen || chosen->isEmpty()) return;
  // The chosen file's folder, cleaned to '/' separators without redundant parts, fills all three
  // boxes; nothing is opened or saved until Command4's 套用.
  const QString folder = QDir::cleanPath(QFileInfo(*chosen).absolutePath());
  txtMdbPath->setText(folder);
  txtPrpath->setText(folder);
  txtFlpath->setText(folder);
}

void frmSet::Command4_Click() {
  const Folders folders{txtMdbPath->text(), txtPrpath->text(), txtFlpath->text()};
  std::shared_ptr<db::Database> opened;
  try {
    // Only the database folder is tried by opening it; the template and save folders are written
    // as typed.
    opened = openMainDatabaseIn(folders.database);
  } catch (const std::exception& e) {
    // The old folders and connection stay in force; Mdbpath.ini is not touched.
    showError(e);
    return;
  }
  // The file is written only after the database opened, and session() changes only after the file
  // is written, so a failure at either step leaves the running folders and connection as they
  // were.
  try {
    folders.write(settingsPath(Folders::kFileName));
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  session().folders = folders;
  session().mainDatabase = opened;
}

void frmSet::Command5_Click() {
  // The interval goes in as the typed text, which the validator keeps to digits or empty.
  const AutoSaveSettings settings{ckAutosv->isChecked(), txtAutosv->text()};
  try {
    settings.write(settingsPath(AutoSaveSettings::kFileName));
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  // session().autoSave changes only after the write succeeded, so a failed write leaves the
  // running setting as it was.
  session().autoSave = settings;
}

}  // namespace tavo::shell

#include "quotation/frmQ.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>

#include "excelprint/templateProtection.h"
#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/quotetree.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ_edit.h"
#include "quotation/frmXlSet.h"
#include "quotefile/autosave.h"
#include "quotefile/recentfiles.h"
#include "shell/core/OpenMainDatabase.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"
#include "shell/core/sessionSettings.h"
#include "shell/withDialogs.h"

namespace tavo::quotation {

namespace {

std::function<QDate()>& todaySource() {
  static std::function<QDate()> f;
  return f;
}

std::function<std::unique_ptr<quotefile::TickSource>()>& tickSourceFactory() {
  static std::function<std::unique_ptr<quotefile::TickSource>()> f;
  return f;
}

const QString kCaption = QStringLiteral("報價系統");

QFont pointFont(double points) {
  QFont f(QStringLiteral("新細明體"));
  f.setPointSizeF(points);
  return f;
}

// The dashed grey rule under the header.
class DashedRule : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
    p.drawLine(0, 0, width(), 0);
  }
};

// A label whose width follows its caption.
QLabel* captionLabel(QWidget* parent, const char* name, const QString& text, double points) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setFont(pointFont(points));
  l->resize(l->sizeHint());
  return l;
}

}  // namespace

void frmQ::setToday(std::function<QDate()> today) { todaySource() = std::move(today); }
QDate frmQ::today() { return todaySource() ? todaySource()() : QDate::currentDate(); }
void frmQ::setTickSourceFactory(std::function<std::unique_ptr<quotefile::TickSource>()> factory) {
  tickSourceFactory() = std::move(factory);
}

frmQ::frmQ(QuotationWorkspace& workspace, QWidget* parent)
    : QMainWindow(parent), workspace_(workspace), recent_(std::make_unique<quotefile::RecentFiles>()) {
  setObjectName(QStringLiteral("frmQ"));
  setWindowTitle(kCaption);
  setFont(pointFont(9.75));
  std::unique_ptr<quotefile::TickSource> source =
      tickSourceFactory() ? tickSourceFactory()() : std::make_unique<quotefile::QtTickSource>();
  autosave_ = std::make_unique<quotefile::Autosave>(
      std::move(source), [] { return tavo::shell::session().autoSave.minutes(); },
      [this] { WriteAutosave(); },
      [](const QString& message) {
        tavo::ui::msgBox(message, tavo::ui::Buttons::OK, tavo::ui::Icon::Exclamation,
                         tavo::ui::kApplicationTitle);
      },
      [this](const QString& status) { showAutosaveStatus(status); });
  buildControls();
  connectHandlers();
  runOpening();
}

frmQ::~frmQ() = default;

int frmQ::AutosaveTicks() const { return autosave_->ticks(); }
bool frmQ::autosaveRunning() const { return autosave_->isRunning(); }

// ---------------------------------------------------------------------------------------------------
// Controls

void frmQ::buildControls() {
  // A window smaller than the least size its layout works at scrolls, so no control comes over another.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("clientScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // It only scrolls: the keys go to the controls on it, it takes no Tab stop of its own.
  scroll->setFocusPolicy(Qt::NoFocus);
  client = new QWidget;
  client->setObjectName(QStringLiteral("client"));
  scroll->setWidget(client);
  setCentralWidget(scroll);
  buildMenus();
  buildHeader();
  buildStatusRow();
  buildPanes();
  buildEditors();
  buildPageEnd();
  // Every text field follows the entry conventions; the in-cell editors and the tax rate handle Enter
  // themselves.
  tavo::ui::applyFieldConventions(client, {T, txt, cbD, cbU, cbS, cbPs, cbTax});
  tavo::ui::installEntryFilter(cbTax);
}

void frmQ::buildHeader() {
  const QFont font = pointFont(9.75);
  auto button = [&](QPushButton*& b, const char* name, const QString& text, int l, int t, int w, int h) {
    b = new QPushButton(text, client);
    b->setObjectName(QLatin1String(name));
    b->setFont(font);
    placeTwips(b, l, t, w, h);
  };
  auto line = [&](QLineEdit*& e, const char* name, int l, int t, int w, int h) {
    e = new QLineEdit(client);
    e->setObjectName(QLatin1String(name));
    e->setFont(font);
    placeTwips(e, l, t, w, h);
  };
  auto combo = [&](QComboBox*& cb, const char* name, int l, int t, int w, int h) {
    cb = new QComboBox(client);
    cb->setObjectName(QLatin1String(name));
    cb->setFont(font);
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    placeTwips(cb, l, t, w, h);
  };
  auto label = [&](QLabel*& lb, const char* name, const QString& text, int l, int t) {
    lb = captionLabel(client, name, text, 9.75);
    setLeftTwips(lb, l);
    setTopTwips(lb, t);
  };
  auto display = [&](QLabel*& lb, const char* name, int l, int t, int w, int h) {
    lb = new QLabel(client);
    lb->setObjectName(QLatin1String(name));
    lb->setFont(font);
    placeTwips(lb, l, t, w, h);
  };

  button(cmdC, "cmdC", QStringLiteral("客戶名稱:"), 0, 75, 1005, 315);
  line(txtCn, "txtCn", 1035, 75, 2730, 315);
  label(lbCN, "lbCN", QStringLiteral("工程案名:"), 3825, 135);
  combo(cbEcn, "cbEcn", 4680, 75, 2745, 315);
  label(l10, "l10", QStringLiteral("聯絡人:"), 7470, 135);
  display(lbConn, "lbConn", 8100, 90, 1305, 315);
  label(lbSal, "lbSal", QStringLiteral("負責業務:"), 9450, 150);
  combo(cbSal, "cbSal", 10275, 75, 1515, 315);

  button(cmdK, "cmdK", QStringLiteral("工程類別:"), 0, 450, 1005, 315);
  // Wide enough for a four-character category beside its arrow; the number box gives up the room.
  combo(cbK, "cbK", 1035, 450, 1260, 315);
  label(lbNo, "lbNo", QStringLiteral("單號:"), 2340, 525);
  line(txtNo, "txtNo", 2790, 450, 1035, 315);
  label(lbAddr, "lbAddr", QStringLiteral("工程地址:"), 3825, 525);
  line(txtAddr, "txtAddr", 4680, 450, 2790, 315);
  label(l11, "l11", QStringLiteral("電話:"), 7515, 495);
  display(lbCtel, "lbCtel", 8010, 450, 1395, 315);
  label(lbQd, "lbQd", QStringLiteral("報價日期:"), 9450, 525);
  line(txtQD, "txtQD", 10275, 450, 1215, 330);
  // The date is picked, never typed.
  txtQD->setReadOnly(true);
  txtQD->setEnabled(false);
  txtQD->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 224, 192); color: black; }"));
  DTP = new tavo::ui::DatePicker(client);
  DTP->setObjectName(QStringLiteral("DTP"));
  placeTwips(DTP, 11475, 450, 315, 315);

  Line1 = new DashedRule(client);
  Line1->setObjectName(QStringLiteral("Line1"));
  placeTwips(Line1, 0, 788, 11850, 30);
}

void frmQ::buildStatusRow() {
  lbPath = new QLabel(client);
  lbPath->setObjectName(QStringLiteral("lbPath"));
  lbPath->setFont(pointFont(11.25));
  placeTwips(lbPath, 0, 825, 4515, 315);
  auto pair = [&](QLabel*& caption, const char* cname, const QString& text, QLabel*& value, const char* vname,
                  int top, int width) {
    caption = captionLabel(client, cname, text, 11.25);
    setTopTwips(caption, top);
    value = new QLabel(QStringLiteral("0"), client);
    value->setObjectName(QLatin1String(vname));
    value->setFont(pointFont(11.25));
    value->setFrameShape(QFrame::Panel);
    value->setFrameShadow(QFrame::Sunken);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(value, 0, 825, width, 315);
  };
  pair(lbSum, "lbSum", QStringLiteral("合計:"), lbSumT, "lbSumT", 870, 1515);
  pair(lbCsum, "lbCsum", QStringLiteral("成本:"), lbCsumT, "lbCsumT", 870, 1440);
  pair(lbPro, "lbPro", QStringLiteral("毛利:"), lbProT, "lbProT", 870, 1215);
  pair(lbSc, "lbSc", QStringLiteral("比例:"), lbScT, "lbScT", 885, 765);
  lbScT->setText(QStringLiteral("1"));
}

void frmQ::buildPanes() {
  tv = new tavo::ui::QuoteTree(client);
  tv->setObjectName(QStringLiteral("tv"));
  tv->setPathSeparator(QuoteTree::PathSeparator);
  tv->setFont(pointFont(9.75));
  placeTwips(tv, 0, 1200, 2040, 7305);

  fme = new tavo::ui::DragFrame(client);
  fme->setObjectName(QStringLiteral("fme"));
  fme->setCursor(Qt::SplitHCursor);
  placeTwips(fme, 2025, 1215, 60, 7560);

  hfgQ = new tavo::ui::FlexGrid(client);
  hfgQ->setObjectName(QStringLiteral("hfgQ"));
  hfgQ->setFont(pointFont(9.75));
  hfgQ->setCols(13);
  hfgQ->setRows(2);
  hfgQ->setFixedRows(1);
  hfgQ->setFixedCols(1);
  // The grid reads the lines from the view: a 20,000-line quotation is not held twice.
  // A window closed with deleteLater may still paint after the workspace (and its document) is gone.
  hfgQ->setTextSource([doc = QPointer<const QuotationDocument>(&document())](int row, int col) {
    return doc ? doc->model().GTxM(row, col) : QString();
  });
  placeTwips(hfgQ, 2100, 1200, 9690, 4515);

  cmdPe = new QPushButton(QStringLiteral("頁尾備註 >>"), client);
  cmdPe->setObjectName(QStringLiteral("cmdPe"));
  placeTwips(cmdPe, 0, 8550, 1995, 330);
}

void frmQ::buildEditors() {
  auto hidden = [&](QWidget* w, const char* name, int width, int height) {
    w->setObjectName(QLatin1String(name));
    placeTwips(w, 0, 0, width, height);
    w->hide();
  };
  auto combo = [&](QComboBox*& cb, const char* name, int width, int height) {
    cb = new QComboBox(client);
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    cb->setFont(pointFont(9.75));
    hidden(cb, name, width, height);
  };
  T = new QLineEdit(client);
  hidden(T, "T", 960, 270);
  c = new QPushButton(QStringLiteral("▼"), client);
  hidden(c, "c", 285, 285);
  ca = new QPushButton(QStringLiteral("▼"), client);
  hidden(ca, "ca", 285, 285);
  // The list buttons leave the focus in the name box; the keys drop the lists from there.
  for (QPushButton* b : {c, ca}) b->setFocusPolicy(Qt::NoFocus);
  Ls = new QListWidget(client);
  hidden(Ls, "Ls", 1320, 240);
  LsA = new QListWidget(client);
  hidden(LsA, "LsA", 1320, 240);
  // Rows with room around their text, as a desktop's drop-down list has them.
  for (QListWidget* list : {Ls, LsA})
    list->setStyleSheet(QStringLiteral("QListWidget::item { padding: 3px 4px; }"));
  combo(cbD, "cbD", 765, 300);
  combo(cbU, "cbU", 690, 315);
  txt = new QLineEdit(client);
  txt->setFont(pointFont(11.25));
  txt->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 255, 192); }"));
  hidden(txt, "txt", 1065, 300);
  combo(cbS, "cbS", 765, 315);
  combo(cbPs, "cbPs", 840, 315);
}

void frmQ::buildMenus() {
  auto action = [&](QWidget* menu, QAction*& a, const char* name, const QString& text) {
    a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    menu->addAction(a);
    return a;
  };
  QMenuBar* bar = menuBar();

  mFile = bar->addMenu(QStringLiteral("檔案(&F)"));
  mFile->setObjectName(QStringLiteral("mFile"));
  action(mFile, mNew, "mNew", QStringLiteral("建立新檔(&N)"));
  action(mFile, mOpen, "mOpen", QStringLiteral("開啟舊檔(&O)"));
  action(mFile, mSaveF, "mSaveF", QStringLiteral("儲存檔案(&S)"));
  // The desktop's own shortcuts, beside the mnemonics; they work wherever the focus is in the window.
  for (auto [entry, keys] : {std::pair{mNew, QKeySequence::New}, std::pair{mOpen, QKeySequence::Open},
                             std::pair{mSaveF, QKeySequence::Save}}) {
    entry->setShortcut(keys);
    entry->setShortcutContext(Qt::WindowShortcut);
  }
  action(mFile, mSaveAs, "mSaveAs", QStringLiteral("另存新檔(&A)"));
  static_assert(std::tuple_size_v<decltype(mRF)> == quotefile::RecentFiles::Size);
  for (int k = 0; k < quotefile::RecentFiles::Size; ++k) {
    mRF[k] = new QAction(QStringLiteral("noF"), this);
    mRF[k]->setObjectName(QStringLiteral("mRF(%1)").arg(k));
    mRF[k]->setVisible(false);
    mFile->addAction(mRF[k]);
  }
  action(mFile, mExit, "mExit", QStringLiteral("結束(&X)"));

  action(bar, mPxlset, "mPxlset", QStringLiteral("列印設定(&U)"));

  mPxls = bar->addMenu(QStringLiteral("列印(Excel)(&P)"));
  mPxls->setObjectName(QStringLiteral("mPxls"));
  buildPrintEntries();

  mP = bar->addMenu(QStringLiteral("列印(&R)"));
  mP->setObjectName(QStringLiteral("mP"));
  action(mP, mPfp, "mPfp", QStringLiteral("列印首頁"));
  action(mP, mPdt, "mPdt", QStringLiteral("列印明細"));

  mCalset = bar->addMenu(QStringLiteral("計算設定(&C)"));
  mCalset->setObjectName(QStringLiteral("mCalset"));
  auto mode = [&](QAction*& a, const char* name, const QString& text, bool checked) {
    action(mCalset, a, name, text);
    a->setCheckable(true);
    a->setChecked(checked);
  };
  mode(mEpCr, "mEpCr", QStringLiteral("改單價  固定成本  變比例"), true);
  mode(mEpCc, "mEpCc", QStringLiteral("改單價  固定比例  變成本"), false);
  mCalset->addSeparator();
  mode(mEcCp, "mEcCp", QStringLiteral("改成本  固定比例  變單價"), true);
  mode(mEcCr, "mEcCr", QStringLiteral("改成本  固定單價  變比例"), false);
  mCalset->addSeparator();
  mode(mErCp, "mErCp", QStringLiteral("改比例  固定成本  變單價"), true);
  mode(mErCc, "mErCc", QStringLiteral("改比例  固定單價  變成本"), false);
  mCalset->addSeparator();
  action(mCalset, mPagend, "mPagend", QStringLiteral("頁尾備註"));

  action(bar, mClose, "mClose", QStringLiteral("關閉(&E)"));
}

void frmQ::setNoAreaLevel(bool on) {
  document().setNoAreaLevel(on);
  enablePrintEntries();
}

void frmQ::connectDocument() {
  QuotationDocument* doc = &document();
  connect(doc, &QuotationDocument::viewChanged, this, &frmQ::showView);
  connect(doc, &QuotationDocument::linesChanged, this, &frmQ::showLines);
  connect(doc, &QuotationDocument::headerChanged, this, &frmQ::showHeader);
  connect(doc, &QuotationDocument::pageEndChanged, this, &frmQ::showPageEnd);
}

void frmQ::connectHandlers() {
  connectHeader();
  connect(cmdC, &QPushButton::clicked, this, &frmQ::PickCustomer);
  connect(cbEcn, &QComboBox::activated, this, &frmQ::cbEcn_Click);
  // Every edit of the category, typed or set, and every pick reload the area list.
  connect(cbK, &QComboBox::editTextChanged, this, [this] { LoadAreaList(); });
  connect(cbK, &QComboBox::activated, this, [this] { LoadAreaList(); });
  connect(DTP, &tavo::ui::DatePicker::closeUp, this, &frmQ::DTP_CloseUp);

  connect(mNew, &QAction::triggered, this, &frmQ::NewQuotation);
  connect(mOpen, &QAction::triggered, this, [this] { OpenQuotationFile(); });
  connect(mSaveF, &QAction::triggered, this, [this] { SaveQuotation(); });
  connect(mSaveAs, &QAction::triggered, this, [this] { SaveQuotationAs(); });
  for (int k = 0; k < quotefile::RecentFiles::Size; ++k)
    connect(mRF[k], &QAction::triggered, this, [this, k] { OpenRecentFile(k); });
  connect(mExit, &QAction::triggered, this, &frmQ::CloseQuotationWindow);
  connect(mPxlset, &QAction::triggered, this, [this] { ShowPrintSettings(this); });
  connect(mClose, &QAction::triggered, this, &frmQ::CloseQuotationWindow);
  // SelectCalcMode: each entry checks itself and unchecks its partner; nothing is recomputed.
  auto mode = [this](QAction* own, QAction* partner, std::function<void(CalcModes&)> set) {
    connect(own, &QAction::triggered, this, [this, own, partner, set] {
      own->setChecked(true);
      partner->setChecked(false);
      CalcModes modes = model().modes;
      set(modes);
      document().setModes(modes);
    });
  };
  mode(mEpCr, mEpCc, [](CalcModes& m) { m.priceEdit = CalcModes::PriceEdit::mEpCr; });
  mode(mEpCc, mEpCr, [](CalcModes& m) { m.priceEdit = CalcModes::PriceEdit::mEpCc; });
  mode(mEcCp, mEcCr, [](CalcModes& m) { m.costEdit = CalcModes::CostEdit::mEcCp; });
  mode(mEcCr, mEcCp, [](CalcModes& m) { m.costEdit = CalcModes::CostEdit::mEcCr; });
  mode(mErCp, mErCc, [](CalcModes& m) { m.ratioEdit = CalcModes::RatioEdit::mErCp; });
  mode(mErCc, mErCp, [](CalcModes& m) { m.ratioEdit = CalcModes::RatioEdit::mErCc; });
  // The splitter dragged over the tree or the grid follows the pointer (DragSplitter).
  connect(tv, &tavo::ui::QuoteTree::dragOver, this, [this](QWidget* source, int x, int, int) {
    if (source != fme) return;
    setLeftTwips(fme, leftTwips(tv) + x);
    LayoutPanes();
  });
  connect(hfgQ, &tavo::ui::FlexGrid::dragOver, this, [this](QWidget* source, int x, int, int) {
    if (source != fme) return;
    setLeftTwips(fme, leftTwips(hfgQ) + x);
    LayoutPanes();
  });
  connect(cmdPe, &QPushButton::clicked, this, &frmQ::TogglePageEndPanel);
  // Tab walks the grid's cells; Ctrl+Tab and Ctrl+Shift+Tab leave the grid for the next or the previous
  // stop of the Tab ring (頁尾備註>>, the tree), as in Qt's own tables.
  const struct {
    QKeySequence keys;
    bool forward;
  } leaveKeys[] = {{Qt::CTRL | Qt::Key_Tab, true},
                   {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, false},
                   {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, false}};
  for (const auto& k : leaveKeys) {
    auto* key = new QShortcut(k.keys, hfgQ);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, [this, forward = k.forward] { leaveGrid(forward); });
  }
  connect(mPagend, &QAction::triggered, this, [this] {
    TogglePageEndPanel();
    // Opened from the menu, the panel takes the keys at its first field.
    if (!frmPe->isVisible()) return;
    for (QWidget* w = frmPe->nextInFocusChain(); w != frmPe; w = w->nextInFocusChain())
      if (frmPe->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
  });
  connectPageEnd();
  connectReportMenu();
}

void frmQ::leaveGrid(bool forward) {
  QWidget* w = hfgQ;
  do {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w != hfgQ && !hfgQ->isAncestorOf(w) && w->window() == this && w->isVisible() && w->isEnabled() &&
        (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  } while (w != hfgQ);
}

// ---------------------------------------------------------------------------------------------------
// Opening and closing

bool frmQ::RequireStatDb() {
  if (statDb_) return true;
  const tavo::db::DbError error =
      statDbError_.value_or(tavo::db::DbError(tavo::db::err::FileNotFound, QStringLiteral("找不到 sta.mdb")));
  tavo::ui::msgBox(error.numberAndDescription(), tavo::ui::Buttons::OK, tavo::ui::Icon::Exclamation,
                   tavo::ui::kApplicationTitle);
  return false;
}

void frmQ::openingProblem(const QString& what) {
  if (!openingProblems_.contains(what)) openingProblems_ << what;
}

void frmQ::runOpening() {
  opening_ = true;
  openingProblems_.clear();
  for (const QString& file : tavo::excelprint::ProtectPrintTemplates(tavo::text::programFolder()))
    openingProblem(QStringLiteral("列印範本 %1：無法設為唯讀").arg(file));

  recent_->load();
  // A missing list is the first start; one that is there but cannot be read leaves the menu empty.
  if (const QFileInfo ofIni(quotefile::RecentFiles::iniPath());
      ofIni.exists() && (!ofIni.isFile() || !ofIni.isReadable()))
    openingProblem(QStringLiteral("最近開啟的檔案清單 Of.ini：無法讀取"));
  showRecentEntries();
  // The file's name follows the caption after a space: a title bar shows a TAB as a box or not at all.
  setWindowTitle(kCaption + QStringLiteral(" - 新報價單"));

  try {
    // Through the delivered structure's upgrade steps, so a sta.mdb of an older program gets today's
    // stored queries; one newer than the program is refused unchanged.
    statDbError_.reset();
    statDb_ = tavo::shell::openDeliveredDatabase(
        tavo::shell::DeliveredDatabase::Statistics,
        tavo::text::findFileNoCase(
            tavo::text::programFolder(),
            tavo::shell::databaseFileName(tavo::shell::DeliveredDatabase::Statistics)));
  } catch (const tavo::db::DbError& e) {
    statDb_.reset();
    statDbError_ = e;
    openingProblem(QStringLiteral("統計資料庫 sta.mdb：") + e.description() +
                   QStringLiteral("（%1）").arg(e.number()));
  }
  // A new window starts from a new quotation: header and page end as designed, no file. The row
  // clipboard and the undo snapshot of the document stay.
  document().newQuotation({});
  document().setPageEnd(PageEnd());

  document().setRights(
      tavo::shell::blocked(tavo::shell::Gate::PricesHidden, tavo::shell::session().user.rights),
      tavo::shell::blocked(tavo::shell::Gate::CostsHidden, tavo::shell::session().user.rights));
  ApplyPageEndRights();

  tavo::shell::LoadPrintRanges();
  tavo::shell::OpenMainDatabase(tavo::shell::askDatabaseFolder, [this](const QString& message) {
    openingProblem(QStringLiteral("主資料庫：") + message);
  });

  LoadCategoryList();
  LoadAreaList();
  LoadStaffList();
  cbSal->setEditText(tavo::shell::session().user.chineseName);
  LoadCaseWordList();
  LoadUnitList();
  LoadRatioAndTaxLists();
  LoadLineNoteList();
  LoadPageEndNoteLists();

  // Restored from maximized, the window still fits the screen with the frame the desktop draws.
  resize(tavo::ui::availableArea(this).size().shrunkBy(tavo::ui::frameOf(this)));
  setWindowState(windowState() | Qt::WindowMaximized);
  Form_Resize();

  txtQD->setText(quoteDateText(today()));
  txtNo->setText(quoteNumberFor(txtQD->text()));
  DTP->setValue(today());
  FormatLineGrid(true);

  document().setModes(CalcModes());  // the menus start at their design checks
  setNoAreaLevel(false);
  rebuildTreeWidget();
  txtCn->setText(QStringLiteral("新客戶"));
  // From here on the window shows what the document says changed.
  connectDocument();
  showPageEnd();
  selectRoot();

  if (tavo::shell::session().autoSave.on) autosave_->start();
  attachEditing();
  opening_ = false;

  if (!openingProblems_.isEmpty())
    tavo::ui::msgBox(QStringLiteral("報價系統已開啟，但下列資料無法載入：\r\n") +
                         openingProblems_.join(QStringLiteral("\r\n")),
                     tavo::ui::Buttons::OK, tavo::ui::Icon::Exclamation, tavo::ui::kApplicationTitle);
}

void frmQ::closeEvent(QCloseEvent* event) {
  using namespace tavo::ui;
  const Answer a = msgBox(QStringLiteral("是否儲存報價單 ?"), Buttons::YesNoCancel, Icon::Question,
                          kApplicationTitle, DefaultButton::First);
  if (a == Answer::Cancel) {
    event->ignore();
    return;
  }
  // A Yes whose save was cancelled or failed keeps the quotation open: nothing unsaved is thrown away
  // without a No. The dialog offers the open file's own name, which is what a user closing it means.
  if (a == Answer::Yes && !SaveQuotationAs(true)) {
    event->ignore();
    return;
  }
  HideCellEditors();
  setNoAreaLevel(false);
  writeRecentFiles();  // once more, in case a write when the list changed failed
  autosave_->stop();
  event->accept();
}

void frmQ::mousePressEvent(QMouseEvent* event) {
  // A click on the window's own surface puts the chooser away.
  if (EditingController* editing = EditingController::of(*this)) editing->chooser().hide();
  QMainWindow::mousePressEvent(event);
}

void frmQ::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

// ---------------------------------------------------------------------------------------------------
// View mirror

void frmQ::HideCellEditors() {
  for (QWidget* w : std::initializer_list<QWidget*>{T, c, ca, Ls, LsA, cbD, cbU, cbS, cbPs, txt}) w->hide();
}

bool frmQ::SwitchNodeView(const QString& key) {
  if (!model().tree().contains(key)) return false;
  HideCellEditors();
  if (!document().SwitchNodeView(key)) return false;  // shown through viewChanged
  // A leaf that holds lines offers an empty one after them to start a new line, as a new leaf does.
  const QuotationModel& m = model();
  if (m.canEditLines() && !m.viewLine(m.viewRowCount()).isEmpty(ColName, ColWork))
    document().appendEmptyViewLines(1);
  return true;
}

void frmQ::selectRoot() {
  SwitchNodeView(QuoteTree::RootKey);
  if (tavo::ui::TreeNode root = tv->node(QuoteTree::RootKey)) root.setSelected(true);
}

void frmQ::rebuildTreeWidget() {
  const QuoteTree& tree = model().tree();
  tv->clear();
  tv->add(QuoteTree::RootKey, QuoteTree::RootKey);
  std::function<void(const QString&)> addChildren = [&](const QString& key) {
    for (const QString& child : tree.children(key)) {
      tv->add(key, tavo::ui::QuoteTree::Relationship::Child, child, QuoteTree::lndname(child));
      addChildren(child);
    }
  };
  addChildren(QuoteTree::RootKey);
  tv->node(QuoteTree::RootKey).setExpanded(true);
  tavo::ui::TreeNode shown = tv->node(model().NodeKey());
  if (!shown) shown = tv->node(QuoteTree::RootKey);
  for (tavo::ui::TreeNode p = shown.parent(); p; p = p.parent()) p.setExpanded(true);
  shown.setSelected(true);
}

void frmQ::showView() {
  const QuotationModel& m = model();
  const int n = m.viewRowCount();
  hfgQ->setRows(n + 1);
  hfgQ->textsChanged();
  showLineTotals();
  FormatLineGrid(m.AtLeaf());
  // lbPath has no change event of its own: the work list follows the path here, as its change would.
  const QString path = m.shownPath();
  if (lbPath->text() != path) {
    lbPath->setText(path);
    LoadWorkList();
  }
}

void frmQ::showLines(int, int) {
  hfgQ->textsChanged();
  showLineTotals();
}

void frmQ::showLineTotals() { layoutStatusRow(); }

void frmQ::UpdateLineTotals() { document().UpdateLineTotals(); }

QString frmQ::GTxM(int row, int col) const { return model().GTxM(row, col); }

void frmQ::SetLineCell(int row, int col, const QString& value) { document().SetLineCell(row, col, value); }

void frmQ::setCellAndRecalc(int row, int col, const QString& text) {
  document().setCellAndRecalc(row, col, text);
}

QWidget* makeQuotationWindow(QuotationWorkspace& workspace) {
  auto* w = new frmQ(workspace);
  w->setAttribute(Qt::WA_DeleteOnClose);
  return w;
}

}  // namespace tavo::quotation

#include "shell/frmMenu.h"

#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QPushButton>

#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "shell/appWindows.h"
#include "shell/core/rights.h"
#include "shell/core/session.h"
#include "shell/core/sessionSettings.h"

namespace tavo::shell {

frmMenu::frmMenu(QWidget* parent) : QWidget(parent) {
  setObjectName("frmMenu");
  setWindowTitle(QStringLiteral("禾嵐工坊 III"));
  setAttribute(Qt::WA_DeleteOnClose);
  ui::makeTopmostToolbar(this);
  struct Spec {
    QPushButton** button;
    const char* name;
    int left;
    int width;
    QString tip;
    const char* themeIcon;  // freedesktop name
    const char* picture;    // the program's own, under :/icons
  } specs[] = {
      {&cmdQ, "cmdQ", 0, 675, QStringLiteral("報價單"), "x-office-document", "quotation"},
      {&cmdC, "cmdC", 675, 675, QStringLiteral("客戶資料"), "x-office-address-book", "customers"},
      {&cmdP, "cmdP", 1350, 675, QStringLiteral("廠商資料"), "network-workgroup", "vendors"},
      {&cmdSt, "cmdSt", 2025, 675, QStringLiteral("員工資料"), "system-users", "staff"},
      {&cmdSa, "cmdSa", 2700, 675, QStringLiteral("工程資料&詞庫"), "accessories-dictionary", "library"},
      {&cmdPws, "cmdPws", 3375, 600, QStringLiteral("系統設定"), "preferences-system", "settings"},
      {&Command1, "Command1", 3975, 675, QStringLiteral("結束"), "application-exit", "exit"},
      {&Command2, "Command2", 4650, 600, QStringLiteral("隱藏"), "go-up", "hide"},
  };
  // The desktop's icons only when its theme has all eight: one toolbar never mixes two styles.
  bool themeHasAll = true;
  for (const Spec& s : specs) themeHasAll = themeHasAll && QIcon::hasThemeIcon(s.themeIcon);
  const QSize iconSize(ui::twipsToPixelsX(480), ui::twipsToPixelsY(480));
  for (const Spec& s : specs) {
    auto* b = new QPushButton(this);
    b->setObjectName(s.name);
    b->setToolTip(s.tip);
    b->setAccessibleName(s.tip);
    b->setGeometry(ui::twipsToPixelsX(s.left), 0, ui::twipsToPixelsX(s.width), ui::twipsToPixelsY(600));
    const QIcon icon = themeHasAll ? QIcon::fromTheme(s.themeIcon)
                                   : QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(s.picture)));
    if (!icon.pixmap(iconSize).isNull()) {
      b->setIcon(icon);
      b->setIconSize(iconSize);
    } else {
      // No picture can be drawn (Qt's SVG plug-in missing, say): the tool tip as a caption keeps the
      // button usable.
      QString caption = s.tip;
      caption.replace("&", "&&");  // a caption shows "&" itself, not a shortcut mark
      if (caption.size() > 3) caption.insert(caption.size() / 2, u'\n');
      b->setText(caption);
      ui::shrinkTextToFit(b);
    }
    b->installEventFilter(this);
    *s.button = b;
  }
  ui::resizeWindowTwips(this, kWidth, kFullHeight);
  placeAtAnchor();
  ui::enterPressesButtons(this);

  const int rights = session().user.rights;
  cmdQ->setEnabled(!blocked(Gate::ToolbarQuotation, rights));
  cmdC->setEnabled(!blocked(Gate::ToolbarCustomers, rights));
  cmdP->setEnabled(!blocked(Gate::ToolbarVendors, rights));
  cmdSt->setEnabled(!blocked(Gate::ToolbarStaff, rights));
  cmdSa->setEnabled(!blocked(Gate::ToolbarLibrary, rights));
  cmdPws->setEnabled(!blocked(Gate::ToolbarSettings, rights));
  tavo::shell::ReadAutoSaveSettings();

  connect(cmdQ, &QPushButton::clicked, this, [] {
    if (QWidget* w = showAppWindow(AppWindow::Quotation))
      w->setWindowState(w->windowState() | Qt::WindowMaximized);
  });
  connect(cmdC, &QPushButton::clicked, this, [] { showAppWindow(AppWindow::Customers); });
  connect(cmdP, &QPushButton::clicked, this, [] { showAppWindow(AppWindow::Vendors); });
  connect(cmdSt, &QPushButton::clicked, this, [] { showAppWindow(AppWindow::Staff); });
  connect(cmdSa, &QPushButton::clicked, this, [] {
    if (QWidget* w = showAppWindow(AppWindow::Library))
      w->setWindowState(w->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
  });
  connect(cmdPws, &QPushButton::clicked, this, [] { showAppWindow(AppWindow::Settings); });
  connect(Command1, &QPushButton::clicked, this, &frmMenu::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &frmMenu::Command2_Click);
}

void frmMenu::placeAtAnchor() {
  ui::moveWindowTwips(this, ui::screenWidthTwips() - kWidth - 900, 0);
  // Windows open clear of the strip at its full height, which a touch of the pointer brings back.
  ui::reserveScreenArea(this,
                        QRect(pos(), QSize(ui::twipsToPixelsX(kWidth), ui::twipsToPixelsY(kFullHeight))));
  // The window manager keeps frames and maximised windows clear of the strip as it stands now.
  if (isVisible()) ui::declareScreenStrip(this);
}

void frmMenu::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ui::declareScreenStrip(this);
}

void frmMenu::setHeightTwips(int h) {
  heightTwips_ = h;
  setFixedHeight(qMax(1, ui::twipsToPixelsY(h)));
}

void frmMenu::Command2_Click() {
  if (heightTwips_ == kFullHeight) {
    setHeightTwips(kStripHeight);
  } else if (heightTwips_ == kStripHeight) {
    setHeightTwips(kFullHeight);
  } else {
    return;
  }
  placeAtAnchor();
}

bool frmMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter && watched != Command2 && heightTwips_ == kStripHeight) {
    setHeightTwips(kFullHeight);
    placeAtAnchor();
  }
  return QWidget::eventFilter(watched, event);
}

void frmMenu::Command1_Click() {
  if (ui::msgBox(QStringLiteral("是否要結束禾嵐工坊?"), ui::Buttons::YesNo, ui::Icon::Question,
                 ui::kApplicationTitle, ui::DefaultButton::Second) != ui::Answer::Yes)
    return;
  if (QWidget* q = openAppWindow(AppWindow::Quotation); q && q->isVisible()) {
    q->setWindowState(q->windowState() | Qt::WindowMaximized);
    q->activateWindow();
    if (!q->close()) return;  // the quotation's save question was cancelled: keep running
  }
  if (!runExitCheck()) return;
  exiting_ = true;
  EndProgram();
}

// Closed by the system rather than by 結束: no exit question, but a shown quotation still asks about its
// unsaved lines, as the library does about its lists, and a Cancel there keeps the program running.
void frmMenu::closeEvent(QCloseEvent* event) {
  if (!exiting_) {
    QWidget* q = openAppWindow(AppWindow::Quotation);
    if ((q && q->isVisible() && !q->close()) || !runExitCheck()) {
      event->ignore();
      return;
    }
  }
  event->accept();
  if (!exiting_) {
    exiting_ = true;
    EndProgram();
  }
}

}  // namespace tavo::shell

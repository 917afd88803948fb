#include "shell/frmSplash.h"

#include "platform/text/paths.h"
#include "platform/ui/conventions.h"
#include "platform/ui/windows.h"
#include "shell/frmLogin.h"

namespace tavo::shell {

QString frmSplash::versionLine(int major) { return QStringLiteral("Version: %1.5").arg(major); }

QString frmSplash::buildLine(int minor, int revision) {
  return QStringLiteral("Build: %1.%2").arg(minor).arg(revision, 4, 10, QChar(u'0'));
}

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("frmSplash");
  ui::resizeWindowTwips(this, 6030, 3420);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 255));
  setPalette(pal);
  auto* title = new QLabel(QStringLiteral("禾嵐工坊 III"), this);
  QFont big = title->font();
  big.setPointSize(24);
  big.setBold(true);
  title->setFont(big);
  title->move(ui::twipsToPixelsX(600), ui::twipsToPixelsY(900));
  title->adjustSize();
  l = new QLabel(versionLine(text::versionMajor()), this);
  l->setObjectName("l");
  l->move(ui::twipsToPixelsX(4140), ui::twipsToPixelsY(2250));
  l->adjustSize();
  lb = new QLabel(buildLine(text::versionMinor(), text::versionRevision()), this);
  lb->setObjectName("lb");
  lb->move(ui::twipsToPixelsX(4140), ui::twipsToPixelsY(2475));
  lb->adjustSize();
  const int left = (ui::screenWidthTwips() - 6030) / 2;
  const int top = (ui::screenHeightTwips() - 3420) / 2 - 1500;
  ui::moveWindowTwips(this, left, qMax(0, top));
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(2);
  connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
  Timer1->start();
}

void frmSplash::Timer1_Timer() {
  Timer1->stop();
  login_ = new frmLogin(this);
  login_->show();
}

}  // namespace tavo::shell

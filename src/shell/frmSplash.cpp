/*
 * Shows a frameless splash window with a picture and two version labels, sized and placed in
 * twips, then opens the login window from a single-shot timer. The picture widget paints a fixed
 * back colour with an SVG scaled over it, and both labels sit on it. The login window is created
 * as the splash's child, and login() hands it out.
 */
#include "shell/frmSplash.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "platform/text/paths.h"
#include "platform/ui/conventions.h"
#include "platform/ui/windows.h"
#include "shell/frmLogin.h"

namespace tavo::shell {

namespace {

// The picture box: the back colour with the splash picture drawn over it, at the resolution of the
// screen it is on.
class SplashPicture : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 192, 255));
    picture_.paint(&p, rect());
  }

 private:
  QIcon picture_{QStringLiteral(":/splash.svg")};
};

}  // namespace

// Only the major number varies: major 3 gives "Version: 3.5".
QString frmSplash::versionLine(int major) { return QStringLiteral("Version: %1.5").arg(major); }

// The revision is zero-padded to four digits: minor 2 and revision 17 give "Build: 2.0017".
QString frmSplash::buildLine(int minor, int revision) {
  return QStringLiteral("Build: %1.%2").arg(minor).arg(revision, 4, 10, QChar(u'0'));
}

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("frmSplash");
  ui::resizeWindowTwips(this, 6030, 3420);
  Pic = new SplashPicture(this);
  Pic->setObjectName("Pic");
  Pic->setGeometry(rect());
  l = new QLabel(versionLine(text::versionMajor()), Pic);
  l->setObjectName("l");
  l->move(ui::twipsToPixelsX(4140), ui::twipsToPixelsY(2250));
  l->adjustSize();
  lb = new QLabel(buildLine(text::versionMinor(), text::versionRevision()), Pic);
  lb->setObjectName("lb");
  lb->move(ui::twipsToPixelsX(4140), ui::twipsToPixelsY(2475));
  lb->adjustSize();
  // Centred across the screen, raised 1500 twips above the vertical centre, and held at the top
  // edge if that would put it above 0.
  const int left = (ui::screenWidthTwips() - 6030) / 2;
  const int top = (ui::screenHeightTwips() - 3420) / 2 - 1500;
  ui::moveWindowTwips(this, left, qMax(0, top));
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setSingleShot(true);
  // A 2 ms single shot fires only once the event loop runs, so the login window opens after the
  // splash has been built.
  Timer1->setInterval(2);
  connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
  Timer1->start();
}

void frmSplash::Timer1_Timer() {
  Timer1->stop();
  // Parented to the splash, so Qt deletes it together with the splash.
  login_ = new frmLogin(this);
  login_->show();
}

}  // namespace tavo::shell

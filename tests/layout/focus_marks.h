#pragma once
// Each push button the keyboard reaches shows the style's focus mark: grabbed before and after it takes the
// focus by Tab or Ctrl+Tab from the control before it, the two pictures differ. Ctrl+Tab out of the line
// grid is the program's own move of the focus, which the style learns of only through its reason. Shared by
// the offscreen layout tests and those under a real window manager, which differ only in how they wait.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "platform/ui/controls.h"
#include "quotation/frmQ.h"
#include "quotation_page.h"
#include "quotemodel/quotationworkspace.h"
#include "shell/frmSet.h"
#include "shell_page.h"

namespace tavo::test {

// `shown` waits until a window is on the screen; `until` waits until its condition holds.
inline void checkFocusMarks(const std::function<bool(QWidget*)>& shown,
                            const std::function<bool(const std::function<bool()>&)>& until) {
  quotemodel::QuotationWorkspace workspace;
  auto* q = static_cast<quotation::frmQ*>(quotation::makeQuotationWindow(workspace));
  q->setAttribute(Qt::WA_DeleteOnClose, false);
  std::unique_ptr<QWidget> owner(q);
  shell::frmSet settings;
  settings.findChild<ui::TabControl*>()->setTab(0);
  const struct {
    const char* what;
    QWidget* window;
    QWidget* from;
    QPushButton* button;
    Qt::KeyboardModifiers keys;
  } cases[] = {
      {"頁尾備註>> after Ctrl+Tab from the line grid", q, pageOf(*q).hfgQ(), pageOf(*q).cmdPe(),
       Qt::ControlModifier},
      {"套用 after Tab from the rights grid", &settings, settingsPage(settings).hfgSec(),
       settingsPage(settings).Command2(), Qt::NoModifier},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.window->show();
    ASSERT_TRUE(shown(c.window));
    c.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
    c.from->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(
        until([&] { return c.from->hasFocus() || c.from->isAncestorOf(QApplication::focusWidget()); }));
    QApplication::processEvents();
    const QImage before = c.button->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, c.keys);
    ASSERT_TRUE(until([&] { return c.button->hasFocus(); }))
        << "focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    QApplication::processEvents();
    EXPECT_NE(c.button->grab().toImage(), before) << "no focus mark";
    c.window->hide();
  }
}

}  // namespace tavo::test
